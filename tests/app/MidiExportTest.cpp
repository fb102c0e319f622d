/*
 * Tests the MIDI export of a lightshow from three sides. getBestFitTime is checked on its own
 * against a table of cases. The fixture builds one lightshow in an in-memory database, with cues
 * that clash in time and memos that do or do not become lyrics. Each export is read back twice,
 * through JUCE's MidiFile and through the mido library in a python3 child process; both readers
 * produce the same Event lists, so expectShow can hold both views to one set of expectations. The
 * remaining tests cover replacing a file, failing without side effects, and the dialog-driven
 * command with its gap setting.
 */
#include "app/MidiExport.h"
#include "TestSupport.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "platform/AppGlobals.h"
#include "platform/SettingsFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// One row of the getBestFitTime table: the times already taken, the time asked for, the minimum
// gap and the time that must come back.
struct FitCase
{
    const char* what;
    std::vector<float> used;
    float proposed;
    float gap;
    float expected;
};

TEST(BestFitTime, MovesPastNearTimesAndOnlyLater)
{
    // Worked cases: with used {1.0}, proposed 1.002 and gap 0.005, the proposal is within the gap,
    // so it moves to the used time plus the gap plus a 0.0001 margin, giving 1.0051 rather than
    // proposed plus gap. A time exactly 0.25 away with gap 0.25 stays put, so only a strictly
    // smaller distance counts. In the chain case, 2.05 is near 2.0 and moves to 2.1001, which is
    // near 2.1 and moves to 2.2001, which is near 2.2 and ends at 2.3001.
    const std::vector<FitCase> cases = {
        {"nothing used", {}, 1.0f, 0.005f, 1.0f},
        {"far enough from every used time", {1.0f, 2.0f}, 1.5f, 0.005f, 1.5f},
        {"exactly the gap away is not nearer", {1.0f}, 1.25f, 0.25f, 1.25f},
        {"just after a used time", {1.0f}, 1.002f, 0.005f, 1.0f + 0.005f + 0.0001f},
        {"just before a used time still moves later",
         {1.0f},
         0.998f,
         0.005f,
         1.0f + 0.005f + 0.0001f},
        // The move lands near a time scanned earlier: only a rescan from the start sees it.
        {"rescan from the start", {1.008f, 1.0f}, 1.0f, 0.005f, 1.008f + 0.005f + 0.0001f},
        {"chain of moves", {3.0f, 2.0f, 2.1f, 2.2f}, 2.05f, 0.1f, 2.2f + 0.1f + 0.0001f},
        {"gap of 0 keeps equal times", {1.0f}, 1.0f, 0.0f, 1.0f},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float fit = getBestFitTime(c.used, c.proposed, c.gap);
        EXPECT_FLOAT_EQ(fit, c.expected);
        // Besides the exact value, every result must be no earlier than asked and at least the gap
        // from each used time; the 0.9999 factor absorbs float rounding in the subtraction.
        EXPECT_GE(fit, c.proposed);
        for (float t : c.used)
            EXPECT_GE(std::abs(fit - t), c.gap * 0.9999f) << "used " << t;
    }

    // Where float steps are coarser than the gap it gives up instead of hanging.
    EXPECT_GE(getBestFitTime({1.0e8f}, 1.0e8f, 0.005f), 1.0e8f);
}

// One event of a track as a reader sees it.
struct Event
{
    // Types use mido's message type names, so both readers' lists can be compared entry by entry.
    juce::String type;
    // Time from the start of the file in seconds, worked out from ticks and tempo.
    double seconds;
    juce::String text;
};
using Tracks = std::vector<std::vector<Event>>;

struct ReadBack
{
    juce::String error; // empty when the file was read
    // The MIDI file format number as read; -1 until a reader sets it.
    int format = -1;
    int ticksPerQuarter = 0;
    Tracks tracks;
};

