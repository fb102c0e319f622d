#pragma once

#include <juce_core/juce_core.h>

// What opening a database file found.
enum class DbFileResult
{
    opened,       // an existing SQLite database, ready for its version check
    created,      // a new file built from the schema script
    notADatabase, // not an SQLite file, or not a library of ours
    damaged,      // SQLite, but damaged, or written by an unknown program
    readOnly,     // the file cannot be written
    cannotOpen,   // missing folder, no permission, disk full...
    unreachable   // a link to a file that is not there (a disk not plugged in)
};

// What a look into a database file found. Only opened, notADatabase, damaged
// and cannotOpen occur.
struct DbFileCheck
{
    DbFileResult result = DbFileResult::cannotOpen;
    int version = -1; // the schema version when opened; -1 when it cannot be read
};

// The one look into a library file that start-up and restore both rely on. It
// only reads: the file, its journal and its write-ahead log are left exactly as
// they were, whatever it finds.
class DbFileInspector
{
public:
    // The file's header, its pages, its schema version and the tables of that
    // version.
    static DbFileCheck inspect(const juce::File& file);

    // Whether the first bytes are the header of an SQLite file that this
    // program's SQLite can use; damaged or notADatabase when not.
    static DbFileResult checkHeader(const juce::File& file);

private:
    static DbFileCheck inspectReadOnly(const juce::File& file);
};
