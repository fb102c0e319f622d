/*
 * Lists every MIDI chunk in the database by category and name and tells the message panel below
 * which chunk to show. Toolbar buttons and table clicks run an action. Each button click ends in
 * syncWithDb, which rebuilds three parallel vectors, puts the table selection back on the chunk id
 * held in selectedChunkId, and then hands that id to the message panel and has it reload. The send
 * switch lives in the shared ChunkEditorState so the message panel sees it too. Selection
 * callbacks from the table are ignored while restoringSelection is set, so only the user's own
 * moves reach select.
 */
#include "midichunks/ChunkPanel.h"

#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "look/ColourScheme.h"
#include "look/GlimraToolbar.h"
#include "midichunks/MessagePanel.h"
#include "midichunks/TableCellPainter.h"
#include "platform/Dialogs.h"

namespace
{
constexpr int toolbarHeight = 40;

void tellNoChunkSelected()
{
    Dialogs::showMessage(DialogIcon::info, "No chunk selected", "Please select a MIDI chunk first");
}
} // namespace

ChunkPanel::ChunkPanel(MessagePanel& messages, ChunkEditorState& sharedState)
    : messagePanel(messages), state(sharedState)
{
    // The panel is the table's model, so its row count and cell texts come from ids, categories
    // and names.
    table = std::make_unique<VmTableListBox>("midi chunks", this);
    table->setListener(this);
    table->setOutlineThickness(1);
    auto& header = table->getHeader();
    table->setHeaderHeight(18);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::draggable |
                      juce::TableHeaderComponent::appearsOnColumnMenu;
    // Column ids 1 and 2 are what getCellText tests: id 1 gives the category, any other id gives
    // the name.
    header.addColumn("Category", 1, 500, 30, 1000, flags);
    header.addColumn("MIDI Chunk Name", 2, 500, 30, 1000, flags);
    header.setStretchToFitActive(true);
    table->setMultipleSelectionEnabled(false);
    // The columns stretch to the width: a horizontal bar would only hide a row.
    table->getViewport()->setScrollBarsShown(true, false);
    addAndMakeVisible(*table);

    toolbar = std::make_unique<GlimraToolbar>(juce::Colour(darkerColour));
    newBtn = toolbar->addButton("New chunk", this, "add_48x.png", false);
    newBtn->iconMargin = 5;
    editBtn = toolbar->addButton("Edit...", this, "edit_48x.png", false);
    deleteBtn = toolbar->addButton("Delete...", this, "close_48x.png", false);
    duplicateBtn = toolbar->addButton("Duplicate", this, "copy_48x.png", false);
    sendBtn = toolbar->addButton("Send to MIDI", this, "refresh_48.png", true);
    // buttonClicked reads this toggle state to switch send mode.
    sendBtn->setClickingTogglesState(true);
    addAndMakeVisible(*toolbar);

    // This first load already calls the message panel, so the MessagePanel passed in must be fully
    // built before this panel.
    syncWithDb();
}

ChunkPanel::~ChunkPanel() = default;

// ids, categories and names are filled together, so index i in each describes table row i, in the
// order getMidiEvents returns.
void ChunkPanel::syncWithDb()
{
    ids.clear();
    categories.clear();
    names.clear();
    for (auto& chunk : VmDatabase::getInstance()->getMidiEvents())
    {
        ids.push_back(chunk.getRecordId());
        categories.push_back(chunk.getStringField("Category"));
        names.push_back(chunk.getStringField("Name"));
    }
    // A chunk that is gone (deleted, or taken back by Undo) is selected no more.
    if (rowOf(selectedChunkId) < 0)
        selectedChunkId = 0;

    {
        // The table drops rows that are gone from its selection: not the user's choice.
        const juce::ScopedValueSetter<bool> restoring(restoringSelection, true);
        table->updateContent();
        // A vertical scroll bar that came with the rows narrows the room to fill.
        table->getHeader().resizeAllColumnsToFit(table->getVisibleContentWidth());
        const int row = rowOf(selectedChunkId);
        if (row >= 0)
            table->selectRow(row);
        else
            table->deselectAllRows();
    }
    table->repaint();

    // This panel uses 0 for "no chunk" and the message panel uses -1, so the id is mapped here.
    messagePanel.setChunkId(selectedChunkId > 0 ? selectedChunkId : -1);
    messagePanel.syncWithDb();
}

