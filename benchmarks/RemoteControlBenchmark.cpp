// Remote control on the message thread.
//
// 1. Latency: 1,000 start control changes, injected from a thread of their own
//    at random moments (fixed seed), each measured from the MIDI callback to the
//    file player's play call. The window's 20 ms timer runs as in the program.
// 2. The stop confirmation while the message thread is blocked 100 ms at a time
//    (a job that sleeps 100 ms and posts the next): how long the box stays up,
//    and whether a footswitch press made just before or just after the second
//    runs out is judged by when it was made.
#include "BenchmarkSupport.h"
#include "app/RemoteControl.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

bool writeSong(const juce::File& file)
{
    return writeWav(file, 5.0, 44100.0, 2, [](int, juce::int64) { return 0.0f; });
}

// Forwards to the program's own stage, noting when play is called.
class TimedStage : public RemoteControl::Stage
{
public:
    explicit TimedStage(std::unique_ptr<RemoteControl::Stage> live) : live(std::move(live)) {}

    std::atomic<SteadyClock::time_point> injectedAt{};
    std::atomic<int> plays{0};
    std::vector<double> latencies;

    bool isPlaying() override { return live->isPlaying(); }
    void play(double fade) override
    {
        latencies.push_back(msSince(injectedAt.load()));
        live->play(fade);
        live->stop(0.0); // ready for the next start
        plays.fetch_add(1);
    }
    void stop(double fade) override { live->stop(fade); }
    void rewind() override { live->rewind(); }
    bool isEditing() override { return false; }
    bool isShowLoaded() override { return false; }
    void nextSong() override {}
    void previousSong() override {}
    void tapTempo() override {}
    void showStopConfirm(const juce::String&) override {}
    void hideStopConfirm() override {}

private:
    std::unique_ptr<RemoteControl::Stage> live;
};

// The box of the confirmation benchmark: when it went up and came down.
class BoxStage : public RemoteControl::Stage
{
public:
    bool playing = true;
    bool stopped = false;
    SteadyClock::time_point shownAt{}, hiddenAt{};
    bool isPlaying() override { return playing; }
    void play(double) override { playing = true; }
    void stop(double) override
    {
        playing = false;
        stopped = true;
    }
    void rewind() override { playing = false; }
    bool isEditing() override { return false; }
    bool isShowLoaded() override { return false; }
    void nextSong() override {}
    void previousSong() override {}
    void tapTempo() override {}
    void showStopConfirm(const juce::String&) override { shownAt = SteadyClock::now(); }
    void hideStopConfirm() override { hiddenAt = SteadyClock::now(); }
};

// The main window's 20 ms timer.
class WindowTimer : public juce::Timer
{
public:
    explicit WindowTimer(RemoteControl& c) : control(c) { startTimer(20); }
    ~WindowTimer() override { stopTimer(); }
    void timerCallback() override
    {
        ++ticks;
        control.timerTick();
    }
    int ticks = 0;

private:
    RemoteControl& control;
};

void pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = SteadyClock::now();
    while (!done() && msSince(start) < timeoutMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

int runLatency(const juce::File& song)
{
    FilePlayerProcessor player;
    player.prepareToPlay(44100.0, 512);
    if (!player.loadFile(song.getFullPathName()))
    {
        std::printf("could not load the test song\n");
        return 1;
    }
    filePlayer = &player;
    // Stands in for the audio device: the transport's stop waits for a block.
    std::atomic<bool> rendering{true};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 512);
            juce::MidiBuffer midi;
            auto next = SteadyClock::now();
            while (rendering)
            {
                player.processBlock(buffer, midi);
                next += std::chrono::microseconds(11610);
                std::this_thread::sleep_until(next);
            }
        });
    auto owned = std::make_unique<TimedStage>(RemoteControl::makeLiveStage(nullptr));
    auto* stage = owned.get();
    stage->latencies.reserve(1000);
    int status = 0;
    {
        RemoteControl control(std::move(owned));
        WindowTimer timer(control);
        constexpr int count = 1000;
        std::atomic<bool> finished{false};
        std::thread device(
            [&]
            {
                std::mt19937 random(17);
                std::uniform_int_distribution<int> pauseUs(500, 12000);
                const auto message = juce::MidiMessage::controllerEvent(1, startCC, 127);
                for (int i = 0; i < count; ++i)
                {
                    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
                    stage->injectedAt.store(SteadyClock::now());
                    RemoteControl::handleMidi(message);
                    // The next press only once this one has been acted on.
                    const auto sent = SteadyClock::now();
                    while (stage->plays.load() <= i && msSince(sent) < 1000)
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                finished = true;
            });
        pumpUntil([&] { return finished.load(); }, 120000);
        device.join();

        auto& l = stage->latencies;
        if (l.size() != (size_t)count)
        {
            std::printf("  only %zu of %d control changes started the player\n", l.size(), count);
            status = 1;
        }
        if (!l.empty())
        {
            std::printf("Control change to the file player's play call (%zu presses, random "
                        "pauses 0.5-12 ms, 20 ms timer running)\n",
                        l.size());
            std::printf("  median %.3f ms, 99th percentile %.3f ms, worst %.3f ms (goal: 99th "
                        "percentile under 5 ms)\n",
                        percentile(l, 0.5), percentile(l, 0.99), percentile(l, 1.0));
            if (percentile(l, 0.99) >= 5.0)
                status = 1;
        }
    }
    rendering = false;
    audio.join();
    filePlayer = nullptr;
    return status;
}

