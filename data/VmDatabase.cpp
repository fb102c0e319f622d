/*
 * Owns the process-wide SQLite connection of the library: creating, opening, upgrading, backing up
 * and closing it, and running statements through execDML and execQuery. Each statement is first
 * offered to the UndoEngine, which may wrap it in its own transaction and undo group. Failures are
 * shown in a dialog and counted in errorCount, and callers compare that count before and after a
 * step to learn whether it failed. The rows changed and the last inserted rowid are noted after
 * each successful statement, and insertRow uses them.
 */
#include "data/VmDatabase.h"

#include "data/CppSQLite3Exception.h"
#include "data/DbSchema.h"
#include "data/SqlFormat.h"
#include "platform/Dialogs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{
std::atomic<VmDatabase*> instance{nullptr};
std::mutex instanceLock;
bool constructing = false;
} // namespace

VmDatabase* VmDatabase::getInstance()
{
    // Once the instance exists, the atomic load returns it without taking the mutex. The second
    // check, under the lock, keeps two threads from both creating one.
    if (auto* existing = instance.load())
        return existing;

    std::lock_guard<std::mutex> lock(instanceLock);
    if (auto* existing = instance.load())
        return existing;
    if (constructing)
        return nullptr;

    constructing = true;
    auto* created = new VmDatabase();
    constructing = false;
    instance.store(created);
    return created;
}

VmDatabase::~VmDatabase()
{
    // Clears the undo engine's cached prepared statements, which belong to this connection, before
    // the connection is closed.
    undoEngine.reset();
    db.close();
    instance.store(nullptr);
}

void VmDatabase::reportError(const CppSQLite3Exception& e)
{
    // Every failure passes through here, including those inside UndoEngine::guarded and the cursor
    // handler, so the count rises exactly once per reported error.
    ++errorCount;
    Dialogs::showMessage(DialogIcon::none, CppSQLite3Exception::errorCodeAsString(e.errorCode()),
                         juce::String::fromUTF8(e.errorMessage()));
}

void VmDatabase::noteStatement()
{
    // Values are read immediately after the statement, before endLoneStep's own statements can
    // change them.
    lastChanges = db.isOpen() ? sqlite3_changes(db.handle()) : 0;
    lastRowId = db.isOpen() ? sqlite3_last_insert_rowid(db.handle()) : 0;
}

CppSQLite3Query::ErrorHandler VmDatabase::cursorErrors()
{
    // Errors raised later, while a query's rows are being stepped through, are reported and
    // counted the same way.
    return [this](const CppSQLite3Exception& e) { reportError(e); };
}

// Returns the number of rows changed, or 0 on failure.
int VmDatabase::execDML(const juce::String& sql)
{
    const bool wrapped = undoEngine.beginLoneStep(sql);
    try
    {
        const int changed = db.execDML(sql.toRawUTF8());
        noteStatement();
        // noteStatement must run first: closeGroup's DELETE or UPDATE on UndoStack would otherwise
        // overwrite the change count.
        undoEngine.endLoneStep(wrapped, true);
        return changed;
    }
    catch (const CppSQLite3Exception& e)
    {
        lastChanges = 0;
        undoEngine.endLoneStep(wrapped, false);
        reportError(e);
        return 0;
    }
}

CppSQLite3Query VmDatabase::execQuery(const juce::String& sql)
{
    const bool wrapped = undoEngine.beginLoneStep(sql);
    try
    {
        auto q = db.execQuery(sql.toRawUTF8());
        noteStatement();
        q.setErrorHandler(cursorErrors());
        if (wrapped)
            q.finalize(); // a write has nothing to read, and must not hold the commit up
        undoEngine.endLoneStep(wrapped, true);
        return q;
    }
    catch (const CppSQLite3Exception& e)
    {
        lastChanges = 0;
        undoEngine.endLoneStep(wrapped, false);
        reportError(e);
        // A failed query gives back an empty query object.
        return {};
    }
}

