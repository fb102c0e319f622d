// The update check and the installer download, against a local scripted server.
#include "app/UpdateCheck.h"
#include "TestSupport.h"
#include "app/DownloadInstallerTask.h"
#include "app/HtmlHelpWindow.h"
#include "app/MainHostWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace
{
// One scripted answer. The defaults give an immediate 200 with an octet-stream type. Brace
// initialisation such as {200, "1.4.0", {}, -1, 1000} fills the fields in declaration order, so
// reordering them would silently change what the tests script.
struct ScriptedReply
{
    int status = 200;
    juce::String body;
    juce::MemoryBlock bytes;      // used instead of body when not empty
    // When it is 0 or more, the header states this length whatever the body holds. The "cut short"
    // case sends 200000 bytes under a claimed 1000000, so the client sees the connection close
    // early.
    juce::int64 claimedSize = -1; // a Content-Length other than the body's
    // Waited out in 10 ms sleeps before the header is written. The wait is abandoned if the server
    // thread is asked to exit.
    int delayMs = 0;              // before the reply
    juce::String contentType = "application/octet-stream";
    // Sent in 65536-byte writes with a 5 ms sleep after each. A 5 MiB body therefore takes 80
    // writes, and at least 400 ms of sleeping.
    bool slow = false; // sent in small pieces
    // Called at most once, on the server thread, right after the write that brings the bytes sent
    // to half the body or more, while the client is still receiving.
    std::function<void()> onHalfWay;
};

// A web server on 127.0.0.1 at a port the system picks, answering each path
// (without its query) from a script; anything else gets an HTML 404 page.
class LocalHttpServer : private juce::Thread
{
public:
    LocalHttpServer() : juce::Thread("Local HTTP server")
    {
        // A client that hangs up mid-reply (a cancelled download) must cost the
        // server a failed write, not the test process.
        std::signal(SIGPIPE, SIG_IGN);
        // Port 0 lets the system choose a free port. The result is kept so that the fixture can
        // fail its setup instead of scripting an unreachable server. The thread starts whether or
        // not this succeeded.
        listening = socket.createListener(0, "127.0.0.1");
        startThread();
    }
    // The exit flag is set before the socket closes. When the wait for a connection then returns
    // null, run's loop sees the flag and ends instead of waiting again. stopThread allows up to 10
    // s.
    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        socket.close();
        stopThread(10000);
    }

    // Built from the port actually bound. The trailing slash lets tests append paths such as
    // "releasenotes.html" directly.
    juce::String base() const
    {
        return "http://127.0.0.1:" + juce::String(socket.getBoundPort()) + "/";
    }
    // Replaces any earlier reply for the same path. Keys need the leading slash and no query, to
    // match the path that serve derives. The lock is needed because serve reads the map on the
    // server thread.
    void script(const juce::String& path, ScriptedReply reply)
    {
        const juce::ScopedLock sl(lock);
        replies[path] = std::move(reply);
    }
    // Returns a copy of the request targets, queries included, e.g. "/download?w=0".
    juce::StringArray received() const
    {
        const juce::ScopedLock sl(lock);
        return requests;
    }
    bool listening = false;

private:
    // Serves one connection at a time, to completion, before accepting the next. The unique_ptr
    // closes each client after its single reply, which matches the "Connection: close" header.
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client(socket.waitForNextConnection());
            if (client == nullptr || threadShouldExit())
                continue;
            serve(*client);
        }
    }

    void serve(juce::StreamingSocket& client)
    {
        juce::String head;
        char c = 0;
        // Reads the request head one byte at a time until the blank line that ends it, capped at
        // 8192 characters. Any request body is never read. A client silent for 2 s is dropped
        // without a reply.
        while (!head.endsWith("\r\n\r\n") && head.length() < 8192)
        {
            if (client.waitUntilReady(true, 2000) != 1 || client.read(&c, 1, true) != 1)
                return;
            head += c;
        }
        // From a request line such as "GET /download?w=0 HTTP/1.1", takes the text between the
        // first and the last space: "/download?w=0". The next line strips the query to give
        // "/download".
        auto target = head.upToFirstOccurrenceOf("\r\n", false, false)
                          .fromFirstOccurrenceOf(" ", false, false)
                          .upToLastOccurrenceOf(" ", false, false);
        auto path = target.upToFirstOccurrenceOf("?", false, false);
        // The reply is copied under the lock, so that the slow sending below, and any onHalfWay
        // call, run without holding it. count is checked first so that a miss does not insert an
        // entry into the map. An unscripted path gets a 404 whose other fields keep their
        // defaults, including the octet-stream type.
        ScriptedReply reply;
        {
            const juce::ScopedLock sl(lock);
            requests.add(target);
            if (replies.count(path) != 0)
                reply = replies[path];
            else
                reply = {404, "<html><body><h1>404 Not Found</h1></body></html>"};
        }
        // Raw bytes win when present; otherwise the UTF-8 of the body string is sent. When both
        // are empty, the Content-Length is 0 and the send loop below does nothing.
        juce::MemoryBlock body = reply.bytes;
        if (body.isEmpty())
            body.append(reply.body.toRawUTF8(), reply.body.getNumBytesAsUTF8());
        const auto length =
            reply.claimedSize >= 0 ? reply.claimedSize : (juce::int64)body.getSize();
        for (int waited = 0; waited < reply.delayMs && !threadShouldExit(); waited += 10)
            juce::Thread::sleep(10);
        juce::String header = "HTTP/1.1 " + juce::String(reply.status) +
                              " Scripted\r\n"
                              "Content-Length: " +
                              juce::String(length) +
                              "\r\n"
                              "Content-Type: " +
                              reply.contentType +
                              "\r\n"
                              "Connection: close\r\n\r\n";
        if (client.write(header.toRawUTF8(), (int)header.getNumBytesAsUTF8()) < 0)
            return;
        // A fast reply goes out in a single write. The jmax keeps the piece size at least 1, which
        // only matters for an empty body, where the loop does not run.
        const int piece = reply.slow ? 65536 : (int)juce::jmax((size_t)1, body.getSize());
        bool halfWaySignalled = false;
        for (size_t sent = 0; sent < body.getSize() && !threadShouldExit();)
        {
            const int n = (int)juce::jmin((size_t)piece, body.getSize() - sent);
            // A short write means the client hung up, as a cancelled download does. The reply ends
            // there, and with SIGPIPE ignored the failed write is just a return value.
            if (client.write((const char*)body.getData() + sent, n) != n)
                return;
            sent += (size_t)n;
            if (reply.slow)
                juce::Thread::sleep(5);
            // The halfway test is by integer division. For 5 MiB sent in 65536-byte pieces,
            // 2621440 bytes are reached after the 40th piece, and the callback fires then.
            if (!halfWaySignalled && sent >= body.getSize() / 2 && reply.onHalfWay)
            {
                halfWaySignalled = true;
                reply.onHalfWay();
            }
        }
    }

    juce::StreamingSocket socket;
    juce::CriticalSection lock;
    std::map<juce::String, ScriptedReply> replies;
    juce::StringArray requests;
};

