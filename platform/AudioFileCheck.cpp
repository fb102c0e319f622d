/*
 * Tests whether a file can be played as a track by opening it through the libsndfile-based format
 * and reader and decoding blocks of frames. When the declared length is only an estimate, it
 * decodes the whole file to measure it. Otherwise it decodes the first and last blocks to confirm
 * the declared length.
 */
#include "platform/AudioFileCheck.h"

#include "platform/SndfileAudioFormat.h"
#include "platform/SndfileAudioReader.h"

#include <cmath>

juce::Result AudioFileCheck::check(const juce::File& file, double& lengthSeconds)
{
    // Set first, so every failure return leaves lengthSeconds at 0.
    lengthSeconds = 0.0;
    auto refuse = [&file](const juce::String& reason)
    { return juce::Result::fail("'" + file.getFileName() + "' cannot be used: " + reason + "."); };

    if (!file.existsAsFile())
        return refuse("the file does not exist");
    if (!SndfileAudioFormat().canHandleFile(file))
        return refuse("it is not a WAV, AIFF, FLAC, Ogg or MP3 file");

    std::unique_ptr<juce::InputStream> stream(file.createInputStream());
    if (stream == nullptr)
        return refuse("the file cannot be opened");

    juce::String whyNot;
    auto reader = SndfileAudioReader::open(stream.get(), whyNot);
    // On failure, stream still owns the input and frees it.
    if (reader == nullptr)
        return refuse(whyNot);
    stream.release(); // the reader's now

    auto frames = reader->lengthInSamples;
    // This reads at most blockFrames frames. A 1000-frame file decodes just 1000 frames here.
    const int firstBlock = (int)juce::jmin((juce::int64)blockFrames, frames);
    if (reader->decodeFrames(0, firstBlock) != firstBlock)
        return refuse("its start does not decode (the file is damaged)");

    if (reader->isLengthEstimated())
    {
        // A guessed length says nothing about the file; what decodes is its length.
        juce::int64 decoded = firstBlock;
        // With an estimate of 10000 frames, the loop asks for 4096 and then 1808 after the first
        // block. A short return stops it and becomes the length.
        while (decoded < frames)
        {
            const int wanted = (int)juce::jmin((juce::int64)blockFrames, frames - decoded);
            const int got = reader->decodeFrames(decoded, wanted);
            decoded += got;
            if (got < wanted)
                break;
        }
        frames = decoded;
    }
    else
    {
        // Decoding the last block checks that the declared length is really there.
        const int lastBlock = firstBlock;
        // With 10000 declared frames, this decodes frames 5904..9999. When the file is shorter
        // than a block, it decodes the whole file again.
        if (reader->decodeFrames(frames - lastBlock, lastBlock) != lastBlock)
            return refuse("its end does not decode (the file is damaged or cut short)");
    }

    const double seconds = (double)frames / reader->sampleRate;
    // A zero-frame file yields 0 seconds and is refused. A zero rate gives a non-finite value and
    // is refused too.
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return refuse("its length cannot be measured");
    lengthSeconds = seconds;
    return juce::Result::ok();
}
