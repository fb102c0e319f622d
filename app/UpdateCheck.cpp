/*
 * Checks a server for a newer release and, when the user agrees, downloads its installer into a
 * local folder. A check runs either on the calling thread through checkNow, under a wait cursor,
 * or on the object's own thread, which reads through its member stream and hands the reply to the
 * message thread by an async update, where offerUpgrade runs silently. fetchLatest sorts the reply
 * to "version.txt" into one of three kinds, and offerUpgrade alone decides what the user sees: an
 * error, an up-to-date note, or the offer dialog followed by a modal download and a save through a
 * temporary file. Two static seams let tests choose the save folder and how release notes open.
 */
#include "UpdateCheck.h"

#include "DownloadInstallerTask.h"
#include "HtmlHelpWindow.h"
#include "PluginHostApp.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/SupportFolder.h"
#include "platform/WaitCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const char* const defaultBaseAddress = "https://kestrova.example/velmora/";
const char* const installerPrefix = "Velmora-installer-";

void playAlertSound()
{
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}

void alert(const juce::String& title, const juce::String& text)
{
    playAlertSound();
    Dialogs::showMessage(DialogIcon::info, title, text, "OK");
}

// Writes through a temporary file beside the target, so that a failed write
// leaves neither a partial installer nor a damaged older one.
juce::Result saveInstaller(const juce::MemoryBlock& data, const juce::File& target)
{
    // The temporary file lies beside the target and is deleted when temp leaves scope, unless it
    // has been moved over the target first.
    juce::TemporaryFile temp(target);
    {
        // The stream lives in its own block so that it is closed before the size is checked and
        // the file is moved.
        juce::FileOutputStream out(temp.getFile());
        // A stream that did not open but reports no failed status still gets an error text, so the
        // caller never sees an empty message.
        if (!out.openedOk())
            return out.getStatus().failed() ? out.getStatus()
                                            : juce::Result::fail("The file could not be created.");
        if (!out.write(data.getData(), data.getSize()))
            return juce::Result::fail("The file could not be written.");
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }
    // Compares what reached the disk with what was downloaded; a short file is never moved into
    // place.
    if (temp.getFile().getSize() != (juce::int64)data.getSize())
        return juce::Result::fail("The file could not be written completely.");
    if (!temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail("The file could not be moved into place.");
    return juce::Result::ok();
}
} // namespace

juce::String UpdateCheck::Version::toString() const
{
    return juce::String(major) + "." + juce::String(minor) + "." + juce::String(patch);
}

bool UpdateCheck::Version::isNewerThan(const Version& other) const
{
    // Compares major, then minor, then patch: 2.0.0 against 1.9.9 is decided by the major and is
    // newer; 1.2.3 against 1.2.3 reaches the patch and is not.
    if (major != other.major)
        return major > other.major;
    if (minor != other.minor)
        return minor > other.minor;
    return patch > other.patch;
}

std::optional<UpdateCheck::Version> UpdateCheck::parseVersion(const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens(text.trim(), ".", "");
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& part = parts[i];
        // Six digits at most: no overflow, and no release will ever need more.
        if (part.isEmpty() || part.length() > 6 || !part.containsOnly("0123456789"))
            return std::nullopt;
        // A part such as "007" passes the checks and reads as 7.
        numbers[i] = part.getIntValue();
    }
    return Version{numbers[0], numbers[1], numbers[2]};
}

UpdateCheck::Version UpdateCheck::ownVersion()
{
    // In a release build an unparsable build version falls back to 0.0.0, so any server version
    // above 0.0.0 is offered.
    auto own = parseVersion(getBuildVersion());
    jassert(own.has_value());
    return own.value_or(Version{});
}

juce::String UpdateCheck::getBaseAddress()
{
    // A set but blank environment variable trims to empty and falls back to the default; a
    // trailing slash is added so the file names can be appended directly.
    auto address = juce::SystemStats::getEnvironmentVariable("VELMORA_UPDATE_URL", {}).trim();
    if (address.isEmpty())
        address = defaultBaseAddress;
    if (!address.endsWithChar('/'))
        address << '/';
    return address;
}

UpdateCheck::Reply UpdateCheck::fetchLatest(const juce::String& baseAddress)
{
    juce::WebInputStream stream(juce::URL(baseAddress + "version.txt"), false);
    return fetchLatest(stream);
}

UpdateCheck::Reply UpdateCheck::fetchLatest(juce::WebInputStream& stream)
{
    // A failed connection or any status other than 200 yields the default reply, whose kind is
    // noConnection.
    stream.withConnectionTimeout(connectionTimeoutMs);
    if (!stream.connect(nullptr) || stream.getStatusCode() != 200)
        return {};

    juce::MemoryBlock body;
    // At most maxReplyBytes are read, so an oversized body is cut and will not parse as a version.
    stream.readIntoMemoryBlock(body, maxReplyBytes);
    auto text = body.toString();

    if (auto version = parseVersion(text))
        return {ReplyKind::version, *version};
    // A captive portal or a server's error page can come with a 200.
    if (text.trim().isEmpty() || text.containsIgnoreCase("html") || text.contains("404"))
        return {};
    return {ReplyKind::badReply, {}};
}

