#pragma once

#include "midichunks/ChunkEditorState.h"
#include "midichunks/VmTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class GlimraToolbar;
class GlimraButton;
class MessagePanel;

// The upper half of the chunk editor: every chunk by category and name, with
// the buttons that create, rename, delete and duplicate chunks and the "Send to
// MIDI" switch. The selection is kept by chunk id, so it stays on the chunk the
// user chose when the list re-sorts, grows or shrinks.
class ChunkPanel : public juce::Component,
                   public juce::TableListBoxModel,
                   public VmTableListBoxListener,
                   public juce::Button::Listener
{
public:
    ChunkPanel(MessagePanel& messages, ChunkEditorState& sharedState);
    ~ChunkPanel() override;

    // Reloads the list and shows the selected chunk's messages below.
    void syncWithDb();

    void newChunk();
    void editChunk();
    void delChunk();
    void dupChunk();

    // What a click on a row does: select that chunk, and send it in send mode.
    void clickRow(int row);
    void setSendMode(bool on);

    int getSelectedChunkId() const { return selectedChunkId; }
    int getSelectedRow() const { return rowOf(selectedChunkId); }
    int getChunkId(int row) const;
    juce::String getCellText(int row, int column) const;
    VmTableListBox& getTable() { return *table; }
    GlimraToolbar& getToolbar() { return *toolbar; }

    void resized() override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int row, int width, int height,
                            bool rowIsSelected) override;
    void paintCell(juce::Graphics&, int row, int column, int width, int height,
                   bool rowIsSelected) override;
    void cellClicked(int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent&) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void boxScrolled(float) override {}
    void buttonClicked(juce::Button*) override;

private:
    int rowOf(int chunkId) const;
    void select(int chunkId);
    bool noChunkSelected() const;
    // Shows the category and name form until it is cancelled or passes the
    // checks; exceptId is the chunk being edited, which may keep its own name.
    bool askCategoryAndName(const juce::String& title, juce::String& category, juce::String& name,
                            bool refill, int exceptId, bool allowBlank);

    MessagePanel& messagePanel;
    ChunkEditorState& state;
    std::unique_ptr<VmTableListBox> table;
    std::unique_ptr<GlimraToolbar> toolbar;
    GlimraButton* newBtn = nullptr;
    GlimraButton* editBtn = nullptr;
    GlimraButton* deleteBtn = nullptr;
    GlimraButton* duplicateBtn = nullptr;
    GlimraButton* sendBtn = nullptr;

    int selectedChunkId = 0;
    bool restoringSelection = false;
    std::vector<int> ids;
    std::vector<juce::String> categories;
    std::vector<juce::String> names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChunkPanel)
};
