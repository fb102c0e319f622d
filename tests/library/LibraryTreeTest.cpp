/*
 * Tests the library panel's two trees, tracks and shows, as they are built from an in-memory
 * database. They cover ordering, the painting of a track whose audio is missing, what a selection
 * reports, the delayed load of the show a selection settles on, double-click playback, drag
 * interest and file drops. Each test adds rows with addTrack and addShow before makePanel, because
 * the panel reads the tables when it is built; describe, find, track and show then walk its items.
 * The window set as mainWindow records each request the panel makes, and pump runs the message
 * loop so deferred work gets done.
 */
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LibraryPanel.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

#include <gtest/gtest.h>

namespace
{
class LibraryTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with no audio files; addTrack with withFile writes the ones a test
        // needs.
        juce::File(getVelmoraMediaFolder()).deleteRecursively();
        db->newMemoryDb();
        // Requests from the panel land in window.calls, which the tests compare.
        mainWindow = &window;
    }
    void TearDown() override
    {
        // The panel goes first, while the global window pointer and the database are still set.
        panel.reset();
        mainWindow = nullptr;
        // A test that pointed filePlayer at a local player must not leave it dangling.
        filePlayer = nullptr;
        db->closeDb();
    }

    // A track row; with withFile its audio is in the media folder.
    int addTrack(const juce::String& name, const juce::String& path, bool withFile = true)
    {
        if (withFile)
        {
            // The path is appended straight to the folder string, so it is given without a leading
            // slash, e.g. "Live/Here.wav".
            auto f = juce::File(getVelmoraMediaFolder() + path);
            f.getParentDirectory().createDirectory();
            EXPECT_TRUE(writeTone(f, 0.2));
        }
        // Returns the new record's id, which the selection tests compare against.
        return db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "','" + path +
                             "')");
    }
    int addShow(const juce::String& name, const juce::String& folder)
    {
        // An empty folder puts the show loose at the root of the shows tree, as the ordering cases
        // expect.
        return db->insertRow("INSERT INTO Sets(Name, Folder) VALUES('" + name + "','" + folder +
                             "')");
    }
    void makePanel()
    {
        panel = std::make_unique<LibraryPanel>();
        panel->setBounds(0, 0, 300, 500);
    }
    // Timers and posted callbacks only run inside the dispatch loop, so deferred loads and dialogs
    // need this.
    static void pump(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // The visible tree as lines: a folder ends in "/", its items are indented.
    static juce::StringArray describe(juce::TreeViewItem* item, int depth = 0)
    {
        // Recurses depth first, adding two spaces of indent per level, e.g. {"Live/", "  x", "
        // y"}.
        juce::StringArray lines;
        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            auto* sub = dynamic_cast<GlimraTreeItem*>(item->getSubItem(i));
            // A folder is judged by mightContainSubItems rather than by its child count, so an
            // empty folder would still print with "/".
            bool folder = sub->mightContainSubItems();
            lines.add(juce::String::repeatedString("  ", depth) + sub->text + (folder ? "/" : ""));
            if (folder)
            {
                // Every folder is expected to be open once the tree is built; a closed one fails
                // the test but is still listed.
                EXPECT_TRUE(sub->isOpen()) << sub->text;
                lines.addArray(describe(sub, depth + 1));
            }
        }
        return lines;
    }
    template <typename Item> static Item* find(juce::TreeViewItem* item, const juce::String& text)
    {
        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            // The cast assumes every item of the tree is an Item; folders in the track tree pass
            // as LibraryTreeItem too, since track("Live") is used on a folder.
            auto* sub = dynamic_cast<Item*>(item->getSubItem(i));
            if (sub->text == text)
                return sub;
            if (auto* found = find<Item>(sub, text))
                return found;
        }
        return nullptr;
    }
    LibraryTreeItem* track(const juce::String& text)
    {
        return find<LibraryTreeItem>(panel->getLibraryTree().getRoot(), text);
    }
    SetsTreeItem* show(const juce::String& text)
    {
        return find<SetsTreeItem>(panel->getSetsTree().getRoot(), text);
    }

    // The database is a process-wide singleton whose contents SetUp replaces.
    VmDatabase* db = VmDatabase::getInstance();
    RecordingWindow window;
    std::unique_ptr<LibraryPanel> panel;
};

