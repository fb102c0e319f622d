/*
 * A NamesList on light grey whose drags all carry the same fixed description.
 */
#include "editor/PresetsList.h"

#include "look/ColourScheme.h"

const char* const PresetsList::dragDescription = "GLIMRA Preset";

PresetsList::PresetsList() : NamesList(juce::Colour(glimraLtGreyColour)) {}

juce::var PresetsList::getDragSourceDescription(const juce::SparseSet<int>&)
{
    return dragDescription;
}
