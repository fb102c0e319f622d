/*
 * Tests the main window's start-up and shut-down through the shared WindowTest fixture. Start-up
 * must give the window its size, title and position, open a device when one exists, and raise its
 * dialogs in a fixed order. Closing must save the window's place and compact the store, and the
 * next start restores the place. An unreadable database stops start-up without writing anything,
 * and an unreadable settings file falls back to default values. Later tests check how the started
 * graph depends on the output device and on window focus.
 */
#include "StartedWindow.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/PluginWindow.h"

namespace
{
using MainHostWindowTest = WindowTest;
} // namespace

// Start-up must give a 900 by 700 window centred on the primary display's user area. There must be
// exactly two dialogs: the controller notice, then an info box with a single OK button.
TEST_F(MainHostWindowTest, OpensCentredWithItsTitleAndSaysOnceThatTheLibraryIsEmpty)
{
    ScopedDialogs dialogs;
    window = std::make_unique<MainHostWindow>();

    ASSERT_TRUE(window->isStartedUp());
    EXPECT_EQ(window->getName(), "Velmora V1.3.0");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getWidth(), 900);
    EXPECT_EQ(window->getHeight(), 700);
    EXPECT_EQ(window->getBounds().getCentre(),
              juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());
    EXPECT_TRUE(window->isResizable());
    EXPECT_EQ(window->getTitleBarHeight(), 20);
    // With no saved device state the default device is opened, where there is one
    // (the test script runs a JACK server for this).
    bool anyDevice = false;
    for (auto* type : window->getDeviceManager().getAvailableDeviceTypes())
    {
        // Device names are filled in only by a scan, so each type is scanned before it is asked. A
        // device is expected only when some type lists one.
        type->scanForDevices();
        anyDevice = anyDevice || !type->getDeviceNames(false).isEmpty();
    }
    if (anyDevice)
        EXPECT_NE(window->getDeviceManager().getCurrentAudioDevice(), nullptr);

    ASSERT_EQ(dialogs.titles(),
              juce::StringArray({"Searching for GLIMRA hardware...", "Track library is empty"}));
    EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::notice);
    auto& box = dialogs.requests()[1];
    EXPECT_EQ(box.icon, DialogIcon::info);
    EXPECT_EQ(box.text,
              "Drag your audio files into the library (or use 'Tracks > Import tracks...')");
    EXPECT_EQ(box.buttons, juce::StringArray({"OK"}));
    EXPECT_TRUE(getDatabaseFile().existsAsFile());
}

TEST_F(MainHostWindowTest, ClosingSavesThePlaceAndTheNextStartRestoresIt)
{
    {
        ScopedDialogs dialogs;
        window = std::make_unique<MainHostWindow>();
        window->setBounds(40, 60, 700, 500);
        // The insert and delete leave entries on the undo stack that closing the window must
        // empty.
        VmDatabase::getInstance()->execQuery(
            "INSERT INTO AudioFiles(Name,Path) VALUES('Song','Song.wav')");
        VmDatabase::getInstance()->execQuery("DELETE FROM AudioFiles WHERE Name='Nothing'");
        window.reset();
    }
    // The window's end closed the store: stacks emptied, file compacted.
    EXPECT_TRUE(VmDatabase::getInstance()->isClosed());
    // Closing the files writes the settings out so the file can be read back.
    properties.closeFiles();
    EXPECT_TRUE(settingsFile().loadFileAsString().contains("mainWindowPos"));

    ASSERT_TRUE(MainHostWindow::doDbOpen(getDatabaseFile()));
    EXPECT_EQ(VmDatabase::getInstance()->execQuery("SELECT COUNT(*) FROM UndoStack").getIntField(0),
              0);
    VmDatabase::getInstance()->closeDb();

    ScopedDialogs dialogs;
    window = std::make_unique<MainHostWindow>();
    // The new window must come back at the bounds set before closing.
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(40, 60, 700, 500));
    // The library has a track now: no box, only the notice while the controller loads.
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Searching for GLIMRA hardware..."}));
}

// A file that is not a database stops start-up with a single dialog. The window stays hidden, the
// file keeps its text, and no settings file is written.
TEST_F(MainHostWindowTest, AnUnusableLibraryStopsStartUpWithoutWritingAnything)
{
    getDatabaseFile().getParentDirectory().createDirectory();
    getDatabaseFile().replaceWithText("my set list, not a database");
    ScopedDialogs dialogs;
    window = std::make_unique<MainHostWindow>();
    EXPECT_FALSE(window->isStartedUp());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Invalid database file"}));
    window.reset();
    properties.closeFiles();
    EXPECT_EQ(getDatabaseFile().loadFileAsString(), "my set list, not a database");
    EXPECT_FALSE(settingsFile().exists());
}

TEST_F(MainHostWindowTest, SettingsAreReadIntoTheirGlobalsAndAnUnreadableFileMeansDefaults)
{
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText("\x01\x02 not a settings file <<<");
    // Unreadable settings leave every global at its default value.
    readSettingsIntoGlobals(*properties.getUserSettings());
    EXPECT_EQ(dcRequiredToStop, 1);
    EXPECT_FLOAT_EQ(fadeTime, 1.5f);
    EXPECT_EQ(largeFontSz, 20);
    EXPECT_EQ(memoFontSz, 28);
    EXPECT_EQ(startCC, 22);
    EXPECT_EQ(prevCC, 25);

    auto* settings = properties.getUserSettings();
    settings->setValue("fadeTime", 3.25);
    // A bare 0 would pick the XML overload and store an empty text.
    settings->setValue("dcRequiredToStop", juce::var(0));
    settings->setValue("largeFontSz", 24);
    settings->setValue("ccNext", 64);
    settings->saveIfNeeded();
    properties.closeFiles();

    // Values written and saved are read back into their globals. rewindCC was never written, so it
    // keeps its default of 23.
    readSettingsIntoGlobals(*properties.getUserSettings());
    EXPECT_FLOAT_EQ(fadeTime, 3.25f);
    EXPECT_EQ(dcRequiredToStop, 0);
    EXPECT_EQ(largeFontSz, 24);
    EXPECT_EQ(nextCC, 64);
    EXPECT_EQ(rewindCC, 23);
}

TEST_F(MainHostWindowTest, TheGraphsFilePlayerAsksTheWindowForTheOutputDevice)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    ASSERT_NE(filePlayer, nullptr);
    // With the device closed, loading a file must fail and ask for the audio preferences to be set
    // up.
    window->getDeviceManager().closeAudioDevice();
    ScopedDialogs dialogs;
    EXPECT_FALSE(filePlayer->loadFile("song.wav"));
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Audio preferences not set up"}));
}

TEST_F(MainHostWindowTest, AfterStartUpTheMainWindowHasTheKeyboardFocusNotTheControllersWindow)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    ASSERT_NE(pluginWindow, nullptr); // the controller's window opened during start-up
    // Start-up must leave the keyboard focus with the main window after the controller's window
    // has opened.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_FALSE(pluginWindow->isActiveWindow());
}
