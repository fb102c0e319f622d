#pragma once

#include "platform/FormatManager.h"
#include "platform/MainWindowInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class FilePlayerProcessor;
class PluginWindow;
class LibraryPanel;
class Timeline;
class LightShowList;
class SetPlayer;
class SongEditor;
struct GlimraApi;

// Program-wide objects reached by name, at the bottom of the layers so that every
// folder may include this header. None of the pointers owns what it points to;
// each is set and cleared by exactly one owner, named beside it. Everything here
// is read and written on the message thread only, except the remote-control flags.

// Set and cleared by the application object (PluginHostApp), which owns both.
extern juce::ApplicationCommandManager* commandManager;
extern juce::ApplicationProperties* appProperties;
// The main window as the views see it. Set and cleared by the application object,
// which owns the window; tests set it to the window (or a stand-in) they create.
extern MainWindowInterface* mainWindow;
// Plug-in formats of the processing graph: a static object, filled by the
// application object at start-up, destroyed at exit.
extern juce::AudioPluginFormatManager audioFormatManager;

// Set by the FilterGraph constructor, cleared by the graph when the node goes.
extern FilePlayerProcessor* filePlayer;
// Set by the main window's initGraph, cleared by the graph when the controller's
// node goes.
extern GlimraApi* glimraApi;
// Set by the main window's doViewPlugin; cleared there or by the PluginWindow
// itself when its close button deletes it.
extern PluginWindow* pluginWindow;

// The main window's panels. Each panel sets its own pointer in its constructor
// and clears it in its destructor; the panel itself is owned by its parent panel
// (VertPanel, HorPanel, RightPanel) through a std::unique_ptr member.
extern LibraryPanel* library;
extern Timeline* timeline;
extern LightShowList* lightShowList;
extern SetPlayer* setPlayer;
extern SongEditor* songEditor;

// Raised by MIDI input and footswitch callbacks on their own threads, lowered by
// the main window's RemoteControl on the message thread (the only reader).
extern std::atomic<bool> startEventReceived;
extern std::atomic<bool> rewindEventReceived;
extern std::atomic<bool> nextEventReceived;
extern std::atomic<bool> prevEventReceived;
// Milliseconds left of the stop confirmation, kept by the main window's RemoteControl.
extern int stopClock;

// User settings mirrored for quick reading; written by readSettingsIntoGlobals
// (the main window at start-up) and by the preferences page.
extern int dcRequiredToStop;
extern float fadeTime;
extern double smallFontSz;
extern double defFontSz;
extern double largeFontSz;
extern double memoFontSz;
extern double clockFontSz;
extern int startCC;
extern int rewindCC;
extern int nextCC;
extern int prevCC;

// Reads the settings above from the user settings file; a missing key, or one that
// does not read as a number, keeps its default. Fade time is clamped to 0..10 s and
// font sizes to 6..72 points, as in the preferences.
void readSettingsIntoGlobals(juce::PropertiesFile& settings);
