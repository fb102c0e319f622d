// The stand-in controller's DMX as a second OLA client receives it, through a
// private daemon that each test starts and stops itself.

#include "ControllerInstance.h"
#include "OlaTestRig.h"
#include "TestSupport.h"
#include "engine/GlimraEditor.h"
#include "engine/GlimraPluginFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The Front Wash bank (channels 1-3) and the Spots bank (3-4) share channel 3 of universe 1; House
// Lights has no patch; Unlit holds only that unpatched bank; the Off presets give no values.
const char* const rigFile = "# A small club rig\n"
                            "show Stage\n"
                            "  bank Front Wash\n"
                            "    universe 1 channels 1-3\n"
                            "    preset Warm White\n"
                            "      values 255 180 90\n"
                            "    preset Cool Blue\n"
                            "      values 40 80 250\n"
                            "    preset Off\n"
                            "  bank Spots\n"
                            "    universe 1 channels 3-4\n"
                            "    preset Amber\n"
                            "      values 200 120\n"
                            "    preset Off\n"
                            "  bank Strobe\n"
                            "    universe 2 channels 1\n"
                            "    preset Fast\n"
                            "      values 255\n"
                            "    preset Off\n"
                            "  bank House Lights\n"
                            "    preset On\n"
                            "    preset Off\n"
                            "show Unlit\n"
                            "  bank House Lights\n"
                            "    preset On\n"
                            "    preset Off\n";

// Frames that carry these first channels of a universe.
auto carries(unsigned universe, std::vector<int> first)
{
    // Matches a frame of the given universe whose first channels equal the list exactly, e.g.
    // {255, 180, 90, 0} also requires channel 4 to be 0; later channels are ignored.
    return [=](const ReceivedFrame& f)
    {
        if (f.universe != universe)
            return false;
        for (size_t i = 0; i < first.size(); ++i)
            if (f.channel((int)i + 1) != first[i])
                return false;
        return true;
    };
}

class DmxOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The daemon starts first so that its port can be handed to the controller through the
        // environment.
        ASSERT_TRUE(daemon.start()) << daemon.problem();
        previousHome = juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {});
        setenv("VELMORA_HOME", home.get().getFullPathName().toRawUTF8(), 1);
        setenv("VELMORA_OLA_PORT", std::to_string(daemon.port()).c_str(), 1);
        // The rig file must exist before the instance is created, because loadShow reads it.
        ASSERT_TRUE(home.file("glimra-shows.txt").replaceWithText(rigFile));

        instance = controllerInstance();
        ASSERT_NE(instance, nullptr);
        api = instance->getControllerApi();
        api->loadShow("Stage");
        ASSERT_EQ(juce::String(api->getCurrentShow()), "Stage");
        // Waits until the output reaches this daemon before listening, so frames come from this
        // run.
        ASSERT_TRUE(waitForOutput(true));
        // The listener receives both universes the Stage rig uses.
        listener = std::make_unique<DmxListener>(daemon.port(), std::vector<unsigned>{1, 2});
        ASSERT_TRUE(listener->connected());
    }

    void TearDown() override
    {
        listener.reset();
        setenv("VELMORA_HOME", previousHome.toRawUTF8(), 1);
        unsetenv("VELMORA_OLA_PORT");
        // The controller is left on the default show for whatever runs next.
        if (api != nullptr)
            api->loadShow("Default Show");
        instance.reset();
    }

    // Until the controller's output is connected to this test's daemon, or not.
    bool waitForOutput(bool connected, std::chrono::milliseconds timeout = 5000ms)
    {
        // Being connected only counts if the status names this daemon's port; polls every 10 ms
        // until the deadline.
        auto port = std::to_string(daemon.port());
        auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline)
        {
            std::string status = api->getOutputStatus();
            if ((api->isOutputConnected() != 0) == connected &&
                (!connected || status.find("port " + port) != std::string::npos))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    void select(const char* bank, const char* preset, float fade)
    {
        api->selectPreset(bank, preset, fade);
    }

    OlaTestDaemon daemon;
    TempFolder home;
    juce::String previousHome;
    std::unique_ptr<GlimraPluginInstance> instance;
    const GlimraApi* api = nullptr;
    std::unique_ptr<DmxListener> listener;
};

