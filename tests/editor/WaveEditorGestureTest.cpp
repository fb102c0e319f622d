/*
 * Drives the timeline's wave editor with synthetic mouse, drag-and-drop and focus events on an
 * in-memory database. It checks what each gesture stores and how it is undone. It also checks that
 * a gesture cut short by a reload, an undo, a song change, hiding or a focus change stores
 * nothing. The fixture writes the 60 s song once, inserts cues and memos with SQL and opens a
 * Timeline panel on them. open() sets the 10 s view, paints once so objects have screen positions,
 * and clears the undo stack so each test sees only its own steps. Tests that replace the static
 * WaveEditor hooks put them back afterwards.
 */
#include "editor/WaveEditor.h"

#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "editor/MidiEventSelector.h"
#include "editor/Timeline.h"
#include "editor/WaveformCache.h"
#include "engine/FilePlayerProcessor.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/NativeForm.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

// The view used throughout: the first 10 s of a 60 s track on 1000 pixels, so
// that 100 pixels are one second. The waveform area is 240 pixels high: a timed
// cue's bar lies at y 210..234 (its fade handles at 200..220), an instant cue's
// label at y 0..24, a memo's box at y 108..132.
namespace
{
using Mode = WaveEditor::MouseMode;

class WaveEditorGestureTest : public ::testing::Test
{
public:
    // The static presetSelection hook is saved before a test replaces it through choosePreset, and
    // TearDown puts it back.
    void SetUp() override
    {
        db->newMemoryDb();
        savedSelection = WaveEditor::presetSelection;
    }
    void TearDown() override
    {
        WaveEditor::presetSelection = savedSelection;
        timelinePanel.reset();
        db->closeDb();
    }

    static juce::File songFile()
    {
        return juce::File(getVelmoraMediaFolder() + "Editor Tests/Gestures.wav");
    }
    // Runs once after the whole suite. makeShow writes the song only when it is missing, so the
    // same file and its waveform cache are reused by every test until here.
    static void TearDownTestSuite()
    {
        songFile().deleteFile();
        WaveformCache::cacheFileFor(songFile()).deleteFile();
    }

    // A 60 s track with one lightshow; an empty editor shown on it, unlocked.
    int makeShow()
    {
        if (!songFile().existsAsFile())
            EXPECT_TRUE(writeSong(songFile(), 60.0, 8000.0));
        // The audio file's Path is relative to the media folder, and songFile() builds the full
        // path from the same folder.
        track = db->insertRow(
            "INSERT INTO AudioFiles(Name, Path) VALUES('Gestures','Editor Tests/Gestures.wav')");
        show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                             juce::String(track) + ",'Main',120)");
        return show;
    }
    // Inserts a cue with no fades directly in SQL and returns its row id. The bank and preset are
    // pasted between quotes, so they must not contain a quote.
    int addCue(double time, double duration, const juce::String& bank = "Front",
               const juce::String& preset = "Blue")
    {
        return db->insertRow("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, "
                             "FadeInTime, FadeOutTime, BankName, PresetName) VALUES(" +
                             juce::String(show) + "," + juce::String(time) + "," +
                             juce::String(duration) + ",0,0,'" + bank + "','" + preset + "')");
    }
    int addMemo(double time, double length, const juce::String& name, int countIn = 0)
    {
        return db->insertRow("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, "
                             "Memo, CountIn) VALUES(" +
                             juce::String(show) + "," + juce::String(time) + "," +
                             juce::String(length) + ",'" + name + "',''," + juce::String(countIn) +
                             ")");
    }
    // Each call builds a new Timeline, so any previous panel is destroyed first. The 10 s view
    // gives 100 pixels per second, which every coordinate in the tests relies on.
    WaveEditor& open()
    {
        timelinePanel = std::make_unique<Timeline>();
        timelinePanel->setBounds(0, 0, 1008, 308);
        timelinePanel->loadAudioFile(track);
        timelinePanel->loadLightShow(show);
        auto& e = editor();
        e.setLocked(false);
        e.setView(0.0, 10.0);
        paint();
        // The panel's load may record changes, so the stack is cleared after it, leaving an empty
        // undo stack when each test begins.
        db->clearUndoStack();
        return e;
    }
    WaveEditor& editor() { return timelinePanel->getWaveEditor(); }
    void paint()
    {
        auto& e = editor();
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g(image);
        e.paint(g);
    }

    // The press and the event share one timestamp, and `clicks` is passed so that 2 can stand for
    // a double-click.
    juce::MouseEvent event(int x, int y, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        auto& e = editor();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, {(float)x, (float)y}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &e, &e, now, {(float)x, (float)y}, now, clicks, false);
    }
    // Mouse-down at `from`, one drag event per point, mouse-up at the last one.
    void drag(juce::Point<int> from, std::vector<juce::Point<int>> to,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& e = editor();
        e.mouseDown(event(from.x, from.y, mods));
        for (auto p : to)
            e.mouseDrag(event(p.x, p.y, mods));
        // With no drag points the mouse-up lands where the press was, so drag(p, {}) is a plain
        // click.
        const auto last = to.empty() ? from : to.back();
        e.mouseUp(event(last.x, last.y, mods));
        // Painting after each gesture updates the positions the next hit test reads.
        paint();
    }

    double number(const juce::String& sql)
    {
        auto q = db->execQuery(sql);
        return q.eof() ? -1.0 : q.getFloatField(0);
    }
    juce::String text(const juce::String& sql)
    {
        auto q = db->execQuery(sql);
        return q.eof() ? juce::String("<none>") : q.getStringField(0);
    }
    juce::String topUndo()
    {
        return text("SELECT IFNULL(Desc,'') FROM UndoStack WHERE rowid=(SELECT MAX(rowid) FROM "
                    "UndoStack)");
    }
    int count(const juce::String& table) { return (int)number("SELECT COUNT(*) FROM " + table); }
    void choosePreset(const juce::String& bank, const juce::String& preset, bool hasOff)
    {
        // Replaces the hook the editor calls to learn the bank and preset chosen in the song
        // editor and whether that bank has "Off". The lambda copies its arguments because it
        // outlives this call.
        WaveEditor::presetSelection = [=](juce::String& b, juce::String& p, bool& off)
        {
            b = bank;
            p = preset;
            off = hasOff;
        };
    }
    juce::DragAndDropTarget::SourceDetails presetDrag(int x, int y)
    {
        // A drag description equal to WaveEditor::presetDragDescription, with no source component,
        // at the given point.
        return {juce::var(WaveEditor::presetDragDescription), nullptr, {x, y}};
    }

    VmDatabase* db = VmDatabase::getInstance();
    ScopedDialogs dialogs;
    std::unique_ptr<Timeline> timelinePanel;
    decltype(WaveEditor::presetSelection) savedSelection;
    int track = 0, show = 0;
};
} // namespace

