/*
 * Tests the lightshow list of a track. It covers loading a track's lightshows from the in-memory
 * database, the title, memo and description panel, keeping the selection by id, the new, copy,
 * delete, rename and description edits with their dialogs and undo steps, the play button
 * following the player, and the colours it paints. Dialog answers are queued in ScopedDialogs
 * before an action, and the requests and titles are read back afterwards. The list is built in
 * SetUp after mainWindow is set, so a test that changes globals such as filePlayer builds it
 * again.
 */
#include "library/LightShowList.h"
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LibraryTree.h"
#include "look/ColourScheme.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/AppGlobals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class LightShowListTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        db->newMemoryDb();
        mainWindow = &window;
        // Built after mainWindow is set, because the list reports switches to the window.
        list = std::make_unique<LightShowList>();
        list->setBounds(0, 0, 800, 600);
    }
    void TearDown() override
    {
        list.reset();
        mainWindow = nullptr;
        db->closeDb();
    }
    int addTrack(const juce::String& name, const juce::String& path)
    {
        return db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "','" + path +
                             "')");
    }
    // AudioFileID ties the lightshow to its track; the note defaults to empty, which the list
    // shows as a placeholder.
    int addLightShow(int track, const juce::String& name, const juce::String& note = {})
    {
        return db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Note) VALUES(" +
                             juce::String(track) + ",'" + name + "','" + note + "')");
    }
    juce::StringArray rows()
    {
        juce::StringArray names;
        auto& l = list->getList();
        for (int r = 0; r < l.getNumLightShows(); ++r)
            names.add(l.getNameAt(r) + (l.getIdAt(r) == l.getSelectedId() ? " *" : ""));
        return names;
    }
    // Finds the button by its visible text and calls the handler directly, as a click would.
    void click(const juce::String& button) { list->buttonClicked(list->getButton(button)); }
    void selectRow(int row) { list->getList().selectRow(row); }

    VmDatabase* db = VmDatabase::getInstance();
    RecordingWindow window;
    // Declared before list, so the list is destroyed while the dialog recorder still exists.
    ScopedDialogs dialogs;
    std::unique_ptr<LightShowList> list;
};
} // namespace

TEST_F(LightShowListTest, StartsWithoutATrackAndClearForgetsTheRows)
{
    EXPECT_EQ(list->getTitle(), "- no track loaded -");
    EXPECT_EQ(list->getMemo(), "double click on a track");
    EXPECT_EQ(list->getList().getNumLightShows(), 0);

    const int track = addTrack("Intro", "Tour/Intro.wav");
    addLightShow(track, "Main");
    list->loadSong(track);
    EXPECT_EQ(rows().size(), 1);
    list->setMemo("Verse");
    // clear empties the rows and brings back the default memo text.
    list->clear();
    EXPECT_EQ(list->getList().getNumLightShows(), 0);
    EXPECT_EQ(list->getMemo(), "double click on a track");
}

TEST_F(LightShowListTest, LoadingATrackListsItsLightshowsAndShowsTheFirstDescription)
{
    const int track = addTrack("Intro", "Tour/Intro.wav");
    const int other = addTrack("Other", "Other.wav");
    addLightShow(track, "Main", "Strobe at the end");
    addLightShow(other, "Elsewhere");
    addLightShow(track, "Acoustic");

    list->loadSong(track);
    // Only this track's lightshows are listed, in insertion order, and the first one is selected.
    EXPECT_EQ(rows(), juce::StringArray({"Main *", "Acoustic"}));
    // The title is built from the folder part of the path and the track name.
    EXPECT_EQ(list->getTitle(), "Lightshows for Tour - Intro");
    EXPECT_EQ(list->getMemo(), "Tour\nIntro");
    EXPECT_EQ(list->getInfoPanel().getShownText(), "Strobe at the end");
    // Loading a track makes exactly one switch request.
    EXPECT_EQ(window.calls, juce::StringArray({"switch 0 -1"}));

    selectRow(1);
    // An empty note shows a placeholder in place of the text.
    EXPECT_EQ(list->getInfoPanel().getShownText(), "<double-click to enter a description>");
}

TEST_F(LightShowListTest, LightshowsWithTheSameNameAreKeptApartById)
{
    const int track = addTrack("Song", "Song.wav");
    addLightShow(track, "Twin");
    const int second = addLightShow(track, "Twin", "the second");
    list->loadSong(track);
    selectRow(1);

    // Rereading the rows restores the selection by id, so the second "Twin" stays selected.
    list->syncWithDb();
    EXPECT_EQ(list->getList().getSelectedId(), second);
    EXPECT_EQ(list->getInfoPanel().getShownText(), "the second");

    // Another track never inherits the selection: its first lightshow is shown.
    const int next = addTrack("Next", "Next.wav");
    const int first = addLightShow(next, "Twin");
    // A different track always starts with its own first lightshow selected.
    list->loadSong(next);
    EXPECT_EQ(list->getList().getSelectedId(), first);
}

