// The lane calculation the wave editor runs on every reload, drag and zoom:
// 1,000 cues of a lightshow, dense (every cue overlapping many others) and
// spread (a cue every few seconds over a long track). Goal: under 5 ms.
#include "editor/TimelineObjects.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int cueCount = 1000;

void fill(TimelineObjects& objects, double trackLength, double maxDuration)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> time(0.0, trackLength), length(0.5, maxDuration);
    const char* banks[] = {"Front", "Back", "Spots", "Strobe"};
    for (int i = 0; i < cueCount; ++i)
        objects.addCue(std::make_unique<TimelineCue>(
            1, i + 1, time(random), i % 3 == 0 ? 0.0 : length(random), 0.5, 1.0, banks[i % 4],
            "Preset " + juce::String(i % 40)));
}

void run(benchmark::State& state, double trackLength, double maxDuration)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TimelineObjects objects;
    fill(objects, trackLength, maxDuration);
    objects.calcAllLanes(0.0, trackLength, 1920); // measures the labels once
    for (auto _ : state)
    {
        objects.calcAllLanes(0.0, trackLength, 1920);
        benchmark::DoNotOptimize(objects[0]);
    }
}

// 1,000 cues in four minutes, many lasting half a minute: dozens of lanes.
void CalcAllLanesDense(benchmark::State& state)
{
    run(state, 240.0, 30.0);
}
// 1,000 cues over two hours, a few seconds each.
void CalcAllLanesSpread(benchmark::State& state)
{
    run(state, 7200.0, 4.0);
}
} // namespace

BENCHMARK(CalcAllLanesDense)->Unit(benchmark::kMillisecond);
BENCHMARK(CalcAllLanesSpread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
