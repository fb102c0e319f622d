/*
 * Tests FilePlayerProcessor: fades in and out, stopping, clamping to the trimmed range, reporting
 * the end of a song, refusing files it cannot play, handing over to a queued next song, and
 * keeping the audio thread off the heap. FakeDevice calls processBlock on a thread of its own at
 * real-time pace and records each block's peak, gain and position. ReasonLog records every change
 * reason delivered to the listeners, together with the block count at that moment, so a test can
 * place each report against the audio. FilePlayerTest ties these to a 12 s tone at 44100 Hz.
 * FilePlayerEndTest and FilePlayerHandOverTest call processBlock, timerCallback and
 * dispatchPendingMessages by hand for sample-exact checks, and FilePlayerDeviceTest uses the main
 * window's device manager as the output device source.
 */
#include "engine/FilePlayerProcessor.h"
#include "HeapCounter.h"
#include "StartedWindow.h"
#include "TestAudio.h"
#include "TestSupport.h"
#include "app/MainHostWindow.h"
#include "data/VmDatabase.h"
#include "platform/AppGlobals.h"
#include "platform/SettingsFile.h"
#include "platform/SupportFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double songSeconds = 12.0;
constexpr float toneLevel = 0.3f; // the peak of writeTone's sine

// Stands in for the audio device: renders the player on a thread of its own at
// the pace of real playback and keeps what each block sounded like. Every block
// starts out full of garbage, so a block that is not cleared shows.
class FakeDevice
{
public:
    // One record per rendered block: the peak of channel 0, the player's gain after the block, and
    // the player's current time.
    struct Block
    {
        float peak;
        float gain;
        double position;
    };

    // The buffer holds two channels of blockSize samples. blocks is sized to capacity up front, so
    // the device thread only writes into it and never resizes it.
    explicit FakeDevice(FilePlayerProcessor& p) : player(p), blocks(capacity), buffer(2, blockSize)
    {
    }
    // Stopping in the destructor joins the thread before the device's members, and the player it
    // renders, can go away.
    ~FakeDevice() { stop(); }

    void start()
    {
        // The thread runs until stop sets quit. start is called once per device.
        thread = std::thread([this] { run(); });
    }
    void stop()
    {
        quit = true;
        if (thread.joinable())
            thread.join();
    }

    // The number of blocks recorded so far. The device thread stores it only after writing the
    // record below it, so every record under the count is complete when read.
    size_t count() const { return numBlocks.load(); }
    // Copies the records from first up to the current count, or nothing when first is not below
    // it.
    std::vector<Block> since(size_t first) const
    {
        const auto end = count();
        return first < end
                   ? std::vector<Block>(blocks.begin() + (long)first, blocks.begin() + (long)end)
                   : std::vector<Block>{};
    }

    // Switches heap counting on for the device thread from its next block on.
    std::atomic<bool> countHeap{false};

private:
    // 6000 × 512 / 44100 is about 70 s of blocks. Blocks past that are still rendered but not
    // recorded.
    static constexpr size_t capacity = 6000; // over a minute of blocks

    void run()
    {
        // One block lasts 512 / 44100 s, about 11.6 ms. Sleeping until a running deadline keeps
        // the average pace even when one block runs late.
        const auto period = std::chrono::duration<double>(blockSize / rate);
        auto next = std::chrono::steady_clock::now();
        while (!quit)
        {
            // Heap counting is switched on per block from countHeap and off again after the record
            // is written, so the counts cover one block's rendering and bookkeeping on this thread
            // only.
            heapCounter::countThisThread(countHeap.load());
            // Fills both channels with 0.77 first, so any sample that processBlock leaves
            // untouched shows up in the peak.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.77f, blockSize);
            player.processBlock(buffer, midi);
            // Only this thread writes numBlocks. The record is written before the count grows past
            // it.
            const auto n = numBlocks.load();
            if (n < capacity)
            {
                blocks[n] = {buffer.getMagnitude(0, blockSize), player.getGainLevel(),
                             player.getCurrentTime()};
                numBlocks.store(n + 1);
            }
            heapCounter::countThisThread(false);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    FilePlayerProcessor& player;
    std::vector<Block> blocks;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<size_t> numBlocks{0};
    std::atomic<bool> quit{false};
    std::thread thread;
};

// What the listeners were told, with the number of blocks rendered by then.
class ReasonLog : public juce::ChangeListener
{
public:
    struct Heard
    {
        int reason;
        size_t block;
        double position;
    };

    ReasonLog(FilePlayerProcessor& p, const FakeDevice& d) : player(p), device(d) {}

    // Reads the reason from the player at delivery time. That can differ from the reason that sent
    // the message, which is why reasonsFrom filters by kind. The block count read here places the
    // report against the audio.
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        heard.push_back({player.getChangeReason(), device.count(), player.getCurrentTime()});
        if (onReason)
            onReason(player.getChangeReason());
    }

    // The reasons heard from the given entry on, of the kinds asked for. A
    // reason can be overwritten before it is delivered (a tick right after a
    // start, say), so tests look only at the ones that cannot be.
    std::vector<int> reasonsFrom(size_t first, std::initializer_list<int> kinds) const
    {
        // Keeps order: for example, with kinds {playerStopped, playerReachedEnd}, ticks and moves
        // in between are dropped.
        std::vector<int> r;
        for (size_t i = first; i < heard.size(); ++i)
            if (std::find(kinds.begin(), kinds.end(), heard[i].reason) != kinds.end())
                r.push_back(heard[i].reason);
        return r;
    }
    bool heardFrom(size_t first, int reason) const
    {
        for (size_t i = first; i < heard.size(); ++i)
            if (heard[i].reason == reason)
                return true;
        return false;
    }

    std::vector<Heard> heard;
    std::function<void(int)> onReason;

private:
    FilePlayerProcessor& player;
    const FakeDevice& device;
};

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// Pumps in 10 ms steps until done returns true. It gives false once timeoutMs, 5 s by default, has
// passed, so a test can assert instead of hanging.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        pump(10);
    }
    return true;
}

class FilePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tone is written, the player prepared at 44100 Hz with 512-sample blocks, and the log
        // attached before the load, so the load's own reports are logged. The device starts last,
        // and settle lets the read-ahead fill.
        ASSERT_TRUE(writeTone(song, songSeconds));
        player.prepareToPlay(rate, blockSize);
        player.addChangeListener(&log);
        ASSERT_TRUE(player.loadFile(song.getFullPathName()));
        device.start();
        settle();
    }

    void TearDown() override
    {
        // With the device still running, so that the transport can finish its stop.
        player.stop(0);
        device.stop();
        player.removeChangeListener(&log);
    }

    // Time for the read-ahead thread to fill its buffer after a load or a seek,
    // and for posted messages to arrive.
    static void settle() { pump(200); }

    // Renders about this much audio, keeping the message loop going.
    void playFor(double seconds)
    {
        // For example, 0.2 s is ceil(0.2 × 44100 / 512) = 18 more blocks. The message loop runs
        // meanwhile so that the player's timer and messages keep going.
        const auto target = device.count() + (size_t)std::ceil(seconds * rate / blockSize);
        ASSERT_TRUE(pumpUntil([&] { return device.count() >= target; }));
    }

    // Keeps blocks whose peak is above 0.001, dropping the silent blocks rendered before play took
    // effect.
    static std::vector<FakeDevice::Block> audible(const std::vector<FakeDevice::Block>& blocks)
    {
        std::vector<FakeDevice::Block> heard;
        for (auto& b : blocks)
            if (b.peak > 0.001f)
                heard.push_back(b);
        return heard;
    }

    // Members are built in this order: device takes the player, and log takes both. They are
    // destroyed in reverse, so the device thread is joined and the log removed from use before the
    // player goes.
    TempFolder folder;
    juce::File song = folder.file("song.wav");
    FilePlayerProcessor player;
    FakeDevice device{player};
    ReasonLog log{player, device};
};

// The peak of a block is its gain times the tone's level (the sine peaks in
// every block, and 16-bit samples are close enough).
constexpr float levelTolerance = 0.004f;
} // namespace

TEST_F(FilePlayerTest, PlayFadesInOnlyWhenItStartsPastTheTrimStart)
{
    struct Case
    {
        const char* what;
        double trimStart, seekTo;
        bool fades;
    };
    const Case cases[] = {
        {"at the start of the file", 0.0, 0.0, false},
        {"at the trim start", 3.0, 0.0, false}, // the seek is clamped to 3 s
        {"after a seek into the song", 0.0, 4.0, true},
        {"past the trim start", 3.0, 5.0, true},
    };
    const double fadeSeconds = 0.5;
    // The gain added per block is 512 / (0.5 × 44100) ≈ 0.0232, so 1 / step ≈ 43.07 rounds up to
    // 44 blocks.
    const double step = blockSize / (fadeSeconds * rate);
    const int fadeBlocks = (int)std::ceil(1.0 / step); // 44

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a stopped player with new trims and a new seek, and settle lets
        // the read-ahead fill at the new place.
        player.stop(0);
        player.setTrimTimes(c.trimStart, 0.0);
        player.setCurrentTime(c.seekTo);
        settle();

        const auto mark = device.count();
        player.play(fadeSeconds);
        playFor(fadeSeconds + 0.3);
        const auto heard = audible(device.since(mark));
        // There must be more audible blocks than the fade takes, so every index read below exists.
        ASSERT_GT(heard.size(), (size_t)fadeBlocks);

        if (!c.fades)
        {
            EXPECT_FLOAT_EQ(heard[0].gain, 1.0f);
            EXPECT_NEAR(heard[0].peak, toneLevel, levelTolerance);
            continue;
        }
        // The gain rises by one step per block, and the level with it, until full.
        for (int k = 0; k < fadeBlocks + 3; ++k)
        {
            // Block k is at (k + 1) × step, capped at 1: block 0 at about 0.0232, block 42 at
            // about 0.998, block 43 at 1.
            const double expected = std::min(1.0, (k + 1) * step);
            EXPECT_NEAR(heard[(size_t)k].gain, expected, 1e-5) << "block " << k;
            EXPECT_NEAR(heard[(size_t)k].peak, expected * toneLevel, levelTolerance)
                << "block " << k;
        }
        EXPECT_LT(heard[(size_t)fadeBlocks - 2].gain, 1.0f);
        EXPECT_FLOAT_EQ(heard[(size_t)fadeBlocks - 1].gain, 1.0f);
    }
}

