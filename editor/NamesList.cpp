/*
 * Serves as both a list box of names and its own model, painting selected rows in the highlight
 * colours. setNames replaces the whole list and clears the selection. Every selection change,
 * whether from a click or from selectName, is broadcast to the change listeners.
 */
#include "editor/NamesList.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

NamesList::NamesList(juce::Colour backgroundColour)
    : juce::ListBox(juce::String(), nullptr), background(backgroundColour)
{
    // The list box draws its rows from this object itself.
    setModel(this);
    // The viewport paints this colour below the last row.
    setColour(juce::ListBox::backgroundColourId, background);
}

NamesList::~NamesList()
{
    // Detached before the model part of this object is destroyed.
    setModel(nullptr);
}

void NamesList::setNames(const juce::StringArray& newNames)
{
    names = newNames;
    // Cleared first, so no selection is left pointing at a row of the old names.
    deselectAllRows();
    updateContent();
    repaint();
}

juce::String NamesList::getSelectedName() const
{
    const int row = getLastRowSelected();
    // The row must lie inside the names and still be selected; otherwise the result is empty.
    return juce::isPositiveAndBelow(row, names.size()) && isRowSelected(row) ? names[row]
                                                                             : juce::String();
}

bool NamesList::selectName(const juce::String& name)
{
    const int row = names.indexOf(name);
    if (row < 0)
        return false;
    selectRow(row, false, true);
    return true;
}

void NamesList::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

int NamesList::getNumRows()
{
    return names.size();
}

void NamesList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (!juce::isPositiveAndBelow(row, names.size()))
        return;
    g.fillAll(juce::Colour(selected ? glimraOraColour : glimraLtGreyColour));
    g.setColour(juce::Colour(selected ? textInvColour : textColour));
    g.setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz, juce::Font::plain));
    g.drawFittedText(names[row], 5, 0, width - 10, height, juce::Justification::centredLeft, 1,
                     0.7f);
}

void NamesList::selectedRowsChanged(int)
{
    sendChangeMessage();
}
