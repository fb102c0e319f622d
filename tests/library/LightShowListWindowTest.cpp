/*
 * Starts the main window and checks that its global lightShowList is reread after the window's
 * undo and redo, and is emptied by a display reset.
 */
#include "StartedWindow.h"
#include "data/LightShowModel.h"
#include "library/LightShowList.h"

// The main window keeps the lightshow list in step after Undo, Redo and a display reset.
TEST_F(WindowTest, LightShowListFollowsUndoRedoAndTheDisplayReset)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    ASSERT_NE(lightShowList, nullptr);
    auto* db = VmDatabase::getInstance();
    // The rows are inserted before the list loads the track, so loading finds Main.
    const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Song','Song.wav')");
    db->insertRow("INSERT INTO LightShows(AudioFileID, Name) VALUES(" + juce::String(track) +
                  ",'Main')");
    lightShowList->loadSong(track);
    auto names = []
    {
        juce::StringArray n;
        auto& l = lightShowList->getList();
        for (int r = 0; r < l.getNumLightShows(); ++r)
            n.add(l.getNameAt(r));
        return n;
    };

    ScopedDialogs dialogs;
    dialogs.recorder.pushForm({{"Name", "Encore"}});
    lightShowList->buttonClicked(lightShowList->getButton("New"));
    EXPECT_EQ(names(), juce::StringArray({"Main", "Encore"}));
    window->doUndo();
    EXPECT_EQ(names(), juce::StringArray({"Main"}));
    // After the undo, the selection falls back to the first remaining row.
    EXPECT_EQ(lightShowList->getList().getSelectedId(), lightShowList->getList().getIdAt(0));
    window->doRedo();
    EXPECT_EQ(names(), juce::StringArray({"Main", "Encore"}));

    // The reset empties the list and restores the default memo.
    window->resetDisplay(true);
    EXPECT_EQ(lightShowList->getList().getNumLightShows(), 0);
    EXPECT_EQ(lightShowList->getMemo(), "double click on a track");
}
