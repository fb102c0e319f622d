/*
 * Tests the selector that holds a count-in and a start and an end MIDI chunk, whose three buttons
 * open menus and whose chosen items set countIn, startMidiEventId and endMidiEventId. Each click
 * is answered by the item pushed on the dialog recorder just before it, and an empty item
 * dismisses the menu. The fixture swaps the static openChunkEditor hook for one that counts
 * openings and runs whileEditorOpen, so a test can add or delete chunks as if inside the editor.
 * The same three choices also travel through a DialogForm by addToForm and readFromForm.
 */
#include "editor/MidiEventSelector.h"
#include "TestSupport.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class MidiEventSelectorTest : public ::testing::Test
{
protected:
    // The hook is saved before it is replaced, so TearDown can put it back and no later test calls
    // a lambda holding this destroyed fixture.
    void SetUp() override
    {
        db->newMemoryDb();
        savedOpener = MidiEventSelector::openChunkEditor;
        // The replacement never shows a component; it stands for the whole visit to the editor,
        // and whileEditorOpen is what happens during that visit.
        MidiEventSelector::openChunkEditor = [this](juce::Component*)
        {
            ++editorOpened;
            if (whileEditorOpen)
                whileEditorOpen();
        };
    }
    void TearDown() override
    {
        MidiEventSelector::openChunkEditor = savedOpener;
        db->closeDb();
    }

    // Returns the new chunk's id; with a positive id the row goes in by plain SQL so the test
    // chooses the id, otherwise MidiEventModel picks one.
    int chunk(const juce::String& category, const juce::String& name, int id = 0)
    {
        if (id > 0)
            return db->insertRow("INSERT INTO MidiEvents(MidiEventID,Category,Name) VALUES(" +
                                 juce::String(id) + ",'" + category + "','" + name + "')");
        MidiEventModel c;
        c.createMidiEvent(category, name);
        return c.getRecordId();
    }
    void deleteChunk(int id) { MidiEventModel(id).deleteMidiEvent(); }
    // Calls the click handler directly, with no mouse event, so the menu answer has to be on the
    // recorder before this call.
    void click(MidiEventSelector& s, juce::TextButton& button) { s.buttonClicked(&button); }

    VmDatabase* db = VmDatabase::getInstance();
    ScopedDialogs dialogs;
    std::function<void(juce::Component*)> savedOpener;
    std::function<void()> whileEditorOpen;
    int editorOpened = 0;
};
} // namespace

// Chunks are added in the order Keys Outro, Keys Intro, Drums Intro, yet the menu sorts them by
// category then name; "* " marks the current choice, and the count-in menu offers Off and 1 to 8.
TEST_F(MidiEventSelectorTest, MenusListTheCountInsAndTheChunksByCategoryThenName)
{
    struct Case
    {
        int chunks; // how many of the three chunks exist
        bool chooseSecond;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {0, false, {"[No MIDI chunks defined]", "* Off", "-", "Edit MIDI chunks..."}},
        {3,
         false,
         {"[Select a MIDI chunk]", "* Off", "Drums: Intro", "Keys: Intro", "Keys: Outro", "-",
          "Edit MIDI chunks..."}},
        {3,
         true,
         {"[Select a MIDI chunk]", "Off", "Drums: Intro", "* Keys: Intro", "Keys: Outro", "-",
          "Edit MIDI chunks..."}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.chunks) + (c.chooseSecond ? " chosen" : ""));
        // A fresh in-memory database per case, so the chunks of one case never show in the next.
        db->newMemoryDb();
        int keysIntro = -1;
        if (c.chunks > 0)
        {
            chunk("Keys", "Outro");
            keysIntro = chunk("Keys", "Intro");
            chunk("Drums", "Intro");
        }
        // The arguments are the count-in and the start and end chunk ids, where -1 means no chunk.
        MidiEventSelector selector(0, c.chooseSecond ? keysIntro : -1, -1);
        // The empty answer dismisses the menu, so only its contents are checked.
        dialogs.recorder.pushMenuItem({});
        click(selector, selector.getStartButton());
        ASSERT_EQ(dialogs.requests().back().kind, DialogKind::menu);
        EXPECT_EQ(dialogs.requests().back().menu.describe(), c.expected);
    }

    MidiEventSelector selector(3, -1, -1);
    dialogs.recorder.pushMenuItem({});
    click(selector, selector.getCountInButton());
    EXPECT_EQ(dialogs.requests().back().menu.describe(),
              juce::StringArray({"Off", "-", "1", "2", "* 3", "4", "5", "6", "7", "8"}));
}

