#include "midichunks/MidiEditorPanel.h"

#include "data/VmDatabase.h"
#include "midichunks/ChunkPanel.h"
#include "midichunks/MessagePanel.h"
#include "platform/Dialogs.h"

MidiEditorPanel::MidiEditorPanel()
{
    messagePanel = std::make_unique<MessagePanel>(state);
    chunkPanel = std::make_unique<ChunkPanel>(*messagePanel, state);
    addAndMakeVisible(*chunkPanel);
    addAndMakeVisible(*messagePanel);
    setWantsKeyboardFocus(true);
}

// The chunk panel refers to the message panel: it goes first.
MidiEditorPanel::~MidiEditorPanel()
{
    chunkPanel.reset();
    messagePanel.reset();
}

void MidiEditorPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    chunkPanel->setBounds(0, 0, w, h / 2);
    messagePanel->setBounds(0, h / 2, w, h / 2);
}

bool MidiEditorPanel::undo()
{
    auto* db = VmDatabase::getInstance();
    const bool done = db->undo();
    if (!done && !db->undoRedoFailed())
        Dialogs::showMessage(DialogIcon::info, "Nothing to undo!", {}, "OK");
    chunkPanel->syncWithDb();
    return done;
}

bool MidiEditorPanel::redo()
{
    auto* db = VmDatabase::getInstance();
    const bool done = db->redo();
    if (!done && !db->undoRedoFailed())
        Dialogs::showMessage(DialogIcon::info, "Nothing to redo!", {}, "OK");
    chunkPanel->syncWithDb();
    return done;
}

bool MidiEditorPanel::keyPressed(const juce::KeyPress& key)
{
    // The same keys as the main window's Undo and Redo, which are out of reach
    // while this editor runs modally. Letters compare in either case.
    const auto cmd = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress('z', cmd, 0))
        undo();
    else if (key == juce::KeyPress('y', cmd, 0) ||
             key == juce::KeyPress('z', cmd | juce::ModifierKeys::shiftModifier, 0))
        redo();
    else
        return false;
    return true;
}
