#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How both tables of the chunk editor draw their rows and cells.
namespace TableCellPainter
{
void paintRowBackground(juce::Graphics&, int width, int height, bool selected);
void paintCell(juce::Graphics&, const juce::String& text, int width, int height, bool selected);
} // namespace TableCellPainter