TEST_F(DmxOutputTest, ACuePlayedArrivesWithThePresetsValuesAtTheFrameRate)
{
    select("Front Wash", "Warm White", 0.0f);
    select("Strobe", "Fast", 0.0f);
    // Channel 4 must be 0, since Spots is not lit.
    EXPECT_TRUE(listener->waitFor(carries(1, {255, 180, 90, 0}), 1000ms));
    EXPECT_TRUE(listener->waitFor(carries(2, {255, 0}), 1000ms));

    // The rig reads back what it sends.
    uint32_t universe = 0;
    uint16_t channels[8] = {};
    uint8_t values[8] = {};
    // Returns the bank's channel count, 3, and fills in its universe, channels and current values;
    // an unpatched bank returns 0.
    ASSERT_EQ(api->getBankChannels("Front Wash", &universe, channels, values, 8), 3);
    EXPECT_EQ(universe, 1u);
    EXPECT_EQ(std::vector<int>(channels, channels + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(values, values + 3), (std::vector<int>{255, 180, 90}));
    EXPECT_EQ(api->getBankChannels("House Lights", &universe, channels, values, 8), 0);

    // Frames go on at a steady rate while nothing changes: about 44 a second.
    listener->clear();
    // Counts universe 2 frames over one second; 35 to 50 brackets a rate of about 44.
    std::this_thread::sleep_for(1000ms);
    int strobeFrames = 0;
    for (auto& f : listener->frames())
        strobeFrames += f.universe == 2 ? 1 : 0;
    EXPECT_GE(strobeFrames, 35);
    EXPECT_LE(strobeFrames, 50);
    EXPECT_NE(std::string(api->getOutputStatus()).find("sending universes 1, 2"), std::string::npos)
        << api->getOutputStatus();
}

TEST_F(DmxOutputTest, AFadeInIsARisingRampOnTime)
{
    listener->clear();
    auto start = Clock::now();
    select("Front Wash", "Warm White", 2.0f);
    ASSERT_TRUE(listener->waitFor(carries(1, {255, 180, 90}), 3000ms));
    auto frames = listener->frames();

    // Each value lies between what the fade had reached one frame (and the trip
    // through the daemon) before the frame arrived, and what it had on arrival.
    const double frame = 1.0 / 44.0, trip = 0.010;
    int last = 0;
    for (double at : {0.5, 1.0, 1.5})
    {
        auto f = std::find_if(frames.begin(), frames.end(),
                              [&](const ReceivedFrame& r) {
                                  return r.universe == 1 &&
                                         r.when - start >= std::chrono::duration<double>(at);
                              });
        ASSERT_NE(f, frames.end()) << at;
        double arrived = std::chrono::duration<double>(f->when - start).count();
        EXPECT_LE(arrived - at, frame + trip) << "a frame is missing near " << at << " s";
        EXPECT_GE(f->channel(1), std::floor(255.0 * (arrived - frame - trip) / 2.0)) << at;
        EXPECT_LE(f->channel(1), std::ceil(255.0 * arrived / 2.0)) << at;
        // Channel 2 rises in proportion to channel 1, at 180/255 of it within 1.
        EXPECT_NEAR(f->channel(2), f->channel(1) * 180.0 / 255.0, 1.0) << at;
    }
    // Across all frames the ramp never falls.
    for (auto& f : frames)
        if (f.universe == 1)
        {
            EXPECT_GE(f.channel(1), last);
            last = f.channel(1);
        }
}

TEST_F(DmxOutputTest, SwitchingPresetsOfALitBankCrossfadesChannelByChannel)
{
    select("Front Wash", "Warm White", 0.0f);
    ASSERT_TRUE(listener->waitFor(carries(1, {255, 180, 90}), 1000ms));
    listener->clear();
    auto start = Clock::now();
    select("Front Wash", "Cool Blue", 1.0f);
    ASSERT_TRUE(listener->waitFor(carries(1, {40, 80, 250}), 2000ms));

    // Half way, each channel is half way; at no time does the bank go dark.
    ReceivedFrame middle;
    // With a 0 ms timeout only the frames already received are searched; the first one 500 ms in
    // is copied to middle.
    ASSERT_TRUE(listener->waitFor([&](const ReceivedFrame& f)
                                  { return f.universe == 1 && f.when - start >= 500ms; },
                                  0ms, &middle));
    double t = std::chrono::duration<double>(middle.when - start).count();
    double slack = 1.0 / 44.0 + 0.010;
    auto between = [&](int from, int to, int value)
    {
        // For a 1 s fade the fraction done is t: a is the value one slack earlier, b the value at
        // t. For t = 0.51 on channel 1 (255 to 40), b is about 145 and a about 152.
        double a = from + (to - from) * std::max(0.0, t - slack), b = from + (to - from) * t;
        return value >= std::floor(std::min(a, b)) - 1 && value <= std::ceil(std::max(a, b)) + 1;
    };
    EXPECT_TRUE(between(255, 40, middle.channel(1))) << int(middle.channel(1)) << " at " << t;
    EXPECT_TRUE(between(180, 80, middle.channel(2))) << int(middle.channel(2)) << " at " << t;
    EXPECT_TRUE(between(90, 250, middle.channel(3))) << int(middle.channel(3)) << " at " << t;
    // No channel drops below the lower of its two endpoints during the crossfade.
    for (auto& f : listener->frames())
        if (f.universe == 1)
        {
            EXPECT_GE(f.channel(1), 40);
            EXPECT_GE(f.channel(2), 80);
            EXPECT_GE(f.channel(3), 90);
        }
}

TEST_F(DmxOutputTest, OnASharedChannelTheHighestValueWins)
{
    struct Step
    {
        const char* bank;
        const char* preset;
        // Channel 3 takes the higher of Front Wash's and Spots' values: 200 over 90, then Cool
        // Blue's 250 over 200, then 200 once Front Wash is Off.
        std::vector<int> expected; // channels 1 to 4 of universe 1
    } steps[] = {
        {"Front Wash", "Warm White", {255, 180, 90, 0}},
        {"Spots", "Amber", {255, 180, 200, 120}},
        {"Front Wash", "Cool Blue", {40, 80, 250, 120}},
        {"Front Wash", "Off", {0, 0, 200, 120}},
        {"Spots", "Off", {0, 0, 0, 0}},
    };
    for (auto& step : steps)
    {
        select(step.bank, step.preset, 0.0f);
        EXPECT_TRUE(listener->waitFor(carries(1, step.expected), 1000ms))
            << step.bank << " " << step.preset;
    }
}

TEST_F(DmxOutputTest, AShowWhoseBanksHaveNoChannelsSendsNothing)
{
    api->loadShow("Unlit");
    select("House Lights", "On", 0.0f);
    ASSERT_TRUE(waitForOutput(true));
    // Lets the last frames for the previous show pass before counting.
    std::this_thread::sleep_for(100ms); // the dark frames for the show just left
    listener->clear();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(listener->frames().empty());
    EXPECT_NE(std::string(api->getOutputStatus()).find("drives no universe"), std::string::npos)
        << api->getOutputStatus();
}

TEST_F(DmxOutputTest, OutputResumesWhenTheDaemonComesBackMidShow)
{
    select("Front Wash", "Warm White", 0.0f);
    ASSERT_TRUE(listener->waitFor(carries(1, {255, 180, 90}), 1000ms));

    // The listener is dropped before the daemon stops, then rebuilt on the new daemon.
    listener.reset();
    daemon.stop();
    ASSERT_TRUE(waitForOutput(false)) << api->getOutputStatus();
    EXPECT_NE(std::string(api->getOutputStatus()).find("No OLA daemon"), std::string::npos);

    // The show goes on without output meanwhile.
    select("Front Wash", "Cool Blue", 0.0f);
    // The preset still changes while there is no output.
    EXPECT_EQ(std::string(api->getActivePreset("Front Wash")), "Cool Blue");

    ASSERT_TRUE(daemon.start()) << daemon.problem();
    ASSERT_TRUE(waitForOutput(true)) << api->getOutputStatus();
    listener = std::make_unique<DmxListener>(daemon.port(), std::vector<unsigned>{1});
    ASSERT_TRUE(listener->connected());
    // The restarted output sends the current preset, Cool Blue, not the one from before the loss.
    EXPECT_TRUE(listener->waitFor(carries(1, {40, 80, 250}), 2000ms));
}

TEST_F(DmxOutputTest, TheWindowShowsTheOutputAndEachBanksChannels)
{
    select("Front Wash", "Warm White", 0.0f);
    // A 4 s fade means that, after one second, Spots is part way to its values.
    select("Spots", "Amber", 4.0f);
    std::unique_ptr<juce::AudioProcessorEditor> window(instance->createEditorIfNeeded());
    auto* editor = dynamic_cast<GlimraEditor*>(window.get());
    ASSERT_NE(editor, nullptr);
    std::this_thread::sleep_for(1000ms);
    // The editor shows the rig only as of its last refresh.
    editor->refresh();

    auto& rig = editor->getRigShown();
    EXPECT_TRUE(rig.outputConnected);
    EXPECT_TRUE(rig.output.contains("sending universes 1, 2")) << rig.output;
    ASSERT_EQ(rig.banks.size(), 4);
    EXPECT_EQ(rig.banks[0].patch, "U1 \xc2\xb7 ch 1-3");
    EXPECT_EQ(rig.banks[0].values, (juce::Array<int>{255, 180, 90}));
    ASSERT_EQ(rig.banks[1].values.size(), 2);
    EXPECT_GT(rig.banks[1].values[0], 0); // moving up towards 200
    EXPECT_LT(rig.banks[1].values[0], 200);
    // An unpatched bank shows an empty patch.
    EXPECT_EQ(rig.banks[3].patch, "");
    editor->setSize(520, 420);

    ASSERT_TRUE(saveSnapshot(*editor, "glimra-window-dmx"));

    daemon.stop();
    ASSERT_TRUE(waitForOutput(false));
    // After the daemon stops, a refresh shows the output as disconnected.
    editor->refresh();
    EXPECT_FALSE(editor->getRigShown().outputConnected);
    EXPECT_TRUE(editor->getRigShown().output.startsWith("No OLA daemon"));
}

} // namespace
