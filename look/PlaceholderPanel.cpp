/*
 * Fills the box with the dark grey scheme colour and draws the caption faintly centred, on up to
 * two lines; the colour is read again when the look and feel changes.
 */
#include "look/PlaceholderPanel.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

PlaceholderPanel::PlaceholderPanel(const juce::String& componentName, const juce::String& text)
    : ColouredBox(componentName, juce::Colour(glimraDkGreyColour)), caption(text)
{
}

void PlaceholderPanel::paint(juce::Graphics& g)
{
    ColouredBox::paint(g);
    g.setColour(juce::Colour(textColour).withAlpha(0.35f));
    g.setFont(juce::Font("<Sans-Serif>", (float)largeFontSz, juce::Font::plain));
    g.drawFittedText(caption, getLocalBounds().reduced(10), juce::Justification::centred, 2);
}

void PlaceholderPanel::lookAndFeelChanged()
{
    colour = juce::Colour(glimraDkGreyColour);
    repaint();
}