// Starts from a cue at 2 s lasting 2 s (x 200..400) and a memo at 7.5 s lasting 1 s (x 750..850),
// at 100 pixels per second. Moving the cue's bar 100 pixels gives 3.0 s. Dragging the start from
// 200 to 250 keeps the end at 4 s, leaving 1.5 s. Dragging the end to 500 gives 3 s. Dragging the
// memo's end to 900 gives 1.5 s. The fade-in and fade-out take the dragged distance: 50 pixels
// gives 0.5 s and 25 pixels gives 0.25 s.
TEST_F(WaveEditorGestureTest, EachGestureStoresItsChangeAsOneUndoStep)
{
    struct Case
    {
        const char* name;
        juce::Point<int> from, to;
        const char* column; // read from the cue, the memo or the lightshow
        double expected;
        const char* undo;
    };
    const Case cases[] = {
        {"move a timed cue",
         {300, 225},
         {400, 225},
         "SELECT CueTime FROM GlimraCues",
         3.0,
         "Cue Move"},
        {"move a memo", {800, 120}, {700, 120}, "SELECT MemoTime FROM ShowMemos", 6.5, "Cue Move"},
        {"drag a cue's start",
         {200, 150},
         {250, 150},
         "SELECT CueDuration FROM GlimraCues",
         1.5,
         ""},
        {"drag a cue's end", {400, 150}, {500, 150}, "SELECT CueDuration FROM GlimraCues", 3.0, ""},
        {"drag a memo's end",
         {850, 60},
         {900, 60},
         "SELECT MemoLength FROM ShowMemos",
         1.5,
         "Edit Memo"},
        {"drag the fade-in", {205, 210}, {255, 210}, "SELECT FadeInTime FROM GlimraCues", 0.5, ""},
        {"drag the fade-out",
         {405, 210},
         {430, 210},
         "SELECT FadeOutTime FROM GlimraCues",
         0.25,
         ""},
        {"drag the fade-in left of the start",
         {205, 210},
         {100, 210},
         "SELECT FadeInTime FROM GlimraCues",
         0.0,
         ""},
        // The trim marker at x 0 jumps to the pointer: 1.02 s.
        {"drag the trim start", {2, 60}, {102, 60}, "SELECT TrimStart FROM LightShows", 1.02, ""},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own fresh database, so the queries without a WHERE clause see only
        // this case's rows.
        db->newMemoryDb();
        makeShow();
        const int cue = addCue(2.0, 2.0);
        addMemo(7.5, 1.0, "Verse");
        open();
        drag(c.from, {c.to});
        EXPECT_NEAR(number(juce::String(c.column)), c.expected, 1e-4);
        EXPECT_EQ(topUndo(), c.undo);
        EXPECT_EQ(editor().getMouseMode(), Mode::none);
        // Undo brings back what was stored before the gesture.
        if (juce::String(c.undo) != "<none>")
        {
            ASSERT_TRUE(db->undo());
            EXPECT_NEAR(
                number("SELECT CueTime FROM GlimraCues WHERE GlimraCueID=" + juce::String(cue)),
                2.0, 1e-4);
            EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues"), 2.0, 1e-4);
            EXPECT_NEAR(number("SELECT MemoTime FROM ShowMemos"), 7.5, 1e-4);
        }
    }
}

// A click selects the cue and a Shift-click adds the memo. A Ctrl press on the memo followed by a
// 50 pixel drag switches to copy mode. The drop at 900 pixels is 1 s later, so the copies land at
// 3.0 and 8.5 s.
TEST_F(WaveEditorGestureTest, ControlDragCopiesACueAndAMemoAsOneUndoStepAndSelectsTheCopies)
{
    makeShow();
    const int cue = addCue(2.0, 2.0);
    const int memo = addMemo(7.5, 1.0, "Verse", 2);
    auto& e = open();
    drag({300, 225}, {}); // select the cue
    drag({800, 120}, {},
         juce::ModifierKeys(juce::ModifierKeys::shiftModifier |
                            juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ(e.getObjects().getSelection().size(), 2u);

    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier |
                                         juce::ModifierKeys::leftButtonModifier);
    // The press lands on the memo at 7.5 s; a selected object must be grabbed for a copy.
    e.mouseDown(event(800, 120, ctrl));
    e.mouseDrag(event(850, 120, ctrl));
    EXPECT_EQ(e.getMouseMode(), Mode::copy);
    e.mouseDrag(event(900, 120, ctrl));
    e.mouseUp(event(900, 120, ctrl));

    EXPECT_EQ(count("GlimraCues"), 2);
    EXPECT_EQ(count("ShowMemos"), 2);
    EXPECT_EQ(topUndo(), "Object Copy");
    // The sources stay; the copies are 1 s later, keep the memo's count-in and are selected.
    EXPECT_NEAR(number("SELECT CueTime FROM GlimraCues WHERE GlimraCueID=" + juce::String(cue)),
                2.0, 1e-4);
    EXPECT_NEAR(number("SELECT MemoTime FROM ShowMemos WHERE ShowMemoID=" + juce::String(memo)),
                7.5, 1e-4);
    // A copy gets a new row id, so "not the source's id" selects it.
    EXPECT_NEAR(number("SELECT CueTime FROM GlimraCues WHERE GlimraCueID<>" + juce::String(cue)),
                3.0, 1e-4);
    EXPECT_NEAR(number("SELECT MemoTime FROM ShowMemos WHERE ShowMemoID<>" + juce::String(memo)),
                8.5, 1e-4);
    EXPECT_EQ(number("SELECT CountIn FROM ShowMemos WHERE ShowMemoID<>" + juce::String(memo)), 2);
    std::vector<int> selected;
    for (auto* obj : e.getObjects().getList())
    {
        // Only objects with new stored rows are selected. The sources are left unselected, and
        // count-ins have row id 0.
        EXPECT_EQ(obj->selected, obj->rowId != cue && obj->rowId != memo && obj->rowId > 0);
        if (obj->selected)
            selected.push_back(obj->rowId);
    }
    EXPECT_EQ(selected.size(), 2u);

    // One undo removes both copies at once.
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(count("GlimraCues"), 1);
    EXPECT_EQ(count("ShowMemos"), 1);
}

TEST_F(WaveEditorGestureTest, AStartDraggedPastTheEndOrBeforeZeroKeepsTheEnd)
{
    struct Case
    {
        int toX;
        double start, duration;
    } cases[] = {{600, 3.9, 0.1}, {-300, 0.0, 4.0}, {100, 1.0, 3.0}};
    // The start dragged to 600 pixels (6 s) passes the end at 4 s and stops 0.1 s before it.
    // Dragged to −300 it stops at 0 with the end still at 4 s. Dragged to 100 pixels it gives 1 s
    // and 3 s.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.toX);
        db->newMemoryDb();
        makeShow();
        addCue(2.0, 2.0);
        open();
        drag({200, 150}, {{c.toX, 150}});
        EXPECT_NEAR(number("SELECT CueTime FROM GlimraCues"), c.start, 1e-4);
        EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues"), c.duration, 1e-4);
    }
    // An end dragged before the start stops at 0.1 s.
    drag({400, 150}, {{0, 150}});
    // After the last case the cue runs from 1 s to 4 s, with its end at x 400. Dragging that end
    // to 0 leaves the minimum 0.1 s.
    EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues"), 0.1, 1e-4);
}

