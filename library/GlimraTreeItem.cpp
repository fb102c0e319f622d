/*
 * Paints library tree rows in one default sans-serif font of size defFontSz; that font's height
 * plus 2 pixels sets every row's height.
 */
#include "library/GlimraTreeItem.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

namespace
{
juce::Font itemFont()
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz,
                      juce::Font::plain);
}
} // namespace

GlimraTreeItem::GlimraTreeItem() : itemHeight((int)itemFont().getHeight() + 2) {}

void GlimraTreeItem::paintItem(juce::Graphics& g, int width, int height)
{
    g.setFont(itemFont());
    // Red marks a missing file, but a selected row always uses the dark text on the highlight
    // fill.
    auto colour = fileFound ? juce::Colour(textColour) : juce::Colours::red;
    if (isSelected())
    {
        g.fillAll(juce::Colour(glimraOraColour));
        colour = juce::Colour(darkestColour);
    }
    g.setColour(colour);
    // The text starts 4 pixels in and ends in an ellipsis when it is wider than the row.
    g.drawText(text, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}
