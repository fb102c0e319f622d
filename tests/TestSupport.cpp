/*
 * Helpers the tests share. While no ScopedDialogs is alive, any dialog fails the test; inside one,
 * a recorder answers dialogs and keeps what it was asked. Observer and folder helpers do their
 * work in their constructors and undo it in their destructors, and the database dump gives text
 * that tests can compare.
 */
#include "TestSupport.h"

#include "data/VmDatabase.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

namespace
{
// Outside a ScopedDialogs every dialog is a fault: an SQL error box nobody
// expected, say.
class FailingResponder : public DialogResponder
{
public:
    DialogAnswer respond(const DialogRequest& r) override
    {
        ADD_FAILURE() << "Unexpected dialog: " << r.title << ": " << r.text;
        // Besides failing the test, it answers so the run goes on: 0 for a message, otherwise the
        // last button, as in 2 for three buttons, or 0 when there are none.
        return {r.kind == DialogKind::message ? 0 : juce::jmax(0, r.buttons.size() - 1), {}, {}};
    }
};

FailingResponder failingResponder;
} // namespace

DialogResponder* defaultTestResponder()
{
    return &failingResponder;
}

ScopedDialogs::ScopedDialogs()
{
    Dialogs::setResponder(&recorder);
}

ScopedDialogs::~ScopedDialogs()
{
    // After the scope, the failing responder is in place, whatever was set before.
    Dialogs::setResponder(&failingResponder);
    // A scripted answer that fitted nothing on screen is a fault of the test or
    // of the dialog: a renamed field, a missing menu item.
    for (auto& m : recorder.mistakes)
        ADD_FAILURE() << "Dialog answer did not fit: " << m;
}

juce::StringArray ScopedDialogs::titles() const
{
    juce::StringArray t;
    for (auto& r : recorder.requests)
        t.add(r.title);
    return t;
}

ScopedObserver::ScopedObserver()
{
    VmDatabase::getInstance()->addObs(this);
}

ScopedObserver::~ScopedObserver()
{
    VmDatabase::getInstance()->deleteObs(this);
}

TempFolder::TempFolder()
{
    // Test processes run side by side: the name carries the process and a random part.
    auto name = "velmora-test-" + juce::String((int)getpid()) + "-" +
                juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile(name, "", false);
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

const juce::StringArray tracedTables = {"AudioFiles",  "GlimraCues", "LightShows", "MidiEvents",
                                        "SetElements", "Sets",       "ShowMemos"};

juce::String dumpDatabase(const juce::StringArray& onlyTables)
{
    auto* db = VmDatabase::getInstance();
    juce::StringArray tables;
    // Table names come sorted, and SQLite's own tables are left out; an empty onlyTables means
    // every table.
    for (auto q = db->execQuery("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                                "LIKE 'sqlite_%' ORDER BY name");
         !q.eof(); q.nextRow())
        if (onlyTables.isEmpty() || onlyTables.contains(q.getStringField(0)))
            tables.add(q.getStringField(0));

    juce::String dump;
    for (auto& t : tables)
    {
        dump << "[" << t << "]\n";
        // Rows come in rowid order, so the same data always dumps the same way; each row's fields
        // are joined by "|", and NULL is written out so it differs from empty text.
        for (auto q = db->execQuery("SELECT quote(rowid), * FROM " + t + " ORDER BY rowid");
             !q.eof(); q.nextRow())
        {
            juce::StringArray fields;
            for (int i = 0; i < q.numFields(); ++i)
                fields.add(q.fieldIsNull(i) ? "NULL" : q.getStringField(i));
            dump << fields.joinIntoString("|") << "\n";
        }
    }
    return dump;
}

juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

juce::File screenshotFolder()
{
    auto named = juce::SystemStats::getEnvironmentVariable("VELMORA_SCREENSHOT_DIR", {});
    // A non-empty VELMORA_SCREENSHOT_DIR wins; otherwise "screenshots" in the working folder is
    // used, and the folder is created on each call.
    auto folder = named.isNotEmpty()
                      ? juce::File(named)
                      : juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    folder.createDirectory();
    return folder;
}

bool saveSnapshot(juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    auto file = screenshotFolder().getChildFile(name + ".png");
    // The old file is deleted first, because a JUCE file stream writes on after the end of an
    // existing file.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // False when the file cannot be opened or the PNG cannot be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