// Each row becomes both a track and a show with the same name and folder, so one expected listing
// checks both trees.
struct TreeCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows; // name, folder
    std::vector<const char*> expected;
};
} // namespace

TEST_F(LibraryTreeTest, TracksAndShowsAreListedLooseFirstThenFoldersInCaseSensitiveOrder)
{
    // In the last case the loose "a" and "z" come first, and then the folders sort with uppercase
    // before lowercase: "Zoo" < "abc" < "zoo".
    const TreeCase cases[] = {
        {"empty", {}, {}},
        {"no folders", {{"b", ""}, {"a", ""}}, {"a", "b"}},
        {"one folder holds its two items", {{"y", "Live"}, {"x", "Live"}}, {"Live/", "  x", "  y"}},
        {"loose items before folders; Zoo before abc",
         {{"m", "abc"}, {"k", "Zoo"}, {"z", ""}, {"j", "Zoo"}, {"a", ""}, {"n", "zoo"}},
         {"a", "z", "Zoo/", "  j", "  k", "abc/", "  m", "zoo/", "  n"}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh database per case, so rows from earlier cases do not carry over.
        db->newMemoryDb();
        for (auto& [name, folder] : c.rows)
        {
            // With an empty folder the path becomes "/b.wav", and that track is expected loose.
            addTrack(name, juce::String(folder) + "/" + name + ".wav", false);
            addShow(name, folder);
        }
        makePanel();
        juce::StringArray expected;
        for (auto* line : c.expected)
            expected.add(line);
        EXPECT_EQ(describe(panel->getLibraryTree().getRoot()), expected);
        EXPECT_EQ(describe(panel->getSetsTree().getRoot()), expected);
        // The root is hidden, so only its children are visible.
        EXPECT_FALSE(panel->getLibraryTree().isRootItemVisible());
        EXPECT_EQ(panel->getLibraryTree().getRoot()->text, "Songs");
        EXPECT_EQ(panel->getSetsTree().getRoot()->text, "Shows");
        // With nothing selected both ids are -1, which differs from the 0 a folder gives.
        EXPECT_EQ(panel->getIdOfSelectedTrack(), -1);
        EXPECT_EQ(panel->getIdOfSelectedSet(), -1);
    }
}

TEST_F(LibraryTreeTest, ATrackWithoutItsAudioIsPaintedRed)
{
    addTrack("Here", "Live/Here.wav");
    addTrack("Gone", "Live/Gone.wav", false);
    makePanel();
    ASSERT_NE(track("Gone"), nullptr);
    EXPECT_TRUE(track("Here")->fileFound);
    EXPECT_FALSE(track("Gone")->fileFound);

    auto redPixels = [](GlimraTreeItem* item)
    {
        juce::Image image(juce::Image::RGB, 200, item->getItemHeight(), true);
        juce::Graphics g(image);
        item->paintItem(g, 200, item->getItemHeight());
        int red = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                auto p = image.getPixelAt(x, y);
                red += p.getRed() > 150 && p.getGreen() < 80 && p.getBlue() < 80;
            }
        return red;
    };
    EXPECT_GT(redPixels(track("Gone")), 10);
    EXPECT_EQ(redPixels(track("Here")), 0);
}

