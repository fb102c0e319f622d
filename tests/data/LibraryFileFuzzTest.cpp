// Mutated library files through the start-up open: nothing crashes or hangs, a
// refused file is left byte for byte as it was, an accepted one is intact.
#include "TestSupport.h"
#include "data/CppSQLite3DB.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Number of mutated library files opened, each built from one of the three samples.
constexpr int fuzzCases = 400;

juce::File journalOf(const juce::File& f)
{
    // SQLite names a rollback journal after the database file with "-journal" appended, and a
    // write-ahead log with "-wal".
    return f.getSiblingFile(f.getFileName() + "-journal");
}
juce::File walOf(const juce::File& f)
{
    return f.getSiblingFile(f.getFileName() + "-wal");
}

void writeBytes(const juce::File& f, const juce::MemoryBlock& bytes)
{
    // Deleting first keeps no bytes of a longer earlier file. An empty block still leaves a
    // zero-length file.
    f.deleteFile();
    if (bytes.getSize() > 0)
        f.replaceWithData(bytes.getData(), bytes.getSize());
    else
        f.create();
}

// The files a library can be found with: the file itself, a journal left by a
// writer that died, a write-ahead log of a WAL-mode copy.
struct Sample
{
    // An empty block means that file is not written beside the library.
    juce::MemoryBlock db, journal, wal;
};

class LibraryFileFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* db = VmDatabase::getInstance();
        const auto lib = tmp.file("base.db");
        ASSERT_EQ(db->openDbFile(lib), DbFileResult::created);
        db->makeReadyForUse();
        // The 60 rows with 200-character notes (about 12000 bytes of notes) spread over many
        // pages, so mutations can hit data as well as the schema.
        db->execQuery("BEGIN");
        for (int i = 0; i < 60; ++i)
            db->execQuery("INSERT INTO AudioFiles(Name,Path,Note) VALUES('Song " + juce::String(i) +
                          "','A/x.wav','" + juce::String::repeatedString("n", 200) + "')");
        db->execQuery("INSERT INTO LightShows(Name,AudioFileID) VALUES('LS',1)");
        db->execQuery("COMMIT");
        db->closeDb();
        plain.db = fileBytes(lib);

        // A writer that died mid-edit leaves a hot journal beside a torn file.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CppSQLite3DB raw;
            raw.openExisting(lib.getFullPathName().toRawUTF8());
            // With a cache of one page, SQLite spills changed pages into the file before the
            // transaction ends. The file is then torn and its journal hot.
            raw.execDML("PRAGMA cache_size=1; BEGIN; UPDATE AudioFiles SET Note=Note||'x';");
            // _exit skips every destructor, so the connection never rolls back or deletes its
            // journal.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        torn.db = fileBytes(lib);
        torn.journal = fileBytes(journalOf(lib));
        ASSERT_GT(torn.journal.getSize(), 0u);
        journalOf(lib).deleteFile();

        // The same library in WAL mode, with its last edit still in the log.
        const auto walLib = tmp.file("wal.db");
        // The WAL copy starts from the plain bytes, so base 2 differs from base 0 only by its
        // logged edit.
        writeBytes(walLib, plain.db);
        {
            CppSQLite3DB raw;
            raw.openExisting(walLib.getFullPathName().toRawUTF8());
            // With automatic checkpoints off, the rename stays in the log and is not copied into
            // the file.
            raw.execDML("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                        "UPDATE AudioFiles SET Name='Logged' WHERE AudioFileID=1;");
            // Both files are read while the connection is still open, because closing the last
            // connection would checkpoint the log into the file.
            logged.db = fileBytes(walLib);
            logged.wal = fileBytes(walOf(walLib));
        }
        ASSERT_GT(logged.wal.getSize(), 0u);
    }
    // Closes any connection a failed case left open on the singleton.
    void TearDown() override { VmDatabase::getInstance()->closeDb(); }

    TempFolder tmp;
    Sample plain, torn, logged;
};

void flipBytes(juce::MemoryBlock& b, std::mt19937& r, bool inHeader)
{
    if (b.getSize() == 0)
        return;
    // One to eight single-bit flips per call.
    const int flips = 1 + int(r() % 8);
    for (int i = 0; i < flips; ++i)
    {
        // When inHeader is set, flips stay within the 100-byte SQLite header. jmin covers files
        // shorter than that.
        const size_t limit = inHeader ? juce::jmin<size_t>(100, b.getSize()) : b.getSize();
        static_cast<juce::uint8*>(b.getData())[r() % limit] ^= juce::uint8(1u << (r() % 8));
    }
}

