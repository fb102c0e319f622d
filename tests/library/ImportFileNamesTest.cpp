/*
 * Imports one WAV per awkward file name through the track model into an in-memory database. Each
 * import must raise no dialog, keep the name as given, store a path relative to the media folder,
 * and copy the audio byte for byte. The test finishes by checking that no temporary copy is left
 * behind.
 */
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

// File names that are letters on this system, however odd, import like any other.
TEST(ImportFileNamesTest, BackslashesQuotesNonAsciiAndVeryLongNamesImportAsTheyAre)
{
    // Clears media left by earlier runs, so the copies and the .tmp check below see only what this
    // test imports.
    juce::File(getVelmoraMediaFolder()).deleteRecursively();
    auto* db = VmDatabase::getInstance();
    db->newMemoryDb();
    TempFolder tmp;
    // Covers a backslash, both quote kinds, non-ASCII UTF-8 and a 248-character name.
    const juce::String names[] = {
        "back\\slash",
        "it's \"quoted\"",
        juce::String(juce::CharPointer_UTF8("Ça déjà vu \xe2\x99\xab")),
        juce::String::repeatedString("x", 248),
    };
    for (auto& name : names)
    {
        SCOPED_TRACE(name.substring(0, 40));
        auto source = tmp.file("Album").getChildFile(name + ".wav");
        source.getParentDirectory().createDirectory();
        ASSERT_TRUE(writeTone(source, 0.2));
        ScopedDialogs dialogs;
        AudioFileModel track;
        track.addNewFromPath(source.getFullPathName());
        EXPECT_TRUE(dialogs.requests().empty()) << dialogs.titles().joinIntoString(",");
        // A record id of zero or less means nothing was imported, so the field checks are skipped
        // for this name.
        if (track.getRecordId() <= 0)
        {
            ADD_FAILURE() << "not imported";
            continue;
        }
        EXPECT_EQ(track.getStringField("Name"), name);
        EXPECT_EQ(track.getStringField("Path"), "Album/" + name + ".wav");
        EXPECT_TRUE(track.fileExists());
        EXPECT_TRUE(fileBytes(juce::File(track.getFullPath())) == fileBytes(source));
    }
    // No leftover temporary files may remain in the album folder.
    EXPECT_EQ(juce::File(getVelmoraMediaFolder() + "Album")
                  .findChildFiles(juce::File::findFiles, false, "*.tmp")
                  .size(),
              0);
    db->closeDb();
}
