/*
 * Holds the chunk editor panel in a resizable window with maximise and close buttons. showModal
 * builds the window, runs its modal loop until the close button ends it, and then destroys it.
 */
#include "midichunks/MidiEventsWindow.h"

#include "look/ColourScheme.h"
#include "midichunks/MidiEditorPanel.h"

MidiEventsWindow::MidiEventsWindow()
    : juce::DocumentWindow("MIDI Chunks Editor", juce::Colour(darkerColour),
                           juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton)
{
    setTitleBarHeight(20);
    setResizable(true, false);
    setUsingNativeTitleBar(false);
    // The window takes ownership of the panel. Passing false keeps the window at its own size
    // instead of fitting it to the panel.
    setContentOwned(std::make_unique<MidiEditorPanel>().release(), false);
}

MidiEventsWindow::~MidiEventsWindow()
{
    clearContentComponent();
}

MidiEditorPanel& MidiEventsWindow::getEditor()
{
    // The cast holds because the constructor always installs a MidiEditorPanel as content.
    return *static_cast<MidiEditorPanel*>(getContentComponent());
}

void MidiEventsWindow::closeButtonPressed()
{
    exitModalState(0);
}

void MidiEventsWindow::showModal(juce::Component* over)
{
    auto window = std::make_unique<MidiEventsWindow>();
    window->centreAroundComponent(over, 800, 600);
    window->setVisible(true);
    // The panel needs keyboard focus for its Undo and Redo keys to reach it.
    window->getEditor().grabKeyboardFocus();
    window->runModalLoop();
}
