/*
 * Tests importing audio files through AudioFileModel: each test writes tones into a temporary
 * folder, imports them, and checks the stored fields, the copied bytes, the default lightshow and
 * the observer calls. Every test starts from a wiped media folder and a fresh in-memory database,
 * with a recording observer attached. Failure paths are checked through the scripted dialogs: the
 * titles of the boxes, the bracketed number each box text starts with, and which records and files
 * are left afterwards. Further tests cover relocating a missing file, replacing the audio, and
 * deleting a track.
 */
#include "data/AudioFileModel.h"
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"

#include <gtest/gtest.h>

namespace
{
class AudioFileModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The media folder lives outside the temporary folder, so it is wiped here. Otherwise
        // copies left by an earlier test would exist before an import starts.
        juce::File(getVelmoraMediaFolder()).deleteRecursively();
        // The database is a shared singleton, so each test gets a fresh in-memory database rather
        // than a new object.
        db->newMemoryDb();
        db->addObs(&recorder);
    }
    void TearDown() override
    {
        // The observer is removed before closing, so the close sends it no calls and the database
        // never outlives its registration.
        db->deleteObs(&recorder);
        db->closeDb();
    }

    // A tone at tmp/<folder>/<name>.
    juce::File tone(const juce::String& folderAndName, double seconds)
    {
        auto f = tmp.file(folderAndName);
        EXPECT_TRUE(writeTone(f, seconds));
        return f;
    }
    int tracks() { return db->countAudioFiles(); }

    // Collects one "Table:id" entry per change notification, e.g. "LightShows:1".
    RecordingObserver recorder;

    VmDatabase* db = VmDatabase::getInstance();
    TempFolder tmp;
};
} // namespace

// Only the source's own folder is kept in the stored path, so "Music" is dropped. The lightshow is
// notified before the audio file.
TEST_F(AudioFileModelTest, ImportCopiesIntoTheMediaFolderWithADefaultLightshow)
{
    auto source = tone("Music/Album/Song.wav", 1.0);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());

    ASSERT_EQ(track.getRecordId(), 1);
    EXPECT_EQ(track.getStringField("Name"), "Song");
    EXPECT_EQ(track.getStringField("Path"), "Album/Song.wav");
    EXPECT_EQ(track.getFolder(), "Album");
    EXPECT_EQ(track.getFullPath(), getVelmoraMediaFolder() + "Album/Song.wav");
    EXPECT_TRUE(track.fileExists());
    EXPECT_TRUE(fileBytes(juce::File(track.getFullPath())) == fileBytes(source));
    EXPECT_NEAR(track.getFloatField("LengthSecs"), 1.0, 0.001);

    auto shows = track.getLightShows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].getStringField("Name"), "Default lightshow");
    EXPECT_EQ(shows[0].getFloatField("Tempo"), 120.0);
    EXPECT_EQ(recorder.calls, juce::StringArray({"LightShows:1", "AudioFiles:1"}));

    // Found again on a second import, which then adds nothing of its own.
    AudioFileModel again;
    EXPECT_TRUE(again.getFromPath(source.getFullPathName()));
    EXPECT_EQ(again.getRecordId(), 1);
    again.addNewFromPath(source.getFullPathName());
    EXPECT_EQ(tracks(), 1);
    // The lookup is by folder and name together: the same file name under another folder is not
    // found.
    EXPECT_FALSE(AudioFileModel().getFromPath(tmp.file("Other/Song.wav").getFullPathName()));
}

TEST_F(AudioFileModelTest, EveryFormatImportsAndIsMeasuredOnce)
{
    struct Case
    {
        const char* file;
        double seconds;
        double tolerance;
    } cases[] = {
        {"Set/a.wav", 2.5, 1e-6}, {"Set/b.aif", 1.25, 1e-6}, {"Set/c.flac", 3.0, 1e-6},
        {"Set/d.ogg", 2.0, 0.01}, {"Set/e.mp3", 2.0, 0.1},
    };
    // The MP3 is encoded from a WAV tone, so the loop finds it already present and does not write
    // it. Lossy formats get wider length tolerances.
    ASSERT_TRUE(writeTone(tmp.file("mp3source.wav"), 2.0));
    ASSERT_TRUE(encodeMp3(tmp.file("mp3source.wav"), tmp.file("Set/e.mp3")))
        << "the lame encoder is needed for this test";

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto source = tmp.file(c.file);
        if (!source.existsAsFile())
            ASSERT_TRUE(writeTone(source, c.seconds));
        AudioFileModel track;
        track.addNewFromPath(source.getFullPathName());
        ASSERT_GT(track.getRecordId(), 0);
        EXPECT_NEAR(track.getLengthSecs(), c.seconds, c.tolerance);
        EXPECT_NEAR(track.getFloatField("LengthSecs"), c.seconds, c.tolerance);

        // Stored now: the file is not opened again.
        juce::File(track.getFullPath()).deleteFile();
        EXPECT_NEAR(track.getLengthSecs(), c.seconds, c.tolerance);
    }
}

