// Faults of the data store found in review: lone statements with cascades, creates
// whose INSERT fails, numbers SQL cannot hold, errors met while stepping a cursor,
// and measuring that is not an edit.
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/GlimraCueModel.h"
#include "data/LightShowModel.h"
#include "data/MidiEventModel.h"
#include "data/SetModel.h"
#include "data/ShowMemoModel.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
class StoreFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the media folder keeps files imported by earlier tests out of the imports here.
        juce::File(getVelmoraMediaFolder()).deleteRecursively();
        // Each test gets a fresh in-memory library, so rows and undo stacks never carry over
        // between tests.
        db->newMemoryDb();
        // A track with a lightshow holding a cue and a memo that sends a chunk at
        // both ends, played in a show.
        db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');"
                    "INSERT INTO LightShows(Name,AudioFileID) VALUES('LS',1);"
                    "INSERT INTO GlimraCues(LightShowID,CueTime,BankName,PresetName) "
                    "VALUES(1,2.0,'Wash','Red');"
                    "INSERT INTO MidiEvents(Name,Category) VALUES('Intro','Keys');"
                    "INSERT INTO MidiMessages(MidiEventID,Data1) VALUES(1,5);"
                    "INSERT INTO ShowMemos(LightShowID,ShortName,MemoTime,StartMidiEventID,"
                    "EndMidiEventID) VALUES(1,'Verse',1.0,1,1);"
                    "INSERT INTO Sets(Name) VALUES('Friday');"
                    "INSERT INTO SetElements(SetID,LightShowID,PlayOrder) VALUES(1,1,1);");
        // The setup inserts are not undo steps, so undoRows starts at 0 in every test.
        db->clearUndoStack();
    }
    void TearDown() override { db->closeDb(); }

    // A dump of the traced tables is compared before and after each edit, so any stray change
    // shows up as a difference.
    juce::String data() { return dumpDatabase(tracedTables); }
    int undoRows() { return db->execQuery("SELECT COUNT(*) FROM UndoStack").getIntField(0); }

    VmDatabase* db = VmDatabase::getInstance();
    TempFolder tmp;
};
} // namespace

TEST_F(StoreFaultTest, ALoneDeleteWithACascadeIsUndoneAndRedoneInOneStep)
{
    const auto before = data();
    ScopedDialogs dialogs;
    AudioFileModel(1).deleteAudioFile();
    const auto after = data();
    // Deleting the track must change the data, or the undo checks below would prove nothing.
    ASSERT_NE(after, before);

    EXPECT_TRUE(db->undo());
    EXPECT_EQ(data(), before);
    // One undo empties the stack, so the delete and all its cascaded rows formed one step.
    EXPECT_EQ(undoRows(), 0);
    EXPECT_TRUE(db->redo());
    EXPECT_EQ(data(), after);
    EXPECT_TRUE(db->undo());
    EXPECT_EQ(data(), before);
    EXPECT_TRUE(dialogs.titles().isEmpty()) << dialogs.titles().joinIntoString(", ");
}

TEST_F(StoreFaultTest, ALoneStatementThatChangesOneRowStaysOneUnlabelledStep)
{
    db->execQuery("UPDATE Sets SET Name='Saturday' WHERE SetID=1");
    db->execQuery("UPDATE Sets SET Name='Sunday' WHERE SetID=1");
    // Each lone update is its own step, and neither has a Desc label.
    EXPECT_EQ(undoRows(), 2);
    EXPECT_EQ(db->execQuery("SELECT COUNT(*) FROM UndoStack WHERE Desc IS NOT NULL").getIntField(0),
              0);
    EXPECT_TRUE(db->undo());
    EXPECT_EQ(SetModel(1).getStringField("Name"), "Saturday");
}

