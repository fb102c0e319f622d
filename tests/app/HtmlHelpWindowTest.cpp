// The help pages shipped with the program, and the window that shows them.
#include "app/HtmlHelpWindow.h"
#include "ScreenGrab.h"
#include "StartedWindow.h"
#include "TestSupport.h"
#include "app/HelpPages.h"
#include "app/MainHostWindow.h"
#include "platform/SupportFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{
// Each test gets an empty support folder of its own.
class HelpFolderTest : public ::testing::Test
{
protected:
    // Keeps the previous value so TearDown can put it back, then points the variable at this
    // test's empty TempFolder, so each test starts from a support folder with nothing in it.
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {});
        setenv("VELMORA_HOME", home.get().getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        // Closes every help window first so none outlives the test. Clearing webEngineCheck drops
        // any override a test installed, such as the one returning false.
        HtmlHelpWindow::closeAll();
        HtmlHelpWindow::webEngineCheck() = nullptr;
        setenv("VELMORA_HOME", previousHome.toRawUTF8(), 1);
    }

    // Keys each embedded file by "folder/name", e.g. "Help/library.html", the same relative path
    // the install test looks up under the support folder; std::map keeps the keys sorted and
    // unique.
    static std::map<juce::String, const HelpPages::ShippedFile*> shipped()
    {
        std::map<juce::String, const HelpPages::ShippedFile*> files;
        for (int i = 0; i < HelpPages::getNumShippedFiles(); ++i)
        {
            const auto& file = HelpPages::getShippedFiles()[i];
            files[juce::String(file.folder) + "/" + file.name] = &file;
        }
        return files;
    }
    // Decodes exactly file.size bytes as UTF-8 instead of reading up to a terminator.
    static juce::String textOf(const HelpPages::ShippedFile& file)
    {
        return juce::String::fromUTF8((const char*)file.data, (int)file.size);
    }

    TempFolder home;
    juce::String previousHome;
};

using HelpPagesTest = HelpFolderTest;

// Requires ten topic pages, the stylesheet and the manual among the shipped files. The manual's
// check is an ASSERT because files[...] on a missing key would insert a null pointer that textOf
// then dereferences.
TEST_F(HelpPagesTest, EveryTopicAndTheManualShipWithTheProgram)
{
    auto files = shipped();
    for (auto name :
         {"index", "getting-started", "library", "lightshow-editor", "show-player",
          "remote-control", "midi-chunks", "preferences", "stand-in-controller", "updates"})
        EXPECT_EQ(files.count("Help/" + juce::String(name) + ".html"), 1u) << name;
    EXPECT_EQ(files.count("Help/help.css"), 1u);
    ASSERT_EQ(files.count("Documentation/Velmora.html"), 1u);

    // The manual is every chapter in one document, styled without the Help folder.
    auto manual = textOf(*files["Documentation/Velmora.html"]);
    for (auto chapter :
         {"getting-started", "library", "lightshow-editor", "show-player", "remote-control",
          "midi-chunks", "preferences", "stand-in-controller", "updates"})
        EXPECT_TRUE(
            manual.contains("<section class=\"chapter\" id=\"" + juce::String(chapter) + "\">"))
            << chapter;
    // The manual sits in the documentation folder with no Help folder beside it, so a reference to
    // help.css would not resolve.
    EXPECT_FALSE(manual.contains("help.css"));
    EXPECT_TRUE(manual.contains("The shows file"));
}