TEST_F(MidiEventSelectorTest, TheButtonsChooseTheCountInAndTheChunks)
{
    const int intro = chunk("Keys", "Intro");
    const int outro = chunk("Keys", "Outro");
    // A stored count-in of -1 is read as 0 and shown as "Off".
    MidiEventSelector selector(-1, -1, outro); // lyrics imports store a count-in of -1
    EXPECT_EQ(selector.countIn, 0);
    EXPECT_EQ(selector.getCountInButton().getButtonText(), "Off");
    EXPECT_EQ(selector.getStartButton().getButtonText(), "Off");
    EXPECT_EQ(selector.getEndButton().getButtonText(), "Keys: Outro");

    dialogs.recorder.pushMenuItem("3");
    click(selector, selector.getCountInButton());
    dialogs.recorder.pushMenuItem("Keys: Intro");
    click(selector, selector.getStartButton());
    dialogs.recorder.pushMenuItem("Off");
    click(selector, selector.getEndButton());
    EXPECT_EQ(selector.countIn, 3);
    EXPECT_EQ(selector.startMidiEventId, intro);
    EXPECT_EQ(selector.endMidiEventId, -1);
    EXPECT_EQ(selector.getCountInButton().getButtonText(), "3");
    EXPECT_EQ(selector.getStartButton().getButtonText(), "Keys: Intro");
    EXPECT_EQ(selector.getEndButton().getButtonText(), "Off");

    // Dismissing a menu changes nothing; the editor item opens the editor and keeps the value.
    dialogs.recorder.pushMenuItem({});
    // Dismissing leaves the count-in at 3; choosing the editor item then opens the editor once but
    // keeps the start chunk.
    click(selector, selector.getCountInButton());
    dialogs.recorder.pushMenuItem("Edit MIDI chunks...");
    click(selector, selector.getStartButton());
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(selector.countIn, 3);
    EXPECT_EQ(selector.startMidiEventId, intro);
    EXPECT_TRUE(dialogs.recorder.mistakes.isEmpty())
        << dialogs.recorder.mistakes.joinIntoString("\n");
}

// A chunk deleted while the editor is open makes both buttons read "Off" at once; the id itself is
// kept, and chunkToStore turns it into -1 because the chunk is gone.
TEST_F(MidiEventSelectorTest, AChunkDeletedInTheEditorShowsOffAndIsNotStored)
{
    const int intro = chunk("Keys", "Intro");
    MidiEventSelector selector(0, intro, intro);
    whileEditorOpen = [&] { deleteChunk(intro); };
    dialogs.recorder.pushMenuItem("Edit MIDI chunks...");
    click(selector, selector.getStartButton());

    EXPECT_EQ(selector.getStartButton().getButtonText(), "Off");
    EXPECT_EQ(selector.getEndButton().getButtonText(), "Off");
    EXPECT_EQ(selector.startMidiEventId, intro); // held until another choice
    EXPECT_EQ(MidiEventSelector::chunkToStore(selector.startMidiEventId), -1);
}

// The item ids are the chunks' own ids: chunks whose ids are those of the fixed
// items of a numbered menu stay apart from "Off" and "Edit MIDI chunks...".
TEST_F(MidiEventSelectorTest, ChunkItemsNeverCollideWithTheFixedItems)
{
    // The three ids are forced by SQL so that they match the fixed items' ids in a numbered menu.
    const int a = chunk("A", "Ten thousand", 10000);
    const int b = chunk("B", "Twenty thousand", 20000);
    const int c = chunk("C", "Last", 2147483646);
    auto menu = MidiEventSelector::makeChunkMenu(-1);
    std::set<int> ids;
    int items = 0;
    for (auto& item : menu.items)
        if (item.type == DialogMenuItem::Type::item)
        {
            ++items;
            ids.insert(item.id);
        }
    // Four selectable items with four different ids, and none of them is editChunksItem.
    EXPECT_EQ(items, 4);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(MidiEventSelector::editChunksItem), 0u);

    MidiEventSelector selector(0, -1, -1);
    // Choosing each chunk by its full name must give that chunk's own id back, even at the large
    // ids.
    for (int id : {a, b, c})
    {
        dialogs.recorder.pushMenuItem(MidiEventModel(id).getFullName());
        click(selector, selector.getStartButton());
        EXPECT_EQ(selector.startMidiEventId, id);
    }
}