TEST_F(StoreFaultTest, ACreateWhoseInsertFailsGetsNoKeyAndTouchesNoOtherRow)
{
    struct Case
    {
        const char* table;
        std::function<int()> create;
    } cases[] = {
        {"LightShows",
         []
         {
             LightShowModel ls;
             ls.createLightShow(1, "New", {}, {}, 120);
             return ls.getRecordId();
         }},
        {"LightShows",
         [] // a copy whose new lightshow cannot be made must not paste into another one
         {
             LightShowModel ls;
             ls.cloneLightShow(1, "Copy", {});
             return ls.getRecordId();
         }},
        {"ShowMemos",
         []
         {
             ShowMemoModel memo;
             memo.createMemo(1, 3.0, "Chorus", "la", 0, 0, 0, 4.0);
             return memo.getRecordId();
         }},
        {"ShowMemos",
         []
         {
             LightShowModel(1).addMemo("Chorus", "la", 3.0, 0, 0, 0, 4.0);
             // addMemo gives no id here, so this case relies only on the unchanged data and the
             // error box.
             return 0;
         }},
        {"GlimraCues",
         []
         {
             GlimraCueModel cue;
             cue.createCue(1, 1.0, 0, 0, 0, "Wash", "Blue");
             return cue.getRecordId();
         }},
        {"Sets",
         []
         {
             SetModel set;
             set.createSet("Saturday", "Gigs");
             return set.getRecordId();
         }},
        {"Sets",
         []
         {
             SetModel set;
             set.cloneSet(1, "Copy", "Gigs");
             return set.getRecordId();
         }},
        {"MidiEvents",
         []
         {
             MidiEventModel chunk;
             chunk.cloneMidiEvent(1, "Keys", "Copy");
             return chunk.getRecordId();
         }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        // The temporary trigger aborts any insert into the table under test. It is dropped after
        // each case so the next table can take inserts.
        db->execQuery(juce::String("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ") + c.table +
                      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const auto before = data();
        ScopedDialogs dialogs;
        // A failed create must leave its record id at 0.
        EXPECT_EQ(c.create(), 0);
        EXPECT_EQ(data(), before);
        EXPECT_FALSE(dialogs.titles().isEmpty()); // the failure was shown
        db->execQuery("DROP TRIGGER refuse");
    }
}

TEST_F(StoreFaultTest, AnImportWhoseInsertFailsAddsNoTrackAndNoLightshow)
{
    auto source = tmp.file("Music/Album/New.wav");
    ASSERT_TRUE(writeTone(source, 0.5));
    db->execQuery("CREATE TEMP TRIGGER refuse BEFORE INSERT ON AudioFiles BEGIN SELECT "
                  "RAISE(ABORT, 'refused'); END");
    const auto before = data();
    ScopedDialogs dialogs;
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    EXPECT_EQ(track.getRecordId(), 0);
    EXPECT_EQ(data(), before);
}

TEST_F(StoreFaultTest, NumbersThatSqlCannotHoldAreRefusedBeforeAnySql)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"setter infinity", [&] { AudioFileModel(1).setFloatField("LengthSecs", inf); }},
        {"setter nan", [&] { LightShowModel(1).setFloatField("Tempo", nan); }},
        {"cue update", [&] { GlimraCueModel(1).updateCue(nan, 1, 0, 0, "Wash", "Red"); }},
        {"cue create", [&] { GlimraCueModel().createCue(1, 1.0, inf, 0, 0, "Wash", "Red"); }},
        {"memo create", [&] { ShowMemoModel().createMemo(1, -inf, "A", "b", 0, 0, 0, 4.0); }},
        {"lightshow tempo", [&] { LightShowModel().createLightShow(1, "X", {}, {}, nan); }},
        {"cue add", [&] { LightShowModel(1).addCue("Wash", "Red", inf, 1, 0, 0); }},
        {"message add", [&] { MidiEventModel(1).addMidiMessage(nan, "Out", 0, 192, 1, 0); }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = data();
        ScopedDialogs dialogs;
        const int errorsBefore = db->getErrorCount();
        // Each write is run with a value that is infinite or not a number.
        c.write();
        EXPECT_EQ(data(), before);
        EXPECT_EQ(undoRows(), 0);
        // Refused by the store itself, not by SQLite failing on "inf" or "nan".
        EXPECT_EQ(dialogs.titles(), juce::StringArray({"Invalid number"}));
        // Exactly one error is counted per refused write, and exactly one box titled "Invalid
        // number" is shown.
        EXPECT_EQ(db->getErrorCount(), errorsBefore + 1);
    }
}

