#pragma once

#include "library/GlimraTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

// The tree view of both library tabs, and what building either tree shares.
class GlimraTreeView : public juce::TreeView
{
public:
    GlimraTreeView()
    {
        setOpenCloseButtonsVisible(true);
        setMultiSelectEnabled(false);
    }

protected:
    // Folders of one rebuild, by name in case-sensitive order.
    template <typename Item> using Folders = std::map<juce::String, std::unique_ptr<Item>>;

    // The item a row goes under: the root when it has no folder, else its
    // folder, made (open) the first time the name is met.
    template <typename Item, typename MakeFolder>
    static Item* parentFor(Folders<Item>& folders, Item* root, const juce::String& folderName,
                           MakeFolder makeFolder)
    {
        if (folderName.isEmpty())
            return root;
        auto& folder = folders[folderName];
        if (folder == nullptr)
        {
            folder = makeFolder(folderName.substring(0, GlimraTreeItem::maxTextChars));
            folder->setOpen(true);
        }
        return folder.get();
    }

    // Puts a freshly built tree on show: the folders after the loose rows, the
    // root open but hidden, the folder to reveal open, and the record that was
    // selected before (found once the folders are in) selected again without
    // a notification.
    template <typename Item, typename FindReselect>
    void showBuiltTree(Item& root, Folders<Item>& folders, juce::TreeViewItem* reveal,
                       FindReselect findReselect)
    {
        for (auto& entry : folders)
            root.addSubItem(entry.second.release());
        juce::TreeViewItem* reselect = findReselect();
        root.setOpen(true);
        setRootItem(&root);
        setRootItemVisible(false);
        if (reveal != nullptr)
            reveal->setOpen(true);
        if (reselect != nullptr)
            reselect->setSelected(true, true, juce::dontSendNotification);
    }
};
