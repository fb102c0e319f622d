#pragma once

#include "platform/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip of a memo dialog in which the count-in and the MIDI chunks sent at
// the memo's start and end are chosen: three labelled buttons, each opening a
// menu. The same three choices can be put into a dialog form (addToForm) and read
// back from it (readFromForm), with the very menus the buttons show.
//
// Chunk menus use the chunk's own MidiEventID as the item id and -1 for "Off",
// so no number of chunks can make an item collide with "Off" or with the
// "Edit MIDI chunks..." item, and a choice survives the menu being rebuilt after
// the chunk editor was open.
class MidiEventSelector : public juce::Component, public juce::Button::Listener
{
public:
    MidiEventSelector(int countIn, int startMidiEventId, int endMidiEventId);
    ~MidiEventSelector() override;

    // Read by the dialog once it is confirmed. A negative count-in (lyrics imports
    // store -1) counts as none. A chunk id is -1 for none; an id whose chunk was
    // deleted meanwhile is kept as it is, see chunkToStore.
    int countIn = 0;
    int startMidiEventId = -1;
    int endMidiEventId = -1;

    // Sets the buttons' texts from the values.
    void refreshBtns();
    void resized() override;
    void buttonClicked(juce::Button*) override;

    // Appends the three choices as one row of form fields (named countInField,
    // startChunkField and endChunkField). The chunk choices carry the
    // "Edit MIDI chunks..." action, which opens the chunk editor over `over`.
    void addToForm(DialogForm& form, juce::Component* over = nullptr) const;
    // Takes the choices of a confirmed form; a chunk that no longer exists
    // becomes none.
    void readFromForm(const DialogForm& form);

    // The menus as shown ("Edit MIDI chunks..." is added by the button or the form).
    static DialogMenu makeCountInMenu(int countIn);
    static DialogMenu makeChunkMenu(int chunkId);

    // What a button shows: "Off", or the count / the chunk's full name.
    static juce::String countInText(int countIn);
    static juce::String chunkText(int chunkId);
    // The id when that chunk exists, else -1: what a memo may store.
    static int chunkToStore(int chunkId);

    static constexpr int countInOffItem = 1; // the count-in items are count + 1
    static constexpr int noChunkItem = -1;   // "Off" in the chunk menus
    static constexpr int editChunksItem = DialogField::actionItemId;
    static constexpr int maxCountIn = 8;
    static const char* const countInField;
    static const char* const startChunkField;
    static const char* const endChunkField;
    static const char* const editChunksText;

    // Opens the MIDI chunk editor modally over the component (null: the screen)
    // and returns when it is closed. Tests put a stand-in here.
    static std::function<void(juce::Component*)> openChunkEditor;

    juce::TextButton& getCountInButton() { return countInBtn; }
    juce::TextButton& getStartButton() { return startBtn; }
    juce::TextButton& getEndButton() { return endBtn; }

private:
    void chooseChunk(int& value, juce::Button& button);

    juce::TextButton countInBtn, startBtn, endBtn;
    juce::Label countInLbl, startLbl, endLbl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiEventSelector)
};
