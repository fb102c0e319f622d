/*
 * Drives the preferences window as a person would and checks what reaches the settings globals,
 * the saved settings file and the dialogs. Before each test the fixture installs a fresh
 * ApplicationProperties as the global appProperties, loads the look and feel and reads the
 * settings into the globals; SavedGlobals puts the globals back afterwards. Rows are found by
 * their label through a recursive search and typed into through the label's editor, and pump lets
 * the asynchronous value listeners run before anything is checked. storedOnDisk then reads the
 * file anew, so only saved values count. One test goes through the main window's command instead.
 */
#include "StartedWindow.h"
#include "app/PreferencesGeneral.h"
#include "app/PreferencesProperties.h"
#include "app/PreferencesWindow.h"
#include "look/GlimraLookAndFeel.h"

#include <array>

namespace
{
// The settings globals as a test found them, put back afterwards.
struct SavedGlobals
{
    // Members copy the globals when the object is built; as the fixture's first member it is built
    // before SetUp reads any settings and destroyed after the window and properties are gone.
    int dc = dcRequiredToStop;
    float fade = fadeTime;
    std::array<double, 5> fonts{smallFontSz, defFontSz, largeFontSz, memoFontSz, clockFontSz};
    std::array<int, 4> ccs{startCC, rewindCC, nextCC, prevCC};

    ~SavedGlobals()
    {
        dcRequiredToStop = dc;
        fadeTime = fade;
        smallFontSz = fonts[0], defFontSz = fonts[1], largeFontSz = fonts[2];
        memoFontSz = fonts[3], clockFontSz = fonts[4];
        startCC = ccs[0], rewindCC = ccs[1], nextCC = ccs[2], prevCC = ccs[3];
        // Loads the look and feel again once the font sizes are back.
        loadLookAndFeel();
    }
};

void pump()
{
    // Value listeners hear of changes asynchronously, and a written-back value
    // takes one more round.
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// Depth-first search for the first descendant of type Row with the given name; null when none
// matches.
template <typename Row> Row* findRow(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<Row*>(child); row != nullptr && row->getName() == name)
            return row;
        if (auto* inner = findRow<Row>(*child, name))
            return inner;
    }
    return nullptr;
}

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the support folder so each test starts without stored settings, which the
        // expected defaults rely on.
        getSupportFolder().deleteRecursively();
        properties.setStorageParameters(makeSettingsOptions());
        appProperties = &properties;
        loadLookAndFeel();
        readSettingsIntoGlobals(settings());
    }
    void TearDown() override
    {
        // The window holds the settings file it was given, so it goes before the files are closed.
        prefs.reset();
        properties.closeFiles();
        appProperties = nullptr;
    }

    juce::PropertiesFile& settings() { return *properties.getUserSettings(); }

    void open()
    {
        prefs = std::make_unique<PreferencesWindow>(devices, settings());
        prefs->setVisible(true);
    }

    // Throws instead of returning null, so a missing row fails the test with its name rather than
    // crashing.
    MyTextPropertyComponent& textRow(const juce::String& name)
    {
        auto* row = findRow<MyTextPropertyComponent>(prefs->getGeneral(), name);
        if (row == nullptr)
            throw std::runtime_error(("no row " + name).toStdString());
        return *row;
    }

    // Types into a row the way a person does: click, replace the text, leave.
    void type(const juce::String& rowName, const juce::String& text)
    {
        auto& label = textRow(rowName).getLabel();
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insertTextAtCaret(text);
        // false keeps the typed text, committing it as leaving the field does.
        label.hideEditor(false);
        pump();
    }

    // The settings file as the next start would read it.
    juce::String storedOnDisk(const juce::String& key)
    {
        // A separate PropertiesFile reads from disk, so only what was really saved counts;
        // "<absent>" marks a key that was never written.
        juce::PropertiesFile file(makeSettingsOptions());
        return file.getValue(key, "<absent>");
    }

    SavedGlobals savedGlobals;
    juce::ApplicationProperties properties;
    juce::AudioDeviceManager devices;
    std::unique_ptr<PreferencesWindow> prefs;
};
} // namespace

