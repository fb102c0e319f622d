#include "ShowFixture.h"

namespace
{
juce::KeyPress key(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// What the show shows and holds, for comparing two ways of reaching a song.
struct ShowState
{
    juce::StringArray tiles;
    juce::String memo;
    int lightShow, current, queued, pending;
    double showTime;
    bool playing;
    bool operator==(const ShowState& o) const
    {
        return tiles == o.tiles && memo == o.memo && lightShow == o.lightShow &&
               current == o.current && queued == o.queued && pending == o.pending &&
               std::abs(showTime - o.showTime) < 1e-9 && playing == o.playing;
    }
};

std::ostream& operator<<(std::ostream& out, const ShowState& s)
{
    return out << s.tiles.joinIntoString(",") << " | " << s.memo.replace("\n", "/") << " | show "
               << s.lightShow << " current " << s.current << " queued " << s.queued << " pending "
               << s.pending << " at " << s.showTime << (s.playing ? " playing" : " stopped");
}
} // namespace

class HandOverTest : public ShowTest
{
public:
    ShowState state()
    {
        auto& t = timelineOfShow();
        return {tiles(),
                show->getMemoPanel().getMemoText(),
                lightshowTimeline->getLightShowID(),
                t.getCurrentElementId(),
                t.getQueuedElementId(),
                t.getPendingElementId(),
                t.getShowTime(),
                player.isPlaying()};
    }

    // The track queued to follow the loaded song, or "none"; checks that the
    // file player holds a queue exactly when the show says so.
    juce::String queued()
    {
        auto& t = timelineOfShow();
        EXPECT_EQ(player.hasQueuedNext(), t.getQueuedElementId() != -1);
        auto* s = t.getSong(t.indexOfElement(t.getQueuedElementId()));
        return s != nullptr ? s->trackName : juce::String("none");
    }

    // One block (taken again while the read-ahead is behind, as render does),
    // the timer after every sixth; the longest run of silence is kept.
    void renderBlock()
    {
        for (int tries = 0; tries < 1000; ++tries)
        {
            const bool playing = player.isPlaying();
            const double before = player.getCurrentTime();
            player.processBlock(buffer, midi);
            if (!playing || player.getCurrentTime() != before || !player.isPlaying())
                break;
            juce::Thread::sleep(1);
        }
        for (int i = 0; i < blockSize; ++i)
        {
            silentRun = std::abs(buffer.getSample(0, i)) < 1.0e-4f ? silentRun + 1 : 0;
            longestSilence = juce::jmax(longestSilence, silentRun);
        }
        if (++blocksSinceTick >= 6)
        {
            blocksSinceTick = 0;
            player.timerCallback();
            deliver();
        }
    }

    int silentRun = 0, longestSilence = 0;
};

TEST_F(HandOverTest, AnAutoStartSongHandsOverWithoutAGapAndLeavesTheShowAsAManualLoadWould)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 0.4), 0, true);
    const int b = addElement(set, addSong("B", 0.4), 1, true);
    const int c = addElement(set, addSong("C", 0.4), 2);
    show->loadSet(set);
    auto& t = timelineOfShow();
    EXPECT_EQ(t.getQueuedElementId(), b);
    ASSERT_TRUE(player.play(0));

    for (int block = 0; block < 80 && t.getCurrentElementId() != b; ++block)
        renderBlock();
    ASSERT_EQ(t.getCurrentElementId(), b);
    const auto handedOver = state();
    EXPECT_EQ(handedOver.queued, c);
    EXPECT_TRUE(handedOver.playing);
    EXPECT_DOUBLE_EQ(handedOver.showTime, 0.4);
    for (int block = 0; block < 12; ++block)
        renderBlock();
    // A sine crosses zero for a sample or two; a gap is longer.
    EXPECT_LE(longestSilence, 4);
    EXPECT_NEAR(t.getShowTime(), 0.4 + player.getCurrentTime(), 0.07);

    t.loadSong(1, true, true);
    EXPECT_EQ(state(), handedOver);
}

