/*
 * Stacks the horizontal panel above the timeline with a draggable bar between them, or gives the
 * horizontal panel the whole area while the timeline is hidden. The timeline may have been moved
 * under another parent, and setShowTimeline takes it back only when it is shown.
 */
#include "app/VertPanel.h"

#include "app/HorPanel.h"
#include "editor/Timeline.h"
#include "look/ColourScheme.h"

VertPanel::VertPanel(juce::AudioDeviceManager& deviceManager)
    : ColouredBox("VertPanel", juce::Colour(glimraLtGreyColour))
{
    horPanel = std::make_unique<HorPanel>(deviceManager);
    timelinePanel = std::make_unique<Timeline>();
    // Negative sizes are proportions: the top takes 10 to 80 percent, preferring 60; the bar is a
    // fixed 6 pixels; the timeline takes 10 to 80 percent, preferring 40.
    layout.setItemLayout(0, -0.1, -0.8, -0.6);
    layout.setItemLayout(1, 6, 6, 6);
    layout.setItemLayout(2, -0.1, -0.8, -0.4);
    bar = std::make_unique<juce::StretchableLayoutResizerBar>(&layout, 1, false);
    addAndMakeVisible(*horPanel);
    addAndMakeVisible(*bar);
    addAndMakeVisible(*timelinePanel);
}

// The members delete what they own, in the reverse order of their declaration; a
// child that has moved to another panel detaches itself as it goes.
VertPanel::~VertPanel() = default;

void VertPanel::setShowTimeline(bool show)
{
    showTimeline = show;
    // Hiding leaves a timeline that lives under another parent where it is; only showing reclaims
    // it.
    if (show && timelinePanel->getParentComponent() != this)
    {
        if (auto* parent = timelinePanel->getParentComponent())
            parent->removeChildComponent(timelinePanel.get());
        addChildComponent(*timelinePanel);
    }
    bar->setVisible(show);
    // The visibility of a timeline held elsewhere is left to its current parent.
    if (timelinePanel->getParentComponent() == this)
        timelinePanel->setVisible(show);
    resized();
}

void VertPanel::resized()
{
    if (!showTimeline)
    {
        horPanel->setBounds(getLocalBounds());
        return;
    }
    juce::Component* items[] = {horPanel.get(), bar.get(), timelinePanel.get()};
    layout.layOutComponents(items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void VertPanel::lookAndFeelChanged()
{
    colour = juce::Colour(glimraLtGreyColour);
    repaint();
}
