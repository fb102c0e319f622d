#include "library/LibraryTreeItem.h"

#include "library/LibraryTree.h"

LibraryTreeItem::LibraryTreeItem(LibraryTree& owner, int itemKind, int id,
                                 const juce::String& itemText, bool found)
    : ownerTree(owner), kind(itemKind), recordId(id)
{
    text = itemText;
    fileFound = found;
}

bool LibraryTreeItem::mightContainSubItems()
{
    return kind == TrackRoot || kind == TrackFolder || kind == ShowRoot || kind == ShowFolder;
}

void LibraryTreeItem::itemDoubleClicked(const juce::MouseEvent&)
{
    // Playing may reset the display, which rebuilds this tree: the tree does it
    // after this call has returned, knowing only the id.
    if (kind == Track)
        ownerTree.playTrackLater(recordId);
}

juce::var LibraryTreeItem::getDragSourceDescription()
{
    return kind == Track ? "Song" : "LibraryTree";
}

bool LibraryTreeItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source)
{
    return (kind == TrackRoot || kind == TrackFolder) && source.description == juce::var("Song");
}
