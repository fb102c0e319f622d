// The playback follower: what the lighting controller, the memo texts and the
// MIDI outputs receive as the heard time moves.
#include "editor/WaveEditor.h"

#include "EditorTestSupport.h"
#include "MidiTestSupport.h"
#include "TestAudio.h"
#include "TestSupport.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LightShowList.h"

#include <gtest/gtest.h>

namespace
{
class PlaybackFollowerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        db->newMemoryDb();
        const int track =
            db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Song','A/Song.wav')");
        show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                             juce::String(track) + ",'Main',120)");
        ASSERT_GT(show, 0);
        memoPanel = std::make_unique<LightShowList>();
    }
    void TearDown() override
    {
        editor.reset();
        memoPanel.reset();
        db->closeDb();
    }

    // A chunk of one note-on on the output "Synth"; the note tells chunks apart.
    int chunk(int note)
    {
        MidiEventModel c;
        c.createMidiEvent("Test", "Note " + juce::String(note));
        c.addMidiMessage(0.0, "Synth", 0, 144, note, 100);
        return c.getRecordId();
    }
    void addCue(double time, double duration, const juce::String& bank, const juce::String& preset,
                double fadeIn = 0.0, double fadeOut = 0.0)
    {
        db->insertRow("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                      "FadeOutTime, BankName, PresetName) VALUES(" +
                      juce::String(show) + "," + juce::String(time) + "," + juce::String(duration) +
                      "," + juce::String(fadeIn) + "," + juce::String(fadeOut) + ",'" + bank +
                      "','" + preset + "')");
    }
    void addMemo(double time, double length, const juce::String& name, const juce::String& text,
                 int countIn = 0, int startChunk = 0, int endChunk = 0)
    {
        auto null = [](int id) { return id > 0 ? juce::String(id) : juce::String("NULL"); };
        db->insertRow("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo, "
                      "CountIn, StartMidiEventID, EndMidiEventID) VALUES(" +
                      juce::String(show) + "," + juce::String(time) + "," + juce::String(length) +
                      ",'" + name + "','" + text + "'," + juce::String(countIn) + "," +
                      null(startChunk) + "," + null(endChunk) + ")");
    }
    WaveEditor& load()
    {
        editor = std::make_unique<WaveEditor>(show);
        editor->setBounds(0, 0, 1000, 300);
        return *editor;
    }
    // Ticks every 20 ms from..to, as the timer would during playback.
    void play(double from, double to)
    {
        for (double t = from; t <= to + 1e-9; t += 0.02)
            editor->followTo(t);
    }
    juce::String memo() const { return memoPanel->getMemo(); }

    VmDatabase* db = VmDatabase::getInstance();
    ScopedDialogs dialogs;
    int show = 0;
    std::unique_ptr<LightShowList> memoPanel;
    std::unique_ptr<WaveEditor> editor;
};

// The notes that arrived, once the sending threads have sent `count` of them
// and nothing more follows.
MidiBytes arrived(const MidiOutputLog& out, size_t count)
{
    EXPECT_TRUE(out.waitFor(count, 2000));
    EXPECT_FALSE(out.waitFor(count + 1, 60));
    return out.bytes();
}
} // namespace

TEST_F(PlaybackFollowerTest, AMemoSendsItsChunksOnceAndShowsItsTextEvenWithoutTheController)
{
    ScopedMidiDevices midi;
    auto& synth = midi.devices.addOutput("Synth");
    ScopedGlimra glimra; // present, but not the program's controller
    ASSERT_NE(glimra.api, nullptr);
    glimraApi = nullptr;
    addMemo(5.0, 4.0, "Verse", "Walking on", 0, chunk(60), chunk(61));
    addCue(1.0, 0.0, "Front Wash", "Sunset");
    load();

    juce::StringArray shown;
    for (double t = 0.0; t <= 10.0; t += 0.02)
    {
        editor->followTo(t);
        if (shown.isEmpty() || shown[shown.size() - 1] != memo())
            shown.add(memo());
        if (t < 5.0 - 1e-9)
            EXPECT_FALSE(synth.waitFor(1, 0)) << t;
    }
    EXPECT_EQ(arrived(synth, 2), (MidiBytes{{144, 60, 100}, {144, 61, 100}}));
    EXPECT_EQ(shown, juce::StringArray({"double click on a track", "Walking on", ""}));
    // Without a controller no cue reached the rig.
    EXPECT_NE(glimra.active("Front Wash"), "Sunset");
    glimraApi = glimra.api;
}

TEST_F(PlaybackFollowerTest, BoundaryEventsFireOnceAndRewindsAndReloadsReplayFromTheStart)
{
    ScopedMidiDevices midi;
    auto& synth = midi.devices.addOutput("Synth");
    addMemo(0.0, 0.5, "Zero", "", 0, chunk(10));
    addMemo(0.5, 0.25, "Half", "", 0, chunk(11));
    load();

    // Ticks that land exactly on 0.5 s and go on past it.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        editor->followTo(t);
    EXPECT_EQ(arrived(synth, 2), (MidiBytes{{144, 10, 100}, {144, 11, 100}}));

    // Rewound to 0 while stopped: the events at 0 s fire again, once.
    synth.clear();
    editor->followTo(0.0);
    editor->followTo(0.0);
    EXPECT_EQ(arrived(synth, 1), (MidiBytes{{144, 10, 100}}));

    // An edit reloads the editor: everything up to the position is sent again, once.
    synth.clear();
    editor->followTo(0.25);
    editor->followTo(0.75);
    EXPECT_EQ(arrived(synth, 1), (MidiBytes{{144, 11, 100}}));
    synth.clear();
    editor->refreshFromDb();
    editor->followTo(0.75);
    editor->followTo(0.75);
    EXPECT_EQ(arrived(synth, 2), (MidiBytes{{144, 10, 100}, {144, 11, 100}}));
}

