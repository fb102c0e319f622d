/*
 * Keeps undo and redo history inside the SQLite database. install creates the UndoStack and
 * RedoStack tables and temporary triggers on each traced table; for every inserted, updated or
 * deleted row, a trigger pushes the statement that reverses the change. An update hook watches
 * inserts into UndoStack to learn when the redo history goes stale. Edits are grouped between a
 * marker row (description, empty command) and a labelled last row, either by
 * startTransaction/endTransaction or automatically for lone statements. undo and redo replay rows
 * from one stack inside one SQL transaction and move the reverses the triggers write onto the
 * other stack.
 */
#include "data/UndoEngine.h"

#include "data/CppSQLite3Exception.h"
#include "data/SqlFormat.h"
#include "data/VmDatabase.h"
#include "platform/Dialogs.h"
#include "platform/WaitCursor.h"

#include <sqlite3.h>

#include <cstring>

namespace
{
// These are the only tables that get undo triggers, and tracedTableOf returns these exact
// spellings.
const char* const tracedTables[] = {"AudioFiles",  "GlimraCues", "LightShows", "MidiEvents",
                                    "SetElements", "Sets",       "ShowMemos"};

// What a statement outside any group is called on the stacks when its cascade
// makes it a group of its own.
const char* const loneStepDescription = "Edit";
} // namespace

UndoEngine::UndoEngine(VmDatabase& s) : store(s) {}

// Works on the first 200 characters, split at whitespace and "(". For "INSERT OR REPLACE INTO
// Sets(Name) VALUES(...)" the words are INSERT, OR, REPLACE, INTO, Sets, Name, so INTO is found at
// index 3 and the result is Sets. The search for INTO or FROM stops before index 5. A SELECT, or a
// table that is not traced, gives an empty result.
juce::String UndoEngine::tracedTableOf(const juce::String& sql)
{
    // INSERT [OR x] INTO t, REPLACE INTO t, UPDATE [OR x] t, DELETE FROM t.
    auto words = juce::StringArray::fromTokens(sql.substring(0, 200), " \t\r\n(", "");
    words.removeEmptyStrings();
    if (words.isEmpty())
        return {};
    const auto verb = words[0].toUpperCase();
    juce::String table;
    if (verb == "INSERT" || verb == "REPLACE" || verb == "DELETE")
    {
        const auto after = verb == "DELETE" ? "FROM" : "INTO";
        for (int i = 1; i + 1 < words.size() && i < 5; ++i)
            if (words[i].equalsIgnoreCase(after))
            {
                table = words[i + 1];
                break;
            }
    }
    else if (verb == "UPDATE" && words.size() > 1)
        table = words[1].equalsIgnoreCase("OR") && words.size() > 3 ? words[3] : words[1];
    table = table.unquoted().upToFirstOccurrenceOf(";", false, false);
    // The match ignores case, and the result always uses the spelling from tracedTables.
    for (auto* t : tracedTables)
        if (table.equalsIgnoreCase(t))
            return t;
    return {};
}

// Cached statements from an earlier connection cannot run on this one, so they are dropped first.
// Both stacks are recreated empty. TEMP triggers exist only on the connection that creates them,
// so this must run again for each connection.
void UndoEngine::install()
{
    statements.clear();
    store.execDML("DROP TABLE IF EXISTS UndoStack");
    store.execDML("DROP TABLE IF EXISTS RedoStack");
    store.execDML("CREATE TABLE UndoStack (Desc varchar(50),Command varchar(1000));");
    store.execDML("CREATE TABLE RedoStack (Desc varchar(50),Command varchar(1000));");
    for (auto* table : tracedTables)
        addUndoTriggers(table);
    watchUndoStack();
}

