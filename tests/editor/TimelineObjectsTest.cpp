/*
 * Tests the timeline's object list without a window. It covers count-in beats generated ahead of a
 * memo, the lane each cue takes when bars or labels overlap, and hit testing of labels, lines,
 * fade handles and rubber bands. It also covers selection restored after a reload by record id,
 * clamping of broken times, and saving cues and memos through the undoable database. Positions
 * such as startX and boxTop are only known after calcAllLanes or drawing, so most tests run one of
 * these first. The save tests use TimelineSaveTest, which builds an in-memory database with one
 * lightshow for each test.
 */
#include "editor/TimelineObjects.h"

#include "TestSupport.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "look/ColourScheme.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Builds a cue of light show 1 with row id 0, meaning it has never been stored, and with no
// fade-out. The arguments run light show, row id, start, duration, fade-in, fade-out, bank,
// preset, as the save test's stored row confirms.
std::unique_ptr<TimelineCue> cue(double start, double duration, const juce::String& bank = "B",
                                 const juce::String& preset = "P", double fadeIn = 0.0)
{
    return std::make_unique<TimelineCue>(1, 0, start, duration, fadeIn, 0.0, bank, preset);
}

// Builds a 4 s memo of light show 1 with row id 0, with the given start, short name, text and
// count-in.
std::unique_ptr<TimelineMemo> memo(double start, int countIn, const juce::String& text,
                                   const juce::String& name = "Verse")
{
    return std::make_unique<TimelineMemo>(1, 0, start, name, text, countIn, 0, 0, 4.0);
}

// Collects the lanes of cues only, in list order. Memos and count-ins are skipped, so the result
// lines up with the cues each test added.
std::vector<int> lanesOf(const TimelineObjects& objects)
{
    std::vector<int> lanes;
    for (auto* obj : objects.getList())
        if (obj->getType() == TimelineObj::cueKind)
            lanes.push_back(static_cast<TimelineCue*>(obj)->lane);
    return lanes;
}

// Draws every object into a picture of the given area height, as the editor's paint does.
void paintAll(TimelineObjects& objects, double viewStart, int areaHeight, bool summary = false)
{
    juce::Image image(juce::Image::ARGB, 1000, areaHeight + 50, true);
    juce::Graphics g(image);
    // The hit tests read startX, endX and the box edges after this call, so they rely on the
    // values that drawing records.
    for (auto* obj : objects.getList())
        obj->drawObj(g, viewStart, areaHeight, false, summary);
}
} // namespace

// At 120 BPM a beat lasts 60/120 = 0.5 s. Three beats ending on the memo at 10 s therefore start
// at 8.5, 9.0 and 9.5. Each beat's text counts down the remaining beats, each number followed by
// four spaces, then a blank line and the memo text. The three count-ins come before the memo in
// the list.
TEST(TimelineCountInTest, ThreeBeatsAtOneHundredTwentyEndOnTheMemoAndCountDown)
{
    TimelineObjects objects;
    objects.addMemo(memo(10.0, 3, "Sing now"), 120.0f);
    ASSERT_EQ(objects.size(), 4);
    const double starts[] = {8.5, 9.0, 9.5};
    const char* texts[] = {"3    2    1    \n\nSing now", "2    1    \n\nSing now",
                           "1    \n\nSing now"};
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_EQ(objects[k]->getType(), TimelineObj::countInKind);
        auto* beat = static_cast<TimelineCountIn*>(objects[k]);
        EXPECT_DOUBLE_EQ(beat->startTime, starts[k]);
        EXPECT_DOUBLE_EQ(beat->duration, 0.5);
        EXPECT_EQ(beat->countInText, texts[k]);
        EXPECT_EQ(beat->rowId, 0);
    }
    EXPECT_EQ(objects[3]->getType(), TimelineObj::memoKind);
}

TEST(TimelineCountInTest, AMemoWithoutTextCountsInWithItsShortName)
{
    // At 60 BPM one beat lasts 1 s, so the single beat starts at 3 s. The memo has no text, so its
    // short name is shown instead.
    auto beats = TimelineObjects::makeCountIns(*memo(4.0, 1, "", "Chorus"), 60.0f);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0]->countInText, "1    \n\nChorus");
    EXPECT_DOUBLE_EQ(beats[0]->startTime, 3.0);
}