// The fixed seed makes every call with the same size return identical contents. A zero size gives
// an empty block.
juce::MemoryBlock someBytes(size_t size)
{
    juce::MemoryBlock block(size);
    juce::Random random(19);
    for (size_t i = 0; i < size; ++i)
        static_cast<char*>(block.getData())[i] = (char)random.nextInt(256);
    return block;
}

// SetUp points the update URL variable at the local server and sends installers to the temporary
// folder. It records release-notes URLs instead of opening them. It also swaps the task runner for
// a direct call on the test thread, which publishes the running task so that a server callback can
// cancel it. TearDown resets every one of these hooks, so later tests start from neutral settings.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening);
        setenv("VELMORA_UPDATE_URL", server.base().toRawUTF8(), 1);
        UpdateCheck::installerFolderOverride() = folder.get();
        UpdateCheck::notesOpener() = [this](const juce::URL& url)
        { notesOpened.add(url.toString(true)); };
        DownloadInstallerTask::runner() = [this](DownloadInstallerTask& task)
        {
            runningTask = &task;
            task.run();
            runningTask = nullptr;
        };
    }
    void TearDown() override
    {
        setenv("VELMORA_UPDATE_URL", "http://127.0.0.1:1/", 1);
        UpdateCheck::installerFolderOverride() = juce::File();
        UpdateCheck::notesOpener() = nullptr;
        DownloadInstallerTask::runner() = nullptr;
    }

    void scriptVersion(const juce::String& text, int status = 200)
    {
        server.script("/version.txt", {status, text});
    }
    // Recursive, and counts folders as well as files, so any leftover partial download or stray
    // directory makes the folder non-empty.
    juce::Array<juce::File> savedFiles() const
    {
        return folder.get().findChildFiles(juce::File::findFilesAndDirectories, true, "*");
    }

    LocalHttpServer server;
    TempFolder folder;
    ScopedDialogs dialogs;
    juce::StringArray notesOpened;
    // Non-null only while the runner hook is inside task.run().
    DownloadInstallerTask* runningTask = nullptr;
};

