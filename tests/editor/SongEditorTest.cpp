/*
 * Tests the song editor page against a fake lighting controller that is installed as the global
 * glimraApi, a recording main window and a fresh timeline panel, all built anew on an in-memory
 * database before each test. The fake answers the show, bank and preset queries from its own lists
 * and records every preset selection as "bank|preset|fade". The tests call the editor's timer
 * callback themselves and check writes by comparing database dumps and by counting undo steps.
 * That count undoes every step, so it also rolls the stored data back, and some tests check the
 * restored values after it. The cases cover loading a lightshow, choosing a show, bank and preset,
 * tap and slider tempo, memos, lyrics import, deleting, the player buttons and following undo and
 * redo.
 */
#include "editor/SongEditor.h"
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/LightShowModel.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "editor/MidiEventSelector.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "platform/AppGlobals.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A lighting controller with a few shows, banks and presets, keeping what it is told.
struct FakeController
{
    juce::StringArray shows{"Default Show", "Club", "Arena"};
    juce::String current = "Club";
    juce::StringArray banks{"Wash", "Spots"};
    std::map<juce::String, juce::StringArray> presets{{"Wash", {"Warm", "Off", "Cold"}},
                                                      {"Spots", {"Red", "Blue"}}};
    juce::StringArray selected; // "bank|preset|fade"
    // Each text handed to the editor points into this string, so it stays valid only until the
    // next call to say.
    std::string answer;         // keeps the last text handed out alive

    // The API entries are captureless lambdas, so they reach the fake through this pointer, which
    // SetUp sets to the fixture's controller and TearDown clears.
    static FakeController* instance;
    static const char* say(const juce::String& s)
    {
        instance->answer = s.toStdString();
        return instance->answer.c_str();
    }
    static GlimraApi makeApi()
    {
        // Value-initialised, so any entry left unset is null.
        GlimraApi api{};
        api.setTempo = [](float) {};
        api.getNumShows = [] { return (int32_t)instance->shows.size(); };
        api.getCurrentShow = [] { return say(instance->current); };
        api.getShowName = [](int32_t i) { return say(instance->shows[i]); };
        api.getNumBanks = [] { return (int32_t)instance->banks.size(); };
        api.getBankName = [](int32_t i) { return say(instance->banks[i]); };
        // For a bank not in the map, operator[] adds an empty list, so the count is 0 and there is
        // no error.
        api.getNumPresets = [](const char* bank)
        { return (int32_t)instance->presets[juce::String(bank)].size(); };
        api.getPresetName = [](const char* bank, int32_t i)
        { return say(instance->presets[juce::String(bank)][i]); };
        // The fade is kept with one decimal, so a fade of 0 is recorded as "Wash|Cold|0.0".
        api.selectPreset = [](const char* bank, const char* preset, float fade) {
            instance->selected.add(juce::String(bank) + "|" + preset + "|" + juce::String(fade, 1));
        };
        return api;
    }
};
FakeController* FakeController::instance = nullptr;

class SongEditorTest : public ::testing::Test
{
protected:
    // The controller, the main window and the timeline are all set up before the editor is built.
    void SetUp() override
    {
        db->newMemoryDb();
        FakeController::instance = &controller;
        api = FakeController::makeApi();
        glimraApi = &api;
        mainWindow = &window;
        timelinePanel = std::make_unique<Timeline>();
        editor = std::make_unique<SongEditor>();
        editor->setBounds(0, 0, 1280, 500);
        editor->stopTimer(); // the tests drive the timer themselves
        track = db->insertRow(
            "INSERT INTO AudioFiles(Name,Path,LengthSecs) VALUES('Intro','Tour/Intro.wav',200)");
        // The default show is stored with the controller show "Arena" and a tempo of 96, the
        // values that later undo checks expect to see again.
        show = addLightShow("Main", "Arena", 96);
    }
    void TearDown() override
    {
        // The editor goes first, while the globals it was given still point at live fixture
        // members.
        editor.reset();
        timelinePanel.reset();
        mainWindow = nullptr;
        glimraApi = nullptr;
        FakeController::instance = nullptr;
        db->closeDb();
    }