TEST(TimelineCountInTest, DamagedTempoAndCountInFromTheLibraryStayWithinAPerformersRange)
{
    struct Case
    {
        float tempo;
        int countIn;
        size_t beats;
        double beatLength;
    };
    // The table gives the clamped outcomes. The count-in is capped at 8 beats. A tempo of 0 or
    // below gives 2 s beats (as at 30 BPM), and a huge tempo gives 0.2 s beats (as at 300 BPM). A
    // NaN tempo gives 0.5 s beats (as at 120 BPM), and a count-in of 0 or below gives no beats. In
    // every case with beats, the last beat ends on the memo at 100 s.
    const Case cases[] = {
        {120.0f, 1000000000, 8, 0.5}, {0.0f, 2, 2, 2.0},  {-50.0f, 1, 1, 2.0},
        {1.0e9f, 1, 1, 0.2},          {NAN, 1, 1, 0.5},   {120.0f, -1, 0, 0.0},
        {120.0f, 0, 0, 0.0},          {30.0f, 8, 8, 2.0},
    };
    for (auto& c : cases)
    {
        auto beats = TimelineObjects::makeCountIns(*memo(100.0, c.countIn, "x"), c.tempo);
        ASSERT_EQ(beats.size(), c.beats) << c.tempo << " " << c.countIn;
        if (!beats.empty())
        {
            EXPECT_NEAR(beats[0]->duration, c.beatLength, 1e-6) << c.tempo;
            EXPECT_NEAR(beats.back()->startTime + beats.back()->duration, 100.0, 1e-4);
        }
    }
}

namespace
{
// The lane rule spelled out step by step: raise the lane past each overlapping
// cue on the same lane, and repeat on a fresh copy of the list until a pass
// changes nothing. The editor's fast calculation must agree with it.
void literalCheckLane(TimelineCue& self, std::vector<TimelineObj*> objects, double viewStart)
{
    bool changed = false;
    for (auto* obj : objects)
    {
        if (obj == &self || obj->getType() != TimelineObj::cueKind)
            continue;
        auto& other = static_cast<TimelineCue&>(*obj);
        // Two instant cues on one lane are compared only with overlapsWith, and two timed cues
        // only with overlapsWith2. An instant cue and a timed cue never push each other to another
        // lane.
        if (self.duration == 0.0 && other.duration == 0.0 && self.lane == other.lane &&
            self.overlapsWith(viewStart, other))
        {
            self.lane = other.lane + 1;
            changed = true;
        }
        if (self.duration > 0.0 && other.duration > 0.0 && self.lane == other.lane &&
            self.overlapsWith2(viewStart, other))
        {
            self.lane = other.lane + 1;
            changed = true;
        }
    }
    // Runs again on the same copied list until a pass changes nothing. Each change only raises the
    // lane, and once it is above every other cue's lane no condition can match, so the recursion
    // ends.
    if (changed)
        literalCheckLane(self, objects, viewStart);
}
} // namespace

TEST(TimelineLaneTest, CuesTakeLanesByOverlapTouchingAndKind)
{
    // A view of 100 s over 1000 pixels: 10 pixels a second.
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> cues; // start, duration
        std::vector<int> lanes;
    };
    // With 10 pixels per second, a timed cue from 10 to 20 s ends at pixel 200, and a cue starting
    // at 20 s starts there too: touching on a pixel counts as overlap. A start at 20.1 s is pixel
    // 201, which is apart. In the chain, cues 10–20 and 22–32 do not overlap, so only neighbours
    // push each other. In these cases the earlier cue in the list ends up on the higher lane.
    const Case cases[] = {
        {"two instant cues at one time", {{10, 0}, {10, 0}}, {1, 0}},
        {"instant cues far apart", {{10, 0}, {60, 0}}, {0, 0}},
        {"an instant and a timed cue at one time", {{10, 0}, {10, 5}}, {0, 0}},
        {"timed cues touching on a pixel", {{10, 10}, {20, 10}}, {1, 0}},
        {"timed cues a pixel apart", {{10, 10}, {20.1, 10}}, {0, 0}},
        {"timed cues one inside the other", {{10, 30}, {15, 5}}, {1, 0}},
        {"three timed cues at one time", {{10, 10}, {10, 10}, {10, 10}}, {1, 2, 0}},
        {"a chain of three timed cues", {{10, 10}, {15, 10}, {22, 10}}, {1, 2, 0}},
    };
    for (auto& c : cases)
    {
        TimelineObjects objects;
        for (auto& [start, duration] : c.cues)
            objects.addCue(cue(start, duration, "Bank", "Preset"));
        objects.calcAllLanes(0.0, 100.0, 1000);
        EXPECT_EQ(lanesOf(objects), c.lanes) << c.what;
    }
}