TEST_F(FilePlayerTest, StopWithAFadeKeepsPlayingDownToSilenceThenTheTimerStops)
{
    player.setCurrentTime(2.0);
    settle();
    player.play(0);
    playFor(0.2);

    const double fadeSeconds = 0.3;
    // The gain falls by 512 / (0.3 × 44100) ≈ 0.0387 per block.
    const double step = blockSize / (fadeSeconds * rate);
    const auto heardBefore = log.heard.size();
    const auto mark = device.count();
    player.stop(fadeSeconds);
    // The fade is still running when stop returns; only the later report marks the end of it.
    EXPECT_TRUE(player.isPlaying());

    ASSERT_TRUE(pumpUntil([&] { return log.heardFrom(heardBefore, playerStopped); }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(log.reasonsFrom(heardBefore, {playerStopped, playerReachedEnd}),
              std::vector<int>{playerStopped});

    // Falling by one step per block; the level follows the gain.
    const auto blocks = device.since(mark);
    size_t k = 0;
    // Skips the full-level blocks rendered before the stop took effect. The first block below 1 is
    // the first of the fade.
    while (k < blocks.size() && blocks[k].gain == 1.0f)
        ++k;
    ASSERT_LT(k, blocks.size());
    const auto firstFading = k;
    for (; k < blocks.size() && blocks[k].gain > 0.0f; ++k)
    {
        const double expected = 1.0 - (double)(k - firstFading + 1) * step;
        EXPECT_NEAR(blocks[k].gain, expected, 1e-5) << "block " << k;
        EXPECT_NEAR(blocks[k].peak, expected * toneLevel, levelTolerance) << "block " << k;
    }
    // 1 / step ≈ 25.8 rounds up to 26 steps. So 25 blocks stay above 0, and the 26th lands at 0.
    EXPECT_EQ(k - firstFading, (size_t)std::ceil(1.0 / step) - 1);

    // The stop reached the listeners only after the level had reached 0, and
    // nothing was heard from then on.
    const auto silentFrom = mark + k;
    for (size_t i = heardBefore; i < log.heard.size(); ++i)
        if (log.heard[i].reason == playerStopped)
            EXPECT_GT(log.heard[i].block, silentFrom);
    for (size_t i = k; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].peak, 0.0f) << "block " << i;
    // Once stopped, the position no longer moves and every further block is silent.
    const auto stoppedAt = player.getCurrentTime();
    playFor(0.2);
    EXPECT_EQ(player.getCurrentTime(), stoppedAt);
    for (auto& b : device.since(mark + blocks.size()))
        EXPECT_EQ(b.peak, 0.0f);
}

TEST_F(FilePlayerTest, StopWithoutAFadeOrWhileStoppedStopsAndReportsAtOnce)
{
    struct Case
    {
        const char* what;
        bool playing;
        double fadeSeconds;
    };
    // A stop while already stopped, even with a fade, and a stop without a fade while playing must
    // both be complete and reported before stop returns.
    const Case cases[] = {
        {"stopped, with a fade", false, 1.5},
        {"playing, without a fade", true, 0.0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.playing)
        {
            player.play(0);
            playFor(0.2);
        }
        const auto heardBefore = log.heard.size();
        player.stop(c.fadeSeconds);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.getChangeReason(), playerStopped);
        const auto mark = device.count();
        playFor(0.3);
        EXPECT_EQ(log.reasonsFrom(heardBefore, {playerStarted, playerStopped, playerReachedEnd}),
                  std::vector<int>{playerStopped});
        // Starts one block after mark, since a block may already be under way when stop is called.
        for (auto& b : device.since(mark + 1))
            EXPECT_EQ(b.peak, 0.0f);
    }
}

TEST_F(FilePlayerTest, PlayDuringAFadeOutCancelsIt)
{
    struct Case
    {
        const char* what;
        double fadeSeconds;
    };
    const Case cases[] = {{"without a fade", 0.0}, {"with a fade", 0.3}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.stop(0);
        player.setCurrentTime(1.0);
        settle();
        player.play(0);
        playFor(0.1);
        // A 1 s fade, 0.3 s in, leaves the gain near 1 - 0.3 = 0.7. The bounds of 0.3 to 0.9 allow
        // for timing.
        player.stop(1.0);
        playFor(0.3);
        const float gainWhenPressed = player.getGainLevel();
        ASSERT_GT(gainWhenPressed, 0.3f);
        ASSERT_LT(gainWhenPressed, 0.9f);

        const auto heardBefore = log.heard.size();
        const auto mark = device.count();
        // Play during the fade-out cancels it, whether play has a fade of its own or not.
        player.play(c.fadeSeconds);
        playFor(1.2); // well past the end of the fade-out that was running

        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(log.reasonsFrom(heardBefore, {playerStopped, playerReachedEnd}),
                  std::vector<int>{});
        // Back to full level without dropping below where it was.
        const auto blocks = device.since(mark + 1);
        ASSERT_FALSE(blocks.empty());
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            // Blocks may render between reading the gain and calling play, so 0.05 below it is
            // allowed. From then on the gain may not fall, and it must end at full level.
            EXPECT_GE(blocks[i].gain, gainWhenPressed - 0.05f) << "block " << i;
            if (i > 0)
                EXPECT_GE(blocks[i].gain, blocks[i - 1].gain) << "block " << i;
        }
        EXPECT_FLOAT_EQ(blocks.back().gain, 1.0f);
        EXPECT_NEAR(blocks.back().peak, toneLevel, levelTolerance);
    }
}