// Reads the file with JUCE without adding note-offs, converts every timestamp from ticks to
// seconds using the file's own tempo events, and maps each message to an Event; anything not
// recognised stays "other" with no text.
ReadBack readWithJuce(const juce::File& file)
{
    ReadBack r;
    juce::FileInputStream in(file);
    juce::MidiFile midi;
    if (!in.openedOk() || !midi.readFrom(in, false, &r.format))
    {
        r.error = "JUCE cannot read " + file.getFullPathName();
        return r;
    }
    // getTimeFormat gives ticks per quarter note for metrical timing; a SMPTE file would give a
    // negative value and fail the 960 check.
    r.ticksPerQuarter = midi.getTimeFormat();
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        std::vector<Event> events;
        for (auto* holder : *midi.getTrack(t))
        {
            auto& m = holder->message;
            Event e{"other", m.getTimeStamp(), {}};
            if (m.isTempoMetaEvent())
                e = {"set_tempo", e.seconds,
                     juce::String(60.0 / m.getTempoSecondsPerQuarterNote(), 3)};
            else if (m.isTimeSignatureMetaEvent())
            {
                int num = 0, den = 0;
                m.getTimeSignatureInfo(num, den);
                e = {"time_signature", e.seconds, juce::String(num) + "/" + juce::String(den)};
            }
            else if (m.isEndOfTrackMetaEvent())
                e.type = "end_of_track";
            else if (m.isTextMetaEvent())
            {
                // Meta types 3, 5 and 6 are the standard track name, lyric and marker events; any
                // other text meta counts as plain text.
                auto kind = m.getMetaEventType();
                e.type = kind == 3   ? "track_name"
                         : kind == 5 ? "lyrics"
                         : kind == 6 ? "marker"
                                     : "text";
                e.text = m.getTextFromTextMetaEvent();
            }
            events.push_back(e);
        }
        r.tracks.push_back(events);
    }
    return r;
}

// Debian's mido as a second opinion that shares no code with the writer.
const char* midoScript = R"PY(
import json, sys
try:
    import mido
except ImportError as e:
    print("ERROR: python3-mido is not installed (%s)" % e)
    sys.exit(3)
try:
    f = mido.MidiFile(sys.argv[1], charset="utf-8")
    tempo = 500000
    for track in f.tracks:
        for m in track:
            if m.type == "set_tempo":
                tempo = m.tempo
    tracks = []
    for track in f.tracks:
        events, tick = [], 0
        for m in track:
            tick += m.time
            text = ""
            if m.type == "set_tempo":
                text = "%.3f" % mido.tempo2bpm(m.tempo)
            elif m.type == "time_signature":
                text = "%d/%d" % (m.numerator, m.denominator)
            elif m.is_meta and hasattr(m, "text"):
                text = m.text
            elif m.is_meta and hasattr(m, "name"):
                text = m.name
            events.append([m.type, mido.tick2second(tick, f.ticks_per_beat, tempo), text])
        tracks.append(events)
    print(json.dumps({"format": f.type, "tpq": f.ticks_per_beat, "tracks": tracks}))
except Exception as e:
    print("ERROR: mido cannot read the file: %r" % e)
    sys.exit(4)
)PY";

// Runs the mido script under python3, taking /usr/bin/python3 when it exists and otherwise
// whatever the search path finds. The script takes the last tempo met in any track and converts
// every tick count with that one tempo, which matches JUCE only for a file with a single tempo, as
// expectShow demands. It prints one JSON object, or a line starting with ERROR and a non-zero
// exit; that text is passed back as the error.
ReadBack readWithMido(const juce::File& file)
{
    ReadBack r;
    juce::File debianPython("/usr/bin/python3");
    juce::String python = debianPython.existsAsFile() ? debianPython.getFullPathName() : "python3";
    juce::ChildProcess child;
    if (!child.start(juce::StringArray{python, "-c", midoScript, file.getFullPathName()},
                     juce::ChildProcess::wantStdOut))
    {
        r.error = "python3 could not be started; this test needs python3 with python3-mido";
        return r;
    }
    // readAllProcessOutput returns once the child closes its output; the wait of up to 30 s then
    // lets the exit code be read.
    auto output = child.readAllProcessOutput().trim();
    child.waitForProcessToFinish(30000);
    if (child.getExitCode() != 0 || output.startsWith("ERROR"))
    {
        r.error = "mido reader failed (" + python + "): " + output;
        return r;
    }
    // Each track arrives as a list of [type, seconds, text] triples in file order.
    auto json = juce::JSON::parse(output);
    r.format = json["format"];
    r.ticksPerQuarter = json["tpq"];
    if (auto* tracks = json["tracks"].getArray())
        for (auto& track : *tracks)
        {
            std::vector<Event> events;
            if (auto* list = track.getArray())
                for (auto& e : *list)
                    events.push_back({e[0].toString(), (double)e[1], e[2].toString()});
            r.tracks.push_back(events);
        }
    return r;
}