TEST(TimelineLaneTest, FastLaneCalculationAgreesWithTheStepByStepRule)
{
    // A fixed seed makes a failing round repeat exactly. Round r places 5 + r cues at random
    // starts between 0 and 60 s, 40 % of them instant. Each cue also gets a random old lane from 0
    // to 2, so the calculation must not depend on lanes left from before.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> time(0.0, 60.0), length(0.0, 12.0);
    std::bernoulli_distribution instant(0.4);
    for (int round = 0; round < 40; ++round)
    {
        TimelineObjects fast, literal;
        const int count = 5 + round;
        for (int i = 0; i < count; ++i)
        {
            const double start = time(random), duration = instant(random) ? 0.0 : length(random);
            const int previousLane = (int)(random() % 3);
            fast.addCue(cue(start, duration, "Bank", "P" + juce::String(i))).lane = previousLane;
            literal.addCue(cue(start, duration, "Bank", "P" + juce::String(i))).lane = previousLane;
        }
        // Alternating view starts of 0 and 5 s shift every pixel position, since overlap is judged
        // in pixels.
        const double viewStart = round % 2 == 0 ? 0.0 : 5.0;
        // The second pass runs on the lanes the first pass left, so the fast calculation must give
        // the same result when repeated. For the literal side, each cue is reset to lane 0 and the
        // rule is applied to cues in list order, after setViewGeometry gives them the same pixel
        // scale.
        for (int pass = 0; pass < 2; ++pass)
        {
            fast.calcAllLanes(viewStart, 60.0, 1280);
            literal.setViewGeometry(viewStart, 60.0, 1280);
            for (auto* obj : literal.getList())
            {
                auto* c = static_cast<TimelineCue*>(obj);
                c->lane = 0;
                literalCheckLane(*c, literal.getList(), viewStart);
            }
            ASSERT_EQ(lanesOf(fast), lanesOf(literal)) << "round " << round << " pass " << pass;
        }
        // The cue's own operation gives the same lane as the whole calculation.
        auto* first = static_cast<TimelineCue*>(fast[0]);
        // Re-running checkLane on one cue after the full calculation must leave its lane
        // unchanged.
        const int lane = first->lane;
        first->checkLane(fast.getList(), viewStart);
        EXPECT_EQ(first->lane, lane);
    }
}

// A view from 0 to 10 s over 1000 pixels has 100 pixels per second. The instant cue at 0 s is at x
// 0, and its label spans 0 to text width + 10. With the view starting at 1 s the cue sits at x
// −100, and its label starts further left, so it is not pinned to the edge.
TEST(TimelineLaneTest, LabelOfAnInstantCueAtZeroStartsAtTheLeftEdgeOnlyWhenTheViewStartsThere)
{
    TimelineCue at0(1, 0, 0.0, 0.0, 0.0, 0.0, "Front", "Blue");
    at0.setViewGeometry(0.0, 10.0, 1000);
    at0.calcLabelExtent(0.0);
    EXPECT_EQ(at0.labelLeft, 0.0f);
    EXPECT_EQ(at0.labelRight, (float)(at0.getLabelTextWidth() + 10));

    at0.setViewGeometry(1.0, 10.0, 1000);
    at0.calcLabelExtent(1.0);
    EXPECT_LT(at0.labelLeft, -100.0f);
}