TEST_F(AudioFileModelTest, AFileNoReaderCanPlayIsRefusedByNameAndBecomesNoTrack)
{
    // Plain text behind a .wav extension, so the name alone does not get it refused.
    auto notes = tmp.file("Docs/setlist.wav");
    notes.getParentDirectory().createDirectory();
    notes.replaceWithText("not audio at all");
    ScopedDialogs dialogs;
    AudioFileModel track;
    track.addNewFromPath(notes.getFullPathName());
    EXPECT_EQ(track.getRecordId(), 0);
    EXPECT_EQ(tracks(), 0);
    EXPECT_FALSE(juce::File(getVelmoraMediaFolder()).getChildFile("Docs/setlist.wav").exists());
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"Audio file not imported"}));
    EXPECT_TRUE(dialogs.requests()[0].text.contains("setlist.wav")) << dialogs.requests()[0].text;
}

TEST_F(AudioFileModelTest, AnImportStoresTheLengthTheCheckMeasured)
{
    auto source = tone("Live/Outro.wav", 1.5);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    ASSERT_GT(track.getRecordId(), 0);
    EXPECT_NEAR(track.getFloatField("LengthSecs"), 1.5, 0.001);
}

TEST_F(AudioFileModelTest, ReplacingCopiesOverAndMeasuresAgain)
{
    auto source = tone("Live/Intro.wav", 1.0);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    EXPECT_NEAR(track.getLengthSecs(), 1.0, 1e-6);
    juce::File(track.getFullPath() + ".glimra").replaceWithText("old thumbnail");

    // Overwrites the source at the same path with a 2 s tone. The replace must copy the new audio,
    // store the new length, drop the thumbnail file beside the copy, and add no record.
    tone("Live/Intro.wav", 2.0);
    track.replaceFromPath(source.getFullPathName());
    EXPECT_NEAR(track.getFloatField("LengthSecs"), 2.0, 1e-6);
    EXPECT_FALSE(juce::File(track.getFullPath() + ".glimra").exists());
    EXPECT_EQ(tracks(), 1);
}

TEST_F(AudioFileModelTest, NamesAreStoredAsTheyAre)
{
    struct Case
    {
        const char* folderAndFile;
        const char* name;
        const char* path;
    } cases[] = {
        {"Bob's Gigs/O'Brien's Song.wav", "O'Brien's Song", "Bob's Gigs/O'Brien's Song.wav"},
        {"Café/Ünïcödé – Ballade.wav", "Ünïcödé – Ballade", "Café/Ünïcödé – Ballade.wav"},
        {"100%/50% \"live\".wav", "50% \"live\"", "100%/50% \"live\".wav"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The literals are UTF-8 bytes, so they are decoded with fromUTF8 before use. Apostrophes,
        // percent signs and quotes must come back unchanged.
        auto source = tone(juce::String::fromUTF8(c.folderAndFile), 0.5);
        AudioFileModel track;
        track.addNewFromPath(source.getFullPathName());
        ASSERT_GT(track.getRecordId(), 0);
        EXPECT_EQ(track.getStringField("Name"), juce::String::fromUTF8(c.name));
        EXPECT_EQ(track.getStringField("Path"), juce::String::fromUTF8(c.path));
        EXPECT_TRUE(track.fileExists());
        EXPECT_TRUE(AudioFileModel().getFromPath(source.getFullPathName()));
    }
}

TEST_F(AudioFileModelTest, MediaFolderFailuresShowTheirNumberAndAddNothing)
{
    auto media = juce::File(getVelmoraMediaFolder());
    struct Case
    {
        const char* name;
        std::function<void()> sabotage;
        juce::String source;
        const char* title;
        // Each case breaks something, imports, and expects no record plus one warning box whose
        // text starts with its bracketed number. The tone calls inside the initialiser run before
        // any sabotage, so every source file already exists.
        const char* number;
    } cases[] = {
        {"missing source", [] {}, tmp.file("Gone/Missing.wav").getFullPathName(), "File Error",
         "[#2003]"},
        {"a folder as source", [this] { tmp.file("Dir/Song.wav").createDirectory(); },
         tmp.file("Dir/Song.wav").getFullPathName(), "File Error", "[#2003]"},
        {"media folder blocked",
         [&]
         {
             media.deleteRecursively();
             media.replaceWithText("a file where the folder should be");
         },
         tone("Album/A.wav", 0.2).getFullPathName(), "Velmora Fatal Error", "[#2001]"},
        {"sub-folder blocked",
         [&]
         {
             media.deleteRecursively();
             media.createDirectory();
             media.getChildFile("Album2").replaceWithText("a file, not a folder");
         },
         tone("Album2/B.wav", 0.2).getFullPathName(), "File Error", "[#2002]"},
        {"thumbnail stuck",
         [&]
         {
             media.deleteRecursively();
             media.getChildFile("Album3/C.wav.glimra").createDirectory();
             media.getChildFile("Album3/C.wav.glimra/keep").replaceWithText("x");
         },
         tone("Album3/C.wav", 0.2).getFullPathName(), "File Error", "[#2004]"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.sabotage();
        ScopedDialogs dialogs;
        AudioFileModel track;
        track.addNewFromPath(c.source);
        EXPECT_EQ(track.getRecordId(), 0);
        EXPECT_EQ(tracks(), 0);
        ASSERT_EQ(dialogs.titles(), juce::StringArray({c.title}));
        auto& box = dialogs.requests()[0];
        EXPECT_EQ(box.icon, DialogIcon::warning);
        EXPECT_TRUE(box.text.startsWith(c.number)) << box.text;
        EXPECT_TRUE(box.text.endsWith("\n\nPlease report this issue to support@kestrova.example"));
        // Wiped after every case, so the next sabotage starts from no media folder.
        media.deleteRecursively();
    }
}

TEST_F(AudioFileModelTest, AFailedReplaceKeepsTheTracksAudio)
{
    auto source = tone("Live/Keep.wav", 1.0);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    auto before = fileBytes(juce::File(track.getFullPath()));

    source.deleteFile();
    // A folder at the source's path is not readable as a file, so the replace fails and the
    // existing copy must stay byte for byte.
    source.createDirectory(); // unreadable as a file
    ScopedDialogs dialogs;
    track.replaceFromPath(source.getFullPathName());
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"File Error"}));
    EXPECT_TRUE(fileBytes(juce::File(track.getFullPath())) == before);
}

