/*
 * Drives the MIDI chunk editor through its panels' public calls against a fresh in-memory database
 * for each test, with every dialog answered in advance. ScopedDialogs holds a recorder. pushForm,
 * pushButton and pushMenuItem queue answers that are used in turn as the code opens dialogs, and
 * requests() keeps what each dialog asked, so a test can check both the titles and the result.
 * Chunks are made directly through MidiEventModel. clickChunk then refreshes the chunk list and
 * selects one, which loads its messages into the message panel. Most checks read database rows or
 * the cell texts the panels would show.
 */
#include "MidiTestSupport.h"
#include "TestSupport.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "look/GlimraToolbar.h"
#include "midichunks/ChunkPanel.h"
#include "midichunks/MessagePanel.h"
#include "midichunks/MidiEditorPanel.h"
#include "midichunks/MidiEventsWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ChunkEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets an empty database and an 800x580 editor built on it.
        db->newMemoryDb();
        editor = std::make_unique<MidiEditorPanel>();
        editor->setSize(800, 580);
    }
    void TearDown() override
    {
        // The editor is destroyed first, while the database is still open.
        editor.reset();
        db->closeDb();
    }

    int addChunk(const juce::String& category, const juce::String& name)
    {
        MidiEventModel c;
        c.createMidiEvent(category, name);
        // Creates the chunk row and returns its new id.
        return c.getRecordId();
    }
    // Returns the first column of the first row as an int, for COUNT and MAX queries.
    int count(const juce::String& sql) { return db->execQuery(sql).getIntField(0); }
    // Dumps the MidiEvents table as text; comparing dumps shows whether undo and redo restore the
    // rows exactly.
    juce::String chunkRows() { return dumpDatabase({"MidiEvents"}); }

    ChunkPanel& chunks() { return editor->getChunkPanel(); }
    MessagePanel& messages() { return editor->getMessagePanel(); }
    // The chunk with this id, clicked in the list.
    void clickChunk(int id)
    {
        // Refreshes from the database first so that chunks made since the last sync have rows. If
        // the id is never found, FAIL leaves the helper and marks the test failed.
        chunks().syncWithDb();
        for (int row = 0; row < chunks().getNumRows(); ++row)
            if (chunks().getChunkId(row) == id)
                return chunks().clickRow(row);
        FAIL() << "no chunk " << id;
    }
    juce::StringArray rowTexts(int row)
    {
        juce::StringArray texts;
        // Columns 1 to 6 are time, device, channel, type, data 1 and data 2, as row 0 of the
        // message test shows.
        for (int column = 1; column <= 6; ++column)
            texts.add(messages().getCellText(row, column));
        return texts;
    }
    // Selects the row, then clicks the cell again: the click that edits.
    void editCell(int row, int column)
    {
        messages().clickCell(row, column);
        messages().clickCell(row, column);
    }

    // A singleton shared by all tests; SetUp and TearDown give it a new database each time.
    VmDatabase* db = VmDatabase::getInstance();
    ScopedDialogs dialogs;
    std::unique_ptr<MidiEditorPanel> editor;
};
} // namespace

TEST_F(ChunkEditorTest, TheSelectedChunkStaysSelectedWhenAChunkIsCreatedAboveIt)
{
    const int bass = addChunk("Bass", "Intro");
    MidiEventModel(bass).addMidiMessage(0, "Synth", 0, 192, 1, 0);
    clickChunk(bass);
    ASSERT_EQ(chunks().getSelectedRow(), 0);

    // Category Amb sorts above Bass, so the new chunk takes row 0 and pushes the selected one to
    // row 1. The selection must follow the chunk's id, not its row.
    dialogs.recorder.pushForm({{"Category", "Amb"}, {"Name", "Pad"}});
    chunks().newChunk();
    chunks().syncWithDb();

    EXPECT_EQ(chunks().getCellText(0, 1), "Amb");
    EXPECT_EQ(chunks().getSelectedChunkId(), bass);
    EXPECT_EQ(chunks().getSelectedRow(), 1);
    EXPECT_EQ(chunks().getTable().getSelectedRow(), 1);
    EXPECT_EQ(messages().getChunkId(), bass);
    EXPECT_EQ(messages().getNumRows(), 1);
}

