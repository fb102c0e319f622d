#include "show/SetVertPanel.h"

#include "editor/Timeline.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "show/SetMemoPanel.h"

SetVertPanel::SetVertPanel(SetTimeline* timeline)
    : ColouredBox("ColouredBox", juce::Colour(glimraLtGreyColour)), setTimeline(timeline)
{
    memoPanel = std::make_unique<SetMemoPanel>(setTimeline);
    layout.setItemLayout(0, -0.1, -0.8, -0.7);
    layout.setItemLayout(1, 6, 6, 6);
    layout.setItemLayout(2, -0.1, -0.8, -0.3);
    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar>(&layout, 1, false);
    addAndMakeVisible(*memoPanel);
    addAndMakeVisible(*resizerBar);
}

// The lightshow timeline belongs to the main window's layout: a child that is
// still here is only let go (as every component does with its children).
SetVertPanel::~SetVertPanel() = default;

void SetVertPanel::resized()
{
    // Laid out only while the show player holds the lightshow timeline; the
    // lightshow editor lays it out itself otherwise.
    if (timeline == nullptr)
    {
        memoPanel->setBounds(getLocalBounds());
        return;
    }
    if (timeline->getParentComponent() != this)
        return;
    juce::Component* items[] = {memoPanel.get(), resizerBar.get(), timeline};
    layout.layOutComponents(items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void SetVertPanel::lookAndFeelChanged()
{
    colour = juce::Colour(glimraLtGreyColour);
    repaint();
}
