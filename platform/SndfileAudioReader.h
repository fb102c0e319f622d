#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <memory>

struct sf_private_tag;

// Reads one audio file through libsndfile, which is fuzzed upstream and
// survives damaged input where the framework's own readers crash or spin.
// Whatever the file declares is checked before it is believed: channel count,
// rate and a length the file's size can hold. Reads past what actually decodes
// give silence, never a wait. One reader serves one thread at a time (the
// read-ahead thread during playback), like every juce::AudioFormatReader.
class SndfileAudioReader : public juce::AudioFormatReader
{
public:
    static constexpr int maxChannels = 64;
    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 768000.0;
    // No file is longer than two days; a header saying so is damaged.
    static constexpr double maxSeconds = 48.0 * 3600.0;

    // Opens the stream from its current position. On success the reader owns
    // the stream; on failure the stream is left to the caller and whyNot says,
    // in words for the user, what is wrong with the file.
    static std::unique_ptr<SndfileAudioReader> open(juce::InputStream* stream,
                                                    juce::String& whyNot);
    ~SndfileAudioReader() override;

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

    // Decodes frames from start as they are, without filling in: the number of
    // frames that actually decoded (0 when the seek fails).
    int decodeFrames(juce::int64 start, int numFrames);

    // True when the file's header gives no exact length and libsndfile guessed
    // it from the size (MP3 without a frame-count tag): the true end may come
    // a little earlier.
    bool isLengthEstimated() const { return lengthEstimated; }

private:
    SndfileAudioReader(juce::InputStream* stream, juce::int64 streamStart);
    bool seekTo(juce::int64 frame);
    int readChunk(int maxFrames); // into scratch; fewer frames only at the end

    struct Io;
    std::unique_ptr<Io> io;
    sf_private_tag* file = nullptr;
    juce::HeapBlock<float> scratch; // interleaved frames, sized once
    int scratchFrames = 0;
    bool lengthEstimated = false;
    juce::int64 position = -1; // where the next read starts; -1 when unknown
    // Nothing decodes from here on (the file ends before its header says):
    // reads there are silence at once, not another search of the file.
    juce::int64 decodedEnd = std::numeric_limits<juce::int64>::max();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SndfileAudioReader)
};
