// The wave editor's steady costs. Goals: a reload of 1,000 cues and 1,000 memos
// under 50 ms; a paint at 1920 x 500 with 1,000 cues under 8 ms; one follower
// tick over 10,000 objects under 1 ms, idle or moving.
#include "data/VmDatabase.h"
#include "editor/WaveEditor.h"
#include "engine/GlimraPluginAbi.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
// Everything the editor needs around it: the message thread, the stand-in
// controller, a library in memory and boxes that answer themselves.
struct World
{
    // If the controller library, its entry function or the effect is missing, no show is loaded
    // and the benchmarks run without the controller.
    World()
    {
        SndfileAudioFormat::registerIn(formatManager);
        Dialogs::setResponder(&answers);
        if (library.open(GLIMRA_CONTROLLER_PATH))
            if (auto entry =
                    reinterpret_cast<GlimraPluginEntry>(library.getFunction(GLIMRA_PLUGIN_ENTRY)))
                if (auto* effect = entry())
                {
                    glimraApi = static_cast<GlimraApi*>(effect->user);
                    glimraApi->loadShow("Default Show");
                }
        db = VmDatabase::getInstance();
        db->newMemoryDb();
        // The one audio-file row that every lightshow added below hangs off; its path is never
        // opened here.
        track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Bench','Bench.wav')");
    }

    // A lightshow of `cues` cues and `memos` memos (with count-ins) over `seconds`.
    int addLightShow(int cues, int memos, double seconds)
    {
        const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                                       juce::String(track) + ",'Bench',120)");
        // The fixed seed gives the same times on every call. Each call still adds a new lightshow,
        // so the memory database grows as the benchmarks run.
        std::mt19937 random(42);
        std::uniform_real_distribution<double> time(0.0, seconds), length(0.5, 8.0);
        const char* banks[] = {"Front Wash", "Back Light", "Strobe"};
        const char* presets[] = {"Warm White", "Amber", "Slow"};
        // One transaction around thousands of inserts, so they are committed once instead of row
        // by row.
        db->startTransaction("Bench");
        // Every third cue gets a zero duration and draws no length, so later times come from a
        // different point in the random sequence.
        for (int i = 0; i < cues; ++i)
            db->execDML("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                        "FadeOutTime, BankName, PresetName) VALUES(" +
                        juce::String(show) + "," + juce::String(time(random)) + "," +
                        juce::String(i % 3 == 0 ? 0.0 : length(random)) + ",0.5,1,'" +
                        banks[i % 3] + "','" + presets[i % 3] + "')");
        // Memos are 2 s long with count-ins cycling 0 to 4.
        for (int i = 0; i < memos; ++i)
            db->execDML("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo, "
                        "CountIn) VALUES(" +
                        juce::String(show) + "," + juce::String(time(random)) + ",2,'Memo " +
                        juce::String(i) + "','Line " + juce::String(i) + "'," +
                        juce::String(i % 5) + ")");
        db->endTransaction();
        return show;
    }

    // The first member, so it is constructed before the library is opened and before the body
    // runs.
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingResponder answers;
    juce::DynamicLibrary library;
    VmDatabase* db = nullptr;
    int track = 0;
};

World& world()
{
    // Built on first use and shared by every benchmark, so the controller library is opened only
    // once and all lightshows go into one database.
    static World* w = new World; // lives until the process ends, as the program's do
    return *w;
}

