// The main window's library commands: import, the show commands, delete track.

#include "app/MainHostWindow.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LibraryPanel.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"

namespace
{
// Tab indexes of the library panel, compared with its current tab; a command for one tab says so
// and does nothing while the other tab is shown.
constexpr int trackTab = 0;
constexpr int showTab = 1;
// A drop of thousands of files names only the first ones it skipped.
constexpr int maxSkippedNamed = 20;

// A file counts as audio only when the shared format manager can make a reader for it; the reader
// is released again at once, so the check opens the file but keeps nothing.
bool isReadableAudio(const juce::File& file)
{
    if (!file.existsAsFile())
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    return reader != nullptr;
}

// Gives -1 without a library panel, which matches neither tab, so every command then asks the user
// to select something first.
int currentTab()
{
    return library != nullptr ? library->getCurrentTabIndex() : -1;
}

// The selected show, or 0 (after saying so) when the show tab is not shown or
// no show is selected: a folder is never copied, renamed or deleted.
int selectedShowOrSay()
{
    // A show id must be positive; -1 stands for no library panel and never passes.
    const int id = library != nullptr ? library->getIdOfSelectedSet() : -1;
    if (currentTab() == showTab && id > 0)
        return id;
    Dialogs::showMessage(DialogIcon::none, "No show selected",
                         "Please select a show in 'Show Library' first");
    return 0;
}

// Name and folder go in as the fields' starting text and are overwritten only when the form is
// confirmed; on cancel they keep their values and the caller stops.
bool askShowName(const juce::String& title, juce::String& name, juce::String& folder)
{
    DialogForm form;
    form.add(DialogField::textLine("Name", "Name", name));
    form.add(DialogField::textLine("Folder", "Folder (optional)", folder));
    if (!Dialogs::askForm(title, {}, form))
        return false;
    name = form.getText("Name");
    folder = form.getText("Folder");
    return true;
}
} // namespace

void MainHostWindow::doFileImport()
{
    // The saved value is the first file chosen last time, so the next dialog starts there; without
    // settings it starts in the user's documents folder.
    juce::File start = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    auto* settings = appProperties != nullptr ? appProperties->getUserSettings() : nullptr;
    if (settings != nullptr && settings->getValue("fileChooserDir").isNotEmpty())
        start = juce::File(settings->getValue("fileChooserDir"));

    juce::Array<juce::File> files;
    // Cancelling, or choosing nothing, returns before any view is cleared.
    if (!Dialogs::chooseFilesToOpen("Choose an audio file...", start, "*.*", files) ||
        files.isEmpty())
        return;
    importFiles(files);
    if (settings != nullptr)
    {
        settings->setValue("fileChooserDir", files.getFirst().getFullPathName());
        settings->saveIfNeeded();
    }
}

void MainHostWindow::importFiles(const juce::Array<juce::File>& files)
{
    // Nothing may still play or show a file that the import overwrites. The
    // library tree is rebuilt once, by the notification the group delivers as
    // it closes, not once per file.
    clearViews(true, false);

    // Names of the files that could not be read; the readable ones are still imported.
    juce::StringArray skipped;
    auto* db = VmDatabase::getInstance();
    // One transaction makes the whole import a single undo step named "Import Files". Without a
    // library panel, readable files are neither added nor reported as skipped.
    db->startTransaction("Import Files");
    for (auto& file : files)
    {
        if (isReadableAudio(file))
        {
            if (library != nullptr)
                library->addNewFile(file.getFullPathName());
        }
        else
        {
            skipped.add(file.getFileName());
        }
    }
    db->endTransaction();
    if (skipped.isEmpty())
        return;
    // With 25 skipped files the message names the first 20 and ends with "... and 5 more".
    juce::String names = skipped.joinIntoString("\n", 0, maxSkippedNamed);
    if (skipped.size() > maxSkippedNamed)
        names << "\n... and " << (skipped.size() - maxSkippedNamed) << " more";
    Dialogs::showMessage(DialogIcon::info, "Some files were not imported",
                         "These files are not audio files that Velmora can play:\n\n" + names);
}

