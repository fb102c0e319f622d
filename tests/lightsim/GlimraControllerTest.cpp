// The stand-in lighting controller, driven through its C interface only, as the
// program drives it.

#include "TestSupport.h"
#include "engine/GlimraPluginAbi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

namespace
{
// Name of the show that SetUp loads and that the helpers reload when they finish; the demo rig has
// a show of this name, as the malformed-file cases check.
const char* const defaultShow = "Default Show";

// Counters that the footswitch test resets before use and reads after each press; the host table
// below takes these plain functions.
std::atomic<int> nextPresses{0};
std::atomic<int> previousPresses{0};
void onNext()
{
    ++nextPresses;
}
void onPrevious()
{
    ++previousPresses;
}

// Points the support folder somewhere else for a while. Afterwards the rig
// goes back to the demo of the test process's own support folder.
class ScopedSupportFolder
{
public:
    // Keeps the variable's current value so the destructor can put it back; the third argument of
    // setenv makes it overwrite a value already set.
    ScopedSupportFolder(const GlimraApi& table, const juce::File& folder)
        : api(table), previous(juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {}))
    {
        setenv("VELMORA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // The variable is restored before the reload, so the default show is read again from the
    // original folder rather than from the temporary one.
    ~ScopedSupportFolder()
    {
        setenv("VELMORA_HOME", previous.toRawUTF8(), 1);
        api.loadShow(defaultShow);
    }

private:
    // Held by reference, so the table must outlive this object; in these tests it is the fixture's
    // api.
    const GlimraApi& api;
    juce::String previous;
};

class GlimraControllerTest : public ::testing::Test
{
protected:
    // Loads the controller library, asks its entry function for a record, and takes the function
    // table from that record's user field; any failed assertion ends SetUp early.
    void SetUp() override
    {
        ASSERT_TRUE(library.open(GLIMRA_CONTROLLER_PATH));
        entry = reinterpret_cast<GlimraPluginEntry>(library.getFunction(GLIMRA_PLUGIN_ENTRY));
        ASSERT_NE(entry, nullptr);
        effect = entry();
        ASSERT_NE(effect, nullptr);
        api = static_cast<const GlimraApi*>(effect->user);
        ASSERT_NE(api, nullptr);

        // The rig is one per process, whoever loaded it before: start each test
        // from the same place.
        api->setHostCallbacks(nullptr);
        api->loadShow(defaultShow);
        api->setTempo(120.0f);
        // A failed load here would leave every later expectation comparing against whatever rig
        // the previous test left.
        ASSERT_EQ(juce::String(api->getCurrentShow()), defaultShow);
    }

    // effect stays null when SetUp stopped before a record was made; destroy is the record's own
    // function, called with the record itself.
    void TearDown() override
    {
        if (effect != nullptr)
            effect->destroy(effect);
    }

    // Plays the given time of audio through the record: the audio clock of the fades.
    void play(double seconds, int blockSize = 512)
    {
        // Prepares again on each call, so every call runs with the block size it was given.
        effect->prepare(effect, sampleRate, blockSize);
        std::vector<float> left((size_t)blockSize), right((size_t)blockSize);
        // The same buffers serve as input and output; their content does not matter, since only
        // the audio clock is wanted.
        float* channels[] = {left.data(), right.data()};
        // The sample count is rounded: play(0.5) gives 22050 samples, which at 512 per block is 43
        // full blocks and a last one of 34.
        auto remaining = (int)std::lround(seconds * sampleRate);
        while (remaining > 0)
        {
            auto n = std::min(remaining, blockSize);
            effect->process(effect, channels, channels, n);
            remaining -= n;
        }
    }

    // Each listing helper asks for a count and then fetches each name by index; presets passes the
    // bank name on every call, so an unknown bank gives an empty list.
    juce::StringArray shows() const
    {
        juce::StringArray names;
        for (int i = 0; i < api->getNumShows(); ++i)
            names.add(api->getShowName(i));
        return names;
    }

    juce::StringArray banks() const
    {
        juce::StringArray names;
        for (int i = 0; i < api->getNumBanks(); ++i)
            names.add(api->getBankName(i));
        return names;
    }

    juce::StringArray presets(const juce::String& bank) const
    {
        juce::StringArray names;
        for (int i = 0; i < api->getNumPresets(bank.toRawUTF8()); ++i)
            names.add(api->getPresetName(bank.toRawUTF8(), i));
        return names;
    }

    // The first bank of the current show with or without an "Off" preset.
    juce::String bankWithOff(bool withOff) const
    {
        // Returns an empty string when no bank matches, which the first test checks against.
        for (auto& bank : banks())
            if (presets(bank).contains("Off") == withOff)
                return bank;
        return {};
    }

    // Thin wrappers that hand names to the C table as UTF-8.
    float level(const juce::String& bank) const { return api->getBankLevel(bank.toRawUTF8()); }
    juce::String active(const juce::String& bank) const
    {
        return api->getActivePreset(bank.toRawUTF8());
    }
    void select(const juce::String& bank, const juce::String& preset, float fade)
    {
        api->selectPreset(bank.toRawUTF8(), preset.toRawUTF8(), fade);
    }

    // As a host must: another thread may change the state between asking for
    // its size and fetching it.
    std::string save(GlimraEffect* record) const
    {
        std::string state;
        // The first call, with no buffer, only asks for the size. If the state grows between the
        // two calls, say from 120 to 140 bytes, the second call answers 140 and the loop tries
        // again with that room; a smaller answer is cut to the bytes actually written.
        for (auto size = record->saveState(record, nullptr, 0);;)
        {
            state.assign((size_t)size, '\0');
            auto needed = record->saveState(record, state.data(), size);
            if (needed <= size)
                return state.substr(0, (size_t)needed);
            size = needed;
        }
    }
    int restore(GlimraEffect* record, const std::string& state) const
    {
        // Returns the controller's answer: 1 when the state is taken and 0 when it is refused.
        return record->restoreState(record, state.data(), (int32_t)state.size());
    }

    // The rate every prepare uses; with it, one second of fade is 44100 samples.
    static constexpr double sampleRate = 44100.0;
    // Keeps the controller's library loaded for the whole test, so entry stays usable for making
    // further records.
    juce::DynamicLibrary library;
    GlimraPluginEntry entry = nullptr;
    GlimraEffect* effect = nullptr;
    // Points into the controller and is shared by every record the entry makes, so a call through
    // it changes the one rig of the process.
    const GlimraApi* api = nullptr;
};

TEST_F(GlimraControllerTest, DemoRigHasShowsBanksAndPresets)
{
    auto showNames = shows();
    EXPECT_GE(showNames.size(), 3);
    EXPECT_TRUE(showNames.contains(defaultShow));
    // Removing duplicates from a copy and comparing the result with the original shows that no
    // show name appears twice.
    auto unique = showNames;
    unique.removeDuplicates(false);
    EXPECT_EQ(unique, showNames);

    auto bankNames = banks();
    EXPECT_GE(bankNames.size(), 2);
    for (auto& bank : bankNames)
        EXPECT_GE(presets(bank).size(), 2) << bank;
    EXPECT_NE(bankWithOff(true), "");
    EXPECT_NE(bankWithOff(false), "") << "a bank without \"Off\" shows the program's warning";

    // Out of range and unknown names answer empty, never null.
    EXPECT_STREQ(api->getShowName(-1), "");
    // An index equal to the size is one past the end.
    EXPECT_STREQ(api->getShowName(showNames.size()), "");
    EXPECT_STREQ(api->getBankName(bankNames.size()), "");
    EXPECT_EQ(api->getNumPresets("No Such Bank"), 0);
    EXPECT_EQ(api->getNumPresets(nullptr), 0);
    EXPECT_STREQ(api->getPresetName(bankNames[0].toRawUTF8(), 99), "");
    EXPECT_STREQ(api->getActivePreset("No Such Bank"), "");
    EXPECT_EQ(api->getBankLevel(nullptr), 0.0f);

    // Each function keeps its own text: one answer survives a call of another.
    const char* show = api->getShowName(0);
    api->getBankName(0);
    api->getCurrentShow();
    // The first pointer is read only after two other name calls, so the check fails if those
    // functions wrote into one shared buffer.
    EXPECT_EQ(juce::String(show), showNames[0]);
}

TEST_F(GlimraControllerTest, FadesFollowTheProcessedAudio)
{
    auto bank = bankWithOff(true);
    auto preset = presets(bank)[0];

    // With a one-second fade, 0.5 s of audio is half way: 22050 of 44100 samples gives level 0.5.
    // Another 0.6 s passes the end, and the level stops at exactly 1.
    select(bank, preset, 1.0f);
    EXPECT_EQ(active(bank), preset);
    play(0.5);
    EXPECT_NEAR(level(bank), 0.5f, 0.02f);
    play(0.6);
    EXPECT_EQ(level(bank), 1.0f);

    // "Off" ends the light: no active preset at once, the level fades out.
    select(bank, "Off", 2.0f);
    EXPECT_EQ(active(bank), "");
    // The fade out takes 2 s from full, so after 1 s the level is 1 - 1/2 = 0.5, and after 2.1 s
    // it rests at 0.
    play(1.0);
    EXPECT_NEAR(level(bank), 0.5f, 0.02f);
    play(1.1);
    EXPECT_EQ(level(bank), 0.0f);

    // Without a fade time the change is immediate. A fade starts from where the
    // level is and arrives at the fade time.
    select(bank, preset, 0.0f);
    EXPECT_EQ(level(bank), 1.0f);
    select(bank, "Off", 1.0f);
    play(0.5);
    // Off over 1 s was stopped half way, at 0.5. The new fade covers 0.5 to 1 in one second, so
    // 0.5 s later the level is 0.5 + 0.5 × 0.5 = 0.75, and it is full just after the second ends.
    select(bank, preset, 1.0f);
    play(0.5);
    EXPECT_NEAR(level(bank), 0.75f, 0.02f);
    play(0.51);
    EXPECT_EQ(level(bank), 1.0f);
}

TEST_F(GlimraControllerTest, TwoRecordsProcessingTheSameBlocksFadeAtTheNormalSpeed)
{
    // A second record from the same entry; both drive the one rig of the process.
    auto* second = entry();
    ASSERT_NE(second, nullptr);
    auto bank = bankWithOff(true);
    select(bank, presets(bank)[0], 1.0f);

    // The host runs both records over every block, as a graph with two nodes would.
    const int blockSize = 441;
    // 441 samples are 10 ms at 44100 Hz, so 50 blocks are 0.5 s. Each block reaches both records,
    // yet the one-second fade must stand at 0.5, not at 1: time advances once per block, not once
    // per record.
    effect->prepare(effect, sampleRate, blockSize);
    second->prepare(second, sampleRate, blockSize);
    std::vector<float> left(blockSize), right(blockSize);
    float* channels[] = {left.data(), right.data()};
    for (int i = 0; i < 50; ++i)
        for (auto* record : {effect, second})
            record->process(record, channels, channels, blockSize);
    EXPECT_NEAR(level(bank), 0.5f, 0.02f);

    // With the driving record gone, the other one carries the fade on alone.
    effect->release(effect);
    // The loop still hands blocks to the released record; 25 more blocks are 0.25 s, taking the
    // level from 0.5 to 0.75.
    for (int i = 0; i < 25; ++i)
        for (auto* record : {effect, second})
            record->process(record, channels, channels, blockSize);
    EXPECT_NEAR(level(bank), 0.75f, 0.02f);
    // TearDown destroys only effect, so the second record is destroyed here.
    second->destroy(second);
}

TEST_F(GlimraControllerTest, SelectionsTheBankDoesNotHaveChangeNothing)
{
    // A bank with no "Off" preset, lit at once with a zero fade, so its level is exactly 1 before
    // the cases run.
    auto lit = bankWithOff(false);
    auto preset = presets(lit)[0];
    select(lit, preset, 0.0f);

    // Each case is a selection that must be ignored: an "Off" the bank lacks, an unknown, empty or
    // null preset, or a null or unknown bank.
    struct Case
    {
        const char* bank;
        const char* preset;
    } cases[] = {
        {lit.toRawUTF8(), "Off"}, // the bank has no "Off" to end it with
        {lit.toRawUTF8(), "No Such Preset"},
        {lit.toRawUTF8(), ""},
        {lit.toRawUTF8(), nullptr},
        {nullptr, "Off"},
        {"No Such Bank", "Off"},
    };
    for (auto& c : cases)
    {
        // A zero fade, so any selection that was accepted would show at once in the checks below.
        api->selectPreset(c.bank, c.preset, 0.0f);
        // The message names the preset of the failing case, and prints null as text because a null
        // pointer cannot be streamed as a string.
        EXPECT_EQ(active(lit), preset) << (c.preset != nullptr ? c.preset : "null");
        EXPECT_EQ(level(lit), 1.0f);
    }
}

TEST_F(GlimraControllerTest, WithoutAudioTheFadesFollowTheClock)
{
    auto bank = bankWithOff(true);
    // A short fade keeps the wait brief; no record is prepared in this test.
    const float fade = 0.3f;

    auto start = std::chrono::steady_clock::now();
    select(bank, presets(bank)[0], fade);
    auto first = level(bank);
    // Elapsed time is measured after the level is read, so it bounds how long the fade could have
    // run: 3 ms into a 0.3 s fade allows at most 0.01, plus the 0.01 margin.
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(first, elapsed.count() / fade + 0.01);

    // Polls every 20 ms for up to 10 s, so a slow machine does not fail the test, while a fade
    // that never ends still does.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (level(bank) < 1.0f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(level(bank), 1.0f);
}

TEST_F(GlimraControllerTest, LoadShowSwitchesBanksAndLeavesThemDark)
{
    auto defaultBanks = banks();
    // Lights the first default bank with a zero fade, so the check at the end shows the light is
    // not carried back when the show returns.
    select(defaultBanks[0], presets(defaultBanks[0])[0], 0.0f);

    // The test takes the second show to differ from the default; the bank comparison below
    // confirms that the rig changed.
    auto other = shows()[1];
    api->loadShow(other.toRawUTF8());
    EXPECT_EQ(juce::String(api->getCurrentShow()), other);
    EXPECT_NE(banks(), defaultBanks);
    for (auto& bank : banks())
    {
        EXPECT_EQ(level(bank), 0.0f) << bank;
        EXPECT_EQ(active(bank), "") << bank;
    }

    // An unknown name and a null one are both ignored, and the show loaded before stays.
    api->loadShow("No Such Show");
    api->loadShow(nullptr);
    EXPECT_EQ(juce::String(api->getCurrentShow()), other);

    // Back again, the banks are dark too.
    api->loadShow(defaultShow);
    EXPECT_EQ(banks(), defaultBanks);
    EXPECT_EQ(level(defaultBanks[0]), 0.0f);
}

TEST_F(GlimraControllerTest, LoadShowReadsTheShowsFileOfTheSupportFolder)
{
    TempFolder home;
    // Declared after home, so it is destroyed first: the variable is put back and the default show
    // reloaded while the folder still exists.
    ScopedSupportFolder scoped(*api, home.get());
    auto showsFile = home.file("glimra-shows.txt");

    // The text shows the format as it is read here: a show line opens each show, indented bank and
    // preset lines follow it, comment and blank lines are skipped, and a CRLF ending is accepted.
    ASSERT_TRUE(showsFile.replaceWithText("# The rehearsal room\n"
                                          "show Default Show\n"
                                          "  bank Stage\n"
                                          "    preset Blue\n"
                                          "    preset Off\n"
                                          "\n"
                                          "show Rehearsal\r\n"
                                          "  bank Piano Spot\n"
                                          "    preset On\n"
                                          "    preset Off\n"
                                          "  bank Floor\n"
                                          "    preset Warm Glow\n"));
    // loadShow reads the file again, so the rig now holds only the two shows written here.
    api->loadShow("Rehearsal");
    EXPECT_EQ(juce::String(api->getCurrentShow()), "Rehearsal");
    EXPECT_EQ(shows(), juce::StringArray({"Default Show", "Rehearsal"}));
    EXPECT_EQ(banks(), juce::StringArray({"Piano Spot", "Floor"}));
    EXPECT_EQ(presets("Piano Spot"), juce::StringArray({"On", "Off"}));
    EXPECT_EQ(presets("Floor"), juce::StringArray({"Warm Glow"}));

    // An empty problem text means the file was read as a whole.
    EXPECT_STREQ(api->getShowsFileProblem(), "");

    // A file that cannot be read as a whole gives the demo rig, never half of it,
    // and the rig says which line is wrong.
    struct Case
    {
        const char* text;
        const char* problem;
    } malformed[] = {
        {"# a comment\n", "glimra-shows.txt, the file names no show. The demo rig is in use."},
        {"show A\nbank B\n\npreset C\npreset C\n",
         "glimra-shows.txt, line 5: a second preset named \"C\" in this bank. The demo rig is in "
         "use."},
        {"show A\nlamp B\n", "glimra-shows.txt, line 2: unknown keyword \"lamp\". The demo rig "
                             "is in use."},
        {"show A\xc2\x85\n", "glimra-shows.txt, line 1: the name holds a tab or other control "
                             "character. The demo rig is in use."},
        {"show A\n# \xed\xa0\x80\n", "glimra-shows.txt, line 2: the text is not UTF-8. The demo "
                                     "rig is in use."},
    };
    for (auto& c : malformed)
    {
        ASSERT_TRUE(showsFile.replaceWithData(c.text, strlen(c.text))); // the very bytes
        // Each load reads the file again, so each case is judged on its own; the default show is
        // asked for because the demo rig has it.
        api->loadShow(defaultShow);
        EXPECT_EQ(juce::String(api->getCurrentShow()), defaultShow) << c.text;
        EXPECT_GE(shows().size(), 3) << c.text;
        EXPECT_FALSE(shows().contains("A")) << c.text;
        EXPECT_STREQ(api->getShowsFileProblem(), c.problem);
    }

    // A missing file gives the demo as well, which is no fault.
    showsFile.deleteFile();
    api->loadShow(defaultShow);
    EXPECT_GE(shows().size(), 3);
    EXPECT_STREQ(api->getShowsFileProblem(), "");
}

TEST_F(GlimraControllerTest, StateComesBackOnAFreshRecord)
{
    // The third show is used and must have at least three banks, so that one can be lit, one
    // fading in and one fading out.
    auto other = shows()[2];
    api->loadShow(other.toRawUTF8());
    api->setTempo(97.5f);
    auto bankNames = banks();
    ASSERT_GE(bankNames.size(), 3);
    auto fadingIn = bankNames[0], lit = bankNames[1], fadingOut = bankNames[2];
    // The second preset rather than the first, so a restore that fell back to the first preset
    // would be caught.
    select(lit, presets(lit)[1], 0.0f);
    select(fadingOut, presets(fadingOut)[0], 0.0f);
    // fadingOut is lit at once and then sent to Off over 2 s, and fadingIn fades in over 1 s.
    // After the 0.25 s below, fadingIn is at 0.25 and fadingOut at 1 - 0.25/2 = 0.875.
    select(fadingOut, "Off", 2.0f);
    select(fadingIn, presets(fadingIn)[0], 1.0f);
    play(0.25); // while a record is prepared, levels move only with audio

    struct BankState
    {
        juce::String preset;
        float level;
    };
    // The active preset and level of every bank, read before saving, to compare with after the
    // restore.
    std::map<juce::String, BankState> before;
    for (auto& bank : bankNames)
        before[bank] = {active(bank), level(bank)};
    auto state = save(effect);

    // Asked with too little room, it answers the size and writes nothing.
    std::string small(8, '#');
    // 8 bytes are too few for the state; the call returns the full size, and the '#' filler shows
    // that nothing was written.
    EXPECT_EQ(effect->saveState(effect, small.data(), (int32_t)small.size()), (int)state.size());
    EXPECT_EQ(small, std::string(8, '#'));

    // Show and tempo change before the restore, so the checks below can only pass if the restore
    // brings them back.
    api->loadShow(defaultShow);
    api->setTempo(60.0f);

    auto* fresh = entry();
    ASSERT_NE(fresh, nullptr);
    // The state goes into a different record from the one that saved it; because the rig is
    // shared, the fixture's api sees the result.
    EXPECT_EQ(restore(fresh, state), 1);
    EXPECT_EQ(juce::String(api->getCurrentShow()), other);
    EXPECT_EQ(api->getTempo(), 97.5f);
    EXPECT_EQ(banks(), bankNames);
    for (auto& bank : bankNames)
    {
        EXPECT_EQ(active(bank), before[bank].preset) << bank;
        EXPECT_FLOAT_EQ(level(bank), before[bank].level) << bank;
    }
    // Saving from the fresh record gives the same bytes, so the restore took over everything the
    // save wrote.
    EXPECT_EQ(save(fresh), state);

    // The fades go on where they were.
    play(0.25);
    // play drives the fixture's record; 0.25 s more brings fadingIn to 0.5 and fadingOut to 1 -
    // 0.5/2 = 0.75.
    EXPECT_NEAR(level(fadingIn), 0.5f, 0.02f);
    EXPECT_NEAR(level(fadingOut), 0.75f, 0.02f);
    fresh->destroy(fresh);
}

TEST_F(GlimraControllerTest, ChannelsFollowFadesAndComeBackWithTheState)
{
    TempFolder home;
    ScopedSupportFolder scoped(*api, home.get());
    // Per bank, a universe line gives its channels, Wash channels 1 and 2 and Spot channel 9, and
    // each preset's values line gives one number per channel.
    ASSERT_TRUE(home.file("glimra-shows.txt")
                    .replaceWithText("show Club\n  bank Wash\n    universe 1 channels 1-2\n"
                                     "    preset Warm\n      values 200 100\n"
                                     "    preset Cold\n      values 0 250\n    preset Off\n"
                                     "  bank Spot\n    universe 1 channels 9\n"
                                     "    preset On\n      values 255\n"));
    api->loadShow("Club");
    // Reads at most four channel values of a bank; the count is clamped to between 0 and 4, so a
    // negative or larger answer still makes a valid vector.
    auto channels = [&](const char* bank)
    {
        uint8_t values[4] = {};
        auto count = api->getBankChannels(bank, nullptr, nullptr, values, 4);
        return std::vector<int>(values, values + std::max(0, std::min(count, 4)));
    };

    select("Wash", "Warm", 1.0f);
    select("Spot", "On", 2.0f);
    // Half way through Warm's 1 s fade, 200 and 100 are scaled by 0.5 to 100 and 50.
    play(0.5);
    EXPECT_EQ(channels("Wash"), (std::vector<int>{100, 50}));
    play(0.5);
    select("Wash", "Cold", 1.0f); // a crossfade, channel by channel
    play(0.25);
    // A quarter of the way from Warm to Cold: 200 + (0 - 200) × 0.25 = 150, and 100 + (250 - 100)
    // × 0.25 = 137.5, shown as 138. Spot is 1.25 s into its 2 s fade: 255 × 0.625 = 159.375, shown
    // as 159.
    EXPECT_EQ(channels("Wash"), (std::vector<int>{150, 138}));
    EXPECT_EQ(channels("Spot"), (std::vector<int>{159}));

    // A fresh record takes the state back: the lit bank's channels and the fade
    // in progress both.
    auto state = save(effect);
    // Both banks change after the save, so the checks below can only pass through the restore.
    select("Wash", "Off", 0.0f);
    select("Spot", "On", 0.0f);
    auto* fresh = entry();
    ASSERT_EQ(restore(fresh, state), 1);
    EXPECT_EQ(channels("Wash"), (std::vector<int>{0, 250})); // kept its level, at its preset
    EXPECT_EQ(channels("Spot"), (std::vector<int>{159}));
    // Spot goes on from 1.25 s of its 2 s fade; 0.75 s more ends the fade at 255.
    play(0.75);
    EXPECT_EQ(channels("Spot"), (std::vector<int>{255}));
    fresh->destroy(fresh);
}

TEST_F(GlimraControllerTest, GarbageStateIsRefusedAndChangesNothing)
{
    auto bank = bankWithOff(true);
    select(bank, presets(bank)[0], 0.0f);
    api->setTempo(132.0f);
    auto state = save(effect);
    // The state is first restored onto its own record, which shows it is accepted before the
    // altered copies are tried.
    ASSERT_EQ(restore(effect, state), 1);

    // Replaces the first occurrence of one piece of the saved text. When that piece is absent, it
    // records a failure and returns the state unchanged.
    auto replaced = [&](const std::string& from, const std::string& to)
    {
        auto s = state;
        auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // 300 bytes that run through many values, made by stepping 37 at a time modulo 256.
    std::string noise;
    for (int i = 0; i < 300; ++i)
        noise += (char)(i * 37 % 256);

    // The cases are a word, noise, the first line alone, another state version, tempos that are
    // not a number, are negative or carry trailing text, an unknown show, a level above full, a
    // bank line one field short, a bank given twice and an unknown line.
    const std::string garbage[] = {
        "hello",
        noise,
        state.substr(0, state.find('\n')),
        replaced("state 1", "state 2"),
        replaced("tempo\t132", "tempo\tnan"),
        replaced("tempo\t132", "tempo\t-5"),
        replaced("tempo\t132", "tempo\t132x"),
        replaced("show\tDefault Show", "show\tNo Such Show"),
        replaced("\t1\t1\t0\n", "\t2\t1\t0\n"), // a level above full
        replaced("\t1\t1\t0\n", "\t1\t1\n"),
        state + "bank\t" + bank.toStdString() + "\t\t0\t0\t0\n", // the same bank twice
        state + "lamp\n",
    };
    for (auto& g : garbage)
    {
        EXPECT_EQ(restore(effect, g), 0) << g;
        // Saving after each refusal must give the same bytes as before, so a refused state leaves
        // nothing half applied.
        EXPECT_EQ(save(effect), state) << g;
    }
    // A null buffer and a zero length are refused as well.
    EXPECT_EQ(effect->restoreState(effect, nullptr, 10), 0);
    EXPECT_EQ(effect->restoreState(effect, state.data(), 0), 0);
    EXPECT_EQ(save(effect), state);
}

TEST_F(GlimraControllerTest, FootswitchCallsTheHost)
{
    GlimraHostApi host{onNext, onPrevious};
    // Reset here because the counters are globals that persist across tests.
    nextPresses = previousPresses = 0;
    api->setHostCallbacks(&host);

    // Switch 0 calls next and switch 1 calls previous; 2 and -1 are ignored, so the total stays at
    // 2.
    api->pressFootswitch(0);
    EXPECT_EQ(nextPresses.load(), 1);
    EXPECT_EQ(previousPresses.load(), 0);
    api->pressFootswitch(1);
    EXPECT_EQ(previousPresses.load(), 1);
    api->pressFootswitch(2);
    api->pressFootswitch(-1);
    EXPECT_EQ(nextPresses + previousPresses, 2);

    // A table without a next function: pressing 0 must call nothing. With no table at all,
    // pressing 1 must call nothing either.
    GlimraHostApi half{nullptr, onPrevious};
    api->setHostCallbacks(&half);
    api->pressFootswitch(0);
    api->setHostCallbacks(nullptr);
    api->pressFootswitch(1);
    EXPECT_EQ(nextPresses + previousPresses, 2);
}

TEST_F(GlimraControllerTest, AudioPassesThroughUnchanged)
{
    effect->prepare(effect, sampleRate, 64);
    // Outputs start at 9, so any sample left unwritten would show in the comparison.
    std::vector<float> inL(64), inR(64), outL(64, 9.0f), outR(64, 9.0f);
    for (size_t i = 0; i < 64; ++i)
    {
        inL[i] = std::sin((float)i * 0.3f);
        inR[i] = -0.5f + (float)i / 64.0f;
    }
    const float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    effect->process(effect, inputs, outputs, 64);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);

    // With the same buffers as input and output, as play and the host use them, the audio must
    // also come out unchanged.
    float* inPlace[] = {inL.data(), inR.data()};
    auto copy = inL;
    effect->process(effect, inPlace, inPlace, 64);
    EXPECT_EQ(inL, copy);
}

TEST_F(GlimraControllerTest, CallsFromSeveralThreadsAtOnce)
{
    auto bankNames = banks();
    // Prepared once; the audio thread keeps processing until done is set after the worker ends, so
    // every show change overlaps audio.
    effect->prepare(effect, sampleRate, 64);

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<float> left(64), right(64);
            float* channels[] = {left.data(), right.data()};
            while (!done)
                effect->process(effect, channels, channels, 64);
        });
    std::thread worker(
        [&]
        {
            // Fifty loads alternating between "Festival" and the default show, so bank names
            // change under the main thread.
            for (int i = 0; i < 50; ++i)
                api->loadShow(i % 2 == 0 ? "Festival" : defaultShow);
        });

    for (int i = 0; i < 2000; ++i)
    {
        auto bank = banks()[i % 3];
        auto names = presets(bank);
        // A bank name may be stale by the time it is used, so its preset list can come back empty.
        // Fade times cycle through 0, 0.01, 0.02 and 0.03 s.
        if (!names.isEmpty())
            select(bank, names[i % names.size()], (float)(i % 4) * 0.01f);
        api->setTempo(100.0f + (float)(i % 50));
        auto l = level(bank);
        // Whatever the interleaving, a level must stay between 0 and 1.
        EXPECT_TRUE(l >= 0.0f && l <= 1.0f) << l;
        active(bank);
        if (i % 100 == 0)
            save(effect);
    }
    // The worker is joined before the audio stops, so all of its loads run while audio is going.
    worker.join();
    done = true;
    audio.join();
    // The worker's last load, at i = 49, was already the default show; this load makes sure of it
    // before comparing with the list taken at the start.
    api->loadShow(defaultShow);
    EXPECT_EQ(banks(), bankNames);
}

} // namespace