TEST_F(ChunkEditorTest, DeletingAChunkAsksWithItsUsesAndLeavesNothingSelected)
{
    const int a = addChunk("A", "Used"), b = addChunk("B", "Next");
    MidiEventModel(a).addMidiMessage(0, "Synth", 0, 192, 1, 0);
    // Three show memos that start with chunk a make the count of 3 in the delete question.
    db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');"
                "INSERT INTO LightShows(Name,AudioFileID) VALUES('LS',1);");
    for (int i = 0; i < 3; ++i)
        db->execDML("INSERT INTO ShowMemos(LightShowID,ShortName,StartMidiEventID) VALUES(1,'M'," +
                    juce::String(a) + ")");
    clickChunk(a);

    // Answering No asks the question but deletes nothing.
    dialogs.recorder.pushButton(1); // No
    chunks().delChunk();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Delete chunk...");
    EXPECT_EQ(dialogs.requests()[0].text,
              "This chunk is used in 3 places!\n\nDo you really want to delete it?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MidiEvents"), 2);

    dialogs.recorder.pushButton(0); // Yes
    chunks().delChunk();
    chunks().syncWithDb();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MidiEvents"), 1);
    // The neighbour that moved into the row is not taken for the deleted chunk.
    EXPECT_EQ(chunks().getSelectedChunkId(), 0);
    EXPECT_EQ(chunks().getTable().getSelectedRow(), -1);
    EXPECT_EQ(messages().getChunkId(), -1);
    EXPECT_EQ(messages().getNumRows(), 0);
    // With nothing selected, edit and duplicate each only report that no chunk is selected.
    chunks().editChunk();
    chunks().dupChunk();
    EXPECT_EQ(dialogs.titles(), (juce::StringArray{"Delete chunk...", "Delete chunk...",
                                                   "No chunk selected", "No chunk selected"}));

    clickChunk(b);
    // A chunk with no uses gets the shorter question.
    chunks().delChunk();
    EXPECT_EQ(dialogs.requests().back().text,
              "This chunk is not used in any tracks. Do you want to delete it?");
}

TEST_F(ChunkEditorTest, NamesAreCheckedAndTheDialogsComeBackForCorrection)
{
    const int keys = addChunk("Keys", "Intro");
    addChunk("Keys", "Intro (copy)");
    addChunk("Keys", "Outro");
    clickChunk(keys);

    // Creating: a blank name comes back with what was typed.
    dialogs.recorder.pushForm({{"Category", "Pads"}, {"Name", ""}});
    // This answer dismisses the blank-name alert. The form then reopens with Pads still filled in
    // and is answered with button 1, after which no further dialog opens.
    dialogs.recorder.pushButton(0);
    dialogs.recorder.pushForm({}, 1);
    chunks().newChunk();
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[1].title, "Name or category blank");
    EXPECT_EQ(dialogs.requests()[2].form.getText("Category"), "Pads");

    // Duplicating onto an existing copy: the dialog comes back with the source's values.
    dialogs.recorder.requests.clear();
    // An empty form keeps the proposed values, which clash with the existing Intro (copy). The
    // alert is dismissed, the reopened form shows that name again, and then Intro 2 is accepted.
    dialogs.recorder.pushForm({}, 0);
    dialogs.recorder.pushButton(0);
    dialogs.recorder.pushForm({{"Name", "Intro 2"}}, 0);
    chunks().dupChunk();
    ASSERT_EQ(
        dialogs.titles(),
        (juce::StringArray{"Enter category & name for the duplicate chunk:", "Chunk already exists",
                           "Enter category & name for the duplicate chunk:"}));
    EXPECT_EQ(dialogs.requests()[2].form.getText("Name"), "Intro (copy)");
    EXPECT_TRUE(MidiEventModel().doesEventExist("Keys", "Intro 2"));

    // Editing onto another chunk's name is refused too; onto its own, or empty, is fine.
    dialogs.recorder.requests.clear();
    dialogs.recorder.pushForm({{"Name", "Outro"}});
    // Outro belongs to another chunk, so the edit is refused. The form returns holding Outro and
    // is answered with button 1, so the name stays Intro.
    dialogs.recorder.pushButton(0);
    dialogs.recorder.pushForm({}, 1);
    chunks().editChunk();
    EXPECT_EQ(dialogs.requests()[1].title, "Chunk already exists");
    EXPECT_EQ(dialogs.requests()[2].form.getText("Name"), "Outro");
    EXPECT_EQ(MidiEventModel(keys).getStringField("Name"), "Intro");

    // An empty form keeps the chunk's own name, which does not clash with itself. An empty name is
    // then accepted when editing, unlike when creating.
    dialogs.recorder.pushForm({});
    chunks().editChunk();
    dialogs.recorder.pushForm({{"Name", ""}});
    chunks().editChunk();
    EXPECT_EQ(MidiEventModel(keys).getStringField("Name"), "");
    EXPECT_EQ(chunks().getSelectedChunkId(), keys);
}

