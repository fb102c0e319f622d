/*
 * Starts and stops the host application. initialise shows an optional splash image, registers the
 * audio formats, then creates the settings store, look and feel and command manager, and publishes
 * each through a global pointer before building the main window. If the window reports it did not
 * start up, it is dropped and the app quits with the window's exit status, before any command is
 * registered. The destructor clears the window and the globals; shutdown only closes the settings
 * files.
 */
#include "app/PluginHostApp.h"

#include "app/MainHostWindow.h"
#include "engine/GlimraPluginFormat.h"
#include "engine/InternalPluginFormat.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/AppGlobals.h"
#include "platform/SettingsFile.h"
#include "platform/SndfileAudioFormat.h"
#include "platform/SupportFolder.h"

#include <juce_gui_extra/juce_gui_extra.h>

juce::String getBuildVersion()
{
    // Built from its parts, the version reads "1.3.0".
    return juce::StringArray{"1", "3", "0"}.joinIntoString(".");
}

juce::String getAppDescription()
{
    return "Velmora V" + getBuildVersion();
}

PluginHostApp::PluginHostApp() = default;

PluginHostApp::~PluginHostApp()
{
    // The window goes before the look and feel it uses is unloaded, and each global is nulled so
    // that nothing reaches the owned objects once they are destroyed.
    mainWindow.reset();
    ::mainWindow = nullptr;
    unloadLookAndFeel();
    commandManager = nullptr;
    appProperties = nullptr;
}

void registerPluginFormats()
{
    audioFormatManager.addDefaultFormats();
    audioFormatManager.addFormat(new InternalPluginFormat());
    audioFormatManager.addFormat(new GlimraPluginFormat());
}

void PluginHostApp::initialise(const juce::String&)
{
    auto splashImage = juce::ImageCache::getFromFile(getSupportFolder().getChildFile("splash.png"));
    if (splashImage.isValid())
    {
        // The splash deletes itself once shown long enough.
        auto* splash = new juce::SplashScreen("Velmora", splashImage, false);
        // The second argument lets a click remove the splash before the 4000 ms are up.
        splash->deleteAfterDelay(juce::RelativeTime::milliseconds(4000), true);
    }

    SndfileAudioFormat::registerIn(formatManager);

    properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters(makeSettingsOptions());
    // The global is published only after the storage parameters are set.
    appProperties = properties.get();

    loadLookAndFeel();

    commands = std::make_unique<juce::ApplicationCommandManager>();
    commandManager = commands.get();

    registerPluginFormats();

    mainWindow.reset(); // any earlier window goes first
    mainWindow = std::make_unique<MainHostWindow>();
    ::mainWindow = mainWindow.get();

    // On this path command registration and the menu update are skipped.
    if (!mainWindow->isStartedUp())
    {
        // The database could not be used; its box has been shown. Leave without
        // writing anything, settings included.
        int status = mainWindow->getExitStatus();
        mainWindow.reset();
        ::mainWindow = nullptr;
        setApplicationReturnValue(status);
        quit();
        return;
    }

    commandManager->registerAllCommandsForTarget(mainWindow.get());
    mainWindow->menuItemsChanged();
}

void PluginHostApp::shutdown()
{
    // Null when initialise never reached the settings setup.
    if (appProperties != nullptr)
        appProperties->closeFiles();
}

void PluginHostApp::anotherInstanceStarted(const juce::String&)
{
    if (mainWindow != nullptr)
        mainWindow->toFront(true);
}