void UndoEngine::addUndoTriggers(const juce::String& t)
{
    juce::StringArray columns;
    for (auto q = store.execQuery("PRAGMA table_info('" + sqlQuote(t) + "')"); !q.eof();
         q.nextRow())
        columns.add(q.getStringField(1));

    // For a Sets row 12 with columns Name and Notes holding 'A' and NULL, an insert records
    // "DELETE FROM Sets WHERE rowid=12", an update records "UPDATE Sets SET Name='A',Notes=NULL
    // WHERE rowid=12", and a delete records "INSERT INTO Sets(rowid,Name,Notes)
    // VALUES(12,'A',NULL)".
    store.execQuery("CREATE TEMP TRIGGER _" + t + "_it AFTER INSERT ON " + t + " BEGIN " +
                    "INSERT INTO UndoStack VALUES(NULL, 'DELETE FROM " + t +
                    " WHERE rowid='||new.rowid); " + "END;");

    juce::String update = "CREATE TEMP TRIGGER _" + t + "_ut AFTER UPDATE ON " + t + " BEGIN " +
                          "INSERT INTO UndoStack VALUES(NULL, 'UPDATE " + t + " " + "SET ";
    for (int i = 0; i < columns.size(); ++i)
    {
        update += columns[i] + "='||quote(old." + columns[i] + ")||'";
        if (i < columns.size() - 1)
            update += ",";
    }
    update += " WHERE rowid='||old.rowid); END;";
    store.execQuery(update);

    juce::String del = "CREATE TEMP TRIGGER _" + t + "_dt BEFORE DELETE ON " + t + " BEGIN " +
                       "INSERT INTO UndoStack VALUES(NULL, 'INSERT INTO " + t + "(rowid," +
                       columns.joinIntoString(",") + ") VALUES('||old.rowid||','";
    for (int i = 0; i < columns.size(); ++i)
    {
        del += "||quote(old." + columns[i] + ")||";
        if (i < columns.size() - 1)
            del += "','";
    }
    del += "')'); END;";
    store.execQuery(del);
}

// Empties both stacks and resets the redo state that depended on them.
void UndoEngine::clear()
{
    store.execQuery("DELETE FROM UndoStack");
    store.execQuery("DELETE FROM RedoStack");
    redoStale = false;
    lastUndoTop = 0;
}

// Used once a connection is gone: it drops its cached statements, forgets any open group, and
// lifts a notification pause that a group was still holding, so the store is not left paused.
void UndoEngine::reset()
{
    statements.clear();
    transactionDepth = 0;
    transactionDesc.clear();
    markerRowId = 0;
    lastUndoTop = 0;
    redoStale = false;
    replaying = writingMarker = untracked = false;
    if (holdingNotifications)
        store.pause(false);
    holdingNotifications = false;
}

// With autocommit off, a BEGIN is open on this connection; having no handle counts as having no
// transaction.
bool UndoEngine::inSqlTransaction() const
{
    auto* handle = store.db.handle();
    return handle != nullptr && !sqlite3_get_autocommit(handle);
}

void UndoEngine::watchUndoStack()
{
    // SQLite hands this engine back to rowChanged as self for every row change on the connection.
    sqlite3_update_hook(store.db.handle(), &UndoEngine::rowChanged, this);
}

// Any row that reaches the undo stack outside undo and redo is a new edit, which
// makes the redo stack stale. Rowids of the stack are reused, so comparing them
// cannot tell this; watching every insert can.
void UndoEngine::rowChanged(void* self, int op, const char*, const char* table, juce::int64)
{
    auto* me = static_cast<UndoEngine*>(self);
    // Marker rows, replays and untracked writes are excluded, so only trigger rows of a real edit
    // set the flag.
    if (op == SQLITE_INSERT && std::strcmp(table, "UndoStack") == 0 && !me->replaying &&
        !me->writingMarker && !me->untracked)
        me->redoStale = true;
}

// Each distinct SQL text is prepared once and then reused until reset or install clears the map.
// Callers must reset or re-bind a statement after using it.
CppSQLite3Statement& UndoEngine::cached(const char* sql)
{
    auto& slot = statements[sql];
    if (slot == nullptr)
        slot = std::make_unique<CppSQLite3Statement>(store.db.handle(), sql);
    return *slot;
}

// Turns a database exception inside step into a reported error and a false return; since
// reportError counts it, callers that compare error counts see it too.
template <typename Step> bool UndoEngine::guarded(Step&& step)
{
    try
    {
        step();
        return true;
    }
    catch (const CppSQLite3Exception& e)
    {
        store.reportError(e);
        return false;
    }
}

// MAX(rowid) is NULL on an empty stack, and SQLite rowids start at 1, so 0 means the stack is
// empty (or the query failed).
juce::int64 UndoEngine::topRowId(const char* stack)
{
    juce::int64 top = 0;
    guarded(
        [&]
        {
            auto& q =
                cached(std::strcmp(stack, "UndoStack") == 0 ? "SELECT MAX(rowid) FROM UndoStack"
                                                            : "SELECT MAX(rowid) FROM RedoStack");
            if (q.step() && !q.isNull(0))
                top = q.getInt64(0);
            q.reset();
        });
    return top;
}

