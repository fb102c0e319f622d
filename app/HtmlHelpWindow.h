#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// A window that shows a help page, the manual or a web page (the release notes)
// in the system's web engine.
class HtmlHelpWindow : public juce::DocumentWindow
{
public:
    // page: a file name in the help folder (spaces allowed, "#part" allowed), a
    // full file:// address, or an http(s) address. Centred over `over`'s window.
    // Shows whatever it is given: the show functions below check first.
    HtmlHelpWindow(juce::Component* over, const juce::String& page, int width, int height,
                   const juce::String& title);
    ~HtmlHelpWindow() override;

    // The address a page name turns into.
    static juce::String addressFor(const juce::String& page);

    // Opens a help page or the manual in a window of its own that stays until its
    // close button is pressed (a page already open comes to the front). A local
    // page that is missing is written from the program's own copy first; if it is
    // still missing, a message says so and no window opens (null).
    static HtmlHelpWindow* showPage(juce::Component* over, const juce::String& page, int width,
                                    int height, const juce::String& title);
    static HtmlHelpWindow* showManual(juce::Component* over);
    // Shows a web page and returns when its window is closed; a message instead
    // when there is no web engine.
    static void showModal(juce::Component* over, const juce::String& address, int width, int height,
                          const juce::String& title);
    // The windows opened by showPage; closeAll deletes them (the main window
    // does, as it closes).
    static juce::Array<HtmlHelpWindow*> getOpenWindows();
    static void closeAll();

    // Whether the system's web engine can be loaded (on Linux, WebKitGTK). Without
    // it a help window would stay blank, so the show functions say so instead.
    static bool isWebEngineAvailable();
    // Tests pretend the engine is missing with this; empty: the real answer.
    static std::function<bool()>& webEngineCheck();

    const juce::String& getAddress() const { return address; }
    // The last page the engine finished loading; empty until then.
    juce::String getLoadedAddress() const { return browser.loaded; }
    juce::WebBrowserComponent& getBrowser() { return browser; }

    void closeButtonPressed() override;

private:
    struct Browser : public juce::WebBrowserComponent
    {
        Browser();
        void pageFinishedLoading(const juce::String& url) override
        {
            // The engine starts on an empty page of its own.
            if (url != "about:blank")
                loaded = url;
        }
        juce::String loaded;
    };

    juce::String address;
    Browser browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HtmlHelpWindow)
};
