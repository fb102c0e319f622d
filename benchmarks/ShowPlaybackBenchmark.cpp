// A two-hour show played offline through the file player, faster than real
// time: 24 songs of 300 s, each with auto-start, so that every song hands over
// to the next by itself: the show timeline queues the next song in the file
// player, which carries on with it inside the audio block where the song before
// ends; the timer then reports the hand-over and the show follows. Blocks of
// 512 samples at 44.1 kHz are rendered on this thread; the player's 66 ms timer
// is run after every 66 ms of rendered audio, as the message thread would (it
// still stops songs without auto-start and reports what happened). Measured:
// - the silence at each hand-over, from the last sound of one song to the first
//   of the next (goal: under one block);
// - the show time (what the show timeline and the estimated finish go by)
//   against the audio rendered, at the end of the show (goal: under 66 ms);
// - each song's sound against its length, from the block where the position
//   jumped back to the next song's start;
// - what a hand-over costs the message thread (the show following, and the
//   song after next opened and read ahead).
// Rendering is paced at 40 times real time. A block that finds the read-ahead
// thread behind (its position did not move, or it came out partly silent in
// the middle of a song) is taken back and rendered again a moment later, as it
// never would be on a device.
#include "BenchmarkSupport.h"
#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"
#include "show/SetPlayer.h"
#include "show/SetTimeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr int songCount = 24;
constexpr double songSeconds = 300.0;
// The songs' own rate: low, so that the read-ahead thread (2048 samples a
// millisecond) keeps well ahead of rendering at many times real time.
constexpr double fileRate = 8000.0;
constexpr double speed = 40.0; // times real time
constexpr int tickSamples = (int)(0.066 * rate);
constexpr float silent = 1.0e-4f;
// Samples of a 440 Hz sine stay near zero for a sample or two; a longer run is a gap.
constexpr int gapThreshold = 16;

bool writeSong(const juce::File& file)
{
    // Starts one sample in, so that no song begins with a zero sample.
    return writeWav(file, songSeconds, fileRate, 2,
                    [](int, juce::int64 i)
                    {
                        return 0.3f * (float)std::sin(2.0 * juce::MathConstants<double>::pi *
                                                      440.0 * (double)(i + 1) / fileRate);
                    });
}