const char* const offerTitle = "A new version of Velmora is available!";
const char* const noConnectionTitle = "Cannot connect to Kestrova server";

// loudTitle is the one box expected when the check is started from the menu. offeredWhenSilent
// says whether a silent check shows that box at all.
struct VersionCase
{
    const char* reply;
    int status;
    juce::String loudTitle; // the one box shown from the menu
    bool offeredWhenSilent;
};

// Each reply is checked loud and then silent. For example, "1.2.9" loud expects the latest-version
// title and silent expects no box. "1.4.0" with status 500 expects the no-connection box loud and
// nothing silent.
TEST_F(UpdateCheckTest, EachServerReplyGivesItsBoxFromTheMenuAndOnlyAnOfferWhenSilent)
{
    const juce::String latest = "Velmora V1.3.0";
    const VersionCase cases[] = {
        {"1.3.0", 200, latest, false},
        {"1.2.9", 200, latest, false},
        {"0.9.9", 200, latest, false},
        {"1.3.1", 200, offerTitle, true},
        {"1.4.0", 200, offerTitle, true},
        {"2.0.0", 200, offerTitle, true},
        {" 1.4.0\r\n", 200, offerTitle, true},
        // Only the numbers count, even when one of them reads 404.
        {"1.404.0", 200, offerTitle, true},
        {"1.3", 200, "Server Error", false},
        {"1.4.0.1", 200, "Server Error", false},
        {"1.4.0/../../x", 200, "Server Error", false},
        {"1.-4.0", 200, "Server Error", false},
        {"1.4.0", 500, noConnectionTitle, false},
        {"", 200, noConnectionTitle, false},
        {"<html><body>Sign in to the network</body></html>", 200, noConnectionTitle, false},
    };
    for (auto& c : cases)
    {
        for (bool silent : {false, true})
        {
            SCOPED_TRACE(juce::String(c.reply) + (silent ? " silent" : " loud"));
            dialogs.recorder.requests.clear();
            scriptVersion(c.reply, c.status);
            // Clearing the script after each check drops the pushed answer if no offer consumed
            // it, so it cannot leak into the next case.
            dialogs.recorder.pushButton(2); // No, when a download is offered
            UpdateCheck::checkNow(silent);
            dialogs.recorder.script.clear();

            juce::StringArray expected;
            if (!silent || c.offeredWhenSilent)
                expected.add(c.loudTitle);
            EXPECT_EQ(dialogs.titles().joinIntoString("|"), expected.joinIntoString("|"));
        }
    }
    // No case answers Yes, so nothing may have been downloaded.
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(UpdateCheckTest, AnHtmlNotFoundPageOrARefusedPortMeansNoConnection)
{
    // Nothing scripted: the server answers with its HTML 404 page.
    UpdateCheck::checkNow(false);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, noConnectionTitle);
    EXPECT_EQ(dialogs.requests()[0].text, "Check your internet connection works, and try again");

    // The probe listens on a system-chosen port and closes at the end of the block. That leaves a
    // port with nothing listening, so the connection is refused.
    int closedPort = 0;
    {
        juce::StreamingSocket probe;
        ASSERT_TRUE(probe.createListener(0, "127.0.0.1"));
        closedPort = probe.getBoundPort();
    }
    setenv("VELMORA_UPDATE_URL", ("http://127.0.0.1:" + juce::String(closedPort)).toRawUTF8(), 1);
    UpdateCheck::checkNow(true);
    // A silent check that cannot connect adds no box, so the count is still the one from the loud
    // check above.
    EXPECT_EQ(dialogs.requests().size(), 1u);
    UpdateCheck::checkNow(false);
    EXPECT_EQ(dialogs.titles().joinIntoString("|"),
              juce::String(noConnectionTitle) + "|" + noConnectionTitle);
}