int VmDatabase::insertRow(const juce::String& sql)
{
    const int errorsBefore = errorCount;
    execQuery(sql);
    if (errorCount != errorsBefore)
        return 0;
    // An insert that added no row (for example, one skipped by OR IGNORE), or a rowid that does
    // not fit an int, is reported as an error rather than returned. The result is 0 on any
    // failure.
    if (lastChanges < 1 || lastRowId <= 0 || lastRowId > std::numeric_limits<int>::max())
    {
        reportError(CppSQLite3Exception(CPPSQLITE_ERROR, "No new record was added"));
        return 0;
    }
    return (int)lastRowId;
}

bool VmDatabase::execUntracked(const juce::String& sql)
{
    return undoEngine.execUntracked(sql);
}

bool VmDatabase::checkFinite(std::initializer_list<double> values)
{
    if (allFinite(values))
        return true;
    // Counting this as an error makes a surrounding endTransaction roll its group back.
    ++errorCount;
    Dialogs::showMessage(DialogIcon::warning, "Invalid number",
                         "A time or number that is infinite or not a number cannot be stored. "
                         "Nothing has been changed.");
    return false;
}

bool VmDatabase::newMemoryDb()
{
    closeDb();
    try
    {
        db.open(":memory:");
    }
    catch (const CppSQLite3Exception& e)
    {
        reportError(e);
        // An open failure is reported, and the function still returns true.
        return true;
    }
    // The schema and the foreign-key setting are applied before initUndo, and isOpen is set last.
    execDML(dbSchemaScript);
    execQuery("PRAGMA foreign_keys = ON;");
    initUndo();
    isOpen = true;
    return true;
}

// The checks run in order: a dangling link gives unreachable; a missing file is created with the
// schema; a folder gives cannotOpen; the inspector's result is passed on unless it is opened;
// missing write access, or a read-only connection, gives readOnly. None of these paths marks the
// store open; that happens in makeReadyForUse.
DbFileResult VmDatabase::openDbFile(const juce::File& file)
{
    closeDb();
    const auto path = file.getFullPathName();

    // A library on a disk that is not plugged in: creating a file in its place,
    // or removing the link, would lose the way back to it.
    if (file.isSymbolicLink() && !file.exists())
        return DbFileResult::unreachable;

    if (!file.exists())
    {
        if (!file.getParentDirectory().createDirectory())
            return DbFileResult::cannotOpen;
        try
        {
            // These calls go straight to the connection, so they are neither wrapped for undo nor
            // shown in a dialog; any exception is handled below.
            db.open(path.toRawUTF8());
            // One transaction: a failure leaves no half-built library behind.
            db.execDML("BEGIN TRANSACTION");
            db.execDML(dbSchemaScript);
            db.execDML("COMMIT");
            return DbFileResult::created;
        }
        catch (const CppSQLite3Exception&)
        {
            // A file that was just created is removed; a link is left in place.
            db.close();
            if (!file.isSymbolicLink())
                file.deleteFile();
            return DbFileResult::cannotOpen;
        }
    }

    if (file.isDirectory())
        return DbFileResult::cannotOpen;

    // Nothing is opened for writing until a read-only look has found a library.
    const auto check = DbFileInspector::inspect(file);
    if (check.result != DbFileResult::opened)
        return check.result;

    // The folder must take the journal that every write creates beside the file.
    if (!file.hasWriteAccess() || !file.getParentDirectory().hasWriteAccess())
        return DbFileResult::readOnly;
    try
    {
        db.openExisting(path.toRawUTF8());
    }
    catch (const CppSQLite3Exception&)
    {
        return DbFileResult::cannotOpen;
    }
    if (db.isReadOnly())
    {
        db.close();
        return DbFileResult::readOnly;
    }
    return DbFileResult::opened;
}

// Turns on foreign keys and full sync for the connection, sets up undo, and marks the store open.
void VmDatabase::makeReadyForUse()
{
    execQuery("PRAGMA foreign_keys = ON;");
    // Every commit reaches the disk before it returns.
    execQuery("PRAGMA synchronous = FULL;");
    initUndo();
    isOpen = true;
}