TEST_F(LibraryTreeTest, SelectionGivesTheRecordIdAFolderGivesZero)
{
    const int id = addTrack("Song", "Live/Song.wav", false);
    const int setId = addShow("Friday", "Club");
    makePanel();
    // "Live" is the folder item made from the track's path.
    track("Live")->setSelected(true, true);
    EXPECT_EQ(panel->getIdOfSelectedTrack(), 0);
    track("Song")->setSelected(true, true);
    EXPECT_EQ(panel->getIdOfSelectedTrack(), id);
    show("Club")->setSelected(true, true);
    EXPECT_EQ(panel->getIdOfSelectedSet(), 0);
    show("Friday")->setSelected(true, true);
    EXPECT_EQ(panel->getIdOfSelectedSet(), setId);
    // Loads at once, so no delayed load is still pending when the recorded calls are cleared.
    panel->getSetsTree().loadSelectedShowNow();

    // A change of the table rebuilds its tree and keeps the selected record
    // (by id, not by row), without loading the show again; other tables are ignored.
    window.calls.clear();
    addTrack("Another", "Live/Another.wav", false);
    addShow("Early", "Club");
    const int trackBuilds = panel->getLibraryTree().getRebuildCount();
    const int showBuilds = panel->getSetsTree().getRebuildCount();
    // Row 2 is the record just added to each table; the LightShows notice must not rebuild either
    // tree.
    db->updateObs("AudioFiles", 2, dbRecordChanged);
    db->updateObs("Sets", 2, dbRecordChanged);
    db->updateObs("LightShows", 1, dbRecordChanged);
    EXPECT_EQ(panel->getLibraryTree().getRebuildCount(), trackBuilds + 1);
    EXPECT_EQ(panel->getSetsTree().getRebuildCount(), showBuilds + 1);
    EXPECT_EQ(describe(panel->getLibraryTree().getRoot()),
              juce::StringArray({"Live/", "  Another", "  Song"}));
    EXPECT_EQ(panel->getIdOfSelectedTrack(), id);
    EXPECT_EQ(panel->getIdOfSelectedSet(), setId);
    // Waiting past the settle delay shows that the rebuild did not start a load of the show that
    // is still selected.
    pump(SetsTree::settleMs + 100);
    EXPECT_TRUE(window.calls.isEmpty());

    // A display reset drops the ids: they may belong to another library.
    panel->doRefresh();
    EXPECT_EQ(panel->getIdOfSelectedTrack(), -1);
    EXPECT_EQ(panel->getIdOfSelectedSet(), -1);
}

TEST_F(LibraryTreeTest, SelectingShowsLoadsOnlyTheShowTheSelectionSettlesOn)
{
    // Ids come from insertRow; only A's and C's are needed for the expected switch calls.
    const int a = addShow("A", "");
    addShow("B", "");
    const int c = addShow("C", "");
    addShow("D", "Folder");
    makePanel();
    show("A")->setSelected(true, true);
    pump(SetsTree::settleMs + 150);
    EXPECT_EQ(window.calls, juce::StringArray({"switch 2 " + juce::String(a)}));

    // Walking down with the arrow keys.
    window.calls.clear();
    // The 20 ms gaps must stay below SetsTree::settleMs, so that only C, where the selection
    // stops, is loaded.
    for (auto* name : {"B", "C"})
    {
        show(name)->setSelected(true, true);
        pump(20);
    }
    pump(SetsTree::settleMs + 150);
    EXPECT_EQ(window.calls, juce::StringArray({"switch 2 " + juce::String(c)}));

    // A folder leaves the show player as it is.
    window.calls.clear();
    show("Folder")->setSelected(true, true);
    pump(SetsTree::settleMs + 150);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(LibraryTreeTest, DoubleClickPlaysTheTrackAfterTheClickOrResetsWhenItsAudioIsLost)
{
    addTrack("Here", "Live/Here.wav");
    addTrack("Gone", "Live/Gone.wav", false);
    makePanel();
    FilePlayerProcessor player;
    filePlayer = &player;

    ScopedDialogs dialogs;
    // A synthetic event with a click count of 2 is passed straight to the item.
    juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, panel.get(), panel.get(), juce::Time(), {},
                           juce::Time(), 2, false);
    track("Here")->itemDoubleClicked(click);
    // play fails because the file is only loaded once the click handler has returned.
    EXPECT_FALSE(player.play(0.0)); // nothing happens inside the click
    pump();
    EXPECT_TRUE(player.play(0.0));
    player.stop(0.0);
    EXPECT_TRUE(window.calls.isEmpty());
    // Audio that is present starts playing without any dialog or window request.
    EXPECT_TRUE(dialogs.requests().empty());

    // The user is asked to locate the file and cancels.
    track("Gone")->itemDoubleClicked(click);
    pump();
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Audio file not found in Velmora media folder",
                                                   "Locate Gone.wav"}));
    EXPECT_EQ(window.calls, juce::StringArray({"reset tracks"}));
    // The database must not be left paused after the dialogs.
    EXPECT_FALSE(db->isPaused());

    // A folder and the shows' items ignore it.
    window.calls.clear();
    track("Live")->itemDoubleClicked(click);
    pump();
    EXPECT_TRUE(window.calls.isEmpty());
    // Cleared before the local player is destroyed at the end of the scope.
    filePlayer = nullptr;
}