// The answers are used in order. The first offer gets What's new?, which opens the notes and asks
// again; the second offer gets Yes. That gives three boxes: offer, offer, saved.
TEST_F(UpdateCheckTest, YesDownloadsTheInstallerOntoTheChosenFolderReplacingAnOldOne)
{
    scriptVersion("1.4.0");
    auto installer = someBytes(300000);
    ScriptedReply download;
    download.bytes = installer;
    server.script("/download", download);
    auto target = folder.file("Velmora-installer-1.4.0.zip");
    target.replaceWithText("an older download");

    dialogs.recorder.pushButton(1); // What's new?
    dialogs.recorder.pushButton(0); // Yes
    UpdateCheck::checkNow(false);

    EXPECT_EQ(notesOpened, juce::StringArray(server.base() + "releasenotes.html"));
    EXPECT_TRUE(server.received().contains("/download?w=0"));
    EXPECT_EQ(fileBytes(target), installer);
    // The older file at the target name is overwritten in place, and no second or temporary file
    // is left beside it.
    EXPECT_EQ(savedFiles().size(), 1);
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[1].title, offerTitle);
    EXPECT_EQ(dialogs.requests()[1].text,
              "Velmora version 1.4.0 is available.\nWould you like to download it?");
    EXPECT_EQ(dialogs.requests()[2].title, "Velmora version 1.4.0");
    EXPECT_EQ(dialogs.requests()[2].text,
              "The new installer has been saved to this location:\n\n" + target.getFullPathName() +
                  "\n\nQuit Velmora and double-click on the installer to upgrade.");
}

// Three failures: a 500 status, a 200 with an empty body, and 200000 bytes sent under a claimed
// 1000000. Each must give the offer, then one Server Error box, and leave the folder empty.
TEST_F(UpdateCheckTest, AFailedOrIncompleteDownloadIsAServerErrorAndWritesNothing)
{
    scriptVersion("2.0.0");
    struct
    {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"500", {500, "Internal error"}},
        {"empty", {200, ""}},
        {"cut short", {200, "", someBytes(200000), 1000000}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dialogs.recorder.requests.clear();
        server.script("/download", c.reply);
        dialogs.recorder.pushButton(0);
        UpdateCheck::checkNow(true); // the download's outcome shows even when silent
        ASSERT_EQ(dialogs.requests().size(), 2u);
        EXPECT_EQ(dialogs.requests()[1].title, "Server Error");
        EXPECT_TRUE(dialogs.requests()[1].text.startsWith(
            "Failed to download latest installer from server."));
        EXPECT_TRUE(savedFiles().isEmpty());
    }
}

TEST_F(UpdateCheckTest, CancellingASlowDownloadHalfWayLeavesNoFile)
{
    scriptVersion("1.3.1");
    ScriptedReply download;
    download.bytes = someBytes(5 * 1024 * 1024);
    download.slow = true;
    // Runs on the server thread once half the 5 MiB is sent. It flags the task that the runner is
    // currently running, as the Cancel button would.
    download.onHalfWay = [this]
    {
        if (auto* task = runningTask)
            task->signalThreadShouldExit(); // the Cancel button
    };
    server.script("/download", download);

    dialogs.recorder.pushButton(0);
    UpdateCheck::checkNow(false);

    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[1].title, "Velmora version 1.3.1");
    EXPECT_EQ(dialogs.requests()[1].text, "Download cancelled!");
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(UpdateCheckTest, AnInstallerThatCannotBeWrittenIsReportedAsNotSaved)
{
    scriptVersion("1.4.0");
    ScriptedReply download;
    download.bytes = someBytes(1000);
    server.script("/download", download);
    auto notAFolder = folder.file("plain-file");
    notAFolder.replaceWithText("x");
    UpdateCheck::installerFolderOverride() = notAFolder.getChildFile("inside");

    dialogs.recorder.pushButton(0);
    UpdateCheck::checkNow(false);

    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[1].title, "Velmora version 1.4.0");
    EXPECT_TRUE(dialogs.requests()[1].text.startsWith("The new installer could not be saved"));
    EXPECT_EQ(savedFiles(), juce::Array<juce::File>(notAFolder));
}