TEST_F(PreferencesTest, AFreshSettingsFileShowsTheDefaultsInFiveSections)
{
    open();
    EXPECT_EQ(prefs->getName(), "Preferences");
    EXPECT_EQ(prefs->getWidth(), 600);
    EXPECT_EQ(prefs->getHeight(), 500);
    EXPECT_EQ(prefs->getTitleBarHeight(), 20);
    EXPECT_EQ(prefs->getTabs().getTabNames(), juce::StringArray({"General", "Audio/MIDI Devices"}));
    EXPECT_EQ(prefs->getGeneral().getPanel().getSectionNames(),
              juce::StringArray({"Audio behaviour", "Auto updates", "Font Sizes",
                                 "MIDI CC Commands", "MIDI exporting"}));

    // Default text for each row; both toggles start on and read Enable.
    const std::pair<const char*, const char*> shown[] = {{"Audio fade time (on start/stop)", "1.5"},
                                                         {"Small (buttons, menus, tabs)", "16"},
                                                         {"Default (trees & timelines)", "16"},
                                                         {"Large (titles)", "20"},
                                                         {"Song memos", "28"},
                                                         {"Show clock", "28"},
                                                         {"Start/stop playback", "22"},
                                                         {"Rewind to start", "23"},
                                                         {"Next song", "24"},
                                                         {"Previous song", "25"},
                                                         {"Minimum gap between cues (ms)", "5"}};
    for (auto& [name, text] : shown)
        EXPECT_EQ(textRow(name).getText(), text) << name;
    for (auto* name : {"Two clicks required to stop audio", "Check for updates on start"})
    {
        auto* toggle = findRow<MyBooleanPropertyComponent>(prefs->getGeneral(), name);
        ASSERT_NE(toggle, nullptr) << name;
        EXPECT_TRUE(toggle->getButton().getToggleState()) << name;
        EXPECT_EQ(toggle->getButton().getButtonText(), "Enable");
    }
}

TEST_F(PreferencesTest, TypedSettingsAreClampedShownStoredAndSavedOrRefusedWhenNotANumber)
{
    // Each case types one value into a fresh window. Fade time is held within 0..10 s, the clock
    // font turns 0 into 6 and 99 into 72, and the gap stops at 100 ms; the clamped value is what
    // is shown and saved. CC and font rows refuse anything that is not a whole number: the field
    // keeps its old value, nothing is written and one "Not a number" dialog says so. CC 300 passes
    // unclamped and " 64 " is trimmed. "123456" is cut to "1234" by the field, which the limit
    // makes 100.
    struct Case
    {
        const char* row;
        const char* key;
        const char* typed;
        const char* shown;  // what the field shows afterwards
        const char* stored; // in the saved file; "<absent>" when refused
        std::function<double()> global;
        double expected;
    } cases[] = {
        {"Audio fade time (on start/stop)", "fadeTime", "15", "10", "10", [] { return fadeTime; },
         10},
        {"Audio fade time (on start/stop)", "fadeTime", "-1", "0", "0", [] { return fadeTime; }, 0},
        {"Audio fade time (on start/stop)", "fadeTime", "2.25", "2.25", "2.25",
         [] { return fadeTime; }, 2.25},
        // Fade time and gap take text that is not a number as 0: no fade, no gap.
        {"Audio fade time (on start/stop)", "fadeTime", "abc", "0", "0", [] { return fadeTime; },
         0},
        {"Minimum gap between cues (ms)", "exportMinGap", "x", "0", "0", nullptr, 0},
        {"Start/stop playback", "ccStart", "abc", "22", "<absent>", [] { return startCC; }, 22},
        {"Start/stop playback", "ccStart", "2.5", "22", "<absent>", [] { return startCC; }, 22},
        {"Start/stop playback", "ccStart", "", "22", "<absent>", [] { return startCC; }, 22},
        {"Next song", "ccNext", " 64 ", "64", "64", [] { return nextCC; }, 64},
        {"Previous song", "ccPrev", "300", "300", "300", [] { return prevCC; }, 300},
        {"Show clock", "clockFontSz", "0", "6", "6", [] { return clockFontSz; }, 6},
        {"Show clock", "clockFontSz", "99", "72", "72", [] { return clockFontSz; }, 72},
        {"Large (titles)", "largeFontSz", "x1", "20", "<absent>", [] { return largeFontSz; }, 20},
        {"Minimum gap between cues (ms)", "exportMinGap", "500", "100", "100", nullptr, 0},
        // Only four characters fit the field.
        {"Minimum gap between cues (ms)", "exportMinGap", "123456", "100", "100", nullptr, 0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.key) + " typed \"" + c.typed + "\"");
        // Removing the folder and closing the files clears the stored settings, and rereading them
        // resets the globals, so no case sees another's value.
        getSupportFolder().deleteRecursively();
        properties.closeFiles();
        readSettingsIntoGlobals(settings());
        open();
        ScopedDialogs dialogs;
        type(c.row, c.typed);

        EXPECT_EQ(textRow(c.row).getText(), c.shown);
        EXPECT_EQ(storedOnDisk(c.key), c.stored);
        if (c.global)
            EXPECT_DOUBLE_EQ(c.global(), c.expected);
        // A refused value writes nothing; those cases, and only those, must show exactly one
        // dialog.
        if (juce::String(c.stored) == "<absent>")
        {
            ASSERT_EQ(dialogs.titles(), juce::StringArray({"Not a number"}));
            EXPECT_TRUE(dialogs.requests()[0].text.contains("stays " + juce::String(c.shown)))
                << dialogs.requests()[0].text;
        }
        else
            EXPECT_TRUE(dialogs.requests().empty());
        prefs.reset();
    }
}