TEST_F(ChunkEditorTest, EveryChunkEditIsOneUndoStepAndTheSelectionSurvivesUndoAndRedo)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel(keys).addMidiMessage(0.5, "Synth", 0, 144, 60, 100);
    // Clears the setup inserts so that each undo below can only undo the step under test.
    db->clearUndoStack();
    clickChunk(keys);

    struct Step
    {
        const char* what;
        std::function<void()> run;
    };
    // New, edit and duplicate each change the table. One undo must restore it exactly and one redo
    // bring it back, with the selection still on keys by id.
    const Step steps[] = {
        {"new",
         [&]
         {
             dialogs.recorder.pushForm({{"Category", "A"}, {"Name", "First"}});
             chunks().newChunk();
         }},
        {"edit",
         [&]
         {
             dialogs.recorder.pushForm({{"Category", "Z"}, {"Name", "Last"}});
             chunks().editChunk();
         }},
        {"duplicate",
         [&]
         {
             // An empty form accepts the proposed copy name.
             dialogs.recorder.pushForm({});
             chunks().dupChunk();
         }},
    };
    for (auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        const auto before = chunkRows();
        step.run();
        chunks().syncWithDb();
        const auto after = chunkRows();
        ASSERT_NE(after, before);

        EXPECT_TRUE(editor->undo());
        EXPECT_EQ(chunkRows(), before);
        EXPECT_EQ(chunks().getSelectedChunkId(), keys);
        EXPECT_TRUE(editor->redo());
        EXPECT_EQ(chunkRows(), after);
        EXPECT_EQ(chunks().getSelectedChunkId(), keys);
        EXPECT_EQ(chunks().getTable().getSelectedRow(), chunks().getSelectedRow());
        EXPECT_EQ(messages().getChunkId(), keys);
    }

    // Undoing the creation of the selected chunk leaves nothing selected.
    dialogs.recorder.pushForm({{"Name", "Copy 2"}});
    chunks().dupChunk();
    chunks().syncWithDb();
    // The test takes the newest chunk, the one with the highest id, as the copy.
    const int copy = count("SELECT MAX(MidiEventID) FROM MidiEvents");
    clickChunk(copy);
    ASSERT_EQ(chunks().getSelectedChunkId(), copy);
    // The undo removes the chunk that was selected, so the selection resets to 0 and the message
    // panel to -1.
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(chunks().getSelectedChunkId(), 0);
    EXPECT_EQ(messages().getChunkId(), -1);

    // A delete is one step too, here undone and redone with the editor's keys.
    clickChunk(keys);
    const auto before = chunkRows();
    dialogs.recorder.pushButton(0);
    chunks().delChunk();
    const auto after = chunkRows();
    ASSERT_NE(after, before);
    const juce::KeyPress undoKey('Z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKey('y', juce::ModifierKeys::commandModifier, 0);
    // The editor handles both keys through keyPressed and reports them as handled.
    EXPECT_TRUE(editor->keyPressed(undoKey));
    EXPECT_EQ(chunkRows(), before);
    EXPECT_TRUE(editor->keyPressed(redoKey));
    EXPECT_EQ(chunkRows(), after);
}

