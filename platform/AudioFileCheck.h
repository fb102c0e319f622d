#pragma once

#include <juce_core/juce_core.h>

// Decides whether a file may become a track: it opens as audio the program
// plays, its channel count, rate and length are plausible and agree with its
// size, and its first and last blocks decode. Message thread; reads the file.
class AudioFileCheck
{
public:
    // Ok with the length in seconds, or a failure whose message names the file
    // and says what is wrong, in words for the user. lengthSeconds is 0 then.
    static juce::Result check(const juce::File& file, double& lengthSeconds);

    // Frames decoded at each end of the file.
    static constexpr int blockFrames = 4096;
};
