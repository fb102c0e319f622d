/*
 * Shows the MIDI messages of one chunk and edits them field by field through pop-up menus and a
 * time form. ChunkPanel chooses the chunk with setChunkId and calls syncWithDb, which loads each
 * message into a Row with its display texts and puts the selection back by record id. Editing a
 * cell takes two clicks on the same message: takeClick records the first and returns the id on the
 * second. editMessage then stores the change, reloads, and transmits the whole chunk if the shared
 * send switch is on. Copy and paste go through the shared ChunkEditorState, so a copied message
 * can be pasted into another chunk.
 */
#include "midichunks/MessagePanel.h"

#include "data/MidiEventModel.h"
#include "data/MidiMessageModel.h"
#include "engine/MidiServer.h"
#include "look/ColourScheme.h"
#include "look/GlimraToolbar.h"
#include "midichunks/MidiLabels.h"
#include "midichunks/TableCellPainter.h"
#include "platform/Dialogs.h"
#include "platform/MidiDevices.h"

#include <cmath>

namespace
{
constexpr int toolbarHeight = 40;

// Later times could not be placed in a send buffer and would never be heard.
constexpr double longestTime = 48000.0;

// These values are the header column ids, and getCellText reads texts[column - 1], so timeColumn
// shows texts[0] and data2Column shows texts[5].
enum Column
{
    timeColumn = 1,
    outputColumn,
    channelColumn,
    messageColumn,
    data1Column,
    data2Column
};

// Items "0" to "127" (or "1" to "128"), ids value + 1, the value ticked.
DialogMenu numberMenu(const juce::String& header, int current, int firstShown = 0)
{
    // Example: firstShown 1 and current 4 give an item with id 5, labelled "5" and ticked. A
    // choice of id 5 is stored as 5 - 1 = 4.
    DialogMenu menu;
    menu.addSectionHeader(header);
    for (int v = 0; v < 128; ++v)
        menu.addItem(v + 1, juce::String(v + firstShown), true, v == current);
    return menu;
}
} // namespace

MessagePanel::MessagePanel(ChunkEditorState& sharedState) : state(sharedState)
{
    table = std::make_unique<VmTableListBox>("midi events", this);
    table->setListener(this);
    table->setOutlineThickness(1);
    auto& header = table->getHeader();
    table->setHeaderHeight(18);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::draggable |
                      juce::TableHeaderComponent::appearsOnColumnMenu;
    header.addColumn("Time", timeColumn, 100, 30, 400, flags);
    header.addColumn("Output", outputColumn, 200, 30, 400, flags);
    header.addColumn("Channel", channelColumn, 100, 30, 400, flags);
    header.addColumn("Message", messageColumn, 200, 30, 400, flags);
    header.addColumn("Data 1", data1Column, 250, 30, 400, flags);
    header.addColumn("Data 2", data2Column, 200, 30, 400, flags);
    header.setStretchToFitActive(true);
    table->setMultipleSelectionEnabled(false);
    // The columns stretch to the width: a horizontal bar would only hide a row.
    table->getViewport()->setScrollBarsShown(true, false);
    addAndMakeVisible(*table);

    toolbar = std::make_unique<GlimraToolbar>(juce::Colour(darkerColour));
    newMsgBtn = toolbar->addButton("New message", this, "add_48x.png", false);
    newMsgBtn->iconMargin = 5;
    deleteMsgBtn = toolbar->addButton("Delete...", this, "close_48x.png", false);
    copyMsgBtn = toolbar->addButton("Copy", this, "copy_48x.png", false);
    pasteMsgBtn = toolbar->addButton("Paste", this, "paste_48.png", false);
    closeBtn = toolbar->addButton("Close", this, "ok_48.png", true);
    closeBtn->iconMargin = 5;
    addAndMakeVisible(*toolbar);

    // The hint ignores mouse clicks, so clicks pass through to the table.
    emptyLabel = std::make_unique<juce::Label>(
        juce::String(), "Empty MIDI chunk\n\nClick 'New message' to add some content!");
    emptyLabel->setJustificationType(juce::Justification::centred);
    emptyLabel->setInterceptsMouseClicks(false, false);
    // Added hidden; syncWithDb decides when it shows.
    addChildComponent(*emptyLabel);

    syncWithDb();
}

MessagePanel::~MessagePanel() = default;

// Setting the same id again keeps the clicked and selected messages, so a reload of the current
// chunk keeps the user's place.
void MessagePanel::setChunkId(int id)
{
    if (id == chunkId)
        return;
    chunkId = id;
    // Another chunk's rows: no click of the old one may edit them.
    clickedMessageId = 0;
    selectedMessageId = 0;
}

