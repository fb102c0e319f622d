// Opening a two-hour track (44.1 kHz stereo) in the wave editor, with and
// without its waveform cache file: the time from setFile to the first painted
// picture, and without the cache the time until the whole waveform is computed
// and its cache file written. One run, figures printed.
#include "editor/WaveEditor.h"
#include "editor/WaveformCache.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// 7200 s at 44.1 kHz, two channels of 16 bits: 7200 × 44100 × 4 bytes, about 1270 MB.
constexpr double trackSeconds = 2.0 * 3600.0;
constexpr double rate = 44100.0;

// Seconds on the steady clock; only differences between two calls are used.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// False when the output stream or the writer cannot be made, or when any one-second block fails to
// write.
bool writeLongTrack(const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.release(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // One second of tone, written again and again at a level that changes with
    // the song's sections.
    juce::AudioBuffer<float> second(2, (int)rate), block(2, (int)rate);
    // 220 Hz fits exactly 220 cycles into one second, so the repeated second joins without a jump.
    for (int i = 0; i < (int)rate; ++i)
    {
        const float v = (float)std::sin(i * 2.0 * juce::MathConstants<double>::pi * 220.0 / rate);
        second.setSample(0, i, v);
        second.setSample(1, i, v);
    }
    for (int s = 0; s < (int)trackSeconds; ++s)
    {
        // The level alternates every 20 s between about 0.2 and 0.8, with a slow ±0.1 swell. For
        // example s = 25 gives 0.2 + 0.6 + 0.1·sin(2.5) ≈ 0.86. The ramp has equal start and end
        // gains, so it is a plain scaling.
        const float level = 0.2f + 0.6f * (float)((s / 20) % 2) + 0.1f * (float)std::sin(s * 0.1);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFromWithRamp(ch, 0, second.getReadPointer(ch), (int)rate, level, level);
        if (!writer->writeFromAudioSampleBuffer(block, 0, (int)rate))
            return false;
    }
    return true;
}

// setFile, then one paint at 1920 x 500: seconds.
double openAndPaint(WaveEditor& editor, const juce::File& audio)
{
    // The time covers both setFile and the paint, since the clock starts before setFile.
    juce::Image image(juce::Image::RGB, 1920, 500, false);
    const double start = now();
    editor.setFile(audio.getFullPathName());
    {
        juce::Graphics g(image);
        editor.paint(g);
    }
    return now() - start;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Registers the format with the shared formatManager before any editor opens a file.
    SndfileAudioFormat::registerIn(formatManager);
    RecordingResponder answers;
    // Dialogs go to this responder while the benchmark runs; it is removed again before main
    // returns.
    Dialogs::setResponder(&answers);

    const auto audio = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("velmora-two-hour-track.wav");
    const auto cache = WaveformCache::cacheFileFor(audio);
    std::printf("writing a two-hour track...\n");
    if (!writeLongTrack(audio))
    {
        std::printf("could not write %s\n", audio.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("track: %.0f MB\n", audio.getSize() / 1.0e6);

    // Deleting any cache left from an earlier run forces the first open to compute the waveform.
    cache.deleteFile();
    double firstPaint = 0.0, whole = 0.0;
    {
        WaveEditor editor;
        editor.setBounds(0, 0, 1920, 500);
        const double start = now();
        firstPaint = openAndPaint(editor, audio);
        // Runs the message loop in 20 ms slices until the cache file appears. The 600 s cap bounds
        // the wait, so a cache that is never written shows up as about 600 s.
        while (!cache.existsAsFile() && now() - start < 600.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        whole = now() - start;
    }
    std::printf("without cache: first paint %.1f ms; whole waveform and cache file %.1f s\n",
                firstPaint * 1000.0, whole);
    std::printf("cache file: %.1f MB, valid: %s\n", cache.getSize() / 1.0e6,
                WaveformCache::isValidFor(cache, audio) ? "yes" : "no");

    std::vector<double> cached;
    // Each of the five opens uses a fresh editor. A thumbnail that is not fully loaded right after
    // the first paint means the waveform did not come from the cache.
    for (int i = 0; i < 5; ++i)
    {
        WaveEditor editor;
        editor.setBounds(0, 0, 1920, 500);
        cached.push_back(openAndPaint(editor, audio));
        if (!editor.getThumbnail().isFullyLoaded())
            std::printf("the cache was not used\n");
    }
    // Sorted so that index size / 2, the third of five, is the median and the ends are the best
    // and worst times.
    std::sort(cached.begin(), cached.end());
    std::printf("with cache: first paint (whole waveform) median %.1f ms, best %.1f ms, worst "
                "%.1f ms over %d opens\n",
                cached[cached.size() / 2] * 1000.0, cached.front() * 1000.0, cached.back() * 1000.0,
                (int)cached.size());

    // Both the track and its cache are removed, so the next run starts without a cache again.
    audio.deleteFile();
    cache.deleteFile();
    Dialogs::setResponder(nullptr);
    return 0;
}