// One readable file is enough to accept the drag; the drop then passes every path on, and the
// unreadable ones end up in the skipped list.
bool MainHostWindow::isInterestedInFileDrag(const juce::StringArray& paths)
{
    for (auto& path : paths)
        if (isReadableAudio(juce::File(path)))
            return true;
    return false;
}

void MainHostWindow::filesDropped(const juce::StringArray& paths, int, int)
{
    // The import asks questions and rebuilds the views: not inside the drop.
    juce::Array<juce::File> files;
    for (auto& path : paths)
        files.add(juce::File(path));
    // The window may be deleted or closing before the queued call runs; the safe pointer turns
    // null on deletion, and the closing flag covers shutdown.
    juce::Component::SafePointer<MainHostWindow> self(this);
    juce::MessageManager::callAsync(
        [self, files]
        {
            if (self != nullptr && !self->isWindowClosing())
                self->importFiles(files);
        });
}

void MainHostWindow::newShow()
{
    // A new show needs only the show tab, not a selection.
    if (currentTab() != showTab)
    {
        Dialogs::showMessage(DialogIcon::none, "New Show...",
                             "Please switch to the 'Show Library' tab first");
        return;
    }
    juce::String name, folder;
    if (!askShowName("Enter the new show name:", name, folder))
        return;
    SetModel().createSet(name, folder);
    resetDisplay(false);
}

void MainHostWindow::copyShow()
{
    const int id = selectedShowOrSay();
    if (id <= 0)
        return;
    // The form starts from the selected show, so the copy of "Tour" is proposed as "Tour (copy)"
    // in the same folder.
    SetModel show(id);
    juce::String name = show.getStringField("Name") + " (copy)";
    juce::String folder = show.getStringField("Folder");
    if (!askShowName("Enter details of the new copied show:", name, folder))
        return;
    SetModel().cloneSet(id, name, folder);
    resetDisplay(false);
}

void MainHostWindow::renameShow()
{
    const int id = selectedShowOrSay();
    if (id <= 0)
        return;
    SetModel show(id);
    juce::String name = show.getStringField("Name");
    juce::String folder = show.getStringField("Folder");
    if (!askShowName("Edit show name:", name, folder))
        return;
    auto* db = VmDatabase::getInstance();
    // Name and folder change in one transaction, so a single Undo restores both.
    db->startTransaction("Edit Show Name");
    show.setStringField("Name", name);
    show.setStringField("Folder", folder);
    db->endTransaction();
    resetDisplay(false);
}

void MainHostWindow::deleteShow()
{
    const int id = selectedShowOrSay();
    if (id <= 0)
        return;
    // Nothing is deleted unless the user answers yes.
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete show...",
                           "Do you really want to delete the selected show?"))
        return;
    SetModel(id).deleteSet();
    resetDisplay(false);
}

void MainHostWindow::delTrack()
{
    const int id = library != nullptr ? library->getIdOfSelectedTrack() : -1;
    if (currentTab() != trackTab || id <= 0)
    {
        Dialogs::showMessage(DialogIcon::none, "No track selected",
                             "Please select a track in 'Track Library' first");
        return;
    }
    AudioFileModel track(id);
    // The warning adds up the sets that depend on each lightshow of the track; lightshows used by
    // 1 and 2 sets give 3.
    int uses = 0;
    for (auto& lightShow : track.getLightShows())
        uses += lightShow.getNumDependentSets();
    const juce::String text =
        uses < 1 ? juce::String("This track is not used in any shows. Do you want to delete it?")
                 : "This track is used in " + juce::String(uses) +
                       " shows!\n\nDo you really want to delete it?";
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete track...", text))
        return;

    // Unloaded first: the player must not hold the audio of a track that is gone.
    if (filePlayer != nullptr)
        filePlayer->loadFile({});
    // The delete is its own transaction, so Undo can bring the track back.
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete Track");
    track.deleteAudioFile();
    db->endTransaction();
    // With the track gone, every view is reset and the lightshow list is shown again.
    resetDisplay(true);
}
