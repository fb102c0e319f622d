/*
 * Builds small test audio files and the tools to damage and inspect them. writeKind writes a tone
 * of the kind the extension names, and the byte helpers rewrite or walk WAV, FLAC, AIFF and Ogg
 * structures in memory. decodeAll then reads a file through the program's format manager from
 * start to end. Watchdog runs a second thread that ends the whole process when a begin is not
 * followed by end within its bound, so each begin must be paired with end on the same thread.
 */
#include "DamagedAudio.h"
#include "TestAudio.h"
#include "platform/FormatManager.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace damagedAudio
{
namespace
{
// Writes a 440 Hz tone at amplitude 0.3, sampled at 48 kHz, with the same sample in both
// interleaved channels. For example, 1.0 s gives 48000 frames and 96000 floats.
bool writeOpus(const juce::File& file, double seconds)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    file.deleteFile();
    SNDFILE* sf = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (sf == nullptr)
        return false;
    const int frames = (int)std::lround(seconds * info.samplerate);
    std::vector<float> samples((size_t)frames * 2);
    for (int i = 0; i < frames; ++i)
        samples[(size_t)i * 2] = samples[(size_t)i * 2 + 1] =
            0.3f * (float)std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0);
    const bool written = sf_writef_float(sf, samples.data(), frames) == frames;
    // The file is closed even when the write fell short, and success needs both the write and the
    // close to succeed.
    return sf_close(sf) == 0 && written;
}
} // namespace

bool writeKind(const juce::File& file, double seconds)
{
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".opus")
        return writeOpus(file, seconds);
    if (ext == ".mp3")
    {
        // A WAV source is written beside the target and deleted on every path, whether or not
        // encoding worked.
        const auto wav = file.withFileExtension(".mp3-source.wav");
        bool ok = writeTone(wav, seconds);
        if (ok && file.getFileName().contains("untagged"))
        {
            // Constant bit rate without the frame-count tag: libsndfile can
            // only guess the length from the size.
            juce::ChildProcess lame;
            // Encoding counts as done only if lame starts, finishes within 60 s and exits with
            // code 0.
            ok = lame.start(juce::StringArray{"lame", "--quiet", "-t", "-b", "128",
                                              wav.getFullPathName(), file.getFullPathName()}) &&
                 lame.waitForProcessToFinish(60000) && lame.getExitCode() == 0;
        }
        else if (ok)
            ok = encodeMp3(wav, file);
        wav.deleteFile();
        return ok;
    }
    return writeTone(file, seconds);
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

bool writeBytes(const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file.replaceWithData(bytes.getData(), bytes.getSize());
}