TEST_F(ChunkEditorTest, MessagesOfEveryKindReadAsThePanelShowsThem)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel chunk(keys);
    chunk.addMidiMessage(0, "Synth", 0, 144, 60, 100);
    chunk.addMidiMessage(1, "Synth", 0, 144, 200, 100); // from a damaged library
    // Status 250 is not one of the types the menu offers, so it shows as its bare number.
    chunk.addMidiMessage(2, "Synth", 0, 250, 7, 8);
    chunk.addMidiMessage(0, "", 0, 192, 0, 0);
    clickChunk(keys);

    ASSERT_EQ(messages().getNumRows(), 4);
    EXPECT_EQ(rowTexts(0),
              (juce::StringArray{"0.00", "Synth", "Ch 1", "Note ON", "C3", "Velocity 100"}));
    EXPECT_EQ(rowTexts(1)[4], "200");
    EXPECT_EQ(rowTexts(2)[3], "250");
    // A message with no device shows a prompt, and dashes for all its other fields.
    EXPECT_EQ(rowTexts(3), (juce::StringArray{"0.00", "-SELECT DEVICE-", "-", "-", "-", "-"}));
    EXPECT_FALSE(messages().isEmptyHintVisible());

    // Out-of-range values open their menus with nothing ticked.
    dialogs.recorder.pushMenuItem("");
    editCell(1, 5);
    ASSERT_EQ(dialogs.requests().back().kind, DialogKind::menu);
    EXPECT_FALSE(dialogs.requests().back().menu.describe().joinIntoString("\n").contains("* "));
    dialogs.recorder.pushMenuItem("");
    editCell(2, 4);
    EXPECT_FALSE(dialogs.requests().back().menu.describe().joinIntoString("\n").contains("* "));
}

TEST_F(ChunkEditorTest, CellMenusStoreTheChoiceAndAProgramChangeHasNoDataTwoMenu)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel(keys).addMidiMessage(0, "Synth", 0, 176, 7, 90);
    clickChunk(keys);
    // A controller message shows its controller's name in data 1.
    EXPECT_EQ(rowTexts(0)[4], "7 Main Volume (coarse)");

    // A first click only selects.
    messages().clickCell(0, 4);
    EXPECT_TRUE(dialogs.requests().empty());
    dialogs.recorder.pushMenuItem("Note ON");
    messages().clickCell(0, 4);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].menu.describe(),
              (juce::StringArray{"[Select a MIDI message type]", "Note ON", "Note OFF",
                                 "* CC control", "Program change", "Pitch wheel"}));
    // Changing the type keeps the data bytes, so 7 now reads as a note. Counting C3 as 60, note 0
    // is C-2 and 7 is G-2.
    EXPECT_EQ(rowTexts(0),
              (juce::StringArray{"0.00", "Synth", "Ch 1", "Note ON", "G-2", "Velocity 90"}));

    dialogs.recorder.pushMenuItem("16");
    messages().clickCell(0, 3);
    dialogs.recorder.pushMenuItem("A3");
    messages().clickCell(0, 5);
    dialogs.recorder.pushMenuItem("127");
    messages().clickCell(0, 6);
    EXPECT_EQ(rowTexts(0),
              (juce::StringArray{"0.00", "Synth", "Ch 16", "Note ON", "A3", "Velocity 127"}));
    // Request 1 was the channel menu, ticked at 1 before the change to 16; index 0 is its header.
    EXPECT_EQ(dialogs.requests()[1].menu.describe()[1], "* 1");

    dialogs.recorder.pushMenuItem("Program change");
    messages().clickCell(0, 4);
    dialogs.recorder.pushMenuItem("128");
    // Program 128 in the menu is stored as Data1 127 and shown counting from 1.
    messages().clickCell(0, 5);
    EXPECT_EQ(rowTexts(0)[4], "Prog 128");
    const auto asked = dialogs.requests().size();
    // A program change has no second data byte, so this click opens nothing.
    messages().clickCell(0, 6);
    EXPECT_EQ(dialogs.requests().size(), asked);
    EXPECT_EQ(MidiMessageModel(messages().getMessageId(0)).getIntField("Data1"), 127);
}