bool VmDatabase::closeDb()
{
    if (isOpen)
    {
        // Both stacks are emptied before VACUUM, so their rows are not kept in the compacted file.
        clearUndoStack();
        execQuery("VACUUM");
    }
    undoEngine.reset();
    db.close();
    isOpen = false;
    return true;
}

namespace
{
void deleteWithJournal(const juce::File& file)
{
    file.deleteFile();
    // Removes the file together with the rollback journal that SQLite may leave beside it.
    file.getSiblingFile(file.getFileName() + "-journal").deleteFile();
}

CppSQLite3Exception errorOf(sqlite3* connection, int code)
{
    return CppSQLite3Exception(code, sqlite3_errmsg(connection));
}
} // namespace

// Copies the open library to the destination through a temporary file that is only renamed onto
// the destination once the copy is complete. Any failure is reported and returns false.
bool VmDatabase::backupTo(const juce::File& destination)
{
    // Never an existing file's name: a failure must cost nothing but the copy.
    const auto partial = destination.getParentDirectory().getNonexistentChildFile(
        destination.getFileName() + ".part", "", false);
    try
    {
        if (!db.isOpen())
            throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
        // Moving a copy over the open file would leave the connection writing to a
        // file that no longer has a name.
        const juce::String source =
            juce::String::fromUTF8(sqlite3_db_filename(db.handle(), "main"));
        if (source.isNotEmpty() &&
            juce::File(source).getLinkedTarget() == destination.getLinkedTarget())
            throw CppSQLite3Exception(CPPSQLITE_ERROR,
                                      "A backup cannot be saved over the library it is made from");
        // Only committed edits belong in a backup; the source connection cannot
        // be copied from while it writes anyway.
        if (!sqlite3_get_autocommit(db.handle()))
            throw CppSQLite3Exception(SQLITE_BUSY, "The library is in the middle of an edit");
        if (destination.isDirectory())
            throw CppSQLite3Exception(
                SQLITE_CANTOPEN,
                ("A folder has that name: " + destination.getFullPathName()).toRawUTF8());

        CppSQLite3DB copy;
        copy.open(partial.getFullPathName().toRawUTF8());
        // Copies this connection's main database into the main database of the new file.
        auto* backup = sqlite3_backup_init(copy.handle(), "main", db.handle(), "main");
        if (backup == nullptr)
            throw errorOf(copy.handle(), sqlite3_errcode(copy.handle()));
        // All pages in one step, under one read lock: the copy is the library at
        // one moment, however other connections write to it.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE)
            throw errorOf(copy.handle(), finished != SQLITE_OK ? finished : stepped);
        if (finished != SQLITE_OK)
            throw errorOf(copy.handle(), finished);
        // The copy is closed before the rename so the file is complete and no longer held open.
        copy.close();

        // rename() replaces an existing destination in one step.
        if (std::rename(partial.getFullPathName().toRawUTF8(),
                        destination.getFullPathName().toRawUTF8()) != 0)
            throw CppSQLite3Exception(SQLITE_IOERR, ("Could not move the backup into place: " +
                                                     juce::String(std::strerror(errno)))
                                                        .toRawUTF8());
        return true;
    }
    catch (const CppSQLite3Exception& e)
    {
        // The partial file is removed on every failure, so an existing destination is never
        // touched.
        deleteWithJournal(partial);
        reportError(e);
        return false;
    }
}

DbFileCheck VmDatabase::inspectDbFile(const juce::File& file)
{
    return DbFileInspector::inspect(file);
}

std::vector<AudioFileModel> VmDatabase::getAudioFiles()
{
    std::vector<AudioFileModel> result;
    if (!isOpen)
        return result;
    // Each row id becomes one model built from that id; a closed store gives an empty list.
    for (auto q = execQuery("SELECT AudioFileID FROM AudioFiles ORDER BY Name"); !q.eof();
         q.nextRow())
        result.emplace_back(q.getIntField(0));
    return result;
}

std::vector<SetModel> VmDatabase::getSets()
{
    std::vector<SetModel> result;
    if (!isOpen)
        return result;
    for (auto q = execQuery("SELECT SetID FROM Sets ORDER BY Name"); !q.eof(); q.nextRow())
        result.emplace_back(q.getIntField(0));
    return result;
}