// JUCE's stream writes integers little-endian, as RIFF needs. For 2 channels at 16 bits,
// blockAlign is 4 and the byte rate at 44100 Hz is 176400. The RIFF size is 36 plus the data
// bytes.
juce::MemoryBlock wavHeader(int channels, int sampleRate, int bitsPerSample, uint32_t dataBytes)
{
    juce::MemoryOutputStream out;
    const int blockAlign = channels * bitsPerSample / 8;
    out.write("RIFF", 4);
    out.writeInt((int)(36 + dataBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1); // PCM
    out.writeShort((short)channels);
    out.writeInt(sampleRate);
    out.writeInt(sampleRate * blockAlign);
    out.writeShort((short)blockAlign);
    out.writeShort((short)bitsPerSample);
    out.write("data", 4);
    out.writeInt((int)dataBytes);
    return out.getMemoryBlock();
}

// Each metadata block header carries a last-block flag in its top bit and a 3-byte big-endian
// length. A 34-byte STREAMINFO block that is flagged last gives 4 + 4 + 34 = 42. The result is 0
// when the last block runs past the end, or when no block is flagged last.
size_t flacAudioStart(const juce::MemoryBlock& flac)
{
    auto* b = static_cast<const uint8_t*>(flac.getData());
    if (flac.getSize() < 8 || std::memcmp(b, "fLaC", 4) != 0)
        return 0;
    size_t at = 4;
    while (at + 4 <= flac.getSize())
    {
        const bool last = (b[at] & 0x80) != 0;
        const size_t length = ((size_t)b[at + 1] << 16) | ((size_t)b[at + 2] << 8) | b[at + 3];
        at += 4 + length;
        if (last)
            return at <= flac.getSize() ? at : 0;
    }
    return 0;
}

// The search starts after the 12-byte FORM header and the first "COMM" found wins. The size check
// needs 14 bytes, so the 4 count bytes at offset 10 always fit.
bool setAiffFrames(juce::MemoryBlock& aiff, uint32_t frames)
{
    auto* b = static_cast<uint8_t*>(aiff.getData());
    for (size_t at = 12; at + 14 <= aiff.getSize(); ++at)
        if (std::memcmp(b + at, "COMM", 4) == 0)
        {
            // id, size, channels (2 bytes), then the frame count, big-endian
            for (int k = 0; k < 4; ++k)
                b[at + 10 + (size_t)k] = (uint8_t)(frames >> (24 - 8 * k));
            return true;
        }
    return false;
}

// Each page has a 27-byte header whose byte 26 counts the segments, and the segment table's
// lengths add up to the body. The walk stops at the first incomplete page or missing "OggS", so
// pages after shifted damage keep their old checksum.
void fixOggChecksums(juce::MemoryBlock& ogg)
{
    auto* b = static_cast<uint8_t*>(ogg.getData());
    const size_t size = ogg.getSize();
    size_t at = 0;
    while (at + 27 <= size && std::memcmp(b + at, "OggS", 4) == 0)
    {
        const size_t segments = b[at + 26];
        if (at + 27 + segments > size)
            return;
        size_t length = 27 + segments;
        for (size_t s = 0; s < segments; ++s)
            length += b[at + 27 + s];
        if (at + length > size)
            return;
        // The checksum field must be zero while the CRC is computed over the page. The CRC uses
        // polynomial 0x04c11db7, starts at 0 and is stored little-endian.
        std::memset(b + at + 22, 0, 4);
        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i)
        {
            crc ^= (uint32_t)b[at + i] << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
        for (int k = 0; k < 4; ++k)
            b[at + 22 + (size_t)k] = (uint8_t)(crc >> (8 * k));
        at += length;
    }
}

// Both ends are clamped to the size. For 10 bytes with start 8 and count 5, endAt is 10 and only
// the first 8 bytes remain.
juce::MemoryBlock without(const juce::MemoryBlock& bytes, size_t start, size_t count)
{
    juce::MemoryBlock out;
    auto* b = static_cast<const char*>(bytes.getData());
    start = juce::jmin(start, bytes.getSize());
    const size_t endAt = juce::jmin(bytes.getSize(), start + count);
    out.append(b, start);
    out.append(b + endAt, bytes.getSize() - endAt);
    return out;
}

// An unopenable file returns the default Decoded, with opened false. Any non-finite sample or
// sample beyond ±1 clears finiteAndInRange, and peak counts only the samples within range.
Decoded decodeAll(const juce::File& file)
{
    Decoded d;
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    if (reader == nullptr)
        return d;
    d.opened = true;
    d.frames = reader->lengthInSamples;
    d.channels = (int)reader->numChannels;
    d.rate = reader->sampleRate;
    // In blocks of the size the read-ahead thread asks for.
    juce::AudioBuffer<float> buffer(juce::jmax(1, d.channels), 2048);
    for (juce::int64 at = 0; at < d.frames; at += buffer.getNumSamples())
    {
        const int n = (int)juce::jmin((juce::int64)buffer.getNumSamples(), d.frames - at);
        reader->read(&buffer, 0, n, at, true, true);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float s = buffer.getSample(ch, i);
                if (!std::isfinite(s) || std::abs(s) > 1.0f)
                    d.finiteAndInRange = false;
                else
                    d.peak = juce::jmax(d.peak, std::abs(s));
            }
    }
    return d;
}

Watchdog::Watchdog(double boundSeconds) : bound(boundSeconds)
{
    thread = std::thread([this] { run(); });
}

Watchdog::~Watchdog()
{
    quit = true;
    thread.join();
}

// currentReady is false while the name is rewritten, so the monitor prints "?" instead of reading
// it mid-change. startedAt is set last, so the clock starts once the name is in place.
void Watchdog::begin(const std::string& what)
{
    currentReady = false;
    current = what;
    currentReady = true;
    startedAt = juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Setting startedAt back to 0 marks the watchdog idle. longest is only touched on the caller's
// thread.
void Watchdog::end()
{
    const double took = juce::Time::getMillisecondCounterHiRes() / 1000.0 - startedAt.load();
    startedAt = 0.0;
    longest = juce::jmax(longest, took);
}

// Polls every 20 ms. With a 5.0 s bound, work begun at 100.0 s and seen at 105.02 s ends the
// process with code 3. _Exit runs no cleanup, hence the explicit flush of stderr.
void Watchdog::run()
{
    while (!quit)
    {
        const double since = startedAt.load();
        if (since > 0.0 && juce::Time::getMillisecondCounterHiRes() / 1000.0 - since > bound)
        {
            std::fprintf(stderr, "HANG: %s took over %.1f s\n",
                         currentReady ? current.c_str() : "?", bound);
            std::fflush(stderr);
            std::_Exit(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace damagedAudio