TEST_F(FilePlayerTest, AFadeOfNoLengthOrANegativeOneIsAJump)
{
    struct Case
    {
        const char* what;
        bool in;
        double fadeSeconds;
    };
    const Case cases[] = {
        {"in, none", true, 0.0},
        {"in, negative", true, -1.0},
        {"out, none", false, 0.0},
        {"out, negative", false, -1.0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.setCurrentTime(2.0);
        settle();
        player.play(0);
        playFor(0.1);
        if (c.in)
        {
            // The gain is halved first so that the jump shows. fadeIn of 0 or less then sets it to
            // 1 without a ramp.
            player.setGainLevel(0.5f);
            player.fadeIn(c.fadeSeconds);
            playFor(0.3);
            EXPECT_TRUE(player.isPlaying());
            EXPECT_FLOAT_EQ(player.getGainLevel(), 1.0f);
        }
        else
        {
            // fadeOut of 0 or less drops the gain to 0, and the player stops within a second.
            player.fadeOut(c.fadeSeconds);
            ASSERT_TRUE(pumpUntil([&] { return !player.isPlaying(); }, 1000));
            EXPECT_FLOAT_EQ(player.getGainLevel(), 0.0f);
        }
        player.stop(0);
    }
}

TEST_F(FilePlayerTest, SeekingIsClampedIntoTheTrimmedRange)
{
    struct Case
    {
        double trimStart, trimEnd, seekTo, expected;
    };
    // With the 12 s song, trims of 2 and 3 leave 2 to 12 - 3 = 9 s. Trims of 0 and 20 would end at
    // -8, before the start, so a seek lands at 0.
    const Case cases[] = {
        {0.0, 0.0, -5.0, 0.0},
        {0.0, 0.0, 100.0, songSeconds},
        {2.0, 3.0, -5.0, 2.0},
        {2.0, 3.0, 100.0, 9.0},
        {2.0, 3.0, 5.5, 5.5},
        {0.0, 20.0, 5.0, 0.0}, // trims longer than the file: only the start is left
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "trims " << c.trimStart << "/" << c.trimEnd << ", seek to " << c.seekTo);
        player.setTrimTimes(c.trimStart, c.trimEnd);
        player.setCurrentTime(c.seekTo);
        EXPECT_NEAR(player.getCurrentTime(), c.expected, 1e-4);
        // Every seek reports playerMoved, whether it was clamped or not.
        EXPECT_EQ(player.getChangeReason(), playerMoved);
    }
}

TEST_F(FilePlayerTest, NewTrimsMoveThePositionIntoTheirRangeOnly)
{
    struct Case
    {
        double before, trimStart, trimEnd, after;
        bool moved;
    };
    // Trims of 0 and 3 end the range at 9 s, so 10 s moves to 9. 5 s lies inside 2 to 9, so it
    // stays put and nothing is reported.
    const Case cases[] = {
        {1.0, 2.0, 3.0, 2.0, true},
        {10.0, 0.0, 3.0, 9.0, true},
        {5.0, 2.0, 3.0, 5.0, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "at " << c.before << ", trims " << c.trimStart << "/" << c.trimEnd);
        player.setTrimTimes(0.0, 0.0);
        player.setCurrentTime(c.before);
        player.doSendChangeMessage(playerTick); // anything but playerMoved
        player.setTrimTimes(c.trimStart, c.trimEnd);
        EXPECT_NEAR(player.getCurrentTime(), c.after, 1e-4);
        EXPECT_EQ(player.getChangeReason() == playerMoved, c.moved);
    }
}

TEST_F(FilePlayerTest, PlayingPastTheEndIsReportedOnceThenTheTimerStops)
{
    struct Case
    {
        const char* what;
        double trimEnd, startAt;
    };
    // A trimmed end of 10 puts the end at 12 - 10 = 2 s, 0.4 s after the start. The untrimmed case
    // starts 0.4 s before 12 s.
    const Case cases[] = {
        {"the trimmed end", 10.0, 1.6},
        {"the end of the file", 0.0, songSeconds - 0.4},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.stop(0);
        player.setTrimTimes(0.0, c.trimEnd);
        player.setCurrentTime(c.startAt);
        settle();

        const auto heardBefore = log.heard.size();
        player.play(0);
        ASSERT_TRUE(pumpUntil([&] { return log.heardFrom(heardBefore, playerStopped); }));
        playFor(0.3); // nothing more should come

        EXPECT_FALSE(player.isPlaying());
        // Both reports, the end first, and nothing more during the extra 0.3 s.
        EXPECT_EQ(log.reasonsFrom(heardBefore, {playerReachedEnd, playerStopped}),
                  (std::vector<int>{playerReachedEnd, playerStopped}));
        // Stopped by the next timer tick, not left to run on (a loose bound:
        // the machine may be busy).
        const double end = songSeconds - c.trimEnd;
        EXPECT_LT(player.getCurrentTime() - end, 0.5);
        EXPECT_GE(player.getCurrentTime(), end);
    }
}

TEST_F(FilePlayerTest, ANextSongStartedFromTheEndReportKeepsPlaying)
{
    // What the show does when a song with auto-start ends.
    const auto next = folder.file("next.wav");
    ASSERT_TRUE(writeTone(next, 5.0));
    // Runs when playerReachedEnd is delivered: it loads the next song and plays it with a 1.5 s
    // fade.
    log.onReason = [&](int reason)
    {
        if (reason == playerReachedEnd)
        {
            ASSERT_TRUE(player.loadFile(next.getFullPathName()));
            player.play(1.5);
        }
    };
    player.setTrimTimes(0.0, 10.0);
    player.setCurrentTime(1.8);
    settle();

    const auto heardBefore = log.heard.size();
    player.play(0);
    ASSERT_TRUE(pumpUntil([&] { return log.heardFrom(heardBefore, playerReachedEnd); }));
    // Cleared so that the next song's own end cannot load it again.
    log.onReason = nullptr;
    const auto mark = device.count();
    playFor(1.0);

    EXPECT_TRUE(player.isPlaying());
    // One end report, the new start after it, and no stop.
    EXPECT_EQ(log.reasonsFrom(heardBefore, {playerReachedEnd, playerStopped}),
              std::vector<int>{playerReachedEnd});
    // Finds the first end report in the log. A playerStarted must come after it.
    size_t endAt = heardBefore;
    while (log.heard[endAt].reason != playerReachedEnd)
        ++endAt;
    EXPECT_TRUE(log.heardFrom(endAt, playerStarted));
    // About 1 s of the 5 s next song has played by now.
    EXPECT_GT(player.getCurrentTime(), 0.8);
    EXPECT_LT(player.getCurrentTime(), 1.5);
    // At the start of the song, so at full level at once.
    const auto heard = audible(device.since(mark));
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back().gain, 1.0f);
}