    int addLightShow(const juce::String& name, const juce::String& glimraShow, double tempo)
    {
        return db->insertRow("INSERT INTO LightShows(AudioFileID,Name,GlimraShowName,Tempo) "
                             "VALUES(" +
                             juce::String(track) + ",'" + name + "','" + glimraShow + "'," +
                             juce::String(tempo) + ")");
    }
    // Reads a field of the given lightshow, or of the fixture's show when no id is given, as text.
    juce::String stored(const juce::String& field, int id = 0)
    {
        return LightShowModel(id > 0 ? id : show).getStringField(field);
    }
    // The number of undo steps there are, found by undoing them all.
    int undoSteps()
    {
        // Every step found is also undone, so afterwards the database is back where the undo stack
        // began.
        int n = 0;
        while (db->undo())
            ++n;
        return n;
    }
    juce::StringArray memoRows()
    {
        juce::StringArray rows;
        for (auto q = db->execQuery("SELECT ShortName,MemoTime,MemoLength,CountIn,"
                                    "StartMidiEventID,EndMidiEventID FROM ShowMemos "
                                    "ORDER BY MemoTime");
             !q.eof(); q.nextRow())
            rows.add(juce::String(q.getStringField(0)) + "@" + juce::String(q.getFloatField(1), 2) +
                     "+" + juce::String(q.getFloatField(2), 2) + " c" + q.getStringField(3) + " s" +
                     q.getStringField(4) + " e" + q.getStringField(5));
        return rows;
    }
    // The slider's own text, which carries a "Learning: " prefix while a tapped tempo is not yet
    // stored.
    juce::String tempoText()
    {
        return editor->getTempoSlider().getTextFromValue(editor->getTempoSlider().getValue());
    }
    // Counts one callback per 100 ms, so runTimer(2000) makes 20 calls.
    void runTimer(int ms)
    {
        for (int t = 0; t < ms; t += 100)
            editor->timerCallback();
    }

    VmDatabase* db = VmDatabase::getInstance();
    FakeController controller;
    GlimraApi api{};
    RecordingWindow window;
    ScopedDialogs dialogs;
    std::unique_ptr<Timeline> timelinePanel;
    std::unique_ptr<SongEditor> editor;
    int track = 0, show = 0;
};

juce::StringArray items(juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add(box.getItemText(i));
    return texts;
}
} // namespace

// A missing controller show is shown with "(missing)" and id 0, and an empty name shows the
// controller's current show "Club". The tempos 500 and 12 are shown as 300.00 and 30.00, but the
// stored values stay untouched.
TEST_F(SongEditorTest, LoadingShowsTheLightshowAndWritesNothing)
{
    struct Case
    {
        juce::String storedShow;
        double storedTempo;
        juce::String shownShow;
        int shownId; // 0: not one of the controller's shows
        juce::String shownTempo;
    };
    const Case cases[] = {
        {"Arena", 96, "Arena", 4, "96.00"},
        {"Lost Show", 500, "Lost Show (missing)", 0, "300.00"},
        {"", 12, "Club", 3, "30.00"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.storedShow);
        const int id = addLightShow("Other", c.storedShow, c.storedTempo);
        // The undo stack is emptied so that any write made by loading would show up as an undo
        // step.
        db->clearUndoStack();
        // Every table is dumped so the test can check that loading changed no row.
        const auto before = dumpDatabase();
        editor->loadLightshow(id);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // nothing queued may write

        EXPECT_EQ(editor->getLightShowId(), id);
        EXPECT_EQ(editor->getTitle(), "Editing Tour - Intro - Other");
        EXPECT_EQ(items(editor->getShowBox()),
                  juce::StringArray({"Default Show", "Club", "Arena"})); // "Default Show" once
        EXPECT_EQ(editor->getShowBox().getText(), c.shownShow);
        EXPECT_EQ(editor->getShowBox().getSelectedId(), c.shownId);
        EXPECT_EQ(tempoText(), c.shownTempo);
        EXPECT_EQ(editor->getBanksList().getNames(), juce::StringArray({"Wash", "Spots"}));
        EXPECT_TRUE(editor->getPresetsList().getNames().isEmpty());
        EXPECT_EQ(timeline->getLightShowID(), id);
        EXPECT_FALSE(timeline->isLocked());
        EXPECT_EQ(dumpDatabase(), before);
        EXPECT_EQ(undoSteps(), 0);
    }

    editor->loadLightshow(9999); // gone: nothing is edited
    EXPECT_EQ(editor->getLightShowId(), 0);
    EXPECT_EQ(editor->getTitle(), "- Select a track in the library -");
}

