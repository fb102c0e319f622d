/*
 * Tests that drive the started main window through the show player. makeShow writes a set straight
 * into the database, with a tone file per song and a library length that need not match it. Each
 * test calls start() first, then switches the window to setPlayerPanel with that set id. The tests
 * check four things: the lightshow timeline moves under the set player's vertical panel and
 * follows resizes, a failed first load falls back to the track list, a highlighted song can be
 * deleted, and screenshots can be saved while a song plays.
 */
#include "StartedWindow.h"
#include "TestAudio.h"
#include "app/VertPanel.h"
#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "editor/EditorTestSupport.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LibraryPanel.h"
#include "library/LightShowList.h"
#include "look/GlimraLookAndFeel.h"
#include "show/LightshowObj.h"
#include "show/SetMemoPanel.h"
#include "show/SetPlayer.h"
#include "show/SetTimeline.h"
#include "show/SetVertPanel.h"

namespace
{
// A show of the given songs; each track's audio is a short tone, while the
// library lists the length given.
int makeShow(const juce::String& name, const std::vector<std::pair<juce::String, double>>& songs)
{
    auto* db = VmDatabase::getInstance();
    // The new row id is the SetID that every element below refers to.
    const int set = db->insertRow("INSERT INTO Sets(Name, Folder) VALUES('" + name + "','2026')");
    int order = 0;
    for (auto& [song, seconds] : songs)
    {
        const juce::String path = "Autumn Tour/" + song + ".wav";
        const juce::File file(getVelmoraMediaFolder() + path);
        file.getParentDirectory().createDirectory();
        // A file that already exists is kept, so a song written beforehand (such as Harbour Lights
        // in the screenshot test) is not replaced by a plain tone.
        if (!file.existsAsFile())
            EXPECT_TRUE(writeTone(file, order == 2 ? 40.0 : 1.0));
        const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path, LengthSecs) VALUES('" +
                                        song + "','" + path + "'," + juce::String(seconds) + ")");
        const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name) VALUES(" +
                                       juce::String(track) + ",'Main')");
        // AutoStart is 1 for orders 0, 3, 6 and 9, so in a two-song show only the first song
        // starts by itself.
        db->insertRow("INSERT INTO SetElements(SetID, LightShowID, PlayOrder, AutoStart) VALUES(" +
                      juce::String(set) + "," + juce::String(show) + "," + juce::String(order) +
                      "," + juce::String(order % 3 == 0 ? 1 : 0) + ")");
        ++order;
    }
    return set;
}

// Runs the message loop for ms milliseconds so that posted messages and timer ticks are handled.
void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
} // namespace

TEST_F(WindowTest, ChoosingAShowPutsTheLightshowTimelineUnderTheMemoAndFollowsEveryResize)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    const int set = makeShow("Friday club", {{"Opener", 200}, {"Second", 180}});
    window->setSize(1280, 800);
    window->switchToWindow(setPlayerPanel, set);
    ASSERT_TRUE(setPlayer->isVisible());
    auto& vert = setPlayer->getVertPanel();
    EXPECT_EQ(timeline->getParentComponent(), &vert);
    EXPECT_EQ(setPlayer->getSetTimeline().getNumSongs(), 2);
    EXPECT_TRUE(setPlayer->getMemoPanel().getSummaryText().startsWith("Friday club (2 songs)"));

    // The window shrinks and then grows back, so the layout must be redone in both directions
    // rather than only once.
    for (auto size : {juce::Point<int>(900, 700), juce::Point<int>(1280, 800)})
    {
        window->setSize(size.x, size.y);
        EXPECT_EQ(timeline->getWidth(), vert.getWidth());
        EXPECT_EQ(timeline->getBottom(), vert.getHeight());
        EXPECT_GT(timeline->getHeight(), vert.getHeight() / 5);
        // The timeline starts 6 px below the memo panel's bottom edge.
        EXPECT_EQ(setPlayer->getMemoPanel().getBottom() + 6, timeline->getY());
    }

    // The menu's command deletes the highlighted song.
    {
        ScopedDialogs dialogs;
        // The next dialog, the delete confirmation, is answered with button 0; the element count
        // below shows that this confirms the delete.
        dialogs.recorder.pushButton(0);
        // The command acts on the highlighted song, so one must be highlighted first.
        setPlayer->getSetTimeline().highlightNextSong(false);
        window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x3001a));
        EXPECT_EQ(dialogs.titles(), juce::StringArray({"Delete..."}));
    }
    // One of the two elements is left in the database, and the memo summary follows it.
    EXPECT_EQ(SetModel(set).getSetElements().size(), 1u);
    EXPECT_TRUE(setPlayer->getMemoPanel().getSummaryText().startsWith("Friday club (1 songs)"));

    // Back to the list: the timeline goes home.
    window->switchToWindow(lightShowListPanel, -1);
    EXPECT_EQ(timeline->getParentComponent(), window->getVertPanel());
    EXPECT_TRUE(timeline->isVisible());

    // A deleted show is let go when the display is reset.
    SetModel(set).deleteSet();
    // Resetting the display makes the set timeline drop the deleted set, which leaves its id at
    // -1.
    window->resetDisplay(false);
    EXPECT_EQ(setPlayer->getSetTimeline().getSetId(), -1);
}

