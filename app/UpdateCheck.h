#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

// Asks the maker's server for the latest release, and offers to download its
// installer. The server's base address is https://kestrova.example/velmora/
// unless VELMORA_UPDATE_URL names another; it answers "version.txt",
// "download" and "releasenotes.html".
class UpdateCheck : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Version
    {
        int major = 0;
        int minor = 0;
        int patch = 0;

        juce::String toString() const;
        bool isNewerThan(const Version& other) const;
    };

    enum class ReplyKind
    {
        noConnection, // nothing, an error status or a web page
        badReply,     // a 200 that is not a version
        version
    };

    struct Reply
    {
        ReplyKind kind = ReplyKind::noConnection;
        Version version;
    };

    // Exactly three dot-separated whole numbers after trimming; nothing else.
    static std::optional<Version> parseVersion(const juce::String& text);
    // What this program is.
    static Version ownVersion();
    static juce::String getBaseAddress();
    // Asks the server; blocks until it answers or the connection times out.
    static Reply fetchLatest(const juce::String& baseAddress);
    // The same on a stream made for "version.txt"; another thread may cancel it.
    static Reply fetchLatest(juce::WebInputStream& stream);

    // From the menu: asks, then says what it found. With silent set only a newer
    // version and the download's outcome are shown.
    static void checkNow(bool silent);
    // What follows the server's answer; message thread.
    static void offerUpgrade(const Reply& reply, bool silent);

    // Starts the silent check on its own thread; the window is not held up, and
    // the offer, if any, comes on the message thread once the answer is in.
    UpdateCheck();
    ~UpdateCheck() override;
    bool isFinished() const { return finished; }

    // Where the installer goes: the desktop, or home when there is none.
    static juce::File getInstallerFolder();

    // Seams for tests: where the installer is saved (an empty file: the usual
    // place) and how the release notes are opened (empty: a modal help window).
    static juce::File& installerFolderOverride();
    static std::function<void(const juce::URL&)>& notesOpener();

    static constexpr int connectionTimeoutMs = 10000;
    // A version is a few bytes; more than this is not one.
    static constexpr int maxReplyBytes = 4096;

private:
    void run() override;
    void handleAsyncUpdate() override;

    juce::WebInputStream stream;
    Reply reply;
    std::atomic<bool> finished{false};
};