// The rename box opens after the list's mouse callback and renames by id, in place.
TEST_F(LightShowListTest, DoubleClickRenamesTheRowInPlaceAfterTheClick)
{
    const int track = addTrack("Song", "Song.wav");
    addLightShow(track, "Alpha");
    const int beta = addLightShow(track, "Beta");
    list->loadSong(track);
    // The form answer must be queued before the rename box asks for it.
    dialogs.recorder.pushForm({{"Name", "Aardvark"}});
    juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, list.get(), list.get(), juce::Time(), {}, juce::Time(),
                           2, false);
    list->getList().listBoxItemDoubleClicked(1, click);
    // Nothing opens inside the mouse callback; the box opens once the loop runs.
    EXPECT_TRUE(dialogs.requests().empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"Edit lightshow name..."}));
    // The form is filled in with the row's current name.
    EXPECT_EQ(dialogs.requests()[0].form.getText("Name"), "Beta");
    // The renamed row stays at index 1 and the selection stays on Alpha.
    EXPECT_EQ(rows(), juce::StringArray({"Alpha *", "Aardvark"}));
    EXPECT_EQ(LightShowModel(beta).getStringField("Name"), "Aardvark");
}

// Each edit of the list is one undo step that brings the library back exactly.
TEST_F(LightShowListTest, NewCopyDeleteRenameAndDescriptionAreEachOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<void(LightShowListTest&)> act;
        juce::StringArray rowsAfter;
    };
    // Every case starts from "Main" (with a stored note) and "Spare", with Main selected;
    // rowsAfter marks the selection with " *".
    const std::vector<Case> cases = {
        {"new",
         [](LightShowListTest& t)
         {
             t.dialogs.recorder.pushForm({{"Name", "Encore"}});
             t.click("New");
         },
         {"Main", "Spare", "Encore *"}},
        {"copy",
         [](LightShowListTest& t)
         {
             // Button 0 accepts the proposed name "Main (copy)".
             t.dialogs.recorder.pushButton(0); // the proposed name
             t.click("Copy");
         },
         {"Main", "Spare", "Main (copy) *"}},
        {"delete",
         [](LightShowListTest& t)
         {
             t.dialogs.recorder.pushButton(0);
             t.click("Delete");
         },
         {"Spare *"}},
        {"rename",
         [](LightShowListTest& t)
         {
             t.dialogs.recorder.pushForm({{"Name", "Zebra"}});
             t.list->getList().renameRow(0);
         },
         {"Zebra *", "Spare"}},
        {"description",
         [](LightShowListTest& t)
         {
             t.dialogs.recorder.pushText("New words");
             t.list->getInfoPanel().editDescription();
         },
         {"Main *", "Spare"}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        db->newMemoryDb();
        const int track = addTrack("Song", "Song.wav");
        addLightShow(track, "Main", "Stored words");
        addLightShow(track, "Spare");
        // The setup inserts are dropped from the undo stack, so each act must add exactly one
        // step.
        db->clearUndoStack();
        // A new list for the new database, loaded before the snapshot.
        list = std::make_unique<LightShowList>();
        list->loadSong(track);
        const auto before = dumpDatabase(tracedTables);

        c.act(*this);
        EXPECT_EQ(rows(), c.rowsAfter);
        // The action must change the traced tables, one undo must restore them exactly, and a
        // second undo must find nothing.
        EXPECT_NE(dumpDatabase(tracedTables), before);
        ASSERT_TRUE(db->undo());
        EXPECT_EQ(dumpDatabase(tracedTables), before);
        EXPECT_FALSE(db->undo());
        // After the undo and a sync the list is back to its two rows.
        list->syncWithDb();
        EXPECT_EQ(rows().size(), 2);
    }
    // No queued answer was left unused or met by an unexpected dialog.
    EXPECT_TRUE(dialogs.recorder.mistakes.isEmpty());
}

