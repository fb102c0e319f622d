#pragma once

#include "editor/NamesList.h"

// The presets of the selected bank. Its rows are dragged onto the timeline,
// where they become cues; the drop reads the selection from the song editor.
class PresetsList : public NamesList
{
public:
    PresetsList();

    static const char* const dragDescription;

    juce::var getDragSourceDescription(const juce::SparseSet<int>& rowsToDescribe) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetsList)
};