TEST_F(PreferencesTest, ASongMemoFontOf40TakesEffectAtOnceThroughANewLook)
{
    // Stands for any window on screen: it hears of the new look.
    struct Watcher : juce::Component
    {
        int looks = 0;
        void lookAndFeelChanged() override { ++looks; }
    } watcher;
    watcher.addToDesktop(0);
    open();
    type("Song memos", "40");
    EXPECT_EQ(memoFontSz, 40);
    EXPECT_EQ(storedOnDisk("memoFontSz"), "40");
    // Typing 40 swaps in a new default look at once, which every desktop component hears about,
    // and the Glimra look is the default afterwards.
    EXPECT_GT(watcher.looks, 0);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(),
              static_cast<juce::LookAndFeel*>(getGlimraLookAndFeel()));
    // The window lives on through the change of look.
    EXPECT_EQ(textRow("Song memos").getText(), "40");
}

TEST_F(PreferencesTest, ClickingTheStopToggleNeedsOneClickToStopFromThenOn)
{
    open();
    auto* toggle = findRow<MyBooleanPropertyComponent>(prefs->getGeneral(),
                                                       "Two clicks required to stop audio");
    ASSERT_NE(toggle, nullptr);
    // The stop toggle starts on; one click sets dcRequiredToStop to 0 and saves it, while the
    // untouched updates key stays unwritten until its own toggle is clicked.
    toggle->getButton().triggerClick();
    pump();
    EXPECT_EQ(dcRequiredToStop, 0);
    EXPECT_EQ(storedOnDisk("dcRequiredToStop"), "0");
    EXPECT_EQ(storedOnDisk("checkforNewReleases"), "<absent>");

    auto* updates =
        findRow<MyBooleanPropertyComponent>(prefs->getGeneral(), "Check for updates on start");
    ASSERT_NE(updates, nullptr);
    updates->getButton().triggerClick();
    pump();
    EXPECT_EQ(storedOnDisk("checkforNewReleases"), "0");
}

TEST_F(PreferencesTest, AHandEditedSettingsFileMeetsTheSameLimitsAtStartUp)
{
    // Start-up applies the same limits to a file edited by hand. Out-of-range values are clamped
    // as when typed; values that are not a finite number or do not fit an int fall back to the
    // defaults (1.5 s fade, font 16, CC 22 or 23). A negative CC is kept as it is, and
    // dcRequiredToStop reads both "7" and "no" as 1.
    struct Case
    {
        const char* key;
        const char* written;
        std::function<double()> global;
        double expected;
    } cases[] = {
        {"fadeTime", "15", [] { return fadeTime; }, 10},
        {"fadeTime", "-1", [] { return fadeTime; }, 0},
        {"fadeTime", "nan", [] { return fadeTime; }, 1.5},
        {"fadeTime", "1e999", [] { return fadeTime; }, 1.5},
        {"memoFontSz", "0", [] { return memoFontSz; }, 6},
        {"memoFontSz", "500", [] { return memoFontSz; }, 72},
        {"defFontSz", "big", [] { return defFontSz; }, 16},
        {"ccStart", "abc", [] { return startCC; }, 22},
        {"ccStart", "", [] { return startCC; }, 22},
        {"ccRewind", "99999999999", [] { return rewindCC; }, 23},
        {"ccNext", "-3", [] { return nextCC; }, -3},
        {"dcRequiredToStop", "7", [] { return dcRequiredToStop; }, 1},
        {"dcRequiredToStop", "no", [] { return dcRequiredToStop; }, 1},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.key) + " = \"" + c.written + "\"");
        settings().clear();
        settings().setValue(c.key, c.written);
        readSettingsIntoGlobals(settings());
        EXPECT_DOUBLE_EQ(c.global(), c.expected);
    }

    // The preferences window shows what start-up made of the file.
    settings().clear();
    settings().setValue("fadeTime", "15");
    settings().setValue("clockFontSz", "1");
    readSettingsIntoGlobals(settings());
    open();
    // 15 is shown as 10 and 1 as 6, the values start-up kept.
    EXPECT_EQ(textRow("Audio fade time (on start/stop)").getText(), "10");
    EXPECT_EQ(textRow("Show clock").getText(), "6");
}

