/*
 * The main window brings the program up, takes it down and routes its menus, keys and MIDI. The
 * constructor runs its steps in order: settings, database, audio devices, content panels, the
 * controller plugin, remote control, MIDI input and the menu bar. A failed step calls endProcess
 * and returns early, and the destructor copes with whatever was already built. Menus, shortcuts,
 * enablement and ticks all come from one static command table, which getMenuForIndex,
 * getCommandInfo and perform search by id. Page switching and view clearing act on shared view
 * pointers, and any of them may be null.
 */
#include "app/MainHostWindow.h"

#include "app/HelpPages.h"
#include "app/HorPanel.h"
#include "app/HtmlHelpWindow.h"
#include "app/LibraryBackup.h"
#include "app/MidiExport.h"
#include "app/PluginHostApp.h"
#include "app/PreferencesWindow.h"
#include "app/RemoteControl.h"
#include "app/UpdateCheck.h"
#include "app/VertPanel.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "data/ThingModel.h"
#include "data/VmDatabase.h"
#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/FilterGraph.h"
#include "engine/GlimraPluginAbi.h"
#include "engine/GlimraPluginInstance.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PluginWindow.h"
#include "grapheditor/GraphDocumentComponent.h"
#include "library/LibraryPanel.h"
#include "library/LightShowList.h"
#include "midichunks/MidiEventsWindow.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/SupportFolder.h"
#include "show/SetPlayer.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const glimraWebAddress = "https://kestrova.example/glimra";
const char* const glimraDownloadAddress = "https://kestrova.example/download";

// The lighting controller's path, and the footswitch callbacks handed to it
// (RemoteControl's, safe on the controller's own threads).
juce::String vstPath;
// Static storage, so the table handed to setHostCallbacks stays valid for as long as the
// controller may call through it.
GlimraHostApi ourApi{};

juce::String invalidDatabaseText(const juce::String& path)
{
    return path +
           "\n\nThere is a problem with the Velmora database file. Please restore from a "
           "backup, or contact " +
           supportContactAddress + " for assistance.";
}
} // namespace

