/*
 * Opens help pages, the manual and web pages in browser windows. showPage and showManual first
 * make sure a local file exists, reinstalling the shipped files if needed. openOrRaise then checks
 * for a web engine and either raises a window that already shows the same address or adds a new
 * one to a shared owned list. showModal runs a window on its own stack instead. addressFor is the
 * one mapping from a page name to the address that is both compared and loaded.
 */
#include "app/HtmlHelpWindow.h"

#include "app/HelpPages.h"
#include "look/ColourScheme.h"
#include "platform/Dialogs.h"

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
// The windows that showPage opened; each is deleted by closeAll or after its
// close button, never from inside its own callback. Whatever is still open when
// JUCE shuts down goes with it, before the message manager does.
struct OpenHelpWindows : private juce::DeletedAtShutdown
{
    // Clearing the singleton pointer makes getInstanceWithoutCreating return null once shutdown
    // has deleted the list, so a later closeAll or deferred removal does nothing.
    ~OpenHelpWindows() override { clearSingletonInstance(); }
    juce::OwnedArray<HtmlHelpWindow> windows;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(OpenHelpWindows)
};
JUCE_IMPLEMENT_SINGLETON(OpenHelpWindows)

juce::OwnedArray<HtmlHelpWindow>& openWindows()
{
    return OpenHelpWindows::getInstance()->windows;
}

bool isAddress(const juce::String& page)
{
    return page.startsWithIgnoreCase("http://") || page.startsWithIgnoreCase("https://") ||
           page.startsWithIgnoreCase("file://");
}

// A shipped page that is missing is written again from the program's copy; false,
// after a message, when the file is still not there.
bool ensureFile(const juce::File& file, const juce::String& title, const juce::String& what)
{
    if (file.existsAsFile())
        return true;
    juce::String reason;
    // An empty file means fileForPage refused the name; reinstalling cannot produce it, so the
    // message says "(no such page)".
    if (file != juce::File())
    {
        // The file may exist even though installing stopped at a later file, so its own presence
        // is checked before the error text is used.
        auto installed = HelpPages::installMissing();
        if (file.existsAsFile())
            return true;
        if (installed.failed())
            reason = "\n\n" + installed.getErrorMessage();
    }
    Dialogs::showMessage(
        DialogIcon::warning, title,
        "The " + what + " could not be found:\n\n" +
            (file == juce::File() ? juce::String("(no such page)") : file.getFullPathName()) +
            reason);
    return false;
}

// False, after a message naming what could not be shown, without a web engine.
bool canShow(const juce::String& address)
{
    if (HtmlHelpWindow::isWebEngineAvailable())
        return true;
    Dialogs::showMessage(DialogIcon::warning, "Help cannot be shown",
                         "Velmora shows help pages with WebKitGTK, which could not be loaded. "
                         "Please install the package libwebkit2gtk-4.0-dev, or open this page "
                         "in your web browser:\n\n" +
                             address);
    return false;
}

HtmlHelpWindow* openOrRaise(juce::Component* over, const juce::String& page, int width, int height,
                            const juce::String& title)
{
    auto address = HtmlHelpWindow::addressFor(page);
    if (!canShow(address))
        return nullptr;
    // The match is on the computed address, so asking for an open page again raises its window
    // instead of opening a second one.
    for (auto* window : openWindows())
        if (window->getAddress() == address)
        {
            window->toFront(true);
            return window;
        }
    return openWindows().add(std::make_unique<HtmlHelpWindow>(over, page, width, height, title));
}
} // namespace

HtmlHelpWindow::Browser::Browser() : juce::WebBrowserComponent(juce::WebBrowserComponent::Options{})
{
}

HtmlHelpWindow::HtmlHelpWindow(juce::Component* over, const juce::String& page, int width,
                               int height, const juce::String& title)
    : juce::DocumentWindow(title, juce::Colour(lightestColour), juce::DocumentWindow::allButtons,
                           true),
      address(addressFor(page))
{
    setResizable(true, false);
    // Not owned: the browser is a member, so the destructor detaches it before the members are
    // destroyed.
    setContentNonOwned(&browser, false);
    if (address.isNotEmpty())
        browser.goToURL(address);
    auto* centre = over != nullptr ? over->getTopLevelComponent() : nullptr;
    centreAroundComponent(centre, width, height);
    setVisible(true);
    toFront(true);
}