void MessagePanel::syncWithDb()
{
    rows.clear();
    // With chunkId -1 the rows stay empty and the hint stays hidden.
    if (chunkId >= 0)
    {
        for (auto& message : MidiEventModel(chunkId).getMidiMessages())
        {
            Row row;
            row.id = message.getRecordId();
            row.time = message.getFloatField("Time");
            row.device = message.getStringField("OutDevice");
            row.channel = message.getIntField("Channel");
            row.type = message.getIntField("Message");
            row.data1 = message.getIntField("Data1");
            row.data2 = message.getIntField("Data2");
            // The cell texts are built once per load, so painting only looks them up.
            row.texts = MidiLabels::rowTexts(row.time, row.device, row.channel, row.type, row.data1,
                                             row.data2);
            rows.push_back(std::move(row));
        }
    }
    emptyLabel->setVisible(chunkId >= 0 && rows.empty());

    // A message that is gone (deleted, or another chunk) is selected no more.
    if (rowOf(selectedMessageId) < 0)
        selectedMessageId = 0;
    // A click remembered on a message that is gone cannot complete an edit later.
    if (rowOf(clickedMessageId) < 0)
        clickedMessageId = 0;

    {
        // The table drops rows that are gone from its selection: not the user's choice.
        const juce::ScopedValueSetter<bool> restoring(restoringSelection, true);
        table->updateContent();
        // A vertical scroll bar that came with the rows narrows the room to fill.
        table->getHeader().resizeAllColumnsToFit(table->getVisibleContentWidth());
        // The row is looked up again from the id because the reload may have moved the message to
        // another row.
        const int row = rowOf(selectedMessageId);
        if (row >= 0)
            table->selectRow(row);
        else
            table->deselectAllRows();
    }
    table->repaint();
}

// 0 means "no message" and always gives -1; otherwise this is a linear scan of rows.
int MessagePanel::rowOf(int messageId) const
{
    if (messageId == 0)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == messageId)
            return (int)i;
    return -1;
}

int MessagePanel::getMessageId(int row) const
{
    return row >= 0 && row < (int)rows.size() ? rows[(size_t)row].id : 0;
}

juce::String MessagePanel::getCellText(int row, int column) const
{
    if (row < 0 || row >= (int)rows.size())
        return {};
    return rows[(size_t)row].texts[column - 1];
}

bool MessagePanel::isEmptyHintVisible() const
{
    return emptyLabel->isVisible();
}

void MessagePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The hint sits inside the table's area. Example: w = 400 and h = 300 give a 360 x 230 label
    // at (20, 20).
    emptyLabel->setBounds(20, 20, w - 40, h - toolbarHeight - 30);
    table->setBounds(5, 5, w - 10, h - toolbarHeight - 10);
    toolbar->setBounds(5, h - toolbarHeight, w - 10, toolbarHeight);
}

int MessagePanel::getNumRows()
{
    return (int)rows.size();
}

void MessagePanel::paintRowBackground(juce::Graphics& g, int, int width, int height,
                                      bool rowIsSelected)
{
    TableCellPainter::paintRowBackground(g, width, height, rowIsSelected);
}

void MessagePanel::paintCell(juce::Graphics& g, int row, int column, int width, int height,
                             bool rowIsSelected)
{
    TableCellPainter::paintCell(g, getCellText(row, column), width, height, rowIsSelected);
}

// A deselect reports row -1, which getMessageId turns into 0.
void MessagePanel::selectedRowsChanged(int lastRowSelected)
{
    if (!restoringSelection)
        selectedMessageId = getMessageId(lastRowSelected);
}

// SafePointer drops the edit if the panel is destroyed before the call runs.
void MessagePanel::cellClicked(int row, int column, const juce::MouseEvent&)
{
    // The edit reloads this table: not from inside its own mouse callback.
    if (const int id = takeClick(row))
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<MessagePanel>(this), id, column]
            {
                if (safe != nullptr)
                    safe->editMessage(id, column);
            });
}

void MessagePanel::clickCell(int row, int column)
{
    // Same two-click rule as cellClicked, but the edit runs at once.
    if (const int id = takeClick(row))
        editMessage(id, column);
}

// Example: a first click on row 2 (id 14) stores 14 and returns 0; a second click on it returns
// 14. A click on another message restarts the count. selectRow runs without restoringSelection, so
// selectedRowsChanged updates selectedMessageId.
int MessagePanel::takeClick(int row)
{
    const int id = getMessageId(row);
    if (id == 0)
        return 0;
    if (table->getSelectedRow() != row)
        table->selectRow(row);
    if (id != clickedMessageId)
    {
        clickedMessageId = id;
        return 0;
    }
    return id;
}

