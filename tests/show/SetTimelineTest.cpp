/*
 * Checks how the show timeline moves through a show: which song loads and starts when one ends,
 * drops and drags that reorder tiles, deletion and undo, scheduled songs, broken or missing audio,
 * zoom and the overview thumb, and the auto-start icon. Each test builds a show with addShow,
 * addElement and addSong, loads it with loadSet, then drives the player with render or deliver and
 * reads results through tiles(), loadedName() and the memo panel. In tiles(), "*" marks the loaded
 * song and "^" the highlighted one.
 */
#include "ShowFixture.h"

namespace
{
juce::KeyPress key(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// Counts the stage memo's changes: one per song loaded.
class MemoLog : public juce::Label::Listener
{
public:
    // Keeps every text the memo label takes, so a test can check that the memo changed exactly
    // once.
    void labelTextChanged(juce::Label* label) override { texts.add(label->getText()); }
    juce::StringArray texts;
};
} // namespace

TEST_F(ShowTest, AtTheEndTheNextSongLoadsAndStartsOnlyWhenTheEndedSongSaysSo)
{
    struct Case
    {
        bool autoStart[3];
        int playFrom;
        const char* next;
        bool nextPlays;
    };
    // The song that has just ended decides whether the next song plays; the next song loads either
    // way. Playing from the last song (index 2) wraps round to the first.
    const Case cases[] = {
        {{false, false, false}, 0, "B", false}, {{true, false, false}, 0, "B", true},
        {{false, true, false}, 0, "B", false},  // the flag of the song that ended counts
        {{false, false, false}, 2, "A", false}, // after the last song, the first
        {{false, false, true}, 2, "A", true},
    };
    const int songA = addSong("A", 0.4), songB = addSong("B", 0.4), songC = addSong("C", 0.4);
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.playFrom) + " " + c.next);
        // Stops any song left playing by the previous case, so each case starts from a stopped
        // player.
        player.stop(0);
        const int set = addShow("Show");
        addElement(set, songA, 0, c.autoStart[0]);
        addElement(set, songB, 1, c.autoStart[1]);
        addElement(set, songC, 2, c.autoStart[2]);
        show->loadSet(set);
        auto& t = timelineOfShow();
        t.loadSong(c.playFrom, true, false);
        ASSERT_TRUE(player.play(0));
        // 0.6 s is longer than the 0.4 s song, so the end is reached once within the render.
        render(0.6);

        EXPECT_EQ(loadedName(), c.next);
        EXPECT_EQ(player.isPlaying(), c.nextPlays);
        EXPECT_EQ(show->getMemoPanel().getMemoText(), juce::String("Tour\n") + c.next);
        // The lightshow timeline must follow the newly loaded song, not the one that ended.
        EXPECT_EQ(lightshowTimeline->getLightShowID(),
                  t.getSong(t.indexOfElement(t.getCurrentElementId()))->lightShowId);
    }
}

TEST_F(ShowTest, ALateRepeatOfTheEndReportDoesNotMoveTheShowOnTwice)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 0.4), 0);
    addElement(set, addSong("B", 0.4), 1);
    addElement(set, addSong("C", 0.4), 2);
    show->loadSet(set);
    ASSERT_TRUE(player.play(0));
    render(0.6);
    ASSERT_EQ(loadedName(), "B");

    // Repeats the end report after the show has already moved from A to B; the show must not treat
    // it as B ending and move on to C.
    player.doSendChangeMessage(playerReachedEnd); // B has not played yet
    deliver();
    EXPECT_EQ(loadedName(), "B");
}