void truncate(juce::MemoryBlock& b, std::mt19937& r)
{
    // The new size is anywhere from 0 to one byte short, so the file always shrinks and may end up
    // empty.
    if (b.getSize() > 0)
        b.setSize(r() % b.getSize());
}

void setHeaderField(juce::MemoryBlock& b, std::mt19937& r)
{
    // Page size, versions, reserved space, payload fractions, page count,
    // freelist, schema cookie and format, text encoding.
    static const int offsets[] = {16, 17, 18, 19, 20, 21, 22, 23, 28, 31, 32, 35, 40, 43, 47, 59};
    // Files shorter than the header are left unchanged.
    if (b.getSize() < 100)
        return;
    static_cast<juce::uint8*>(b.getData())[offsets[r() % std::size(offsets)]] = juce::uint8(r());
}
} // namespace

TEST_F(LibraryFileFuzzTest, MutatedLibrariesAreRefusedUntouchedOrOpenIntact)
{
    auto* db = VmDatabase::getInstance();
    std::mt19937 random(424242);
    const auto file = tmp.file("fuzz/Velmora.db");
    file.getParentDirectory().createDirectory();
    int refused = 0, accepted = 0;
    double slowestMs = 0;

    for (int n = 0; n < fuzzCases; ++n)
    {
        SCOPED_TRACE("case " + std::to_string(n));
        const int base = int(random() % 3);
        // The sample is copied, so mutations never touch the fixture's bytes.
        Sample s = base == 0 ? plain : base == 1 ? torn : logged;
        // Cases 4 and 5 mutate the side file. The plain sample has none, so for it they change
        // nothing, and the untouched file is opened too.
        switch (random() % 6)
        {
        case 0:
            flipBytes(s.db, random, true);
            break;
        case 1:
            flipBytes(s.db, random, false);
            break;
        case 2:
            truncate(s.db, random);
            break;
        case 3:
            setHeaderField(s.db, random);
            break;
        case 4:
            flipBytes(base == 2 ? s.wal : s.journal, random, false);
            break;
        case 5:
            truncate(base == 2 ? s.wal : s.journal, random);
            break;
        }
        // Sometimes a journal or log of another library lies beside the file.
        if (random() % 8 == 0)
            s.journal = torn.journal;

        // All four side files are removed first, so a journal, log or shared-memory file from the
        // previous case cannot be picked up.
        for (auto& f :
             {file, journalOf(file), walOf(file), file.getSiblingFile(file.getFileName() + "-shm")})
            f.deleteFile();
        writeBytes(file, s.db);
        if (s.journal.getSize() > 0)
            writeBytes(journalOf(file), s.journal);
        if (s.wal.getSize() > 0)
            writeBytes(walOf(file), s.wal);

        ScopedDialogs dialogs;
        const auto started = std::chrono::steady_clock::now();
        // The open is timed so that a hang shows up against the 5000 ms limit below.
        const auto result = db->openDbFile(file);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        slowestMs = std::max(slowestMs, ms);

        if (result == DbFileResult::opened)
        {
            ++accepted;
            EXPECT_EQ(db->execQuery("PRAGMA integrity_check").getStringField(0), "ok");
            db->closeDb();
        }
        else
        {
            ++refused;
            // A refused open must leave all three files byte for byte as written and hold no
            // connection.
            EXPECT_TRUE(fileBytes(file) == s.db);
            EXPECT_TRUE(fileBytes(journalOf(file)) == s.journal);
            EXPECT_TRUE(fileBytes(walOf(file)) == s.wal);
            EXPECT_FALSE(db->hasConnection());
        }
        // Stops at the first failing case, so the failure is reported for that case and not for
        // later ones.
        ASSERT_FALSE(HasFailure()); // the first broken case is the one to look at
    }
    EXPECT_LT(slowestMs, 5000.0);
    // Both outcomes must occur, so a store that refuses everything or accepts everything fails.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
    RecordProperty("cases", fuzzCases);
    RecordProperty("accepted", accepted);
    std::printf("library fuzz: %d cases, %d accepted, %d refused, slowest %.1f ms\n", fuzzCases,
                accepted, refused, slowestMs);
}
