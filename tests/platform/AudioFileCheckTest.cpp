/*
 * Checks that AudioFileCheck::check refuses each kind of unusable file with the message "'name'
 * cannot be used: reason." and sets the length to zero. The cases run from a file that does not
 * exist, through unreadable or implausible headers, to a FLAC file cut short.
 */
#include "platform/AudioFileCheck.h"
#include "DamagedAudio.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace damagedAudio;

TEST(AudioFileCheckTest, AFileThatCannotBecomeATrackIsRefusedWithItsNameAndTheReason)
{
    TempFolder folder;
    const auto flac = folder.file("full.flac");
    ASSERT_TRUE(writeKind(flac, 2.0));
    auto halfFlac = bytesOf(flac);
    // Keeping the first half leaves the FLAC header readable, so the fault only shows when
    // decoding reaches the missing end.
    halfFlac.setSize(halfFlac.getSize() / 2);
    const auto wav = folder.file("full.wav");
    ASSERT_TRUE(writeKind(wav, 1.0));
    const auto wavBytes = bytesOf(wav);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes; // no bytes and no file for "missing.wav"
        const char* reason;
    };
    const Case cases[] = {
        {"missing.wav", {}, "the file does not exist"},
        {"empty.wav", {}, "the file is empty"},
        {"notes.txt", juce::MemoryBlock("Verse, chorus", 13),
         "it is not a WAV, AIFF, FLAC, Ogg or MP3 file"},
        {"text.wav", juce::MemoryBlock("RIFF but not really a wave file", 31),
         "it is not an audio file the program can read"},
        {"silent.wav", wavHeader(2, 44100, 16, 0), "it holds no audio"},
        {"rate.wav", wavHeader(2, 12, 16, 4000), "its sample rate of 12 Hz is not plausible"},
        {"cut.flac", halfFlac, "its end does not decode (the file is damaged or cut short)"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = folder.file(c.name);
        // An empty name in the table would give no file, so empty.wav is created explicitly with
        // zero bytes. missing.wav is never written.
        if (juce::String(c.name) == "empty.wav")
            ASSERT_TRUE(file.create());
        else if (c.bytes.getSize() > 0)
        {
            auto bytes = c.bytes;
            // The header promises 4000 data bytes, so that many real sample bytes are taken from
            // after the WAV's first 44 bytes. Only the 12 Hz rate is then left to refuse.
            if (juce::String(c.name) == "rate.wav")
                bytes.append(static_cast<const char*>(wavBytes.getData()) + 44, 4000);
            ASSERT_TRUE(writeBytes(file, bytes));
        }
        // Starting at -1 shows that the check itself sets the length to 0 on refusal.
        double seconds = -1.0;
        const auto result = AudioFileCheck::check(file, seconds);
        EXPECT_FALSE(result.wasOk());
        EXPECT_EQ(result.getErrorMessage(),
                  "'" + juce::String(c.name) + "' cannot be used: " + c.reason + ".");
        EXPECT_EQ(seconds, 0.0);
    }
}
