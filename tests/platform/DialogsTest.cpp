/*
 * Drives the Dialogs entry points through a ScopedDialogs recorder, which captures each request as
 * it was shown and replays scripted answers. Each test then checks both the recorded request and
 * what the caller's form, menu choice, text or file list holds afterwards. Answers are matched to
 * fields by label or name and to menu items by their text. Answers that fit nothing are counted as
 * recorder mistakes, which each case checks and clears. Two local helpers install a fixed
 * responder to send answers no request asked for, and a last test sets the unattended variable to
 * see what the native path answers.
 */
#include "platform/Dialogs.h"
#include "DialogForms.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace dialogforms;

TEST(DialogsTest, AFormIsRecordedFieldByFieldAndAnsweredByLabelOrName)
{
    ScopedDialogs dialogs;
    // Count-in 0 ticks "Off", and both chunks start at chunkOff, so every choice starts on an
    // "Off" item.
    auto form = memoForm("Verse 1", "First line", 0, chunkOff, chunkOff);
    // The keys mix labels ("Count-In (beats)", "Name") with names ("endChunk"). Choices are
    // answered by item text: "3" for the count-in and "Intro hits" for a chunk.
    dialogs.recorder.pushForm({{"Name", "Cho\nrus"},
                               {"Memo", "Line one\r\nLine two"},
                               {"Count-In (beats)", "3"},
                               {"endChunk", "Intro hits"}});

    ASSERT_TRUE(Dialogs::askForm({}, "Edit the memo:", form));

    ASSERT_EQ(dialogs.requests().size(), 1u);
    const auto& r = dialogs.requests()[0];
    EXPECT_EQ(r.kind, DialogKind::form);
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.text, "Edit the memo:");
    // The buttons are OK then Cancel, so a scripted button index of 1 elsewhere means Cancel.
    EXPECT_EQ(r.buttons, juce::StringArray({"OK", "Cancel"}));

    // What was shown, as it was before the answer.
    ASSERT_EQ(r.form.fields.size(), 5u);
    // These checks read from the request, not from form: the recorder keeps the form as it was
    // before the answer was written back.
    EXPECT_EQ(r.form.getText("Name"), "Verse 1");
    EXPECT_EQ(r.form.find("Name")->label, "");
    auto* memo = r.form.find("Memo");
    EXPECT_EQ(memo->kind, DialogFieldKind::textBlock);
    EXPECT_EQ(memo->text, "First line");
    EXPECT_EQ(memo->width, 500);
    EXPECT_EQ(memo->height, 150);
    // describe() marks the ticked item with "* " and shows the separator as "-".
    EXPECT_EQ(r.form.find("Count-In (beats)")->shownMenu().describe(),
              juce::StringArray({"* Off", "-", "1", "2", "3", "4", "5", "6", "7", "8"}));
    // The shown menu is the field's menu plus a separator and the action text at the end.
    EXPECT_EQ(r.form.find("MIDI chunk sent at start")->shownMenu().describe(),
              juce::StringArray({"[Select a MIDI chunk]", "* Off", "Intro hits", "Outro", "-",
                                 "Edit MIDI chunks..."}));
    // chunkOff is the id of the "Off" item, so the button text is that item's text.
    EXPECT_EQ(r.form.find("endChunk")->choiceText(), "Off");

    // What the caller reads back.
    // As the real editors would take a paste.
    EXPECT_EQ(form.getText("Name"), "Cho rus");
    // The "\r\n" in the answer comes back as a single "\n" in the text block.
    EXPECT_EQ(form.getText("Memo"), "Line one\nLine two");
    // Item ids are the count-in plus one, so the answer "3" reads back as choice 4, while the item
    // text stays "3".
    EXPECT_EQ(form.getChoice("countIn"), 4);
    EXPECT_EQ(form.find("countIn")->choiceText(), "3");
    // startChunk had no answer and keeps chunkOff.
    EXPECT_EQ(form.getChoice("startChunk"), chunkOff);
    // "Intro hits" is id 1 in chunkField's menu.
    EXPECT_EQ(form.getChoice("endChunk"), 1);
}