// The cue from 10 to 20 s covers pixels 100 to 200. The label answers for x 100..200 and y
// 170..194 inclusive. The start line answers for x 90..110 and the end line for x 191..209, and
// the table checks each boundary from both sides.
TEST(TimelineHitTest, BodyAndLinesOfATimedCueAnswerAtTheirEdges)
{
    TimelineObjects objects;
    auto& timed = objects.addCue(cue(10.0, 10.0)); // 100 .. 200 px
    objects.calcAllLanes(0.0, 100.0, 1000);
    paintAll(objects, 0.0, 200);
    ASSERT_EQ(timed.startX, 100);
    ASSERT_EQ(timed.endX, 200);
    // Lane 0 of the timed stack: 30 pixels above the bottom, 24 high.
    ASSERT_EQ(timed.boxTop, 170.0f);
    ASSERT_EQ(timed.boxBottom, 194.0f);

    struct Case
    {
        int x, y;
        bool label, start, end;
    };
    const Case cases[] = {
        {100, 170, true, true, false},   {200, 194, true, false, true},
        {99, 180, false, true, false},   {201, 180, false, false, true},
        {150, 169, false, false, false}, {150, 195, false, false, false},
        {90, 180, false, true, false},   {89, 180, false, false, false},
        {110, 180, true, true, false},   {111, 180, true, false, false},
        {190, 180, true, false, false},  {191, 180, true, false, true},
        {209, 180, false, false, true},  {210, 180, false, false, false},
    };
    for (auto& c : cases)
    {
        EXPECT_EQ(timed.isInLabel(c.x, c.y), c.label) << c.x << "," << c.y;
        EXPECT_EQ(timed.isOverStartLine(c.x), c.start) << c.x;
        EXPECT_EQ(timed.isOverEndLine(c.x), c.end) << c.x;
    }
}

TEST(TimelineHitTest, FadeHandlesWithoutFadeTimesCanStillBeGrabbed)
{
    TimelineObjects objects;
    auto& timed = objects.addCue(cue(10.0, 10.0));
    auto& instant = objects.addCue(cue(50.0, 0.0, "B", "P", 1.0)); // 10 px fade-in
    objects.calcAllLanes(0.0, 100.0, 1000);
    paintAll(objects, 0.0, 200);

    // The handle band of a timed cue is centred on the top of its bar.
    const int top = (int)timed.boxTop;
    // The fade-in band spans x 90..110 and y top−10..top+10, both ends included. The fade-out band
    // spans x 190..210.
    EXPECT_TRUE(timed.isInFadeIn(90, top - 10));
    EXPECT_TRUE(timed.isInFadeIn(110, top + 10));
    EXPECT_FALSE(timed.isInFadeIn(111, top));
    EXPECT_FALSE(timed.isInFadeIn(89, top));
    EXPECT_FALSE(timed.isInFadeIn(100, top + 11));
    EXPECT_TRUE(timed.isInFadeOut(190, top));
    EXPECT_TRUE(timed.isInFadeOut(210, top));
    EXPECT_FALSE(timed.isInFadeOut(211, top));

    // An instant cue's band is centred on the bottom of its label; its fade-in
    // handle reaches its fade width plus 10 pixels; it has no fade-out.
    const int bottom = (int)instant.boxBottom;
    // The instant cue at 50 s is at x 500, and its 1 s fade-in is 10 pixels. The handle therefore
    // reaches 500 + 10 + 10 = 520, and 521 misses.
    EXPECT_TRUE(instant.isInFadeIn(520, bottom + 10));
    EXPECT_FALSE(instant.isInFadeIn(521, bottom));
    EXPECT_FALSE(instant.isInFadeOut(500, bottom));

    // Memos and count-ins have no fade handles.
    TimelineMemo m(1, 0, 10.0, "M", "", 0, 0, 0, 10.0);
    // A memo needs only its view geometry set before it can be asked. Both fade queries answer
    // false.
    m.setViewGeometry(0.0, 100.0, 1000);
    EXPECT_FALSE(m.isInFadeIn(100, 100));
    EXPECT_FALSE(m.isInFadeOut(200, 100));
}

