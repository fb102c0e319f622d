// A process killed in the middle of model edits: every edit of several
// statements is on disk whole or not at all, and every edit that returned is kept.
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/CppSQLite3DB.h"
#include "data/LightShowModel.h"
#include "data/MidiEventModel.h"
#include "data/SetModel.h"
#include "data/ShowMemoModel.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Number of fork, edit and kill rounds. Every round uses the same library file, so each run begins
// from whatever the previous kill left.
constexpr int kills = 60;
// This must equal the number of cases in the child's switch and of entries in the where table in
// inspectAfterKill, because i % editKinds picks both the edit and the query that finds it.
constexpr int editKinds = 6;

// The library every run starts from: lightshow 1 with three cues and two memos,
// lightshow 2 empty, lightshow 3 for new memos; chunk 1 with four messages; show 1 with three
// songs, show 2 with one.
void buildLibrary(const juce::File& file)
{
    auto* db = VmDatabase::getInstance();
    // An ASSERT inside this void helper returns only from the helper. The created result also
    // requires that no file exists at the path yet.
    ASSERT_EQ(db->openDbFile(file), DbFileResult::created);
    db->makeReadyForUse();
    // Track 1 backs all three lightshows, so the check for a track without its lightshow starts at
    // zero.
    db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');"
                "INSERT INTO LightShows(Name,AudioFileID) VALUES('Main',1);"
                "INSERT INTO LightShows(Name,AudioFileID) VALUES('Spare',1);"
                "INSERT INTO LightShows(Name,AudioFileID) VALUES('Memos',1);"
                "INSERT INTO MidiEvents(Name,Category) VALUES('Intro','Keys');");
    // Cues at times 0, 1 and 2 give lightshow 1 its three cues, which is the tens digit of the
    // contents code 32.
    for (int i = 0; i < 3; ++i)
        db->execQuery(juce::String("INSERT INTO GlimraCues(LightShowID,CueTime,BankName,"
                                   "PresetName) VALUES(1,") +
                      juce::String(i) + ",'Wash','Red')");
    // Chunk 1 gets four messages, and every chunk copy is later required to have exactly four.
    for (int i = 0; i < 4; ++i)
        db->execQuery("INSERT INTO MidiMessages(MidiEventID,Data1) VALUES(1," + juce::String(i) +
                      ")");
    // Both memos sit on lightshow 1 and link chunk 1 at both ends, which makes the units digit 2
    // of the contents code 32.
    for (int i = 0; i < 2; ++i)
        db->execQuery("INSERT INTO ShowMemos(LightShowID,ShortName,MemoTime,StartMidiEventID,"
                      "EndMidiEventID) VALUES(1,'Verse'," +
                      juce::String(i) + ",1,1)");
    // Show 1 holds three songs and show 2 holds one. After that, show 2 may count only 1 (not
    // pasted) or 3 (pasted), and every copy of show 1 must count 3.
    db->execDML("INSERT INTO Sets(Name) VALUES('Friday'); INSERT INTO Sets(Name) VALUES('Spare');"
                "INSERT INTO SetElements(SetID,LightShowID,PlayOrder) VALUES(1,1,0);"
                "INSERT INTO SetElements(SetID,LightShowID,PlayOrder) VALUES(1,2,1);"
                "INSERT INTO SetElements(SetID,LightShowID,PlayOrder) VALUES(1,1,2);"
                "INSERT INTO SetElements(SetID,LightShowID,PlayOrder) VALUES(2,1,0);");
    // The connection is closed before any fork, so each child opens the file itself.
    db->closeDb();
}

