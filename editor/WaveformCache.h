#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The thumbnail cache of the wave editor. Besides the thumbnails it holds in
// memory, it reads the waveform of the track being opened from its cache file
// (the audio file's full path with ".glimra" appended) and writes that file
// once a waveform has been computed.
//
// A cache file is trusted only when it describes exactly the audio beside it:
// complete, 64 samples per point, the audio's channel count, sample count and
// rate, and a file size that matches those. Anything else (another or an edited
// recording, a truncated or damaged file) is ignored and the waveform is
// computed again from the audio.
class WaveformCache : public juce::AudioThumbnailCache
{
public:
    static constexpr int samplesPerPoint = 64;

    explicit WaveformCache(int maxThumbsInMemory = 5) : juce::AudioThumbnailCache(maxThumbsInMemory)
    {
    }

    static juce::File cacheFileFor(const juce::File& audioFile);

    // The audio file whose cache file the next thumbnail source may be read from.
    void setAudioFile(const juce::File& file) { audioFile = file; }

    // True when the file holds a complete waveform of this audio.
    static bool isValidFor(const juce::File& cacheFile, const juce::File& audioFile);

    // Writes the finished thumbnail beside the audio: into a temporary file that
    // then replaces the cache file in one rename, so a crash or a full disk never
    // leaves half a file under the cache's name. False when nothing was written.
    static bool save(const juce::AudioThumbnail& thumbnail, const juce::File& audioFile);

protected:
    bool loadNewThumb(juce::AudioThumbnailBase& thumb, juce::int64 hashCode) override;

private:
    juce::File audioFile;
};