TEST_F(LightShowListTest, CopyTakesTheStoredDescriptionNeverThePlaceholder)
{
    const int track = addTrack("Song", "Song.wav");
    const int plain = addLightShow(track, "Plain");
    addLightShow(track, "Described", "Slow blue wash");
    list->loadSong(track);
    // The first row, Plain, is selected on load.
    ASSERT_EQ(list->getList().getSelectedId(), plain);

    dialogs.recorder.pushButton(0);
    click("Copy");
    ASSERT_EQ(dialogs.requests().back().title, "Enter the name of the lightshow copy:");
    EXPECT_EQ(dialogs.requests().back().form.getText("Name"), "Plain (copy)");
    // Plain's empty note is copied as empty, not as the placeholder text.
    EXPECT_EQ(LightShowModel(list->getList().getSelectedId()).getStringField("Note"), "");

    selectRow(1);
    dialogs.recorder.pushForm({{"Name", "Second"}});
    click("Copy");
    EXPECT_EQ(LightShowModel(list->getList().getSelectedId()).getStringField("Note"),
              "Slow blue wash");
    // Copies are appended at the end, and the newest one is selected.
    EXPECT_EQ(rows(), juce::StringArray({"Plain", "Described", "Plain (copy)", "Second *"}));
}

TEST_F(LightShowListTest, NewWithoutATrackOrAfterUndoRemovedItSaysSoAndCreatesNothing)
{
    click("New");
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"No track loaded"}));

    db->clearUndoStack();
    // Inserted after the stack is cleared, so this insert is the one undo step.
    const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Gone','Gone.wav')");
    list->loadSong(track);
    ASSERT_TRUE(db->undo()); // the track goes again
    // The sync notices the track has gone, so New again has no track to add to.
    list->syncWithDb();
    const auto before = dumpDatabase(tracedTables);
    click("New");
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"No track loaded", "No track loaded"}));
    EXPECT_EQ(dumpDatabase(tracedTables), before);
    EXPECT_EQ(list->getList().getNumLightShows(), 0);
}

TEST_F(LightShowListTest, CopyDeleteAndEditNeedASelection)
{
    const int track = addTrack("Empty", "Empty.wav");
    list->loadSong(track);
    const auto before = dumpDatabase(tracedTables);
    // Each of the three buttons, with no lightshow to act on, gives the same notice.
    for (auto* button : {"Copy", "Delete", "Edit"})
        click(button);
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"No lightshow selected", "No lightshow selected",
                                                   "No lightshow selected"}));
    EXPECT_EQ(dialogs.requests()[0].text, "Please select a lightshow in the list first");
    EXPECT_EQ(dumpDatabase(tracedTables), before);
    // Edit without a selection makes no switch request; only the one from loading is there.
    EXPECT_EQ(window.calls, juce::StringArray({"switch 0 -1"}));

    const int ls = addLightShow(track, "Main");
    list->syncWithDb();
    click("Edit");
    // With a lightshow selected, Edit requests a switch with that lightshow's id.
    EXPECT_EQ(window.calls.strings.getLast(), "switch 1 " + juce::String(ls));
}

TEST_F(LightShowListTest, DeleteRefusesTheLastLightshowAndCountsTheShowsUsingIt)
{
    const int track = addTrack("Song", "Song.wav");
    const int used = addLightShow(track, "Used");
    list->loadSong(track);
    click("Delete");
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Cannot delete!"}));
    // A track's only lightshow cannot be deleted, whatever the shows use.
    EXPECT_EQ(dialogs.requests()[0].text, "Each song must have at least one lightshow");

    addLightShow(track, "Spare");
    const int show = db->insertRow("INSERT INTO Sets(Name) VALUES('Friday')");
    // Two elements of the same show use the lightshow, and the message says "2 shows", so it
    // counts elements and not distinct shows.
    for (int i = 0; i < 2; ++i)
        db->insertRow("INSERT INTO SetElements(SetID, LightShowID) VALUES(" + juce::String(show) +
                      "," + juce::String(used) + ")");
    list->syncWithDb();
    const auto before = dumpDatabase(tracedTables);
    // Answering No leaves the database untouched.
    dialogs.recorder.pushButton(1); // No
    click("Delete");
    EXPECT_EQ(dialogs.requests().back().title, "Delete ");
    EXPECT_EQ(dialogs.requests().back().text,
              "This lightshow is used in 2 shows!\n\nDo you really want to delete it?");
    EXPECT_EQ(dumpDatabase(tracedTables), before);

    selectRow(1);
    dialogs.recorder.pushButton(0);
    click("Delete");
    // For an unused lightshow a different question is asked; button 0 confirms it.
    EXPECT_EQ(dialogs.requests().back().text,
              "This lightshow is not used in any shows. Do you want to delete it?");
    EXPECT_EQ(rows(), juce::StringArray({"Used *"}));
}

