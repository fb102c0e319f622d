/*
 * Builds the show tree from one query over Sets, hanging each show under its folder item through
 * parentFor. Item selection reaches the tree through showSelected, which restarts a short timer.
 * When the timer fires, the main window switches to the show player for whatever show is selected
 * then.
 */
#include "library/SetsTree.h"

#include "data/VmDatabase.h"
#include "platform/AppGlobals.h"

#include <map>

namespace
{
SetsTreeItem* findShow(juce::TreeViewItem* item, int id)
{
    if (auto* setsItem = dynamic_cast<SetsTreeItem*>(item))
        if (setsItem->kind == Show && setsItem->recordId == id)
            return setsItem;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findShow(item->getSubItem(i), id))
            return found;
    return nullptr;
}
} // namespace

SetsTree::SetsTree()
{
    setName({});
    doRefresh(0);
}

SetsTree::~SetsTree()
{
    stopTimer();
    setRootItem(nullptr);
}

void SetsTree::doRefresh(int setId, bool keepSelection)
{
    // -1 means nothing to restore; real ids are positive.
    const int selectedBefore = keepSelection ? getSelectedId() : -1;
    ++rebuilds;
    // Detaches the old root before the unique_ptr replaces it, so the view never holds freed
    // items.
    setRootItem(nullptr);
    root = std::make_unique<SetsTreeItem>(*this, ShowRoot, 0, "Shows");

    Folders<SetsTreeItem> folders;
    SetsTreeItem* reveal = nullptr;
    auto* db = VmDatabase::getInstance();
    if (!db->isClosed())
    {
        for (auto q = db->execQuery("SELECT SetID, Name, Folder FROM Sets ORDER BY Name, SetID");
             !q.eof(); q.nextRow())
        {
            const int id = q.getIntField(0);
            auto* parent =
                parentFor(folders, root.get(), q.getStringField(2),
                          [this](const juce::String& name)
                          { return std::make_unique<SetsTreeItem>(*this, ShowFolder, 0, name); });
            parent->addSubItem(new SetsTreeItem(
                *this, Show, id, q.getStringField(1).substring(0, GlimraTreeItem::maxTextChars)));
            // The folder of the requested show is the one opened.
            if (id == setId && setId > 0)
                reveal = parent;
        }
    }
    showBuiltTree(*root, folders, reveal,
                  [&]() -> juce::TreeViewItem*
                  { return selectedBefore > 0 ? findShow(root.get(), selectedBefore) : nullptr; });
}

int SetsTree::getSelectedId() const
{
    if (auto* item = dynamic_cast<SetsTreeItem*>(getSelectedItem(0)))
        return item->recordId;
    return -1;
}

void SetsTree::showSelected()
{
    // Each call restarts the 200 ms wait, so only the last selection in a quick run is loaded.
    startTimer(settleMs);
}

void SetsTree::loadSelectedShowNow()
{
    if (isTimerRunning())
        timerCallback();
}

void SetsTree::timerCallback()
{
    stopTimer();
    const int id = getSelectedId();
    // Does nothing while the main window is closing or when no show is selected.
    if (id > 0 && mainWindow != nullptr && !mainWindow->isWindowClosing())
        mainWindow->switchToWindow(setPlayerPanel, id);
}