// Keeps the events of one type in their original order, so positions such as markers[2] follow the
// order in the file.
std::vector<Event> ofType(const std::vector<Event>& events, const juce::String& type)
{
    std::vector<Event> r;
    for (auto& e : events)
        if (e.type == type)
            r.push_back(e);
    return r;
}

class MidiExportTest : public ::testing::Test
{
protected:
    static constexpr double tempo = 100;
    // One tick at 960 ticks per quarter and 100 BPM: 60 / 100 / 960 = 0.000625 s, the rounding
    // allowed when a time is written as whole ticks.
    static constexpr double tick = 60.0 / tempo / 960; // seconds

    void SetUp() override
    {
        // Each test starts from a new in-memory database holding one audio file row.
        db->newMemoryDb();
        db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav')");
        show.createLightShow(1, utf8("Ünïcode Opener"), "Club", "", tempo);
        // Added out of time order: the export goes by time.
        show.addCue("Spots", "Blue 'cold'", 10.0, 2, 0, 0);
        show.addCue("Wash", "Amber", 1.5, 4, 0.5, 1);
        // Nearer than the gap to the cue at 10 s and to each other.
        show.addCue("Wash", "Red", 10.001, 1, 0, 0);
        show.addCue("Strobe", "Fast", 10.002, 1, 0, 0);
        show.addCue("Wash", "Off", 30.0, 0, 0, 0);
        // A memo with its own text becomes a lyric with that text; Solo, whose text is empty,
        // appears under its name instead, as expectShow checks.
        show.addMemo("V1", utf8("Verse — ünïcödé's ♪ \"one\""), 2.0, 4, -1, -1, 6);
        show.addMemo("Solo", "", 20.25, 0, -1, -1, 4);
        show.addMemo("", "", 25.0, 0, -1, -1, 4); // nothing to show: no lyric
    }
    void TearDown() override { db->closeDb(); }

    // What both readers must find in a file of the lightshow above.
    void expectShow(const ReadBack& r, double gapSeconds)
    {
        // Format 1 with two tracks: track 0 carries the single tempo and time signature, track 1
        // the name, markers and lyrics, and each track ends with one end-of-track.
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.format, 1);
        EXPECT_EQ(r.ticksPerQuarter, 960);
        ASSERT_EQ(r.tracks.size(), 2u);

        auto& conductor = r.tracks[0];
        auto tempos = ofType(conductor, "set_tempo");
        ASSERT_EQ(tempos.size(), 1u);
        EXPECT_EQ(tempos[0].text, "100.000");
        EXPECT_EQ(tempos[0].seconds, 0.0);
        ASSERT_EQ(ofType(conductor, "time_signature").size(), 1u);
        EXPECT_EQ(ofType(conductor, "time_signature")[0].text, "4/4");