TEST_F(FilePlayerTest, LoadingAnEmptyPathOrAnUnreadableFileLeavesThePlayerEmpty)
{
    const auto text = folder.file("notes.txt");
    ASSERT_TRUE(text.replaceWithText("Verse one, then the chorus twice.\n"));
    const auto fakeWav = folder.file("fake.wav");
    ASSERT_TRUE(fakeWav.replaceWithText("RIFF but not really a wave file"));

    struct Case
    {
        const char* what;
        juce::String path;
        bool loaded;
    };
    // The empty path empties the player and counts as success. Each other path fails, and the
    // player is left empty all the same, with the old song gone.
    const Case cases[] = {
        {"empty path", "", true},
        {"text file", text.getFullPathName(), false},
        {"text named .wav", fakeWav.getFullPathName(), false},
        {"missing file", folder.file("missing.wav").getFullPathName(), false},
        {"folder", folder.get().getFullPathName(), false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with the song loaded, trimmed and playing, so that the load under test
        // has something to clear.
        ASSERT_TRUE(player.loadFile(song.getFullPathName()));
        player.setTrimTimes(1.0, 2.0);
        player.setCurrentTime(4.0);
        settle();
        player.play(0);
        playFor(0.1);

        EXPECT_EQ(player.loadFile(c.path), c.loaded);
        EXPECT_FALSE(player.isPlaying());
        // Nothing left to play, no trims, no length.
        player.setCurrentTime(100.0);
        EXPECT_EQ(player.getCurrentTime(), 0.0);
        const auto mark = device.count();
        player.play(0);
        playFor(0.2);
        EXPECT_FALSE(player.isPlaying());
        for (auto& b : device.since(mark))
            EXPECT_EQ(b.peak, 0.0f);
        player.stop(0);
    }

    // A new file comes without the old trims.
    ASSERT_TRUE(player.loadFile(song.getFullPathName()));
    // The old trims of 1 and 2 are gone, so the seek clamps to the full 12 s.
    player.setCurrentTime(100.0);
    EXPECT_NEAR(player.getCurrentTime(), songSeconds, 1e-4);
}

TEST_F(FilePlayerTest, AStoppedPlayerRendersSilenceAndStaysWhereItIs)
{
    player.setCurrentTime(3.0);
    settle();
    const auto mark = device.count();
    playFor(0.3);
    const auto blocks = device.since(mark);
    ASSERT_FALSE(blocks.empty());
    for (auto& b : blocks)
    {
        EXPECT_EQ(b.peak, 0.0f);
        // With no play, every block is silent and the position stays at the 3 s seek.
        EXPECT_NEAR(b.position, 3.0, 1e-4);
    }
}

TEST_F(FilePlayerTest, TheAudioThreadDoesNotTouchTheHeap)
{
    // The counter counts (on the thread that asks for it only).
    heapCounter::countThisThread(true);
    const auto before = heapCounter::allocations();
    // A unique_ptr to a vector of 100 ints makes two allocations: the vector object and its
    // element storage.
    auto probe = std::make_unique<std::vector<int>>(100);
    EXPECT_EQ(heapCounter::allocations(), before + 2);
    heapCounter::countThisThread(false);
    probe.reset();

    // A first stretch of playing, then everything the program does during a
    // show while the device thread counts.
    player.play(0);
    playFor(0.2);
    player.stop(0);
    const auto allocationsBefore = heapCounter::allocations();
    const auto releasesBefore = heapCounter::releases();
    // From the device thread's next block on, every heap call it makes counts.
    device.countHeap = true;

    const auto next = folder.file("next.wav");
    ASSERT_TRUE(writeTone(next, 3.0));
    player.setCurrentTime(2.0);
    settle();
    player.play(0.3);
    playFor(0.5);
    player.setCurrentTime(6.0); // a seek while playing
    playFor(0.3);
    player.stop(0.2);
    ASSERT_TRUE(pumpUntil([&] { return !player.isPlaying(); }));
    player.setTrimTimes(0.0, 5.5);
    player.setCurrentTime(6.2);
    settle();
    player.play(0.2);
    ASSERT_TRUE(pumpUntil([&] { return !player.isPlaying(); })); // stopped at the trimmed end
    ASSERT_TRUE(player.loadFile(next.getFullPathName()));
    settle();
    player.play(0);
    playFor(0.3);
    ASSERT_TRUE(player.loadFile(song.getFullPathName())); // while playing
    settle();
    player.play(0);
    playFor(0.3);
    player.stop(0);
    playFor(0.1);

    // Counting stops with the next block. The 0.05 s, about 5 blocks, lets the block in progress
    // finish before the counts are read.
    device.countHeap = false;
    playFor(0.05);
    const auto allocations = heapCounter::allocations() - allocationsBefore;
    const auto releases = heapCounter::releases() - releasesBefore;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
    std::printf("heap calls on the audio thread: %zu allocations, %zu releases\n", allocations,
                releases);
}

namespace
{
// The program's main window, so that the player has a device manager to ask.
class FilePlayerDeviceTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // WindowTest's own set-up first, then the two tone files, then the main window, which must
        // have started up.
        WindowTest::SetUp();
        ASSERT_TRUE(writeTone(song, songSeconds));
        ASSERT_TRUE(writeTone(other, 3.0));
        window = std::make_unique<MainHostWindow>();
        ASSERT_TRUE(window->isStartedUp());
    }

    // What the window hands its own file player.
    void askTheWindowsDevice(FilePlayerProcessor& player)
    {
        // The player calls this to get the current output device when it needs one.
        player.setOutputDeviceSource(
            [this] { return window->getDeviceManager().getCurrentAudioDevice(); });
    }

    ScopedDialogs dialogs; // the window says that the library is empty
    TempFolder folder;
    juce::File song = folder.file("song.wav");
    juce::File other = folder.file("other.wav");
};
} // namespace

