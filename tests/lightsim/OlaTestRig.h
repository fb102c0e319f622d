#pragma once

// A private OLA daemon and a second OLA client that listens to universes: what
// the lighting controller's output is checked against, in tests and benchmarks.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// olad on a free port of its own, with a fresh configuration folder and every
// plug-in off, started as an unprivileged user when we are root (olad refuses
// to run as root). Stopped and its folder removed when it goes.
class OlaTestDaemon
{
public:
    OlaTestDaemon();
    ~OlaTestDaemon();

    // Starts it (on the same port when it ran before) and waits until it answers.
    bool start();
    void stop();
    bool running() const { return pid > 0; }
    uint16_t port() const { return rpcPort; }
    // Why start failed.
    const std::string& problem() const { return error; }

private:
    std::string folder;
    uint16_t rpcPort = 0;
    pid_t pid = -1;
    std::string error;
};

// One frame as it arrived.
struct ReceivedFrame
{
    std::chrono::steady_clock::time_point when;
    unsigned universe = 0;
    std::vector<uint8_t> data; // as many channels as were sent
    uint8_t channel(int number) const
    {
        return number >= 1 && (size_t)number <= data.size() ? data[(size_t)number - 1] : 0;
    }
};

// A second client of the daemon, registered for the given universes; keeps
// every frame that arrives, on a thread of its own.
class DmxListener
{
public:
    DmxListener(uint16_t port, std::vector<unsigned> universes);
    ~DmxListener();

    bool connected() const { return ok; }
    std::vector<ReceivedFrame> frames() const;
    void clear();
    // Waits until a frame satisfies the test; the first such frame, or none.
    bool waitFor(const std::function<bool(const ReceivedFrame&)>& test,
                 std::chrono::milliseconds timeout, ReceivedFrame* found = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    bool ok = false;
};