TEST_F(HandOverTest, TheQueueFollowsReorderDeleteUndoTheSwitchAndAHandLoad)
{
    const int set = addShow("Show");
    addElement(set, addSong("A", 0.4, 60), 0, true);
    addElement(set, addSong("B", 0.4, 60), 1);
    addElement(set, addSong("C", 0.4, 60), 2);
    addElement(set, addSong("D", 0.4, 60), 3);
    show->loadSet(set);
    auto& t = timelineOfShow();
    EXPECT_EQ(queued(), "B");

    t.highlightNextSong(false);
    EXPECT_TRUE(t.keyPressed(key(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier), &t));
    EXPECT_EQ(tiles(), juce::StringArray({"A*", "C", "B^", "D"}));
    EXPECT_EQ(queued(), "C");

    t.highlightPreviousSong(false);
    dialogs.recorder.pushButton(0);
    show->deleteSelectedSong();
    EXPECT_EQ(tiles(), juce::StringArray({"A*", "B", "D"}));
    EXPECT_EQ(queued(), "B");

    ASSERT_TRUE(db->undo());
    show->refresh();
    EXPECT_EQ(queued(), "C");

    // The auto-start switch of the loaded song, off and on again.
    auto doubleClickIconOfA = [&]
    {
        const auto bounds = t.getSong(0)->getBounds();
        const juce::Point<float> p((float)bounds.getX() + 10, (float)bounds.getBottom() - 10);
        t.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p,
                                            {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &t, &t, juce::Time(),
                                            p, juce::Time(), 2, false));
        deliver();
    };
    doubleClickIconOfA();
    ASSERT_FALSE(t.getSong(0)->autoStart);
    EXPECT_EQ(queued(), "none");
    doubleClickIconOfA();
    ASSERT_TRUE(t.getSong(0)->autoStart);
    EXPECT_EQ(queued(), "C");

    // A song loaded by hand without auto-start: nothing follows it.
    t.loadSong(3, true, false);
    EXPECT_EQ(queued(), "none");
    // The last song with auto-start is followed by the first.
    t.loadSong(0, true, false);
    t.getSong(0)->iconClicked(4, t.getSong(0)->getHeight() - 20);
    t.loadSong(3, true, false);
    t.getSong(3)->iconClicked(4, t.getSong(3)->getHeight() - 20);
    show->refresh();
    ASSERT_TRUE(t.getSong(3)->autoStart);
    EXPECT_EQ(queued(), "A");

    // A song scheduled by hand: the one playing fades out and nothing follows it.
    ASSERT_TRUE(player.play(0));
    t.highlightPreviousSong(false);
    EXPECT_FALSE(t.keyPressed(key(juce::KeyPress::returnKey), &t));
    EXPECT_NE(t.getPendingElementId(), -1);
    EXPECT_EQ(queued(), "none");
    player.stop(0);
    deliver();

    // Leaving the page, and the page going away, empty the player's queue.
    t.loadSong(3, true, false);
    EXPECT_EQ(queued(), "A");
    t.disablePlayback();
    EXPECT_EQ(queued(), "none");
    show->loadSet(set);
    t.loadSong(3, true, false);
    EXPECT_EQ(queued(), "A");
    show.reset();
    EXPECT_FALSE(player.hasQueuedNext());
}

TEST_F(HandOverTest, ASongStoppedWithAFadeIsNotFollowedByTheNextOne)
{
    struct Case
    {
        const char* what;
        double fade;
        const char* loaded;
    };
    const Case cases[] = {
        {"the fade ends before the song", 0.05, "A"},
        {"the song ends during the fade", 0.5, "B"}, // loaded, and waits
    };
    const int songA = addSong("A", 0.4), songB = addSong("B", 0.4);
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int set = addShow("Show");
        addElement(set, songA, 0, true);
        addElement(set, songB, 1, true);
        show->loadSet(set);
        ASSERT_TRUE(player.play(0));
        render(0.25);
        player.stop(c.fade); // Escape
        render(1.0);

        EXPECT_EQ(loadedName(), c.loaded);
        EXPECT_FALSE(player.isPlaying());
    }
}