TEST_F(WaveEditorGestureTest, TrimsCannotCross)
{
    makeShow();
    // TrimEnd counts back from the track's end, so 55 puts the end trim at 60 − 55 = 5 s.
    db->execDML("UPDATE LightShows SET TrimEnd=55 WHERE LightShowID=" + juce::String(show));
    auto& e = open();
    // Dragging the start trim to 9 s stops it at 5 s, where the end trim lies, leaving 60 − 55 − 5
    // = 0 s between them.
    drag({2, 60}, {{900, 60}});
    EXPECT_NEAR(e.getTrimStart(), 5.0, 1e-4);
    EXPECT_NEAR(number("SELECT TrimStart FROM LightShows"), 5.0, 1e-4);
    EXPECT_GE(e.getTotalLength() - e.getTrimEnd() - e.getTrimStart(), 0.0);
}

TEST_F(WaveEditorGestureTest, ABandSelectsWhatItTouchesAndShiftAdds)
{
    makeShow();
    const int timed = addCue(2.0, 2.0);
    const int instant = addCue(6.0, 0.0);
    // At 120 BPM four beats of 0.5 s put the count-ins at 5.5, 6.0, 6.5 and 7.0 s, ending on the
    // memo.
    const int memo = addMemo(7.5, 1.0, "Verse", 4); // count-ins at 5.5..7.5
    auto& e = open();
    auto selectedIds = [&]
    {
        std::vector<int> ids;
        for (auto* obj : e.getObjects().getList())
        {
            if (obj->selected)
                ids.push_back(obj->rowId);
        }
        return ids;
    };
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier | left.getRawFlags());

    drag({300, 225}, {}); // the timed cue
    // A band over the memo and the count-ins' start times: only the memo. Empty
    // space clears what was selected before.
    e.mouseDown(event(500, 60, left));
    // A press on empty space enters band mode and clears the earlier selection at once, not only
    // at release.
    EXPECT_EQ(e.getMouseMode(), Mode::band);
    EXPECT_TRUE(selectedIds().empty());
    e.mouseDrag(event(900, 230, left));
    paint();
    e.mouseUp(event(900, 230, left));
    // The band covers x 500..900 and y 60..230. It takes the memo's box (x 750..850, y 108..132).
    // It misses the instant cue's label at y 0..24 and the timed cue, which ends at x 400. The
    // count-ins start inside it but are not selected.
    EXPECT_EQ(selectedIds(), std::vector<int>{memo});

    // Dragged leftwards and upwards with Shift, over the instant cue's label: added.
    drag({700, 30}, {{450, 2}}, shift);
    // Dragged leftwards and upwards, the band still covers x 450..700 and y 2..30. It touches the
    // instant cue's label at x 600, and ids come back in list order.
    EXPECT_EQ(selectedIds(), (std::vector<int>{instant, memo}));
    EXPECT_EQ(e.getObjects().getSelection().size(), 2u);

    // A click on nothing without Shift clears everything, also for the next reload.
    drag({500, 60}, {});
    // A plain click on empty space clears the selection, and the reload below restores that empty
    // selection instead of the old one.
    EXPECT_TRUE(selectedIds().empty());
    timelinePanel->refresh();
    EXPECT_TRUE(selectedIds().empty());
    juce::ignoreUnused(timed);
}

TEST_F(WaveEditorGestureTest, CountInsAnswerNoClickAndNoBand)
{
    makeShow();
    addMemo(7.0, 1.0, "Verse", 4); // count-ins from 5 s to 7 s, never drawn
    auto& e = open();
    // The count-ins' start lines lie at 500, 550, 600, 650; their boxes were never drawn.
    for (int x : {500, 550, 600, 650})
    {
        // At 100 pixels per second the beats' start lines lie at x 500..650. A press there starts
        // a band, because count-ins cannot be grabbed.
        e.mouseDown(event(x, 0));
        EXPECT_EQ(e.getMouseMode(), Mode::band) << x;
        e.mouseUp(event(x, 0));
    }
    // The band covers x 480..690 and the full height. It stops short of the memo at x 700, so
    // nothing is selected.
    drag({0 + 480, 0}, {{690, 239}});
    for (auto* obj : e.getObjects().getList())
        EXPECT_FALSE(obj->selected) << obj->getType();
}

