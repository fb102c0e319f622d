#include "ShowFixture.h"
#include "show/SetTimeRuler.h"
#include "show/SetVertPanel.h"
#include "show/TimeFormat.h"

TEST(TimeFormatTest, SecondsReadAsHoursMinutesAndSeconds)
{
    struct Case
    {
        double seconds;
        bool withSeconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0, true, "0:00:00"},          {0.0, false, "0:00"},
        {59.0, true, "0:00:59"},         {59.99, false, "0:00"},
        {3600.0, true, "1:00:00"},       {3725.9, true, "1:02:05"},
        {3725.9, false, "1:02"},         {86400.0, true, "24:00:00"},
        {25 * 3600.0, false, "25:00"},   {-5.0, true, "0:00:00"},
        {std::nan(""), true, "0:00:00"}, {1e300, false, "555555:33"},
    };
    for (auto& c : cases)
        EXPECT_EQ(secs2time(c.seconds, c.withSeconds), c.text) << c.seconds;
}

TEST(SetTimeRulerTest, TicksAndLabelsFollowTheSpanAndNeverOutnumberThePixels)
{
    // Nothing to show for an empty span.
    const auto none = SetTimeRuler::computeMarks(0.0, 0.0, 400);
    EXPECT_TRUE(none.ticks.empty());
    EXPECT_TRUE(none.labels.empty());

    // Two seconds: a tick every second, and no label on screen.
    const auto two = SetTimeRuler::computeMarks(0.0, 2.0, 400);
    EXPECT_EQ(two.minor, 1.0);
    EXPECT_EQ(two.major, 5.0);
    EXPECT_EQ(two.ticks, (std::vector<int>{200, 400}));
    EXPECT_TRUE(two.labels.empty());

    // Ten minutes over 400 pixels: labels every minute, ticks every half minute;
    // the top edge's own time gets neither.
    const auto ten = SetTimeRuler::computeMarks(0.0, 600.0, 400);
    EXPECT_EQ(ten.minor, 30.0);
    EXPECT_EQ(ten.major, 60.0);
    EXPECT_EQ(ten.ticks.size(), 20u);
    EXPECT_EQ(ten.ticks.front(), 20);
    ASSERT_EQ(ten.labels.size(), 10u);
    EXPECT_EQ(ten.labels.front().text, "0:01:00");
    EXPECT_EQ(ten.labels.front().y, 40);
    EXPECT_EQ(ten.labels.back().text, "0:10:00");

    const auto later = SetTimeRuler::computeMarks(90.0, 690.0, 400);
    EXPECT_EQ(later.labels.front().text, "0:02:00");
    EXPECT_EQ(later.labels.front().y, 20);

    // Two days on a short ruler.
    const auto days = SetTimeRuler::computeMarks(0.0, 172800.0, 100);
    EXPECT_LE(days.ticks.size(), 100u);
    EXPECT_LE(days.labels.size(), 5u);
    EXPECT_GT(days.labels.size(), 0u);
}

TEST_F(ShowTest, TheSummaryAndClockReadTheInjectedTimeOfDay)
{
    struct Case
    {
        int now;
        const char* clock;
        const char* finish;
    };
    // Three songs, 12 minutes in all (one with trims that take a minute off).
    const Case cases[] = {{21 * 3600 + 50 * 60, "21:50:00", "22:02"},
                          {23 * 3600 + 55 * 60 + 30, "23:55:30", "24:07"}};
    const int set = addShow("Encore");
    addElement(set, addSong("A", 0.1, 240), 0);
    addElement(set, addSong("B", 0.1, 300, 40, 20), 1);
    addElement(set, addSong("C", 0.1, 240), 2);
    for (auto& c : cases)
    {
        show->setTimeOfDaySource([&c] { return c.now; });
        show->loadSet(set);
        auto& memo = show->getMemoPanel();
        EXPECT_EQ(memo.getSummaryText(), juce::String("Encore (3 songs)\nTotal time: 0:12:00\n"
                                                      "Estimate finish: ") +
                                             c.finish);
        EXPECT_EQ(memo.getClockText(), c.clock); // from the start, not at the next tick
        EXPECT_EQ(memo.getMemoText(), "Tour\nA");
    }
    int now = 10 * 3600;
    show->setTimeOfDaySource([&now] { return now; });
    now += 61;
    show->getMemoPanel().timerCallback();
    EXPECT_EQ(show->getMemoPanel().getClockText(), "10:01:01");
    EXPECT_TRUE(show->getMemoPanel().getSummaryText().endsWith("Estimate finish: 10:13"));
}

TEST_F(ShowTest, ADeletedShowIsLetGoOnRefreshAndUndoBringsItsSongsBack)
{
    const int set = addShow("Gig");
    addElement(set, addSong("A", 0.1, 60), 0);
    addElement(set, addSong("B", 0.1, 60), 1);
    show->loadSet(set);
    SetModel(set).deleteSet();
    show->refresh();
    EXPECT_EQ(timelineOfShow().getSetId(), -1);
    EXPECT_EQ(timelineOfShow().getNumSongs(), 0);
    EXPECT_EQ(show->getMemoPanel().getSummaryText(), "");

    ASSERT_TRUE(db->undo());
    show->loadSet(set);
    EXPECT_EQ(tiles(), juce::StringArray({"A*^", "B"}));
}

TEST_F(ShowTest, TheBarKeepsTheShowTimelineBetweenATenthAndFourFifthsOfThePage)
{
    show->setBounds(0, 0, 1006, 600);
    auto& t = timelineOfShow();
    EXPECT_EQ(t.getWidth(), 400);
    auto* bar = dynamic_cast<juce::StretchableLayoutResizerBar*>(show->getChildComponent(1));
    ASSERT_NE(bar, nullptr);
    auto dragBarBy = [bar](int dx)
    {
        const juce::Point<float> down(3.0f, 10.0f);
        auto event = [&](juce::Point<float> p)
        {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, bar, bar, juce::Time(), down,
                                    juce::Time(), 1, false);
        };
        bar->mouseDown(event(down));
        bar->mouseDrag(event(down.translated((float)dx, 0.0f)));
    };
    // The panel beside it may not pass four fifths either.
    dragBarBy(-1000);
    EXPECT_EQ(t.getWidth(), 1000 - 805);
    dragBarBy(2000);
    EXPECT_EQ(t.getWidth(), 805);
}

TEST_F(ShowTest, TheVerticalPanelLaysOutTheLightshowTimelineOnlyWhileItHoldsIt)
{
    show->setVisible(true);
    auto& vert = show->getVertPanel();
    EXPECT_EQ(lightshowTimeline->getParentComponent(), &vert);
    show->setBounds(0, 0, 1000, 700);
    const int tall = lightshowTimeline->getHeight();
    show->setBounds(0, 0, 1200, 900);
    EXPECT_GT(lightshowTimeline->getHeight(), tall);
    EXPECT_EQ(lightshowTimeline->getBottom(), vert.getHeight());

    // Taken back by the editor: the memo panel stays as it was.
    juce::Component elsewhere;
    elsewhere.addAndMakeVisible(*lightshowTimeline);
    const auto memoBounds = show->getMemoPanel().getBounds();
    show->setBounds(0, 0, 800, 500);
    EXPECT_EQ(show->getMemoPanel().getBounds(), memoBounds);
    elsewhere.removeChildComponent(lightshowTimeline.get());
}
