/*
 * Runs the DMX output loop on a thread of its own. Each pass waits for the next 44 Hz tick or a
 * sendNow request, asks the render callback for the current universes, and adds one zero frame for
 * each universe the previous pass sent but this one lacks. It then streams the frames to the OLA
 * daemon. The connection is built lazily and rebuilt after any failed send, no sooner than
 * retryPeriod later, and the port is read from the environment again each time. The mutex guards
 * only stopping, sendRequested and the Status snapshot, so rendering and sending happen outside it
 * and status() and sendNow() never wait on the network.
 */
#include "lightsim/DmxOutput.h"

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include <csignal>
#include <pthread.h>

namespace lightsim
{

constexpr std::chrono::microseconds DmxOutput::framePeriod;
constexpr std::chrono::milliseconds DmxOutput::retryPeriod;

// An unset or empty variable, trailing characters, or a value outside 1..65535 gives defaultPort:
// "9010x" and "0" fall back, while "9011" gives 9011.
uint16_t DmxOutput::portFromEnvironment()
{
    const char* text = std::getenv("VELMORA_OLA_PORT");
    if (text == nullptr || *text == '\0')
        return defaultPort;
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535)
        return defaultPort;
    return static_cast<uint16_t>(port);
}

// The streaming client to one daemon; gone when the daemon goes.
class DmxOutput::Connection
{
public:
    explicit Connection(uint16_t port)
    {
        ola::client::StreamingClient::Options options;
        options.auto_start = false; // the daemon is the performer's to start
        options.server_port = port;
        client = std::make_unique<ola::client::StreamingClient>(options);
        ok = client->Setup();
    }
    ~Connection() { client->Stop(); }

    bool connected() const { return ok; }

    // Once a send fails, ok stays false and later sends are skipped, so run drops this connection
    // and builds a new one.
    bool send(const UniverseFrame& frame)
    {
        buffer.Set(frame.channels.data(), static_cast<unsigned>(frame.channels.size()));
        ok = ok && client->SendDmx(frame.universe, buffer);
        return ok;
    }

private:
    std::unique_ptr<ola::client::StreamingClient> client;
    ola::DmxBuffer buffer;
    bool ok = false;
};

DmxOutput::DmxOutput(Render renderFrames) : render(std::move(renderFrames))
{
    current.port = portFromEnvironment();
    // The thread starts after render and current.port are set, because run reads both at once.
    thread = std::thread([this] { run(); });
}

// Setting stopping under the lock before notifying means run cannot miss the wake between its
// predicate check and its wait. join then waits out any frame being rendered, so whatever render
// touches must outlive this object.
DmxOutput::~DmxOutput()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void DmxOutput::sendNow()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        sendRequested = true;
    }
    wake.notify_all();
}

DmxOutput::Status DmxOutput::status() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return current;
}

void DmxOutput::run()
{
    // A daemon that goes away mid-write must not end the program: the write's
    // SIGPIPE stays pending on this thread, and the send simply fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    using Clock = std::chrono::steady_clock;
    std::unique_ptr<Connection> connection;
    auto nextAttempt = Clock::now();
    auto nextFrame = Clock::now();
    std::vector<UniverseFrame> frames;
    std::set<uint32_t> lastUniverses;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_until(lock, nextFrame, [this] { return stopping || sendRequested; });
            if (stopping)
                break;
            sendRequested = false;
        }
        // A frame asked for between ticks leaves the ticks where they are; a tick
        // missed (a busy machine) is not made up with a burst of frames.
        auto now = Clock::now();
        // With nextFrame at 22.7 ms, a wake at 30 ms moves it to 45.4 ms. A wake at 60 ms, already
        // past 45.4 too, sets it to 60 + 22.7 = 82.7 ms instead.
        if (now >= nextFrame)
        {
            nextFrame += framePeriod;
            if (nextFrame <= now)
                nextFrame = now + framePeriod;
        }

        frames.clear();
        render(frames);

        // Universes the show no longer drives are sent dark once.
        std::set<uint32_t> universes;
        for (auto& f : frames)
            universes.insert(f.universe);
        for (auto u : lastUniverses)
            if (universes.count(u) == 0)
            {
                frames.emplace_back();
                frames.back().universe = u;
            }

        if (connection == nullptr && now >= nextAttempt)
        {
            auto port = portFromEnvironment();
            {
                std::lock_guard<std::mutex> lock(mutex);
                current.port = port;
            }
            connection = std::make_unique<Connection>(port);
            if (!connection->connected())
            {
                connection.reset();
                nextAttempt = now + retryPeriod;
            }
            else
            {
                lastUniverses.clear(); // a new daemon knows nothing yet
            }
        }

        uint64_t sent = 0;
        if (connection != nullptr)
        {
            for (auto& f : frames)
            {
                if (!connection->send(f))
                    break;
                ++sent;
            }
            // A failed write's SIGPIPE, held pending by the blocked mask, is consumed here so it
            // does not stay queued on the thread.
            if (!connection->connected())
            {
                connection.reset();
                nextAttempt = now + retryPeriod;
                sigset_t pending;
                sigpending(&pending);
                if (sigismember(&pending, SIGPIPE))
                {
                    int signal = 0;
                    sigwait(&pipe, &signal);
                }
            }
            else
            {
                // The set is recorded only when every frame went out, so dropped universes are
                // blanked until a pass fully succeeds.
                lastUniverses = universes;
            }
        }

        // Status is published every pass, with or without a connection. universes is taken from
        // the rendered set, and framesSent adds one per frame accepted, blank ones included.
        std::lock_guard<std::mutex> lock(mutex);
        current.connected = connection != nullptr;
        current.universes.assign(universes.begin(), universes.end());
        current.framesSent += sent;
    }
}

} // namespace lightsim
