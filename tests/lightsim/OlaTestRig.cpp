/*
 * Runs a private olad and a second OLA client that records the DMX it hears, so tests can check
 * output against it. OlaTestDaemon's constructor makes a temporary configuration folder with every
 * listed plug-in switched off. start picks a loopback port, forks and execs olad there (as
 * "nobody" when run as root) and polls until the port accepts connections; stop and the destructor
 * end the process. DmxListener connects to that port and registers its universes by pumping its
 * SelectServer on the calling thread. It then hands the server to a thread of its own, whose DMX
 * callback appends frames to a mutex-guarded list that frames, clear and waitFor read.
 */
#include "OlaTestRig.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
// Binding to port 0 lets the kernel choose an unused loopback port, which getsockname reads back.
// The socket is closed before returning, and 0 comes back when any step fails.
uint16_t freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    uint16_t port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

// True when a TCP connect to the loopback port succeeds, which is how start tells that olad is
// listening.
bool answers(uint16_t port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (s >= 0)
        close(s);
    return ok;
}

// Plug-ins that would open network ports or look for hardware: a test daemon
// needs none of them, and starts faster without.
const char* const plugins[] = {
    "artnet",    "dummy",    "e131",    "espnet",           "ftdidmx", "gpio",     "karate",
    "kinet",     "milinst",  "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",
    "sandnet",   "shownet",  "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial",
    "dmx4linux", "nanoleaf", "usbpro"};
} // namespace

OlaTestDaemon::OlaTestDaemon()
{
    char name[] = "/tmp/velmora-olad.XXXXXX";
    if (mkdtemp(name) != nullptr)
        folder = name;
    // One file per plug-in, each holding "enabled = false"; olad reads this folder through -c, so
    // none of them loads.
    for (auto* plugin : plugins)
        std::ofstream(folder + "/ola-" + plugin + ".conf") << "enabled = false\n";
}

