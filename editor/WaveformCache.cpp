/*
 * Guards a thumbnail cache file by checking its header against what the audio file's reader
 * reports. isValidFor reads the audio's shape through readAudioShape, parses the header fields in
 * order and demands an exact match, including the byte size. save writes only a finished
 * thumbnail, through a temporary file; loadNewThumb reads one back only after isValidFor passes.
 */
#include "editor/WaveformCache.h"

#include "platform/FormatManager.h"

namespace
{
// JUCE's thumbnail format: "jatm", points per sample, total samples, samples
// done, points, channels, rate, 16 reserved bytes; then two bytes per channel
// and point.
constexpr juce::int64 headerSize = 4 + 4 + 8 + 8 + 4 + 4 + 4 + 16;

struct AudioShape
{
    juce::int64 samples = 0;
    int channels = 0;
    int rate = 0;
};

bool readAudioShape(const juce::File& audioFile, AudioShape& shape)
{
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(audioFile));
    if (reader == nullptr)
        return false;
    shape.samples = reader->lengthInSamples;
    shape.channels = (int)reader->numChannels;
    shape.rate = (int)reader->sampleRate;
    // Zero samples, channels or rate count as unreadable, so such audio never matches any cache
    // file.
    return shape.samples > 0 && shape.channels > 0 && shape.rate > 0;
}
} // namespace

juce::File WaveformCache::cacheFileFor(const juce::File& audioFile)
{
    return juce::File(audioFile.getFullPathName() + ".glimra");
}

bool WaveformCache::isValidFor(const juce::File& cacheFile, const juce::File& audio)
{
    AudioShape shape;
    if (!cacheFile.existsAsFile() || !readAudioShape(audio, shape))
        return false;

    juce::FileInputStream in(cacheFile);
    if (!in.openedOk() || in.getTotalLength() < headerSize)
        return false;
    char magic[4] = {};
    if (in.read(magic, 4) != 4 || std::memcmp(magic, "jatm", 4) != 0)
        return false;
    const int perPoint = in.readInt();
    const juce::int64 total = in.readInt64();
    const juce::int64 done = in.readInt64();
    const int points = in.readInt();
    const int channels = in.readInt();
    const int rate = in.readInt();

    // One point per 64 samples plus one, with integer division: 1000 samples give 1 + 15 = 16
    // points.
    const juce::int64 expectedPoints = 1 + shape.samples / samplesPerPoint;
    // The size check, 52 header bytes plus two per channel and point, rejects truncated or padded
    // files: 16 points in stereo need 52 + 64 = 116 bytes.
    return perPoint == samplesPerPoint && total == shape.samples && done == total &&
           channels == shape.channels && rate == shape.rate && points == expectedPoints &&
           in.getTotalLength() == headerSize + (juce::int64)points * channels * 2;
}

bool WaveformCache::save(const juce::AudioThumbnail& thumbnail, const juce::File& audio)
{
    // An unfinished or empty thumbnail is not written.
    if (!thumbnail.isFullyLoaded() || thumbnail.getTotalLength() <= 0.0)
        return false;
    const auto target = cacheFileFor(audio);
    juce::TemporaryFile temp(target);
    {
        juce::FileOutputStream out(temp.getFile(), 16384);
        if (!out.openedOk())
            return false;
        thumbnail.saveTo(out);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool WaveformCache::loadNewThumb(juce::AudioThumbnailBase& thumb, juce::int64)
{
    // Without a file from setAudioFile there is nothing to look up; the hash code is not used.
    if (audioFile == juce::File())
        return false;
    const auto cacheFile = cacheFileFor(audioFile);
    if (!isValidFor(cacheFile, audioFile))
        return false;
    juce::FileInputStream in(cacheFile);
    return in.openedOk() && thumb.loadFrom(in);
}