TEST_F(ChunkEditorTest, EditingATimeKeepsTheSameMessageSelectedWhereverItMoves)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel chunk(keys);
    chunk.addMidiMessage(0, "Synth", 0, 144, 60, 100);
    chunk.addMidiMessage(1, "Synth", 0, 128, 60, 0);
    clickChunk(keys);
    const int noteOn = messages().getMessageId(0);

    // Moving the note on from 0 to 1.256 sorts it below the note off at 1. The selection follows
    // its id to row 1, where it shows rounded to 1.26.
    dialogs.recorder.pushForm({{"Time", "1.256"}});
    editCell(0, 1);
    ASSERT_EQ(dialogs.requests()[0].title, "Edit message time:");
    EXPECT_EQ(dialogs.requests()[0].form.getText("Time"), "0");
    EXPECT_EQ(messages().getMessageId(1), noteOn);
    EXPECT_EQ(rowTexts(1)[0], "1.26");
    EXPECT_EQ(messages().getSelectedMessageId(), noteOn);
    EXPECT_EQ(messages().getTable().getSelectedRow(), 1);

    // The next click on the moved row edits it again, not its old neighbour.
    struct Case
    {
        const char* typed;
        double stored;
        bool refused;
    };
    // Times that are not finite, or huge, are refused and leave 1.256. -3 is stored as 0. Text
    // that is not a number stores 0 with no warning. Each click uses the current selected row,
    // because the row moves with the time.
    for (auto c : {Case{"nan", 1.256, true}, Case{"inf", 1.256, true}, Case{"1e300", 1.256, true},
                   Case{"-3", 0, false}, Case{"1.1", 1.1, false}, Case{"abc", 0, false}})
    {
        SCOPED_TRACE(c.typed);
        dialogs.recorder.requests.clear();
        dialogs.recorder.pushForm({{"Time", c.typed}});
        messages().clickCell(messages().getSelectedRow(), 1);
        EXPECT_EQ(dialogs.titles().contains("Invalid time"), c.refused);
        EXPECT_DOUBLE_EQ(MidiMessageModel(noteOn).getFloatField("Time"), c.stored);
        EXPECT_EQ(messages().getSelectedMessageId(), noteOn);
    }
}

TEST_F(ChunkEditorTest, DeletingTheLastRowThenAddingAMessageActsOnNoStaleRow)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel(keys).addMidiMessage(0, "Synth", 0, 144, 60, 100);
    MidiEventModel(keys).addMidiMessage(1, "Synth", 0, 128, 60, 0);
    clickChunk(keys);

    // Deleting the selected last row leaves nothing selected, rather than a row index past the
    // end.
    messages().clickCell(1, 2);
    messages().doDelete();
    EXPECT_EQ(messages().getNumRows(), 1);
    EXPECT_EQ(messages().getSelectedRow(), -1);

    // The new message starts with no device and type 192, a program change. It is not selected, so
    // the next delete finds nothing to delete.
    messages().doNew();
    ASSERT_EQ(messages().getNumRows(), 2);
    EXPECT_EQ(rowTexts(1)[1], "-SELECT DEVICE-");
    EXPECT_EQ(MidiMessageModel(messages().getMessageId(1)).getIntField("Message"), 192);
    messages().doDelete();
    EXPECT_EQ(dialogs.titles(), juce::StringArray{"Nothing selected"});
    EXPECT_EQ(messages().getNumRows(), 2);

    // The remaining rows go one by one; then the hint shows.
    for (int i = 0; i < 2; ++i)
    {
        messages().clickCell(0, 1);
        messages().doDelete();
    }
    EXPECT_EQ(messages().getNumRows(), 0);
    EXPECT_TRUE(messages().isEmptyHintVisible());
}

