#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// Small audio files of every kind the program reads, and the damage done to
// them in the decoding tests.
namespace damagedAudio
{
// Writes a stereo tone of the kind the extension names: .wav, .aif, .flac and
// .ogg with the framework's writers, .opus with libsndfile's, .mp3 with lame.
bool writeKind(const juce::File& file, double seconds);

juce::MemoryBlock bytesOf(const juce::File& file);
bool writeBytes(const juce::File& file, const juce::MemoryBlock& bytes);

// A canonical 44-byte PCM WAV header with no samples after it.
juce::MemoryBlock wavHeader(int channels, int sampleRate, int bitsPerSample, uint32_t dataBytes);

// Where a FLAC file's first frame starts (after its metadata blocks); 0 when
// the metadata cannot be walked.
size_t flacAudioStart(const juce::MemoryBlock& flac);

// Rewrites the frame count of an AIFF's COMM chunk; false without one.
bool setAiffFrames(juce::MemoryBlock& aiff, uint32_t frames);

// Recomputes the checksum of every whole Ogg page, so that damage inside a
// page reaches the decoder instead of being dropped with the page.
void fixOggChecksums(juce::MemoryBlock& ogg);

// Removes bytes [start, start + count).
juce::MemoryBlock without(const juce::MemoryBlock& bytes, size_t start, size_t count);

struct Decoded
{
    bool opened = false;
    juce::int64 frames = 0;
    int channels = 0;
    double rate = 0.0;
    float peak = 0.0f;
    bool finiteAndInRange = true;
};

// Opens the file through the program's format manager and decodes it from
// start to end.
Decoded decodeAll(const juce::File& file);

// Fails the process, naming what it was doing, when one piece of work takes
// longer than its bound: a hang must not look like a slow test.
class Watchdog
{
public:
    explicit Watchdog(double boundSeconds);
    ~Watchdog();
    void begin(const std::string& what);
    void end();
    double longestSeconds() const { return longest; }

private:
    void run();
    const double bound;
    std::atomic<double> startedAt{0.0}; // 0 while idle
    std::atomic<bool> quit{false};
    std::string current;
    std::atomic<bool> currentReady{false};
    double longest = 0.0;
    std::thread thread;
};
} // namespace damagedAudio
