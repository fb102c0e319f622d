#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lightsim
{

// One universe's 512 channels as they are to leave the computer.
struct UniverseFrame
{
    uint32_t universe = 0;
    std::array<uint8_t, 512> channels{};
};

// Sends the rig's DMX through the OLA daemon, from a thread of its own at a
// steady rate (about 44 frames a second, DMX512's full rate), and at once when
// asked to. Without a daemon it keeps trying, twice a second, and the rig runs
// on without output. The daemon's RPC port is $VELMORA_OLA_PORT, else OLA's 9010.
class DmxOutput
{
public:
    // Fills in the frames of every universe the show drives; called on the
    // output thread before each send.
    using Render = std::function<void(std::vector<UniverseFrame>&)>;

    explicit DmxOutput(Render render);
    ~DmxOutput();

    // A preset changed: send a frame now rather than at the next tick.
    void sendNow();

    struct Status
    {
        bool connected = false;
        uint16_t port = 0;
        std::vector<uint32_t> universes; // those the last frame went to
        uint64_t framesSent = 0;         // one per universe and frame
    };
    Status status() const;

    static constexpr std::chrono::microseconds framePeriod{22727}; // 44 Hz
    static constexpr std::chrono::milliseconds retryPeriod{500};
    static constexpr uint16_t defaultPort = 9010;

    // The port named by $VELMORA_OLA_PORT when it is a valid one, else OLA's own.
    static uint16_t portFromEnvironment();

private:
    class Connection;

    void run();

    Render render;
    mutable std::mutex mutex; // guards what follows
    std::condition_variable wake;
    bool stopping = false;
    bool sendRequested = false;
    Status current;

    std::thread thread;
};

} // namespace lightsim