MainHostWindow::MainHostWindow()
    : DocumentWindow(getAppDescription(), juce::Colours::lightgrey, DocumentWindow::allButtons,
                     true)
{
    isClosing = false;
    addKeyListener(this);

    // Settings are copied into the globals before the database or any view reads them.
    if (appProperties != nullptr)
        if (auto* settings = appProperties->getUserSettings())
            readSettingsIntoGlobals(*settings);

    // On failure the constructor stops here: no devices, content or menu bar exist, and endProcess
    // has cleared startedUp, so the destructor saves no window position.
    if (!doDbOpen(getDatabaseFile()))
    {
        endProcess(1); // the application quits; nothing else is brought up
        return;
    }

    std::unique_ptr<juce::XmlElement> savedAudioState;
    if (appProperties != nullptr)
        savedAudioState = appProperties->getUserSettings()->getXmlValue("audioDeviceState");
    // Asks for up to 256 input and 256 output channels; the saved state picks the devices, and
    // true falls back to the default device. Any error text is kept in deviceError.
    deviceError = deviceManager.initialise(256, 256, savedAudioState.get(), true);
    savedAudioState.reset();

    setResizable(true, false);
    setResizeLimits(500, 400, 10000, 10000);
    centreWithSize(900, 700);
    setTitleBarHeight(20);

    // setContentOwned gives the panel to the window; the raw pointer is only for access and is set
    // to null wherever the content is cleared.
    vertPanel = new VertPanel(deviceManager);
    setContentOwned(vertPanel, false);
    // The file player asks for the device only while the window lives; the window
    // deletes the graph (and the player) with its content.
    if (filePlayer != nullptr)
        filePlayer->setOutputDeviceSource([this] { return deviceManager.getCurrentAudioDevice(); });

    if (appProperties != nullptr)
    {
        auto pos = appProperties->getUserSettings()->getValue("mainWindowPos");
        if (pos.isNotEmpty())
            restoreWindowStateFromString(pos);
    }
    setVisible(true);
    toFront(true);
    // Runs the message loop for 10 ms so the window appears before the slower steps below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

    InternalPluginFormat().getAllTypes(internalTypes);
    // Any change to the known plugin list rebuilds the menus through changeListenerCallback.
    knownPluginList.addChangeListener(this);
    if (commandManager != nullptr)
        addKeyListener(commandManager->getKeyMappings());

    // A failed initGraph has already recorded the exit status, and startedUp stays false.
    if (!initGraph())
        return; // the application quits with the status initGraph set

    // The stage counts as live only while the show player holds a show, that is while shownShowId
    // is above zero.
    remote = std::make_unique<RemoteControl>(
        RemoteControl::makeLiveStage([this] { return shownShowId > 0; }));
    // Every 20 ms the timer lets the remote control do its periodic work.
    startTimer(20);
    // An empty identifier: every enabled input, also one enabled later in the
    // preferences, without registering again.
    deviceManager.addMidiInputDeviceCallback({}, this);
    // Recorded so that stopRemoteControl removes the MIDI callback once and only if it was added.
    listensToMidi = true;
    installMenuBar();
    // From here on, the destructor saves the window position.
    startedUp = true;
    // The help pages and manual go into the support folder where missing; a page
    // that cannot be written is reported when it is opened.
    HelpPages::installMissing();

    if (VmDatabase::getInstance()->getAudioFiles().empty())
        Dialogs::showMessage(DialogIcon::info, "Track library is empty",
                             "Drag your audio files into the library (or use 'Tracks > Import "
                             "tracks...')",
                             "OK");

    menuItemsChanged();
    switchToWindow(lightShowListPanel, -1);
    // A missing setting reads as 1, so the silent check runs unless the user turned it off.
    if (appProperties != nullptr &&
        appProperties->getUserSettings()->getIntValue("checkforNewReleases", 1) == 1)
        doUpgrade(true);
    // The controller's window opened over this one while the graph came up: once
    // it has appeared, it goes behind, so the keys reach the main window at once.
    if (pluginWindow != nullptr)
    {
        // Gives the controller's window 50 ms of messages to appear; pluginWindow is tested again
        // because messages ran in between.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        if (pluginWindow != nullptr)
            pluginWindow->toBehind(this);
    }
    toFront(true);
}

MainHostWindow::~MainHostWindow()
{
    // Input stops first, so no key or MIDI message reaches views that are being torn down.
    stopRemoteControl();
    // From here keyPressed and timerCallback return at once.
    isClosing = true;
    stopTimer();
    // The silent update check goes before the database and the content it might report to.
    silentUpdateCheck.reset();
    HtmlHelpWindow::closeAll();

    VmDatabase::getInstance()->closeDb();

    if (startedUp && appProperties != nullptr)
    {
        auto* settings = appProperties->getUserSettings(); // reopened after shutdown closed it
        settings->setValue("mainWindowPos", getWindowStateAsString());
        settings->saveIfNeeded();
    }

    // The menu bar goes before the content, so no menu is drawn from a window whose panels are
    // gone.
    removeMenuBar();
    knownPluginList.removeChangeListener(this);
    removeKeyListener(this);
    if (commandManager != nullptr)
        removeKeyListener(commandManager->getKeyMappings());
    clearContentComponent();
    // The content deleted the panel, so getGraphDocument returns null after this.
    vertPanel = nullptr;
}

void MainHostWindow::doUpgrade(bool silent)
{
    // A silent check is kept in silentUpdateCheck so the destructor can drop it; a check the user
    // asked for goes through UpdateCheck::checkNow.
    if (silent)
        silentUpdateCheck = std::make_unique<UpdateCheck>();
    else
        UpdateCheck::checkNow(false);
}

void MainHostWindow::doOpenManual()
{
    HtmlHelpWindow::showManual(this);
}

