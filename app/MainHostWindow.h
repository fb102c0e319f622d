#pragma once

#include "app/WindowCommand.h"
#include "engine/GlimraPluginFormat.h"
#include "platform/MainWindowInterface.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class GraphDocumentComponent;
class RemoteControl;
class UpdateCheck;
class VertPanel;

// The ids of the window's commands; everything else about them is in its command table.
namespace CommandIDs
{
enum
{
    open = 0x30000,
    save = 0x30001,
    importTracks = 0x30003,
    showPreferences = 0x30004,
    aboutBox = 0x30005,
    followPlayback = 0x30006,
    showPluginWindow = 0x30007,
    backupDatabase = 0x30008,
    restoreDatabase = 0x30009,
    deleteTrack = 0x3000a,
    upgradeVersion = 0x3000b,
    newShow = 0x3000c,
    deleteShow = 0x3000d,
    copyShow = 0x3000e,
    renameShow = 0x3000f,
    exitProgram = 0x30010,
    readManual = 0x30011,
    exportMidi = 0x30012,
    midiChunkEditor = 0x30013,
    lyricsImport = 0x30014,
    undo = 0x30015,
    redo = 0x30016,
    showGraphEditor = 0x30018,
    deleteSongFromShow = 0x3001a
};
}

// The program's one document window. Its constructor is the second half of
// start-up; its destructor closes the data store.
class MainHostWindow : public juce::DocumentWindow,
                       public juce::MenuBarModel,
                       public juce::ApplicationCommandTarget,
                       public juce::ChangeListener,
                       public juce::KeyListener,
                       public juce::FileDragAndDropTarget,
                       public juce::MidiInputCallback,
                       public MainWindowInterface,
                       private juce::Timer
{
public:
    MainHostWindow();
    ~MainHostWindow() override;

    // False when start-up stopped early (the database or the lighting controller
    // could not be used); the application then quits with getExitStatus().
    bool isStartedUp() const { return startedUp; }
    int getExitStatus() const { return exitStatus; }
    bool isWindowClosing() const override { return isClosing; }

    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }

    // Opens the database file for use: a new file gets the schema, an existing one
    // has its version checked (and upgraded when the user agrees). False, after a
    // message box, when the file cannot be used; the file is then left as it was.
    static bool doDbOpen(const juce::File& file);
    // Checks the schema version of the open database file; closes it when unusable.
    static bool checkAndUpgradeDbSchema(const juce::String& path);

    // Loads the lighting controller into the graph and wires it; false, after its
    // message, when the program cannot run without it.
    bool initGraph();
    // Where the lighting controller plug-in is looked for.
    static juce::File findGlimraPlugin();
    // Shows or hides the lighting controller's window.
    void doViewPlugin();

    GraphDocumentComponent* getGraphDocument() const;
    GraphDocumentComponent* getGraphEditor() const { return getGraphDocument(); }
    VertPanel* getVertPanel() const { return vertPanel; }

    // Shows one page on the right (the lightshow list, the editor or the show
    // player); the show player takes the timeline into its own layout.
    void switchToWindow(int panel, int id) override;
    // Every view back to a clean state, the editor's lightshow forgotten; with
    // showTracks, back to the lightshow list.
    void resetDisplay(bool showTracks) override;
    // The library commands. Each asks the library panel what is selected and
    // changes the library in one undo step.
    void doFileImport();
    void importFiles(const juce::Array<juce::File>& files) override;
    void newShow();
    void copyShow();
    void renameShow();
    void deleteShow();
    void delTrack();

    // FileDragAndDropTarget: audio files dropped anywhere on the window are imported.
    bool isInterestedInFileDrag(const juce::StringArray& paths) override;
    void filesDropped(const juce::StringArray& paths, int x, int y) override;

    // Every view reads the library again after Undo or Redo.
    void refreshViewsFromDb();
    // Undo and redo as commands: refresh the views, or say there was nothing to do.
    void doUndo();
    void doRedo();
    // The MIDI chunk editor's window.
    void doViewChunks();
    // The modal preferences window; stores the device state when it closes.
    void showPrefs();
    // Shows or hides the graph editor over the upper part of the window.
    void doViewGraphEditor();
    bool isGraphEditorShown() const;
    // The processing graph's document: open and save through the dialogs.
    void doOpenGraph();
    void doSaveGraph();
    // Asks the server for a newer release and offers its installer. Silent (at
    // start-up) runs on its own thread and shows only a newer version's offer.
    void doUpgrade(bool silent);
    // The user manual in a help window; a message when it cannot be found.
    void doOpenManual();
    const juce::OwnedArray<juce::PluginDescription>& getInternalTypes() const
    {
        return internalTypes;
    }

    // DocumentWindow
    void closeButtonPressed() override;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // ChangeListener: the known plug-in list changed
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // KeyListener: Space, Escape and Ctrl+T drive the transport (RemoteControl).
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;

    // MidiInputCallback, for every enabled MIDI input, on the input's thread:
    // control changes for start, rewind, next and previous.
    void handleIncomingMidiMessage(juce::MidiInput* source,
                                   const juce::MidiMessage& message) override;
    RemoteControl* getRemoteControl() const { return remote.get(); }

    // The window's commands in the order the command manager is given them.
    static const std::vector<WindowCommand>& getCommandTable();
    static const WindowCommand* findCommand(juce::CommandID id);

private:
    void timerCallback() override;
    void installMenuBar();
    void removeMenuBar();
    // resetDisplay; an import leaves the library's rebuild to the data store's
    // notification, so that it happens once.
    void clearViews(bool showTracks, bool refreshLibrary);
    // Stops start-up with an exit status for the application.
    void endProcess(int status);
    // The first step of shutdown: no MIDI input, key or footswitch acts any more.
    void stopRemoteControl();

    bool isClosing = false;
    bool startedUp = false;
    int exitStatus = 0;
    juce::AudioDeviceManager deviceManager;
    juce::String deviceError;

    GlimraPluginFormat formatToUse;
    juce::KnownPluginList knownPluginList;
    juce::OwnedArray<juce::PluginDescription> typesFound;
    juce::OwnedArray<juce::PluginDescription> internalTypes;

    VertPanel* vertPanel = nullptr; // the content component, owned by the window
    std::unique_ptr<UpdateCheck> silentUpdateCheck;
    std::unique_ptr<RemoteControl> remote;
    bool listensToMidi = false;
    int shownShowId = 0; // the show given to the show player, 0 for none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainHostWindow)
};