// Choosing "Club" writes it at once as a single undo step and rereads the banks from the
// controller, which now lists only "Strobes"; undoing that step brings "Arena" back.
TEST_F(SongEditorTest, ChoosingAShowStoresItAsOneStepAndListsItsBanks)
{
    editor->loadLightshow(show);
    db->clearUndoStack();
    controller.banks = {"Strobes"};
    editor->getShowBox().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(stored("GlimraShowName"), "Club");
    EXPECT_EQ(editor->getBanksList().getNames(), juce::StringArray({"Strobes"}));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(stored("GlimraShowName"), "Arena");
}

// hasOff follows whether the selected bank has a preset named "Off", so it is true for Wash (Warm,
// Off, Cold) and false for Spots. Only the one successful selection reached the controller.
TEST_F(SongEditorTest, BanksAndPresetsAreSelectedByNameAndShownOnTheLights)
{
    editor->loadLightshow(show);
    juce::String bank, preset;
    bool hasOff = true;
    editor->getCurrentSelection(bank, preset, hasOff);
    EXPECT_TRUE(bank.isEmpty() && preset.isEmpty());
    EXPECT_FALSE(hasOff);

    editor->selectBankAndPreset("Wash", "Cold");
    editor->getCurrentSelection(bank, preset, hasOff);
    EXPECT_EQ(bank + "|" + preset, "Wash|Cold");
    EXPECT_TRUE(hasOff);
    EXPECT_EQ(controller.selected, juce::StringArray({"Wash|Cold|0.0"}));
    // The list's own change message of that selection must not undo it later.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    editor->getCurrentSelection(bank, preset, hasOff);
    EXPECT_EQ(bank + "|" + preset, "Wash|Cold");

    // An unknown bank keeps the whole earlier selection.
    editor->selectBankAndPreset("Fog", "Thick"); // no such bank: nothing changes
    editor->getCurrentSelection(bank, preset, hasOff);
    EXPECT_EQ(bank + "|" + preset, "Wash|Cold");

    // The bank changes and the preset stays empty, and nothing is sent to the lights.
    editor->selectBankAndPreset("Spots", "Green"); // the bank is there, the preset is not
    editor->getCurrentSelection(bank, preset, hasOff);
    EXPECT_EQ(bank + "|" + preset, "Spots|");
    EXPECT_FALSE(hasOff);
    EXPECT_EQ(controller.selected.size(), 1);

    // Preset rows drag from inside the page, described as the timeline expects.
    EXPECT_EQ(editor->getPresetsList().getDragSourceDescription({}).toString(), "GLIMRA Preset");
    // The editor is the drag container found for the presets list, so its rows can be dropped on
    // the timeline.
    EXPECT_EQ(juce::DragAndDropContainer::findParentDragContainerFor(&editor->getPresetsList()),
              editor.get());
}

