#pragma once

#include "midichunks/VmTableListBoxListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A table whose own wheel events go to a listener rather than scrolling it.
class VmTableListBox : public juce::TableListBox
{
public:
    VmTableListBox(const juce::String& name, juce::TableListBoxModel* model);

    void setListener(VmTableListBoxListener* newListener) { listener = newListener; }

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    VmTableListBoxListener* listener = nullptr; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VmTableListBox)
};
