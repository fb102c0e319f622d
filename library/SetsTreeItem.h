#pragma once

#include "library/GlimraTreeItem.h"

class SetsTree;

// A row of the show tree: the hidden root, a folder, or a show.
class SetsTreeItem : public GlimraTreeItem
{
public:
    SetsTreeItem(SetsTree& owner, int kind, int recordId, const juce::String& text);

    bool mightContainSubItems() override;
    void itemSelectionChanged(bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source) override;

    SetsTree& ownerTree;
    const int kind;
    const int recordId; // SetID of a show, 0 for the root and folders
};
