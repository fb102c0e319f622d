#pragma once

#include "midichunks/ChunkEditorState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ChunkPanel;
class MessagePanel;

// The chunk editor's content: chunks above, the selected chunk's messages below.
// Undo and Redo keys work here too, since the editor runs modally.
class MidiEditorPanel : public juce::Component
{
public:
    MidiEditorPanel();
    ~MidiEditorPanel() override;

    ChunkPanel& getChunkPanel() { return *chunkPanel; }
    MessagePanel& getMessagePanel() { return *messagePanel; }
    ChunkEditorState& getState() { return state; }

    // Undoes or redoes the last chunk edit and shows the result; false when
    // there was nothing to do.
    bool undo();
    bool redo();

    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    ChunkEditorState state;
    std::unique_ptr<MessagePanel> messagePanel; // made first: the chunk panel drives it
    std::unique_ptr<ChunkPanel> chunkPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiEditorPanel)
};
