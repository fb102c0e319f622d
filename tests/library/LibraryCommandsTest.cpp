/*
 * Drives the started window's library commands: import, undo and redo, show
 * create/copy/rename/delete, and track delete. A recording responder in place of real dialogs
 * queues answers to them and records what they asked. Tree helpers walk the track and show trees
 * to read their texts or select a record by kind and id. Whole-table dumps taken before and after
 * each command prove that cancelled or refused commands change nothing and that Undo restores the
 * exact earlier state.
 */
#include "StartedWindow.h"
#include "TestAudio.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "library/LibraryPanel.h"

namespace
{
class LibraryCommandsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        start();
        ASSERT_TRUE(window->isStartedUp());
        // Every test needs the library panel the started window exposes.
        ASSERT_NE(library, nullptr);
    }

    juce::File tone(const juce::String& path)
    {
        auto f = tmp.file(path);
        EXPECT_TRUE(writeTone(f, 0.2));
        return f;
    }
    // The table name is pasted into the SQL, so only fixed table names are passed.
    int count(const char* table)
    {
        return db->execQuery(juce::String("SELECT COUNT(*) FROM ") + table).getIntField(0);
    }
    // Texts of every tree item, depth first, each parent before its children, with the root left
    // out.
    juce::StringArray trackTexts()
    {
        juce::StringArray texts;
        collect(library->getLibraryTree().getRoot(), texts);
        return texts;
    }
    // Every sub-item is cast to GlimraTreeItem to read its text.
    static void collect(juce::TreeViewItem* item, juce::StringArray& texts)
    {
        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            texts.add(dynamic_cast<GlimraTreeItem*>(item->getSubItem(i))->text);
            collect(item->getSubItem(i), texts);
        }
    }
    // Depth-first search for the first item of the given kind. Because && binds tighter than ||,
    // track and show items must also match the record id, while any other kind matches on kind
    // alone.
    template <typename Item> static Item* find(juce::TreeViewItem* item, int kind, int id)
    {
        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            auto* sub = dynamic_cast<Item*>(item->getSubItem(i));
            if (sub->kind == kind && (kind != Track && kind != Show || sub->recordId == id))
                return sub;
            if (auto* found = find<Item>(sub, kind, id))
                return found;
        }
        return nullptr;
    }
    // The show tab is index 1. The selection is made without notification, so only the selected
    // state changes.
    void selectShow(int id)
    {
        library->setCurrentTabIndex(1);
        find<SetsTreeItem>(library->getSetsTree().getRoot(), Show, id)
            ->setSelected(true, true, juce::dontSendNotification);
    }
    void selectTrack(int id)
    {
        library->setCurrentTabIndex(0);
        find<LibraryTreeItem>(library->getLibraryTree().getRoot(), Track, id)
            ->setSelected(true, true, juce::dontSendNotification);
    }
    // Runs the message loop for 50 ms so deferred work, such as a dropped file's import, takes
    // place.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }

    VmDatabase* db = VmDatabase::getInstance();
    TempFolder tmp;
};
} // namespace

TEST_F(LibraryCommandsTest, ImportOfSeveralFilesIsOneUndoStepAndOneRebuild)
{
    juce::Array<juce::File> files{tone("Live/One.wav"), tone("Live/Two.wav"), tone("Three.wav")};
    // Lets the test check that three files cause a single tree rebuild, not one per file.
    const int builds = library->getLibraryTree().getRebuildCount();
    {
        ScopedDialogs dialogs;
        window->importFiles(files);
        EXPECT_TRUE(dialogs.requests().empty());
    }
    EXPECT_EQ(library->getLibraryTree().getRebuildCount(), builds + 1);
    EXPECT_EQ(count("AudioFiles"), 3);
    EXPECT_EQ(trackTexts().size(), 5); // two folders, three tracks
    EXPECT_EQ(library->getCurrentTabIndex(), 0);

    // One Undo removes all three tracks and their light shows together.
    window->doUndo();
    EXPECT_EQ(count("AudioFiles"), 0);
    EXPECT_EQ(count("LightShows"), 0);
    EXPECT_TRUE(trackTexts().isEmpty());
    window->doRedo();
    EXPECT_EQ(count("AudioFiles"), 3);
    EXPECT_EQ(trackTexts().size(), 5);
}