// The child: edits of every kind, one after the other, each named by its number;
// after each one returns, its number goes down the pipe.
[[noreturn]] void editUntilKilled(const juce::File& file, const juce::File& sources, int run,
                                  int pipeOut)
{
    auto* db = VmDatabase::getInstance();
    // Exit codes 2 and 3 end the child without a signal, and the parent's WIFSIGNALED assert
    // reports that as the child ending by itself.
    if (db->openDbFile(file) != DbFileResult::opened)
        _exit(2);
    db->makeReadyForUse();
    // The value -1 cannot be mistaken for an edit number, since those start at 0. The parent
    // starts its random delay only after reading it.
    const int ready = -1;
    if (write(pipeOut, &ready, sizeof(ready)) != sizeof(ready))
        _exit(3);
    for (int i = 0;; ++i)
    {
        // Names such as "r4e13" (run 4, edit 13) are unique in the shared file, and
        // inspectAfterKill rebuilds the same name to look the record up.
        const auto name = "r" + juce::String(run) + "e" + juce::String(i);
        switch (i % editKinds)
        {
        case 0:
        {
            // Every imported track gets its own new WAV file under sources/Album.
            auto source = sources.getChildFile("Album/" + name + ".wav");
            writeTone(source, 0.05);
            AudioFileModel().addNewFromPath(source.getFullPathName());
            break;
        }
        case 1:
            // The memo goes on lightshow 3, which the lightshow checks leave out, so the growing
            // number of memos there does not break the contents code.
            ShowMemoModel().createMemo(3, 5.0 + i, name, "text", 0, 1, 1, 4.0);
            break;
        case 2:
            // The new show's name is what the "Sets WHERE Name" check looks for. It must also hold
            // all three songs of show 1.
            SetModel().cloneSet(1, name, "Copies");
            break;
        case 3:
            // Paste and note are two separate calls. The paste is judged by the song count of show
            // 2 (1 or 3), and the note by the check on the last returned paste.
            SetModel(2).pasteSet(SetModel(1));
            SetModel(2).setStringField("Note", name);
            break;
        case 4:
            MidiEventModel().cloneMidiEvent(1, "Copies", name);
            break;
        case 5:
            // The copy is named after the edit and must count 32. The paste over lightshow 2 must
            // leave it at 0 or 32.
            LightShowModel().cloneLightShow(1, name, {});
            LightShowModel(2).pasteLightShow(LightShowModel(1));
            break;
        }
        // The number is written only after every call of the case has returned, so the parent's
        // lastDone names only edits that came back whole. Four-byte writes to a pipe are not
        // split.
        if (write(pipeOut, &i, sizeof(i)) != sizeof(i))
            _exit(3);
    }
}

// Collects the label of every failed check, so one run reports all its problems together.
struct Findings
{
    juce::StringArray problems;
    void check(bool ok, const juce::String& what)
    {
        if (!ok)
            problems.add(what);
    }
};

int scalar(CppSQLite3DB& conn, const juce::String& sql)
{
    // Returns the first column of the first row as an int, for the COUNT queries below.
    return conn.execScalar(sql.toRawUTF8());
}

// What the killed run left: an intact file, whole records, and every edit
// reported done.
void inspectAfterKill(const juce::File& file, int run, int lastDone, Findings& f)
{
    CppSQLite3DB conn;
    conn.openExisting(file.getFullPathName().toRawUTF8()); // rolls a torn edit back
    auto q = conn.execQuery("PRAGMA integrity_check");
    f.check(juce::String(q.getStringField(0)) == "ok", "integrity");
    q.finalize();

    f.check(scalar(conn, "SELECT COUNT(*) FROM AudioFiles a WHERE NOT EXISTS (SELECT 1 FROM "
                         "LightShows l WHERE l.AudioFileID = a.AudioFileID)") == 0,
            "a track without its lightshow");
    f.check(scalar(conn, "SELECT COUNT(*) FROM ShowMemos WHERE StartMidiEventID IS NULL OR "
                         "EndMidiEventID IS NULL") == 0,
            "a memo without its chunk links");
    f.check(scalar(conn, "SELECT COUNT(*) FROM Sets s WHERE s.SetID > 2 AND (SELECT COUNT(*) "
                         "FROM SetElements e WHERE e.SetID = s.SetID) <> 3") == 0,
            "a show copy without all its songs");
    // A count of 1 means the paste never happened, and 3 means it happened whole.
    const int pasted = scalar(conn, "SELECT COUNT(*) FROM SetElements WHERE SetID = 2");
    f.check(pasted == 1 || pasted == 3, "a half-pasted show");
    f.check(scalar(conn, "SELECT COUNT(*) FROM MidiEvents m WHERE m.MidiEventID > 1 AND (SELECT "
                         "COUNT(*) FROM MidiMessages x WHERE x.MidiEventID = m.MidiEventID) "
                         "<> 4") == 0,
            "a chunk copy without all its messages");
    // Empty, or three cues and two memos as lightshow 1 has.
    const juce::String contents = "(SELECT COUNT(*) FROM GlimraCues c WHERE c.LightShowID = "
                                  "l.LightShowID) * 10 + (SELECT COUNT(*) FROM ShowMemos m WHERE "
                                  "m.LightShowID = l.LightShowID)";
    // Contents are cues times ten plus memos, so a full copy of lightshow 1 counts 3*10+2 = 32.
    // Lightshow 1 is the source, and lightshow 3 gathers memos, so both are left out.
    f.check(scalar(conn, "SELECT COUNT(*) FROM LightShows l WHERE l.LightShowID NOT IN (1, 3) "
                         "AND " +
                             contents + " NOT IN (0, 32)") == 0,
            "a half-pasted lightshow");
    // Only lightshows made by copying carry names starting with r. They must be full copies, never
    // empty.
    f.check(scalar(conn, "SELECT COUNT(*) FROM LightShows l WHERE l.Name LIKE 'r%' AND " +
                             contents + " <> 32") == 0,
            "a lightshow copy without all its cues and memos");

    // Every edit that returned before the kill is there.
    for (int i = 0; i <= lastDone; ++i)
    {
        // The name is quoted so it can be appended straight into the WHERE clause.
        const auto name = "'r" + juce::String(run) + "e" + juce::String(i) + "'";
        const char* const where[editKinds] = {
            "AudioFiles WHERE Name = ", "ShowMemos WHERE ShortName = ",
            "Sets WHERE Name = ",       "Sets WHERE SetID = 2 AND Note = ",
            "MidiEvents WHERE Name = ", "LightShows WHERE Name = "};
        // A later paste over show 2 replaces its note: checked below.
        if (i % editKinds == 3)
            continue;
        // Exactly one matching row is required. A lost edit gives 0.
        if (scalar(conn, juce::String("SELECT COUNT(*) FROM ") + where[i % editKinds] + name) != 1)
        {
            f.problems.add("edit " + name + " lost");
            // Only the first lost edit is reported.
            break;
        }
    }
    // Show 2's note names the last paste that returned, or one that came after it.
    const int lastPaste = lastDone - ((lastDone - 3) % editKinds + editKinds) % editKinds;
    if (lastPaste >= 3)
    {
        auto note = conn.execQuery("SELECT Note FROM Sets WHERE SetID = 2");
        const juce::String prefix = "r" + juce::String(run) + "e";
        const juce::String text = note.getStringField(0);
        // The note may come from a paste that finished after lastDone but was not reported before
        // the kill, hence >= rather than ==.
        f.check(text.startsWith(prefix) &&
                    text.fromFirstOccurrenceOf(prefix, false, false).getIntValue() >= lastPaste,
                "the paste of edit " + juce::String(lastPaste) + " lost");
    }
}
} // namespace

