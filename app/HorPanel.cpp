#include "app/HorPanel.h"

#include "app/RightPanel.h"
#include "grapheditor/GraphDocumentComponent.h"
#include "library/LibraryPanel.h"
#include "look/ColourScheme.h"

HorPanel::HorPanel(juce::AudioDeviceManager& deviceManager)
    : ColouredBox("HorPanel", juce::Colour(glimraLtGreyColour))
{
    graphDocument = std::make_unique<GraphDocumentComponent>(deviceManager);
    addChildComponent(*graphDocument); // laid out only while shown

    libraryPanel = std::make_unique<LibraryPanel>();
    rightPanel = std::make_unique<RightPanel>();
    layout.setItemLayout(0, -0.1, -0.8, -0.25);
    layout.setItemLayout(1, 6, 6, 6);
    layout.setItemLayout(2, -0.1, -0.8, -0.75);
    bar = std::make_unique<juce::StretchableLayoutResizerBar>(&layout, 1, true);
    addAndMakeVisible(*libraryPanel);
    addAndMakeVisible(*bar);
    addAndMakeVisible(*rightPanel);
}

// The members delete what they own, in the reverse order of their declaration; a
// child that has moved to another panel detaches itself as it goes.
HorPanel::~HorPanel() = default;

void HorPanel::resized()
{
    juce::Component* items[] = {libraryPanel.get(), bar.get(), rightPanel.get()};
    layout.layOutComponents(items, 3, 0, 0, getWidth(), getHeight(), false, true);
    if (graphDocument->isVisible())
        graphDocument->setBounds(getLocalBounds());
}

void HorPanel::setGraphEditorShown(bool shown)
{
    graphDocument->setBounds(shown ? getLocalBounds() : juce::Rectangle<int>());
    graphDocument->setVisible(shown);
    if (shown)
        graphDocument->toFront(false);
}

bool HorPanel::isGraphEditorShown() const
{
    return graphDocument->isVisible();
}

void HorPanel::lookAndFeelChanged()
{
    colour = juce::Colour(glimraLtGreyColour);
    repaint();
}