void UpdateCheck::checkNow(bool silent)
{
    // Starts as noConnection, the same as a failed fetch.
    Reply reply;
    {
        // The wait cursor covers only the blocking fetch and is gone before any dialog appears.
        ScopedWaitCursor wait;
        reply = fetchLatest(getBaseAddress());
    }
    offerUpgrade(reply, silent);
}

void UpdateCheck::offerUpgrade(const Reply& reply, bool silent)
{
    if (reply.kind == ReplyKind::noConnection)
    {
        if (!silent)
            alert("Cannot connect to Kestrova server",
                  "Check your internet connection works, and try again");
        return;
    }
    if (reply.kind == ReplyKind::badReply)
    {
        if (!silent)
            alert("Server Error", juce::String("Bad result from server - please report to ") +
                                      supportContactAddress);
        return;
    }
    // An equal or older version counts as up to date.
    if (!reply.version.isNewerThan(ownVersion()))
    {
        if (!silent)
            Dialogs::showMessage(DialogIcon::info, getAppDescription(),
                                 "You are already running the latest version of Velmora.", "OK");
        return;
    }

    // Every name and text below is built from the parsed numbers, never from the
    // server's bytes.
    const auto versionText = reply.version.toString();
    const auto title = "Velmora version " + versionText;
    const auto base = getBaseAddress();
    // "What's new?" opens the notes and shows the offer again; "Yes" leaves the loop for the
    // download, and "No" or any other answer, such as a closed dialog, ends the offer.
    for (;;)
    {
        playAlertSound();
        const int answer = Dialogs::askButtons(
            DialogIcon::question, "A new version of Velmora is available!",
            "Velmora version " + versionText + " is available.\nWould you like to download it?",
            {"Yes", "What's new?", "No"});
        if (answer == 0)
            break;
        if (answer != 1)
            return;
        juce::URL notes(base + "releasenotes.html");
        // The seam's opener wins when set; otherwise the notes open in a modal help window over
        // the main window.
        if (notesOpener())
            notesOpener()(notes);
        else
            HtmlHelpWindow::showModal(dynamic_cast<juce::Component*>(mainWindow),
                                      notes.toString(true), 600, 350, "Help");
    }

    juce::URL download = juce::URL(base + "download").withParameter("w", "0");
    juce::MemoryBlock data;
    DownloadInstallerTask task(title, download, data);
    task.runModal();

    if (task.wasCancelled())
    {
        alert(title, "Download cancelled!");
        return;
    }
    // A task that finished otherwise, or that completed with no bytes, is reported as a server
    // error.
    if (task.getOutcome() != DownloadInstallerTask::Outcome::complete || data.isEmpty())
    {
        alert("Server Error",
              juce::String("Failed to download latest installer from server.\n\nPlease report "
                           "this problem to ") +
                  supportContactAddress);
        return;
    }

    // For version 2.1.0 the name is the installer prefix followed by "2.1.0.zip".
    auto target = getInstallerFolder().getChildFile(installerPrefix + versionText + ".zip");
    auto saved = saveInstaller(data, target);
    if (saved.failed())
    {
        alert(title, "The new installer could not be saved to this location:\n\n" +
                         target.getFullPathName() + "\n\n" + saved.getErrorMessage());
        return;
    }
    Dialogs::showMessage(DialogIcon::none, title,
                         "The new installer has been saved to this location:\n\n" +
                             target.getFullPathName() +
                             "\n\nQuit Velmora and double-click on the installer to upgrade.",
                         "OK");
}

juce::File UpdateCheck::getInstallerFolder()
{
    // An override left at the empty file means the usual desktop or home folder.
    if (installerFolderOverride() != juce::File())
        return installerFolderOverride();
    auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    if (desktop.isDirectory())
        return desktop;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File& UpdateCheck::installerFolderOverride()
{
    // Function-local statics: one value per process, shared by every caller and by tests.
    static juce::File folder;
    return folder;
}

std::function<void(const juce::URL&)>& UpdateCheck::notesOpener()
{
    static std::function<void(const juce::URL&)> opener;
    return opener;
}

UpdateCheck::UpdateCheck()
    : juce::Thread("Update check"), stream(juce::URL(getBaseAddress() + "version.txt"), false)
{
    // Started only in the body, once the member stream has been built, since run reads through it
    // at once.
    startThread();
}

UpdateCheck::~UpdateCheck()
{
    // The pending update is cancelled first, so handleAsyncUpdate cannot run on an object being
    // destroyed; cancelling the stream then ends a blocked connect or read.
    cancelPendingUpdate();
    signalThreadShouldExit();
    // A quit must not wait for a slow server.
    stream.cancel();
    // Waits for the connection timeout plus five seconds of margin before the thread is forced to
    // stop.
    stopThread(connectionTimeoutMs + 5000);
}

void UpdateCheck::run()
{
    auto latest = fetchLatest(stream);
    // When the destructor has asked the thread to exit, the answer is dropped and no update is
    // posted.
    if (threadShouldExit())
        return;
    reply = latest;
    triggerAsyncUpdate();
}

void UpdateCheck::handleAsyncUpdate()
{
    // The background check is always silent; finished is set only after the offer, including any
    // modal download, has returned.
    offerUpgrade(reply, true);
    finished = true;
}