std::vector<MidiEventModel> VmDatabase::getMidiEvents()
{
    std::vector<MidiEventModel> result;
    if (!isOpen)
        return result;
    for (auto q = execQuery("SELECT MidiEventID FROM MidiEvents ORDER BY Category,Name"); !q.eof();
         q.nextRow())
        result.emplace_back(q.getIntField(0));
    return result;
}

int VmDatabase::countAudioFiles()
{
    if (!isOpen)
        return 0;
    // Returns 0 when the store is closed.
    return execQuery("SELECT COUNT(AudioFileID) FROM AudioFiles").getIntField(0);
}

bool VmDatabase::upgradeDb(const juce::String& path, int version)
{
    // Any version other than 1 or 2 counts as already upgraded, and nothing is changed.
    if (version != 1 && version != 2)
        return true;

    juce::File file(path);
    file.copyFileTo(juce::File(path + ".backup")); // a failed copy does not stop the upgrade

    closeDb();
    try
    {
        db.openExisting(path.toRawUTF8());
    }
    catch (const CppSQLite3Exception& e)
    {
        reportError(e);
        return false;
    }

    // All steps or none: a half-upgraded file would be marked current and then
    // fail wherever the missing tables or columns are used.
    const int errorsBefore = errorCount;
    // None of these statements writes a traced table, so none is wrapped as an undo step, and
    // every failure raises errorCount. Version 1 also gets the MIDI tables and the ShowMemos
    // columns; both versions then get the LightShows trim columns and the new SchemaVersion.
    execDML("BEGIN TRANSACTION");
    if (version == 1)
    {
        execDML("CREATE TABLE MidiEvents ( MidiEventID  integer PRIMARY KEY AUTOINCREMENT NOT "
                "NULL, Name         varchar(50), Category     varchar(50)) ;");
        execDML("CREATE TABLE MidiMessages ( MidiMessageID  integer PRIMARY KEY NOT NULL, "
                "MidiEventID    integer, Time         float(50) NOT NULL DEFAULT 0, OutDevice      "
                "varchar(50), Channel        integer NOT NULL DEFAULT 0, Message        integer "
                "NOT NULL DEFAULT 192, Data1          integer NOT NULL DEFAULT 0, Data2          "
                "integer NOT NULL DEFAULT 0, FOREIGN KEY (MidiEventID) REFERENCES "
                "MidiEvents(MidiEventID) ON DELETE CASCADE ON UPDATE CASCADE );");
        execDML("ALTER TABLE ShowMemos ADD COLUMN StartMidiEventID integer REFERENCES "
                "MidiEvents(MidiEventID) ON DELETE SET NULL ON UPDATE CASCADE");
        execDML("ALTER TABLE ShowMemos ADD COLUMN EndMidiEventID integer REFERENCES "
                "MidiEvents(MidiEventID) ON DELETE SET NULL ON UPDATE CASCADE");
    }
    execDML("ALTER TABLE LightShows ADD COLUMN TrimStart float(50) DEFAULT 0");
    execDML("ALTER TABLE LightShows ADD COLUMN TrimEnd float(50) DEFAULT 0");
    execQuery(
        sqlFormat("UPDATE Things SET Value=%d WHERE Name='SchemaVersion'", currentSchemaVersion));

    if (errorCount != errorsBefore)
    {
        execDML("ROLLBACK");
        Dialogs::showMessage(DialogIcon::warning, "Upgrade failed",
                             "Your database could not be upgraded and has been left as it "
                             "was.\n\nA copy of it is in " +
                                 path + ".backup");
        return false;
    }
    execDML("COMMIT");

    Dialogs::showMessage(DialogIcon::info, "Upgrade successful!",
                         "Your database has been upgraded to work with this release of Velmora");
    return true;
}

void VmDatabase::clearUndoStack()
{
    // The undo engine's stacks are only touched while a library is open.
    if (isOpen)
        undoEngine.clear();
}
