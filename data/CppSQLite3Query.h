#pragma once

#include <juce_core/juce_core.h>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;
class CppSQLite3Exception;

// A cursor over one compiled statement, positioned on its current row. It owns
// the statement and finalises it when destroyed; it moves but never copies.
// A cursor without a statement (the result of a failed query) is at its end and
// answers every field with the value given for NULL, so that a caller who reads
// the first row of a failed query gets nothing instead of an exception.
class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    ~CppSQLite3Query();

    // Errors met after the first row (a failing step, a column that is not
    // there) go to this handler instead of being thrown; the cursor then ends and
    // fields read as their null value.
    using ErrorHandler = std::function<void(const CppSQLite3Exception&)>;
    void setErrorHandler(ErrorHandler handler) { onError = std::move(handler); }

    bool isEmpty() const { return stmt == nullptr; }
    bool eof() const { return stmt == nullptr || atEof; }
    void nextRow();
    void finalize();

    int numFields() const;
    juce::String fieldName(int col) const;
    int fieldIndex(const char* name) const;
    int fieldDataType(
        int col) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    bool fieldIsNull(int col) const;

    int getIntField(int col, int nullValue = 0) const;
    double getFloatField(int col, double nullValue = 0.0) const;
    juce::String getStringField(int col, const juce::String& nullValue = {}) const;

    int getIntField(const char* name, int nullValue = 0) const;
    double getFloatField(const char* name, double nullValue = 0.0) const;
    juce::String getStringField(const char* name, const juce::String& nullValue = {}) const;

private:
    // True when the column can be read: a row is current and the index is valid.
    bool readable(int col) const;
    // Hands an error to the handler, or throws it when there is none.
    void fail(int code, const juce::String& message) const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool atEof = true;
    ErrorHandler onError;
};