TEST_F(FilePlayerDeviceTest, WithoutAnOutputDeviceLoadAndPlayAskForOneAndChangeNothing)
{
    FilePlayerProcessor player;
    player.prepareToPlay(rate, blockSize);
    // Loaded while the window had no say yet, then the device goes away.
    ASSERT_TRUE(player.loadFile(song.getFullPathName()));
    player.setTrimTimes(2.0, 3.0);
    askTheWindowsDevice(player);
    // After the device is closed, getCurrentAudioDevice gives nothing.
    window->getDeviceManager().closeAudioDevice();
    const auto asked = dialogs.requests().size();

    // The load fails and play does not start. Each of the two asks for a device with one message
    // box.
    EXPECT_FALSE(player.loadFile(other.getFullPathName()));
    player.play(0);
    EXPECT_FALSE(player.isPlaying());

    ASSERT_EQ(dialogs.requests().size(), asked + 2);
    for (size_t i = asked; i < dialogs.requests().size(); ++i)
    {
        auto& box = dialogs.requests()[i];
        EXPECT_EQ(box.kind, DialogKind::message);
        EXPECT_EQ(box.icon, DialogIcon::info);
        EXPECT_EQ(box.title, "Audio preferences not set up");
        EXPECT_EQ(box.text,
                  "Please select an audio output device in the File > Preferences window.");
        EXPECT_EQ(box.buttons, juce::StringArray({"OK"}));
    }
    // The song that was there is still there, with its trims.
    player.setCurrentTime(100.0);
    // The earlier song is kept with its trims: the seek clamps to 12 - 3 = 9 s.
    EXPECT_NEAR(player.getCurrentTime(), songSeconds - 3.0, 1e-4);

    // Emptying the player (a reset display) asks for nothing.
    EXPECT_TRUE(player.loadFile({}));
    EXPECT_EQ(dialogs.requests().size(), asked + 2);
}

TEST_F(FilePlayerDeviceTest, WithAnOutputDeviceLoadingMeasuresItsLatency)
{
    auto* device = window->getDeviceManager().getCurrentAudioDevice();
    // Without a device the test fails if VELMORA_REQUIRE_AUDIO is set, and is skipped otherwise.
    if (device == nullptr)
    {
        if (juce::SystemStats::getEnvironmentVariable("VELMORA_REQUIRE_AUDIO", {}).isNotEmpty())
            FAIL() << "no audio device: the test script's JACK server is not running";
        GTEST_SKIP() << "no audio device here (scripts/test runs a JACK dummy server)";
    }

    // Not yet prepared by a graph: the device's own rate stands in.
    FilePlayerProcessor player;
    askTheWindowsDevice(player);
    const auto asked = dialogs.requests().size();
    ASSERT_TRUE(player.loadFile(song.getFullPathName()));
    EXPECT_EQ(dialogs.requests().size(), asked);
    // The latency in seconds is the device's output latency in samples divided by its sample rate.
    EXPECT_NEAR(player.getLatency(),
                device->getOutputLatencyInSamples() / device->getCurrentSampleRate(), 1e-6);
}

TEST(FilePlayerEndTest, TheTrimmedEndIsSilentFromItsSampleOnInTheBlockThatReachesIt)
{
    TempFolder folder;
    const auto song = folder.file("song.wav");
    ASSERT_TRUE(writeTone(song, songSeconds));
    FilePlayerProcessor player;
    player.prepareToPlay(rate, blockSize);
    ASSERT_TRUE(player.loadFile(song.getFullPathName()));
    const double end = 6.0;
    // A trimmed end of 12 - 6 = 6 s makes the song end at 6 s.
    player.setTrimTimes(0.0, songSeconds - end);

    struct Case
    {
        const char* what;
        int audibleInBlock; // samples of the second block before the end
    };
    const Case cases[] = {{"end inside the block", 300},
                          {"end at the block's start", 0},
                          {"end at the block's last sample", blockSize - 1}};
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts (512 + audibleInBlock) samples before the end: one whole block, then
        // audibleInBlock samples into the second. In the first case that is 812 samples, about
        // 18.4 ms, before 6 s.
        player.setCurrentTime(end - (blockSize + c.audibleInBlock) / rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the read-ahead fill
        ASSERT_TRUE(player.play(0));

        // A whole block before the end, then the block in which it is reached.
        player.processBlock(buffer, midi);
        EXPECT_NEAR(buffer.getMagnitude(0, blockSize), toneLevel, levelTolerance);
        // The transport's position runs a few samples ahead of what it has
        // rendered (its resampler reads ahead), so the silence may start that
        // much early, never late.
        const double blockStart = player.getCurrentTime();
        // The number of samples of the second block that come before the end, counted from the
        // position read after the first block.
        const int keep = juce::jmax(0, (int)std::ceil((end - blockStart) * rate));
        ASSERT_LE(keep, c.audibleInBlock);
        ASSERT_GE(keep, c.audibleInBlock - 4);
        player.processBlock(buffer, midi);
        // The 40 samples just before the cut still carry the tone.
        if (keep >= 40)
            EXPECT_GT(buffer.getMagnitude(keep - 40, 40), 0.1f);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(buffer.getMagnitude(ch, keep, blockSize - keep), 0.0f);

        // And every block after it until the timer stops the transport.
        player.processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, blockSize), 0.0f);
    }
    player.stop(0);
}