TEST_F(LibraryCommandsTest, TheImportCommandRemembersWhereItChoseAndADropSaysWhatItSkipped)
{
    auto song = tone("Album/Song.wav");
    {
        ScopedDialogs dialogs;
        // Answers the file chooser with this file.
        dialogs.recorder.pushFiles({song});
        window->doFileImport();
        ASSERT_EQ(dialogs.titles(), juce::StringArray({"Choose an audio file..."}));
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::openFiles);
        EXPECT_EQ(dialogs.requests()[0].filePatterns, "*.*");
    }
    EXPECT_EQ(count("AudioFiles"), 1);
    // The remembered location is the chosen file's full path, not its folder.
    EXPECT_EQ(properties.getUserSettings()->getValue("fileChooserDir"), song.getFullPathName());
    {
        ScopedDialogs dialogs; // the next chooser starts there; cancelled, nothing changes
        window->doFileImport();
        EXPECT_EQ(dialogs.requests()[0].initialFile, song);
    }

    auto notes = tmp.file("Album/notes.txt");
    notes.replaceWithText("words");
    auto other = tone("Album/Other.wav");
    juce::StringArray drop{notes.getFullPathName(), other.getFullPathName()};
    // A drop is accepted when at least one file is importable, and refused when none is.
    EXPECT_TRUE(window->isInterestedInFileDrag(drop));
    EXPECT_FALSE(window->isInterestedInFileDrag({notes.getFullPathName()}));
    ScopedDialogs dialogs;
    window->filesDropped(drop, 0, 0);
    EXPECT_EQ(count("AudioFiles"), 1); // not inside the drop
    // The dropped files import only once the message loop runs.
    pump();
    EXPECT_EQ(count("AudioFiles"), 2);
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"Some files were not imported"}));
    // The message ends by naming each skipped file.
    EXPECT_TRUE(dialogs.requests()[0].text.endsWith("\n\nnotes.txt"));
    EXPECT_EQ(trackTexts(), juce::StringArray({"Album", "Other", "Song"}));
}

TEST_F(LibraryCommandsTest, ImportingAFileAgainAsksBeforeItsAudioIsReplaced)
{
    auto song = tone("Album/Song.wav");
    window->importFiles({song});
    // Snapshot of the whole database; a cancelled overwrite must leave it identical.
    const auto before = dumpDatabase();
    ScopedDialogs dialogs;
    dialogs.recorder.pushButton(1); // Cancel
    window->importFiles({song});
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"Overwrite existing audio track?"}));
    EXPECT_EQ(dialogs.requests()[0].buttons, juce::StringArray({"Overwrite", "Cancel"}));
    EXPECT_TRUE(dialogs.requests()[0].text.startsWith("'Album/Song.wav' is already in your track"));
    EXPECT_TRUE(dialogs.requests()[0].text.contains("cannot be brought back by Undo"));
    EXPECT_EQ(dumpDatabase(), before);
}

TEST_F(LibraryCommandsTest, ShowCommandsEachMakeOneUndoStep)
{
    {
        ScopedDialogs dialogs; // on the track tab only the hint
        window->newShow();
        EXPECT_EQ(dialogs.titles(), juce::StringArray({"New Show..."}));
        EXPECT_EQ(dialogs.requests()[0].text, "Please switch to the 'Show Library' tab first");
    }
    library->setCurrentTabIndex(1);
    {
        ScopedDialogs dialogs;
        // Fills the new-show form's fields by label.
        dialogs.recorder.pushForm({{"Name", "Rock set"}, {"Folder", "Summer"}});
        window->newShow();
        ASSERT_EQ(dialogs.titles(), juce::StringArray({"Enter the new show name:"}));
        EXPECT_EQ(dialogs.requests()[0].form.find("Folder")->label, "Folder (optional)");
    }
    ASSERT_EQ(count("Sets"), 1);
    const int id = db->execQuery("SELECT SetID FROM Sets").getIntField(0);
    // Gives the show an element, using the first light show of record 1, so copying and deleting
    // have a set element to carry.
    window->importFiles({tone("Song.wav")}); // a song for the copy to carry
    SetModel(id).addSetElement(AudioFileModel(1).getLightShows()[0].getRecordId(), 0, true);

    // Each step queues its dialog answer, runs one command, and names the single dialog title it
    // expects.
    struct Step
    {
        const char* name;
        std::function<void(RecordingResponder&)> run;
        const char* title;
    } steps[] = {
        {"copy",
         [&](RecordingResponder& r)
         {
             r.pushForm({{"Folder", "Autumn"}});
             window->copyShow();
         },
         "Enter details of the new copied show:"},
        {"rename",
         [&](RecordingResponder& r)
         {
             r.pushForm({{"Name", "Roll set"}, {"Folder", ""}});
             window->renameShow();
         },
         "Edit show name:"},
        {"delete",
         [&](RecordingResponder& r)
         {
             r.pushButton(0);
             window->deleteShow();
         },
         "Delete show..."},
    };
    // Every step starts from the same selected show. Its undo, redo, undo round trip returns the
    // sets to their original state, so the next step sees unchanged data.
    for (auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        selectShow(id);
        // Only the show tables are compared; imports leave other tables as they are.
        const auto before = dumpDatabase({"Sets", "SetElements"});
        ScopedDialogs dialogs;
        step.run(dialogs.recorder);
        ASSERT_EQ(dialogs.titles(), juce::StringArray({step.title}));
        const auto after = dumpDatabase({"Sets", "SetElements"});
        EXPECT_NE(after, before);
        window->doUndo();
        EXPECT_EQ(dumpDatabase({"Sets", "SetElements"}), before);
        window->doRedo();
        EXPECT_EQ(dumpDatabase({"Sets", "SetElements"}), after);
        window->doUndo();
        // The copy form offered the source name with " (copy)" appended.
        if (juce::String(step.name) == "copy")
        {
            EXPECT_EQ(dialogs.requests()[0].form.getText("Name"), "Rock set (copy)");
        }
    }
}