TEST_F(PlaybackFollowerTest, AReplayLeavesTheLightsAsPlayingThroughWouldHave)
{
    ScopedGlimra glimra;
    ASSERT_NE(glimra.api, nullptr);
    addCue(1.0, 2.0, "Front Wash", "Sunset");         // on 1 s to 3 s: dark afterwards
    addCue(1.0, 4.0, "Back Light", "Amber");          // on 1 s to 5 s ...
    addCue(2.0, 0.0, "Back Light", "Deep Red");       // ... another preset at 2 s: dark at 5 s
    addCue(4.0, 0.0, "Strobe", "Fast");               // instant: stays on
    addCue(2.0, 4.0, "Specials", "Spot Left");        // not playable: never sent
    addCue(6.0, 0.0, "Front Wash", "No Such Preset"); // not playable: never sent
    load();
    ASSERT_EQ(dialogs.requests().size(), 1u); // the two cues that cannot play

    struct Case
    {
        const char* bank;
        const char* preset;
        float level;
    } expected[] = {{"Front Wash", "", 0.0f}, // dark: no preset active
                    {"Back Light", "", 0.0f},
                    {"Strobe", "Fast", 1.0f},
                    {"Specials", "", 0.0f}};
    auto check = [&](const char* how)
    {
        glimra.play(0.2);
        for (auto& c : expected)
        {
            SCOPED_TRACE(juce::String(how) + " " + c.bank);
            EXPECT_EQ(glimra.active(c.bank), c.preset);
            EXPECT_NEAR(glimra.level(c.bank), c.level, 1e-3);
        }
    };
    // One stretch from the start of the track to 10 s, as after a jump or a reload.
    editor->followTo(10.0);
    check("replayed");

    // Played through from the start, tick by tick, on a dark rig.
    glimra.reset();
    editor->refreshFromDb();
    play(0.0, 10.0);
    check("played");
}

TEST_F(PlaybackFollowerTest, MemoTextsCountInAndAnEmptyTextShowsTheShortName)
{
    addMemo(2.0, 1.0, "Chorus", "", 2);
    addMemo(4.0, 1.0, "Bridge", "Slow down");
    load(); // 120 bpm: beats at 1.0 s and 1.5 s
    juce::StringArray shown;
    for (double t = 0.0; t <= 6.0; t += 0.02)
    {
        editor->followTo(t);
        if (shown[shown.size() - 1] != memo())
            shown.add(memo());
    }
    EXPECT_EQ(shown, juce::StringArray({"double click on a track", "2    1    \n\nChorus",
                                        "1    \n\nChorus", "Chorus", "", "Slow down", ""}));
}

TEST_F(PlaybackFollowerTest, HoldingThePlayheadStillStopsTheScrubWithinTwoTicks)
{
    TempFolder folder;
    const auto audio = folder.file("scrub.wav");
    ASSERT_TRUE(writeTone(audio, 5.0));
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(audio.getFullPathName()));
    filePlayer = &player;
    auto& e = load();
    e.setFile(audio.getFullPathName());

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto at = [&](int x)
    {
        return juce::MouseEvent(source, {(float)x, 10.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &e, &e,
                                juce::Time::getCurrentTime(), {(float)x, 10.0f},
                                juce::Time::getCurrentTime(), 1, false);
    };
    e.mouseDown(at(2)); // on the playhead, which stands at 0 s
    ASSERT_TRUE(e.isDraggingPlayhead());
    ASSERT_TRUE(player.play(0.0));
    e.timerCallback();
    e.mouseDrag(at(200)); // moving on: no stop
    e.timerCallback();
    EXPECT_TRUE(player.isPlaying());
    e.timerCallback(); // held still for a tick
    e.timerCallback();
    EXPECT_FALSE(player.isPlaying());
    e.mouseUp(at(200));
    EXPECT_FALSE(e.isDraggingPlayhead());
    filePlayer = nullptr;
}

TEST_F(PlaybackFollowerTest, TheHeardTimeLeavesOutTheBlockRenderedAheadAndTheOutputLatency)
{
    TempFolder folder;
    const auto audio = folder.file("heard.wav");
    ASSERT_TRUE(writeTone(audio, 5.0));
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(audio.getFullPathName()));
    player.setCurrentTime(2.0);
    // Before the graph prepared it the player has no block: only the latency counts.
    EXPECT_NEAR(WaveEditor::heardTime(player), 2.0 - player.getLatency(), 1e-9);
    player.setRateAndBufferSizeDetails(44100.0, 441);
    EXPECT_NEAR(WaveEditor::heardTime(player), 2.0 - player.getLatency() - 0.01, 1e-9);
}