TEST_F(LibraryTreeTest, DragsCarryTheirKindAndOnlyRootsAndFoldersOfTheirTreeShowInterest)
{
    addTrack("Song", "Live/Song.wav", false);
    addShow("Friday", "Club");
    makePanel();
    auto details = [](const char* description)
    { return juce::DragAndDropTarget::SourceDetails(juce::var(description), nullptr, {}); };

    // Tracks carry "Song", shows carry "Set", and folders carry the name of their own tree.
    EXPECT_EQ(track("Song")->getDragSourceDescription(), juce::var("Song"));
    EXPECT_EQ(track("Live")->getDragSourceDescription(), juce::var("LibraryTree"));
    EXPECT_EQ(show("Friday")->getDragSourceDescription(), juce::var("Set"));
    EXPECT_EQ(show("Club")->getDragSourceDescription(), juce::var("SetsTree"));

    // Only a folder accepts an item of its own tree; an item, a folder drag, and a track over the
    // shows tree are all refused.
    EXPECT_TRUE(track("Live")->isInterestedInDragSource(details("Song")));
    EXPECT_FALSE(track("Song")->isInterestedInDragSource(details("Song")));
    EXPECT_FALSE(track("Live")->isInterestedInDragSource(details("LibraryTree")));
    EXPECT_TRUE(show("Club")->isInterestedInDragSource(details("Set")));
    EXPECT_FALSE(show("Club")->isInterestedInDragSource(details("Song")));
    EXPECT_FALSE(show("Friday")->isInterestedInDragSource(details("Set")));
}

TEST_F(LibraryTreeTest, AudioDroppedOnTheTrackTreeIsHandedToTheImportAfterTheDrop)
{
    TempFolder tmp;
    auto text = tmp.file("notes.txt");
    text.replaceWithText("not audio");
    auto folder = tmp.file("Album");
    folder.createDirectory();
    auto wav = tmp.file("Song.wav");
    ASSERT_TRUE(writeTone(wav, 0.2));
    makePanel();
    auto& tree = panel->getLibraryTree();

    // Neither a text file nor a folder counts as audio; one .wav in the list is enough to make the
    // whole drop of interest.
    EXPECT_FALSE(tree.isInterestedInFileDrag({text.getFullPathName(), folder.getFullPathName()}));
    juce::StringArray drop{text.getFullPathName(), folder.getFullPathName(), wav.getFullPathName()};
    EXPECT_TRUE(tree.isInterestedInFileDrag(drop));

    // The drop is handed on later, and all three names are passed to the import, including the
    // ones that are not audio.
    tree.filesDropped(drop, 10, 10);
    EXPECT_TRUE(window.calls.isEmpty());
    pump();
    EXPECT_EQ(window.calls, juce::StringArray({"import notes.txt,Album,Song.wav"}));
}

TEST_F(LibraryTreeTest, AHugeNameFromTheLibraryFileIsShownCut)
{
    // A 100000-character name is used both as a folder and as an item in each tree.
    const auto huge = juce::String::repeatedString("n", 100000);
    addTrack(huge, huge + "/x.wav", false);
    addShow(huge, huge);
    makePanel();
    auto* folder = dynamic_cast<GlimraTreeItem*>(panel->getLibraryTree().getRoot()->getSubItem(0));
    auto* track = dynamic_cast<GlimraTreeItem*>(folder->getSubItem(0));
    auto* showFolder = dynamic_cast<GlimraTreeItem*>(panel->getSetsTree().getRoot()->getSubItem(0));
    auto* show = dynamic_cast<GlimraTreeItem*>(showFolder->getSubItem(0));
    for (auto* item : {folder, track, showFolder, show})
        EXPECT_EQ(item->text, huge.substring(0, 256));
}
