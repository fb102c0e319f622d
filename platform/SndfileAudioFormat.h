#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The program's one audio format: reads WAV, AIFF, FLAC, Ogg (Vorbis and
// Opus), MP3 and their relatives through libsndfile (SndfileAudioReader).
// Read-only: the program never writes audio.
class SndfileAudioFormat : public juce::AudioFormat
{
public:
    SndfileAudioFormat();
    ~SndfileAudioFormat() override;

    // Puts this format in the manager as its default, in place of the
    // framework's own readers.
    static void registerIn(juce::AudioFormatManager& manager);

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor(juce::InputStream* sourceStream,
                                             bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                             const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SndfileAudioFormat)
};
