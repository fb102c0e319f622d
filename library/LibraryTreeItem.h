#pragma once

#include "library/GlimraTreeItem.h"

class LibraryTree;

// A row of the track tree: the hidden root, a folder, or a track.
class LibraryTreeItem : public GlimraTreeItem
{
public:
    LibraryTreeItem(LibraryTree& owner, int kind, int recordId, const juce::String& text,
                    bool fileFound);

    bool mightContainSubItems() override;
    void itemDoubleClicked(const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source) override;

    LibraryTree& ownerTree;
    const int kind;
    const int recordId; // AudioFileID of a track, 0 for the root and folders
};