TEST_F(WaveEditorGestureTest, APresetDroppedOnAnInstantCueOfABankWithOffMakesAFourSecondCue)
{
    makeShow();
    const int instant = addCue(6.0, 0.0, "Back", "Amber");
    auto& e = open();
    choosePreset("Front", "Blue", true);
    // The drop point is x 600, y 5, inside the instant cue's label at 6 s.
    ASSERT_TRUE(e.isInterestedInDragSource(presetDrag(600, 5)));
    e.itemDragMove(presetDrag(600, 5));
    e.itemDropped(presetDrag(600, 5));
    // A drop on a cue replaces its bank and preset in the same row. Because the chosen bank has
    // "Off" the instant cue becomes 4 s long, and it is the only object selected afterwards.
    EXPECT_EQ(text("SELECT BankName || ' | ' || PresetName FROM GlimraCues"), "Front | Blue");
    EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues"), 4.0, 1e-4);
    EXPECT_EQ(e.getObjects().getSelection().size(), 1u);
    EXPECT_EQ(e.getObjects().getSelection()[0]->rowId, instant);

    // Dropped on empty space: a new cue at the drop time, 4 s with "Off", instant without.
    e.itemDragMove(presetDrag(200, 150));
    // A drop on empty space at x 200 creates a cue at 2 s, 4 s long because the bank has "Off".
    e.itemDropped(presetDrag(200, 150));
    EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues WHERE CueTime=2"), 4.0, 1e-4);
    choosePreset("Strobe", "Fast", false);
    // itemDropped works here without a preceding itemDragMove. The bank chosen now has no "Off",
    // so the cue at 3 s stays instant.
    e.itemDropped(presetDrag(300, 150));
    EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues WHERE CueTime=3"), 0.0, 1e-4);
    EXPECT_EQ(count("GlimraCues"), 3);

    // Nothing chosen in the song editor: nothing happens; a locked editor takes no drag.
    choosePreset({}, {}, false);
    // An empty bank and preset mean nothing is chosen, so the drop creates nothing.
    e.itemDropped(presetDrag(400, 150));
    EXPECT_EQ(count("GlimraCues"), 3);
    // Once locked, the editor refuses the preset drag. A description other than the preset drag is
    // refused as well.
    e.setLocked(true);
    EXPECT_FALSE(e.isInterestedInDragSource(presetDrag(400, 150)));
    EXPECT_FALSE(e.isInterestedInDragSource({juce::var("Song"), nullptr, {400, 150}}));
}

TEST_F(WaveEditorGestureTest, APresetChangeOnSeveralCuesIsOneUndoStepAndChecksOff)
{
    makeShow();
    addCue(1.0, 0.0, "Back", "Amber");
    addCue(2.0, 2.0, "Back", "Amber");
    auto& e = open();
    for (auto* obj : e.getObjects().getList())
        e.getObjects().select(obj, true);
    db->clearUndoStack();

    // A bank without "Off": the timed cue can no longer end and is marked invalid.
    e.changeSelectedPreset("Strobe", "Fast", false);
    // Both cues change in one undo step named "Change Preset".
    EXPECT_EQ(topUndo(), "Change Preset");
    EXPECT_EQ(text("SELECT GROUP_CONCAT(PresetName) FROM GlimraCues"), "Fast,Fast");
    for (auto* obj : e.getObjects().getList())
        EXPECT_EQ(obj->valid, obj->duration == 0.0);

    // A bank without "Off" leaves the timed cue invalid and the instant one valid. The single undo
    // restores both presets.
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(text("SELECT GROUP_CONCAT(PresetName) FROM GlimraCues"), "Amber,Amber");
}

TEST_F(WaveEditorGestureTest, AGestureCutShortStoresNothingAndLeavesNoGroupOpen)
{
    struct Case
    {
        const char* name;
        bool copy;
        std::function<void(WaveEditorGestureTest&)> interrupt;
    };
    // Each case presses on the timed cue's bar and drags 100 pixels, as a move or, with Ctrl, as a
    // copy. It then interrupts the gesture by an undo with a reload, a reload, loading no
    // lightshow (−1), hiding the editor, or moving focus to an unrelated component.
    const Case cases[] = {
        {"undo and reload during a move", false,
         [](WaveEditorGestureTest& t)
         {
             t.db->undo();
             t.timelinePanel->refresh();
         }},
        {"reload during a copy", true,
         [](WaveEditorGestureTest& t) { t.timelinePanel->refresh(); }},
        {"another song loaded during a copy", true,
         [](WaveEditorGestureTest& t) { t.timelinePanel->loadLightShow(-1); }},
        {"editor hidden during a move", false,
         [](WaveEditorGestureTest& t) { t.editor().setVisible(false); }},
        {"focus taken by a box during a copy", true,
         [](WaveEditorGestureTest& t)
         {
             // The box is never added to any parent, so focus moves outside the editor's
             // hierarchy.
             juce::Component box; // a top-level component of its own
             t.editor().focusMovedTo(&box);
         }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        db->newMemoryDb();
        makeShow();
        addCue(2.0, 2.0);
        addMemo(7.5, 1.0, "Verse");
        auto& e = open();
        // Gives the stack an earlier step, so the interrupting undo in the first case has
        // something to undo.
        db->execDML("UPDATE ShowMemos SET ShortName='Chorus'"); // something to undo
        const auto mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                             (c.copy ? juce::ModifierKeys::ctrlModifier : 0));
        e.mouseDown(event(300, 225, mods));
        e.mouseDrag(event(400, 225, mods));
        c.interrupt(*this);
        // The rest of the gesture finds nothing to work on.
        e.mouseDrag(event(500, 225, mods));
        // The rest of the gesture must not resume, copy or store the move, and the mode returns to
        // none.
        e.mouseUp(event(500, 225, mods));
        paint();
        EXPECT_EQ(e.getMouseMode(), Mode::none);
        EXPECT_EQ(count("GlimraCues"), 1);
        EXPECT_NEAR(number("SELECT CueTime FROM GlimraCues"), 2.0, 1e-4);
        // No group was left open: the next edit is an undo step of its own.
        db->execDML("UPDATE ShowMemos SET ShortName='Bridge'");
        // If the interrupted gesture had left an undo group open, this edit could be merged into
        // it. Undoing once must remove exactly the "Bridge" name.
        ASSERT_TRUE(db->undo());
        EXPECT_NE(text("SELECT ShortName FROM ShowMemos"), "Bridge");
        // The in-memory objects are back at their stored times too, with cues at 2 s and the memo
        // at 7.5 s.
        for (auto* obj : e.getObjects().getList())
            EXPECT_NEAR(obj->startTime, obj->getType() == TimelineObj::cueKind ? 2.0 : 7.5, 1e-4);
    }
}