TEST_F(StoreFaultTest, AnErrorOnALaterRowEndsTheCursorWithTheErrorBoxInsteadOfAnException)
{
    ScopedDialogs dialogs;
    juce::StringArray rows;
    EXPECT_NO_THROW({
        for (auto q = db->execQuery("SELECT CASE WHEN column1 = 2 THEN "
                                    "abs(-9223372036854775807 - 1) ELSE column1 END "
                                    "FROM (VALUES (1), (2), (3))");
             !q.eof(); q.nextRow())
            rows.add(q.getStringField(0));
    });
    // Only the row before the error is read, and the loop ends without an exception.
    EXPECT_EQ(rows, juce::StringArray({"1"}));
    EXPECT_EQ(dialogs.titles().size(), 1);

    // A bad column asked of a good row is the same: a box, and the null value.
    auto q = db->execQuery("SELECT Name FROM Sets");
    // The query has one column, so asking for column 7 gives 0, and an unknown column name gives
    // an empty string. Each of these adds a box, for three in all.
    EXPECT_NO_THROW(EXPECT_EQ(q.getIntField(7), 0));
    EXPECT_NO_THROW(EXPECT_EQ(q.getStringField("NoSuchColumn"), ""));
    EXPECT_EQ(dialogs.titles().size(), 3);
}

TEST_F(StoreFaultTest, MeasuringATrackLeavesUndoAndRedoAlone)
{
    auto source = tmp.file("Music/Album/Tune.wav");
    ASSERT_TRUE(writeTone(source, 0.5));
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    ASSERT_GT(track.getRecordId(), 0);
    db->clearUndoStack();

    // The undo that follows puts an entry on the redo stack, which the measurement must leave in
    // place.
    SetModel(1).setStringField("Name", "Saturday");
    ASSERT_TRUE(db->undo());
    const auto stacks = dumpDatabase({"UndoStack", "RedoStack"});

    EXPECT_NEAR(track.calcLengthSecs(), 0.5, 1e-3);
    // The measured length is stored in LengthSecs, yet both stacks stay as they were.
    EXPECT_NEAR(track.getFloatField("LengthSecs"), 0.5, 1e-3);
    EXPECT_EQ(dumpDatabase({"UndoStack", "RedoStack"}), stacks);
    EXPECT_TRUE(db->redo());
    EXPECT_EQ(SetModel(1).getStringField("Name"), "Saturday");
}

TEST_F(StoreFaultTest, ACopyInsideAnOuterGroupIsPartOfItsOneUndoStep)
{
    const auto before = data();
    db->startTransaction("Prepare Gig");
    SetModel copy;
    copy.cloneSet(1, "Copy", "Gigs");
    ShowMemoModel().createMemo(1, 3.0, "Chorus", "la", 0, 1, 1, 4.0);
    // A result of 0 from endTransaction goes with the group ending without error here.
    EXPECT_EQ(db->endTransaction(), 0);
    ASSERT_GT(copy.getRecordId(), 0);
    // The copy made inside the group still holds show 1's single song.
    EXPECT_EQ(copy.getSetElements().size(), 1u);

    const auto after = data();
    EXPECT_TRUE(db->undo());
    EXPECT_EQ(data(), before);
    // The copy and the memo form one step inside the group, so a single undo removes both and
    // leaves the stack empty.
    EXPECT_EQ(undoRows(), 0);
    EXPECT_TRUE(db->redo());
    EXPECT_EQ(data(), after);
}

TEST_F(StoreFaultTest, AStatementThatFailsInAGroupTakesTheWholeGroupBack)
{
    const auto before = data();
    ScopedDialogs dialogs;
    db->startTransaction("Add Songs");
    SetModel(1).addSetElement(1, 0, false);
    // SetID 99 does not exist, so this insert fails after the successful addSetElement in the same
    // group.
    db->execQuery("INSERT INTO SetElements(SetID,LightShowID) VALUES(99,1)"); // no such show
    db->endTransaction();
    EXPECT_EQ(dialogs.titles().size(), 1);
    EXPECT_EQ(data(), before);
    EXPECT_EQ(undoRows(), 0);
    // With the whole group taken back, no undo step remains.
    EXPECT_FALSE(db->undo());
}
