#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiEditorPanel;

// The MIDI chunk editor's window. Its opener runs it modally and destroys it.
class MidiEventsWindow : public juce::DocumentWindow
{
public:
    MidiEventsWindow();
    ~MidiEventsWindow() override;

    MidiEditorPanel& getEditor();

    void closeButtonPressed() override;

    // Opens the editor centred at 800 x 600 over the component (the screen when
    // null) and returns when it is closed.
    static void showModal(juce::Component* over);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiEventsWindow)
};
