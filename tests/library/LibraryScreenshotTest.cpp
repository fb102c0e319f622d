/*
 * Fills the library with thirty tracks across several album folders and with shows in folders,
 * then saves snapshots of the track tab and the show tab. Rows are inserted straight into the
 * database and the panel is refreshed, so the trees reflect them. One track has no audio file, so
 * the pictures also show how a missing track looks.
 */
#include "StartedWindow.h"
#include "TestAudio.h"
#include "data/AudioFileModel.h"
#include "library/LibraryPanel.h"
#include "look/GlimraLookAndFeel.h"

// Pictures of the library browser in the window, for a person to look at.
TEST_F(WindowTest, LibraryScreenshotsOfBothTabsWithFoldersAndAMissingTrack)
{
    // Loaded before start so the window is drawn with this look.
    loadLookAndFeel();
    start();
    ASSERT_TRUE(window->isStartedUp());

    auto* db = VmDatabase::getInstance();
    // The empty album leaves those tracks loose at the top level of the tree.
    const char* albums[] = {"", "Autumn Tour", "Covers", "Originals 2024", "Zz Encores"};
    // With i % 5 picking the album, each album gets six tracks. For example, i = 0, 5, 10, 15, 20
    // and 25 are the loose ones.
    for (int i = 0; i < 30; ++i)
    {
        juce::String album = albums[i % 5];
        // Every seventh track, starting at i = 3, gets a long name to show how wide text is drawn.
        juce::String name =
            "Song " + juce::String(i + 1) + (i % 7 == 3 ? " (extended live mix)" : "");
        juce::String path = album + "/" + name + ".wav";
        if (i != 12) // one track's audio is missing
        {
            auto f = juce::File(getVelmoraMediaFolder() + path);
            f.getParentDirectory().createDirectory();
            // An empty file is enough; only its presence matters here.
            f.create();
        }
        // Inserted directly rather than imported; the names contain no quotes that would break the
        // SQL.
        db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "','" + path + "')");
    }
    // Shows whose names start with "R" get no folder; the rest go in "2026".
    for (auto* show : {"Friday club", "Saturday festival", "Wedding", "Rehearsal"})
        db->insertRow(juce::String("INSERT INTO Sets(Name, Folder) VALUES('") + show + "','" +
                      (juce::String(show).startsWith("R") ? "" : "2026") + "')");
    db->insertRow("INSERT INTO Sets(Name, Folder) VALUES('Acoustic','Old')");
    // Rebuilds both trees from the rows inserted above.
    library->doRefresh();

    auto save = [](juce::Component& c, const juce::String& name)
    { EXPECT_TRUE(saveSnapshot(c, name)) << name; };
    window->setSize(1100, 760);
    auto* tracks = library->getLibraryTree().getRoot();
    // The first folder's second track (the loose tracks come first).
    tracks->getSubItem(6)->getSubItem(1)->setSelected(true, true);
    // Lets the selection and layout repaint before the snapshot.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    save(*window, "library-tracks-window");
    save(*library, "library-tracks");

    library->setCurrentTabIndex(1);
    // Selects the first child of the show tree's second top-level item.
    library->getSetsTree().getRoot()->getSubItem(1)->getSubItem(0)->setSelected(
        true, true, juce::dontSendNotification);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    save(*library, "library-shows");
}
