// How late the playback follower selects a cue's preset compared with the
// moment the cue's place in the track is heard: a three-minute lightshow with
// 200 cues played on the audio device (the JACK dummy server on the build
// machines). The audio callback notes, for every block, the wall-clock time and
// the track position; a sample is heard one output latency after its block
// went out. Goal: p99 under 25 ms, and nothing early. One run, figures printed.
#include "data/VmDatabase.h"
#include "editor/WaveEditor.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Song length in seconds; the WAV written below lasts two seconds longer (182 s), and cues are
// placed only between 1 s and 179 s.
constexpr double songSeconds = 180.0;
constexpr int cueCount = 200;

// The audio callback and selectPreset both read this one clock, so a block's time and a call's
// time can be subtracted directly.
double wallMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// A controller with one bank whose presets are the cues' own names, so that
// every call tells which cue it was.
struct Call
{
    // Wall-clock milliseconds taken on entry to selectPreset, before the name is parsed.
    double at;
    // Cue index parsed from the preset name, e.g. "Cue 17" gives 17.
    int cue;
};
// Main reserves 4 * cueCount entries before play, so up to 800 pushes do not reallocate. It is
// cleared just before play, so selections made while the editor loads are not counted.
std::vector<Call> calls;
// Sixteen bytes per name: "Cue 199" fits. Entries 0..cueCount-1 hold "Cue i", and entry cueCount
// holds "Off".
char presetNames[cueCount + 1][16];

int32_t numShows()
{
    return 1;
}
const char* showName(int32_t)
{
    return "Default Show";
}
int32_t numBanks()
{
    return 1;
}
const char* bankName(int32_t)
{
    return "Front Wash";
}
int32_t numPresets(const char*)
{
    // One more than cueCount, so the extra "Off" preset at index cueCount is listed too.
    return cueCount + 1;
}
const char* presetName(const char*, int32_t i)
{
    // Any index outside 0..cueCount gets an empty name.
    return i >= 0 && i <= cueCount ? presetNames[i] : "";
}
void selectPreset(const char*, const char* preset, float)
{
    const double at = wallMs();
    // Only names starting with "Cue " are recorded; a selection of "Off" is ignored.
    if (std::strncmp(preset, "Cue ", 4) == 0)
        calls.push_back({at, std::atoi(preset + 4)});
}
void setTempo(float) {}

// Plays the file player on the device and notes when each block went out.
class Player : public juce::AudioIODeviceCallback
{
public:
    // One per audio callback while the player is playing: the wall time the block went out and the
    // track position at its start.
    struct Block
    {
        double wall;
        double position;
    };
    // Keeps a reference only, so the FilePlayerProcessor must outlive this callback.
    explicit Player(FilePlayerProcessor& p) : player(p) {}