// On an empty stack nothing is read and rowid keeps the caller's value, so callers start it at 0
// and treat 0 as empty. The result is false only on a database error.
bool UndoEngine::readTop(const char* stack, juce::int64& rowid, juce::String& description,
                         juce::String& command)
{
    return guarded(
        [&]
        {
            auto& top = cached(std::strcmp(stack, "UndoStack") == 0
                                   ? "SELECT rowid,Desc,Command FROM UndoStack WHERE rowid = "
                                     "(SELECT MAX(rowid) FROM UndoStack)"
                                   : "SELECT rowid,Desc,Command FROM RedoStack WHERE rowid = "
                                     "(SELECT MAX(rowid) FROM RedoStack)");
            if (top.step())
            {
                rowid = top.getInt64(0);
                description = top.getText(1);
                command = top.getText(2);
            }
            top.reset();
        });
}

void UndoEngine::writeMarker(const juce::String& description)
{
    // The writingMarker flag keeps rowChanged from treating the marker as an edit. The marker's
    // rowid is read back afterwards so closeGroup can find it.
    writingMarker = true;
    guarded(
        [&] {
            cached("INSERT INTO UndoStack(Desc,Command) VALUES(?, '')")
                .bind(1, description)
                .execDML();
        });
    writingMarker = false;
    markerRowId = topRowId("UndoStack");
}

void UndoEngine::closeGroup(const juce::String& description, bool keepSingleRowUnlabelled)
{
    // With a marker at rowid 10: a top of 10 drops the marker. A lone step with a top of 11 drops
    // the marker, and row 11 stays an unlabelled single step. A top of 13 labels row 13, while
    // rows 11 and 12 keep a NULL description; undo then pops from 13 down to marker 10, whose
    // description matches.
    const auto top = topRowId("UndoStack");
    // A group that changed nothing leaves nothing behind, so that one undo always
    // takes back one real edit; a lone statement of one row keeps the plain form.
    if (top == markerRowId || (keepSingleRowUnlabelled && top == markerRowId + 1))
        guarded(
            [&]
            { cached("DELETE FROM UndoStack WHERE rowid = ?").bind(1, markerRowId).execDML(); });
    else
        guarded(
            [&]
            {
                cached("UPDATE UndoStack SET Desc = ? WHERE rowid = (SELECT MAX(rowid) FROM "
                       "UndoStack)")
                    .bind(1, description)
                    .execDML();
            });
    markerRowId = 0;
}

void UndoEngine::startTransaction(const juce::String& description, bool holdNotifications)
{
    // Only the outermost call begins the SQL transaction, takes the error baseline and writes the
    // marker. Nested calls only count, so their descriptions are dropped.
    if (++transactionDepth > 1)
        return;
    holdingNotifications = holdNotifications;
    if (holdNotifications)
        store.pause(true);
    errorsAtGroupStart = store.getErrorCount();
    store.execQuery("BEGIN TRANSACTION");
    transactionDesc = description;
    if (!store.isClosed())
        writeMarker(description);
}

int UndoEngine::endTransaction()
{
    // The return value is the depth still open: 0 once the outermost group has ended, or when no
    // group was open.
    if (transactionDepth == 0)
        return 0;
    if (--transactionDepth > 0)
        return transactionDepth;

    // All of the group or none of it: a statement that failed takes the rest back.
    bool ok = store.getErrorCount() == errorsAtGroupStart;
    if (ok)
    {
        if (!store.isClosed())
            closeGroup(transactionDesc, false);
        const int errorsBefore = store.getErrorCount();
        store.execQuery("COMMIT");
        ok = store.getErrorCount() == errorsBefore;
    }
    // ROLLBACK is issued only while a transaction is still open, including after a failed COMMIT.
    // The marker and the trigger rows roll back with the data.
    if (!ok && inSqlTransaction())
        store.execQuery("ROLLBACK");
    transactionDesc.clear();
    markerRowId = 0;
    // The notification pause is lifted whether the group committed or not.
    if (holdingNotifications)
        store.pause(false);
    holdingNotifications = false;
    return 0;
}

bool UndoEngine::beginLoneStep(const juce::String& sql)
{
    // Wraps only when no other transaction is open, no replay or untracked write is running, and
    // the statement writes a traced table. A true result requires a matching endLoneStep call.
    if (store.isClosed() || transactionDepth > 0 || replaying || untracked || inSqlTransaction() ||
        tracedTableOf(sql).isEmpty())
        return false;
    store.execQuery("BEGIN TRANSACTION");
    writeMarker(loneStepDescription);
    return true;
}