// A song-like WAV: loud and quiet parts, beats.
juce::File benchAudio(double seconds)
{
    // Files are cached in the temp folder by whole seconds; an existing file is returned
    // unchanged.
    auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile("velmora-bench-" + juce::String((int)seconds) + ".wav");
    if (file.existsAsFile())
        return file;
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.release(), 22050.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> buffer(2, 4096);
    // Whole 4096-sample blocks are written, so the file rounds up: 240 s is 5,292,000 samples,
    // written as 1292 blocks, or 5,292,032 samples.
    const auto total = (juce::int64)(seconds * 22050.0);
    for (juce::int64 done = 0; done < total; done += 4096)
    {
        for (int i = 0; i < 4096; ++i)
        {
            const double t = (double)(done + i) / 22050.0;
            // A 700 rad/s sine (about 111 Hz). It has a beat envelope that falls from 0.8 toward
            // 0.3 every half second, and it is halved in the first 20 s of each 40 s. At t = 0.1:
            // 0.3 + 0.5·e^-0.6 ≈ 0.57.
            const float v =
                (float)(std::sin(t * 700.0) * (0.3 + 0.5 * std::exp(-6.0 * std::fmod(t, 0.5))) *
                        (std::fmod(t, 40.0) < 20.0 ? 0.5 : 1.0));
            buffer.setSample(0, i, v);
            // The right channel sits at 0.9 of the left.
            buffer.setSample(1, i, v * 0.9f);
        }
        writer->writeFromAudioSampleBuffer(buffer, 0, 4096);
    }
    return file;
}

void RefreshFromDb1000Cues1000Memos(benchmark::State& state)
{
    auto& w = world();
    const int show = w.addLightShow(1000, 1000, 240.0);
    WaveEditor editor(show);
    editor.setBounds(0, 0, 1920, 500);
    // Only the reload is timed; building the editor happens outside the loop.
    for (auto _ : state)
        editor.refreshFromDb();
    state.counters["objects"] = editor.getObjects().size();
}

void paintBench(benchmark::State& state, bool wholeTrack)
{
    auto& w = world();
    // The argument is 0 or 1000, so the waveform alone can be told apart from the cost of the
    // cues.
    const int show = w.addLightShow((int)state.range(0), 0, 240.0);
    WaveEditor editor(show);
    editor.setBounds(0, 0, 1920, 500);
    editor.setFile(benchAudio(240.0).getFullPathName());
    // Runs the message loop 20 ms at a time until the thumbnail is built, so the paints measure
    // drawing rather than loading.
    while (!editor.getThumbnail().isFullyLoaded())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    editor.setLocked(false);
    // Without this, the editor keeps the view it opened with.
    if (wholeTrack)
        editor.setView(0.0, editor.getTotalLength());
    juce::Image image(juce::Image::RGB, 1920, 500, false);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor.paint(g);
    }
}

void Paint1920x500With1000CuesFirst30s(benchmark::State& state)
{
    paintBench(state, false);
}
void Paint1920x500With1000CuesWholeTrack(benchmark::State& state)
{
    paintBench(state, true);
}

void tickBench(benchmark::State& state, bool moving)
{
    auto& w = world();
    // 10,000 objects: 7,000 cues and 1,000 memos with their count-ins (2,000).
    const int show = w.addLightShow(7000, 1000, 7200.0);
    WaveEditor editor(show);
    state.counters["objects"] = editor.getObjects().size();
    double t = 1.0;
    editor.followTo(t); // the replay from the start, outside the measurement
    for (auto _ : state)
    {
        if (moving)
        {
            // Steps of 0.02 s reach 7000 s, still inside the 7200 s show, after 350,000
            // iterations. The replay back to the start is kept out of the timing.
            t += 0.02;
            if (t > 7000.0)
            {
                state.PauseTiming();
                t = 1.0;
                editor.followTo(t);
                state.ResumeTiming();
            }
        }
        editor.followTo(t);
    }
}

void FollowerTick10000ObjectsIdle(benchmark::State& state)
{
    tickBench(state, false);
}
void FollowerTick10000ObjectsMoving(benchmark::State& state)
{
    tickBench(state, true);
}
} // namespace

BENCHMARK(RefreshFromDb1000Cues1000Memos)->Unit(benchmark::kMillisecond);
// Both 0 and 1000 cues, to separate the waveform's cost from the cues'.
BENCHMARK(Paint1920x500With1000CuesFirst30s)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Paint1920x500With1000CuesWholeTrack)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowerTick10000ObjectsIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(FollowerTick10000ObjectsMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
