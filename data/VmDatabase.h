#pragma once

#include "data/AudioFileModel.h"
#include "data/CppSQLite3DB.h"
#include "data/DbFileInspector.h"
#include "data/DbObservable.h"
#include "data/MidiEventModel.h"
#include "data/SetModel.h"
#include "data/SqlFormat.h"
#include "data/UndoEngine.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

// The data store: the one SQLite connection, SQL errors shown to the user, the
// observer list, and the undo machinery (UndoEngine) that lives inside the
// database.
class VmDatabase : public DbObservable
{
public:
    static VmDatabase* getInstance();
    ~VmDatabase() override;

    // A new database in memory, built from the schema script and ready for use.
    bool newMemoryDb();
    // Opens a database file for its version check; a missing file is created
    // from the schema script. An existing file is inspected read-only first
    // (DbFileInspector) and opened for writing only when it passes; a link to a
    // missing file is never followed, created or removed.
    DbFileResult openDbFile(const juce::File& file);
    // Makes the database opened by openDbFile ready for use: foreign keys, undo.
    void makeReadyForUse();
    // Empties the undo and redo stacks, compacts and closes.
    bool closeDb();
    bool isClosed() const { return !isOpen; }
    // True while a connection is open, also one that is not yet ready for use.
    bool hasConnection() const { return db.isOpen(); }

    // Copies the open database into a new file at destination, as it stands after
    // its last committed edit. The copy is written beside the destination and
    // moved into place only when complete. False, after the error box, on failure;
    // an existing file at destination is then left as it was.
    bool backupTo(const juce::File& destination);
    // Looks into a database file on a read-only connection of its own: its
    // schema version and whether it holds the tables of that version. Neither the
    // open database nor the file is changed, and no error box is shown.
    static DbFileCheck inspectDbFile(const juce::File& file);

    // SQL text; an error shows its message box and yields 0 or an empty cursor,
    // also when it is met on a later row. A write made outside any group is one
    // undo step with everything its cascade changed.
    int execDML(const juce::String& sql);
    CppSQLite3Query execQuery(const juce::String& sql);
    // Runs an INSERT; the new row's key, or 0 (after the error box) when no row
    // was added. Every create uses it, so that a failed INSERT is never taken
    // for the row an earlier one made.
    int insertRow(const juce::String& sql);
    // A write that is not an edit (a measured length): undo and redo are left
    // alone. False, after the error box, on failure.
    bool execUntracked(const juce::String& sql);
    // True when every value is a finite number; otherwise the refusal is shown
    // (and counted as an error) and nothing is to be written.
    bool checkFinite(std::initializer_list<double> values);
    // How many SQL errors have been shown so far.
    int getErrorCount() const { return errorCount; }

    std::vector<AudioFileModel> getAudioFiles();
    std::vector<SetModel> getSets();
    std::vector<MidiEventModel> getMidiEvents();
    int countAudioFiles();

    // Brings the database file at path from an older version to the current one.
    // Returns false, with the file as it was, when a step fails.
    bool upgradeDb(const juce::String& path, int version);

    // Undo machinery; see UndoEngine.
    void initUndo() { undoEngine.install(); }
    void addUndoTriggers(const juce::String& table) { undoEngine.addUndoTriggers(table); }
    void clearUndoStack();

    // Groups nest; only the outermost opens and closes the group, as one SQL
    // transaction: when any statement in it failed, all of it is rolled back.
    // Observer notifications are held back while a group is open, unless the
    // outermost group says otherwise.
    void startTransaction(const juce::String& description, bool holdNotifications = true)
    {
        undoEngine.startTransaction(description, holdNotifications);
    }
    int endTransaction() { return undoEngine.endTransaction(); } // the depth left open

    // Undo or redo the top group (or lone statement), all or nothing. False when
    // there was nothing to do, or when a step failed: then data and stacks are as
    // they were and the error has been shown (undoRedoFailed tells which).
    bool undo() { return undoEngine.undo(); }
    bool redo() { return undoEngine.redo(); }
    bool undoRedoFailed() const { return undoEngine.undoRedoFailed(); }

    // One row of a stack; false when the step failed.
    bool undoOneCommand(juce::String& description)
    {
        return undoEngine.undoOneCommand(description);
    }
    bool redoOneCommand(juce::String& description)
    {
        return undoEngine.redoOneCommand(description);
    }

private:
    friend class UndoEngine;
    VmDatabase() = default;
    void reportError(const class CppSQLite3Exception& e);
    // Notes what the statement just run changed, before anything else runs.
    void noteStatement();
    CppSQLite3Query::ErrorHandler cursorErrors();

    CppSQLite3DB db;
    UndoEngine undoEngine{*this};
    bool isOpen = false;
    int errorCount = 0;
    int lastChanges = 0;
    juce::int64 lastRowId = 0;
};
