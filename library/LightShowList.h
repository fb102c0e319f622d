#pragma once

#include "look/ColouredBox.h"
#include "look/GlimraToolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The lightshows of one track, in the database's order. Rows are known to the
// rest of the panel by lightshow id: names may repeat.
class LsList : public juce::ListBox, public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    LsList();

    // Lists the track's lightshows and selects the one with this id; 0 keeps the
    // selected one. Falls back to the first row when the id is not listed.
    void reloadFromDb(int trackId, int idToSelect);
    void addLs(const juce::String& name, int lightShowId);
    void clearRows();

    // The selected lightshow's id, or 0 without a selection.
    int getSelectedId() const;
    int getNumLightShows() const { return (int)lightShowIds.size(); }
    juce::String getNameAt(int row) const;
    int getIdAt(int row) const;
    // Asks for the new name of the lightshow in this row and writes it.
    void renameRow(int row);

    void paint(juce::Graphics&) override;
    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics&, int width, int height,
                          bool rowIsSelected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;

private:
    std::vector<juce::String> names;
    std::vector<int> lightShowIds;
};

// The description box: read-only; a double-click asks its panel to edit it.
class DescLabel : public juce::TextEditor, public juce::ChangeBroadcaster
{
public:
    DescLabel();
    void mouseDoubleClick(const juce::MouseEvent&) override;
};

// The selected lightshow's description (its Note).
class LsInfoPanel : public ColouredBox, public juce::ChangeListener
{
public:
    LsInfoPanel();
    ~LsInfoPanel() override;

    void setLightShow(int lightShowId);
    // Asks for the description in a text block and writes it as one undo step.
    void editDescription();
    juce::String getShownText() const { return descLabel->getText(); }
    int getLightShowId() const { return lightShowId; }

    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

private:
    int lightShowId = 0;
    std::unique_ptr<DescLabel> descLabel;
};

// The big memo text that playback fills in.
class LsMemoPanel : public ColouredBox
{
public:
    LsMemoPanel();
    void resized() override;

    std::unique_ptr<juce::Label> memoLbl;
};

// The main window's page for the lightshows of the track double-clicked in the
// library: list, description, edit and transport buttons, and the memo display.
class LightShowList : public ColouredBox, public juce::Button::Listener, public juce::ChangeListener
{
public:
    LightShowList();
    ~LightShowList() override;

    void loadSong(int trackId);
    // Reloads the current track's list after the library changed (undo, redo);
    // selects this lightshow, or with 0 keeps the selected one.
    void syncWithDb(int lightShowIdToSelect = 0);
    void setMemo(const juce::String& text);
    void clear();

    int getTrackId() const { return trackId; }
    LsList& getList() { return *lsList; }
    LsInfoPanel& getInfoPanel() { return *infoPanel; }
    juce::String getTitle() const { return titleLbl->getText(); }
    juce::String getMemo() const { return memoPanel->memoLbl->getText(); }
    GlimraButton* getButton(const juce::String& text) const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

private:
    void doNew();
    void doCopy();
    void doDelete();
    void doEdit();
    void doPlay();
    void doRewind();
    bool trackExists() const;
    void showPlaying(bool playing);
    void listenToPlayer();

    int trackId = -1;
    juce::ChangeBroadcaster* listenedPlayer = nullptr;

    std::unique_ptr<GlimraToolbar> editToolbar;
    std::unique_ptr<GlimraToolbar> transportToolbar;
    std::unique_ptr<LsMemoPanel> memoPanel;
    std::unique_ptr<LsInfoPanel> infoPanel;
    std::unique_ptr<juce::Label> titleLbl;
    std::unique_ptr<LsList> lsList;

    GlimraButton* editBtn = nullptr;
    GlimraButton* newBtn = nullptr;
    GlimraButton* copyBtn = nullptr;
    GlimraButton* deleteBtn = nullptr;
    GlimraButton* rewindBtn = nullptr;
    GlimraButton* playBtn = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LightShowList)
};