    void audioDeviceAboutToStart(juce::AudioIODevice* device) override
    {
        rate = device->getCurrentSampleRate();
        // As the processing graph prepares its nodes.
        player.setRateAndBufferSizeDetails(rate, device->getCurrentBufferSizeSamples());
        player.prepareToPlay(rate, device->getCurrentBufferSizeSamples());
        // Stereo work buffer sized to the device block; the callback resizes it to each call's
        // sample count.
        buffer.setSize(2, device->getCurrentBufferSizeSamples());
    }
    void audioDeviceStopped() override { player.releaseResources(); }
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        // Only the audio thread writes count and blocks. Recording stops when the array is full;
        // at 512 samples and 44.1 kHz, 100000 blocks last about 19 minutes, well past the song.
        const auto n = count.load();
        if (player.isPlaying() && n < blocks.size())
        {
            // Taken before processBlock, so the position is where this block starts.
            blocks[n] = {wallMs(), player.getCurrentTime()};
            count.store(n + 1);
        }
        // Arguments after the size: keep no old data, clear no extra space, and avoid reallocating
        // when the smaller size fits.
        buffer.setSize(2, numSamples, false, false, true);
        juce::MidiBuffer midi;
        player.processBlock(buffer, midi);
        // Output channels past the second get a copy of channel 1, because std::min clamps the
        // index to 1.
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                std::memcpy(outputs[ch], buffer.getReadPointer(std::min(ch, 1)),
                            sizeof(float) * (size_t)numSamples);
    }

    FilePlayerProcessor& player;
    juce::AudioBuffer<float> buffer;
    // Placeholder value; audioDeviceAboutToStart replaces it with the device rate.
    double rate = 44100.0;
    // Fixed-size storage, so the callback never allocates while recording.
    std::array<Block, 100000> blocks{};
    // Atomic so that main, after removing the callback, reads a count that matches the filled
    // blocks.
    std::atomic<size_t> count{0};
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    SndfileAudioFormat::registerIn(formatManager);
    RecordingResponder answers;
    Dialogs::setResponder(&answers);

    juce::AudioDeviceManager devices;
    devices.setCurrentAudioDeviceType("JACK", true);
    // Zero inputs and two outputs; the error text is shown only when no device opens.
    const auto error = devices.initialise(0, 2, nullptr, true);
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
    {
        std::printf("no audio device (%s): start the JACK dummy server\n", error.toRawUTF8());
        return 1;
    }
    std::printf("device: %s, %s, %.0f Hz, %d samples, output latency %d samples\n",
                device->getTypeName().toRawUTF8(), device->getName().toRawUTF8(),
                device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                device->getOutputLatencyInSamples());

    // The song.
    const auto audio = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("velmora-follower-timing.wav");
    {
        // One second of tone written 182 times, stereo, 16-bit, 44.1 kHz. The writer owns the
        // stream, and closing this scope destroys it, so the file is complete before the player
        // loads it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(audio.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> second(2, 44100);
        for (int i = 0; i < 44100; ++i)
            for (int ch = 0; ch < 2; ++ch)
                second.setSample(ch, i, 0.2f * (float)std::sin(i * 0.0627));
        for (int s = 0; s < (int)songSeconds + 2; ++s)
            writer->writeFromAudioSampleBuffer(second, 0, 44100);
    }

    // The lightshow: 200 instant cues at random places.
    auto* db = VmDatabase::getInstance();
    // Each insertRow result is used as the key of the next insert: the track for the show, the
    // show for its cues.
    db->newMemoryDb();
    const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('T','T.wav')");
    const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                                   juce::String(track) + ",'Timing',120)");
    // Fixed seed, so every run places the cues at the same times.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(1.0, songSeconds - 1.0);
    std::vector<double> cueTimes(cueCount);
    std::snprintf(presetNames[cueCount], sizeof presetNames[cueCount], "Off");
    for (int i = 0; i < cueCount; ++i)
    {
        std::snprintf(presetNames[i], sizeof presetNames[i], "Cue %d", i);
        // Printed to the query with 9 decimal places, so the text carries the rounded value.
        cueTimes[(size_t)i] = (double)(float)place(random); // stored in single precision
        db->insertRow("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                      "FadeOutTime, BankName, PresetName) VALUES(" +
                      juce::String(show) + "," + juce::String(cueTimes[(size_t)i], 9) +
                      ",0,0,0,'Front Wash','Cue " + juce::String(i) + "')");
    }

    // Zero-initialised, so every member not set below stays null.
    GlimraApi api{};
    api.setTempo = setTempo;
    api.getNumShows = numShows;
    // A lambda with no capture converts to the plain function pointer the table holds.
    api.getCurrentShow = [] { return "Default Show"; };
    api.getShowName = showName;
    api.getNumBanks = numBanks;
    api.getBankName = bankName;
    api.getNumPresets = numPresets;
    api.getPresetName = presetName;
    api.selectPreset = selectPreset;
    // Published through a global pointer; it is reset at the end, before the local api goes out of
    // scope.
    glimraApi = &api;
    calls.reserve(4 * cueCount);

    FilePlayerProcessor player;
    player.setOutputDeviceSource([&] { return devices.getCurrentAudioDevice(); });
    Player output(player);
    devices.addAudioCallback(&output);
    filePlayer = &player;
    if (!player.loadFile(audio.getFullPathName()))
    {
        std::printf("the song did not load\n");
        return 1;
    }
    // The player reports latency in seconds; it is converted to ms to add to wall times.
    const double latencyMs = player.getLatency() * 1000.0;

    WaveEditor editor(show);
    editor.setBounds(0, 0, 1920, 500);
    editor.setFile(audio.getFullPathName());
    // Runs the message loop for half a second so the editor can load before counting starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
    calls.clear();
    player.play(0.0);
    // Song length plus 1.5 s, so the cue nearest 179 s still has time to fire.
    juce::MessageManager::getInstance()->runDispatchLoopUntil((int)(songSeconds * 1000.0) + 1500);
    player.stop(0.0);
    // Removed before the blocks are read, so the audio thread no longer writes them.
    devices.removeAudioCallback(&output);
    // Both globals are reset before player and api, which are locals, are destroyed.
    filePlayer = nullptr;
    glimraApi = nullptr;

    // When each cue's place was heard: its block's time plus the offset within
    // the block plus the output latency.
    const size_t blockCount = output.count.load();
    std::vector<double> errors;
    std::vector<int> seen(cueCount, 0);
    int early = 0;
    for (auto& c : calls)
    {
        ++seen[(size_t)c.cue];
        const double t = cueTimes[(size_t)c.cue];
        // Finds the last block whose start position is at or before the cue, or block 0 if none.
        // Example: blocks starting at 10.000 s and 10.0116 s, cue at 10.005 s: b is the first
        // block, and heard = its wall time + 5 ms + latency.
        size_t b = 0;
        while (b + 1 < blockCount && output.blocks[b + 1].position <= t)
            ++b;
        const double heard =
            output.blocks[b].wall + (t - output.blocks[b].position) * 1000.0 + latencyMs;
        // Positive means the call came after the cue was heard; negative is counted as early.
        const double error = c.at - heard;
        errors.push_back(error);
        if (error < 0.0)
            ++early;
    }
    const auto missing = std::count(seen.begin(), seen.end(), 0);
    const auto twice = std::count_if(seen.begin(), seen.end(), [](int n) { return n > 1; });
    std::sort(errors.begin(), errors.end());
    // Checked before at() is used, because at() indexes into errors.
    if (errors.empty())
    {
        std::printf("no cue fired\n");
        return 1;
    }
    // Truncates q * size and clamps it to the last index. With 200 errors, the median is index 100
    // and p99 is index 198.
    auto at = [&](double q)
    { return errors[(size_t)std::min<double>(errors.size() - 1, q * errors.size())]; };
    std::printf(
        "cues fired %zu of %d (missing %ld, more than once %ld), blocks %zu, latency %.1f ms\n",
        errors.size(), cueCount, (long)missing, (long)twice, blockCount, latencyMs);
    std::printf("firing error after the heard cue: median %.1f ms, p99 %.1f ms, worst %.1f ms, "
                "earliest %.1f ms, early %d\n",
                at(0.5), at(0.99), errors.back(), errors.front(), early);
    // Removes the temporary song file; the early returns above leave it in place.
    audio.deleteFile();
    Dialogs::setResponder(nullptr);
    return 0;
}