TEST(FilePlayerEndTest, PlayWithNothingLoadedReturnsFalseAndReportsNothing)
{
    TempFolder folder;
    const auto song = folder.file("song.wav");
    ASSERT_TRUE(writeTone(song, 2.0));
    const auto text = folder.file("notes.txt");
    ASSERT_TRUE(text.replaceWithText("no audio here"));

    struct Heard : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };
    struct Case
    {
        const char* what;
        juce::String loadFirst; // "-" for no load at all
    };
    const Case cases[] = {{"never loaded", "-"},
                          {"emptied with an empty path", ""},
                          {"after a file that cannot be read", text.getFullPathName()}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilePlayerProcessor player;
        player.prepareToPlay(rate, blockSize);
        // "-" skips loading. Otherwise the song is loaded and then replaced by the empty path or
        // by the unreadable file.
        if (c.loadFirst != "-")
        {
            ASSERT_TRUE(player.loadFile(song.getFullPathName()));
            player.loadFile(c.loadFirst);
        }
        pump(100); // whatever the loads said has arrived
        // The listener is added after the loads' messages have arrived, so only what play causes
        // is counted.
        Heard heard;
        player.addChangeListener(&heard);
        // Play with nothing loaded must leave the player's change reason exactly as it was.
        const int reasonBefore = player.getChangeReason();

        EXPECT_FALSE(player.play(0));
        pump(150); // two timer periods
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(heard.count, 0);
        EXPECT_EQ(player.getChangeReason(), reasonBefore);
        player.removeChangeListener(&heard);
    }
}

namespace
{
// 0.5 is above the tone's 0.3 peak, so no tone sample can be mistaken for this level.
constexpr float levelOfNext = 0.5f;

// A song that is one flat level, so that any of its samples tells it from the
// tone of the song before.
bool writeLevel(const juce::File& file, double seconds)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    // createWriterFor takes over the stream only when it returns a writer. The unique_ptr releases
    // the stream only then; on failure it still deletes the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    juce::AudioBuffer<float> buffer(2, (int)(seconds * rate));
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), levelOfNext,
                                          buffer.getNumSamples());
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

struct ReasonCount : juce::ChangeListener
{
    // Adds itself to the player on construction and removes itself on destruction, so it must be
    // destroyed before the player, as the tests' declaration order ensures.
    explicit ReasonCount(FilePlayerProcessor& p) : player(p) { player.addChangeListener(this); }
    ~ReasonCount() override { player.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        reasons.push_back(player.getChangeReason());
    }
    bool heard(int reason) const
    {
        return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
    }
    FilePlayerProcessor& player;
    std::vector<int> reasons;
};
} // namespace

TEST(FilePlayerHandOverTest, AQueuedSongCarriesOnFromTheEndSampleInTheSameBlock)
{
    TempFolder folder;
    const auto song = folder.file("song.wav");
    const auto next = folder.file("next.wav");
    ASSERT_TRUE(writeTone(song, songSeconds));
    ASSERT_TRUE(writeLevel(next, 3.0));

    struct Case
    {
        const char* what;
        double trimEnd;
        int audibleInBlock; // samples of the block before the end
        double nextTrimStart;
    };
    // audibleInBlock 0 puts the end exactly on the boundary between the two blocks. Each case
    // queues the next song with a different trim start.
    const Case cases[] = {
        {"trimmed end inside the block", 6.0, 300, 1.0},
        {"trimmed end at the block's start", 6.0, 0, 0.5},
        {"end of the file inside the block", 0.0, 200, 0.0},
        {"end of the file at the block's start", 0.0, 0, 0.25},
    };
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilePlayerProcessor player;
        ReasonCount log(player);
        player.prepareToPlay(rate, blockSize);
        ASSERT_TRUE(player.loadFile(song.getFullPathName()));
        player.setTrimTimes(0.0, c.trimEnd);
        // Queued with its own trim start; at the end, play moves on to it without a stop.
        ASSERT_TRUE(player.queueNext(next.getFullPathName(), c.nextTrimStart, 0.0));
        EXPECT_TRUE(player.hasQueuedNext());
        const double end = songSeconds - c.trimEnd;
        player.setCurrentTime(end - (blockSize + c.audibleInBlock) / rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the read-ahead fill
        ASSERT_TRUE(player.play(0));

        // Two blocks: the end falls in the second, or between the two.
        juce::AudioBuffer<float> heard(2, 2 * blockSize);
        // Counting covers the two blocks that render the end and the hand-over; neither may
        // allocate.
        heapCounter::countThisThread(true);
        const auto allocated = heapCounter::allocations();
        for (int b = 0; b < 2; ++b)
        {
            player.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                heard.copyFrom(ch, b * blockSize, buffer, ch, 0, blockSize);
        }
        const auto allocatedInBlocks = heapCounter::allocations() - allocated;
        heapCounter::countThisThread(false);
        EXPECT_EQ(allocatedInBlocks, 0u);

        // The tone up to the end, the next song from the very next sample. The
        // position leads the rendered audio by the resampler's look-ahead, so
        // the cut may come up to 4 samples early, never late.
        const int endAt = blockSize + c.audibleInBlock;
        int firstOfNext = 0;
        // The first sample near 0.5 is the first sample of the next song, since the tone never
        // reaches that level.
        while (firstOfNext < 2 * blockSize &&
               std::abs(heard.getSample(0, firstOfNext) - levelOfNext) > 0.01f)
            ++firstOfNext;
        EXPECT_LE(firstOfNext, endAt);
        EXPECT_GE(firstOfNext, endAt - 4);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LE(heard.getMagnitude(ch, 0, firstOfNext), toneLevel + levelTolerance);
            // The 40 samples before the cut are still tone, at its 0.3 peak.
            EXPECT_NEAR(heard.getMagnitude(ch, firstOfNext - 40, 40), toneLevel, 0.05f);
            for (int i = firstOfNext; i < 2 * blockSize; ++i)
                ASSERT_NEAR(heard.getSample(ch, i), levelOfNext, 0.01f) << "sample " << i;
        }
        // The position is the next song's trim start plus the part of it already rendered: (1024 -
        // firstOfNext) samples.
        EXPECT_NEAR(player.getCurrentTime(), c.nextTrimStart + (2 * blockSize - firstOfNext) / rate,
                    4 / rate);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_FALSE(player.hasQueuedNext());
        EXPECT_DOUBLE_EQ(player.getTrimStart(), c.nextTrimStart);

        // Reported once, as a hand-over: no end, no stop; and it goes on playing.
        player.timerCallback();
        player.dispatchPendingMessages();
        player.processBlock(buffer, midi);
        player.timerCallback();
        player.dispatchPendingMessages();
        EXPECT_EQ(std::count(log.reasons.begin(), log.reasons.end(), (int)playerHandedOver), 1);
        EXPECT_FALSE(log.heard(playerReachedEnd));
        EXPECT_FALSE(log.heard(playerStopped));
        EXPECT_TRUE(player.isPlaying());
        // The block rendered after the hand-over is all the next song.
        EXPECT_NEAR(buffer.getMagnitude(0, blockSize), levelOfNext, 0.01f);
        player.stop(0);
    }
}

