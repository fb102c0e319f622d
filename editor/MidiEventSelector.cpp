/*
 * Lets the performer choose a count-in and the MIDI chunks sent at a memo's start and end, either
 * through three buttons with menus or as fields of a dialog form. The three public values are the
 * state both ways share: button clicks and readFromForm write them, while refreshBtns and
 * addToForm read them. Every chunk id is checked against the database through MidiEventModel when
 * it is shown or stored, so a chunk deleted meanwhile shows as "Off" and is stored as -1. The
 * chunk editor is reached through the replaceable openChunkEditor function.
 */
#include "editor/MidiEventSelector.h"

#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "midichunks/MidiEventsWindow.h"

#include <set>

const char* const MidiEventSelector::countInField = "Count-In (beats)";
const char* const MidiEventSelector::startChunkField = "MIDI chunk sent at start";
const char* const MidiEventSelector::endChunkField = "MIDI chunk sent at end";
const char* const MidiEventSelector::editChunksText = "Edit MIDI chunks...";

// By default the chunk editor is the modal MidiEventsWindow. Callers may replace or clear it, and
// every caller here checks that it is set before calling it.
std::function<void(juce::Component*)> MidiEventSelector::openChunkEditor = [](juce::Component* over)
{ MidiEventsWindow::showModal(over); };

// A negative count-in becomes 0, so the -1 of a lyrics import shows as "Off". Chunk ids are kept
// as given, even ones whose chunk is gone.
MidiEventSelector::MidiEventSelector(int countInBeats, int startId, int endId)
    : countIn(juce::jmax(0, countInBeats)), startMidiEventId(startId), endMidiEventId(endId)
{
    countInLbl.setText(countInField, juce::dontSendNotification);
    startLbl.setText(startChunkField, juce::dontSendNotification);
    endLbl.setText(endChunkField, juce::dontSendNotification);
    for (auto* label : {&countInLbl, &startLbl, &endLbl})
    {
        label->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(label);
    }
    for (auto* button : {&countInBtn, &startBtn, &endBtn})
    {
        addAndMakeVisible(button);
        button->addListener(this);
    }
    // The buttons show the starting values before the first click.
    refreshBtns();
}

// The buttons are members and outlive this body, so each is told to forget this listener first.
MidiEventSelector::~MidiEventSelector()
{
    for (auto* button : {&countInBtn, &startBtn, &endBtn})
        button->removeListener(this);
}

juce::String MidiEventSelector::countInText(int beats)
{
    // Zero and below read "Off"; 3 reads "3".
    return beats <= 0 ? juce::String("Off") : juce::String(beats);
}

// Looks the chunk up each time, so a renamed chunk shows its new name. A deleted one, or any id of
// 0 or below, shows "Off".
juce::String MidiEventSelector::chunkText(int chunkId)
{
    MidiEventModel chunk;
    if (chunkId > 0 && chunk.getMidiEvent(chunkId))
        return chunk.getFullName();
    return "Off";
}

int MidiEventSelector::chunkToStore(int chunkId)
{
    MidiEventModel chunk;
    // For example, 7 stays 7 while chunk 7 exists and becomes -1 once it is deleted; 0 and -1 both
    // become -1.
    return chunkId > 0 && chunk.getMidiEvent(chunkId) ? chunkId : -1;
}

void MidiEventSelector::refreshBtns()
{
    countInBtn.setButtonText(countInText(countIn));
    startBtn.setButtonText(chunkText(startMidiEventId));
    endBtn.setButtonText(chunkText(endMidiEventId));
}

void MidiEventSelector::resized()
{
    // Labels take the top half and buttons the bottom. The count-in gets a quarter of the width
    // and each chunk column three eighths: at width 800, q is 200 and r is 300, so the count-in
    // spans 0 to 195, the start chunk 205 to 495 and the end chunk 505 to 800.
    const int w = getWidth(), h = getHeight() / 2;
    const int q = w / 4, r = 3 * w / 8;
    countInLbl.setBounds(0, 0, q - 5, h);
    countInBtn.setBounds(0, h, q - 5, h);
    startLbl.setBounds(q + 5, 0, r - 10, h);
    startBtn.setBounds(q + 5, h, r - 10, h);
    endLbl.setBounds(q + 5 + r, 0, r - 5, h);
    endBtn.setBounds(q + 5 + r, h, r - 5, h);
}

DialogMenu MidiEventSelector::makeCountInMenu(int beats)
{
    DialogMenu menu;
    // Item ids are count + 1: "Off" is 1 and is ticked for 0 or less, and counts 1 to 8 are ids 2
    // to 9, so a count-in of 3 ticks id 4. A count above 8 ticks nothing.
    menu.addItem(countInOffItem, "Off", true, beats <= 0);
    menu.addSeparator();
    for (int n = 1; n <= maxCountIn; ++n)
        menu.addItem(countInOffItem + n, juce::String(n), true, n == beats);
    return menu;
}