OlaTestDaemon::~OlaTestDaemon()
{
    stop();
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

bool OlaTestDaemon::start()
{
    if (running())
        return true;
    if (folder.empty())
    {
        error = "no temporary folder";
        return false;
    }
    // The port is chosen on the first start only and then kept, so a restart listens where
    // existing clients expect it.
    if (rpcPort == 0)
        rpcPort = freePort();

    uid_t uid = getuid();
    gid_t gid = getgid();
    // When root, olad runs as "nobody"; the folder and the plug-in files are opened to all users
    // so that user can still read and write them.
    if (uid == 0)
    {
        auto* nobody = getpwnam("nobody");
        if (nobody == nullptr)
        {
            error = "there is no user \"nobody\" to run olad as";
            return false;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        chmod(folder.c_str(), 0777);
        for (auto* plugin : plugins)
            chmod((folder + "/ola-" + plugin + ".conf").c_str(), 0666);
    }

    auto portText = std::to_string(rpcPort);
    auto logPath = folder + "/olad.log";
    // -c points olad at the private folder and --rpc-port at the chosen port; HTTP and DNS-SD are
    // off. argv only borrows the strings held in args.
    std::vector<std::string> args = {
        "olad", "-c", folder, "--rpc-port", portText, "--no-http", "--no-register-with-dns-sd",
        "-l",   "2"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid = fork();
    if (pid == 0)
    {
        // In the child, stdout and stderr go to olad.log in the folder, which the failure message
        // points to.
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (log >= 0)
        {
            dup2(log, 1);
            dup2(log, 2);
        }
        // Groups, then group, then user are dropped in that order, because after setuid the
        // process could no longer change its group. Exit code 126 marks a failed drop and 127 a
        // failed exec; _exit skips the parent's cleanup in the child.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        execvp("olad", argv.data());
        _exit(127);
    }
    if (pid < 0)
    {
        error = "fork failed";
        return false;
    }

    // Polls every 20 ms, 500 times, so 10 s in all. A child that has already exited is reaped
    // here, and pid is reset so stop will not signal it.
    for (int i = 0; i < 500; ++i)
    {
        if (answers(rpcPort))
            return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            error = "olad stopped at once; see " + logPath;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "olad did not answer within 10 s";
    stop();
    return false;
}

void OlaTestDaemon::stop()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // SIGTERM first, then up to 250 checks 20 ms apart, about 5 s. If the loop reaped the child,
    // the next waitpid returns -1 rather than 0, so SIGKILL and the blocking wait happen only for
    // a child that is still alive.
    for (int i = 0; i < 250 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

struct DmxListener::Impl
{
    ola::io::SelectServer server;
    std::unique_ptr<ola::network::TCPSocket> socket;
    std::unique_ptr<ola::client::OlaClient> client;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<ReceivedFrame> frames;

    // Runs on the listener's thread. Each frame is stamped on arrival and copies exactly
    // buffer.Size() channels, and waiters are woken after the lock is released.
    void onDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer)
    {
        ReceivedFrame frame;
        frame.when = std::chrono::steady_clock::now();
        frame.universe = metadata.universe;
        frame.data.assign(buffer.GetRaw(), buffer.GetRaw() + buffer.Size());
        {
            std::lock_guard<std::mutex> lock(mutex);
            frames.push_back(std::move(frame));
        }
        arrived.notify_all();
    }
};

DmxListener::DmxListener(uint16_t port, std::vector<unsigned> universes) : impl(new Impl)
{
    impl->socket.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port)));
    // On a failed connect or Setup the constructor returns early with ok false and no thread, so
    // the destructor has nothing to join.
    if (!impl->socket)
        return;
    impl->socket->SetNoDelay();
    impl->client = std::make_unique<ola::client::OlaClient>(impl->socket.get());
    if (!impl->client->Setup())
        return;
    // With the socket added to the server, both RunOnce here and Run on the thread deliver the
    // client's replies and DMX.
    impl->server.AddReadDescriptor(impl->socket.get());
    impl->client->SetDMXCallback(ola::NewCallback(impl.get(), &Impl::onDmx));

    // Registered before the thread runs; the answers are read by its loop.
    std::atomic<int> registered{0};
    // Each registration's answer increments the local counter only on success. The server is
    // pumped on this thread for up to 200 rounds of 10 ms, until every universe has answered; an
    // empty list gives ok true at once.
    for (auto universe : universes)
        impl->client->RegisterUniverse(
            universe, ola::client::REGISTER,
            ola::NewSingleCallback(
                +[](std::atomic<int>* count, const ola::client::Result& result)
                {
                    if (result.Success())
                        ++*count;
                },
                &registered));
    for (int i = 0; i < 200 && registered.load() < (int)universes.size(); ++i)
        impl->server.RunOnce(ola::TimeInterval(0, 10000));
    ok = registered.load() == (int)universes.size();
    impl->thread = std::thread([this] { impl->server.Run(); });
}

DmxListener::~DmxListener()
{
    if (impl->thread.joinable())
    {
        // The loop is terminated and joined before the client is stopped, so the client is never
        // used from two threads at once.
        impl->server.Terminate();
        impl->thread.join();
    }
    if (impl->client)
        impl->client->Stop();
    if (impl->socket)
        impl->server.RemoveReadDescriptor(impl->socket.get());
}

std::vector<ReceivedFrame> DmxListener::frames() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->frames;
}

void DmxListener::clear()
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->frames.clear();
}

bool DmxListener::waitFor(const std::function<bool(const ReceivedFrame&)>& test,
                          std::chrono::milliseconds timeout, ReceivedFrame* found)
{
    // checked holds the index of the next untested frame, so each frame is tested once however
    // often the wait wakes. false comes only on timeout with no unchecked frame left, so a frame
    // that arrives as the deadline passes is still tested.
    std::unique_lock<std::mutex> lock(impl->mutex);
    size_t checked = 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        for (; checked < impl->frames.size(); ++checked)
            if (test(impl->frames[checked]))
            {
                if (found != nullptr)
                    *found = impl->frames[checked];
                return true;
            }
        if (impl->arrived.wait_until(lock, deadline) == std::cv_status::timeout &&
            checked == impl->frames.size())
            return false;
    }
}