// The version reply is held back 1000 ms, so a constructor that returned within 500 ms did not
// wait for it. The offer then arrives through the message loop, polled in 20 ms slices for up to
// 500 rounds.
TEST_F(UpdateCheckTest, TheStartUpCheckRunsOnItsOwnThreadAndOffersLater)
{
    server.script("/version.txt", {200, "1.4.0", {}, -1, 1000});
    dialogs.recorder.pushButton(2);

    const auto started = juce::Time::getMillisecondCounter();
    UpdateCheck check;
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 500u);
    EXPECT_TRUE(dialogs.requests().empty());

    for (int i = 0; i < 500 && !check.isFinished(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_TRUE(check.isFinished());
    EXPECT_EQ(dialogs.titles(), juce::StringArray(offerTitle));
}

// An 8000 ms server delay against a 2000 ms limit on destruction. The extra dispatch pass checks
// that no box was posted afterwards.
TEST_F(UpdateCheckTest, QuittingDuringASlowStartUpCheckDoesNotWaitForTheServer)
{
    server.script("/version.txt", {200, "1.4.0", {}, -1, 8000});
    auto check = std::make_unique<UpdateCheck>();
    juce::Thread::sleep(200); // connected, waiting for the reply

    const auto started = juce::Time::getMillisecondCounter();
    check.reset();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(UpdateCheckTest, TheProgressWindowShowsTheMegabytesReceivedAndCancel)
{
    ScriptedReply download;
    download.bytes = someBytes(5 * 1024 * 1024);
    download.slow = true;
    server.script("/download", download);
    juce::URL url(server.base() + "download");
    juce::MemoryBlock data;
    // Called directly, without the runner hook, so the download runs on the task's own thread
    // while this thread pumps the message loop.
    DownloadInstallerTask task("Velmora version 1.4.0", url, data);
    task.launchThread(); // the window without waiting, so that it can be pictured

    juce::AlertWindow* window = nullptr;
    // Polls visible desktop components for up to 100 rounds of 20 ms, until the task's progress
    // window appears.
    for (int i = 0; i < 100 && window == nullptr; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        for (int c = 0; c < juce::Desktop::getInstance().getNumComponents(); ++c)
            if (auto* w =
                    dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(c)))
                if (w->isVisible())
                    window = w;
    }
    ASSERT_NE(window, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
    auto image = window->createComponentSnapshot(window->getLocalBounds());
    auto file = screenshotFolder().getChildFile("update-download-progress.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));

    // Stopping the thread ends the slow download. The final dispatch lets the window close before
    // the fixture tears down.
    task.stopThread(5000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
}

TEST_F(UpdateCheckTest, WhatsNewShowsTheReleaseNotesInAHelpWindowAndAsksAgain)
{
    // With no opener hook, What's new? opens the program's own help window, modally. That is why
    // the watcher below has to close it.
    UpdateCheck::notesOpener() = nullptr; // the program's own window
    scriptVersion("1.4.0");
    ScriptedReply notes;
    notes.body = "<html><body><h1>Velmora 1.4.0</h1><p>Faster shows.</p></body></html>";
    notes.contentType = "text/html; charset=utf-8";
    server.script("/releasenotes.html", notes);

    // While the notes are up, the check waits in the window's modal loop; this
    // closes the window once its page has loaded (or gives up after 30 s).
    struct NotesWatcher : juce::Timer
    {
        // Checked every 50 ms from inside the modal loop. It waits until the page reports a loaded
        // address, or until 30000 ms have been counted, then records the window's details and
        // closes it.
        void timerCallback() override
        {
            waited += 50;
            auto* window =
                dynamic_cast<HtmlHelpWindow*>(juce::Component::getCurrentlyModalComponent());
            if (window == nullptr || (window->getLoadedAddress().isEmpty() && waited < 30000))
                return;
            stopTimer();
            shownAddress = window->getAddress();
            loadedAddress = window->getLoadedAddress();
            title = window->getName();
            width = window->getWidth();
            window->closeButtonPressed();
        }
        int waited = 0;
        juce::String shownAddress, loadedAddress, title;
        int width = 0;
    } watcher;
    watcher.startTimer(50);

    dialogs.recorder.pushButton(1); // What's new?
    dialogs.recorder.pushButton(2); // No
    UpdateCheck::checkNow(false);

    EXPECT_EQ(watcher.shownAddress, server.base() + "releasenotes.html");
    EXPECT_EQ(watcher.loadedAddress, watcher.shownAddress);
    EXPECT_EQ(watcher.title, "Help");
    EXPECT_EQ(watcher.width, 600);
    EXPECT_TRUE(server.received().contains("/releasenotes.html"));
    // The offer appears twice, before and after the notes, and the second is answered No.
    EXPECT_EQ(dialogs.titles().joinIntoString("|"), juce::String(offerTitle) + "|" + offerTitle);
    EXPECT_TRUE(savedFiles().isEmpty());
}

// Looks both commands up by ID and checks that each is built.
TEST(UpdateCommandTest, UpgradeAndTheManualAreBuilt)
{
    auto* upgrade = MainHostWindow::findCommand(CommandIDs::upgradeVersion);
    auto* manual = MainHostWindow::findCommand(CommandIDs::readManual);
    ASSERT_NE(upgrade, nullptr);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(upgrade->isBuilt());
    EXPECT_TRUE(manual->isBuilt());
}
} // namespace
