/*
 * Tree rows for the show tree. Only show rows notify the owning SetsTree on selection, and only
 * the root and folders accept dragged shows.
 */
#include "library/SetsTreeItem.h"

#include "library/SetsTree.h"

SetsTreeItem::SetsTreeItem(SetsTree& owner, int itemKind, int id, const juce::String& itemText)
    : ownerTree(owner), kind(itemKind), recordId(id)
{
    text = itemText;
}

bool SetsTreeItem::mightContainSubItems()
{
    // Only the root and folders can hold children; a show row never shows an expander.
    return kind == ShowRoot || kind == ShowFolder;
}

void SetsTreeItem::itemSelectionChanged(bool isNowSelected)
{
    // Loading the show happens once the selection has settled, outside this call.
    if (isNowSelected && kind == Show)
        ownerTree.showSelected();
}

juce::var SetsTreeItem::getDragSourceDescription()
{
    return kind == Show ? "Set" : "SetsTree";
}

bool SetsTreeItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source)
{
    // Only the root and folders accept a drop, and only of a show ("Set").
    return (kind == ShowRoot || kind == ShowFolder) && source.description == juce::var("Set");
}
