/*
 * Writes short audio files of each listed kind, plus damaged copies, and reads them through the
 * shared format manager and AudioFileCheck. The tests confirm that lengths, levels and verdicts
 * hold for each file. DamagedAudio supplies the writing, decoding, byte-cutting and header
 * helpers, and a Watchdog bounds the time each damaged file may take. A damaged file must decode
 * without crashing and never yield more frames than declared or than the file holds. Where
 * refused, the check's message must name the file and its length must be 0 seconds.
 */
#include "DamagedAudio.h"
#include "TestSupport.h"
#include "platform/FormatManager.h"
#include "platform/AudioFileCheck.h"
#include "platform/SndfileAudioReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace damagedAudio;

namespace
{
// The check's verdict, bounded in time.
struct Checked
{
    bool ok;
    juce::String message;
    double seconds;
};

Checked checkFile(const juce::File& file)
{
    // Starts at -1, so a check that never sets the length shows up in the comparisons.
    double seconds = -1.0;
    const auto result = AudioFileCheck::check(file, seconds);
    return {result.wasOk(), result.getErrorMessage(), seconds};
}
} // namespace

TEST(SndfileAudioFormatTest, EveryKindTheProgramAcceptsOpensWithItsTrueLengthAndSound)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        double rate;
        double lengthTolerance; // seconds; lossy codecs pad or trim a little
    };
    // Lossless kinds must last exactly 1 s; ogg, opus and mp3 get a tolerance, and opus decodes at
    // 48000 Hz.
    const Case cases[] = {
        {"tone.wav", 44100, 0.0},  {"tone.aif", 44100, 0.0},      {"tone.aiff", 44100, 0.0},
        {"tone.flac", 44100, 0.0}, {"tone.ogg", 44100, 0.001},    {"tone.opus", 48000, 0.03},
        {"tone.mp3", 44100, 0.06}, {"untagged.mp3", 44100, 0.08},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = folder.file(c.name);
        ASSERT_TRUE(writeKind(file, 1.0));
        const auto d = decodeAll(file);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, c.rate);
        // The added 1e-9 absorbs rounding, so a tolerance of 0 still passes an exact length.
        EXPECT_NEAR((double)d.frames / d.rate, 1.0, c.lengthTolerance + 1e-9);
        // The written tone is expected to peak at 0.3, within 0.03 after lossy coding.
        EXPECT_NEAR(d.peak, 0.3f, 0.03f);
        EXPECT_TRUE(d.finiteAndInRange);

        // The check measures what decodes: the same, or for a guessed MP3
        // length up to a frame less.
        const auto checked = checkFile(file);
        EXPECT_TRUE(checked.ok) << checked.message;
        // The check never reports more than what actually decoded.
        EXPECT_LE(checked.seconds, (double)d.frames / d.rate);
        EXPECT_NEAR(checked.seconds, 1.0, c.lengthTolerance + 1e-9);
    }
}

TEST(SndfileAudioFormatTest, AFlacMissingFortyBytesAfterItsHeaderDecodesWithoutACrashAndIsRefused)
{
    TempFolder folder;
    const auto good = folder.file("good.flac");
    ASSERT_TRUE(writeKind(good, 0.5));
    const auto bytes = bytesOf(good);
    const size_t audioStart = flacAudioStart(bytes);
    // Keeps the third case apart from the second.
    ASSERT_GT(audioStart, 42u);

    struct Case
    {
        const char* what;
        size_t at;
        bool refused; // a lost first frame leaves the rest playable
    };
    // Straight after the 8 bytes of signature and block header the stream
    // info loses most of itself: the framework's reader crashed on it.
    const Case cases[] = {{"straight after the header", 8, true},
                          {"after the stream info", 42, true},
                          {"after all metadata", audioStart, false}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto damaged = folder.file("damaged.flac");
        // Removes 40 bytes starting at c.at. By the FLAC layout, 42 is the 4-byte signature plus
        // the 4-byte block header plus the 34-byte stream info.
        ASSERT_TRUE(writeBytes(damaged, without(bytes, c.at, 40)));
        Watchdog watchdog(10.0);
        watchdog.begin(c.what);
        const auto d = decodeAll(damaged);
        const auto checked = checkFile(damaged);
        watchdog.end();
        if (d.opened)
        {
            EXPECT_GT(d.frames, 0);
            // 22050 frames is the 0.5 s written at 44100 Hz.
            EXPECT_LE(d.frames, 22050); // what the stream info says, never more
            EXPECT_TRUE(d.finiteAndInRange);
        }
        EXPECT_EQ(checked.ok, !c.refused) << checked.message;
        if (c.refused)
        {
            EXPECT_TRUE(checked.message.startsWith("'damaged.flac' cannot be used: "));
            EXPECT_EQ(checked.seconds, 0.0);
        }
        else
        {
            EXPECT_TRUE(d.opened);
            // Accepted, the check's length is exactly what decodes, at 44100 Hz.
            EXPECT_DOUBLE_EQ(checked.seconds, d.frames / 44100.0);
        }
    }
}