DialogMenu MidiEventSelector::makeChunkMenu(int chunkId)
{
    DialogMenu menu;
    auto chunks = VmDatabase::getInstance()->getMidiEvents();
    menu.addSectionHeader(chunks.empty() ? "No MIDI chunks defined" : "Select a MIDI chunk");
    // "Off" is ticked only for -1, so an id whose chunk is gone ticks no item.
    menu.addItem(noChunkItem, "Off", true, chunkId == -1);
    // Ids come from the file: one that cannot be an item of its own is left out.
    std::set<int> seen;
    for (auto& chunk : chunks)
    {
        const int id = chunk.getRecordId();
        // Skips ids of 0 or below (0 is no item and -1 is "Off"), the id reserved for the action
        // item, and any repeated id.
        if (id <= 0 || id == editChunksItem || !seen.insert(id).second)
            continue;
        menu.addItem(id, chunk.getFullName(), true, id == chunkId);
    }
    return menu;
}

void MidiEventSelector::buttonClicked(juce::Button* button)
{
    if (button == &countInBtn)
    {
        const int result = Dialogs::chooseFromMenu(makeCountInMenu(countIn), button);
        // A dismissed menu gives 0, which is outside the range, so the count-in stays; a result of
        // 4 sets it to 3.
        if (result >= countInOffItem && result <= countInOffItem + maxCountIn)
            countIn = result - countInOffItem;
        refreshBtns();
    }
    else if (button == &startBtn)
        chooseChunk(startMidiEventId, *button);
    else if (button == &endBtn)
        chooseChunk(endMidiEventId, *button);
}

void MidiEventSelector::chooseChunk(int& value, juce::Button& button)
{
    // value refers to startMidiEventId or endMidiEventId, so the choice is written straight into
    // the member of the button that was clicked.
    auto menu = makeChunkMenu(value);
    menu.addSeparator().addItem(editChunksItem, editChunksText);
    const int result = Dialogs::chooseFromMenu(menu, &button);
    // Only ids present in the menu are taken. 0 (dismissed) leaves the value as it was, -1 chooses
    // "Off", and any other result must be a listed chunk.
    if (result == editChunksItem)
    {
        // The value stays; the buttons show what the editor left of it.
        if (openChunkEditor)
            openChunkEditor(getTopLevelComponent());
    }
    else if (result != 0 && menu.findId(result) != nullptr)
        value = result;
    // This also runs after the editor: a chunk deleted there now shows as "Off", though the value
    // still holds its id.
    refreshBtns();
}

namespace
{
DialogField makeChunkField(const char* name, int chunkId, juce::Component* over)
{
    // Both the ticked item and the starting choice come from chunkToStore, so a deleted chunk
    // starts as "Off". The field is 180 wide and 50 high and is placed beside the previous field.
    auto field = DialogField::choiceOf(
        name, name, MidiEventSelector::makeChunkMenu(MidiEventSelector::chunkToStore(chunkId)),
        MidiEventSelector::chunkToStore(chunkId), 180);
    field.height = 50;
    field.besidePrevious = true;
    field.noChoiceText = "Off";
    field.actionText = MidiEventSelector::editChunksText;
    // The component is held as a SafePointer. If it is deleted while the form is open, the editor
    // opens over the screen instead.
    field.onAction =
        [safeOver = juce::Component::SafePointer<juce::Component>(over)](DialogField& f)
    {
        if (MidiEventSelector::openChunkEditor)
            MidiEventSelector::openChunkEditor(
                safeOver != nullptr ? safeOver->getTopLevelComponent() : nullptr);
        // The chunks may have changed: list them again, keeping the choice while
        // its chunk is still there.
        f.choice = MidiEventSelector::chunkToStore(f.choice);
        // The choice is checked again before the menu is built from it, because makeChunkMenu
        // ticks the item by id.
        f.menu = MidiEventSelector::makeChunkMenu(f.choice);
    };
    return field;
}
} // namespace

void MidiEventSelector::addToForm(DialogForm& form, juce::Component* over) const
{
    // A count-in outside the menu (from a damaged file) is shown and kept as it is.
    const bool offered = countIn >= 0 && countIn <= maxCountIn;
    // A count of 0 to 8 becomes its item id (count + 1). Any other count gives choice 0 with its
    // number as noChoiceText, so 12 shows "12" with no item ticked.
    auto counts = DialogField::choiceOf(countInField, countInField, makeCountInMenu(countIn),
                                        offered ? countInOffItem + countIn : 0, 120);
    counts.height = 50;
    counts.noChoiceText = countInText(countIn);
    form.add(std::move(counts));
    form.add(makeChunkField(startChunkField, startMidiEventId, over));
    form.add(makeChunkField(endChunkField, endMidiEventId, over));
}

void MidiEventSelector::readFromForm(const DialogForm& form)
{
    // The count-in changes only when the form holds a menu item. A count outside the menu, such as
    // 12, survives a confirmed form untouched; a choice of 4 gives 3.
    const int counted = form.getChoice(countInField);
    if (counted >= countInOffItem && counted <= countInOffItem + maxCountIn)
        countIn = counted - countInOffItem;
    // Chunk fields are read only when present. They pass through chunkToStore, so a chunk deleted
    // while the dialog was open becomes -1.
    if (form.find(startChunkField) != nullptr)
        startMidiEventId = chunkToStore(form.getChoice(startChunkField));
    if (form.find(endChunkField) != nullptr)
        endMidiEventId = chunkToStore(form.getChoice(endChunkField));
    // The buttons then show the choices taken from the form.
    refreshBtns();
}