void MessagePanel::editMessage(int messageId, int column)
{
    // The message is found by id because rows may have been reloaded between the click and this
    // call.
    const int row = rowOf(messageId);
    if (row < 0)
        return;
    // The Row is copied out of rows, which syncWithDb clears.
    const Row clicked = rows[(size_t)row];
    if (column == data2Column && clicked.type == MidiLabels::programChange)
        return; // a program change has no second data byte to edit

    // editCell's result is not checked: the reload and the send-mode transmit happen even when the
    // menu was dismissed.
    editCell(clicked, column);
    selectedMessageId = clicked.id;
    syncWithDb();
    transmitIfSending();
}

// Menus carry value + 1 as item id and the choice is mapped back with - 1. A result outside the
// listed range stores nothing and returns false.
bool MessagePanel::editCell(const Row& row, int column)
{
    MidiMessageModel message(row.id);
    switch (column)
    {
    case timeColumn:
        return editTime(row);
    case outputColumn:
        return editOutput(row);
    case channelColumn:
    {
        DialogMenu menu;
        menu.addSectionHeader("Select a MIDI channel");
        // Channels are stored as 0 to 15 and listed as 1 to 16, so a stored 0 ticks item 1.
        for (int ch = 1; ch <= 16; ++ch)
            menu.addItem(ch, juce::String(ch), true, ch == row.channel + 1);
        const int chosen = Dialogs::chooseFromMenu(menu);
        if (chosen < 1 || chosen > 16)
            return false;
        message.setIntField("Channel", chosen - 1);
        return true;
    }
    case messageColumn:
    {
        DialogMenu menu;
        menu.addSectionHeader("Select a MIDI message type");
        int count = 0;
        const int* types = MidiLabels::messageTypes(count);
        for (int i = 0; i < count; ++i)
            menu.addItem(types[i], MidiLabels::typeName(types[i]), true, types[i] == row.type);
        const int chosen = Dialogs::chooseFromMenu(menu);
        // Type ids are the items' own ids, so any result that is not a listed item is refused.
        if (menu.findId(chosen) == nullptr)
            return false;
        message.setIntField("Message", chosen);
        return true;
    }
    case data1Column:
    {
        DialogMenu menu;
        switch (row.type)
        {
        case MidiLabels::noteOn:
        case MidiLabels::noteOff:
            menu.addSectionHeader("Select a note");
            for (int v = 0; v < 128; ++v)
                menu.addItem(v + 1, MidiLabels::noteName(v), true, v == row.data1);
            break;
        case MidiLabels::controlChange:
            menu.addSectionHeader("Select a CC controller");
            for (int v = 0; v < 128; ++v)
                menu.addItem(v + 1, MidiLabels::ccName(v), true, v == row.data1);
            break;
        case MidiLabels::programChange:
            // Program numbers are shown as 1 to 128 but stored as 0 to 127.
            menu = numberMenu("Select a program number", row.data1, 1);
            break;
        case MidiLabels::pitchWheel:
            menu = numberMenu("Select the pitch LSB", row.data1);
            break;
        default:
            menu = numberMenu("Select a value", row.data1);
            break;
        }
        const int chosen = Dialogs::chooseFromMenu(menu);
        if (chosen < 1 || chosen > 128)
            return false;
        message.setIntField("Data1", chosen - 1);
        return true;
    }
    case data2Column:
    {
        // Only the heading depends on the type; the values are always 0 to 127.
        const char* header = "Select a value";
        switch (row.type)
        {
        case MidiLabels::noteOn:
        case MidiLabels::noteOff:
            header = "Select the note velocity";
            break;
        case MidiLabels::controlChange:
            header = "Select the CC value";
            break;
        case MidiLabels::pitchWheel:
            header = "Select the pitch MSB";
            break;
        default:
            break;
        }
        const int chosen = Dialogs::chooseFromMenu(numberMenu(header, row.data2));
        if (chosen < 1 || chosen > 128)
            return false;
        message.setIntField("Data2", chosen - 1);
        return true;
    }
    default:
        return false;
    }
}

bool MessagePanel::editTime(const Row& row)
{
    DialogForm form;
    form.add(DialogField::textLine("Time", "Time (seconds)", juce::String(row.time)));
    if (!Dialogs::askForm("Edit message time:", {}, form, this))
        return false;

    const auto text = form.getText("Time").trim();
    // A blank or non-numeric entry gives 0, and a negative time is clamped to 0 below. Example:
    // "-3" is stored as 0, while "50000" is refused with the message.
    double time = text.getDoubleValue(); // text that is no number reads as 0
    // isfinite refuses infinity and NaN; times above longestTime are refused as well.
    if (!std::isfinite(time) || time > longestTime)
    {
        Dialogs::showMessage(DialogIcon::info, "Invalid time",
                             "Please enter a time between 0 and " + juce::String((int)longestTime) +
                                 " seconds.");
        return false;
    }
    time = juce::jmax(0.0, time);
    MidiMessageModel(row.id).setFloatField("Time", time);
    return true;
}

