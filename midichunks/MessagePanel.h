#pragma once

#include "midichunks/ChunkEditorState.h"
#include "midichunks/VmTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class GlimraToolbar;
class GlimraButton;

// The lower half of the chunk editor: the messages of one chunk, edited cell by
// cell from menus. The message clicked last and the selected message are kept
// by record id, so they stay on the same message when the rows re-sort.
class MessagePanel : public juce::Component,
                     public juce::TableListBoxModel,
                     public VmTableListBoxListener,
                     public juce::Button::Listener
{
public:
    explicit MessagePanel(ChunkEditorState& sharedState);
    ~MessagePanel() override;

    // The chunk shown (-1 for none); syncWithDb reloads its rows.
    void setChunkId(int id);
    int getChunkId() const { return chunkId; }
    void syncWithDb();

    void doNew();
    void doDelete();
    void doCopy();
    void doPaste();

    // What a click on a cell does: a first click selects the row, a click on the
    // row clicked before edits the cell.
    void clickCell(int row, int column);

    // The selected message's id (0 for none) and its row (-1 for none).
    int getSelectedMessageId() const { return selectedMessageId; }
    int getSelectedRow() const { return rowOf(selectedMessageId); }
    int getMessageId(int row) const;
    juce::String getCellText(int row, int column) const;
    bool isEmptyHintVisible() const;
    VmTableListBox& getTable() { return *table; }
    GlimraToolbar& getToolbar() { return *toolbar; }

    void resized() override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int row, int width, int height,
                            bool rowIsSelected) override;
    void paintCell(juce::Graphics&, int row, int column, int width, int height,
                   bool rowIsSelected) override;
    void cellClicked(int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked(int, int, const juce::MouseEvent&) override {}
    void selectedRowsChanged(int lastRowSelected) override;
    void boxScrolled(float) override {}
    void buttonClicked(juce::Button*) override;

private:
    struct Row
    {
        int id = 0;
        double time = 0;
        juce::String device;
        int channel = 0, type = 0, data1 = 0, data2 = 0;
        juce::StringArray texts;
    };

    int rowOf(int messageId) const;
    // Selects the clicked row; the message's id when this click edits it, else 0.
    int takeClick(int row);
    // Edits one cell of the message, wherever its row is now.
    void editMessage(int messageId, int column);
    // Edits one field of the message in row; false when nothing was stored.
    bool editCell(const Row& row, int column);
    bool editTime(const Row& row);
    bool editOutput(const Row& row);
    void transmitIfSending() const;
    // After a change of the rows: reload, select the message, redraw.
    void refresh();

    ChunkEditorState& state;
    std::unique_ptr<VmTableListBox> table;
    std::unique_ptr<GlimraToolbar> toolbar;
    std::unique_ptr<juce::Label> emptyLabel;
    GlimraButton* newMsgBtn = nullptr;
    GlimraButton* deleteMsgBtn = nullptr;
    GlimraButton* copyMsgBtn = nullptr;
    GlimraButton* pasteMsgBtn = nullptr;
    GlimraButton* closeBtn = nullptr;

    int chunkId = -1;
    int clickedMessageId = 0;  // the message clicked last
    int selectedMessageId = 0; // the table's selection
    bool restoringSelection = false;
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessagePanel)
};