TEST_F(WaveEditorGestureTest, DoubleClickOnAMemoEditsItAndNeverStoresAChunkDeletedMeanwhile)
{
    makeShow();
    // A count-in of −1 must appear in the dialog as the count-in "off" choice.
    const int memo = addMemo(7.5, 1.0, "Verse", -1); // a lyrics import's count-in
    MidiEventModel intro, outro;
    intro.createMidiEvent("Keys", "Intro");
    outro.createMidiEvent("Keys", "Outro");
    auto& e = open();

    // Answers every field of the memo form, naming the chunks by their "group: name" labels.
    dialogs.recorder.pushForm({{"Name", "Chorus"},
                               {"Memo", "All together\nnow"},
                               {"Count-In (beats)", "2"},
                               {"MIDI chunk sent at start", "Keys: Intro"},
                               {"MIDI chunk sent at end", "Keys: Outro"}});
    // The end chunk goes while the dialog is open.
    dialogs.recorder.onRequest = [&](const DialogRequest& r)
    {
        // Deletes the end chunk while the form is open. The memo must then store no end chunk
        // instead of the deleted one's id.
        if (r.kind == DialogKind::form)
            outro.deleteMidiEvent();
    };
    // The press and release come first, as in a real double-click, and neither must move the memo.
    e.mouseDown(event(800, 120));
    e.mouseUp(event(800, 120));
    e.mouseDoubleClick(event(800, 120, {}, 2));
    dialogs.recorder.onRequest = nullptr;

    ASSERT_FALSE(dialogs.requests().empty());
    const auto& request = dialogs.requests().back();
    EXPECT_EQ(request.text, "Edit the memo:");
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.form.getChoice("Count-In (beats)"), MidiEventSelector::countInOffItem);
    const juce::String row = " FROM ShowMemos WHERE ShowMemoID=" + juce::String(memo);
    EXPECT_EQ(text("SELECT ShortName" + row), "Chorus");
    EXPECT_EQ(text("SELECT Memo" + row), "All together\nnow");
    EXPECT_EQ(number("SELECT CountIn" + row), 2);
    EXPECT_EQ(number("SELECT StartMidiEventID" + row), intro.getRecordId());
    EXPECT_EQ(text("SELECT IFNULL(EndMidiEventID,'none')" + row), "none");
    EXPECT_EQ(topUndo(), "Edit Memo");
    EXPECT_NEAR(number("SELECT MemoTime" + row), 7.5, 1e-4); // the double-click moved nothing

    // Cancel changes nothing; a locked editor shows no dialog; elsewhere the playhead moves.
    paint();
    // Counts requests before the cancelled dialog. The locked double-click after it must add none,
    // so the total grows by exactly one.
    const auto asked = dialogs.requests().size();
    // The second argument selects the answer that, as the next check shows, leaves the short name
    // unchanged.
    dialogs.recorder.pushForm({{"Name", "Bridge"}}, 1);
    e.mouseDoubleClick(event(800, 120, {}, 2));
    EXPECT_EQ(text("SELECT ShortName" + row), "Chorus");
    e.setLocked(true);
    e.mouseDoubleClick(event(800, 120, {}, 2));
    EXPECT_EQ(dialogs.requests().size(), asked + 1);
    // Outside any object, a double-click moves the playhead to the clicked time: 450 pixels is 4.5
    // s.
    e.mouseDoubleClick(event(450, 60, {}, 2));
    EXPECT_NEAR(e.getPlayheadTime(), 4.5, 1e-3);
}

// The player's output device source returns null, which stands for no device. While the editor is
// unlocked, every playhead scrub must show the "Audio preferences not set up" message once per
// gesture, not once per drag event.
TEST_F(WaveEditorGestureTest, AScrubWithoutAnOutputDeviceTellsTheUserOncePerGesture)
{
    makeShow();
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(songFile().getFullPathName()));
    player.setOutputDeviceSource([] { return (juce::AudioIODevice*)nullptr; });
    // The global filePlayer lets the editor reach this player. It is cleared at the end, after the
    // panel is destroyed, while the local player still exists.
    filePlayer = &player;
    auto& e = open();
    auto messages = [&]
    {
        return std::count_if(dialogs.requests().begin(), dialogs.requests().end(),
                             [](const DialogRequest& r)
                             { return r.title == "Audio preferences not set up"; });
    };
    // The playhead stands at 0 under the trim marker: grabbed while locked, it
    // moves silently.
    e.setLocked(true);
    // When locked, a press at x 0 grabs the playhead rather than the trim marker. The scrub moves
    // it to 3 s without any message.
    drag({0, 60}, {{100, 60}, {200, 60}, {300, 60}});
    EXPECT_EQ(messages(), 0);
    EXPECT_NEAR(e.getPlayheadTime(), 3.0, 1e-3);
    e.setLocked(false);
    paint();
    // Unlocked, a press at x 300 grabs the playhead at 3 s. Each of the two gestures adds one
    // message, and the player ends at 8 s without playing.
    drag({300, 60}, {{400, 60}, {500, 60}, {600, 60}});
    EXPECT_EQ(messages(), 1);
    drag({600, 60}, {{700, 60}, {800, 60}});
    EXPECT_EQ(messages(), 2);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(player.getCurrentTime(), 8.0, 1e-2);
    EXPECT_FALSE(e.isDraggingPlayhead());

    // With a device (none is checked without a source) the track plays while the
    // playhead is dragged and stops at the release, where the playhead was let go.
    player.setOutputDeviceSource({});
    // An empty source means no device check, so the drag plays the track and the release stops it
    // at 8.5 s.
    paint();
    e.mouseDown(event(800, 60));
    e.mouseDrag(event(850, 60));
    EXPECT_TRUE(player.isPlaying());
    e.mouseUp(event(850, 60));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(player.getCurrentTime(), 8.5, 1e-2);
    // The panel is destroyed and the global cleared while the local player still exists.
    timelinePanel.reset();
    filePlayer = nullptr;
}