bool MessagePanel::editOutput(const Row& row)
{
    // The device list is read fresh each time. The current device is ticked by exact name match,
    // so a device missing from the list leaves nothing ticked.
    const auto names = MidiDevices::getProvider().getOutputNames();
    DialogMenu menu;
    menu.addSectionHeader("Select a MIDI output device");
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(i + 1, names[i], true, names[i] == row.device);
    const int chosen = Dialogs::chooseFromMenu(menu);
    if (chosen < 1 || chosen > names.size())
        return false;

    const auto& name = names[chosen - 1];
    // The name is stored before the reachability check, so an unreachable device is kept and only
    // a warning is shown.
    MidiMessageModel(row.id).setStringField("OutDevice", name);
    // The server opens the outputs once; one plugged in since then is not reached.
    auto* server = MidiServer::getInstance();
    if (server == nullptr || !server->canReach(name))
        Dialogs::showMessage(DialogIcon::warning, "MIDI output not reachable",
                             "\"" + name +
                                 "\" was connected after Velmora started, or could not be "
                                 "opened. The message keeps it, but nothing is sent to it until "
                                 "Velmora is started again.");
    return true;
}

// Transmits the whole chunk, not just the edited message.
void MessagePanel::transmitIfSending() const
{
    if (state.sendModeOn && chunkId >= 0)
        MidiEventModel(chunkId).transmit();
}

void MessagePanel::refresh()
{
    syncWithDb();
}

void MessagePanel::doNew()
{
    if (chunkId < 0)
    {
        Dialogs::showMessage(DialogIcon::info, "No chunk selected",
                             "Please select a MIDI chunk first");
        return;
    }
    // New messages start at time 0 with an empty device, channel 0, and a program change with both
    // data bytes 0.
    MidiEventModel(chunkId).addMidiMessage(0, {}, 0, MidiLabels::programChange, 0, 0);
    refresh();
}

void MessagePanel::doDelete()
{
    if (selectedMessageId == 0)
    {
        Dialogs::showMessage(DialogIcon::info, "Nothing selected",
                             "Please select a MIDI message first");
        return;
    }
    // The selection is cleared right after the delete, so the following reload selects nothing.
    MidiMessageModel(selectedMessageId).deleteMidiMessage();
    selectedMessageId = 0;
    refresh();
    transmitIfSending();
}

void MessagePanel::doCopy()
{
    const int row = rowOf(selectedMessageId);
    if (row < 0)
    {
        Dialogs::showMessage(DialogIcon::info, "Nothing selected",
                             "Please select a MIDI message first");
        return;
    }
    // Only field values are copied, not the record id, so a paste always creates a new message.
    const auto& r = rows[(size_t)row];
    state.clipTime = r.time;
    state.clipDev = r.device;
    state.clipCh = r.channel;
    state.clipMsg = r.type;
    state.clipData1 = r.data1;
    state.clipData2 = r.data2;
    state.gotClipboard = true;
    refresh();
}

void MessagePanel::doPaste()
{
    if (!state.gotClipboard)
    {
        Dialogs::showMessage(DialogIcon::info, "Nothing to paste",
                             "Please copy a MIDI message first");
        return;
    }
    if (chunkId < 0)
    {
        Dialogs::showMessage(DialogIcon::info, "No chunk selected",
                             "Please select a MIDI chunk first");
        return;
    }
    // The copy is added to the chunk shown now, which may differ from the chunk it was copied
    // from.
    MidiEventModel(chunkId).addMidiMessage(state.clipTime, state.clipDev, state.clipCh,
                                           state.clipMsg, state.clipData1, state.clipData2);
    refresh();
    transmitIfSending();
}

void MessagePanel::buttonClicked(juce::Button* button)
{
    // Close is handled first and returns, so it never reaches the other actions.
    if (button == closeBtn)
    {
        // Ends the editor's modal loop; the opener destroys the window afterwards.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->exitModalState(0);
        return;
    }
    if (button == newMsgBtn)
        doNew();
    else if (button == deleteMsgBtn)
        doDelete();
    else if (button == copyMsgBtn)
        doCopy();
    else if (button == pasteMsgBtn)
        doPaste();
}