// The box spans x 100..200 and y 50..74. A band counts as meeting the box when its right or bottom
// edge (x + w, y + h) lands exactly on the box edge: 0 + 100 reaches x 100 and meets, while a
// width of 99 stops short. A band starting at 200,74 meets at the corner, while 201 and 75 miss.
TEST(TimelineHitTest, RubberBandMeetsABoxItTouchesContainsOrLiesIn)
{
    TimelineCountIn box(0.0, 0.0, "");
    box.labelLeft = 100.0f;
    box.labelRight = 200.0f;
    box.boxTop = 50.0f;
    box.boxBottom = 74.0f;
    struct Case
    {
        int x, y, w, h;
        bool meets;
    };
    const Case cases[] = {
        {0, 0, 100, 50, true},    {0, 0, 99, 50, false},   {200, 74, 10, 10, true},
        {201, 60, 10, 10, false}, {120, 55, 10, 10, true}, {0, 0, 500, 500, true},
        {150, 75, 10, 10, false}, {150, 0, 10, 49, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(box.intersectsWith(c.x, c.y, c.w, c.h), c.meets)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

TEST(TimelineObjectsTest, SelectionIsEmptiedBeforeTheObjectsGoAndComesBackByRecordId)
{
    TimelineObjects objects;
    auto& a = objects.addCue(std::make_unique<TimelineCue>(1, 7, 1.0, 0.0, 0.0, 0.0, "B", "P"));
    objects.addMemo(std::make_unique<TimelineMemo>(1, 7, 5.0, "M", "", 2, 0, 0, 3.0), 120.0f);
    auto* m = objects.findStored(TimelineObj::memoKind, 7);
    ASSERT_NE(m, nullptr);
    objects.select(&a, false);
    objects.select(m, true);
    // The count-in can be selected, but getSelectedIds reports only the cue and the memo, which
    // have rows.
    objects.select(objects[1], true); // a count-in: selectable, but not stored
    EXPECT_TRUE(a.selected);
    auto ids = objects.getSelectedIds();
    ASSERT_EQ(ids.size(), 2u);

    // The selection is emptied along with the objects, so no selected pointer outlives the
    // objects.
    objects.clear();
    EXPECT_TRUE(objects.getSelection().empty());
    EXPECT_TRUE(objects.isEmpty());

    // The reload brings the same rows back as new objects.
    objects.addCue(std::make_unique<TimelineCue>(1, 7, 1.0, 0.0, 0.0, 0.0, "B", "P"));
    objects.addCue(std::make_unique<TimelineCue>(1, 8, 2.0, 0.0, 0.0, 0.0, "B", "P"));
    objects.addMemo(std::make_unique<TimelineMemo>(1, 7, 5.0, "M", "", 2, 0, 0, 3.0), 120.0f);
    // Objects are matched by kind and row id. The cue with id 7 and the memo with id 7 are both
    // selected again without being confused, cue 8 is not, and the reloaded memo's count-ins are
    // not selected, so the selection holds two objects.
    objects.selectIds(ids);
    ASSERT_EQ(objects.getSelection().size(), 2u);
    EXPECT_TRUE(objects.findStored(TimelineObj::cueKind, 7)->selected);
    EXPECT_FALSE(objects.findStored(TimelineObj::cueKind, 8)->selected);
    EXPECT_TRUE(objects.findStored(TimelineObj::memoKind, 7)->selected);
}

// A view of length 0 puts every object at pixel 0. A cue at 10^30 s in a 1 s view over 1920 pixels
// lands past the right edge instead of wrapping to a negative integer. A NaN start and an infinite
// duration are read back as 0.
TEST(TimelineObjectsTest, AViewWithoutLengthOrFarOffTimesGiveSafePixels)
{
    TimelineObjects objects;
    // The cue both starts and lasts 10^30 s, far beyond any track.
    auto& c = objects.addCue(cue(1.0e30, 1.0e30));
    auto& broken = objects.addCue(cue(NAN, INFINITY));
    objects.calcAllLanes(0.0, 0.0, 1000);
    EXPECT_EQ(c.startX, 0);
    EXPECT_EQ(c.endX, 0);
    // In a 1 s view over 1920 pixels, 10^30 s would be about 1.9·10^33 pixels, far past the right
    // edge.
    objects.calcAllLanes(0.0, 1.0, 1920);
    EXPECT_GT(c.startX, 1920);
    EXPECT_EQ(broken.startTime, 0.0);
    EXPECT_EQ(broken.duration, 0.0);
}

namespace
{
// Gives each save test a fresh in-memory database with one audio file and one lightshow. The undo
// stack is cleared after the setup rows, so each test counts only its own undo steps.
class TimelineSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db->newMemoryDb();
        db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');");
        LightShowModel show;
        show.createLightShow(1, "Main", "Club", "", 120.0);
        lightShowId = show.getRecordId();
        db->clearUndoStack();
    }
    void TearDown() override { db->closeDb(); }

    // Joins the fields of each row with "|" and the rows with ";", so a whole query result can be
    // compared as one string. SQL NULL comes back as an empty field.
    juce::String rows(const juce::String& sql)
    {
        juce::StringArray r;
        for (auto q = db->execQuery(sql); !q.eof(); q.nextRow())
        {
            juce::StringArray fields;
            for (int i = 0; i < q.numFields(); ++i)
                fields.add(q.getStringField(i));
            r.add(fields.joinIntoString("|"));
        }
        return r.joinIntoString(";");
    }

    VmDatabase* db = VmDatabase::getInstance();
    int lightShowId = 0;
};
} // namespace

// The first save inserts the row and keeps its new id. setBankPreset then writes the whole cue to
// that same row, including the start time changed just before it. The table still holds one row,
// now with 20.25 and Back|Red.
TEST_F(TimelineSaveTest, SavingANewCueTwiceUpdatesTheOneRowItCreated)
{
    TimelineCue c(lightShowId, 0, 12.5, 4.0, 0.5, 1.0, "Front", "Blue");
    c.saveToDb();
    const int id = c.rowId;
    ASSERT_GT(id, 0);
    c.startTime = 20.25;
    // Changes bank and preset after startTime was set without a save; the expected row below
    // carries both the new start and the new preset.
    c.setBankPreset("Back", "Red");
    EXPECT_EQ(c.rowId, id);
    EXPECT_EQ(rows("SELECT GlimraCueID, LightShowID, CueTime, CueDuration, FadeInTime, "
                   "FadeOutTime, BankName, PresetName FROM GlimraCues"),
              juce::String(id) + "|" + juce::String(lightShowId) + "|20.25|4.0|0.5|1.0|Back|Red");
}

// The first save inserts and the second updates the same row, giving two undo steps. The first
// undo restores the text and count-in of the first save, the second removes the row, and a third
// undo has nothing left to undo.
TEST_F(TimelineSaveTest, SavingAMemoIsOneUndoStepAndKeepsItsRow)
{
    TimelineMemo m(lightShowId, 0, 30.0, "Bridge", "Slow down", 2, 0, 0, 6.0);
    m.saveToDb();
    const int id = m.rowId;
    ASSERT_GT(id, 0);
    m.memoText = "Speed up";
    m.countIn = 4;
    m.saveToDb();
    EXPECT_EQ(m.rowId, id);
    EXPECT_EQ(rows("SELECT COUNT(*), ShortName, Memo, CountIn, MemoTime, MemoLength, "
                   "StartMidiEventID FROM ShowMemos"),
              "1|Bridge|Speed up|4|30.0|6.0|");

    // Undoing once reverts the update, bringing back the text and count-in of the first save.
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(rows("SELECT Memo, CountIn FROM ShowMemos"), "Slow down|2");
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ShowMemos"), "0");
    EXPECT_FALSE(db->undo());
}

// The orphan names a lightshow id that does not exist, so the database refuses the insert. The cue
// keeps row id 0 instead of taking the stored cue's key, and the refusal is shown in one dialog.
TEST_F(TimelineSaveTest, ARefusedCueOrMemoIsNotGivenAnotherRowsKey)
{
    TimelineCue stored(lightShowId, 0, 1.0, 0.0, 0.0, 0.0, "B", "P");
    stored.saveToDb();
    ASSERT_GT(stored.rowId, 0);
    ScopedDialogs dialogs;
    // A lightshow id 99 above the only one in the database has no row.
    TimelineCue orphan(lightShowId + 99, 0, 2.0, 0.0, 0.0, 0.0, "B", "P");
    orphan.saveToDb();
    EXPECT_EQ(orphan.rowId, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM GlimraCues"), "1");
    EXPECT_EQ(dialogs.requests().size(), 1u); // the refusal is shown once

    // A memo refused the same way also keeps row id 0 and writes no row.
    TimelineMemo lost(lightShowId + 99, 0, 2.0, "M", "", 0, 0, 0, 1.0);
    lost.saveToDb();
    EXPECT_EQ(lost.rowId, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ShowMemos"), "0");
}

// Lays out 12 cues every 9 s, every third one instant and the others 14 s long, with banks cycling
// over four names. It adds a memo with a count-in of 4, whose beats join the list, and a memo
// without a count-in. It then draws them at 1280 pixels for 110 s.
TEST(TimelineScreenshotTest, CuesMemosAndMarkersAreDrawnInTheirLanes)
{
    TimelineObjects objects;
    const char* banks[] = {"Front", "Back", "Spots", "Strobe"};
    for (int i = 0; i < 12; ++i)
        objects.addCue(std::make_unique<TimelineCue>(1, i + 1, 2.0 + i * 9.0,
                                                     i % 3 == 0 ? 0.0 : 14.0, 1.0, 2.0,
                                                     banks[i % 4], "Preset " + juce::String(i)));
    objects.addMemo(std::make_unique<TimelineMemo>(1, 1, 20.0, "Verse 1", "", 4, 3, 0, 18.0),
                    120.0f);
    objects.addMemo(std::make_unique<TimelineMemo>(1, 2, 60.0, "Chorus", "All in", 0, 0, 0, 20.0),
                    120.0f);
    // One object is marked invalid and another is selected so the picture shows both looks.
    objects[2]->valid = false;
    objects.select(objects[4], false);

    const int W = 1280, H = 400; // waveform area of a 500-pixel editor
    // 110 s on 1280 pixels is about 11.6 pixels a second, so the 14 s cues overlap their
    // neighbours and need several lanes.
    objects.calcAllLanes(0.0, 110.0, W);
    juce::Image image(juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(darkerColour));
        for (auto* obj : objects.getList())
        {
            obj->drawObj(g, 0.0, H, false, false);
            obj->drawMarkerLine(g, H);
            obj->drawReleaseMarkerLine(g, H);
        }
    }
    auto file = screenshotFolder().getChildFile("timeline-objects.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(image, out);

    // Summary display: memos only, large, cues hidden.
    juce::Image summary(juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g(summary);
        g.fillAll(juce::Colour(darkerColour));
        for (auto* obj : objects.getList())
            obj->drawObj(g, 0.0, H, true, true);
    }
    auto summaryFile = screenshotFolder().getChildFile("timeline-objects-summary.png");
    summaryFile.deleteFile();
    juce::FileOutputStream summaryOut(summaryFile);
    ASSERT_TRUE(summaryOut.openedOk());
    juce::PNGImageFormat().writeImageToStream(summary, summaryOut);
    // In the summary drawing, the box of the last object in the list is two thirds of the area
    // high: 2·400/3 = 266 in integer arithmetic.
    EXPECT_EQ(objects[objects.size() - 1]->boxBottom - objects[objects.size() - 1]->boxTop,
              (float)(2 * H / 3));

    // The MIDI mark of a narrow memo leaves room for its label.
    auto* verse = objects.findStored(TimelineObj::memoKind, 1);
    // The label of the memo with row 1 must stay more than 20 pixels wide.
    EXPECT_LT(verse->labelLeft + 20.0f, verse->labelRight);

    // A timed cue stands on the bottom lane, an instant cue hangs from the top.
    EXPECT_GT(static_cast<TimelineCue*>(objects[1])->boxTop, H / 2);
    EXPECT_EQ(static_cast<TimelineCue*>(objects[0])->boxTop, 0.0f);
}