// The first tap is at t = 100000 ms. Gaps of 500 ms give 60000 / 500 = 120 bpm. The case 500, 500,
// 1000 shows 100.00, the mean of 120, 120 and 60 bpm. A gap of 0 counts as one tap, and a gap over
// 3 s drops the earlier taps, so only the last 500 ms gap counts.
TEST_F(SongEditorTest, TapTempoAveragesTheTapsAndIgnoresStrayOnes)
{
    struct Case
    {
        const char* what;
        std::vector<int> gaps; // ms between taps, after a first tap
        const char* shown;
    };
    const Case cases[] = {
        {"taps every 500 ms", {500, 500, 500}, "Learning: 120.00"},
        {"a 1000 ms tap after four taps is ignored", {500, 500, 500, 1000}, "Learning: 120.00"},
        {"after three taps it still counts", {500, 500, 1000}, "Learning: 100.00"},
        {"a 150 ms bounce is ignored", {500, 500, 150, 350, 500}, "Learning: 120.00"},
        {"two taps in the same millisecond are one", {500, 0, 500}, "Learning: 120.00"},
        {"a gap over 3 s starts again", {250, 250, 3500, 500}, "Learning: 120.00"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new editor for each case, so taps from the case before do not carry over.
        editor = std::make_unique<SongEditor>();
        editor->stopTimer();
        editor->loadLightshow(show);
        juce::uint32 t = 100000;
        editor->tapAt(t);
        for (int gap : c.gaps)
            editor->tapAt(t += (juce::uint32)gap);
        EXPECT_EQ(tempoText(), c.shown);
    }
}

// After four taps 500 ms apart, the value is still learning at 2000 ms and 96 is stored. At 2100
// ms, 120 is stored, and later timer calls store nothing more. Undoing that single step brings
// back 96.
TEST_F(SongEditorTest, TheTappedTempoIsStoredOnceTwoSecondsAfterTheLastTap)
{
    editor->loadLightshow(show);
    db->clearUndoStack();
    juce::uint32 t = 50000;
    for (int i = 0; i < 4; ++i)
        editor->tapAt(t += 500);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(
        20); // redrawing the text stores nothing
    runTimer(2000);
    EXPECT_EQ(tempoText(), "Learning: 120.00");
    EXPECT_EQ(stored("Tempo"), "96.0");
    runTimer(100);
    EXPECT_EQ(tempoText(), "120.00");
    EXPECT_EQ(LightShowModel(show).getFloatField("Tempo"), 120.0);
    runTimer(5000); // stored once
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(LightShowModel(show).getFloatField("Tempo"), 96.0);
}

// Values set during a drag are not stored; the drag's end stores 128.5. A value set outside a drag
// is stored at once, which gives two undo steps in all.
TEST_F(SongEditorTest, ASliderDragStoresTheTempoOnceWhenItEnds)
{
    editor->loadLightshow(show);
    db->clearUndoStack();
    auto& slider = editor->getTempoSlider();
    editor->sliderDragStarted(&slider);
    for (double v : {100.0, 110.0, 128.5})
        slider.setValue(v, juce::sendNotificationSync);
    EXPECT_EQ(LightShowModel(show).getFloatField("Tempo"), 96.0);
    editor->sliderDragEnded(&slider);
    EXPECT_EQ(LightShowModel(show).getFloatField("Tempo"), 128.5);
    slider.setValue(140.0, juce::sendNotificationSync); // typed or keyed: stored at once
    EXPECT_EQ(LightShowModel(show).getFloatField("Tempo"), 140.0);
    EXPECT_EQ(undoSteps(), 2);
}

// The memo is placed at the playhead, 0 s, with a length of 4 s, the chosen count-in and start
// chunk, and no end chunk. It is stored as one undo step, and a cancelled form (answer 1) stores
// nothing.
TEST_F(SongEditorTest, AddMemoStoresTheDialogsMemoAtThePlayheadAsOneStep)
{
    MidiEventModel chunk;
    chunk.createMidiEvent("Keys", "Intro");
    editor->loadLightshow(show);
    db->clearUndoStack();

    // Fields without an answer keep their defaults.
    dialogs.recorder.pushForm({{"Name", "Verse"},
                               {"Memo", "Line one\nLine two"},
                               {"Count-In (beats)", "2"},
                               {"MIDI chunk sent at start", "Keys: Intro"}});
    editor->buttonClicked(editor->getButton("Add memo"));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].text, "Creating new memo:");
    EXPECT_EQ(memoRows(), juce::StringArray(
                              {"Verse@0.00+4.00 c2 s" + juce::String(chunk.getRecordId()) + " e"}));
    EXPECT_EQ(LightShowModel(show).getMemos().size(), 1u);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(memoRows().isEmpty());

    dialogs.recorder.pushForm({{"Name", "Not wanted"}}, 1); // Cancel
    editor->buttonClicked(editor->getButton("Add memo"));
    EXPECT_TRUE(memoRows().isEmpty());
}