void UndoEngine::endLoneStep(bool wrapped, bool ok)
{
    if (!wrapped)
        return;
    if (ok)
    {
        // Passing true keeps a statement that recorded one row as a plain unlabelled step. A
        // statement that cascaded keeps its marker and the "Edit" label.
        closeGroup(loneStepDescription, true);
        const int errorsBefore = store.getErrorCount();
        store.execQuery("COMMIT");
        ok = store.getErrorCount() == errorsBefore;
    }
    if (!ok && inSqlTransaction())
        store.execQuery("ROLLBACK");
    markerRowId = 0;
}

bool UndoEngine::execUntracked(const juce::String& sql)
{
    if (store.isClosed())
        return false;
    // Inside an outer transaction it neither begins nor ends one, so the outer commit or rollback
    // decides the outcome. The untracked flag keeps beginLoneStep from wrapping the statement and
    // keeps rowChanged from marking redo stale.
    const bool own = !inSqlTransaction();
    const int errorsBefore = store.getErrorCount();
    untracked = true;
    if (own)
        store.execQuery("BEGIN TRANSACTION");
    const auto top = topRowId("UndoStack");
    store.execQuery(sql);
    bool ok = store.getErrorCount() == errorsBefore;
    if (ok)
        ok = guarded([&]
                     { cached("DELETE FROM UndoStack WHERE rowid > ?").bind(1, top).execDML(); });
    if (own)
        store.execQuery(ok ? "COMMIT" : "ROLLBACK");
    untracked = false;
    return ok && store.getErrorCount() == errorsBefore;
}

// Runs the top UndoStack row's command. The triggers write the reverse of that command above the
// popped row; those rows are collected in order, deleted, and pushed onto RedoStack, the first one
// carrying the description. A marker has an empty command, so it becomes one RedoStack row with
// its description and no command, which redo turns back into a marker.
bool UndoEngine::undoOneCommand(juce::String& description)
{
    juce::int64 rowid = 0;
    juce::String cmd;
    if (!readTop("UndoStack", rowid, description, cmd) || rowid == 0)
        return false;
    bool ok = true;

    // The statement's own triggers write its reverse (with a cascade, several) on
    // top of the stack; those move to the redo stack exactly as written.
    juce::StringArray reverses;
    if (cmd.isNotEmpty())
    {
        int errorsBefore = store.getErrorCount();
        store.execQuery(cmd);
        // A failed command ends the step here; finishReplay then rolls back everything done so
        // far.
        if (store.getErrorCount() != errorsBefore)
            return false;
        ok = guarded(
            [&]
            {
                auto& above =
                    cached("SELECT Command FROM UndoStack WHERE rowid > ? ORDER BY rowid");
                above.bind(1, rowid);
                while (above.step())
                    reverses.add(above.getText(0));
                above.reset();
                cached("DELETE FROM UndoStack WHERE rowid > ?").bind(1, rowid).execDML();
            });
        if (!ok)
            return false;
        if (reverses.isEmpty())
        {
            // The row it should have changed is not there: the stack no longer
            // matches the library, and undoing further would make things worse.
            Dialogs::showMessage(DialogIcon::warning, "Undo failed",
                                 "\"" + description +
                                     "\" could not be undone because the records it changed "
                                     "are no longer there. Nothing has been changed.");
            return false;
        }
    }
    else
        reverses.add({});

    ok = guarded(
        [&]
        {
            auto& push = cached("INSERT INTO RedoStack(Desc,Command) VALUES(?,?)");
            for (int i = 0; i < reverses.size(); ++i)
                push.bind(1, i == 0 ? description : juce::String()).bind(2, reverses[i]).execDML();
            cached("DELETE FROM UndoStack WHERE rowid = ?").bind(1, rowid).execDML();
        });
    // The undo loop stops on this value, which is 0 once the stack is empty.
    lastUndoTop = (int)topRowId("UndoStack");
    return ok;
}

