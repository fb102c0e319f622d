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
    const int selectedBefore = keepSelection ? getSelectedId() : -1;
    ++rebuilds;
    setRootItem(nullptr);
    root = std::make_unique<SetsTreeItem>(*this, ShowRoot, 0, "Shows");

    std::map<juce::String, std::unique_ptr<SetsTreeItem>> folders; // case-sensitive order
    SetsTreeItem* reveal = nullptr;
    auto* db = VmDatabase::getInstance();
    if (!db->isClosed())
    {
        for (auto q = db->execQuery("SELECT SetID, Name, Folder FROM Sets ORDER BY Name, SetID");
             !q.eof(); q.nextRow())
        {
            const int id = q.getIntField(0);
            const juce::String folderName = q.getStringField(2);
            SetsTreeItem* parent = root.get();
            if (folderName.isNotEmpty())
            {
                auto& folder = folders[folderName];
                if (folder == nullptr)
                {
                    folder = std::make_unique<SetsTreeItem>(
                        *this, ShowFolder, 0,
                        folderName.substring(0, GlimraTreeItem::maxTextChars));
                    folder->setOpen(true);
                }
                parent = folder.get();
            }
            parent->addSubItem(new SetsTreeItem(
                *this, Show, id, q.getStringField(1).substring(0, GlimraTreeItem::maxTextChars)));
            if (id == setId && setId > 0)
                reveal = parent;
        }
    }
    for (auto& entry : folders)
        root->addSubItem(entry.second.release());

    root->setOpen(true);
    setRootItem(root.get());
    setRootItemVisible(false);
    if (reveal != nullptr)
        reveal->setOpen(true);
    if (selectedBefore > 0)
        if (auto* item = findShow(root.get(), selectedBefore))
            item->setSelected(true, true, juce::dontSendNotification);
}

int SetsTree::getSelectedId() const
{
    if (auto* item = dynamic_cast<SetsTreeItem*>(getSelectedItem(0)))
        return item->recordId;
    return -1;
}

void SetsTree::showSelected()
{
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
    if (id > 0 && mainWindow != nullptr && !mainWindow->isWindowClosing())
        mainWindow->switchToWindow(setPlayerPanel, id);
}