bool MainHostWindow::doDbOpen(const juce::File& file)
{
    auto* db = VmDatabase::getInstance();
    auto path = file.getFullPathName();

    // Only created and opened lead to a usable database; every other result shows its own message
    // and fails. cannotOpen breaks to the general message after the switch.
    switch (db->openDbFile(file))
    {
    case DbFileResult::created:
        db->makeReadyForUse();
        return true;

    case DbFileResult::opened:
        // An opened file must first pass the schema check, which closes the database itself on any
        // failure.
        if (!checkAndUpgradeDbSchema(path))
            return false;
        if (db->isClosed())
            db->makeReadyForUse();
        return true;

    case DbFileResult::notADatabase:
    case DbFileResult::damaged:
        Dialogs::showMessage(DialogIcon::none, "Invalid database file", invalidDatabaseText(path));
        return false;

    case DbFileResult::readOnly:
        Dialogs::showMessage(DialogIcon::none, "Database file is read-only",
                             path + "\n\nVelmora needs to write to its database file. Please make "
                                    "the file writable, or restore from a backup.");
        return false;

    case DbFileResult::unreachable:
        // The message names the link's target, because the database file is a link whose target
        // cannot be reached.
        Dialogs::showMessage(DialogIcon::none, "Database file cannot be reached",
                             path + "\n\nThe Velmora database file is a link to\n\n" +
                                 file.getLinkedTarget().getFullPathName() +
                                 "\n\nwhich cannot be reached. If it is on a disk that is not "
                                 "connected, please connect it and start Velmora again.");
        return false;

    case DbFileResult::cannotOpen:
        break;
    }
    Dialogs::showMessage(DialogIcon::none, "Cannot open database file",
                         path +
                             "\n\nVelmora could not open or create its database file. Please "
                             "check that its folder exists and can be written, or contact " +
                             supportContactAddress + " for assistance.");
    return false;
}

bool MainHostWindow::checkAndUpgradeDbSchema(const juce::String& path)
{
    auto* db = VmDatabase::getInstance();

    // Stays -1 when the SchemaVersion row is missing, appears more than once or cannot be parsed.
    int version = -1;
    auto rows = ThingModel(0).getThings("SchemaVersion");
    if (rows.size() == 1)
    {
        int thingId = 0, value = 0;
        // A row reads "id|value": "7|3" gives version 3, and only the second number is used.
        if (std::sscanf(rows[0].toRawUTF8(), "%d|%d", &thingId, &value) == 2)
            version = value;
    }

    if (version == -1)
    {
        Dialogs::showMessage(DialogIcon::none, "Invalid database file", invalidDatabaseText(path));
        db->closeDb();
        return false;
    }
    // Version 4 and above are refused without any change to the file, and the message asks for a
    // newer program.
    if (version >= 4)
    {
        Dialogs::showMessage(DialogIcon::none, "Incompatible database file",
                             path + "\n\nPlease upgrade to the latest version of Velmora, or "
                                    "restore from a backup database.");
        db->closeDb();
        return false;
    }
    // 3 is the version this code works with; any lower version goes on to the upgrade offer.
    if (version == 3)
        return true;

    bool upgrade = Dialogs::askOkCancel(
        DialogIcon::none, "Upgrade database",
        "Do you want to upgrade your Velmora database to work with this newer version of "
        "software?\n\nNote: Please backup the database before upgrading (using File > "
        "Backup).\nOnce upgraded, the database will not load into older versions of Velmora.",
        "Upgrade Database", "Cancel");
    // Declining and a failed upgrade both close the database, and the start fails.
    if (!upgrade || !db->upgradeDb(path, version))
    {
        db->closeDb();
        return false;
    }

    // After the upgrade the file is opened again, and only a plain opened result lets it be made
    // ready.
    if (db->openDbFile(juce::File(path)) != DbFileResult::opened)
    {
        db->closeDb();
        return false;
    }
    db->makeReadyForUse();
    return true;
}

void MainHostWindow::endProcess(int status)
{
    // Only records the status and stops the destructor from saving settings; quitting is left to
    // the caller's early return.
    exitStatus = status;
    startedUp = false;
}

