/*
 * Builds the track tree from the AudioFiles table and acts on tracks: dropped files are imported
 * and double-clicked tracks play. Each doRefresh discards the old items and rebuilds them from one
 * query. Tracks are grouped by the directory part of their stored path, and those whose file is
 * absent under the media folder are marked. Work that can reset the display, and so rebuild the
 * tree, is posted to the message loop, so it never runs inside a callback of an item about to be
 * destroyed.
 */
#include "library/LibraryTree.h"

#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LightShowList.h"
#include "platform/AppGlobals.h"
#include "platform/FormatManager.h"

#include <map>

namespace
{
LibraryTreeItem* findTrack(juce::TreeViewItem* item, int id)
{
    // A depth-first search for the Track item with this record id; folders and roots are never
    // matched.
    if (auto* libraryItem = dynamic_cast<LibraryTreeItem*>(item))
        if (libraryItem->kind == Track && libraryItem->recordId == id)
            return libraryItem;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findTrack(item->getSubItem(i), id))
            return found;
    return nullptr;
}
} // namespace

LibraryTree::LibraryTree()
{
    setName({});
    doRefresh(0);
}

LibraryTree::~LibraryTree()
{
    setRootItem(nullptr);
}

void LibraryTree::doRefresh(int trackId, bool keepSelection)
{
    const int selectedBefore = keepSelection ? getSelectedId() : -1;
    ++rebuilds;
    // The view lets go of the old root before the unique_ptr below deletes it, so the view never
    // holds a deleted item.
    setRootItem(nullptr);
    root = std::make_unique<LibraryTreeItem>(*this, TrackRoot, 0, "Songs", true);

    // One query for the whole tree: a library of thousands of tracks must not
    // cost a query per track on every change. The files are looked at once per
    // rebuild, for the red of a missing track.
    const juce::String media = getVelmoraMediaFolder();
    Folders<LibraryTreeItem> folders;
    LibraryTreeItem* reveal = nullptr;
    auto* db = VmDatabase::getInstance();
    if (!db->isClosed())
    {
        // Ordering by name and then id keeps tracks with equal names in a stable order.
        for (auto q = db->execQuery(
                 "SELECT AudioFileID, Name, Path FROM AudioFiles ORDER BY Name, AudioFileID");
             !q.eof(); q.nextRow())
        {
            const int id = q.getIntField(0);
            const juce::String path = q.getStringField(2);
            // The folder is the path up to its last slash, so "Live/Set A/song.wav" goes under
            // "Live/Set A"; an empty path goes under the root.
            auto* parent = parentFor(
                folders, root.get(), path.upToLastOccurrenceOf("/", false, false),
                [this](const juce::String& name)
                { return std::make_unique<LibraryTreeItem>(*this, TrackFolder, 0, name, true); });
            // An empty path counts as missing without touching the disk.
            const bool found = path.isNotEmpty() && juce::File(media + path).existsAsFile();
            parent->addSubItem(new LibraryTreeItem(
                *this, Track, id, q.getStringField(1).substring(0, GlimraTreeItem::maxTextChars),
                found));
            // trackId 0 reveals no folder.
            if (id == trackId && trackId > 0)
                reveal = parent;
        }
    }
    showBuiltTree(*root, folders, reveal,
                  [&]() -> juce::TreeViewItem*
                  { return selectedBefore > 0 ? findTrack(root.get(), selectedBefore) : nullptr; });
}

int LibraryTree::getSelectedId() const
{
    // Multi-select is off, so item 0 is the whole selection; a folder gives its recordId of 0.
    if (auto* item = dynamic_cast<LibraryTreeItem*>(getSelectedItem(0)))
        return item->recordId;
    return -1;
}

bool LibraryTree::isInterestedInFileDrag(const juce::StringArray& paths)
{
    for (auto& path : paths)
    {
        juce::File file(path);
        if (!file.existsAsFile())
            continue;
        // A file counts when the format manager can open a reader for it; the reader is freed at
        // once.
        std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
        if (reader != nullptr)
            return true;
    }
    return false;
}

void LibraryTree::filesDropped(const juce::StringArray& paths, int, int)
{
    // The import resets the display, which rebuilds this tree: it runs after
    // the drop has been handled.
    juce::Array<juce::File> files;
    for (auto& path : paths)
        files.add(juce::File(path));
    juce::MessageManager::callAsync(
        [files]
        {
            if (mainWindow != nullptr && !mainWindow->isWindowClosing())
                mainWindow->importFiles(files);
        });
}

void LibraryTree::playTrackLater(int trackId)
{
    juce::MessageManager::callAsync([trackId] { playTrack(trackId); });
}

void LibraryTree::playTrack(int trackId)
{
    // A posted call can run after the window has started closing; it then does nothing, as it does
    // for a non-positive id.
    if (trackId <= 0 || (mainWindow != nullptr && mainWindow->isWindowClosing()))
        return;
    AudioFileModel track(trackId);
    if (track.getIntField("AudioFileID") != trackId)
        return; // deleted since the click

    // Locating a missing file changes the track; the tree is rebuilt once,
    // after it.
    auto* db = VmDatabase::getInstance();
    // The pause state found here is restored at the end rather than forced off, so a caller that
    // had already paused the database stays paused.
    const bool wasPaused = db->isPaused();
    db->pause(true);
    if (track.checkFileExists())
    {
        if (filePlayer != nullptr)
            filePlayer->loadFile(track.getFullPath());
        if (lightShowList != nullptr)
            lightShowList->loadSong(trackId);
    }
    else if (mainWindow != nullptr)
    {
        // When the file is still missing after the check, the display is reset instead of the
        // track being played.
        mainWindow->resetDisplay(true);
    }
    if (!wasPaused)
        db->pause(false);
}
