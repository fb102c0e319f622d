// The stand-in lighting controller's DMX as a second OLA client receives it:
// how long from selectPreset until a frame with the new values arrives, and
// how steady the frames come. Starts a private OLA daemon of its own.
//
//   DmxLatencyBenchmark [--jitter-seconds=N]   (default 60)

#include "BenchmarkSupport.h"
#include "engine/GlimraPluginAbi.h"
#include "tests/lightsim/OlaTestRig.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;
// Set from the command line in main, never below one second.
double jitterSeconds = 60.0;

// The daemon, the controller with a one-bank show and a listener on its universe.
struct Rig
{
    OlaTestDaemon daemon;
    juce::TemporaryFile showsFolder;
    juce::DynamicLibrary library;
    GlimraEffect* effect = nullptr;
    const GlimraApi* api = nullptr;
    std::unique_ptr<DmxListener> listener;
    std::string problem;

    // Each failing step records problem and returns, leaving later members empty; the benchmarks
    // skip with that text.
    Rig()
    {
        if (!daemon.start())
        {
            problem = daemon.problem();
            return;
        }
        auto folder = showsFolder.getFile();
        folder.createDirectory();
        // Channel 1 is the first value of a preset, 10 in A and 200 in B, which is what the
        // latency benchmark waits for.
        folder.getChildFile("glimra-shows.txt")
            .replaceWithText("show Bench\n  bank Wash\n    universe 1 channels 1-3\n"
                             "    preset A\n      values 10 20 30\n"
                             "    preset B\n      values 200 150 100\n    preset Off\n");
        // Both variables are set before the controller library is opened, pointing at the
        // temporary folder and the daemon's port.
        setenv("VELMORA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("VELMORA_OLA_PORT", std::to_string(daemon.port()).c_str(), 1);
        if (!library.open(GLIMRA_CONTROLLER_PATH))
        {
            problem = "the controller does not load";
            return;
        }
        auto entry = reinterpret_cast<GlimraPluginEntry>(library.getFunction(GLIMRA_PLUGIN_ENTRY));
        effect = entry != nullptr ? entry() : nullptr;
        api = effect != nullptr ? static_cast<const GlimraApi*>(effect->user) : nullptr;
        if (api == nullptr)
        {
            problem = "no controller table";
            return;
        }
        api->loadShow("Bench");
        // Polls every 10 ms for up to 5 seconds for the controller's output to connect.
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (api->isOutputConnected() == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        listener = std::make_unique<DmxListener>(daemon.port(), std::vector<unsigned>{1});
        if (!listener->connected() || api->isOutputConnected() == 0)
            problem = "the controller or the listener did not connect";
    }

    ~Rig()
    {
        // The listener goes first, then the controller instance, and the show folder is removed
        // last.
        listener.reset();
        if (effect != nullptr)
            effect->destroy(effect);
        showsFolder.getFile().deleteRecursively();
    }
};

void SelectPresetToFrameReceived(benchmark::State& state)
{
    Rig rig;
    if (!rig.problem.empty())
    {
        state.SkipWithError(rig.problem.c_str());
        return;
    }
    std::vector<double> latencies;
    // Alternating presets makes every selection change channel 1: on the first pass flip turns
    // true, B is selected and the wait is for 200.
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        int first = flip ? 200 : 10;
        // Cleared so that a frame received before the selection cannot satisfy the wait.
        rig.listener->clear();
        // Start away from the frame tick, as a cue would.
        std::this_thread::sleep_for(std::chrono::microseconds(3000 + rand() % 20000));
        auto start = Clock::now();
        rig.api->selectPreset("Wash", flip ? "B" : "A", 0.0f);
        ReceivedFrame frame;
        if (!rig.listener->waitFor([&](const ReceivedFrame& f) { return f.channel(1) == first; },
                                   std::chrono::milliseconds(1000), &frame))
        {
            state.SkipWithError("no frame with the new values within a second");
            return;
        }
        // Measured from just before the selection to the receive time of the matching frame, and
        // handed to the benchmark as manual time.
        double seconds = std::chrono::duration<double>(frame.when - start).count();
        latencies.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    // Nearest-rank percentiles; at 1.0 the result is the largest latency.
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["max_ms"] = percentile(latencies, 1.0);
}
BENCHMARK(SelectPresetToFrameReceived)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

void FrameIntervalJitter(benchmark::State& state)
{
    Rig rig;
    if (!rig.problem.empty())
    {
        state.SkipWithError(rig.problem.c_str());
        return;
    }
    // Selected once, so the run measures frame spacing alone, with no change of values.
    rig.api->selectPreset("Wash", "A", 0.0f);
    for (auto _ : state)
    {
        // The single iteration clears the listener, then lets frames arrive for the whole window.
        rig.listener->clear();
        std::this_thread::sleep_for(std::chrono::duration<double>(jitterSeconds));
    }
    auto frames = rig.listener->frames();
    std::vector<double> intervals;
    // n frames give n - 1 intervals; fewer than two frames leave none.
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(
            std::chrono::duration<double, std::milli>(frames[i].when - frames[i - 1].when).count());
    if (intervals.empty())
    {
        state.SkipWithError("no frames");
        return;
    }
    double mean = 0.0;
    for (auto v : intervals)
        mean += v;
    mean /= (double)intervals.size();
    double variance = 0.0;
    for (auto v : intervals)
        variance += (v - mean) * (v - mean);
    state.counters["seconds"] = jitterSeconds;
    state.counters["frames"] = (double)frames.size();
    state.counters["mean_ms"] = mean;
    // Divides by the interval count, the spread of all intervals rather than a sample estimate.
    state.counters["stddev_ms"] = std::sqrt(variance / (double)intervals.size());
    state.counters["p1_ms"] = percentile(intervals, 0.01);
    state.counters["p99_ms"] = percentile(intervals, 0.99);
    state.counters["max_ms"] = percentile(intervals, 1.0);
}
BENCHMARK(FrameIntervalJitter)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--jitter-seconds=", 17) == 0)
            jitterSeconds = std::max(1.0, std::atof(argv[i] + 17));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