juce::File MainHostWindow::findGlimraPlugin()
{
#if JUCE_MAC
    return juce::File("/Library/Audio/Plug-Ins/VST/Tarnwell/GLIMRA.vst");
#else
    // Outside macOS the environment variable wins, with a relative value resolved against the
    // working directory. Next comes the user's plugin folder, then a file beside the executable.
    auto chosen = juce::SystemStats::getEnvironmentVariable("VELMORA_GLIMRA_PLUGIN", {});
    if (chosen.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile(chosen);
    auto installed = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                         .getChildFile(".vst/Tarnwell/GLIMRA.so");
    if (installed.existsAsFile())
        return installed;
    // The stand-in controller built with the program.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getSiblingFile("GLIMRA.so");
#endif
}

bool MainHostWindow::initGraph()
{
    vstPath = findGlimraPlugin().getFullPathName();
    // exists() also accepts a folder, which a plugin bundle is.
    if (!juce::File(vstPath).exists())
    {
        Dialogs::showMessage(
            DialogIcon::warning, "[#1001] Velmora requires GLIMRA",
            juce::String("Please install GLIMRA 1.3.0 or better (available from ") +
                glimraWebAddress + ") then restart Velmora");
        endProcess(1);
        return false;
    }

    // Loading can take seconds while the controller looks for its hardware.
    auto searching =
        Dialogs::showNotice(DialogIcon::info, "Searching for GLIMRA hardware...",
                            "If no hardware is connected, please wait a few seconds more.");
    // Runs messages for 500 ms so the notice is drawn before the scan blocks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);

    typesFound.clear();
    // Scans just this one file; typesFound receives the types it describes.
    knownPluginList.scanAndAddFile(vstPath, false, typesFound, formatToUse);

    juce::AudioPluginInstance* instance = nullptr;
    if (!typesFound.isEmpty())
        instance = dynamic_cast<juce::AudioPluginInstance*>(
            getGraphDocument()->createNewPlugin(typesFound[0], 200, 200));
    if (instance == nullptr)
    {
        // The notice is dismissed before each error so it does not stay up behind the message.
        searching.reset();
        Dialogs::showMessage(DialogIcon::warning, "[#1005] Error while initialising GLIMRA",
                             "Please reinstall Velmora and restart.");
        // Status 0 here, while a missing plugin ended with 1.
        endProcess(0);
        return false;
    }

    // The controller's function table travels in the user field of its effect record.
    auto* loaded = dynamic_cast<GlimraPluginInstance*>(instance);
    auto* effect = loaded != nullptr ? loaded->getEffect() : nullptr;
    // A wrong wrapper type, a null effect or a null user field all end as the old-version message.
    glimraApi = effect != nullptr ? static_cast<GlimraApi*>(effect->user) : nullptr;
    if (glimraApi == nullptr)
    {
        searching.reset();
        Dialogs::showMessage(DialogIcon::warning,
                             "[#1006] Looks like you have an old version of GLIMRA!",
                             juce::String("Please install the latest GLIMRA release (from ") +
                                 glimraDownloadAddress + ") and restart Velmora");
        endProcess(0);
        return false;
    }

    // Filled before it is registered, so the controller never sees empty callbacks.
    ourApi.footswitchNext = RemoteControl::glimraFswNext;
    ourApi.footswitchPrev = RemoteControl::glimraFswPrev;
    glimraApi->setHostCallbacks(&ourApi);

    // pluginWindow is still null here, so this opens the controller's window rather than closing
    // it.
    doViewPlugin();

    // The program's own wiring is no edit of the user's: the document stays unchanged.
    auto& graph = getGraphDocument()->getGraph();
    graph.ensureStandardWiring();
    graph.setChangedFlag(false);

    searching.reset();
    return true;
}

void MainHostWindow::doViewPlugin()
{
    // As a toggle, closing shuts every plugin window, not only this one.
    if (pluginWindow != nullptr)
    {
        PluginWindow::closeAllCurrentlyOpenWindows();
        pluginWindow = nullptr;
        return;
    }
    auto* graphDocument = getGraphDocument();
    if (graphDocument == nullptr)
        return;
    // Opens the window for the graph node with id 5; a null result leaves pluginWindow null, so
    // the next call tries to open it again.
    pluginWindow = PluginWindow::getWindowFor(
        graphDocument->getGraph().getNodeForId(FilterGraph::NodeID(5)), false);
    if (pluginWindow != nullptr)
        pluginWindow->toFront(true);
}

void MainHostWindow::changeListenerCallback(juce::ChangeBroadcaster*)
{
    menuItemsChanged();
}

void MainHostWindow::stopRemoteControl()
{
    // Removing the callback waits for a message being delivered to finish.
    if (listensToMidi)
        deviceManager.removeMidiInputDeviceCallback({}, this);
    // Cleared in every case, so a second call, from the destructor after closeButtonPressed,
    // removes nothing twice.
    listensToMidi = false;
    // The remote control goes only after MIDI delivery to this window has stopped.
    remote.reset();
}

void MainHostWindow::closeButtonPressed()
{
    stopRemoteControl();
    isClosing = true;
    // The content is deleted now, while the window itself waits for the application's quit.
    clearContentComponent();
    vertPanel = nullptr;
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

GraphDocumentComponent* MainHostWindow::getGraphDocument() const
{
    return vertPanel != nullptr ? vertPanel->getHorPanel()->getGraphDocument() : nullptr;
}

namespace
{
// Counts page switches: loading a page can itself switch (the show player
// resets the display when its first song's audio is missing and not found).
int pageSwitches = 0;
} // namespace

void MainHostWindow::switchToWindow(int panel, int id)
{
    // Counted first, so a nested switch made while loadSet runs changes the count.
    ++pageSwitches;
    // All pages are hidden first, so after this at most one is visible.
    for (juce::Component* page : {(juce::Component*)songEditor, (juce::Component*)lightShowList,
                                  (juce::Component*)setPlayer})
        if (page != nullptr)
            page->setVisible(false);
    // Once the content is gone, the pages stay hidden and nothing is shown.
    if (vertPanel == nullptr)
        return;

    juce::Component* shown = nullptr;
    // The show player's summary look of the timeline stays with the show player.
    if ((panel == lightShowListPanel || panel == songEditorPanel) && timeline != nullptr)
        timeline->summaryDisplay(false);
    switch (panel)
    {
    case lightShowListPanel:
        vertPanel->setShowTimeline(true);
        if (timeline != nullptr)
            timeline->summaryDisplay(false);
        shown = lightShowList;
        break;
    case songEditorPanel:
        vertPanel->setShowTimeline(true);
        if (timeline != nullptr)
            timeline->summaryDisplay(false);
        if (songEditor != nullptr)
            songEditor->loadLightshow(id);
        shown = songEditor;
        break;
    case setPlayerPanel:
        // Negative ids count as 0, no show, which keeps the remote control's live-stage test
        // false.
        shownShowId = juce::jmax(0, id);
        // The show player takes the timeline into its own layout when it is shown.
        vertPanel->setShowTimeline(false);
        if (setPlayer != nullptr)
        {
            // If loadSet resets the display, which switches to the lightshow list, the count moves
            // on and this call returns without covering that page with the show player.
            const int switchesBefore = pageSwitches;
            setPlayer->loadSet(id);
            if (pageSwitches != switchesBefore)
                return; // the page shown meanwhile stays
        }
        shown = setPlayer;
        break;
    default:
        // For an unknown panel, every page stays hidden.
        return;
    }
    if (shown != nullptr)
    {
        shown->setVisible(true);
        shown->toFront(false);
    }
}

void MainHostWindow::resetDisplay(bool showTracks)
{
    // Through resetDisplay the library is always refreshed.
    clearViews(showTracks, true);
}

void MainHostWindow::clearViews(bool showTracks, bool refreshLibrary)
{
    // Nothing a view held may outlive the library it came from: an editor still
    // holding a lightshow id would export or edit a record of another library.
    if (songEditor != nullptr)
        songEditor->loadLightshow(0);
    shownShowId = 0;
    if (filePlayer != nullptr)
        filePlayer->loadFile({});
    if (refreshLibrary && library != nullptr)
        library->doRefresh();
    if (lightShowList != nullptr)
        lightShowList->clear();
    if (timeline != nullptr)
    {
        timeline->unloadAudioFile();
        timeline->unloadLightShow();
    }
    // A reset back to the tracks may follow a new library: the show is let go.
    if (setPlayer != nullptr)
        showTracks ? setPlayer->clear() : setPlayer->refresh();
    if (showTracks)
    {
        if (library != nullptr)
            library->setCurrentTabIndex(0, true);
        switchToWindow(lightShowListPanel, -1);
    }
}

void MainHostWindow::refreshViewsFromDb()
{
    if (library != nullptr)
        library->doRefresh();
    if (timeline != nullptr)
        timeline->refresh();
    if (lightShowList != nullptr)
        lightShowList->syncWithDb();
    if (songEditor != nullptr)
        songEditor->syncWithDb();
    if (setPlayer != nullptr)
        setPlayer->refresh();
}

void MainHostWindow::doUndo()
{
    // After a successful undo, every view rereads the database.
    if (VmDatabase::getInstance()->undo())
    {
        refreshViewsFromDb();
        return;
    }
    if (!VmDatabase::getInstance()->undoRedoFailed())
        Dialogs::showMessage(DialogIcon::info, "Nothing to undo!", {}, "OK");
}

void MainHostWindow::doRedo()
{
    if (VmDatabase::getInstance()->redo())
    {
        refreshViewsFromDb();
        return;
    }
    if (!VmDatabase::getInstance()->undoRedoFailed())
        Dialogs::showMessage(DialogIcon::info, "Nothing to redo!", {}, "OK");
}

void MainHostWindow::doViewChunks()
{
    MidiEventsWindow::showModal(this);
}

void MainHostWindow::showPrefs()
{
    if (appProperties == nullptr)
        return;
    auto& settings = *appProperties->getUserSettings();
    {
        // The preferences window lives only in this block, so it is destroyed before the device
        // state is stored.
        PreferencesWindow prefs(deviceManager, settings);
        prefs.centreAroundComponent(this, 600, 500);
        prefs.setVisible(true);
        prefs.runModalLoop();
    }
    // A failed save only warns; the chosen devices stay in use for this session.
    if (!PreferencesWindow::storeDeviceState(deviceManager, settings))
        Dialogs::showMessage(DialogIcon::warning, "Settings not saved",
                             "The settings file " + settings.getFile().getFullPathName() +
                                 " could not be written; the chosen devices will not be "
                                 "remembered.");
}

juce::StringArray MainHostWindow::getMenuBarNames()
{
    // The order matches the Menu enum below: File is index 0 and Help is 5, and getMenuForIndex
    // compares that index with each command's menu.
    return {"File", "Edit", "Tracks", "Shows", "View", "Help"};
}

const std::vector<WindowCommand>& MainHostWindow::getCommandTable()
{
    enum Menu
    {
        // -1 matches no top-level index, so open and save have shortcuts but no menu item.
        noMenu = -1,
        fileMenu,
        editMenu,
        tracksMenu,
        showsMenu,
        viewMenu,
        helpMenu
    };
    // commandModifier is Cmd on macOS and Ctrl elsewhere, while ctrlModifier is Ctrl everywhere,
    // so undo and redo use Ctrl even on macOS.
    const int cmd = juce::ModifierKeys::commandModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    // A command whose work is not built yet has no handler: it stays in its menu,
    // disabled. Building it means giving it a handler here.
    constexpr auto notBuilt = nullptr;
    constexpr auto neverTicked = nullptr;

    using namespace CommandIDs;
    using W = MainHostWindow;
    // Built once, on the first call. The lambdas capture nothing: they reach the window through
    // their argument and the views through the shared pointers.
    static const std::vector<WindowCommand> table{
        {open, "Open...", "Opens a filter graph file", 'O', cmd, noMenu, 0, false,
         [](W& w) { w.doOpenGraph(); }, neverTicked},
        {save, "Save", "Saves the current graph to a file", 'S', cmd, noMenu, 0, false,
         [](W& w) { w.doSaveGraph(); }, neverTicked},
        {undo, "Undo", "Undo the most recent edit", 'Z', ctrl, editMenu, 0, false,
         [](W& w) { w.doUndo(); }, neverTicked},
        {redo, "Redo", "Reverts the most recent undo", 'Y', ctrl, editMenu, 1, false,
         [](W& w) { w.doRedo(); }, neverTicked},
        {importTracks, "Import tracks...", "Imports audio files into the program", 'I', cmd,
         tracksMenu, 0, false, [](W& w) { w.doFileImport(); }, neverTicked},
        {lyricsImport, "Lyrics quick import...",
         "Quick import of text lyrics into the current lightshow", 'L', cmd, tracksMenu, 1, false,
         [](W&)
         {
             // The extra predicate below enables this item only while the song editor shows its
             // editing view.
             if (songEditor != nullptr)
                 songEditor->doImportLyrics();
         },
         neverTicked,
         [](const W&) { return songEditor != nullptr && songEditor->isEditingShown(); }},
        {exitProgram, "Exit", "", 'X', cmd, fileMenu, 4, true, [](W& w) { w.closeButtonPressed(); },
         neverTicked},
        {followPlayback, "Follow playback...", "Timeline follows the playback position", 'F', 0,
         viewMenu, 2, true,
         [](W& w)
         {
             if (timeline != nullptr)
                 timeline->toggleFollowing();
             // Refreshing the menus updates the tick that shows whether the timeline follows
             // playback.
             w.menuItemsChanged();
         },
         [](const W&) { return timeline != nullptr && timeline->getFollowing(); }},
        {showPluginWindow, "GLIMRA window...", "Opens the main GLIMRA window", 'D', 0, viewMenu, 0,
         false,
         [](W& w)
         {
             w.doViewPlugin();
             w.menuItemsChanged();
         },
         [](const W&) { return pluginWindow != nullptr; }},
        {midiChunkEditor, "MIDI chunk editor...", "Opens the MIDI chunk editor", 'M', cmd, viewMenu,
         1, false, [](W& w) { w.doViewChunks(); }, neverTicked},
        {showPreferences, "Preferences...", "", 'A', cmd, fileMenu, 0, false,
         [](W& w) { w.showPrefs(); }, neverTicked},
        {backupDatabase, "Backup database...", "", 0, 0, fileMenu, 1, true,
         [](W&) { LibraryBackup::doBackup(); }, neverTicked},
        {restoreDatabase, "Restore from backup...", "", 0, 0, fileMenu, 2, false,
         [](W& w)
         {
             // A restored library replaces every record, so the views are reset to the tracks.
             if (LibraryBackup::doRestore())
                 w.resetDisplay(true);
         },
         neverTicked},
        {exportMidi, "Export lightshow to MIDI file...", "", 0, 0, fileMenu, 3, true,
         [](W&) { doExportMidi(songEditor != nullptr ? songEditor->getLightShowId() : 0); },
         neverTicked},
        {aboutBox, "About...", "", 0, 0, helpMenu, 2, false,
         [](W&)
         {
             Dialogs::showMessage(DialogIcon::none, getAppDescription(),
                                  "Made by Kestrova for performers who take their light on stage.");
         },
         neverTicked},
        {readManual, "Read user manual...", "", 0, 0, helpMenu, 1, false,
         [](W& w) { w.doOpenManual(); }, neverTicked},
        {upgradeVersion, "Upgrade to latest version...", "", 0, 0, helpMenu, 0, false,
         [](W& w) { w.doUpgrade(false); }, neverTicked},
        {deleteTrack, "Delete selected track...", "", 'D', shift, tracksMenu, 2, true,
         [](W& w) { w.delTrack(); }, neverTicked},
        {CommandIDs::newShow, "New show...", "", 0, 0, showsMenu, 0, false,
         [](W& w) { w.newShow(); }, neverTicked},
        {deleteSongFromShow, "Delete selected song from show...", "", 0, 0, showsMenu, 3, true,
         [](W&)
         {
             if (setPlayer != nullptr)
                 setPlayer->deleteSelectedSong();
         },
         neverTicked},
        {CommandIDs::deleteShow, "Delete selected show...", "", 0, 0, showsMenu, 4, true,
         [](W& w) { w.deleteShow(); }, neverTicked},
        {CommandIDs::copyShow, "Copy show...", "", 0, 0, showsMenu, 2, false,
         [](W& w) { w.copyShow(); }, neverTicked},
        {CommandIDs::renameShow, "Rename selected show...", "", 0, 0, showsMenu, 1, false,
         [](W& w) { w.renameShow(); }, neverTicked},
        {showGraphEditor, "Processing graph", "Shows or hides the processing graph's editor", 0, 0,
         viewMenu, 3, false,
         [](W& w)
         {
             w.doViewGraphEditor();
             w.menuItemsChanged();
         },
         [](const W& w) { return w.isGraphEditorShown(); }},
    };
    return table;
}

const WindowCommand* MainHostWindow::findCommand(juce::CommandID id)
{
    // A linear search, returning null for an id that is not in the table.
    for (auto& command : getCommandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}

juce::PopupMenu MainHostWindow::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    std::vector<const WindowCommand*> items;
    for (auto& command : getCommandTable())
        if (command.menu == topLevelMenuIndex)
            items.push_back(&command);
    // Sorted by place: in the File menu, Preferences 0, Backup 1, Restore 2, Export 3 and Exit 4
    // come out in that order, with separators before Backup, Export and Exit.
    std::sort(items.begin(), items.end(),
              [](auto* a, auto* b) { return a->menuPlace < b->menuPlace; });

    juce::PopupMenu menu;
    for (auto* command : items)
    {
        if (command->separatorBefore)
            menu.addSeparator();
        // The command manager fills in the item's text, shortcut, enabled state and tick through
        // getCommandInfo.
        menu.addCommandItem(commandManager, command->id);
    }
    return menu;
}

void MainHostWindow::menuItemSelected(int, int)
{
    // Every item is a command item: the command manager invokes perform.
}

void MainHostWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (auto& command : getCommandTable())
        commands.add(command.id);
}

void MainHostWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    auto* command = findCommand(id);
    if (command == nullptr)
        return;
    result.setInfo(command->name, command->description, "General", 0);
    if (command->key != 0)
        result.addDefaultKeypress(command->key, command->modifiers);
    result.setActive(command->isEnabled(*this));
    // A command with no tick function is never ticked.
    result.setTicked(command->ticked != nullptr && command->ticked(*this));
}

