#include "data/DbFileInspector.h"

#include "data/CppSQLite3DB.h"
#include "data/CppSQLite3Exception.h"
#include "data/DbSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr int headerSize = 100;

int bigEndian(const juce::uint8* p, int bytes)
{
    int value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

DbFileResult resultOf(const CppSQLite3Exception& e)
{
    const int code = e.errorCode() & 0xff;
    if (code == SQLITE_NOTADB)
        return DbFileResult::notADatabase;
    // A schema that cannot be read ("malformed", "unsupported file format") is
    // damage, as is a page that cannot.
    if (code == SQLITE_CORRUPT || code == SQLITE_ERROR)
        return DbFileResult::damaged;
    return DbFileResult::cannotOpen;
}
} // namespace

DbFileResult DbFileInspector::checkHeader(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return DbFileResult::cannotOpen;
    juce::uint8 h[headerSize] = {};
    const int got = in.read(h, headerSize);
    static const char magic[] = "SQLite format 3";
    if (got < 16 || std::memcmp(h, magic, 16) != 0)
        return DbFileResult::notADatabase;
    if (got < headerSize)
        return DbFileResult::damaged;

    const int pageSize = bigEndian(h + 16, 2) == 1 ? 65536 : bigEndian(h + 16, 2);
    const bool pageSizeOk = pageSize >= 512 && (pageSize & (pageSize - 1)) == 0;
    // Write and read versions: 1 for a rollback journal, 2 for a write-ahead log.
    // Anything else is a format this SQLite does not know.
    const bool versionsOk = h[18] >= 1 && h[18] <= 2 && h[19] >= 1 && h[19] <= 2;
    const int schemaFormat = bigEndian(h + 44, 4);
    // A file with no tables yet has format 0; SQLite writes 1 to 4.
    const int schemaCookie = bigEndian(h + 40, 4);
    const bool formatOk =
        (schemaFormat >= 1 && schemaFormat <= 4) || (schemaFormat == 0 && schemaCookie == 0);
    const bool payloadOk = h[21] == 64 && h[22] == 32 && h[23] == 32;
    return pageSizeOk && versionsOk && formatOk && payloadOk ? DbFileResult::opened
                                                             : DbFileResult::damaged;
}

DbFileCheck DbFileInspector::inspect(const juce::File& file)
{
    DbFileCheck check;
    if (!file.existsAsFile())
        return check;
    check.result = checkHeader(file);
    if (check.result != DbFileResult::opened)
        return check;

    const auto journal = file.getSiblingFile(file.getFileName() + "-journal");
    check = inspectReadOnly(file);
    if (check.result != DbFileResult::cannotOpen || !journal.existsAsFile())
        return check;

    // A reader cannot roll back a journal left by a writer that died; doing it on
    // the file would change it before it is known to be ours. Roll back a copy
    // and look at that instead.
    juce::TemporaryFile copy(file.getFileName());
    const auto copyJournal =
        copy.getFile().getSiblingFile(copy.getFile().getFileName() + "-journal");
    if (!file.copyFileTo(copy.getFile()) || !journal.copyFileTo(copyJournal))
    {
        copyJournal.deleteFile();
        return check;
    }
    try
    {
        CppSQLite3DB conn;
        conn.openExisting(copy.getFile().getFullPathName().toRawUTF8());
        conn.execQuery("PRAGMA schema_version");
    }
    catch (const CppSQLite3Exception& e)
    {
        copyJournal.deleteFile();
        check.result = resultOf(e);
        return check;
    }
    copyJournal.deleteFile();
    check.result = checkHeader(copy.getFile());
    if (check.result == DbFileResult::opened)
        check = inspectReadOnly(copy.getFile());
    return check;
}

DbFileCheck DbFileInspector::inspectReadOnly(const juce::File& file)
{
    DbFileCheck check;
    CppSQLite3DB conn;
    try
    {
        conn.openReadOnly(file.getFullPathName().toRawUTF8());
        {
            auto q = conn.execQuery("PRAGMA quick_check");
            if (q.eof() || juce::String(q.getStringField(0)) != "ok")
            {
                check.result = DbFileResult::damaged;
                return check;
            }
        }
        if (!conn.tableExists("Things"))
        {
            check.result = DbFileResult::notADatabase;
            return check;
        }

        // The rule of the start-up check: exactly one row, and it holds a number.
        juce::StringArray values;
        for (auto q = conn.execQuery("SELECT Value FROM Things WHERE Name='SchemaVersion'");
             !q.eof() && values.size() < 2; q.nextRow())
            values.add(q.getStringField(0));
        int version = 0;
        if (values.size() == 1 && std::sscanf(values[0].toRawUTF8(), "%d", &version) == 1)
            check.version = version;

        // A file of a version this release knows must hold that version's tables.
        if (check.version >= 1 && check.version <= currentSchemaVersion)
        {
            juce::StringArray tables = {"AudioFiles", "GlimraCues", "LightShows", "SetElements",
                                        "Sets",       "ShowMemos",  "Things"};
            if (check.version >= 2)
                tables.addArray(juce::StringArray{"MidiEvents", "MidiMessages"});
            for (auto& t : tables)
                if (!conn.tableExists(t.toRawUTF8()))
                {
                    check.result = DbFileResult::notADatabase;
                    return check;
                }
            // And the columns that version added.
            juce::StringArray columns;
            if (check.version >= 2)
                columns.addArray({"ShowMemos.StartMidiEventID", "ShowMemos.EndMidiEventID"});
            if (check.version >= 3)
                columns.addArray({"LightShows.TrimStart", "LightShows.TrimEnd"});
            for (auto& c : columns)
                if (conn.execScalar(("SELECT COUNT(*) FROM pragma_table_info('" +
                                     c.upToFirstOccurrenceOf(".", false, false) +
                                     "') WHERE name='" +
                                     c.fromFirstOccurrenceOf(".", false, false) + "'")
                                        .toRawUTF8()) == 0)
                {
                    check.result = DbFileResult::notADatabase;
                    return check;
                }
        }
        check.result = DbFileResult::opened;
    }
    catch (const CppSQLite3Exception& e)
    {
        check.result = resultOf(e);
    }
    return check;
}