TEST(SndfileAudioFormatTest, AWavHeaderDeclaringThousandsOfChannelsIsRefusedAtOnce)
{
    TempFolder folder;
    const auto file = folder.file("wide.wav");
    // The data size still that of the short stereo file whose channel count
    // was damaged: 9 frames of 2,881 channels, none of them in the file.
    const auto header = wavHeader(2881, 44100, 16, 52920);
    // Only the 44-byte header is written; the file holds no sample data.
    ASSERT_EQ(header.getSize(), 44u);
    ASSERT_TRUE(writeBytes(file, header));

    Watchdog watchdog(5.0);
    watchdog.begin("the 2,881-channel WAV");
    const auto d = decodeAll(file);
    const auto checked = checkFile(file);
    watchdog.end();
    EXPECT_FALSE(d.opened);
    EXPECT_FALSE(checked.ok);
    EXPECT_TRUE(checked.message.startsWith("'wide.wav' cannot be used: ")) << checked.message;

    // Within libsndfile's own limit but above ours: the reason says so.
    ASSERT_TRUE(writeBytes(file, wavHeader(96, 44100, 16, 96 * 2 * 100)));
    {
        juce::FileOutputStream out(file);
        // Positioned just after the header, then filled with the declared 9600 zero samples so
        // only the channel count is at fault.
        out.setPosition(44);
        for (int i = 0; i < 96 * 100; ++i)
            out.writeShort(0);
    }
    const auto tooMany = checkFile(file);
    EXPECT_FALSE(tooMany.ok);
    EXPECT_EQ(tooMany.message, "'wide.wav' cannot be used: its WAV header declares 96 channels "
                               "(at most 64 are supported).");
}

TEST(SndfileAudioFormatTest,
     AnAiffDeclaringTwoToTheThirtyFirstFramesGetsNoNegativeOrOversizedLength)
{
    TempFolder folder;
    const auto good = folder.file("good.aif");
    ASSERT_TRUE(writeKind(good, 0.5));
    auto bytes = bytesOf(good);
    // 0x80000000 is 2^31, one past the largest signed 32-bit value, so reading it as signed makes
    // it negative.
    ASSERT_TRUE(setAiffFrames(bytes, 0x80000000u));
    const auto file = folder.file("long.aif");
    ASSERT_TRUE(writeBytes(file, bytes));
    // The whole size, header included, over 4 bytes per frame is an upper bound on the frames
    // present.
    const juce::int64 framesTheFileHolds = (juce::int64)bytes.getSize() / 4; // 16-bit stereo

    Watchdog watchdog(10.0);
    watchdog.begin("the AIFF with 2^31 frames");
    const auto d = decodeAll(file);
    const auto checked = checkFile(file);
    watchdog.end();
    if (d.opened)
    {
        EXPECT_GT(d.frames, 0);
        EXPECT_LE(d.frames, framesTheFileHolds);
    }
    if (checked.ok)
        EXPECT_LE(checked.seconds, framesTheFileHolds / 44100.0);
    else
        EXPECT_EQ(checked.seconds, 0.0);
    // Whatever the verdict, the length is never negative.
    EXPECT_GE(checked.seconds, 0.0);
}

TEST(SndfileAudioFormatTest, WildSamplesInAFloatFileReachNobodyBeyondFullScale)
{
    TempFolder folder;
    const auto file = folder.file("wild.wav");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
            file.createOutputStream().release(), 44100, 1, 32, {}, 0));
        ASSERT_NE(writer, nullptr);
        juce::AudioBuffer<float> wild(1, 6);
        const float values[] = {1e30f, -1e30f, std::nanf(""), INFINITY, 0.5f, -2.0f};
        for (int i = 0; i < 6; ++i)
            wild.setSample(0, i, values[i]);
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(wild, 0, 6));
    }
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> read(1, 6);
    ASSERT_TRUE(reader->read(&read, 0, 6, 0, true, false));
    // Values past full scale clamp to ±1 (1e30 and -2 included), while NaN and infinity read as 0.
    const float expected[] = {1.0f, -1.0f, 0.0f, 0.0f, 0.5f, -1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read.getSample(0, i), expected[i]) << "sample " << i;
}

TEST(SndfileAudioFormatTest, ReadsPastWhatDecodesAreSilentAndQuick)
{
    // A FLAC cut in half still declares its full length: the missing half
    // plays as silence, without a slow search of the file for every block.
    TempFolder folder;
    const auto good = folder.file("good.flac");
    ASSERT_TRUE(writeKind(good, 3.0));
    auto bytes = bytesOf(good);
    // Halves the bytes; the header still declares 3 s.
    bytes.setSize(bytes.getSize() / 2);
    const auto cut = folder.file("cut.flac");
    ASSERT_TRUE(writeBytes(cut, bytes));

    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(cut));
    ASSERT_NE(reader, nullptr);
    // The declared 3 s stays the length, though half the data is gone.
    EXPECT_EQ(reader->lengthInSamples, 3 * 44100);
    juce::AudioBuffer<float> block(2, 512);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    float lateLevel = 0.0f, earlyLevel = 0.0f;
    for (juce::int64 at = 0; at < reader->lengthInSamples; at += 512)
    {
        block.clear();
        reader->read(&block, 0, 512, at, true, true);
        (at < 44100 ? earlyLevel : lateLevel) =
            juce::jmax(at < 44100 ? earlyLevel : lateLevel, block.getMagnitude(0, 512));
        if (at < 2 * 44100)
            lateLevel = 0.0f; // only the last second is surely past the cut
    }
    EXPECT_NEAR(earlyLevel, 0.3f, 0.01f);
    EXPECT_EQ(lateLevel, 0.0f);
    // Reading all 3 s must take under 2 s.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    // The cut file opens, but the check refuses it.
    EXPECT_FALSE(checkFile(cut).ok);
}