// Pops the top RedoStack row. A description with no command rebuilds the group's marker on
// UndoStack. A command is run, its triggers push reverses onto UndoStack, and a description then
// labels the new top, so the group closes as it did before the undo.
bool UndoEngine::redoOneCommand(juce::String& description)
{
    juce::int64 rowid = 0;
    juce::String cmd;
    if (!readTop("RedoStack", rowid, description, cmd) || rowid == 0)
        return false;
    bool ok = true;

    if (description.isNotEmpty() && cmd.isEmpty())
        ok = guarded(
            [&] {
                cached("INSERT INTO UndoStack(Desc,Command) VALUES(?, '')")
                    .bind(1, description)
                    .execDML();
            });
    if (ok && cmd.isNotEmpty())
    {
        int errorsBefore = store.getErrorCount();
        store.execQuery(cmd);
        ok = store.getErrorCount() == errorsBefore;
        if (ok && description.isNotEmpty())
            ok = guarded(
                [&]
                {
                    cached("UPDATE UndoStack SET Desc = ? WHERE rowid = (SELECT MAX(rowid) FROM "
                           "UndoStack)")
                        .bind(1, description)
                        .execDML();
                });
    }
    if (ok)
        ok = guarded([&]
                     { cached("DELETE FROM RedoStack WHERE rowid = ?").bind(1, rowid).execDML(); });
    lastUndoTop = (int)topRowId("UndoStack");
    return ok;
}

// Opens the transaction of an undo or redo; the stack top to go back to on failure.
int UndoEngine::beginReplay()
{
    // replaying is set before any writes so that trigger rows and moved rows do not mark the redo
    // stack stale. The returned value is restored if the replay fails.
    replaying = true;
    store.execQuery("BEGIN TRANSACTION");
    // Rows removed by a cascade were recorded after their parent, so they come
    // back before it: foreign keys are checked once the whole group is back.
    store.execQuery("PRAGMA defer_foreign_keys = ON");
    return lastUndoTop;
}

// Commits a replay, or rolls all of it back so that data and stacks are exactly
// as before the command.
bool UndoEngine::finishReplay(bool ok, int savedLastUndoTop)
{
    if (ok)
    {
        int errorsBefore = store.getErrorCount();
        store.execQuery("COMMIT"); // deferred foreign-key checks happen here
        ok = store.getErrorCount() == errorsBefore;
    }
    if (!ok)
    {
        store.execQuery("ROLLBACK");
        lastUndoTop = savedLastUndoTop;
    }
    else
        redoStale = false;
    replaying = false;
    // undoRedoFailed reports this result.
    lastUndoRedoFailed = !ok;
    return ok;
}

bool UndoEngine::undo()
{
    lastUndoRedoFailed = false;
    // Refused while a group or SQL transaction is open, or when there is nothing to undo.
    if (store.isClosed() || transactionDepth > 0 || inSqlTransaction() ||
        topRowId("UndoStack") == 0)
        return false;

    ScopedWaitCursor waitCursor;
    const int savedLastUndoTop = beginReplay();
    // Stale redo rows are deleted inside the replay transaction, so a failed undo brings them
    // back.
    if (redoStale)
        store.execQuery("DELETE FROM RedoStack");

    juce::String description;
    bool ok = undoOneCommand(description);
    // An unlabelled top row is a single step. A labelled row starts a group, and rows are undone
    // until one with the same description (the group's marker) has been undone, or the stack is
    // empty.
    if (ok && description.isNotEmpty())
    {
        const juce::String first = description;
        do
            ok = undoOneCommand(description);
        while (ok && lastUndoTop != 0 && description != first);
    }
    return finishReplay(ok, savedLastUndoTop);
}

bool UndoEngine::redo()
{
    lastUndoRedoFailed = false;
    if (store.isClosed() || transactionDepth > 0 || inSqlTransaction())
        return false;
    // This runs outside any transaction. Stale redo history is dropped before checking whether
    // anything is left to redo.
    if (redoStale)
    {
        store.execQuery("DELETE FROM RedoStack");
        redoStale = false;
    }
    if (topRowId("RedoStack") == 0)
        return false;

    ScopedWaitCursor waitCursor;
    const int savedLastUndoTop = beginReplay();

    juce::String description;
    bool ok = redoOneCommand(description);
    // A labelled row is a group's marker; redo continues until the group's labelled last row,
    // which has the same description, has been redone, or the redo stack is empty.
    if (ok && description.isNotEmpty())
    {
        const juce::String first = description;
        do
            ok = redoOneCommand(description);
        while (ok && topRowId("RedoStack") != 0 && description != first);
    }
    return finishReplay(ok, savedLastUndoTop);
}