TEST_F(AudioFileModelTest, AMissingFileCanBeLocatedUnderItsOwnNameOnly)
{
    auto source = tone("Album/Song.wav", 1.0);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    juce::File(track.getFullPath()).deleteFile();
    EXPECT_FALSE(track.fileExists());

    // A file with another name is refused even after it is chosen, and the stored path stays as it
    // was.
    auto elsewhere = tone("Backup/Other.wav", 1.0);
    {
        SCOPED_TRACE("another name");
        ScopedDialogs dialogs;
        dialogs.recorder.pushButton(0);
        dialogs.recorder.pushAnswer({0, {}, elsewhere});
        EXPECT_FALSE(track.checkFileExists());
        EXPECT_EQ(dialogs.titles(),
                  juce::StringArray({"Audio file not found in Velmora media folder",
                                     "Locate Song.wav", "Audio file not found"}));
        EXPECT_EQ(dialogs.requests()[0].text,
                  "File 'Song.wav' not found - please locate it in the next window...");
        EXPECT_EQ(dialogs.requests()[1].kind, DialogKind::openFile);
        EXPECT_EQ(dialogs.requests()[1].filePatterns, "*.wav");
        EXPECT_EQ(
            dialogs.requests()[1].initialFile,
            juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Song.wav"));
        EXPECT_EQ(dialogs.requests()[2].text, "Could not find 'Song.wav' in your chosen location.");
        EXPECT_EQ(track.getStringField("Path"), "Album/Song.wav");
    }
    {
        SCOPED_TRACE("cancelled");
        ScopedDialogs dialogs;
        // Nothing scripted, so the first box is followed by a picker that returns nothing, and no
        // third box is shown.
        EXPECT_FALSE(track.checkFileExists());
        EXPECT_EQ(dialogs.requests().size(), 2u);
    }
    {
        SCOPED_TRACE("same name");
        // The same file name in another folder is accepted. The stored path moves to that folder,
        // and the next check needs no dialog at all.
        auto found = tone("Backup/Song.wav", 1.0);
        ScopedDialogs dialogs;
        dialogs.recorder.pushButton(0);
        dialogs.recorder.pushAnswer({0, {}, found});
        EXPECT_TRUE(track.checkFileExists());
        EXPECT_EQ(track.getStringField("Path"), "Backup/Song.wav");
        EXPECT_TRUE(track.fileExists());
        EXPECT_EQ(dialogs.requests().size(), 2u);
    }
    ScopedDialogs none;
    EXPECT_TRUE(track.checkFileExists());
    EXPECT_TRUE(none.requests().empty());
}

TEST_F(AudioFileModelTest, DeletingATrackTakesItsLightshowsButLeavesTheAudioFile)
{
    auto source = tone("Album/Song.wav", 0.2);
    AudioFileModel track;
    track.addNewFromPath(source.getFullPathName());
    track.deleteAudioFile();
    EXPECT_EQ(tracks(), 0);
    // The lightshows table is queried directly, to show the deletion reached it as well.
    EXPECT_EQ(db->execQuery("SELECT COUNT(*) FROM LightShows").getIntField(0), 0);
    EXPECT_TRUE(juce::File(getVelmoraMediaFolder() + "Album/Song.wav").existsAsFile());
}

TEST(SourceFolderName, IsTheNameOfTheFoldersOwnFolder)
{
    // Gives the name of the file's parent folder, or an empty string when the file sits at the
    // root or has no folder at all.
    EXPECT_EQ(sourceFolderName("/Music/Album/Song.wav"), "Album");
    EXPECT_EQ(sourceFolderName("/Album/Song.wav"), "Album");
    EXPECT_EQ(sourceFolderName("/Song.wav"), "");
    EXPECT_EQ(sourceFolderName("Song.wav"), "");
}