TEST_F(WaveEditorGestureTest, TheRightButtonEditsAnObjectInATwoSecondViewAndRestoresTheView)
{
    makeShow();
    addCue(2.0, 2.0);
    auto& e = open();
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // A right press on the end line at 4 s opens a solo view 2 s wide around it, from 3 to 5 s, so
    // 1000 pixels now span 2 s.
    e.mouseDown(event(400, 150, right)); // the cue's end
    EXPECT_EQ(e.getMouseMode(), Mode::resizeEnd);
    EXPECT_TRUE(e.isSoloView());
    EXPECT_NEAR(e.getViewStart(), 3.0, 1e-6);
    EXPECT_NEAR(e.getViewLength(), 2.0, 1e-6);
    paint();
    // 100 pixels are now 0.2 s.
    e.mouseDrag(event(500, 150, right));
    // The 100 pixel drag is now 0.2 s, so the end moves to 4.2 s and the duration becomes 2.2 s.
    // The release returns to the 0 to 10 s view.
    e.mouseUp(event(500, 150, right));
    EXPECT_FALSE(e.isSoloView());
    EXPECT_NEAR(e.getViewStart(), 0.0, 1e-6);
    EXPECT_NEAR(e.getViewLength(), 10.0, 1e-6);
    EXPECT_NEAR(number("SELECT CueDuration FROM GlimraCues"), 2.2, 1e-4);
}

TEST_F(WaveEditorGestureTest, ALockedEditorOnlyMovesThePlayheadAndTheView)
{
    makeShow();
    addCue(2.0, 2.0);
    addMemo(7.5, 1.0, "Verse");
    auto& e = open();
    e.setLocked(true);
    paint();
    // The points are the timed bar, the start line, the end line, the fade-in handle, the memo and
    // empty space. While locked, none of them starts a mode, selects or stores anything.
    for (auto p :
         {juce::Point<int>(300, 225), {200, 150}, {400, 150}, {205, 210}, {800, 120}, {500, 60}})
    {
        e.mouseDown(event(p.x, p.y));
        EXPECT_EQ(e.getMouseMode(), Mode::none) << p.toString();
        e.mouseDrag(event(p.x + 100, p.y));
        e.mouseUp(event(p.x + 100, p.y));
    }
    // No press stored anything, so there is no undo step at all.
    EXPECT_EQ(db->undo(), false);
    for (auto* obj : e.getObjects().getList())
        EXPECT_FALSE(obj->selected);

    // The overview strip: window 0..166 of 1000 pixels (10 s of 60); pan by 100 pixels = 6 s.
    const int strip = e.getWaveHeight() + 10;
    // Sixty seconds on 1000 pixels makes the view window 0..166 pixels, and each pixel is 0.06 s.
    // Dragging inside the window by 100 pixels pans 6 s, keeping the 10 s length.
    drag({80, strip}, {{180, strip}});
    EXPECT_NEAR(e.getViewStart(), 6.0, 1e-3);
    EXPECT_NEAR(e.getViewLength(), 10.0, 1e-6);
    paint();
    // The window now spans 6..16 s, with its right edge at 266 pixels. Dragging that edge to 500
    // pixels puts the view's end at 30 s, leaving 24 s of view length.
    drag({266, strip}, {{500, strip}}); // right edge of the window at 266
    EXPECT_NEAR(e.getViewEnd(), 30.0, 1e-3);
    EXPECT_NEAR(e.getViewLength(), 24.0, 1e-3);
}

