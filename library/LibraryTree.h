#pragma once

#include "library/GlimraTreeView.h"
#include "library/LibraryTreeItem.h"

#include <memory>

// The track tree: tracks without a folder first, then the folders they were
// imported from, each sorted by name. Audio files dropped on it are imported.
class LibraryTree : public GlimraTreeView
{
public:
    LibraryTree();
    ~LibraryTree() override;

    // Rebuilds every item with one query; the folder of trackId is opened. With
    // keepSelection, the track selected before is selected again if it is still
    // there (without telling anyone); otherwise nothing is selected.
    void doRefresh(int trackId, bool keepSelection = false);

    // The selected item's record id: a track's AudioFileID, 0 for a folder, -1
    // when nothing is selected.
    int getSelectedId() const;

    bool isInterestedInFileDrag(const juce::StringArray& paths) override;
    void filesDropped(const juce::StringArray& paths, int x, int y) override;

    // Plays the track and opens its lightshows once the current callback has
    // returned; nothing of this tree is used then.
    void playTrackLater(int trackId);
    static void playTrack(int trackId);

    // How many times the tree has been built (tests and the benchmark).
    int getRebuildCount() const { return rebuilds; }
    LibraryTreeItem* getRoot() const { return root.get(); }

private:
    std::unique_ptr<LibraryTreeItem> root;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LibraryTree)
};