TEST_F(ShowTest, ASongDroppedAboveThePlayingOneLeavesTheRunningOrderAsItWas)
{
    const int set = addShow("Show");
    const int a = addSong("A", 0.4), b = addSong("B", 0.4), c = addSong("C", 0.4);
    const int d = addSong("D", 0.4);
    addElement(set, a, 0);
    addElement(set, b, 1, true);
    addElement(set, c, 2);
    auto& t = timelineOfShow();

    // Nothing to drop into before a show is loaded.
    const juce::DragAndDropTarget::SourceDetails drag("Song", nullptr, {300, 5});
    EXPECT_FALSE(t.isInterestedInDragSource(drag));
    t.itemDropped(drag);
    // With no show loaded, the drop must store nothing; storedOrder(-1) reads the order stored for
    // no set.
    EXPECT_TRUE(storedOrder(-1).empty());

    show->loadSet(set);
    t.loadSong(1, true, false);
    ASSERT_TRUE(player.play(0));
    render(0.1);

    const int trackD = LightShowModel(d).getIntField("AudioFileID");
    // The drag carries no payload, so the track to drop is read through this source.
    t.setSelectedTrackSource([trackD] { return trackD; });
    ASSERT_TRUE(t.isInterestedInDragSource(drag));
    t.itemDragMove(drag);
    // A drop at the top edge goes in before the first tile, index 0.
    EXPECT_EQ(t.getDropIndex(), 0);
    t.itemDropped(drag);
    EXPECT_EQ(tiles(), juce::StringArray({"D", "A", "B*^", "C"}));
    EXPECT_TRUE(player.isPlaying());
    // Show time counts the songs before the playing one: D and A at 0.4 s each, plus the 0.1 s of
    // B already played.
    EXPECT_NEAR(t.getShowTime(), 0.4 + 0.4 + 0.1, 0.05); // at once, not at the next tick

    render(0.6);
    // B carries auto-start, so after it ends C loads and plays even though D was dropped in ahead
    // of it.
    EXPECT_EQ(loadedName(), "C");
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(ShowTest, ATrackWithSeveralLightshowsAsksWhichOneToDrop)
{
    const int set = addShow("Show");
    const int a = addSong("A", 0.4);
    addElement(set, a, 0);
    const int track = LightShowModel(a).getIntField("AudioFileID");
    const int acoustic = db->insertRow("INSERT INTO LightShows(AudioFileID, Name) VALUES(" +
                                       juce::String(track) + ",'Acoustic')");
    show->loadSet(set);
    auto& t = timelineOfShow();
    t.setSelectedTrackSource([track] { return track; });

    // y = 690 lies below the only tile, so the drop is appended as the second song.
    const juce::DragAndDropTarget::SourceDetails below("Song", nullptr, {300, 690});
    ASSERT_TRUE(t.isInterestedInDragSource(below));
    t.itemDragMove(below);
    // Queues the answer to the light-show menu before the drop, so the dialog recorder can pick
    // "Acoustic" when the menu appears.
    dialogs.recorder.pushMenuItem("Acoustic");
    t.itemDropped(below);
    EXPECT_TRUE(dialogs.requests().empty()); // not inside the drag's own callback
    // The menu is posted to the message loop, so it is requested only once the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].menu.describe(),
              juce::StringArray({"(Choose a light show...)", "Main", "Acoustic"}));
    ASSERT_EQ(t.getNumSongs(), 2);
    // The new element takes the chosen light show rather than the first one listed.
    EXPECT_EQ(t.getSong(1)->lightShowId, acoustic);
}

TEST_F(ShowTest, AfterDeletingTheMiddleSongCtrlDownMovesTheSongAboveTheGap)
{
    const int set = addShow("Show");
    const int a = addElement(set, addSong("A", 0.4), 0);
    addElement(set, addSong("B", 0.4), 1);
    const int c = addElement(set, addSong("C", 0.4), 2);
    show->loadSet(set);
    auto& t = timelineOfShow();

    // Highlights B while A stays loaded; the deletion below removes the highlighted song.
    t.highlightNextSong(false);
    EXPECT_EQ(tiles(), juce::StringArray({"A*", "B^", "C"}));
    // Answers the confirmation dialog with its first button before the delete asks.
    dialogs.recorder.pushButton(0);
    show->deleteSelectedSong();
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Delete..."}));
    EXPECT_EQ(dialogs.requests()[0].text,
              "Do you want to delete the selected song from this show?");
    EXPECT_EQ(tiles(), juce::StringArray({"A*", "C"}));

    // The highlight moves back to A, and Ctrl+Down then moves A past C, across the gap left by B.
    t.highlightPreviousSong(false);
    EXPECT_TRUE(t.keyPressed(key(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier), &t));
    EXPECT_EQ(tiles(), juce::StringArray({"C", "A*^"}));
    EXPECT_EQ(storedOrder(set), (std::vector<int>{c, a}));

    // At the end already: nothing moves.
    EXPECT_TRUE(t.keyPressed(key(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier), &t));
    EXPECT_EQ(storedOrder(set), (std::vector<int>{c, a}));

    // One undo step each.
    ASSERT_TRUE(db->undo());
    show->refresh();
    EXPECT_EQ(storedOrder(set), (std::vector<int>{a, c}));
    ASSERT_TRUE(db->undo());
    show->refresh();
    EXPECT_EQ(tiles(), juce::StringArray({"A*^", "B", "C"}));
}