// The three fields show the current choices, the second and third sit beside the one before, and
// the end field's menu lists the chunks as the button's does.
TEST_F(MidiEventSelectorTest, AFormCarriesTheThreeChoicesAndReadsThemBack)
{
    const int intro = chunk("Keys", "Intro");
    const int outro = chunk("Keys", "Outro");
    MidiEventSelector selector(2, intro, -1);
    DialogForm form;
    selector.addToForm(form);
    ASSERT_EQ(form.fields.size(), 3u);
    EXPECT_EQ(form.fields[0].choiceText(), "2");
    EXPECT_EQ(form.fields[1].choiceText(), "Keys: Intro");
    EXPECT_EQ(form.fields[2].choiceText(), "Off");
    EXPECT_TRUE(form.fields[1].besidePrevious && form.fields[2].besidePrevious);
    EXPECT_EQ(form.fields[2].shownMenu().describe().joinIntoString("|"),
              "[Select a MIDI chunk]|* Off|Keys: Intro|Keys: Outro|-|Edit MIDI chunks...");

    // Answers are matched to fields by their labels; answering "Off" for the count-in reads back
    // as 0.
    dialogs.recorder.pushForm({{"Count-In (beats)", "Off"},
                               {"MIDI chunk sent at start", "Off"},
                               {"MIDI chunk sent at end", "Keys: Outro"}});
    ASSERT_TRUE(Dialogs::askForm({}, "Edit the memo:", form));
    selector.readFromForm(form);
    EXPECT_EQ(selector.countIn, 0);
    EXPECT_EQ(selector.startMidiEventId, -1);
    EXPECT_EQ(selector.endMidiEventId, outro);
}

// A chunk deleted before the form opens shows as "Off". Inside the form, the first visit to the
// editor adds "Drums: Fill", which the next answer can choose because the menu is rebuilt after
// the visit; the second visit deletes the end chunk, which then reads back as -1.
TEST_F(MidiEventSelectorTest, AFormListsChunksMadeInTheEditorAndDropsDeletedOnes)
{
    const int intro = chunk("Keys", "Intro");
    const int gone = chunk("Keys", "Gone");
    deleteChunk(gone);
    // Chosen before the dialog and deleted since: shown and read as none.
    MidiEventSelector selector(0, gone, intro);
    DialogForm form;
    selector.addToForm(form);
    EXPECT_EQ(form.fields[1].choiceText(), "Off");

    int added = 0;
    // `added` tells the first visit to the editor from the second.
    whileEditorOpen = [&]
    {
        if (added == 0)
            added = chunk("Drums", "Fill");
        else
            deleteChunk(intro);
    };
    // The editor adds a chunk, which is then chosen; later it deletes the end chunk.
    dialogs.recorder.pushForm({{"MIDI chunk sent at start", "Edit MIDI chunks..."},
                               {"MIDI chunk sent at start", "Drums: Fill"},
                               {"MIDI chunk sent at end", "Edit MIDI chunks..."}});
    ASSERT_TRUE(Dialogs::askForm({}, "Edit the memo:", form));
    EXPECT_TRUE(dialogs.recorder.mistakes.isEmpty())
        << dialogs.recorder.mistakes.joinIntoString("\n");
    // Both editor items were taken, one per visit.
    EXPECT_EQ(editorOpened, 2);
    selector.readFromForm(form);
    EXPECT_EQ(selector.startMidiEventId, added);
    EXPECT_EQ(selector.endMidiEventId, -1);
}