TEST_F(ChunkEditorTest, CopyAndPasteKeepEveryFieldAndNeedAChunk)
{
    const int a = addChunk("A", "From"), b = addChunk("B", "To");
    MidiEventModel(a).addMidiMessage(1.1, "Synth's", 3, 176, 7, 127);

    // Paste before any copy reports nothing to paste. Copy with no message selected reports
    // nothing selected.
    messages().doPaste();
    clickChunk(a);
    messages().doCopy();
    EXPECT_EQ(dialogs.titles(), (juce::StringArray{"Nothing to paste", "Nothing selected"}));

    messages().clickCell(0, 1);
    messages().doCopy();
    clickChunk(b);
    messages().doPaste();
    // Two pastes add two copies. The doubled quote in the query matches the apostrophe stored in
    // Synth's.
    messages().doPaste();
    EXPECT_EQ(dumpDatabase({"MidiMessages"}).contains("1.1|"), true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MidiMessages WHERE MidiEventID=" + juce::String(b) +
                    " AND Time=1.1 AND OutDevice='Synth''s' AND Channel=3 AND Message=176 AND "
                    "Data1=7 AND Data2=127"),
              2);

    // With no chunk shown, nothing is added anywhere.
    dialogs.recorder.requests.clear();
    // Deleting the shown chunk leaves no chunk, so paste and new only report that.
    dialogs.recorder.pushButton(0);
    chunks().delChunk();
    const int before = count("SELECT COUNT(*) FROM MidiMessages");
    messages().doPaste();
    messages().doNew();
    EXPECT_EQ(dialogs.titles(),
              (juce::StringArray{"Delete chunk...", "No chunk selected", "No chunk selected"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MidiMessages"), before);
}

TEST_F(ChunkEditorTest, SendModeTransmitsTheChunkWithItsTimingOnSelectionAndEdits)
{
    ScopedMidiDevices midi;
    // Synth records what is sent to it and when.
    auto& synth = midi.devices.addOutput("Synth");
    const int keys = addChunk("Keys", "Intro"), other = addChunk("Keys", "Other");
    MidiEventModel(keys).addMidiMessage(0, "Synth", 0, 144, 60, 100);
    MidiEventModel(keys).addMidiMessage(0.25, "Synth", 0, 128, 60, 0);

    chunks().setSendMode(true); // nothing selected: nothing sent
    // A false result means nothing arrived within 50 ms.
    EXPECT_FALSE(synth.waitFor(1, 50));
    clickChunk(keys);
    ASSERT_TRUE(synth.waitFor(2, 2000));
    const auto sent = synth.sent();
    EXPECT_EQ(synth.bytes(), (MidiBytes{{144, 60, 100}, {128, 60, 0}}));
    // The note off is stored at 0.25 s, so it should arrive about 250 ms after the note on, within
    // 50 ms.
    EXPECT_NEAR(sent[1].sentAt - sent[0].sentAt, 250.0, 50.0);

    synth.clear();
    dialogs.recorder.pushMenuItem("2");
    editCell(0, 3);
    ASSERT_TRUE(synth.waitFor(2, 2000));
    // Menu item 2 stores channel index 1, so the note on's status becomes 144 + 1 = 145, and the
    // chunk is sent again.
    EXPECT_EQ(synth.bytes()[0], (std::vector<juce::uint8>{145, 60, 100}));
    synth.clear();
    messages().doDelete();
    // After row 0 is deleted, the chunk is sent again, now holding only the note off.
    ASSERT_TRUE(synth.waitFor(1, 2000));
    EXPECT_EQ(synth.bytes(), (MidiBytes{{128, 60, 0}}));

    synth.clear();
    // With sending off, selecting chunks sends nothing.
    chunks().setSendMode(false);
    clickChunk(other);
    clickChunk(keys);
    EXPECT_FALSE(synth.waitFor(1, 50));
}

TEST_F(ChunkEditorTest, AnOutputPluggedInAfterTheServerStartedIsStoredButTheUserIsTold)
{
    ScopedMidiDevices midi;
    midi.devices.addOutput("Synth");
    // Starts the server while Synth is the only output; Late is added afterwards.
    MidiServer::getInstance();
    midi.devices.addOutput("Late");
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel(keys).addMidiMessage(0, "Synth", 0, 144, 60, 100);
    clickChunk(keys);

    dialogs.recorder.pushMenuItem("Late");
    editCell(0, 2);
    // Two dialogs appear: the device menu with Synth ticked, then the warning. The choice is
    // stored anyway.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].menu.describe(),
              (juce::StringArray{"[Select a MIDI output device]", "* Synth", "Late"}));
    EXPECT_EQ(dialogs.requests()[1].title, "MIDI output not reachable");
    EXPECT_EQ(rowTexts(0)[1], "Late");

    dialogs.recorder.pushMenuItem("Synth");
    messages().clickCell(0, 2);
    // Picking a reachable device adds only its menu, with no warning.
    EXPECT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(rowTexts(0)[1], "Synth");
}

TEST(MidiEventsWindowTest, TheWindowHoldsTheEditorUnderItsTitle)
{
    VmDatabase::getInstance()->newMemoryDb();
    {
        MidiEventsWindow window;
        window.centreWithSize(800, 600);
        EXPECT_EQ(window.getName(), "MIDI Chunks Editor");
        EXPECT_EQ(window.getTitleBarHeight(), 20);
        auto& editor = window.getEditor();
        // The chunk panel fills the top half of the editor.
        EXPECT_EQ(editor.getChunkPanel().getBounds(),
                  juce::Rectangle<int>(0, 0, editor.getWidth(), editor.getHeight() / 2));
        EXPECT_FALSE(editor.getState().sendModeOn);
        EXPECT_FALSE(editor.getState().gotClipboard);
    }
    VmDatabase::getInstance()->closeDb();
}

TEST(MidiEventsWindowTest, ShowModalRunsTheEditorAt800By600UntilItIsClosed)
{
    VmDatabase::getInstance()->newMemoryDb();
    juce::Rectangle<int> seen;
    juce::String title;
    // Runs once the modal loop below is going. It records the window, then ends it through the
    // message panel's Close button.
    juce::MessageManager::callAsync(
        [&]
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
            {
                seen = modal->getBounds();
                title = modal->getName();
                // The message panel's "Close" ends the loop.
                auto& panel = static_cast<MidiEventsWindow*>(modal)->getEditor().getMessagePanel();
                auto* close = panel.getToolbar().getRightButtons()[0];
                EXPECT_EQ(close->getButtonText(), "Close");
                panel.buttonClicked(close);
            }
        });
    MidiEventsWindow::showModal(nullptr);
    EXPECT_EQ(title, "MIDI Chunks Editor");
    EXPECT_EQ(seen.getWidth(), 800);
    EXPECT_EQ(seen.getHeight(), 600);
    // Once showModal returns, no modal component is left.
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    VmDatabase::getInstance()->closeDb();
}

TEST_F(ChunkEditorTest, AClickThatEditsWaitsUntilTheTablesMouseCallbackIsOver)
{
    const int keys = addChunk("Keys", "Intro");
    MidiEventModel(keys).addMidiMessage(0, "Synth", 0, 144, 60, 100);
    clickChunk(keys);

    auto& table = messages().getTable();
    const auto now = juce::Time::getCurrentTime();
    // A single click event on the message table, used to call cellClicked the way the table would.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &table, &table, now, {}, now, 1, false);
    dialogs.recorder.pushMenuItem("2");
    // The first call selects the row and the second is the click that edits.
    messages().cellClicked(0, 3, click);
    messages().cellClicked(0, 3, click);
    // The editing click is deferred to the message loop, so no menu has opened while the callback
    // is still running.
    EXPECT_TRUE(dialogs.requests().empty());

    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // Menu item 2 shows as Ch 2.
    EXPECT_EQ(rowTexts(0)[2], "Ch 2");

    // A panel gone before the edit runs is left alone.
    messages().cellClicked(0, 3, click);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(dialogs.requests().size(), 1u);
}