TEST(EditKillTest, EditsKilledAtRandomPointsLeaveWholeRecordsAndLoseNoCommittedEdit)
{
    TempFolder tmp;
    // One file is shared by all runs, so damage left by one kill carries into later runs.
    const auto file = tmp.file("Velmora.db");
    buildLibrary(file);
    ASSERT_TRUE(tmp.file("sources/Album").createDirectory());
    ScopedDialogs dialogs;

    // A fixed seed makes the sequence of kill delays the same on every run of the test.
    std::mt19937 random(20261213);
    // Kill delays range from 1 ms to 150 ms after the child reports ready.
    std::uniform_int_distribution<int> delayUs(1000, 150000);
    int editsDone = 0, killedMidRun = 0;
    for (int run = 0; run < kills; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Each side closes the end it does not use. Without the parent's close of the write
            // end, the drain loop below would never see end of file after the child dies.
            close(fds[0]);
            editUntilKilled(file, tmp.file("sources"), run, fds[1]);
        }
        close(fds[1]);
        // The kill falls among the edits, not in the opening of the library.
        int ready = 0;
        ASSERT_EQ(read(fds[0], &ready, sizeof(ready)), (ssize_t)sizeof(ready));
        usleep((useconds_t)delayUs(random));
        // SIGKILL cannot be caught, so no destructor, rollback or close runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child here means the parent only inspects the file after the child's process
        // is gone.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        ++killedMidRun;

        int lastDone = -1, done = 0;
        // This drains every number written before the kill and keeps the last one. It stays at -1
        // if no edit returned, since the ready value was already read.
        while (read(fds[0], &done, sizeof(done)) == sizeof(done))
            lastDone = done;
        close(fds[0]);
        editsDone += lastDone + 1;

        Findings findings;
        inspectAfterKill(file, run, lastDone, findings);
        // The test stops at the first run with problems, before later runs write over the
        // evidence.
        ASSERT_TRUE(findings.problems.isEmpty())
            << findings.problems.joinIntoString(", ") << " after " << lastDone + 1 << " edits";
    }
    EXPECT_EQ(killedMidRun, kills);
    // Over 60 runs, more than 30 returned edits shows the kills landed during real work, not only
    // before the first edit.
    EXPECT_GT(editsDone, kills / 2); // the kills fell among real work
    RecordProperty("editsDone", editsDone);
    std::printf("kill test: %d runs killed, %d edits returned before the kills\n", kills,
                editsDone);
}