// Random gestures mixed with reloads, undo, redo, song changes, drops, dialogs and
// hiding: nothing may crash (also under AddressSanitizer), every object stays
// inside the track, and no undo group is ever left open.
TEST_F(WaveEditorGestureTest, RandomGesturesAndReloadsNeverCrashOrLeaveAGroupOpen)
{
    // Twelve cues lie 0.8 s apart, every third one instant, plus four memos with count-ins of 0 to
    // 3. A MIDI chunk gives the memo dialog a chunk to offer.
    makeShow();
    for (int i = 0; i < 12; ++i)
        addCue(0.5 + i * 0.8, i % 3 == 0 ? 0.0 : 1.5);
    for (int i = 0; i < 4; ++i)
        addMemo(1.0 + i * 2.2, 1.2, "Memo " + juce::String(i), i);
    MidiEventModel chunk;
    chunk.createMidiEvent("Keys", "Intro");
    auto& e = open();
    choosePreset("Front", "Blue", true);

    // A fixed seed makes a failing step repeat exactly.
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    // Points fall between −50 and 1049 across and −5 and 304 down, so some land outside the
    // editor.
    auto point = [&] { return juce::Point<int>(pick(1100) - 50, pick(310) - 5); };
    const int steps = 3000;
    for (int step = 0; step < steps; ++step)
    {
        SCOPED_TRACE(step);
        const auto p = point();
        // Shift and Ctrl each come one time in four; one time in eight both are replaced by the
        // right button alone.
        int flags = juce::ModifierKeys::leftButtonModifier;
        if (pick(4) == 0)
            flags |= juce::ModifierKeys::shiftModifier;
        if (pick(4) == 0)
            flags |= juce::ModifierKeys::ctrlModifier;
        if (pick(8) == 0)
            flags = juce::ModifierKeys::rightButtonModifier;
        const juce::ModifierKeys mods(flags);
        // Of 16 outcomes, 3 are presses, 4 drags and 2 releases. The rest are a reload, an undo or
        // redo, a song change or hiding, a move, a double-click, a preset drop or exit, and a lock
        // or preset change.
        switch (pick(16))
        {
        case 0:
        case 1:
        case 2:
            e.mouseDown(event(p.x, p.y, mods));
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            e.mouseDrag(event(p.x, p.y, mods));
            break;
        case 7:
        case 8:
            e.mouseUp(event(p.x, p.y, mods));
            break;
        case 9:
            timelinePanel->refresh();
            break;
        case 10:
            // Undo and redo change rows behind the editor's back, so the panel is reloaded only
            // when either one did something.
            if (pick(2) == 0 ? db->undo() : db->redo())
                timelinePanel->refresh();
            break;
        case 11:
            // One time in six the lightshow is reloaded, with one chance in three of loading none
            // (−1). Otherwise the editor's visibility is toggled.
            if (pick(6) == 0)
                timelinePanel->loadLightShow(pick(3) == 0 ? -1 : show);
            else
                e.setVisible(!e.isVisible());
            break;
        case 12:
            e.mouseMove(event(p.x, p.y));
            break;
        case 13:
            if (pick(2) == 0)
                dialogs.recorder.pushForm({{"Name", "N" + juce::String(step)}}, pick(2));
            e.mouseDoubleClick(event(p.x, p.y, {}, 2));
            break;
        case 14:
            if (e.isInterestedInDragSource(presetDrag(p.x, p.y)))
            {
                e.itemDragMove(presetDrag(p.x, p.y));
                if (pick(2) == 0)
                    e.itemDropped(presetDrag(p.x, p.y));
                else
                    e.itemDragExit(presetDrag(p.x, p.y));
            }
            break;
        case 15:
            if (pick(2) == 0)
                e.setLocked(!e.isLocked());
            else
                e.changeSelectedPreset("Back", "Amber", pick(2) == 0);
            break;
        }
        // Painting only one step in three leaves stale positions at times, so hit tests also run
        // on outdated layout.
        if (pick(3) == 0)
            paint();
        for (auto* obj : e.getObjects().getList())
        {
            ASSERT_TRUE(std::isfinite(obj->startTime) && std::isfinite(obj->duration));
            // Count-ins may start before 0 s because they precede their memo, hence the looser
            // floor of −60 s for them.
            ASSERT_GE(obj->startTime, obj->getType() == TimelineObj::countInKind ? -60.0 : 0.0);
            ASSERT_LE(obj->startTime, e.getTotalLength() + 1e-6);
        }
        // The start and end trims together must never exceed the track.
        ASSERT_LE(e.getTrimStart() + e.getTrimEnd(), e.getTotalLength() + 1e-6);
    }
    // A final release ends any gesture still in progress before the undo check.
    e.mouseUp(event(0, 0));
    // No group left open: a lone edit is undone on its own.
    const int memos = count("ShowMemos");
    // A lone insert must be undone on its own, which holds only if no undo group was left open.
    db->execDML("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo) "
                "VALUES(" +
                juce::String(show) + ",1,1,'Last','')");
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(count("ShowMemos"), memos);
    // The recorder must have logged no mistakes over the whole run.
    EXPECT_TRUE(dialogs.recorder.mistakes.isEmpty())
        << dialogs.recorder.mistakes.joinIntoString("\n");
}