TEST(DialogsTest, ACancelledOrMisfittingAnswerLeavesEveryFieldAsItWas)
{
    struct Case
    {
        const char* what;
        std::vector<DialogFieldEntry> entries;
        int button;
        int mistakes;
    };
    // Index 1 is Cancel. Index 0 confirms with entries that name something the form lacks or
    // cannot choose; each such case must cost exactly one mistake and still leave askForm
    // returning false.
    const Case cases[] = {
        {"Cancel after typing", {{"Name", "Chorus"}, {"Count-In (beats)", "8"}}, 1, 0},
        {"Cancel at once", {}, 1, 0},
        {"a field that is not there", {{"Name", "Chorus"}, {"Tempo", "120"}}, 0, 1},
        {"an item that is not there", {{"Count-In (beats)", "9"}}, 0, 1},
        {"a disabled item", {{"startChunk", "Broken chunk"}}, 0, 1},
        {"a section header", {{"startChunk", "Select a MIDI chunk"}}, 0, 1},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedDialogs dialogs;
        // Count-in 2 is stored as item 3, and startChunk starts on "Outro" (id 2). These are the
        // values every case must leave untouched.
        auto form = memoForm("Verse 1", "First line", 2, 2, chunkOff);
        // A disabled item that an answer may name but must not be able to choose.
        form.find("startChunk")->menu.addItem(7, "Broken chunk", false);
        dialogs.recorder.pushForm(c.entries, c.button);

        EXPECT_FALSE(Dialogs::askForm({}, "Edit the memo:", form));

        EXPECT_EQ(form.getText("Name"), "Verse 1");
        EXPECT_EQ(form.getText("Memo"), "First line");
        EXPECT_EQ(form.getChoice("countIn"), 3);
        EXPECT_EQ(form.getChoice("startChunk"), 2);
        EXPECT_EQ(dialogs.recorder.mistakes.size(), c.mistakes);
        // Cleared before the scope ends; a mistake left in place is reported as a test failure, as
        // the "fits nothing" test expects.
        dialogs.recorder.mistakes.clear();
    }
}

TEST(DialogsTest, TheActionItemRunsWithoutLeavingTheFormAndMayChangeTheItems)
{
    ScopedDialogs dialogs;
    auto form = memoForm({}, {}, 0, 2, chunkOff);
    int editorOpened = 0;
    // As the chunk editor would: "Outro" is deleted and a new chunk is made.
    form.find("startChunk")->onAction = [&](DialogField& f)
    {
        ++editorOpened;
        // The menu is rebuilt with the field's current choice, 2, which no longer has an item, so
        // nothing is ticked.
        f.menu = chunkMenu({{1, "Intro hits"}, {3, "New chunk"}}, f.choice);
    };

    // Choosing the action text runs onAction and keeps the form open. No further answer follows,
    // so the form is confirmed with its values as they stand.
    dialogs.recorder.pushForm({{"MIDI chunk sent at start", "Edit MIDI chunks..."}});
    ASSERT_TRUE(Dialogs::askForm({}, "Creating new memo:", form));
    EXPECT_EQ(editorOpened, 1);
    // The chosen chunk is gone: its id stays, the button reads "Off".
    EXPECT_EQ(form.getChoice("startChunk"), 2);
    // With no item for id 2, the button falls back to noChoiceText.
    EXPECT_EQ(form.find("startChunk")->choiceText(), "Off");
    EXPECT_NE(form.find("startChunk")->menu.findText("New chunk"), nullptr);

    // The new chunk can be picked right after the editor closes, in the same form.
    dialogs.recorder.pushForm({{"MIDI chunk sent at start", "Edit MIDI chunks..."},
                               {"MIDI chunk sent at start", "New chunk"}});
    // Both entries go to one field, in order: the action rebuilds the menu, so "New chunk" (id 3)
    // exists by the time it is picked.
    ASSERT_TRUE(Dialogs::askForm({}, "Creating new memo:", form));
    EXPECT_EQ(editorOpened, 2);
    EXPECT_EQ(form.getChoice("startChunk"), 3);
    EXPECT_EQ(form.find("startChunk")->choiceText(), "New chunk");
}

