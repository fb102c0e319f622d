/*
 * Builds the two-tab library browser, owns both trees and keeps them in step with the database. It
 * registers as an observer when built, and on each change it rebuilds only the tree whose table
 * changed. It also points the global library at itself, and clears that pointer only while it
 * still points here.
 */
#include "library/LibraryPanel.h"

#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

LibraryPanel::LibraryPanel() : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
{
    setName("LibraryPanel");
    libraryTree = std::make_unique<LibraryTree>();
    setsTree = std::make_unique<SetsTree>();
    // The tabs do not own their trees (the false argument); the unique_ptrs do, so clearTabs in
    // the destructor only detaches them.
    addTab("Track Library", juce::Colour(lighterColour), libraryTree.get(), false);
    addTab("Show Library", juce::Colour(lighterColour), setsTree.get(), false);
    setTabBarDepth(30);
    setOutline(4);
    setVisible(true);
    VmDatabase::getInstance()->addObs(this);
    library = this;
}

LibraryPanel::~LibraryPanel()
{
    // Unregistered first, so no database change reaches a panel being torn down.
    VmDatabase::getInstance()->deleteObs(this);
    if (library == this)
        library = nullptr;
    clearTabs();
}

void LibraryPanel::addNewFile(const juce::String& path)
{
    AudioFileModel existing;
    // A track already made from this path is replaced only when the user picks Overwrite; either
    // way no second track is added.
    if (existing.getFromPath(path))
    {
        if (Dialogs::askOkCancel(
                DialogIcon::warning, "Overwrite existing audio track?",
                "'" + existing.getStringField("Path") +
                    "' is already in your track library. Do you want to overwrite it?\n\n(You "
                    "will need to edit the lightshows if the track's timing has changed)\n\nThe "
                    "old audio cannot be brought back by Undo.",
                "Overwrite", "Cancel"))
            existing.replaceFromPath(path);
        return;
    }
    AudioFileModel().addNewFromPath(path);
}

void LibraryPanel::doRefresh()
{
    libraryTree->doRefresh(0);
    setsTree->doRefresh(0);
}

void LibraryPanel::dbChanged(const char* table, int recordId, DbChangeType)
{
    // The item callbacks of the trees hand their work on before anything can
    // change, so no tree is rebuilt under one of its own items.
    const juce::String name(table);
    // Other tables are ignored. The record id tells the tree which folder to open, and the
    // selection is kept.
    if (name == "AudioFiles")
        libraryTree->doRefresh(recordId, true);
    else if (name == "Sets")
        setsTree->doRefresh(recordId, true);
}

void LibraryPanel::lookAndFeelChanged()
{
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour(i, juce::Colour(lighterColour));
    juce::TabbedComponent::lookAndFeelChanged();
}
