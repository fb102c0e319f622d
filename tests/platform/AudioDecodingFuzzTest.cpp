#include "DamagedAudio.h"
#include "TestSupport.h"
#include "platform/AudioFileCheck.h"
#include "platform/SndfileAudioReader.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace damagedAudio;

namespace
{
// Damage of the kinds found in the wild: flipped bytes (mostly in the
// header), cut files, lost or inserted stretches, and header fields rewritten
// with the values that break readers.
juce::MemoryBlock mutate(const juce::MemoryBlock& original, juce::Random& random)
{
    juce::MemoryBlock bytes(original);
    const int rounds = 1 + random.nextInt(3);
    for (int r = 0; r < rounds && bytes.getSize() > 0; ++r)
    {
        const int size = (int)bytes.getSize();
        auto* b = static_cast<uint8_t*>(bytes.getData());
        const int headerSpan = juce::jmin(size, 128);
        switch (random.nextInt(5))
        {
        case 0: // flip bytes
            for (int n = 1 + random.nextInt(8); n > 0; --n)
            {
                const int at =
                    random.nextBool() ? random.nextInt(headerSpan) : random.nextInt(size);
                b[at] ^= (uint8_t)(1 + random.nextInt(255));
            }
            break;
        case 1: // cut short
            bytes.setSize((size_t)random.nextInt(size));
            break;
        case 2: // lose a stretch
        {
            const int at = random.nextBool() ? random.nextInt(headerSpan) : random.nextInt(size);
            bytes = without(bytes, (size_t)at,
                            (size_t)(1 + random.nextInt(random.nextBool() ? 64 : size)));
            break;
        }
        case 3: // rewrite a header field
        {
            const uint32_t values[] = {0u,          1u,          2u,
                                       0xffffffffu, 0x80000000u, 0x7fffffffu,
                                       0xffffu,     0x8000u,     (uint32_t)random.nextInt()};
            const uint32_t v = values[random.nextInt(9)];
            const int width = random.nextBool() ? 4 : 2;
            const int at = random.nextInt(juce::jmax(1, headerSpan - width));
            const bool bigEndian = random.nextBool();
            for (int k = 0; k < width && at + k < size; ++k)
                b[at + k] = (uint8_t)(v >> (8 * (bigEndian ? width - 1 - k : k)));
            break;
        }
        default: // insert garbage
        {
            juce::MemoryBlock garbage((size_t)(1 + random.nextInt(64)));
            random.fillBitsRandomly(garbage.getData(), garbage.getSize());
            bytes.insert(garbage.getData(), garbage.getSize(), (size_t)random.nextInt(size));
            break;
        }
        }
    }
    return bytes;
}

struct FuzzCounts
{
    int cases = 0, opened = 0, accepted = 0;
};

// Every mutated file is opened, measured and decoded start to end, and put
// through the import check, each within a time bound.
FuzzCounts fuzz(const char* fileName, double seconds, int cases, juce::int64 seed)
{
    FuzzCounts counts;
    TempFolder folder;
    const auto original = folder.file(fileName);
    if (!writeKind(original, seconds))
    {
        ADD_FAILURE() << "could not write " << fileName;
        return counts;
    }
    const auto bytes = bytesOf(original);
    const auto file = folder.file(juce::String("case") + original.getFileExtension());
    juce::Random random(seed);
    Watchdog watchdog(5.0);

    const bool ogg = original.hasFileExtension(".ogg;.opus");
    for (int i = 0; i < cases; ++i)
    {
        auto damaged = mutate(bytes, random);
        // Half the Ogg cases get their page checksums made right again, or the
        // container would drop nearly all damage before the decoder sees it.
        if (ogg && random.nextBool())
            fixOggChecksums(damaged);
        if (!writeBytes(file, damaged))
        {
            ADD_FAILURE() << "could not write case " << i;
            break;
        }
        const std::string what = std::string(fileName) + " case " + std::to_string(i);
        SCOPED_TRACE(what);
        watchdog.begin(what);
        const auto d = decodeAll(file);
        double measured = -1.0;
        const auto checked = AudioFileCheck::check(file, measured);
        watchdog.end();

        ++counts.cases;
        const auto size = (juce::int64)damaged.getSize();
        if (d.opened)
        {
            ++counts.opened;
            EXPECT_GT(d.frames, 0);
            EXPECT_LE(d.frames / 4096, size);
            EXPECT_GE(d.channels, 1);
            EXPECT_LE(d.channels, SndfileAudioReader::maxChannels);
            EXPECT_LE(d.frames / d.rate, SndfileAudioReader::maxSeconds);
            EXPECT_TRUE(d.finiteAndInRange);
        }
        if (checked.wasOk())
        {
            ++counts.accepted;
            EXPECT_TRUE(d.opened);
            EXPECT_GT(measured, 0.0);
            EXPECT_LE(measured, d.frames / d.rate); // less where an MP3's length was guessed
        }
        else
        {
            EXPECT_EQ(measured, 0.0);
            EXPECT_TRUE(checked.getErrorMessage().startsWith("'" + file.getFileName() + "'"));
        }
        if (::testing::Test::HasFailure())
            break; // one reported case is enough to work on
    }
    std::printf("%s: %d damaged files, %d opened, %d passed the import check; longest %.0f ms\n",
                fileName, counts.cases, counts.opened, counts.accepted,
                watchdog.longestSeconds() * 1000.0);
    return counts;
}
} // namespace

// Each kind in a test of its own, with a fixed seed, so that a failure names
// its kind and case and comes back the same on every run.
TEST(AudioDecodingFuzzTest, DamagedWavFilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.wav", 0.3, 1000, 1001).cases, 1000);
}

TEST(AudioDecodingFuzzTest, DamagedAiffFilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.aif", 0.3, 1000, 1002).cases, 1000);
}

TEST(AudioDecodingFuzzTest, DamagedFlacFilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.flac", 0.3, 2000, 1003).cases, 2000);
}

// Two seconds, or the Vorbis file would be mostly its codebook page.
TEST(AudioDecodingFuzzTest, DamagedOggVorbisFilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.ogg", 2.0, 800, 1004).cases, 800);
}

TEST(AudioDecodingFuzzTest, DamagedOggOpusFilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.opus", 1.0, 600, 1005).cases, 600);
}

TEST(AudioDecodingFuzzTest, DamagedMp3FilesNeitherCrashNorHangNorGetImpossibleLengths)
{
    EXPECT_EQ(fuzz("tone.mp3", 0.5, 1000, 1006).cases, 1000);
}
