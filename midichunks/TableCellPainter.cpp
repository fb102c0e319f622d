/*
 * Draws the rows and cells of both chunk-editor tables the same way. The selection decides every
 * colour, and the text uses the default font size from the settings.
 */
#include "midichunks/TableCellPainter.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

namespace TableCellPainter
{
void paintRowBackground(juce::Graphics& g, int width, int height, bool selected)
{
    // Unselected rows are left unpainted, so whatever is behind them shows through.
    if (selected)
        g.fillAll(juce::Colour(glimraOraColour));
    juce::ignoreUnused(width, height);
}

void paintCell(juce::Graphics& g, const juce::String& text, int width, int height, bool selected)
{
    g.setColour(juce::Colour(selected ? darkestColour : darkerColour));
    g.drawRect(0, 0, width, height, 1);
    g.setColour(juce::Colour(selected ? textInvColour : textColour));
    g.setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz, juce::Font::plain));
    // The text is inset 2 pixels on each side of the 1-pixel border and ends in an ellipsis when
    // it does not fit.
    g.drawText(text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}
} // namespace TableCellPainter