        auto& events = r.tracks[1];
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().type, "track_name");
        EXPECT_EQ(events.front().text, utf8("Ünïcode Opener"));
        for (auto& track : r.tracks)
        {
            ASSERT_FALSE(track.empty());
            EXPECT_EQ(track.back().type, "end_of_track");
            EXPECT_EQ(ofType(track, "end_of_track").size(), 1u);
        }

        // Markers come out in time order, not in the order addCue was called, with the first two
        // addCue texts joined by " | ".
        auto markers = ofType(events, "marker");
        juce::StringArray texts;
        for (auto& m : markers)
            texts.add(m.text);
        EXPECT_EQ(texts, juce::StringArray({"Wash | Amber", "Spots | Blue 'cold'", "Wash | Red",
                                            "Strobe | Fast", "Wash | Off"}));
        ASSERT_EQ(markers.size(), 5u);
        // Times are rounded to whole ticks, so positions are only exact to one tick.
        EXPECT_NEAR(markers[0].seconds, 1.5, tick);
        EXPECT_NEAR(markers[1].seconds, 10.0, tick);
        EXPECT_NEAR(markers[4].seconds, 30.0, tick);
        // Red at 10.001 and Strobe at 10.002 lie within 5 ms of Spots at 10.0 and must be pushed
        // later; every neighbouring pair ends at least the gap apart, with 1e-9 covering double
        // rounding.
        for (size_t i = 1; i < markers.size(); ++i)
            EXPECT_GE(markers[i].seconds - markers[i - 1].seconds, gapSeconds - 1e-9)
                << markers[i].text;
        // Pushed no further than the gap, its small margin and one tick.
        EXPECT_LE(markers[2].seconds - markers[1].seconds, gapSeconds + 0.0001 + tick + 1e-6);
        EXPECT_LE(markers[3].seconds - markers[2].seconds, gapSeconds + 0.0001 + tick + 1e-6);

        auto lyrics = ofType(events, "lyrics");
        ASSERT_EQ(lyrics.size(), 2u);
        EXPECT_EQ(lyrics[0].text, utf8("Verse — ünïcödé's ♪ \"one\""));
        EXPECT_NEAR(lyrics[0].seconds, 2.0, tick);
        EXPECT_EQ(lyrics[1].text, "Solo");
        EXPECT_NEAR(lyrics[1].seconds, 20.25, tick);

        // Seconds never go backwards within the track, whatever order the cues were added in.
        for (size_t i = 1; i < events.size(); ++i)
            EXPECT_GE(events[i].seconds, events[i - 1].seconds);
    }

    // Every file and folder under the temp folder, recursively, as sorted relative paths, so a
    // test can show that an export left no stray or temporary file behind.
    juce::StringArray folderContents() const
    {
        juce::StringArray names;
        for (auto& f : temp.get().findChildFiles(juce::File::findFilesAndDirectories, true))
            names.add(f.getRelativePathFrom(temp.get()));
        names.sort(false);
        return names;
    }

    // The shared database instance; SetUp gives it a fresh in-memory database and TearDown closes
    // it.
    VmDatabase* db = VmDatabase::getInstance();
    LightShowModel show;
    TempFolder temp;
};
} // namespace

TEST_F(MidiExportTest, JuceAndMidoReadTheSameShowBack)
{
    auto file = temp.file("show.mid");
    // The last argument is the gap in milliseconds; expectShow is given the same 5 ms in seconds.
    auto result = exportLightShowToMidiFile(show.getRecordId(), file, 5);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();

    auto juceView = readWithJuce(file);
    {
        SCOPED_TRACE("JUCE");
        expectShow(juceView, 0.005);
    }
    auto midoView = readWithMido(file);
    ASSERT_EQ(midoView.error, "") << "The MIDI export is checked with Debian's python3-mido";
    {
        SCOPED_TRACE("mido");
        expectShow(midoView, 0.005);
    }

    // Beyond each passing expectShow, the two readers must agree event by event on type, text and
    // time to a microsecond, so the whole file is read the same way, not just the checked events.
    ASSERT_EQ(midoView.tracks.size(), juceView.tracks.size());
    for (size_t t = 0; t < juceView.tracks.size(); ++t)
    {
        ASSERT_EQ(midoView.tracks[t].size(), juceView.tracks[t].size()) << "track " << t;
        for (size_t i = 0; i < juceView.tracks[t].size(); ++i)
        {
            auto &a = juceView.tracks[t][i], &b = midoView.tracks[t][i];
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.text, b.text);
            EXPECT_NEAR(a.seconds, b.seconds, 1e-6) << a.type << " " << a.text;
        }
    }
    // Only the target file may remain, with no temporary or backup file beside it.
    EXPECT_EQ(folderContents(), juce::StringArray({"show.mid"}));
}

