#pragma once

#include "engine/GlimraPluginAbi.h"
#include "lightsim/DmxOutput.h"
#include "lightsim/ShowCatalogue.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lightsim
{

// The lighting rig: its shows, the live state of the current show's banks and
// the tempo. There is one rig however many effect records the host makes.
//
// Fades advance with the audio that the records process while any of them is
// prepared; otherwise with a steady clock, brought up to date by every call
// that reads or changes the banks. process never waits for the lock: when the
// message thread holds it, the block's time is kept and applied next block.
class Controller
{
public:
    static Controller& get();

    void setHostCallbacks(const GlimraHostApi* host);
    void pressFootswitch(int which);

    void setTempo(float bpm);
    float getTempo() const;

    int numShows();
    std::string currentShow();
    std::string showName(int index);
    // Reads the shows file again and switches to the named show with all banks dark;
    // an unknown name changes nothing.
    void loadShow(const std::string& name);

    // Empty, or why the shows file was refused and the demo is in use.
    std::string showsFileTrouble();

    int numBanks();
    std::string bankName(int index);
    int numPresets(const std::string& bank);
    std::string presetName(const std::string& bank, int index);
    void selectPreset(const std::string& bank, const std::string& preset, float fadeSeconds);
    std::string activePreset(const std::string& bank);
    float bankLevel(const std::string& bank);

    // A record was prepared or released: while any is prepared, audio drives the fades.
    void audioStarted();
    void audioStopped(const void* record);
    // Audio thread: never blocks, never allocates. Of all prepared records one
    // drives the fades; the others' calls are ignored.
    void advanceAudio(const void* record, double seconds) noexcept;

    // The bank's DMX patch and its channels' values now; the channel count,
    // 0 for a bank that drives none.
    int bankChannels(const std::string& bank, uint32_t* universe, uint16_t* channels,
                     uint8_t* values, int capacity);
    // Output thread: every universe of the current show with its channels now.
    // Where banks share a channel the highest value wins.
    void renderFrames(std::vector<UniverseFrame>& frames);
    DmxOutput::Status outputStatus() const;
    std::string outputStatusText() const;

    std::string saveState();
    // False, and nothing changed, unless the whole state is readable and names a
    // show of the rig.
    bool restoreState(const std::string& state);

private:
    Controller();

    struct BankState
    {
        std::string preset; // "" while the bank is off
        double level = 0.0;
        double target = 0.0;
        double rate = 0.0; // level change per second

        // The channels move from `from` to `to` as mix goes from 0 to 1, at
        // mixRate a second: fades in and out and crossfades alike.
        std::vector<double> from, to;
        double mix = 1.0;
        double mixRate = 0.0;
    };

    using Clock = std::chrono::steady_clock;

    void followClockLocked();
    void advanceLocked(double seconds) noexcept;
    const Show& showLocked() const { return catalogue[current]; }
    int findBankLocked(const std::string& bank) const;
    static std::vector<BankState> darkBanks(const Show& show);

    mutable std::mutex mutex;
    Catalogue catalogue;
    std::string showsFileProblem;
    size_t current = 0;
    std::vector<BankState> banks; // one per bank of the current show
    Clock::time_point lastTick;   // fades are accounted for up to here

    std::atomic<float> tempo{120.0f};
    std::atomic<int> preparedRecords{0};
    std::atomic<const void*> audioDriver{nullptr};
    std::atomic<double> pendingAudioSeconds{0.0};
    std::atomic<const GlimraHostApi*> host{nullptr};

    // Last, so that it stops before the rig it renders goes.
    std::unique_ptr<DmxOutput> output;
};

} // namespace lightsim