TEST(DialogsTest, APopUpMenuIsRecordedAndAnsweredByItemText)
{
    DialogMenu colours;
    // "Blue" is ticked, which describe() shows inside the submenu.
    colours.addItem(20, "Red").addItem(21, "Blue", true, true);
    DialogMenu menu;
    menu.addSectionHeader("Library")
        .addItem(1, "Rename")
        .addItem(2, "Delete", false)
        .addSeparator()
        .addSubMenu("Colours", colours);
    // Submenu items follow their parent, indented by two spaces; a disabled item is in parentheses
    // and a section header in brackets.
    EXPECT_EQ(menu.describe(), juce::StringArray({"[Library]", "Rename", "(Delete)", "-",
                                                  "Colours >", "  Red", "  * Blue"}));

    struct Case
    {
        juce::String pick;
        int id;
        int mistakes;
    };
    // An empty pick dismisses the menu without a mistake. A disabled item, the submenu's own name,
    // the header and an absent text each return 0 and count one mistake.
    const Case cases[] = {{"Rename", 1, 0},  {"Blue", 21, 0},   {"", 0, 0},      {"Delete", 0, 1},
                          {"Colours", 0, 1}, {"Library", 0, 1}, {"Export", 0, 1}};
    juce::Component button;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.pick);
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem(c.pick);
        EXPECT_EQ(Dialogs::chooseFromMenu(menu, &button), c.id);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::menu);
        // The anchor is recorded as the very pointer passed in.
        EXPECT_EQ(dialogs.requests()[0].anchor, &button);
        EXPECT_EQ(dialogs.requests()[0].menu.describe(), menu.describe());
        EXPECT_EQ(dialogs.recorder.mistakes.size(), c.mistakes);
        dialogs.recorder.mistakes.clear();
    }

    ScopedDialogs dialogs; // nothing scripted: the menu is dismissed
    EXPECT_EQ(Dialogs::chooseFromMenu(menu), 0);
    // With no anchor argument, the request records nullptr.
    EXPECT_EQ(dialogs.requests()[0].anchor, nullptr);
}

TEST(DialogsTest, AScriptedAnswerThatFitsNothingOnScreenFailsTheTest)
{
    // The mistake is left uncleared, so it must surface as exactly one non-fatal failure carrying
    // this message.
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedDialogs dialogs;
            DialogMenu menu;
            menu.addItem(1, "Rename");
            dialogs.recorder.pushMenuItem("Export");
            EXPECT_EQ(Dialogs::chooseFromMenu(menu), 0);
        },
        "No item \"Export\" to choose in the menu");
}

namespace
{
// Answers every request with one fixed answer, as a careless responder might.
class FixedResponder : public DialogResponder
{
public:
    explicit FixedResponder(DialogAnswer a) : answer(std::move(a)) {}
    // The request is ignored, so the answer may name ids, fields or files that were never offered.
    DialogAnswer respond(const DialogRequest&) override { return answer; }
    DialogAnswer answer;
};

struct ScopedResponder
{
    // Restores the previous responder on destruction, so each loop pass installs its own responder
    // and leaves nothing behind.
    explicit ScopedResponder(DialogResponder* r) : previous(Dialogs::getResponder())
    {
        Dialogs::setResponder(r);
    }
    ~ScopedResponder() { Dialogs::setResponder(previous); }
    DialogResponder* previous;
};
} // namespace

TEST(DialogsTest, AnAnswerForSomethingNotAskedChangesNothing)
{
    DialogMenu menu;
    menu.addItem(1, "Rename").addItem(2, "Delete", false);
    auto form = memoForm("Verse 1", "First line", 0, chunkOff, chunkOff);
    auto otherForm = newShowForm("Rock", "Live");

    // Id 2 is disabled, 3 is absent and -1 is no id; each must come back as 0.
    for (int id : {2, 3, -1})
    {
        DialogAnswer a;
        a.itemId = id;
        FixedResponder r(a);
        ScopedResponder scope(&r);
        EXPECT_EQ(Dialogs::chooseFromMenu(menu), 0) << id;
    }

    // Confirmed with the fields of another form, or none at all: the form keeps its values.
    for (auto& fields : {std::vector<DialogField>{}, otherForm.fields})
    {
        DialogAnswer a;
        a.form.fields = fields;
        FixedResponder r(a);
        ScopedResponder scope(&r);
        // A default DialogAnswer confirms, so askForm returns true, yet no field matches. The
        // values stay as built, with count-in 0 still stored as item 1.
        EXPECT_TRUE(Dialogs::askForm({}, "Edit the memo:", form));
        EXPECT_EQ(form.getText("Name"), "Verse 1");
        EXPECT_EQ(form.getChoice("countIn"), 1);
    }

    // A chooser "confirmed" with no file is no choice.
    juce::Array<juce::File> files{juce::File("/keep")};
    DialogAnswer none;
    FixedResponder r(none);
    ScopedResponder scope(&r);
    // The files scripted by none are empty, so the chooser reports false and leaves the array as
    // it was.
    EXPECT_FALSE(Dialogs::chooseFilesToOpen("Choose an audio file...", {}, "*.*", files));
    EXPECT_EQ(files, juce::Array<juce::File>{juce::File("/keep")});
}

