/*
 * Builds the box that asks for stop confirmation: a bold, centred label in the large font over a
 * light grey fill with a bevelled edge, kept 10 pixels in from each side.
 */
#include "editor/StopConfirm.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

StopConfirm::StopConfirm(const juce::String& text)
    : ColouredBox("ColouredBox", juce::Colour(glimraLtGreyColour))
{
    label = std::make_unique<juce::Label>("Lbl", text);
    label->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)largeFontSz,
                              juce::Font::bold));
    label->setJustificationType(juce::Justification::centred);
    // Clicks on the text fall through the label to the box under it.
    label->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*label);
    resized();
}

StopConfirm::~StopConfirm() = default;

void StopConfirm::paint(juce::Graphics& g)
{
    g.fillAll(colour);
    juce::LookAndFeel_V2::drawBevel(g, 1, 1, getWidth() - 2, getHeight() - 2, 2,
                                    juce::Colours::black, juce::Colours::white, true, false);
}

void StopConfirm::resized()
{
    label->setBounds(10, 10, getWidth() - 20, getHeight() - 20);
}