TEST_F(MidiExportTest, AnExistingFileIsReplacedWhole)
{
    auto file = temp.file("show.mid");
    // 90000 bytes of text, far longer than the export; the result must still read back as exactly
    // the expected show.
    ASSERT_TRUE(file.replaceWithText(juce::String::repeatedString("old data ", 10000)));
    ASSERT_TRUE(exportLightShowToMidiFile(show.getRecordId(), file, 5).wasOk());
    expectShow(readWithJuce(file), 0.005);
    EXPECT_EQ(folderContents(), juce::StringArray({"show.mid"}));
}

TEST_F(MidiExportTest, FailuresLeaveTheDestinationAsItWas)
{
    temp.file("plain.txt").replaceWithText("not a folder");
    temp.file("taken.mid").createDirectory();
    temp.file("keep.mid").replaceWithText("keep me");
    struct Case
    {
        const char* what;
        int lightShowId;
        juce::File file;
    };
    // Five ways to fail: an id with no lightshow while the target file exists, id 0, a parent that
    // is a plain file, a parent folder that does not exist, and a folder already standing at the
    // target path.
    const std::vector<Case> cases = {
        {"no such lightshow", 99, temp.file("keep.mid")},
        {"no lightshow", 0, temp.file("new.mid")},
        {"folder is a file", show.getRecordId(), temp.file("plain.txt").getChildFile("x.mid")},
        {"missing folder", show.getRecordId(), temp.file("gone").getChildFile("x.mid")},
        {"a folder has the name", show.getRecordId(), temp.file("taken.mid")},
    };
    auto before = folderContents();
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto result = exportLightShowToMidiFile(c.lightShowId, c.file, 5);
        EXPECT_TRUE(result.failed());
        EXPECT_NE(result.getErrorMessage(), "");
        // Every failure must leave the listing unchanged, with no half-written file and no created
        // folder.
        EXPECT_EQ(folderContents(), before);
    }
    // An existing file targeted with an unknown id keeps its content.
    EXPECT_EQ(temp.file("keep.mid").loadFileAsString(), "keep me");
}

TEST_F(MidiExportTest, CommandWritesTheChosenFileAndSaysSo)
{
    // ScopedDialogs records every dialog the command asks for; pushAnswer queues the reply the
    // save chooser gets, here the chosen file.
    ScopedDialogs dialogs;
    auto file = temp.file("chosen.mid");
    dialogs.recorder.pushAnswer({0, {}, file});
    doExportMidi(show.getRecordId());

    // Two requests, in order: the save chooser, proposing the show name plus .mid in the documents
    // folder, then an info box naming the written path.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    auto& chooser = dialogs.requests()[0];
    EXPECT_EQ(chooser.kind, DialogKind::saveFile);
    EXPECT_EQ(chooser.title, "Export lightshow to MIDI file");
    EXPECT_EQ(chooser.initialFile,
              juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                  .getChildFile(utf8("Ünïcode Opener.mid")));
    EXPECT_EQ(chooser.filePatterns, "*.mid;*.midi");
    auto& box = dialogs.requests()[1];
    EXPECT_EQ(box.kind, DialogKind::message);
    EXPECT_EQ(box.icon, DialogIcon::info);
    EXPECT_TRUE(box.text.contains(file.getFullPathName())) << box.text;
    // No settings: the default gap of 5 ms.
    expectShow(readWithJuce(file), 0.005);
}

