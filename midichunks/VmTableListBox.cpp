#include "midichunks/VmTableListBox.h"

VmTableListBox::VmTableListBox(const juce::String& name, juce::TableListBoxModel* model)
    : juce::TableListBox(name, model)
{
}

void VmTableListBox::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Wheel events over the rows are scrolled by the viewport before they get
    // here; what reaches the box itself goes to the listener and scrolls nothing.
    if (listener != nullptr)
        listener->boxScrolled(wheel.deltaY);
}
