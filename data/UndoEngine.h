#pragma once

#include "data/CppSQLite3Statement.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>

class VmDatabase;

// Undo and redo inside the database. Temporary triggers record, for every row
// change of the traced tables, the statement that reverses it on UndoStack.
// Edits are grouped under a description between a marker row and a labelled
// last row; a statement made outside any group that changes several rows (a
// cascade) is grouped the same way, so that one undo takes back all of it.
class UndoEngine
{
public:
    explicit UndoEngine(VmDatabase& store);

    // Builds fresh stacks and the triggers on the store's connection.
    void install();
    void addUndoTriggers(const juce::String& table);
    void clear();
    // Forgets everything about the connection that was closed.
    void reset();

    void startTransaction(const juce::String& description, bool holdNotifications);
    int endTransaction();
    int depth() const { return transactionDepth; }

    // A statement run outside any group: beginLoneStep says whether it was wrapped
    // (then endLoneStep must follow, with whether the statement succeeded).
    bool beginLoneStep(const juce::String& sql);
    void endLoneStep(bool wrapped, bool ok);

    // Runs a write that is not an edit: it leaves both stacks as they were.
    bool execUntracked(const juce::String& sql);

    bool undo();
    bool redo();
    bool undoOneCommand(juce::String& description);
    bool redoOneCommand(juce::String& description);
    bool undoRedoFailed() const { return lastUndoRedoFailed; }

    // The traced table a write statement changes; empty for anything else.
    static juce::String tracedTableOf(const juce::String& sql);

private:
    void watchUndoStack();
    bool inSqlTransaction() const;
    CppSQLite3Statement& cached(const char* sql);
    template <typename Step> bool guarded(Step&& step);
    juce::int64 topRowId(const char* stack);
    bool readTop(const char* stack, juce::int64& rowid, juce::String& description,
                 juce::String& command);
    void writeMarker(const juce::String& description);
    // Closes a group's rows: drops a marker with nothing above it, or labels the top.
    void closeGroup(const juce::String& description, bool keepSingleRowUnlabelled);
    int beginReplay();
    bool finishReplay(bool ok, int savedLastUndoTop);
    static void rowChanged(void* self, int op, const char* database, const char* table,
                           juce::int64 rowid);

    VmDatabase& store;
    std::map<std::string, std::unique_ptr<CppSQLite3Statement>> statements;
    juce::String transactionDesc;
    juce::int64 markerRowId = 0;
    int lastUndoTop = 0;
    int transactionDepth = 0;
    int errorsAtGroupStart = 0;
    bool holdingNotifications = false;
    bool replaying = false;     // undo or redo is writing the stacks
    bool writingMarker = false; // a marker row is being written
    bool untracked = false;     // a write that is not an edit is running
    bool redoStale = false;     // an edit was recorded since the last undo or redo
    bool lastUndoRedoFailed = false;
};