HtmlHelpWindow::~HtmlHelpWindow()
{
    clearContentComponent();
}

juce::String HtmlHelpWindow::addressFor(const juce::String& page)
{
    // A full address is used as given, except that each space becomes %20.
    if (isAddress(page))
        return page.replace(" ", "%20");
    auto file = HelpPages::fileForPage(page);
    if (file == juce::File())
        return {};
    // juce::URL escapes what the path needs, spaces as "%20".
    auto fragment = page.fromFirstOccurrenceOf("#", true, false);
    // The fragment keeps its "#", so "library.html#trees" gives the file's URL followed by
    // "#trees".
    return juce::URL(file).toString(false) + fragment.replace(" ", "%20");
}

HtmlHelpWindow* HtmlHelpWindow::showPage(juce::Component* over, const juce::String& page, int width,
                                         int height, const juce::String& title)
{
    // Full addresses skip the file check; only local page names are looked up and, when missing,
    // reinstalled.
    if (!isAddress(page) && !ensureFile(HelpPages::fileForPage(page), "Help page not found",
                                        "help page \"" + page + "\""))
        return nullptr;
    return openOrRaise(over, page, width, height, title);
}

HtmlHelpWindow* HtmlHelpWindow::showManual(juce::Component* over)
{
    auto manual = HelpPages::getManualFile();
    if (!ensureFile(manual, "User manual not found", "user manual"))
        return nullptr;
    return openOrRaise(over, juce::URL(manual).toString(false), 900, 700, "Velmora User Manual");
}

void HtmlHelpWindow::showModal(juce::Component* over, const juce::String& address, int width,
                               int height, const juce::String& title)
{
    if (!canShow(addressFor(address)))
        return;
    // Lives on this stack, not in the shared list; its close button only ends the modal loop, and
    // the window is destroyed when this returns.
    HtmlHelpWindow window(over, address, width, height, title);
    window.runModalLoop();
}

bool HtmlHelpWindow::isWebEngineAvailable()
{
    // While tests have installed a check, it answers every call and the libraries are never
    // probed.
    if (webEngineCheck())
        return webEngineCheck()();
#if JUCE_LINUX
    // The libraries JUCE's browser opens, by the names it opens them with. They
    // stay loaded: GTK does not survive being unloaded, and the browser wants
    // them anyway.
    static const bool available = dlopen("libgtk-3.so", RTLD_LAZY | RTLD_LOCAL) != nullptr &&
                                  dlopen("libwebkit2gtk-4.0.so", RTLD_LAZY | RTLD_LOCAL) != nullptr;
    // Worked out once per process; later calls repeat the first answer.
    return available;
#else
    return true;
#endif
}

std::function<bool()>& HtmlHelpWindow::webEngineCheck()
{
    static std::function<bool()> check;
    return check;
}

juce::Array<HtmlHelpWindow*> HtmlHelpWindow::getOpenWindows()
{
    juce::Array<HtmlHelpWindow*> windows;
    // Does not create the list, so before any window opened, or after shutdown, the result is
    // empty.
    if (auto* open = OpenHelpWindows::getInstanceWithoutCreating())
        for (auto* window : open->windows)
            windows.add(window);
    return windows;
}

void HtmlHelpWindow::closeAll()
{
    if (auto* open = OpenHelpWindows::getInstanceWithoutCreating())
        open->windows.clear();
}

void HtmlHelpWindow::closeButtonPressed()
{
    if (isCurrentlyModal())
    {
        exitModalState(0);
        return;
    }
    // Hidden at once and deleted on a later message, because deleting the window inside its own
    // callback would destroy the object mid-call.
    setVisible(false);
    // Turns null if closeAll deletes the window first, so the deferred removal never touches a
    // deleted window.
    juce::Component::SafePointer<HtmlHelpWindow> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            if (self != nullptr)
                if (auto* open = OpenHelpWindows::getInstanceWithoutCreating())
                    open->windows.removeObject(self.getComponent());
        });
}
