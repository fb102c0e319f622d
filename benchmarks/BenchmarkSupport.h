#pragma once

// What the benchmark programs share: audio files to play and the percentiles
// they report.

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The value at fraction p (0..1) of the sorted values, by nearest rank; 0 for none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[(size_t)std::lround(p * (double)(values.size() - 1))];
}

// Writes a 16-bit WAV file whose samples are sample(channel, index), replacing
// the file. True when the whole file was written.
inline bool writeWav(const juce::File& file, double seconds, double rate, int channels,
                     const std::function<float(int channel, juce::int64 index)>& sample)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), rate, (unsigned)channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const auto total = (juce::int64)(seconds * rate);
    juce::AudioBuffer<float> buffer(channels, 4096);
    for (juce::int64 done = 0; done < total;)
    {
        const int n = (int)std::min<juce::int64>(4096, total - done);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample(ch, i, sample(ch, done + i));
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, n))
            return false;
        done += n;
    }
    return true;
}
