#pragma once

#include "library/GlimraTreeView.h"
#include "library/SetsTreeItem.h"

#include <memory>

// The show tree: shows without a folder first, then the folders, each sorted by
// name. Selecting a show opens it in the show player.
class SetsTree : public GlimraTreeView, private juce::Timer
{
public:
    SetsTree();
    ~SetsTree() override;

    // Rebuilds every item with one query; the folder of setId is opened. With
    // keepSelection the show selected before stays selected, without loading it
    // again.
    void doRefresh(int setId, bool keepSelection = false);

    // As LibraryTree::getSelectedId, for shows.
    int getSelectedId() const;

    // A show item was selected. The show is loaded once the selection has
    // settled, so that walking through the list with the arrow keys loads only
    // the show it stops on.
    void showSelected();
    // Loads the selected show now, if one is waiting (tests).
    void loadSelectedShowNow();

    int getRebuildCount() const { return rebuilds; }
    SetsTreeItem* getRoot() const { return root.get(); }

    static constexpr int settleMs = 200;

private:
    void timerCallback() override;

    std::unique_ptr<SetsTreeItem> root;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetsTree)
};
