/*
 * Wraps one SQLite connection and turns its error codes into CppSQLite3Exception throws. The three
 * open calls differ only in their flags and all go through openWithFlags, which first closes any
 * connection already held. execDML runs SQL text for its effect. execQuery compiles a statement,
 * steps it once and hands it to a CppSQLite3Query cursor that owns it from then on. execScalar and
 * tableExists are built on execQuery.
 */
#include "data/CppSQLite3DB.h"

#include "data/CppSQLite3Exception.h"
#include "data/SqlFormat.h"

#include <sqlite3.h>

// Closing here lets a connection go out of scope without an explicit close.
CppSQLite3DB::~CppSQLite3DB()
{
    close();
}

void CppSQLite3DB::open(const char* fileName)
{
    openWithFlags(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void CppSQLite3DB::openExisting(const char* fileName)
{
    openWithFlags(fileName, SQLITE_OPEN_READWRITE);
}

void CppSQLite3DB::openReadOnly(const char* fileName)
{
    openWithFlags(fileName, SQLITE_OPEN_READONLY);
}

// sqlite3_open_v2 can hand back a handle even when it fails, so its message is read before close
// releases it; a null handle means no handle could be allocated at all. The busy timeout makes a
// locked file wait up to busyTimeoutMs before SQLITE_BUSY is reported.
void CppSQLite3DB::openWithFlags(const char* fileName, int flags)
{
    close();
    int rc = sqlite3_open_v2(fileName, &db, flags, nullptr);
    if (rc != SQLITE_OK)
    {
        juce::String text = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        close();
        throw CppSQLite3Exception(rc, text.toRawUTF8());
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (db != nullptr)
    {
        // Statements still alive are finalised by their owners; close_v2 waits for them.
        sqlite3_close_v2(db);
        // Nulling the handle makes a second close, or the destructor after an explicit close, do
        // nothing, and makes checkOpen throw.
        db = nullptr;
    }
}

void CppSQLite3DB::checkOpen() const
{
    if (db == nullptr)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
}

// sqlite3_exec runs every statement in the text. Its error string is allocated by SQLite, so it is
// copied before sqlite3_free. The count returned is sqlite3_changes, the rows touched by the last
// INSERT, UPDATE or DELETE that completed.
int CppSQLite3DB::execDML(const char* sql)
{
    checkOpen();
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
    {
        juce::String text = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw CppSQLite3Exception(rc, text.toRawUTF8());
    }
    return sqlite3_changes(db);
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql)
{
    checkOpen();
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is compiled; the tail pointer is not asked for, so
    // anything after it is ignored.
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, sqlite3_errmsg(db));
    if (stmt == nullptr) // only whitespace or a comment
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer");

    // The first step is taken here, so a returned cursor already stands on its first row, or is at
    // its end but still owns the statement when there are no rows.
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return CppSQLite3Query(db, stmt, true);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query(db, stmt, false);

    juce::String text = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    throw CppSQLite3Exception(rc, text.toRawUTF8());
}

// A NULL in the first cell reads as 0 through getIntField's default; only a result with no row at
// all throws.
int CppSQLite3DB::execScalar(const char* sql)
{
    auto q = execQuery(sql);
    if (q.eof() || q.numFields() < 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query");
    return q.getIntField(0);
}

// The table name goes through sqlQuote before it is put between quotes in the SQL.
bool CppSQLite3DB::tableExists(const char* table)
{
    auto sql = juce::String("select count(*) from sqlite_master where type='table' and name='") +
               sqlQuote(juce::String::fromUTF8(table)) + "'";
    return execScalar(sql.toRawUTF8()) > 0;
}

// A closed connection counts as writable; only a result of exactly 1 from sqlite3_db_readonly
// means read-only, since -1 means no such database.
bool CppSQLite3DB::isReadOnly() const
{
    return db != nullptr && sqlite3_db_readonly(db, "main") == 1;
}