// Done locks the timeline, asks the window to switch to the list, and empties the undo stack, so
// even the rename made before it can no longer be undone.
TEST_F(SongEditorTest, DoneLocksTheTimelineEmptiesUndoAndShowsTheList)
{
    editor->loadLightshow(show);
    LightShowModel(show).setStringField("Name", "Renamed");
    editor->buttonClicked(editor->getButton("Done"));
    EXPECT_TRUE(timeline->isLocked());
    EXPECT_EQ(window.calls, juce::StringArray({"switch 0 -1"}));
    EXPECT_EQ(undoSteps(), 0);
}

// Blank lines split the text into verses whose first lines become the names, with LF, CRLF and CR
// all handled alike. Over 0 to 200 s, three verses fill 20 to 180 s in slots of 160/3 ≈ 53.33 s
// starting at 20, 73.33 and 126.67, each memo 42.67 s long; one verse gets 128 s, and empty text
// gives no memos.
TEST_F(SongEditorTest, LyricsAreSplitIntoVersesSpreadOverThePlayablePart)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::StringArray memos; // name@start+length
    };
    const juce::StringArray three{"Verse 1@20.00+42.67", "Chorus@73.33+42.67",
                                  "Verse 2@126.67+42.67"};
    const Case cases[] = {
        {"LF", "Verse 1\nline\n\nChorus\nline\n\nVerse 2\nline", three},
        {"CRLF", "Verse 1\r\nline\r\n\r\nChorus\r\nline\r\n\r\nVerse 2\r\nline", three},
        {"CR", "Verse 1\rline\r\rChorus\rline\r\rVerse 2\rline", three},
        {"no blank line", "Verse 1\nline", {"Verse 1@20.00+128.00"}},
        {"empty", "", {}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray got;
        for (auto& m : SongEditor::planLyricsMemos(c.text, 0.0f, 200.0f))
            got.add(m.shortName + "@" + juce::String(m.start, 2) + "+" + juce::String(m.length, 2));
        EXPECT_EQ(got, c.memos);
    }
    auto memos = SongEditor::planLyricsMemos("A\nb\n\nC", 10.0f, 100.0f);
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0].memo, "A\nb");
    EXPECT_FLOAT_EQ(memos[0].start, 20.0f); // after the trim
}

// The import is refused while the page is hidden. Imported memos get a count-in of -1 and no
// chunks, and a cancelled text dialog adds nothing. Trims of 150 s and 50 s on the 200 s track
// leave nothing to spread the verses over, so the import is refused with a titled message.
TEST_F(SongEditorTest, LyricsImportAddsTheMemosOrRefusesWithAReason)
{
    // Not shown: the import is refused.
    editor->doImportLyrics();
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"No lightshow is being edited"}));

    editor->loadLightshow(show);
    editor->setVisible(true);
    dialogs.recorder.pushText("One\n\nTwo\n\nThree");
    editor->doImportLyrics();
    EXPECT_EQ(dialogs.requests().back().text, "Import lyrics:");
    EXPECT_EQ(memoRows(), juce::StringArray({"One@20.00+42.67 c-1 s e", "Two@73.33+42.67 c-1 s e",
                                             "Three@126.67+42.67 c-1 s e"}));

    db->execDML("DELETE FROM ShowMemos");
    dialogs.recorder.pushText("Anything", 1); // Cancel
    editor->doImportLyrics();
    EXPECT_TRUE(memoRows().isEmpty());

    db->execDML("UPDATE LightShows SET TrimStart=150, TrimEnd=50");
    dialogs.recorder.pushText("One\n\nTwo");
    editor->doImportLyrics();
    EXPECT_EQ(dialogs.titles()[dialogs.titles().size() - 1], "Lyrics not imported");
    EXPECT_TRUE(memoRows().isEmpty());
}