TEST_F(HelpPagesTest, EveryLinkLeadsToAShippedPageAndAnAnchorThatExists)
{
    auto files = shipped();
    // Gathers every value written as ` id="..."` by cutting the text after each match until none
    // is left. The leading space keeps attributes such as data-id="x" out of the set.
    auto idsOf = [](const juce::String& text)
    {
        std::set<juce::String> ids;
        for (auto rest = text; rest.contains(" id=\"");)
        {
            rest = rest.fromFirstOccurrenceOf(" id=\"", false, false);
            ids.insert(rest.upToFirstOccurrenceOf("\"", false, false));
        }
        return ids;
    };
    int links = 0;
    for (auto& [key, file] : files)
    {
        if (!key.endsWith(".html"))
            continue;
        auto text = textOf(*file);
        // Each pass drops everything up to and including the next href=", so the loop ends once no
        // link is left.
        for (auto rest = text; rest.contains("href=\"");)
        {
            rest = rest.fromFirstOccurrenceOf("href=\"", false, false);
            auto target = rest.upToFirstOccurrenceOf("\"", false, false);
            ++links;
            auto page = target.upToFirstOccurrenceOf("#", false, false);
            auto anchor = target.fromFirstOccurrenceOf("#", false, false);
            // A link resolves against its own page's folder. From "Help/index.html",
            // "library.html#library-shows" gives page "library.html", anchor "library-shows" and
            // linked "Help/library.html"; "#top" has an empty page and stays on the same file. A
            // link to an outside address has no shipped file to match and fails here.
            auto linked = page.isEmpty() ? key : key.upToFirstOccurrenceOf("/", true, false) + page;
            // An ASSERT, because files[linked] is dereferenced on the next line.
            ASSERT_EQ(files.count(linked), 1u) << key << " links to " << target;
            if (anchor.isNotEmpty())
                EXPECT_EQ(idsOf(textOf(*files[linked])).count(anchor), 1u)
                    << key << " links to " << target;
        }
    }
    // Guards against a loop that passes because it found nothing, for example if the href pattern
    // stopped matching.
    EXPECT_GT(links, 30);
}

// The first install must reproduce every shipped file byte for byte. The second install must leave
// the edited page alone and rewrite only the deleted manual. The final count shows that nothing
// extra appears in the documentation folder.
TEST_F(HelpPagesTest, MissingFilesAreWrittenAndFilesAlreadyThereAreKept)
{
    ASSERT_TRUE(HelpPages::installMissing().wasOk());
    for (auto& [key, file] : shipped())
    {
        auto installed = getSupportFolder().getChildFile(key);
        ASSERT_TRUE(installed.existsAsFile()) << key;
        EXPECT_EQ(fileBytes(installed), juce::MemoryBlock(file->data, file->size)) << key;
    }

    auto edited = getHelpFolder().getChildFile("library.html");
    ASSERT_TRUE(edited.replaceWithText("my own notes"));
    auto removed = HelpPages::getManualFile();
    ASSERT_TRUE(removed.deleteFile());

    ASSERT_TRUE(HelpPages::installMissing().wasOk());
    EXPECT_EQ(edited.loadFileAsString(), "my own notes");
    EXPECT_TRUE(removed.existsAsFile());
    EXPECT_EQ(getDocumentationFolder().findChildFiles(juce::File::findFiles, false).size(), 1);
}

// The support folder is made first, so the only step that can fail is making the Help folder,
// whose path is taken by a plain file. The error must name that path.
TEST_F(HelpPagesTest, AFolderThatCannotBeMadeIsReportedAsAFailure)
{
    ASSERT_TRUE(getSupportFolder().createDirectory().wasOk());
    ASSERT_TRUE(getHelpFolder().replaceWithText("a file where the folder should be"));

    auto result = HelpPages::installMissing();
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains(getHelpFolder().getFullPathName()));
}

using HtmlHelpWindowTest = HelpFolderTest;

// Relative names become file addresses inside the help folder, with anchors kept and spaces
// written as %20. http and https addresses pass through, spaces encoded too. A name that leaves
// the folder, or an empty one, gives "".
TEST_F(HtmlHelpWindowTest, PagesTurnIntoAddressesOfTheHelpFolder)
{
    auto help = juce::URL(getHelpFolder()).toString(false);
    struct Case
    {
        const char* page;
        juce::String address;
    };
    const Case cases[] = {
        {"getting-started.html", help + "/getting-started.html"},
        {"library.html#library-shows", help + "/library.html#library-shows"},
        {"notes for tonight.html", help + "/notes%20for%20tonight.html"},
        // A name that merely begins with "http" is still a page of the folder.
        {"http-notes.html", help + "/http-notes.html"},
        {"https://kestrova.example/velmora/release notes.html",
         "https://kestrova.example/velmora/release%20notes.html"},
        {"http://127.0.0.1:8080/releasenotes.html", "http://127.0.0.1:8080/releasenotes.html"},
        // Nothing outside the help folder.
        {"../Velmora.db", ""},
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(HtmlHelpWindow::addressFor(c.page), c.address) << c.page;
}

// Runs the message loop until the window's page has loaded or the time is up.
bool waitUntilLoaded(HtmlHelpWindow& window, int timeoutMs = 30000)
{
    // Dispatching messages may delete the window. The SafePointer then reads null and the wait
    // returns false instead of touching freed memory.
    juce::Component::SafePointer<HtmlHelpWindow> safe(&window);
    // Polls in 50 ms steps, so the default timeout allows up to 600 rounds.
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        if (safe == nullptr)
            return false;
        if (safe->getLoadedAddress().isNotEmpty())
            return true;
    }
    return false;
}

