/*
 * Checks that the timeline owned by VertPanel, when a page has taken it as a child, lives or dies
 * with the right owner whichever side is destroyed first; each test runs once per page type.
 */
#include "app/VertPanel.h"
#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "library/LightShowList.h"
#include "platform/AppGlobals.h"
#include "show/SetPlayer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The main window's content on its own, with the pages the timeline may visit.
struct PageCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
};

const PageCase pages[] = {
    {"show player", [] { return std::make_unique<SetPlayer>(); }},
    {"song editor", [] { return std::make_unique<SongEditor>(); }},
    {"lightshow list", [] { return std::make_unique<LightShowList>(); }},
};
} // namespace

// Once the main layout hides the timeline, the page holding it can be destroyed; the timeline then
// lives on with the global timeline pointer still set and no parent. It goes back into VertPanel
// when shown again, and is gone with the pointer cleared when VertPanel goes.
TEST(PanelOwnershipTest, APageThatHoldsTheTimelineCanGoFirstAndTheTimelineStays)
{
    juce::AudioDeviceManager devices;
    for (auto& page : pages)
    {
        SCOPED_TRACE(page.name);
        auto vert = std::make_unique<VertPanel>(devices);
        auto* shared = vert->getTimeline();
        auto holder = page.make();
        holder->addAndMakeVisible(shared);
        vert->setShowTimeline(false);
        ASSERT_EQ(shared->getParentComponent(), holder.get());

        holder.reset();
        EXPECT_EQ(timeline, shared); // still alive: its global still points at it
        EXPECT_EQ(shared->getParentComponent(), nullptr);

        vert->setShowTimeline(true); // and it goes back into the main layout
        EXPECT_EQ(shared->getParentComponent(), vert.get());
        vert.reset();
        EXPECT_EQ(timeline, nullptr);
    }
}

TEST(PanelOwnershipTest, TheMainLayoutCanGoFirstWhileAPageHoldsTheTimeline)
{
    juce::AudioDeviceManager devices;
    for (auto& page : pages)
    {
        SCOPED_TRACE(page.name);
        auto vert = std::make_unique<VertPanel>(devices);
        auto holder = page.make();
        const int ownChildren = holder->getNumChildComponents();
        holder->addAndMakeVisible(vert->getTimeline());
        // Destroying VertPanel destroys the timeline and removes it from the page, whose child
        // count drops back to its own.
        vert.reset(); // the timeline goes with its owner
        EXPECT_EQ(timeline, nullptr);
        EXPECT_EQ(holder->getNumChildComponents(), ownChildren);
        holder.reset();
    }
}