TEST(FilePlayerHandOverTest, WithoutAUsableQueueOrWhileFadingOutTheEndIsReportedAsBefore)
{
    TempFolder folder;
    const auto song = folder.file("song.wav");
    const auto next = folder.file("next.wav");
    const auto text = folder.file("notes.txt");
    ASSERT_TRUE(writeTone(song, 2.0));
    ASSERT_TRUE(writeLevel(next, 1.0));
    ASSERT_TRUE(text.replaceWithText("no audio here"));

    enum What
    {
        unreadable,
        cleared,
        replacedByALoad,
        fadingOut
    };
    const std::pair<What, const char*> cases[] = {{unreadable, "an unreadable file"},
                                                  {cleared, "a cleared queue"},
                                                  {replacedByALoad, "a song loaded by hand"},
                                                  {fadingOut, "a stop with a fade"}};
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (auto& [what, name] : cases)
    {
        SCOPED_TRACE(name);
        FilePlayerProcessor player;
        ReasonCount log(player);
        player.prepareToPlay(rate, blockSize);
        ASSERT_TRUE(player.loadFile(song.getFullPathName()));
        // queueNext refuses the unreadable file and accepts the readable one.
        if (what == unreadable)
            EXPECT_FALSE(player.queueNext(text.getFullPathName(), 0.0, 0.0));
        else
            EXPECT_TRUE(player.queueNext(next.getFullPathName(), 0.0, 0.0));
        if (what == cleared)
            player.clearQueuedNext();
        if (what == replacedByALoad)
            ASSERT_TRUE(player.loadFile(song.getFullPathName()));
        // Only in the fading-out case is a song still queued when play starts.
        EXPECT_EQ(player.hasQueuedNext(), what == fadingOut);

        // Starts 0.05 s before the end of the 2 s song. The 12 blocks, about 0.14 s, run past that
        // end.
        player.setCurrentTime(2.0 - 0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(player.play(0));
        // The end comes while this fade is running, so the queued song is not used.
        if (what == fadingOut)
            player.stop(1.0);
        for (int b = 0; b < 12; ++b)
        {
            player.processBlock(buffer, midi);
            // Nothing of the queued song is ever heard.
            EXPECT_LT(buffer.getMagnitude(0, blockSize), levelOfNext - 0.1f);
        }
        player.timerCallback();
        player.dispatchPendingMessages();
        EXPECT_FALSE(log.heard(playerHandedOver));
        EXPECT_TRUE(log.heard(playerReachedEnd));
        EXPECT_FALSE(player.isPlaying());
        EXPECT_NEAR(player.getCurrentTime(), 2.0, 0.2); // still the song that ended
    }
}

TEST_F(FilePlayerTest, OnADeviceThreadTheQueuedSongFollowsWithoutASilentBlock)
{
    const auto next = folder.file("next.wav");
    ASSERT_TRUE(writeLevel(next, 3.0));
    player.setTrimTimes(0.0, 10.0); // the end at 2 s
    ASSERT_TRUE(player.queueNext(next.getFullPathName(), 0.0, 0.0));
    player.setCurrentTime(1.6);
    settle();

    const auto heardBefore = log.heard.size();
    const auto mark = device.count();
    ASSERT_TRUE(player.play(0));
    // The message thread keeps reading the position meanwhile, as the displays do.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            (void)player.getCurrentTime();
            return log.heardFrom(heardBefore, playerHandedOver);
        }));
    playFor(0.3);

    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(log.reasonsFrom(heardBefore, {playerReachedEnd, playerStopped, playerHandedOver}),
              std::vector<int>{playerHandedOver});
    const auto blocks = device.since(mark);
    size_t first = 0;
    while (first < blocks.size() && blocks[first].peak < 0.1f)
        ++first; // rendered before play
    ASSERT_LT(first, blocks.size());
    // Every block from the first audible one on is at the tone's level or the next song's. A
    // silent block between the two songs would fail here.
    for (size_t i = first; i < blocks.size(); ++i)
        EXPECT_GT(blocks[i].peak, toneLevel - 0.05f) << "block " << i - first;
    EXPECT_NEAR(blocks.back().peak, levelOfNext, 0.01f);
    // The player is now 0.2 to 1.5 s into the next song.
    EXPECT_GT(player.getCurrentTime(), 0.2);
    EXPECT_LT(player.getCurrentTime(), 1.5);
}