// Lets the engine paint, then keeps what the screen shows for a person to look at.
juce::Image saveScreenshot(HtmlHelpWindow& window, const juce::String& name)
{
    // A fixed wait gives the engine time to paint after the load. Each failure returns an invalid
    // Image, which callers check with isValid().
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    auto shot = grabScreenArea(window.getScreenBounds());
    if (!shot.isValid())
        return {};
    auto file = screenshotFolder().getChildFile(name + ".png");
    // FileOutputStream appends to a file that already exists, so an old picture is removed first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!juce::PNGImageFormat().writeImageToStream(shot, out))
        return {};
    return shot;
}

// With the help folder empty, showPage must write the page itself and raise no dialog. The loaded
// address must match the requested one.
TEST_F(HtmlHelpWindowTest, ShowsTheGettingStartedPageWrittenIntoAnEmptyHelpFolder)
{
    ScopedDialogs dialogs;
    auto* window =
        HtmlHelpWindow::showPage(nullptr, "getting-started.html", 860, 640, "Velmora Help");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(getHelpFolder().getChildFile("getting-started.html").existsAsFile());
    EXPECT_EQ(window->getName(), "Velmora Help");
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(waitUntilLoaded(*window));
    EXPECT_EQ(window->getLoadedAddress(), window->getAddress());
    EXPECT_TRUE(window->getLoadedAddress().endsWith("/Help/getting-started.html"));

    auto shot = saveScreenshot(*window, "help-window-getting-started");
    ASSERT_TRUE(shot.isValid());
    // The page is drawn by the web engine: the content area is not the plain white
    // that the browser component paints on its own.
    auto content = window->getContentComponent()->getScreenBounds() - window->getScreenPosition();
    // Samples every 7th pixel in both directions. More than five distinct colours counts as drawn
    // page content.
    std::set<juce::uint32> colours;
    for (int y = content.getY(); y < content.getBottom(); y += 7)
        for (int x = content.getX(); x < content.getRight(); x += 7)
            colours.insert(shot.getPixelAt(x, y).getARGB());
    EXPECT_GT(colours.size(), 5u);

    // The same page again brings this window forward instead of opening another.
    EXPECT_EQ(HtmlHelpWindow::showPage(nullptr, "getting-started.html", 860, 640, "Velmora Help"),
              window);
    EXPECT_EQ(HtmlHelpWindow::getOpenWindows().size(), 1);

    // The message loop runs briefly before the list of open windows is checked.
    window->closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_TRUE(HtmlHelpWindow::getOpenWindows().isEmpty());
}

// An unknown page name is repeated in the message. A name that points outside the folder is not
// repeated; "(no such page)" stands in its place. ScopedDialogs is made inside the loop so each
// case counts only its own requests.
TEST_F(HtmlHelpWindowTest, APageThatIsNotThereGivesAMessageAndNoWindow)
{
    struct Case
    {
        const char* page;
        const char* shown; // in the message
    };
    const Case cases[] = {
        {"no-such-page.html", "no-such-page.html"},
        {"../Velmora.db", "(no such page)"},
    };
    for (auto& c : cases)
    {
        ScopedDialogs dialogs;
        EXPECT_EQ(HtmlHelpWindow::showPage(nullptr, c.page, 600, 350, "Help"), nullptr);
        ASSERT_EQ(dialogs.requests().size(), 1u) << c.page;
        EXPECT_EQ(dialogs.requests()[0].title, "Help page not found");
        EXPECT_TRUE(dialogs.requests()[0].text.contains(c.shown)) << dialogs.requests()[0].text;
        EXPECT_TRUE(HtmlHelpWindow::getOpenWindows().isEmpty());
    }
}