// Linear scan from id to row. Ids of 0 or less never match, so "nothing selected" maps to -1.
// Example: ids {7, 3, 9} gives rowOf(9) = 2 and rowOf(4) = -1.
int ChunkPanel::rowOf(int chunkId) const
{
    if (chunkId <= 0)
        return -1;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == chunkId)
            return (int)i;
    return -1;
}

// A row out of range, such as the -1 the table reports when nothing is selected, gives 0, which
// callers read as "no chunk".
int ChunkPanel::getChunkId(int row) const
{
    return row >= 0 && row < (int)ids.size() ? ids[(size_t)row] : 0;
}

juce::String ChunkPanel::getCellText(int row, int column) const
{
    if (row < 0 || row >= (int)ids.size())
        return {};
    return column == 1 ? categories[(size_t)row] : names[(size_t)row];
}

// Only moves the stored id and the message panel; callers that need the table row highlighted do
// that themselves.
void ChunkPanel::select(int chunkId)
{
    selectedChunkId = chunkId;
    messagePanel.setChunkId(chunkId > 0 ? chunkId : -1);
    messagePanel.syncWithDb();
}

// Checks that the id is still in the loaded list, not just that it is nonzero, and shows the
// dialog itself, so callers only return.
bool ChunkPanel::noChunkSelected() const
{
    if (rowOf(selectedChunkId) >= 0)
        return false;
    tellNoChunkSelected();
    return true;
}

// Toolbar along the bottom, table above it with 5 px margins. Example: h = 300 gives a table 250
// px tall and a toolbar at y = 260.
void ChunkPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    table->setBounds(5, 5, w - 10, h - toolbarHeight - 10);
    toolbar->setBounds(5, h - toolbarHeight, w - 10, toolbarHeight);
}

int ChunkPanel::getNumRows()
{
    return (int)ids.size();
}

void ChunkPanel::paintRowBackground(juce::Graphics& g, int, int width, int height,
                                    bool rowIsSelected)
{
    TableCellPainter::paintRowBackground(g, width, height, rowIsSelected);
}

void ChunkPanel::paintCell(juce::Graphics& g, int row, int column, int width, int height,
                           bool rowIsSelected)
{
    TableCellPainter::paintCell(g, getCellText(row, column), width, height, rowIsSelected);
}

// A deselect reports row -1, which maps to id 0, so select(0) clears the message panel.
void ChunkPanel::selectedRowsChanged(int lastRowSelected)
{
    // The keyboard moves the selection too; a click also comes through cellClicked.
    if (restoringSelection)
        return;
    const int id = getChunkId(lastRowSelected);
    if (id != selectedChunkId)
        select(id);
}

void ChunkPanel::cellClicked(int row, int, const juce::MouseEvent&)
{
    clickRow(row);
}

// The row is selected under restoringSelection so selectedRowsChanged does not also call select.
// select then runs once, here. In send mode the chunk is transmitted on every click, even when it
// was already selected.
void ChunkPanel::clickRow(int row)
{
    const int id = getChunkId(row);
    if (id == 0)
        return;
    if (table->getSelectedRow() != row)
    {
        const juce::ScopedValueSetter<bool> restoring(restoringSelection, true);
        table->selectRow(row);
    }
    if (id != selectedChunkId)
        select(id);
    if (state.sendModeOn)
        MidiEventModel(id).transmit();
}

void ChunkPanel::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    const int id = getChunkId(row);
    if (id == 0)
        return;
    // Selecting at once lets the message panel follow before the dialog opens.
    if (id != selectedChunkId)
        select(id);
    // The dialog and the reload of this table wait until its mouse callback is over.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<ChunkPanel>(this), id]
        {
            // The edit is dropped if the panel is gone or the selection moved to another chunk
            // before this ran.
            if (safe == nullptr || safe->selectedChunkId != id)
                return;
            safe->editChunk();
            safe->syncWithDb();
        });
}

// Setting the toggle with dontSendNotification keeps a call from code from coming back through
// buttonClicked. Turning the switch on sends the selected chunk at once.
void ChunkPanel::setSendMode(bool on)
{
    state.sendModeOn = on;
    sendBtn->setToggleState(on, juce::dontSendNotification);
    if (on && rowOf(selectedChunkId) >= 0)
        MidiEventModel(selectedChunkId).transmit();
}