TEST_F(MidiExportTest, CommandWithoutALightshowOrAnswerWritesNothing)
{
    {
        ScopedDialogs dialogs;
        // With id 0 only an info message about the missing lightshow appears, and no chooser is
        // offered.
        doExportMidi(0);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::message);
        EXPECT_EQ(dialogs.requests()[0].icon, DialogIcon::info);
        EXPECT_TRUE(dialogs.requests()[0].text.contains("lightshow"));
    }
    {
        ScopedDialogs dialogs; // the chooser is cancelled
        // With no queued answer the chooser returns nothing, and no further dialog follows.
        doExportMidi(show.getRecordId());
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::saveFile);
    }
    // Neither path writes anything into the temp folder.
    EXPECT_TRUE(folderContents().isEmpty());
}

TEST_F(MidiExportTest, CommandWarnsWhenTheFileCannotBeWritten)
{
    temp.file("plain.txt").replaceWithText("not a folder");
    // The target's parent is a plain file, so the write must fail.
    auto file = temp.file("plain.txt").getChildFile("show.mid");
    ScopedDialogs dialogs;
    dialogs.recorder.pushAnswer({0, {}, file});
    doExportMidi(show.getRecordId());

    ASSERT_EQ(dialogs.requests().size(), 2u);
    auto& box = dialogs.requests()[1];
    // The second request is then a warning that names the path, and plain.txt keeps its text.
    EXPECT_EQ(box.icon, DialogIcon::warning);
    EXPECT_TRUE(box.text.contains(file.getFullPathName())) << box.text;
    EXPECT_EQ(folderContents(), juce::StringArray({"plain.txt"}));
    EXPECT_EQ(temp.file("plain.txt").loadFileAsString(), "not a folder");
}

TEST_F(MidiExportTest, CommandTakesTheGapFromTheSettingsWithinItsRange)
{
    // A real ApplicationProperties is installed as the global appProperties for the command to
    // read; it is taken away at the end.
    juce::ApplicationProperties properties;
    properties.setStorageParameters(makeSettingsOptions());
    appProperties = &properties;
    struct Case
    {
        const char* setting; // nullptr: absent
        double gapSeconds;
    };
    // The setting is in milliseconds and clamped to 0..100: absent gives the 5 ms default, "7.7"
    // gives 0.0077 s, "1000" is held at 0.1 s and "-3" at 0.
    for (auto c : std::vector<Case>{{nullptr, 0.005}, {"7.7", 0.0077}, {"1000", 0.1}, {"-3", 0.0}})
    {
        SCOPED_TRACE(c.setting == nullptr ? "absent" : c.setting);
        auto* settings = properties.getUserSettings();
        if (c.setting == nullptr)
            settings->removeValue("exportMinGap");
        else
            settings->setValue("exportMinGap", c.setting);

        auto file = temp.file("gap.mid");
        ScopedDialogs dialogs;
        dialogs.recorder.pushAnswer({0, {}, file});
        doExportMidi(show.getRecordId());
        ASSERT_EQ(dialogs.requests().size(), 2u);
        EXPECT_EQ(dialogs.requests()[1].icon, DialogIcon::info);

        auto markers = ofType(readWithJuce(file).tracks.at(1), "marker");
        ASSERT_EQ(markers.size(), 5u);
        // The three cues at 10 s are pushed apart by the gap and no more.
        for (size_t i : {2u, 3u})
        {
            // With a 0.1 s gap, Red moves from 10.001 to about 10.1001 and Strobe to about
            // 10.2002, so each step is about 0.1001 s; with a gap of 0 the cues keep their 1 ms
            // spacing, hence the jmax below.
            auto apart = markers[i].seconds - markers[i - 1].seconds;
            EXPECT_GE(apart, c.gapSeconds - 1e-9) << markers[i].text;
            // The cues lie 1 ms apart.
            EXPECT_LE(apart, juce::jmax(0.001, c.gapSeconds + 0.0001) + tick + 1e-6)
                << markers[i].text;
        }
    }
    // Removes the key and the global so later tests start without this setting.
    properties.getUserSettings()->removeValue("exportMinGap");
    properties.closeFiles();
    appProperties = nullptr;
}
