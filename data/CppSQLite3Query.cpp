/*
 * Implements the cursor. The constructor receives a statement that execQuery has already stepped
 * once. Moves pass ownership on and leave the source empty and at its end. nextRow steps on until
 * the statement is done. Every field getter goes through readable, so no row or no statement gives
 * the caller's null value. Errors go through fail, which calls the handler when one is set and
 * throws otherwise.
 */
#include "data/CppSQLite3Query.h"

#include "data/CppSQLite3Exception.h"

#include <sqlite3.h>

// atEnd is true when the first step returned SQLITE_DONE, meaning the statement produced no row.
CppSQLite3Query::CppSQLite3Query(sqlite3* database, sqlite3_stmt* statement, bool atEnd)
    : db(database), stmt(statement), atEof(atEnd)
{
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db(other.db), stmt(other.stmt), atEof(other.atEof), onError(std::move(other.onError))
{
    // With its statement taken, the source's destructor finalises nothing; its db pointer is left,
    // but nothing reads it without a statement.
    other.stmt = nullptr;
    other.atEof = true;
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept
{
    // Without this guard a self-move would finalise the very statement it then keeps.
    if (this != &other)
    {
        finalize();
        db = other.db;
        stmt = other.stmt;
        atEof = other.atEof;
        onError = std::move(other.onError);
        other.stmt = nullptr;
        other.atEof = true;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    finalize();
}

void CppSQLite3Query::finalize()
{
    if (stmt != nullptr)
    {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    // Setting atEof here as well makes eof true and every field null after an early finalize.
    atEof = true;
}

void CppSQLite3Query::nextRow()
{
    // Stepping a finished statement again would restart it in SQLite, so a cursor at its end stays
    // there.
    if (stmt == nullptr || atEof)
        return;

    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return;
    atEof = true;
    if (rc != SQLITE_DONE)
    {
        // The message is copied before the statement is finalised, so the text reported is the one
        // the failed step left.
        juce::String text = sqlite3_errmsg(db);
        finalize();
        fail(rc, text);
    }
}

void CppSQLite3Query::fail(int code, const juce::String& message) const
{
    CppSQLite3Exception e(code, message.toRawUTF8());
    // With a handler set, fail returns after calling it, and each caller then returns its
    // fallback: empty, -1 or false.
    if (!onError)
        throw e;
    onError(e);
}

int CppSQLite3Query::numFields() const
{
    return stmt != nullptr ? sqlite3_column_count(stmt) : 0;
}

juce::String CppSQLite3Query::fieldName(int col) const
{
    if (stmt == nullptr)
        return {};
    // The index is checked even with no current row, so a bad index is reported whatever the
    // cursor's position.
    if (col < 0 || col >= sqlite3_column_count(stmt))
    {
        fail(CPPSQLITE_ERROR, "Invalid field index requested");
        return {};
    }
    return juce::String::fromUTF8(sqlite3_column_name(stmt, col));
}

int CppSQLite3Query::fieldIndex(const char* name) const
{
    if (stmt == nullptr)
        return -1;
    // Names are compared exactly, case included; with duplicate column names the first one wins.
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        if (juce::String(sqlite3_column_name(stmt, i)) == juce::String(name))
            return i;
    fail(CPPSQLITE_ERROR, "Invalid field name requested");
    return -1;
}

bool CppSQLite3Query::readable(int col) const
{
    if (stmt == nullptr)
        return false;
    if (col < 0 || col >= sqlite3_column_count(stmt))
    {
        fail(CPPSQLITE_ERROR, "Invalid field index requested");
        return false;
    }
    // Past the last row a valid index is not an error; it just reads as NULL.
    return !atEof;
}

int CppSQLite3Query::fieldDataType(int col) const
{
    return readable(col) ? sqlite3_column_type(stmt, col) : SQLITE_NULL;
}

bool CppSQLite3Query::fieldIsNull(int col) const
{
    return fieldDataType(col) == SQLITE_NULL;
}

int CppSQLite3Query::getIntField(int col, int nullValue) const
{
    if (fieldIsNull(col))
        return nullValue;
    // sqlite3_column_int converts text and real values by SQLite's rules and keeps only the low 32
    // bits of larger integers.
    return sqlite3_column_int(stmt, col);
}

double CppSQLite3Query::getFloatField(int col, double nullValue) const
{
    if (fieldIsNull(col))
        return nullValue;
    return sqlite3_column_double(stmt, col);
}

juce::String CppSQLite3Query::getStringField(int col, const juce::String& nullValue) const
{
    if (fieldIsNull(col))
        return nullValue;
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 text just fetched; passing it lets fromUTF8 avoid searching for the end.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return juce::String::fromUTF8(text, sqlite3_column_bytes(stmt, col));
}

int CppSQLite3Query::getIntField(const char* name, int nullValue) const
{
    const int col = fieldIndex(name);
    // A name that is not found has already gone through fail, so with a handler set the caller
    // gets nullValue.
    return col < 0 ? nullValue : getIntField(col, nullValue);
}

double CppSQLite3Query::getFloatField(const char* name, double nullValue) const
{
    const int col = fieldIndex(name);
    return col < 0 ? nullValue : getFloatField(col, nullValue);
}

juce::String CppSQLite3Query::getStringField(const char* name, const juce::String& nullValue) const
{
    const int col = fieldIndex(name);
    return col < 0 ? nullValue : getStringField(col, nullValue);
}