// A plain file occupies the documentation folder's path, so the manual cannot be written. The
// message must name both the manual file and that folder followed by ":".
TEST_F(HtmlHelpWindowTest, AManualThatCannotBeWrittenGivesAMessageSayingWhy)
{
    ASSERT_TRUE(getSupportFolder().createDirectory().wasOk());
    ASSERT_TRUE(getDocumentationFolder().replaceWithText("not a folder"));

    ScopedDialogs dialogs;
    EXPECT_EQ(HtmlHelpWindow::showManual(nullptr), nullptr);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "User manual not found");
    EXPECT_TRUE(dialogs.requests()[0].text.contains(HelpPages::getManualFile().getFullPathName()));
    EXPECT_TRUE(
        dialogs.requests()[0].text.contains(getDocumentationFolder().getFullPathName() + ":"));
    EXPECT_TRUE(HtmlHelpWindow::getOpenWindows().isEmpty());
}

// The menu command must exist and be built. Opening the manual raises no dialog and loads the
// manual file's address.
TEST_F(HtmlHelpWindowTest, ReadUserManualOpensTheManualInAHelpWindow)
{
    auto* command = MainHostWindow::findCommand(CommandIDs::readManual);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isBuilt());

    ScopedDialogs dialogs;
    auto* window = HtmlHelpWindow::showManual(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(window->getName(), "Velmora User Manual");
    ASSERT_TRUE(waitUntilLoaded(*window));
    EXPECT_TRUE(window->getLoadedAddress().endsWith("/Documentation/Velmora.html"));
    EXPECT_TRUE(saveScreenshot(*window, "help-window-manual").isValid());
}
// With the engine check returning false, all three entry points raise the same title. Each message
// ends with the address that would have been opened, and no window stays open.
TEST_F(HtmlHelpWindowTest, WithoutAWebEngineEveryWayInSaysSoInsteadOfABlankWindow)
{
    HtmlHelpWindow::webEngineCheck() = [] { return false; };
    ScopedDialogs dialogs;

    EXPECT_EQ(HtmlHelpWindow::showPage(nullptr, "library.html", 600, 350, "Help"), nullptr);
    EXPECT_EQ(HtmlHelpWindow::showManual(nullptr), nullptr);
    HtmlHelpWindow::showModal(nullptr, "http://127.0.0.1:1/releasenotes.html", 600, 350, "Help");

    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Help cannot be shown", "Help cannot be shown",
                                                   "Help cannot be shown"}));
    EXPECT_TRUE(dialogs.requests()[0].text.endsWith(HtmlHelpWindow::addressFor("library.html")));
    EXPECT_TRUE(dialogs.requests()[1].text.endsWith("/Documentation/Velmora.html"));
    EXPECT_TRUE(dialogs.requests()[2].text.endsWith("http://127.0.0.1:1/releasenotes.html"));
    EXPECT_TRUE(HtmlHelpWindow::getOpenWindows().isEmpty());
}

using HelpCommandTest = WindowTest;

// Full start-up installs the pages and the manual. The menu command opens one window at the
// manual's file address, centred on the main window. Destroying the main window must close it.
TEST_F(HelpCommandTest, StartUpWritesThePagesAndTheManualOpensFromTheHelpMenu)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    EXPECT_TRUE(getHelpFolder().getChildFile("getting-started.html").existsAsFile());
    EXPECT_TRUE(HelpPages::getManualFile().existsAsFile());

    ScopedDialogs dialogs;
    EXPECT_TRUE(
        window->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::readManual)));
    EXPECT_TRUE(dialogs.requests().empty());
    auto open = HtmlHelpWindow::getOpenWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->getAddress(), juce::URL(HelpPages::getManualFile()).toString(false));
    EXPECT_EQ(open[0]->getBounds().getCentre(), window->getBounds().getCentre());

    // The help windows go with the main window.
    window.reset();
    EXPECT_TRUE(HtmlHelpWindow::getOpenWindows().isEmpty());
}
} // namespace