// Keeps the message thread busy in 100 ms slices until a deadline; between two
// slices the timer and the wake get their turn. (JUCE's Linux queue runs every
// queued message before it returns to the caller, so the slices end by
// themselves.)
void blockUntil(SteadyClock::time_point deadline, int firstSliceMs = 100)
{
    juce::MessageManager::callAsync(
        [deadline, firstSliceMs]
        {
            if (SteadyClock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(firstSliceMs));
            blockUntil(deadline);
        });
}

int runConfirmation()
{
    dcRequiredToStop = 1;
    std::vector<double> lifetimes;
    std::vector<int> ticks;
    std::mt19937 random(29);
    std::uniform_int_distribution<int> phaseMs(0, 99);
    for (int run = 0; run < 15; ++run)
    {
        auto owned = std::make_unique<BoxStage>();
        auto* stage = owned.get();
        RemoteControl control(std::move(owned));
        WindowTimer timer(control);
        control.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey));
        const int ticksBefore = timer.ticks;
        // The slices start anywhere in relation to the second.
        blockUntil(stage->shownAt + std::chrono::milliseconds(1400), phaseMs(random));
        pumpUntil([&] { return stage->hiddenAt > stage->shownAt; }, 5000);
        lifetimes.push_back(
            std::chrono::duration<double, std::milli>(stage->hiddenAt - stage->shownAt).count());
        ticks.push_back(timer.ticks - ticksBefore);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(150);
    }

    // Footswitch presses made 40 ms before and after the second runs out, while
    // the message thread is blocked: the first stops, the second asks again.
    int judgedRight = 0, judged = 0;
    for (int run = 0; run < 5; ++run)
        for (double offset : {-40.0, 40.0})
        {
            auto owned = std::make_unique<BoxStage>();
            auto* stage = owned.get();
            RemoteControl control(std::move(owned));
            WindowTimer timer(control);
            control.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey));
            const auto askedAt = stage->shownAt;
            blockUntil(askedAt + std::chrono::milliseconds(1300));
            std::thread footswitch(
                [&]
                {
                    std::this_thread::sleep_until(
                        askedAt + std::chrono::microseconds((long)((1000.0 + offset) * 1000)));
                    RemoteControl::glimraFswNext();
                });
            pumpUntil([&] { return msSince(askedAt) > 1300; }, 2000);
            footswitch.join();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(150);
            ++judged;
            if (stage->stopped == (offset < 0))
                ++judgedRight;
        }

    std::printf("Stop confirmation with the message thread blocked 100 ms at a time (%zu runs, "
                "random phase)\n",
                lifetimes.size());
    std::printf("  box up for: shortest %.1f ms, median %.1f ms, longest %.1f ms (it can only "
                "go between two blocks)\n",
                percentile(lifetimes, 0.0), percentile(lifetimes, 0.5), percentile(lifetimes, 1.0));
    const double medianTicks = percentile(std::vector<double>(ticks.begin(), ticks.end()), 0.5);
    std::printf("  timer ticks while it was up: median %.0f (counting 20 ms a tick would have "
                "kept it up about %.0f ms)\n",
                medianTicks, 50.0 * percentile(lifetimes, 0.5) / juce::jmax(1.0, medianTicks));
    std::printf("  presses 40 ms before / after the second ran out, judged by when they were "
                "made: %d of %d right\n",
                judgedRight, judged);
    // The box cannot go while a slice runs: up to one slice late, never early.
    const bool ok = percentile(lifetimes, 0.0) >= 1000.0 - 40.0 &&
                    percentile(lifetimes, 1.0) <= 1000.0 + 100.0 + 40.0 && judgedRight == judged;
    return ok ? 0 : 1;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    SndfileAudioFormat::registerIn(formatManager);
    RecordingResponder dialogs;
    Dialogs::setResponder(&dialogs);

    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getNonexistentChildFile("velmora-remote-bench", "", false);
    folder.createDirectory();
    const auto song = folder.getChildFile("song.wav");
    int status = writeSong(song) ? runLatency(song) : 1;
    status |= runConfirmation();

    Dialogs::setResponder(nullptr);
    folder.deleteRecursively();
    return status;
}