// The library's double-click opens the track here; the transport drives the
// player and the play button follows what the player reports.
TEST_F(LightShowListTest, DoubleClickedTrackIsListedAndPlayFollowsThePlayer)
{
    // The media folder is emptied so that Tone.wav is the only audio there.
    juce::File(getVelmoraMediaFolder()).deleteRecursively();
    auto audio = juce::File(getVelmoraMediaFolder() + "Live/Tone.wav");
    audio.getParentDirectory().createDirectory();
    ASSERT_TRUE(writeTone(audio, 2.0));
    const int track = addTrack("Tone", "Live/Tone.wav");
    const int ls = addLightShow(track, "Main");
    // The trims limit playback to the span from 0.5 to 1.5 inside the 2.0 tone.
    db->execDML("UPDATE LightShows SET TrimStart=0.5, TrimEnd=1.5 WHERE LightShowID=" +
                juce::String(ls));

    FilePlayerProcessor player;
    filePlayer = &player;
    const float oldFade = fadeTime;
    // fadeTime is zeroed for this test and restored at the end.
    fadeTime = 0.0f;
    // Rebuilt after filePlayer is set, so the list finds this player.
    list = std::make_unique<LightShowList>(); // listens to the player it finds

    LibraryTree::playTrack(track);
    EXPECT_EQ(rows(), juce::StringArray({"Main *"}));
    EXPECT_EQ(list->getTitle(), "Lightshows for Live - Tone");
    player.setCurrentTime(0.0);
    // A request for time 0 is held at the trim start, 0.5.
    EXPECT_DOUBLE_EQ(player.getCurrentTime(), 0.5); // the lightshow's trims hold

    auto* play = list->getButton("Play (space)");
    ASSERT_NE(play, nullptr);
    click("Play (space)");
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(play->getButtonText(), "Pause (space)");
    click("Pause (space)");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(play->getButtonText(), "Play (space)");

    // Starting the player directly changes the button text only after the message loop runs.
    player.play(0.0); // started elsewhere (a remote key)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(play->getButtonText(), "Pause (space)");
    click("Rewind (Esc)");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(play->getButtonText(), "Play (space)");

    // The list is destroyed before the player it listens to is released.
    list.reset();
    filePlayer = nullptr;
    fadeTime = oldFade;
    juce::File(getVelmoraMediaFolder()).deleteRecursively();
}

TEST_F(LightShowListTest, EmptySpaceBelowTheLastRowIsYellowAndRowsKeepTheirColour)
{
    // The look and feel supplies the colours the pixels are compared with.
    loadLookAndFeel();
    const int track = addTrack("Song", "Folder/Song.wav");
    addLightShow(track, "First");
    addLightShow(track, "Second");
    list->loadSong(track);
    selectRow(0);

    auto& l = list->getList();
    const auto image = l.createComponentSnapshot(l.getLocalBounds(), true, 1.0f);
    const int rowH = l.getRowHeight();
    // With two rows, y = 3 * rowH lies in the empty space below them, which requires the list to
    // be at least four rows high.
    ASSERT_GT(image.getHeight(), rowH * 4);
    // The selected row 0 and the unselected row 1 keep their own colours.
    EXPECT_EQ(image.getPixelAt(2, rowH / 2), juce::Colour(glimraOraColour));
    EXPECT_EQ(image.getPixelAt(2, rowH + rowH / 2), juce::Colour(glimraLtGreyColour));
    EXPECT_EQ(image.getPixelAt(2, rowH * 3), juce::Colours::yellow);
    EXPECT_EQ(image.getPixelAt(image.getWidth() / 2, image.getHeight() - 2), juce::Colours::yellow);
    unloadLookAndFeel();
}

TEST_F(LightShowListTest, ScreenshotOfTheListWithDescriptionAndMemo)
{
    loadLookAndFeel();
    const int track = addTrack("Midnight Run (extended live mix)", "Autumn Tour/Midnight.wav");
    addLightShow(track, "Main show",
                 "Full rig. Strobes on the last chorus, blue wash for the bridge; the haze "
                 "machine starts 30 s before.");
    for (auto* name : {"Acoustic version", "Festival (short)", "Rehearsal"})
        addLightShow(track, name);
    list->loadSong(track);
    list->setMemo("Verse 2\nKeys come in");
    // One screenshot is written at each of two sizes, replacing any earlier file of the same name.
    for (auto [w, h] : {std::pair{900, 620}, std::pair{640, 420}})
    {
        list->setSize(w, h);
        auto image = list->createComponentSnapshot(list->getLocalBounds(), true, 1.0f);
        auto file = screenshotFolder().getChildFile("lightshow-list-" + juce::String(w) + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    unloadLookAndFeel();
}
