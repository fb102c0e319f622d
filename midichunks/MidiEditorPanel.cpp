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
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown() || key.getKeyCode() != 'Z')
    {
        if (mods.isCommandDown() && key.getKeyCode() == 'Y')
            return redo(), true;
        return false;
    }
    if (mods.isShiftDown())
        redo();
    else
        undo();
    return true;
}
