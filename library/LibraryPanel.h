#pragma once

#include "data/DbObservable.h"
#include "library/LibraryTree.h"
#include "library/SetsTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The library browser: "Track Library" (tab 0) and "Show Library" (tab 1).
// Rebuilds a tree when its table changes, and tells the library commands what
// is selected.
class LibraryPanel : public juce::TabbedComponent,
                     public DbObserver,
                     public juce::DragAndDropContainer
{
public:
    LibraryPanel();
    ~LibraryPanel() override;

    // Adds one audio file to the library, or replaces the audio of the track
    // that came from the same file once the user agrees.
    void addNewFile(const juce::String& path);

    // The selected track's or show's id; 0 for a folder, -1 for nothing.
    int getIdOfSelectedTrack() const { return libraryTree->getSelectedId(); }
    int getIdOfSelectedSet() const { return setsTree->getSelectedId(); }

    // Both trees built again with nothing selected: the ids held before may
    // belong to another library.
    void doRefresh();

    void dbChanged(const char* table, int recordId, DbChangeType type) override;
    void currentTabChanged(int, const juce::String&) override {}
    void lookAndFeelChanged() override;

    LibraryTree& getLibraryTree() { return *libraryTree; }
    SetsTree& getSetsTree() { return *setsTree; }

private:
    std::unique_ptr<LibraryTree> libraryTree;
    std::unique_ptr<SetsTree> setsTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LibraryPanel)
};