TEST_F(ShowTest, DeletingThePlayingSongLetsTheShowGoOnWithTheSongAfterIt)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 0.4), 0);
    addElement(set, addSong("B", 0.4), 1, true);
    addElement(set, addSong("C", 0.4), 2);
    show->loadSet(set);
    auto& t = timelineOfShow();
    // Loads and highlights B, so the delete that follows removes the song that is playing.
    t.loadSong(1, true, false);
    ASSERT_TRUE(player.play(0));
    render(0.1);

    dialogs.recorder.pushButton(0);
    show->deleteSelectedSong();
    EXPECT_EQ(tiles(), juce::StringArray({"A", "C"}));
    EXPECT_TRUE(player.isPlaying());

    // B's 0.4 s runs out during this render, and its auto-start carries the show on to C.
    render(0.6);
    EXPECT_EQ(loadedName(), "C");
    EXPECT_TRUE(player.isPlaying()); // the deleted song's auto-start still holds
}

// Escape stops and rewinds: the stop's report is overwritten by the move's
// before it arrives.
TEST_F(ShowTest, AScheduledSongLoadsOnceWhenItsFadeEndsOrEscapeCutsItShort)
{
    for (bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "escape" : "fade");
        const int set = addShow("Show");
        addElement(set, addSong("A", 3.0), 0);
        addElement(set, addSong("B", 3.0), 1);
        addElement(set, addSong("C", 3.0), 2);
        show->loadSet(set);
        auto& t = timelineOfShow();
        ASSERT_TRUE(player.play(0));
        render(0.2);

        MemoLog memos;
        show->getMemoPanel().getMemoLabel().addListener(&memos);
        // Two steps down highlights C, skipping B.
        t.highlightNextSong(false);
        t.highlightNextSong(false);
        // Return schedules C as pending but is not consumed, so the key still reaches the window.
        EXPECT_FALSE(t.keyPressed(key(juce::KeyPress::returnKey), &t)); // goes on to the window
        EXPECT_NE(t.getPendingElementId(), -1);
        render(0.2);
        // A fades out before C is loaded, so the loaded song is still A here.
        EXPECT_EQ(loadedName(), "A"); // still fading out
        if (escape)
        {
            // Escape is modelled as an immediate stop followed by a rewind to 0, with both reports
            // delivered.
            player.stop(0);
            player.setCurrentTime(0);
            deliver();
        }
        render(1.0);
        show->getMemoPanel().getMemoLabel().removeListener(&memos);

        EXPECT_EQ(loadedName(), "C");
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(t.getPendingElementId(), -1);
        // Across both paths the memo changed once, straight to C, so B was never loaded on the
        // way.
        EXPECT_EQ(memos.texts, juce::StringArray({"Tour\nC"}));
        // Return on the song that is loaded does nothing.
        t.keyPressed(key(juce::KeyPress::returnKey), &t);
        EXPECT_EQ(t.getPendingElementId(), -1);
    }
}

TEST_F(ShowTest, ASongWhoseAudioCannotBeLoadedIsNeverStarted)
{
    const int set = addShow("Show");
    // A carries auto-start, so its end should start Broken, which cannot be started.
    addElement(set, addSong("A", 0.4), 0, true);
    const int broken = addSong("Broken", 0.0, 200.0);
    // A file that is there but is not audio.
    juce::File(getVelmoraMediaFolder() + "Tour/Broken.wav").replaceWithText("not audio");
    addElement(set, broken, 1);
    show->loadSet(set);
    ASSERT_TRUE(player.play(0));
    render(0.6);

    EXPECT_EQ(tiles(), juce::StringArray({"A", "Broken^"}));
    EXPECT_TRUE(timelineOfShow().getSong(1)->loadFailed);
    EXPECT_FALSE(player.isPlaying());
    // Play fails because A's audio is no longer held by the player once Broken has been loaded.
    EXPECT_FALSE(player.play(0)); // the song before is not left in the player
    EXPECT_EQ(show->getMemoPanel().getMemoText(), "Tour\nBroken\n(audio could not be loaded)");
}

