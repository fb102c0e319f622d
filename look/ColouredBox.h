#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain panel in one colour; most of the program's panels derive from it and
// change `colour` when the scheme changes (lookAndFeelChanged).
// Like any component it does not own its children: a panel keeps the children it
// owns in std::unique_ptr members (or an OwnedArray), so a child that moves
// between panels (the timeline) is deleted once, by its owner, whichever panel
// goes first.
class ColouredBox : public juce::Component
{
public:
    ColouredBox(const juce::String& componentName, juce::Colour colour);

    void paint(juce::Graphics&) override;

    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColouredBox)
};
