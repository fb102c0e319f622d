#pragma once

#include <juce_core/juce_core.h>

// Which page the right-hand side of the main window shows.
enum MainWindowPanel
{
    lightShowListPanel = 0,
    songEditorPanel = 1,
    setPlayerPanel = 2
};

// What the views and the engine may ask of the main window. The window
// implements it; everything below app/ reaches it through the `mainWindow`
// pointer and never includes the window's own header, so a view can be built
// and tested without a window (a test sets `mainWindow` to a stand-in).
class MainWindowInterface
{
public:
    virtual ~MainWindowInterface() = default;

    // Shows one page on the right: the lightshow list, the editor with lightshow
    // `id`, or the show player with show `id`.
    virtual void switchToWindow(int panel, int id) = 0;

    // After the library changed underneath the views (a restore, a deleted show
    // or track): every view forgets the records it held; with showTracks the
    // right-hand side goes back to the lightshow list.
    virtual void resetDisplay(bool showTracks) = 0;

    // True once the window has begun to close; views stop reacting then.
    virtual bool isWindowClosing() const = 0;

    // Imports the audio files among these as tracks, one undo step for all;
    // names the files that were skipped.
    virtual void importFiles(const juce::Array<juce::File>& files) = 0;
};