TEST_F(ShowTest, AMissingFileThatIsNotLocatedResetsTheDisplay)
{
    const int set = addShow("Show");
    addElement(set, addSong("Gone", 0.0, 100.0), 0);
    show->loadSet(set);
    // No file exists for "Gone", so loadSet shows the not-found notice and then a locate dialog;
    // the recorder supplies no file.
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Audio file not found in Velmora media folder",
                                                   "Locate Gone.wav"}));
    // Because the file was not located, the main window is asked to reset its tracks.
    EXPECT_EQ(window.calls, juce::StringArray({"reset tracks"}));
    // The failed load must not leave the database paused.
    EXPECT_FALSE(db->isPaused());
}

TEST_F(ShowTest, SelectingThePlayingShowAgainKeepsTheSongPlaying)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 2.0), 0);
    addElement(set, addSong("B", 2.0), 1);
    show->loadSet(set);
    auto& t = timelineOfShow();
    t.loadSong(1, true, false);
    ASSERT_TRUE(player.play(0));
    render(0.5);

    // As the main window does it: the page is hidden, the show loaded, the page shown.
    show->setVisible(false);
    show->loadSet(set);
    show->setVisible(true);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(loadedName(), "B");
    EXPECT_GT(player.getCurrentTime(), 0.4);
    EXPECT_EQ(t.getCurrentSong(), 1);

    // Stopped, the show starts again from its first song.
    player.stop(0);
    deliver();
    // Once the player has stopped, loading the same set starts again from A.
    show->loadSet(set);
    EXPECT_EQ(loadedName(), "A");
}

TEST_F(ShowTest, HiddenTheShowPlayerDoesNotMoveTheShowOn)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 0.4), 0, true);
    addElement(set, addSong("B", 0.4), 1);
    show->setVisible(true);
    show->loadSet(set);
    ASSERT_TRUE(player.play(0));
    // With the page hidden, A's end must not load B even though A carries auto-start.
    show->setVisible(false);
    render(0.6);
    EXPECT_EQ(loadedName(), "A");
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(ShowTest, ShowTimeAndTotalsCountOnlyWhatPlays)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 1.0, 0, 0.25, 0.25), 0, true);
    addElement(set, addSong("B", 2.0), 1);
    show->loadSet(set);
    auto& t = timelineOfShow();
    // A plays 1.0 s less its two 0.25 s trims, 0.5 s, plus B's 2.0 s, for 2.5 s in all.
    EXPECT_DOUBLE_EQ(t.getTotalSeconds(), 2.5);
    ASSERT_TRUE(player.play(0));
    render(0.3);
    EXPECT_NEAR(t.getShowTime(), 0.3, 0.08);
    render(0.5); // A's half second is over, B plays
    EXPECT_EQ(loadedName(), "B");
    // Show time is A's 0.5 s plus about 0.3 s into B.
    EXPECT_NEAR(t.getShowTime(), 0.5 + 0.3, 0.1);
}

TEST_F(ShowTest, EmptyAndVeryShortShowsLayOutAndDrawWithoutDividingByZero)
{
    struct Case
    {
        const char* what;
        std::vector<double> lengths;
    };
    // Each case is a show whose total length is zero, tiny or very long, where layout could
    // otherwise divide by zero.
    const Case cases[] = {{"no songs", {}},
                          {"only zero-length songs", {0.0, 0.0}},
                          {"a six-second show", {2.0, 4.0}},
                          {"one long song", {7200.0}}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int set = addShow(c.what);
        int n = 0;
        for (double length : c.lengths)
        {
            const auto name = "S" + juce::String(set) + "-" + juce::String(n);
            // A song of no length: its file does not read as audio.
            const int ls = addSong(name, length > 0 ? 0.1 : 0.0, length);
            if (length == 0)
                juce::File(getVelmoraMediaFolder() + "Tour/" + name + ".wav").replaceWithText("-");
            addElement(set, ls, n++);
        }
        show->loadSet(set);
        auto& t = timelineOfShow();
        // Zoom in and out as far as the wheel goes, then scroll.
        juce::MouseWheelDetails wheel{0.0f, 50.0f, false, false, false};
        auto e = juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                  {100.0f, 300.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &t, &t,
                                  juce::Time(), {100.0f, 300.0f}, juce::Time(), 0, false);
        // Zooms in fully, then out, then a small step; after each wheel move the view must stay at
        // or after 0 and span at least 10 s.
        for (float d : {50.0f, -50.0f, 3.0f})
        {
            wheel.deltaY = d;
            t.mouseWheelMove(e, wheel);
            EXPECT_GE(t.getViewStart(), 0.0);
            EXPECT_GE(t.getViewEnd() - t.getViewStart(), 10.0 - 1e-9);
        }
        // A wheel move near the right edge, at the top, must still keep the view start at or after
        // 0.
        t.mouseWheelMove(e.withNewPosition(juce::Point<float>((float)t.getWidth() - 2, 10.0f)),
                         wheel);
        EXPECT_GE(t.getViewStart(), 0.0);
        // Painting the timeline and each tile must succeed for every case.
        auto image = t.createComponentSnapshot(t.getLocalBounds());
        EXPECT_TRUE(image.isValid());
        for (int i = 0; i < t.getNumSongs(); ++i)
        {
            EXPECT_GE(t.getSong(i)->getHeight(), 0);
            t.getSong(i)->createComponentSnapshot(t.getSong(i)->getLocalBounds());
        }
        EXPECT_TRUE(std::isfinite(t.getShowTime()));
    }
}