bool MainHostWindow::perform(const InvocationInfo& info)
{
    auto* command = findCommand(info.commandID);
    if (command == nullptr)
        return false;
    // A command that is not built yet, or not usable now, is disabled, so the
    // command manager never gets here with it; a direct call changes nothing.
    if (command->isEnabled(*this))
        command->handler(*this);
    // Any known id reports success, even when it was disabled and nothing ran.
    return true;
}

void MainHostWindow::doViewGraphEditor()
{
    // Toggles: the editor's current state decides whether it is shown or hidden.
    if (vertPanel != nullptr)
        vertPanel->getHorPanel()->setGraphEditorShown(!isGraphEditorShown());
}

bool MainHostWindow::isGraphEditorShown() const
{
    return vertPanel != nullptr && vertPanel->getHorPanel()->isGraphEditorShown();
}

void MainHostWindow::doOpenGraph()
{
    if (auto* graphDocument = getGraphDocument())
        graphDocument->openDocument();
}

void MainHostWindow::doSaveGraph()
{
    if (auto* graphDocument = getGraphDocument())
        graphDocument->saveDocument();
}

bool MainHostWindow::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // False while closing or without remote control, which leaves the key to other handling.
    return !isClosing && remote != nullptr && remote->keyPressed(key);
}

void MainHostWindow::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    // Called on JUCE's MIDI thread, and handed on without touching the window's state.
    RemoteControl::handleMidi(message);
}

void MainHostWindow::timerCallback()
{
    // Does nothing once closing has begun or when remote control was never set up.
    if (isClosing || remote == nullptr)
        return;
    remote->timerTick();
}

void MainHostWindow::installMenuBar()
{
#if JUCE_MAC
    // On macOS the menus go into the system menu bar; elsewhere they go into the window's own bar.
    juce::MenuBarModel::setMacMainMenu(this);
#else
    setMenuBar(this);
#endif
    // Watching the command manager keeps the menu items' enabled and ticked states current.
    if (commandManager != nullptr)
        setApplicationCommandManagerToWatch(commandManager);
}

void MainHostWindow::removeMenuBar()
{
#if JUCE_MAC
    // This undoes whichever menu bar installMenuBar set up on this platform.
    juce::MenuBarModel::setMacMainMenu(nullptr);
#else
    setMenuBar(nullptr);
#endif
}