TEST(DialogsTest, TheMultiFileChooserHandsBackEveryFileAndCancelKeepsTheResult)
{
    ScopedDialogs dialogs;
    const juce::File start("/home/performer/Music");
    const juce::Array<juce::File> chosen{start.getChildFile("a.wav"), start.getChildFile("b.aif")};

    juce::Array<juce::File> result;
    dialogs.recorder.pushFiles(chosen);
    ASSERT_TRUE(Dialogs::chooseFilesToOpen("Choose an audio file...", start, "*.*", result));
    EXPECT_EQ(result, chosen);

    const auto& r = dialogs.requests()[0];
    EXPECT_EQ(r.kind, DialogKind::openFiles);
    EXPECT_EQ(r.title, "Choose an audio file...");
    EXPECT_EQ(r.initialFile, start);
    EXPECT_EQ(r.filePatterns, "*.*");

    // An empty file list counts as a cancel: false, and result keeps the earlier choice.
    dialogs.recorder.pushFiles({});
    EXPECT_FALSE(Dialogs::chooseFilesToOpen("Choose an audio file...", start, "*.*", result));
    // With nothing scripted, the chooser also reports false and keeps result.
    EXPECT_FALSE(Dialogs::chooseFilesToOpen("Choose an audio file...", start, "*.*", result));
    EXPECT_EQ(result, chosen);
}

TEST(DialogsTest, ATextBlockIsRecordedWithItsSizeAndCancelKeepsTheText)
{
    ScopedDialogs dialogs;
    juce::String lyrics = "Paste your lyrics here";

    dialogs.recorder.pushText("Verse one\nline two\n\nChorus");
    // The 400 by 300 size becomes the size of the one text block field in the recorded form.
    ASSERT_TRUE(Dialogs::askTextBlock({}, "Import lyrics:", lyrics, 400, 300));
    EXPECT_EQ(lyrics, "Verse one\nline two\n\nChorus");

    const auto& r = dialogs.requests()[0];
    EXPECT_EQ(r.kind, DialogKind::textBlock);
    EXPECT_EQ(r.text, "Import lyrics:");
    EXPECT_EQ(r.initialText, "Paste your lyrics here");
    EXPECT_EQ(r.buttons, juce::StringArray({"OK", "Cancel"}));
    ASSERT_EQ(r.form.fields.size(), 1u);
    EXPECT_EQ(r.form.fields[0].kind, DialogFieldKind::textBlock);
    EXPECT_EQ(r.form.fields[0].width, 400);
    EXPECT_EQ(r.form.fields[0].height, 300);

    // Button 1 cancels, so the scripted text is thrown away.
    dialogs.recorder.pushText("thrown away", 1);
    EXPECT_FALSE(Dialogs::askTextBlock("Edit lightshow description:", {}, lyrics, 400, 150));
    EXPECT_EQ(lyrics, "Verse one\nline two\n\nChorus");

    // Nothing scripted: OK with the text as it was.
    EXPECT_TRUE(Dialogs::askTextBlock("Edit lightshow description:", {}, lyrics, 400, 150));
    EXPECT_EQ(lyrics, "Verse one\nline two\n\nChorus");
}

TEST(DialogsTest, UnattendedTheNewKindsTakeTheCautiousChoice)
{
    // The previous value is saved so it can be put back at the end; setenv and unsetenv are the
    // POSIX calls.
    const char* before = std::getenv("VELMORA_UNATTENDED");
    juce::String saved = before != nullptr ? juce::String(before) : juce::String();
    setenv("VELMORA_UNATTENDED", "1", 1);

    DialogRequest form;
    form.kind = DialogKind::form;
    form.title = "Enter the new show name:";
    form.buttons = {"OK", "Cancel"};
    form.form = newShowForm({}, {});
    // Unattended, a form answers button 1, which is Cancel with these buttons; a text block does
    // the same.
    EXPECT_EQ(showNativeDialog(form).button, 1);

    auto block = form;
    block.kind = DialogKind::textBlock;
    EXPECT_EQ(showNativeDialog(block).button, 1);

    DialogRequest menu;
    menu.kind = DialogKind::menu;
    menu.menu.addItem(1, "Delete");
    // A menu is dismissed: item id 0.
    EXPECT_EQ(showNativeDialog(menu).itemId, 0);

    DialogRequest files;
    files.kind = DialogKind::openFiles;
    auto answer = showNativeDialog(files);
    // The file chooser answers with button -1 and an empty file list.
    EXPECT_EQ(answer.button, -1);
    EXPECT_TRUE(answer.files.isEmpty());

    // Restores the variable, or removes it if it was not set before.
    if (before != nullptr)
        setenv("VELMORA_UNATTENDED", saved.toRawUTF8(), 1);
    else
        unsetenv("VELMORA_UNATTENDED");
}