using PreferencesWindowTest = WindowTest;

TEST_F(PreferencesWindowTest, TheCommandOpensTheModalWindowAndClosingStoresTheChosenDevice)
{
    SavedGlobals savedGlobals;
    start();
    ASSERT_TRUE(window->isStartedUp());
    commands.registerAllCommandsForTarget(window.get());

    bool sawWindow = false;
    juce::Rectangle<int> bounds;
    // The callback is queued before perform because perform runs the window modally; the message
    // loop inside it runs the callback while the window is up.
    juce::MessageManager::callAsync(
        [&]
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            auto* prefsWindow = dynamic_cast<PreferencesWindow*>(modal);
            if (prefsWindow == nullptr)
                return;
            sawWindow = true;
            bounds = prefsWindow->getBounds();
            // What the device selector does when a person picks a device.
            auto& devices = window->getDeviceManager();
            auto setup = devices.getAudioDeviceSetup();
            // true treats the setup as the chosen device, as the selector does.
            devices.setAudioDeviceSetup(setup, true);
            prefsWindow->closeButtonPressed();
        });
    ScopedDialogs dialogs;
    EXPECT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30004)));
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(bounds.getWidth(), 600);
    EXPECT_EQ(bounds.getHeight(), 500);
    // The window is centred on the main window and opens no dialog.
    EXPECT_EQ(bounds.getCentre(), window->getBounds().getCentre());
    EXPECT_TRUE(dialogs.requests().empty());

    // Closing stores the device state in the settings file; this is checked only when the manager
    // has state to save.
    juce::PropertiesFile stored(makeSettingsOptions());
    if (window->getDeviceManager().createStateXml() != nullptr)
        EXPECT_NE(stored.getXmlValue("audioDeviceState"), nullptr);
}

TEST_F(PreferencesTest, BothTabsAreDrawnForAPersonToLookAt)
{
    // Opens a default device with no inputs and two outputs before the window is built.
    devices.initialise(0, 2, nullptr, true);
    open();
    auto folder = screenshotFolder();
    const std::pair<int, const char*> tabs[] = {{0, "preferences-general"},
                                                {1, "preferences-devices"}};
    for (auto& [index, name] : tabs)
    {
        prefs->getTabs().setCurrentTabIndex(index);
        pump();
        auto image = prefs->createComponentSnapshot(prefs->getLocalBounds(), true, 1.0f);
        auto file = folder.getChildFile(juce::String(name) + ".png");
        // FileOutputStream appends to an existing file, so any old image is deleted first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    prefs.reset();
    devices.closeAudioDevice();
}

TEST_F(PreferencesTest, ASettingsFileThatCannotBeWrittenIsReportedNotPassedOverInSilence)
{
    // A folder where the settings file belongs: nothing can be saved there.
    properties.closeFiles();
    auto file = makeSettingsOptions().getDefaultFile();
    ASSERT_TRUE(file.createDirectory());
    ASSERT_TRUE(file.getChildFile("keep").replaceWithText("x"));
    open();
    ScopedDialogs dialogs;
    // The typed value still takes effect in the global, and exactly one dialog names the path that
    // could not be written.
    type("Audio fade time (on start/stop)", "3");
    EXPECT_FLOAT_EQ(fadeTime, 3.0f); // holds until the program ends
    ASSERT_EQ(dialogs.titles(), juce::StringArray({"Settings not saved"}));
    EXPECT_TRUE(dialogs.requests()[0].text.contains(file.getFullPathName()));
    prefs.reset();
    properties.closeFiles();
    // Removing the folder lets later tests write their settings file again.
    file.deleteRecursively();
}