TEST_F(ShowTest, ALongShowOpensOnItsFirstHalfHourAShortOneWhole)
{
    // A 45-minute show opens on its first 1800 s; a 10-minute show, under that, opens whole at 600
    // s; the ruler matches the view.
    for (auto [minutes, viewEnd] : {std::pair<int, double>{45, 1800.0}, {10, 600.0}})
    {
        const int set = addShow(juce::String(minutes));
        addElement(set, addSong("S" + juce::String(minutes), 0.1, minutes * 60.0), 0);
        show->loadSet(set);
        EXPECT_EQ(timelineOfShow().getViewStart(), 0.0);
        EXPECT_EQ(timelineOfShow().getViewEnd(), viewEnd);
        EXPECT_EQ(timelineOfShow().getRuler().getEnd(), viewEnd);
    }
}

TEST_F(ShowTest, TheOverviewThumbScrollsAndItsEdgesResizeTheView)
{
    const int set = addShow("Hour");
    addElement(set, addSong("Long", 0.1, 3600), 0);
    show->loadSet(set);
    auto& t = timelineOfShow();
    auto at = [&](int y, bool drag)
    {
        const juce::Point<float> p((float)t.getWidth() - 6.0f, (float)y);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, &t, &t, juce::Time(), p, juce::Time(), 1,
                                drag);
    };
    // Painting sets where the thumb sits, so a snapshot is taken before any press on it.
    t.createComponentSnapshot(t.getLocalBounds()); // the thumb is placed by painting
    ASSERT_EQ(t.getViewEnd(), 1800.0);

    // The thumb's body, dragged down by half the height: as far as the show goes.
    t.mouseDown(at(200, false));
    // The view covers half of the 3600 s hour, so dragging by half the height moves it 1800 s, to
    // the end of the show.
    t.mouseDrag(at(200 + t.getHeight() / 2, true));
    t.mouseUp(at(200 + t.getHeight() / 2, true));
    EXPECT_EQ(t.getViewStart(), 1800.0);
    EXPECT_EQ(t.getViewEnd(), 3600.0);
    EXPECT_EQ(t.getRuler().getStart(), 1800.0);

    // Its top edge, dragged to the top: the whole show.
    t.createComponentSnapshot(t.getLocalBounds());
    // The thumb now starts halfway down the overview; this assumes a 4-pixel inset at each end,
    // with the top edge at 4 + (height - 8) / 2.
    const int thumbTop = 4 + (t.getHeight() - 8) / 2;
    t.mouseDown(at(thumbTop + 2, false));
    // Dragging the top edge to y = 0 stretches the view to start at 0 while its end stays at 3600.
    t.mouseDrag(at(0, true));
    t.mouseUp(at(0, true));
    EXPECT_EQ(t.getViewStart(), 0.0);
    EXPECT_EQ(t.getViewEnd(), 3600.0);
}