// Pictures for a person to look at: a move drag (the solo view too) and a
// rubber band in the middle of their gestures.
TEST_F(WaveEditorGestureTest, ScreenshotsDuringADragAndARubberBand)
{
    // Seven cues with different banks and two memos, the verse with a count-in of 2, fill the 10 s
    // view.
    makeShow();
    struct Cue
    {
        double time, duration;
        const char* bank;
        const char* preset;
    } cues[] = {{0.5, 3.0, "Front Wash", "Warm White"}, {1.0, 0.0, "Specials", "Spot Left"},
                {2.0, 4.0, "Back Light", "Amber"},      {4.5, 0.0, "Specials", "Mirror Ball"},
                {5.0, 2.5, "Strobe", "Fast"},           {6.5, 3.0, "Front Wash", "Sunset"},
                {8.0, 0.0, "Specials", "Spot Right"}};
    for (auto& c : cues)
        addCue(c.time, c.duration, c.bank, c.preset);
    addMemo(3.0, 2.5, "Verse 1", 2);
    addMemo(7.2, 2.0, "Chorus");
    auto& e = open();
    // Waits up to 500 slices of 10 ms for the waveform so the pictures show it.
    for (int i = 0; i < 500 && !e.getThumbnail().isFullyLoaded(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    auto save = [&](const juce::String& name)
    {
        auto image = timelinePanel->createComponentSnapshot(timelinePanel->getLocalBounds());
        auto file = screenshotFolder().getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    };

    // The amber cue and the verse move 0.8 s to the right.
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // Shift is held throughout the move so the press on the verse keeps the amber cue selected.
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier |
                                          juce::ModifierKeys::leftButtonModifier);
    paint();
    TimelineObj* amber = nullptr;
    for (auto* obj : e.getObjects().getList())
        if (obj->presetName == "Amber")
            amber = obj;
    ASSERT_NE(amber, nullptr);
    // The press height is the middle of the amber cue's box as last painted, so it stays right
    // whichever lane the cue took.
    const int ay = (int)(amber->boxTop + amber->boxBottom) / 2;
    // A click at x 450 (4.5 s) inside the amber cue, which runs from 2 to 6 s, selects it alone.
    e.mouseDown(event(450, ay, left));
    e.mouseUp(event(450, ay, left));
    // The verse runs from 3 to 5.5 s (x 300..550). A Shift press at x 380 adds it and starts
    // moving both objects.
    e.mouseDown(event(380, 120, shift));
    ASSERT_EQ(e.getMouseMode(), Mode::move);
    // Drags in 10 pixel steps up to 460, 80 pixels in all, which is 0.8 s.
    for (int x = 390; x <= 460; x += 10)
        e.mouseDrag(event(x, 120, shift));
    // The snapshot is taken before the release, so it shows the gesture in progress.
    save("gestures-move-drag");
    e.mouseUp(event(460, 120, shift));

    // A band from the lower right to the upper left over the strobe and the chorus.
    paint();
    // The press must land on empty space, or it would grab an object instead of starting a band.
    e.mouseDown(event(900, 180, left));
    ASSERT_EQ(e.getMouseMode(), Mode::band);
    e.mouseDrag(event(640, 100, left));
    save("gestures-rubber-band");
    e.mouseUp(event(640, 100, left));

    // The right button on the sunset cue's end: that cue alone, 2 s around its end.
    paint();
    // The sunset cue runs from 6.5 to 9.5 s, so its end line is at x 950. A right press there
    // opens the solo view around that end.
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    e.mouseDown(event(950, 150, right));
    ASSERT_TRUE(e.isSoloView());
    e.mouseDrag(event(1000, 150, right));
    save("gestures-solo-end");
    e.mouseUp(event(1000, 150, right));

    // The memo dialog of a double-click on the verse, as the real window shows it.
    paint();
    // The empty form with answer 1 only lets the double-click's request be recorded, so it can be
    // photographed below.
    dialogs.recorder.pushForm({}, 1);
    e.mouseDoubleClick(event(420, 120, {}, 2));
    ASSERT_EQ(dialogs.requests().back().kind, DialogKind::form);
    // The form is drawn with the application's look and feel. The default is reset to nullptr
    // before `look` goes out of scope, so it never points at a destroyed object.
    GlimraLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    {
        NativeForm window(dialogs.requests().back());
        auto image = window.createComponentSnapshot(window.getLocalBounds());
        auto file = screenshotFolder().getChildFile("gestures-memo-dialog.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(WaveEditorGestureTest, ThePointerShowsWhatAPressWouldGrab)
{
    makeShow();
    addCue(2.0, 2.0);
    addMemo(7.5, 1.0, "Verse");
    auto& e = open();
    const int strip = e.getWaveHeight() + 10;
    // The view window in the strip spans x 0..166. Its left edge shows a left-resize pointer, its
    // right edge near 160 a right-resize pointer, its inside a hand when locked, and outside it a
    // normal pointer. At x 3 a press grabs the trim start when unlocked and the playhead when
    // locked. The fade handle shows a resize pointer, the end line and the objects a hand, and a
    // locked memo or empty space a normal pointer.
    struct Case
    {
        int x, y;
        bool locked;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] = {
        {5, strip, false, juce::MouseCursor::LeftEdgeResizeCursor},
        {160, strip, false, juce::MouseCursor::RightEdgeResizeCursor},
        {80, strip, true, juce::MouseCursor::DraggingHandCursor},
        {600, strip, false, juce::MouseCursor::NormalCursor},
        {3, 60, false, juce::MouseCursor::LeftRightResizeCursor}, // trim start
        {3, 60, true, juce::MouseCursor::DraggingHandCursor},     // the playhead at 0
        {205, 210, false, juce::MouseCursor::LeftRightResizeCursor},
        {395, 150, false, juce::MouseCursor::DraggingHandCursor},
        {300, 225, false, juce::MouseCursor::DraggingHandCursor},
        {800, 120, false, juce::MouseCursor::DraggingHandCursor},
        {800, 120, true, juce::MouseCursor::NormalCursor},
        {500, 60, false, juce::MouseCursor::NormalCursor},
    };
    for (auto& c : cases)
    {
        e.setLocked(c.locked);
        // The cursor is chosen on mouse movement alone, so each case checks it right after a move.
        e.mouseMove(event(c.x, c.y, {}));
        EXPECT_TRUE(e.getMouseCursor() == juce::MouseCursor(c.cursor))
            << c.x << "," << c.y << (c.locked ? " locked" : "");
    }
}

TEST_F(WaveEditorGestureTest, ATrimDragOverWhichAnotherSongLoadsWritesNothing)
{
    makeShow();
    const int first = show;
    const int second = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                                     juce::String(track) + ",'Second',120)");
    auto& e = open();
    // The press at x 2 lands on the start trim marker, and a 300 pixel drag would put the trim at
    // 3 s.
    e.mouseDown(event(2, 60));
    e.mouseDrag(event(302, 60));
    ASSERT_EQ(e.getMouseMode(), Mode::trimStart);
    // Loading another lightshow in the middle of the gesture must end it. Neither lightshow's trim
    // is written, and the editor's trim stays at 0.
    timelinePanel->loadLightShow(second); // a remote "next song"
    e.mouseDrag(event(402, 60));
    e.mouseUp(event(402, 60));
    EXPECT_EQ(e.getMouseMode(), Mode::none);
    EXPECT_NEAR(e.getTrimStart(), 0.0, 1e-6);
    for (int id : {first, second})
        EXPECT_NEAR(
            number("SELECT TrimStart FROM LightShows WHERE LightShowID=" + juce::String(id)), 0.0,
            1e-6);
}

TEST_F(WaveEditorGestureTest, ACueTakenInHandShowsItsPresetInTheListsButABandOrAReloadDoesNot)
{
    juce::StringArray shown;
    // The static hook is saved and put back at the end, so later tests see the original hook.
    const auto saved = WaveEditor::cueTakenInHand;
    WaveEditor::cueTakenInHand = [&](const juce::String& bank, const juce::String& preset)
    { shown.add(bank + "|" + preset); };

    makeShow();
    addCue(2.0, 2.0, "Front", "Blue");
    addCue(6.0, 0.0, "Back", "Red");
    addMemo(7.5, 1.0, "Verse");
    auto& e = open();
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    drag({300, 225}, {});              // the timed cue
    drag({800, 120}, {});              // the memo
    drag({700, 30}, {{450, 2}}, left); // a band over the instant cue
    // The reload restores the band's selection, but restoring does not count as taking a cue in
    // hand.
    timelinePanel->refresh();          // selects the band's cue again
    // Only the press on the timed cue reported its preset, once. The memo press, the band and the
    // reload reported nothing.
    EXPECT_EQ(shown, juce::StringArray({"Front|Blue"}));

    WaveEditor::cueTakenInHand = saved;
}
