/*
 * A juce::AudioFormat that only reads, by handing each stream to SndfileAudioReader. registerIn
 * makes it the manager's only format, so every file the program opens goes through libsndfile.
 */
#include "platform/SndfileAudioFormat.h"

#include "platform/SndfileAudioReader.h"

SndfileAudioFormat::SndfileAudioFormat()
    : juce::AudioFormat("Audio file",
                        juce::StringArray{".wav", ".bwf", ".w64", ".rf64", ".aif", ".aiff", ".aifc",
                                          ".caf", ".flac", ".ogg", ".oga", ".opus", ".mp3"})
{
}

SndfileAudioFormat::~SndfileAudioFormat() = default;

void SndfileAudioFormat::registerIn(juce::AudioFormatManager& manager)
{
    // The framework's formats are removed first, so they can never be chosen for an extension both
    // formats claim.
    manager.clearFormats();
    manager.registerFormat(new SndfileAudioFormat(), true);
}

juce::AudioFormatReader* SndfileAudioFormat::createReaderFor(juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    juce::String whyNot;
    // The reason for a failure is dropped here. On failure open has returned the stream to its
    // starting position and still leaves it to the caller.
    if (auto reader = SndfileAudioReader::open(sourceStream, whyNot))
        return reader.release();
    if (deleteStreamIfOpeningFails)
        delete sourceStream;
    return nullptr;
}
