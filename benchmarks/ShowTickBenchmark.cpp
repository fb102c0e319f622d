// One 66 ms position tick of the show player while a song of a 40-song show
// plays: the show timeline's reaction to the file player's tick (tile, show
// time, ruler, layout), and the same followed by the repaint it asks for
// (the whole show timeline drawn into an image of a stage-sized page).
// Goal: under 2 ms.
#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"
#include "show/SetPlayer.h"
#include "show/SetTimeline.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int songCount = 40;

// Stage builds the whole show once for each benchmark. Its members are constructed, in declaration
// order, before the body runs, so the player already exists when the body prepares it. The
// destructor resets the page while `filePlayer` still points at the live player, then clears the
// pointer before the player member itself is destroyed.
struct Stage
{
    Stage()
    {
        folder.createDirectory();
        // This is set before the database and the media folder are first used, and the destructor
        // deletes the folder again.
        setenv("VELMORA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        SndfileAudioFormat::registerIn(formatManager);
        Dialogs::setResponder(&dialogs);
        auto* db = VmDatabase::getInstance();
        db->newMemoryDb();

        song = juce::File(getVelmoraMediaFolder() + "Bench/song.wav");
        song.getParentDirectory().createDirectory();
        {
            // The writer takes the stream over, so the unique_ptr gives it up once the writer has
            // been created.
            auto stream = song.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer(
                juce::WavAudioFormat().createWriterFor(stream.get(), 44100.0, 2, 16, {}, 0));
            stream.release();
            // Ten one-second blocks make a 10 s silent stereo file, much shorter than the 120 s or
            // more that each song claims in the database. The writer is destroyed at the closing
            // brace, which finishes the file before the player opens it.
            juce::AudioBuffer<float> silence(2, 44100);
            silence.clear();
            for (int s = 0; s < 10; ++s)
                writer->writeFromAudioSampleBuffer(silence, 0, silence.getNumSamples());
        }
        const int set = db->insertRow("INSERT INTO Sets(Name) VALUES('Benchmark')");
        for (int i = 0; i < songCount; ++i)
        {
            // The lengths run 120, 127, … 393 s, so the 40 tiles all have different widths.
            const int track = db->insertRow(
                "INSERT INTO AudioFiles(Name, Path, LengthSecs) VALUES('Song " + juce::String(i) +
                "','Bench/song.wav'," + juce::String(120 + 7 * i) + ")");
            const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name) VALUES(" +
                                           juce::String(track) + ",'Main')");
            db->insertRow("INSERT INTO SetElements(SetID, LightShowID, PlayOrder) VALUES(" +
                          juce::String(set) + "," + juce::String(show) + "," + juce::String(i) +
                          ")");
        }
        player.prepareToPlay(44100.0, 512);
        filePlayer = &player;
        page = std::make_unique<SetPlayer>();
        page->setBounds(0, 0, 1280 - 320, 760);
        page->loadSet(set);
        page->getSetTimeline().loadSong(20, true, false);
        // Playing from 4 s means every tick finds the player running at a position inside the
        // song.
        player.play(0);
        player.setCurrentTime(4.0);
        // The whole show in view: all 40 tiles are laid out and drawn.
        page->getSetTimeline().mouseWheelMove(
            juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {100, 100}, {},
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), page.get(), juce::Time(),
                             {100, 100}, juce::Time(), 0, false),
            juce::MouseWheelDetails{0.0f, -1000.0f, false, false, false});
    }
    ~Stage()
    {
        page.reset();
        player.stop(0);
        filePlayer = nullptr;
        VmDatabase::getInstance()->closeDb();
        Dialogs::setResponder(nullptr);
        folder.deleteRecursively();
    }

    // The change message is dispatched at once, so the timeline's reaction runs inside the
    // measured iteration rather than on a later turn of a message loop.
    void tick()
    {
        player.doSendChangeMessage(playerTick);
        player.dispatchPendingMessages();
    }

    // A fresh folder name for each run, so leftovers from an earlier run are never reused.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("velmora-show-tick", "", false);
    juce::File song;
    RecordingResponder dialogs;
    FilePlayerProcessor player;
    std::unique_ptr<SetPlayer> page;
};

void ShowTickWith40Tiles(benchmark::State& state)
{
    // Created before Stage so the message manager exists for the components and for the dispatch
    // in tick().
    juce::ScopedJuceInitialiser_GUI gui;
    Stage stage;
    for (auto _ : state)
        stage.tick();
    // Confirms that all 40 songs were loaded as tiles.
    state.counters["tiles"] = stage.page->getSetTimeline().getNumSongs();
}

void ShowTickAndRepaintWith40Tiles(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Stage stage;
    auto& timeline = stage.page->getSetTimeline();
    // A transparent image the size of the timeline. A new Graphics context is made in each
    // iteration, so every frame draws from a clean context.
    juce::Image image(juce::Image::ARGB, timeline.getWidth(), timeline.getHeight(), true);
    for (auto _ : state)
    {
        stage.tick();
        juce::Graphics g(image);
        timeline.paintEntireComponent(g, false);
    }
    state.counters["tiles"] = timeline.getNumSongs();
}
} // namespace

BENCHMARK(ShowTickWith40Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShowTickAndRepaintWith40Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