// Deleting two cues and one memo is one undo step, and undoing it restores both tables row for
// row.
TEST_F(SongEditorTest, DeletingTheSelectionIsOneUndoStep)
{
    LightShowModel ls(show);
    ls.addCue("Wash", "Warm", 1.0, 4.0, 0.0, 0.0);
    ls.addCue("Wash", "Cold", 8.0, 4.0, 0.0, 0.0);
    ls.addMemo("Verse", "text", 2.0, 0, -1, -1, 4.0);
    ls.addMemo("Chorus", "text", 9.0, 0, -1, -1, 4.0);
    db->clearUndoStack();
    const auto before = dumpDatabase({"GlimraCues", "ShowMemos"});
    auto cues = ls.getCues();
    auto memos = ls.getMemos();
    SongEditor::deleteCuesAndMemos({cues[0].getRecordId(), cues[1].getRecordId()},
                                   {memos[1].getRecordId()});
    EXPECT_EQ(ls.getCues().size(), 0u);
    EXPECT_EQ(ls.getMemos().size(), 1u);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(dumpDatabase({"GlimraCues", "ShowMemos"}), before);

    // With nothing selected on the timeline the performer is told, not asked.
    editor->loadLightshow(show);
    // With nothing selected on the timeline, the only dialog is the one titled "Nothing selected".
    editor->buttonClicked(editor->getButton("Delete selected"));
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Nothing selected"}));
}

// Rewind stops the player and returns it to 0 s. The play button's text follows the player after
// the message loop runs, even when playing starts outside the editor.
TEST_F(SongEditorTest, PlayAndRewindDriveThePlayerAndThePlayButtonFollowsIt)
{
    TempFolder tmp;
    auto audio = tmp.file("Tone.wav");
    ASSERT_TRUE(writeTone(audio, 2.0));
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(audio.getFullPathName()));
    filePlayer = &player;
    const float oldFade = fadeTime;
    // The global fadeTime is set to 0 for this test and restored at its end.
    fadeTime = 0.0f;
    editor->loadLightshow(show); // takes up the player it finds

    auto* play = editor->getButton("Play (space)");
    ASSERT_NE(play, nullptr);
    editor->buttonClicked(play);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(play->getButtonText(), "Pause (space)");
    editor->buttonClicked(editor->getButton("Rewind (esc)"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.getCurrentTime(), 0.0);
    EXPECT_EQ(play->getButtonText(), "Play (space)");

    player.play(0.0); // started elsewhere (a remote key)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(play->getButtonText(), "Pause (space)");
    player.stop(0.0);

    // The editor is released while the player it took up still exists, and only then is the global
    // cleared.
    editor.reset();
    filePlayer = nullptr;
    fadeTime = oldFade;
}

// syncWithDb rereads the stored tempo after undo and redo, and lets go of the lightshow (id 0)
// once its row is deleted.
TEST_F(SongEditorTest, UndoAndRedoShowTheStoredTempoAgainAndAGoneLightshowIsLetGo)
{
    editor->loadLightshow(show);
    db->clearUndoStack();
    auto& slider = editor->getTempoSlider();
    slider.setValue(140.0, juce::sendNotificationSync);
    ASSERT_EQ(LightShowModel(show).getFloatField("Tempo"), 140.0);

    ASSERT_TRUE(db->undo());
    editor->syncWithDb();
    EXPECT_EQ(slider.getValue(), 96.0);
    ASSERT_TRUE(db->redo());
    editor->syncWithDb();
    EXPECT_EQ(slider.getValue(), 140.0);
    EXPECT_EQ(editor->getLightShowId(), show);

    db->execDML("DELETE FROM LightShows WHERE LightShowID=" + juce::String(show));
    editor->syncWithDb();
    EXPECT_EQ(editor->getLightShowId(), 0);
}