TEST_F(WindowTest, AShowWhoseFirstSongIsLostAndNotLocatedLeavesTheTrackListShown)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    const int set = makeShow("Lost", {{"Gone", 200}, {"Here", 180}});
    // With the first song's file gone, loading the show asks for its location, and the cancelled
    // dialog makes the switch fail.
    juce::File(getVelmoraMediaFolder() + "Autumn Tour/Gone.wav").deleteFile();
    mainWindow = window.get(); // as the application object does
    ScopedDialogs dialogs;     // the locate box is cancelled
    window->switchToWindow(setPlayerPanel, set);
    // The global is cleared again so that it does not point at this test's window once the window
    // is gone.
    mainWindow = nullptr;
    EXPECT_TRUE(dialogs.titles().contains("Locate Gone.wav"));
    EXPECT_TRUE(lightShowList->isVisible());
    EXPECT_FALSE(setPlayer->isVisible());
    EXPECT_EQ(timeline->getParentComponent(), window->getVertPanel());
    EXPECT_TRUE(window->getVertPanel()->isShowingTimeline());
    // After the failed switch the set timeline holds no set.
    EXPECT_EQ(setPlayer->getSetTimeline().getSetId(), -1);
}

// Pictures of the show player on stage, for a person to look at.
TEST_F(WindowTest, ShowPlayerScreenshotsOfATwelveSongShowDuringPlayback)
{
    loadLookAndFeel();
    start();
    ASSERT_TRUE(window->isStartedUp());
    // The song that plays sounds like one and has memos, as on stage.
    ASSERT_TRUE(writeSong(juce::File(getVelmoraMediaFolder() + "Autumn Tour/Harbour Lights.wav"),
                          40.0, 11025.0));
    const int set = makeShow("Encore", {{"Opening Fanfare", 95},
                                        {"Neon Nights", 242},
                                        {"Harbour Lights", 318},
                                        {"Slow Burn (extended live mix)", 405},
                                        {"Paper Moon", 201},
                                        {"Run For Cover", 188},
                                        {"Interlude", 64},
                                        {"Glass Houses", 276},
                                        {"Midnight Drive", 254},
                                        {"Stand By Me", 179},
                                        {"Last Orders", 230},
                                        {"Goodnight", 150}});
    {
        auto q = VmDatabase::getInstance()->execQuery(
            "SELECT LightShowID FROM SetElements WHERE PlayOrder=2 AND SetID=" + juce::String(set));
        ASSERT_FALSE(q.eof());
        LightShowModel harbour(q.getIntField(0));
        harbour.addMemo("Verse 2", "Hold the line, the harbour lights are calling", 29.0, 2, -1, -1,
                        6.0);
        harbour.addMemo("Chorus", "Bring them home", 35.5, 0, -1, -1, 4.0);
    }
    library->doRefresh();
    // A fixed clock (21:50:12, which is 78612 s) keeps the clock shown the same in every
    // screenshot.
    setPlayer->setTimeOfDaySource([] { return 21 * 3600 + 50 * 60 + 12; });
    window->switchToWindow(setPlayerPanel, set);
    auto& t = setPlayer->getSetTimeline();
    // Index 2 is Harbour Lights, the only song with a 40 s file.
    t.loadSong(2, true, false);
    ASSERT_NE(filePlayer, nullptr);
    // play fails when there is no audio device, and then nothing can be pictured.
    if (!filePlayer->play(0))
        GTEST_SKIP() << "no audio device here (scripts/test runs a JACK dummy server)";
    filePlayer->setCurrentTime(31.0);
    setPlayer->setMemoLbl("Hold the line, the harbour lights are calling");

    auto save = [](juce::Component& c, const juce::String& name)
    { EXPECT_TRUE(saveSnapshot(c, name)) << name; };
    for (auto size : {juce::Point<int>(1280, 800), juce::Point<int>(900, 700)})
    {
        window->setSize(size.x, size.y);
        pump(400); // position ticks
        setPlayer->getMemoPanel().timerCallback();
        EXPECT_TRUE(t.getSong(2)->playing);
        // Show time adds up the library lengths of the earlier songs: 95 + 242 = 337, plus 31 s
        // into the third song gives 368, which is more than 367.
        EXPECT_GT(t.getShowTime(), 95 + 242 + 30.0);
        save(*window, "showplayer-" + juce::String(size.x) + "x" + juce::String(size.y));
    }
    // Stage sizes from the preferences: the memo panel takes them on the spot.
    const double saved[] = {largeFontSz, memoFontSz, clockFontSz};
    largeFontSz = 30;
    memoFontSz = 56;
    clockFontSz = 60;
    window->setSize(1280, 800);
    // The look-and-feel change makes the memo panel pick up the new font sizes, and the timer tick
    // then draws them.
    setPlayer->getMemoPanel().sendLookAndFeelChange();
    setPlayer->getMemoPanel().timerCallback();
    save(*window, "showplayer-1280x800-stage-fonts");
    largeFontSz = saved[0];
    memoFontSz = saved[1];
    clockFontSz = saved[2];
    // Stopping and then pumping lets the stop's messages be handled before the window is torn
    // down.
    filePlayer->stop(0);
    pump(100);
}