TEST_F(LibraryCommandsTest, WithoutASelectedRecordTheCommandsSaySoAndChangeNothing)
{
    window->importFiles({tone("Live/Song.wav")});
    // A show inside a folder, so the show tree's first item is a folder.
    SetModel().createSet("Friday", "Club");
    const auto before = dumpDatabase();

    // In both trees the first child of the root is a folder here: "Live" for tracks, "Club" for
    // shows.
    auto folderOf = [](juce::TreeView& tree) { return tree.getRootItem()->getSubItem(0); };
    // Each case sets up a selection that is not a usable record, runs a command, and expects one
    // titled notice.
    struct Case
    {
        const char* name;
        std::function<void()> select;
        std::function<void()> run;
        const char* title;
    } cases[] = {
        {"track folder", [&] { folderOf(library->getLibraryTree())->setSelected(true, true); },
         [&] { window->delTrack(); }, "No track selected"},
        {"nothing", [&] { library->doRefresh(); }, [&] { window->delTrack(); },
         "No track selected"},
        {"track on the show tab",
         [&]
         {
             // A track is selected, but the command runs with the show tab in front.
             selectTrack(1);
             library->setCurrentTabIndex(1);
         },
         [&] { window->delTrack(); }, "No track selected"},
        {"show folder",
         [&]
         {
             library->setCurrentTabIndex(1);
             folderOf(library->getSetsTree())->setSelected(true, true, juce::dontSendNotification);
         },
         [&] { window->deleteShow(); }, "No show selected"},
        {"show on the track tab",
         [&]
         {
             selectShow(1);
             library->setCurrentTabIndex(0);
         },
         [&] { window->copyShow(); }, "No show selected"},
    };
    // Each case must raise exactly its notice and leave the whole database as it was.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.select();
        ScopedDialogs dialogs;
        c.run();
        EXPECT_EQ(dialogs.titles(), juce::StringArray({c.title}));
        EXPECT_EQ(dumpDatabase(), before);
    }
}

TEST_F(LibraryCommandsTest, DeletingATrackCountsItsUsesAndUndoBringsItAllBack)
{
    window->importFiles({tone("Live/Song.wav"), tone("Live/Other.wav")});
    // The id of the track to delete, looked up by name.
    const int track =
        db->execQuery("SELECT AudioFileID FROM AudioFiles WHERE Name='Song'").getIntField(0);
    const int lightShow = AudioFileModel(track).getLightShows()[0].getRecordId();
    SetModel a, b;
    a.createSet("A", "");
    b.createSet("B", "");
    // The same light show is placed in two shows, so the delete prompt reports a count of 2.
    a.addSetElement(lightShow, 0, false);
    b.addSetElement(lightShow, 0, true);
    const auto before = dumpDatabase(tracedTables);

    selectTrack(track);
    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushButton(1); // No
        window->delTrack();
        ASSERT_EQ(dialogs.titles(), juce::StringArray({"Delete track..."}));
        EXPECT_EQ(dialogs.requests()[0].text,
                  "This track is used in 2 shows!\n\nDo you really want to delete it?");
        EXPECT_EQ(dialogs.requests()[0].buttons, juce::StringArray({"Yes", "No"}));
        EXPECT_EQ(dumpDatabase(tracedTables), before);
    }
    {
        // No answer is queued; the asserts below show the deletion goes ahead.
        ScopedDialogs dialogs;
        window->delTrack();
    }
    EXPECT_EQ(count("AudioFiles"), 1);
    // Both shows' elements that used the track are removed with it.
    EXPECT_EQ(count("SetElements"), 0);
    EXPECT_EQ(trackTexts(), juce::StringArray({"Live", "Other"}));
    const auto after = dumpDatabase(tracedTables);

    // Undo restores the track and both set elements exactly.
    window->doUndo();
    EXPECT_EQ(dumpDatabase(tracedTables), before);
    EXPECT_EQ(trackTexts(), juce::StringArray({"Live", "Other", "Song"}));
    window->doRedo();
    EXPECT_EQ(dumpDatabase(tracedTables), after);

    // A track in no show says so.
    selectTrack(db->execQuery("SELECT AudioFileID FROM AudioFiles").getIntField(0));
    ScopedDialogs dialogs;
    dialogs.recorder.pushButton(1);
    window->delTrack();
    EXPECT_EQ(dialogs.requests()[0].text,
              "This track is not used in any shows. Do you want to delete it?");
}