TEST_F(ShowTest, DraggingATileOverTheLowerHalfOfTheNextSwapsThemAndStoresOnRelease)
{
    const int set = addShow("Show");
    const int a = addElement(set, addSong("A", 0.1, 60), 0);
    const int b = addElement(set, addSong("B", 0.1, 60), 1);
    show->loadSet(set);
    auto& t = timelineOfShow();
    const auto boundsA = t.getSong(0)->getBounds();
    const auto boundsB = t.getSong(1)->getBounds();
    auto at = [&](juce::Point<int> p)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {},
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &t, &t, juce::Time(), p.toFloat(),
                                juce::Time(), 1, false);
    };

    // Pressed and released without moving: nothing is stored.
    t.mouseDown(at(boundsA.getCentre()));
    t.mouseUp(at(boundsA.getCentre()));
    EXPECT_EQ(tiles(), juce::StringArray({"A*^", "B"}));

    const auto lowerB = juce::Point<int>(boundsB.getCentreX(), boundsB.getBottom() - 3);
    t.mouseDown(at(boundsA.getCentre()));
    // The upper half of B is not far enough: the tiles keep their order.
    t.mouseDrag(at(boundsB.getCentre().withY(boundsB.getY() + 2))); // upper half: no swap
    EXPECT_EQ(storedOrder(set), (std::vector<int>{a, b}));
    // Over B's lower half the tiles swap on screen, but the new order is stored only on mouse up.
    t.mouseDrag(at(lowerB));
    EXPECT_EQ(tiles(), juce::StringArray({"B", "A*^"}));
    EXPECT_EQ(storedOrder(set), (std::vector<int>{a, b})); // not yet
    t.mouseUp(at(lowerB));
    EXPECT_EQ(storedOrder(set), (std::vector<int>{b, a}));
}

TEST_F(ShowTest, ClickingTheAutoStartIconTogglesAndStoresIt)
{
    const int set = addShow("Show");
    const int a = addElement(set, addSong("A", 0.1, 60), 0);
    show->loadSet(set);
    auto* tile = timelineOfShow().getSong(0);
    const int h = tile->getHeight();
    // The icon is hit-tested near the tile's bottom edge, so the tile must be taller than 40
    // pixels for the test points to land inside it.
    ASSERT_GT(h, 40);
    // Hits fall between x = 4 and x = 27; x = 3 and x = 28 are outside. Each hit flips AutoStart
    // and stores it.
    EXPECT_FALSE(tile->iconClicked(3, h - 20)); // left of the icon
    EXPECT_FALSE(tile->autoStart);
    EXPECT_TRUE(tile->iconClicked(4, h - 20));
    EXPECT_TRUE(tile->autoStart);
    EXPECT_EQ(SetElementModel(a).getIntField("AutoStart"), 1);
    EXPECT_TRUE(tile->iconClicked(27, h - 5));
    EXPECT_EQ(SetElementModel(a).getIntField("AutoStart"), 0);
    EXPECT_FALSE(tile->iconClicked(28, h - 20));
}

TEST_F(ShowTest, ADoubleClickLoadsTheSongButOnItsIconOnlyFlipsTheSwitch)
{
    const int set = addShow("Show");
    const int a = addElement(set, addSong("A", 0.1, 60), 0);
    addElement(set, addSong("B", 0.1, 60), 1);
    show->loadSet(set);
    auto& t = timelineOfShow();
    auto doubleClick = [&](juce::Point<int> p)
    {
        t.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                            p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &t, &t,
                                            juce::Time(), p.toFloat(), juce::Time(), 2, false));
        deliver();
    };

    t.highlightNextSong(false); // B highlighted, A loaded
    const auto boundsA = t.getSong(0)->getBounds();
    // A point 10 pixels in from A's bottom-left corner lies on its icon: the double-click flips
    // A's switch and neither loads nor schedules anything.
    doubleClick({boundsA.getX() + 10, boundsA.getBottom() - 10});
    EXPECT_EQ(SetElementModel(a).getIntField("AutoStart"), 1);
    EXPECT_EQ(t.getPendingElementId(), -1);
    EXPECT_EQ(loadedName(), "A");

    // A double-click away from the icon loads B and highlights it.
    doubleClick(t.getSong(1)->getBounds().getCentre());
    EXPECT_EQ(tiles(), juce::StringArray({"A", "B*^"}));
}

TEST_F(ShowTest, TilesSortByAscendingPlayOrder)
{
    std::vector<std::unique_ptr<LightshowObj>> owned;
    std::vector<LightshowObj*> tiles;
    // 2.5 comes before 2.0 in the input, so ascending sorting must swap the last two.
    for (float order : {0.0f, 1.0f, 2.5f, 2.0f})
    {
        owned.push_back(std::make_unique<LightshowObj>(-1, -1, -1, ""));
        owned.back()->playOrder = order;
        tiles.push_back(owned.back().get());
    }
    std::stable_sort(tiles.begin(), tiles.end(), LightshowObjSortPredicate());
    std::vector<float> orders;
    for (auto* t : tiles)
        orders.push_back(t->playOrder);
    EXPECT_EQ(orders, (std::vector<float>{0.0f, 1.0f, 2.0f, 2.5f}));
}