bool hasSilentRun(const juce::AudioBuffer<float>& buffer)
{
    int run = 0;
    const float* samples = buffer.getReadPointer(0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        run = std::abs(samples[i]) < silent ? run + 1 : 0;
        if (run > gapThreshold)
            return true;
    }
    return false;
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getNonexistentChildFile("velmora-show-bench", "", false);
    folder.createDirectory();
    setenv("VELMORA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    SndfileAudioFormat::registerIn(formatManager);
    RecordingResponder dialogs;
    Dialogs::setResponder(&dialogs);
    auto* db = VmDatabase::getInstance();
    db->newMemoryDb();

    int status = 1;
    if (!writeSong(juce::File(getVelmoraMediaFolder() + "Bench/song.wav")))
    {
        std::printf("could not write the test song\n");
        folder.deleteRecursively();
        return 1;
    }
    const int set = db->insertRow("INSERT INTO Sets(Name) VALUES('Two hours')");
    for (int i = 0; i < songCount; ++i)
    {
        const int track = db->insertRow(
            "INSERT INTO AudioFiles(Name, Path, LengthSecs) VALUES('Song " + juce::String(i + 1) +
            "','Bench/song.wav'," + juce::String(songSeconds) + ")");
        const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name) VALUES(" +
                                       juce::String(track) + ",'Main')");
        db->insertRow("INSERT INTO SetElements(SetID, LightShowID, PlayOrder, AutoStart) VALUES(" +
                      juce::String(set) + "," + juce::String(show) + "," + juce::String(i) + ",1)");
    }

    {
        FilePlayerProcessor player;
        player.prepareToPlay(rate, blockSize);
        filePlayer = &player;
        auto page = std::make_unique<SetPlayer>();
        page->setBounds(0, 0, 960, 760);
        page->loadSet(set);
        auto& timeline = page->getSetTimeline();

        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        std::vector<double> gaps;        // seconds
        std::vector<double> handOverCpu; // seconds
        std::vector<double> accountingErrors;
        long long rendered = 0, silentRun = 0, gapSamples = 0, sinceTick = 0, retries = 0;
        int handOvers = 0, lastElement = timeline.getCurrentElementId();
        double errorAtEnd = 0.0, musicErrorAtEnd = 0.0;
        bool started = false;
        // Each song's sound against its length; a retaken block can drop the
        // few samples the resampler held, so songs without one are kept apart.
        std::vector<double> songErrors, cleanSongErrors;
        long long songStartSample = 0, handOversInBlock = 0;
        int retakesInSong = 0, handOversAtSound = 0, dropouts = 0;

        // Paced at a speed the read-ahead thread keeps ahead of; a block it
        // only half filled would sound like a gap.
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(blockSize / rate / speed));
        auto next = std::chrono::steady_clock::now();
        const auto wallStart = std::chrono::steady_clock::now();
        player.play(0);
        while (handOvers < songCount &&
               rendered < (long long)(2.2 * songCount * songSeconds * rate))
        {
            for (int tries = 0; tries < 5000; ++tries)
            {
                const bool playing = player.isPlaying();
                const double before = player.getCurrentTime();
                player.processBlock(buffer, midi);
                if (!playing || !player.isPlaying())
                    break;
                const double after = player.getCurrentTime();
                // Within a song, silence means the read-ahead fell behind: the
                // block is taken back and rendered again once it has caught up.
                const bool inside = before > 0.05 && after < songSeconds - 0.05;
                if (after != before && !(inside && hasSilentRun(buffer)))
                {
                    // Back to the start: the next song took over in this block,
                    // (after - 0) seconds before its end.
                    if (after + 1.0 < before)
                    {
                        ++handOversInBlock;
                        const long long at = rendered + blockSize - std::llround(after * rate);
                        const double error = (double)(at - songStartSample) / rate - songSeconds;
                        songErrors.push_back(std::abs(error));
                        if (retakesInSong == 0)
                            cleanSongErrors.push_back(std::abs(error));
                        songStartSample = at;
                        retakesInSong = 0;
                    }
                    break;
                }
                if (after != before)
                    player.setCurrentTime(before);
                ++retries;
                ++retakesInSong;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            rendered += blockSize;
            next += period;
            std::this_thread::sleep_until(next);

            // Runs of silence between sounds.
            const float* samples = buffer.getReadPointer(0);
            for (int i = 0; i < blockSize; ++i)
            {
                if (std::abs(samples[i]) < silent)
                {
                    ++silentRun;
                    continue;
                }
                if (started && silentRun > gapThreshold && handOvers != handOversAtSound)
                {
                    gaps.push_back((double)silentRun / rate);
                    gapSamples += silentRun;
                }
                else if (started && silentRun > gapThreshold)
                {
                    ++dropouts;
                    gapSamples += silentRun;
                }
                handOversAtSound = handOvers;
                started = true;
                silentRun = 0;
            }

            sinceTick += blockSize;
            if (sinceTick >= tickSamples)
            {
                sinceTick -= tickSamples;
                const auto t0 = std::chrono::steady_clock::now();
                player.timerCallback();
                player.dispatchPendingMessages();
                const double cpu =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                const int element = timeline.getCurrentElementId();
                if (element != lastElement)
                {
                    ++handOvers;
                    lastElement = element;
                    handOverCpu.push_back(cpu);
                }
                else if (handOvers == songCount - 1)
                {
                    // The last song: how far the show time is from the audio so far.
                    const double audio = (double)rendered / rate;
                    const double music = (double)(rendered - gapSamples - silentRun) / rate;
                    errorAtEnd = timeline.getShowTime() - audio;
                    musicErrorAtEnd = timeline.getShowTime() - music;
                }
                if (handOvers < songCount)
                    accountingErrors.push_back(
                        std::abs(timeline.getShowTime() -
                                 (double)(rendered - gapSamples - silentRun) / rate));
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double audio = (double)rendered / rate;
        const double block = blockSize / rate;

        std::printf("Two-hour show offline: %d songs x %.0f s, auto-start, %d-sample blocks at "
                    "%.1f kHz, the player's timer every 66 ms of audio\n",
                    songCount, songSeconds, blockSize, rate / 1000.0);
        std::printf("  rendered %.1f s of audio in %.1f s (%.0f x real time), %lld blocks "
                    "waited for the read-ahead\n",
                    audio, wall, audio / wall, retries);
        std::printf("  hand-overs: %d (%lld inside an audio block); silences at them: %zu; "
                    "elsewhere (left by a retaken block): %d\n",
                    handOvers, handOversInBlock, gaps.size(), dropouts);
        std::printf("  silence at a hand-over: median %.1f ms, max %.1f ms (%.1f blocks; goal "
                    "under one block, %.1f ms)\n",
                    percentile(gaps, 0.5) * 1e3, percentile(gaps, 1.0) * 1e3,
                    percentile(gaps, 1.0) / block, block * 1e3);
        std::printf("  show time against the audio rendered, during the last song: %+.1f ms "
                    "(goal under 66 ms); against the music alone (silences left out): %+.1f ms\n",
                    errorAtEnd * 1e3, musicErrorAtEnd * 1e3);
        std::printf("  show time against the music at every tick: max %.1f ms\n",
                    percentile(accountingErrors, 1.0) * 1e3);
        std::printf("  a song's sound against its length: max %.2f ms over all %zu songs, "
                    "%.2f ms over the %zu with no retaken block\n",
                    percentile(songErrors, 1.0) * 1e3, songErrors.size(),
                    percentile(cleanSongErrors, 1.0) * 1e3, cleanSongErrors.size());
        std::printf("  a hand-over on the message thread: median %.2f ms, max %.2f ms\n",
                    percentile(handOverCpu, 0.5) * 1e3, percentile(handOverCpu, 1.0) * 1e3);
        status = handOvers == songCount ? 0 : 1;

        page.reset();
        player.stop(0);
        filePlayer = nullptr;
    }
    db->closeDb();
    Dialogs::setResponder(nullptr);
    folder.deleteRecursively();
    return status;
}