void ChunkPanel::buttonClicked(juce::Button* button)
{
    if (button == newBtn)
        newChunk();
    else if (button == editBtn)
        editChunk();
    else if (button == deleteBtn)
        delChunk();
    else if (button == duplicateBtn)
        dupChunk();
    else if (button == sendBtn)
        setSendMode(sendBtn->getToggleState());
    // Runs after every button, including a cancelled dialog or one refused by noChunkSelected.
    syncWithDb();
}

// Returns true only when the form was accepted and its values pass the checks. With refill set, a
// refused entry comes back in the next form. Otherwise the form restarts from the values passed
// in.
bool ChunkPanel::askCategoryAndName(const juce::String& title, juce::String& category,
                                    juce::String& name, bool refill, int exceptId, bool allowBlank)
{
    const auto firstCategory = category, firstName = name;
    juce::String ownCategory, ownName;
    if (exceptId > 0)
    {
        MidiEventModel own(exceptId);
        ownCategory = own.getStringField("Category");
        ownName = own.getStringField("Name");
    }
    for (;;)
    {
        DialogForm form;
        form.add(DialogField::textLine("Category", "Category", category));
        form.add(DialogField::textLine("Name", "Name", name));
        if (!Dialogs::askForm(title, {}, form, this))
            return false;
        category = form.getText("Category");
        name = form.getText("Name");

        // The chunk being edited may keep its own pair. Example: editing "Drums"/"Kick" and
        // leaving both unchanged skips the "already exists" check.
        const bool own = exceptId > 0 && category == ownCategory && name == ownName;
        // allowBlank is true only for editChunk; new and duplicate chunks need both fields.
        if (!allowBlank && (category.isEmpty() || name.isEmpty()))
            Dialogs::showMessage(DialogIcon::info, "Name or category blank",
                                 "Please specify both a name & category.");
        else if (!own && MidiEventModel().doesEventExist(category, name))
            Dialogs::showMessage(
                DialogIcon::info, "Chunk already exists",
                "A chunk already exists with that name & category. Please try again.");
        else
            return true;
        if (!refill)
        {
            category = firstCategory;
            name = firstName;
        }
    }
}

void ChunkPanel::newChunk()
{
    juce::String category, name;
    if (!askCategoryAndName("Create new chunk:", category, name, true, 0, false))
        return;
    auto* db = VmDatabase::getInstance();
    // The creation is wrapped in a named database transaction.
    db->startTransaction("New MIDI Chunk");
    MidiEventModel().createMidiEvent(category, name);
    db->endTransaction();
}

void ChunkPanel::editChunk()
{
    if (noChunkSelected())
        return;
    // The id is taken before the modal dialog so the edit stays on the chunk that was selected
    // when the dialog opened.
    const int id = selectedChunkId;
    MidiEventModel chunk(id);
    juce::String category = chunk.getStringField("Category"), name = chunk.getStringField("Name");
    if (!askCategoryAndName("Edit chunk category & name:", category, name, true, id, true))
        return;
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Edit Chunk Name");
    chunk.setStringField("Category", category);
    chunk.setStringField("Name", name);
    db->endTransaction();
}

void ChunkPanel::delChunk()
{
    if (noChunkSelected())
        return;
    MidiEventModel chunk(selectedChunkId);
    // The usage count only changes the wording of the question; deleting proceeds either way once
    // confirmed.
    const int uses = chunk.getUsageCount();
    const auto question =
        uses == 0 ? juce::String("This chunk is not used in any tracks. Do you want to delete it?")
                  : "This chunk is used in " + juce::String(uses) +
                        " places!\n\nDo you really want to delete it?";
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete chunk...", question))
        return;
    chunk.deleteMidiEvent();
    // Nothing takes the deleted chunk's place: no neighbour is edited by mistake.
    select(0);
}

void ChunkPanel::dupChunk()
{
    if (noChunkSelected())
        return;
    const int sourceId = selectedChunkId;
    MidiEventModel source(sourceId);
    juce::String category = source.getStringField("Category");
    juce::String name = source.getStringField("Name") + " (copy)";
    // refill is false, so a refused entry resets the form to the source category and "<name>
    // (copy)". The copy is not selected; the following syncWithDb keeps the source chunk selected.
    if (!askCategoryAndName("Enter category & name for the duplicate chunk:", category, name, false,
                            0, false))
        return;
    MidiEventModel().cloneMidiEvent(sourceId, category, name);
}
