/*
 * Builds the lightshow page for one track. LsList keeps two parallel vectors, names and lightshow
 * ids, loaded from the track's AudioFileModel, and reports every selection change synchronously.
 * LightShowList listens to it and pushes the selected id to the description panel, the timeline
 * and the file player's trim times. A double-click on DescLabel sends a change message, which
 * LsInfoPanel turns into an edit dialog. The edit buttons write through the data models and then
 * reload the list, picking the row again by lightshow id. The page also listens to the global file
 * player, so the Play button follows the player's state.
 */
#include "library/LightShowList.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

namespace
{
juce::Colour panelColour()
{
    // The one dark shade of the brand blue used by the page, the memo panel and both toolbars.
    return juce::Colour(glimraBlueColour).withBrightness(0.28f);
}

// Shown in place of an empty Note; it is display text only and never read back as a description.
const juce::String noDescription = "<double-click to enter a description>";

// A name typed by the user; "Name" is the one field of the name boxes.
bool askName(const juce::String& title, juce::String& name, juce::Component* over)
{
    DialogForm form;
    form.add(DialogField::textLine("Name", {}, name));
    // On cancel the caller's name is left untouched and false tells it to stop.
    if (!Dialogs::askForm(title, {}, form, over))
        return false;
    // Only a confirmed dialog overwrites the caller's string, so callers can prefill it with a
    // default.
    name = form.getText("Name");
    return true;
}

// Shared by copy, delete and edit when getSelectedId gives 0.
void noSelection()
{
    Dialogs::showMessage(DialogIcon::none, "No lightshow selected",
                         "Please select a lightshow in the list first");
}
} // namespace

//==============================================================================
LsList::LsList() : juce::ListBox(juce::String(), nullptr)
{
    // The list is its own model: getNumRows and paintListBoxItem read the two vectors directly.
    setModel(this);
    // The opaque viewport paints this colour over our own paint, so it must match it:
    // the yellow below the last row is meant to show.
    setColour(juce::ListBox::backgroundColourId, juce::Colours::yellow);
}

void LsList::clearRows()
{
    names.clear();
    lightShowIds.clear();
    // Refreshes the rows before deselecting. If a row was selected, deselecting fires
    // selectedRowsChanged; the id read then is 0, so the page's listener changes nothing.
    updateContent();
    deselectAllRows();
    repaint();
}

// Both vectors grow together, so index r in names and in lightShowIds always describe the same
// lightshow. Callers must call updateContent themselves.
void LsList::addLs(const juce::String& name, int lightShowId)
{
    names.push_back(name);
    lightShowIds.push_back(lightShowId);
}

void LsList::reloadFromDb(int trackId, int idToSelect)
{
    // Read before the vectors are cleared, while the selected row still points into the old list.
    if (idToSelect <= 0)
        idToSelect = getSelectedId();

    names.clear();
    lightShowIds.clear();
    // Stays 0 when the wanted id is not listed, so the first row is picked. Example: ids 7, 9, 12
    // with idToSelect 9 gives row 1, because one id has been pushed when 9 is reached.
    int rowToSelect = 0;
    // A trackId of 0 or less leaves the list empty and nothing selected.
    if (trackId > 0)
        for (auto& ls : AudioFileModel(trackId).getLightShows())
        {
            if (ls.getRecordId() == idToSelect)
                rowToSelect = (int)lightShowIds.size();
            addLs(ls.getStringField("Name"), ls.getRecordId());
        }
    // Rows and selection change together: no callback sees a row index that
    // points past the new rows.
    deselectAllRows();
    updateContent();
    repaint();
    // All rows were deselected just before, so this always fires selectedRowsChanged, even for the
    // same row index. The page then reloads the lightshow.
    if (!lightShowIds.empty())
        selectRow(rowToSelect, false, true);
}

int LsList::getSelectedId() const
{
    // Without a selection getLastRowSelected gives -1, which getIdAt maps to 0.
    return getIdAt(getLastRowSelected());
}

juce::String LsList::getNameAt(int row) const
{
    // Out-of-range rows give an empty name or id 0, which callers read as "no lightshow".
    return juce::isPositiveAndBelow(row, (int)names.size()) ? names[(size_t)row] : juce::String();
}

int LsList::getIdAt(int row) const
{
    return juce::isPositiveAndBelow(row, (int)lightShowIds.size()) ? lightShowIds[(size_t)row] : 0;
}

void LsList::paint(juce::Graphics& g)
{
    // The same yellow as the listbox background set in the constructor, so the empty area looks
    // the same whether the list or the viewport paints it.
    g.fillAll(juce::Colours::yellow);
}

int LsList::getNumRows()
{
    return (int)names.size();
}

void LsList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // ListBox also asks for rows past getNumRows to fill the visible area; those stay unpainted so
    // the yellow shows through.
    if (!juce::isPositiveAndBelow(row, (int)names.size()))
        return;
    g.fillAll(juce::Colour(selected ? glimraOraColour : glimraLtGreyColour));
    g.setColour(juce::Colour(selected ? textInvColour : textColour));
    g.setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz, juce::Font::plain));
    // 5 pixels of inset on each side, one line of text; a long name is squeezed to 70 % width
    // before it is cut.
    g.drawFittedText(names[(size_t)row], 5, 0, width - 10, height, juce::Justification::centredLeft,
                     1, 0.7f);
}

void LsList::selectedRowsChanged(int)
{
    // At once, so that the panel's description and trims follow in the same step.
    sendSynchronousChangeMessage();
}

void LsList::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    // The dialog runs after the list's mouse callback, by id.
    const int id = getIdAt(row);
    // Rows past the end, or a cleared list, give id 0 and no dialog.
    if (id <= 0)
        return;
    // The list may be destroyed before the async call runs; SafePointer then reads as null.
    juce::Component::SafePointer<LsList> self(this);
    juce::MessageManager::callAsync(
        [self, id]
        {
            if (self == nullptr)
                return;
            // Searches by id because the rows may have been reloaded in between; if the lightshow
            // is gone, no dialog opens.
            for (int r = 0; r < self->getNumLightShows(); ++r)
                if (self->getIdAt(r) == id)
                {
                    self->renameRow(r);
                    return;
                }
        });
}

void LsList::renameRow(int row)
{
    const int id = getIdAt(row);
    if (id <= 0)
        return;
    // Safe to index here: a positive id means the row is within lightShowIds, and names has the
    // same size.
    juce::String name = names[(size_t)row];
    if (!askName("Edit lightshow name...", name, getParentComponent()))
        return;
    LightShowModel ls(id);
    // Written through the model at once; the name shown afterwards is read back from the model
    // rather than taken from what was typed.
    ls.setStringField("Name", name);
    // The box may have let a reload through: find the row again by id.
    for (size_t r = 0; r < lightShowIds.size(); ++r)
        if (lightShowIds[r] == id)
        {
            names[r] = ls.getStringField("Name");
            repaintRow((int)r);
        }
}

//==============================================================================
DescLabel::DescLabel() : juce::TextEditor(juce::String())
{
    // Read-only with a hidden caret so it only displays the Note; double-clicks still reach
    // mouseDoubleClick.
    setReadOnly(true);
    setCaretVisible(false);
    setScrollbarsShown(true);
    setMultiLine(true, true);
    setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz, juce::Font::plain));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(glimraLtGreyColour));
    setColour(juce::TextEditor::textColourId, juce::Colour(textColour));
    setBorder(juce::BorderSize<int>(0));
    setScrollBarThickness(16);
}

void DescLabel::mouseDoubleClick(const juce::MouseEvent&)
{
    // sendChangeMessage is asynchronous in JUCE, so the edit dialog opens after the mouse event
    // has finished.
    sendChangeMessage();
}

//==============================================================================
LsInfoPanel::LsInfoPanel() : ColouredBox("ColouredBox", juce::Colour(glimraLtGreyColour))
{
    descLabel = std::make_unique<DescLabel>();
    addAndMakeVisible(*descLabel);
    // The panel listens to its own label; each message from it opens the editor.
    descLabel->addChangeListener(this);
}

LsInfoPanel::~LsInfoPanel()
{
    // Unregisters before the unique_ptr destroys the label after this body.
    descLabel->removeChangeListener(this);
}

void LsInfoPanel::setLightShow(int id)
{
    lightShowId = id;
    // An id of 0 or less shows the placeholder without touching the database.
    auto note = id > 0 ? LightShowModel(id).getStringField("Note") : juce::String();
    descLabel->setText(note.isEmpty() ? noDescription : note, true);
}

void LsInfoPanel::editDescription()
{
    if (lightShowId <= 0)
        return;
    LightShowModel ls(lightShowId);
    // A model of a record that no longer exists does not read back the same LightShowID, so
    // nothing is edited.
    if (ls.getIntField("LightShowID") != lightShowId)
        return; // gone since it was shown
    auto text = ls.getStringField("Note");
    if (!Dialogs::askTextBlock("Edit lightshow description:", {}, text, 400, 150,
                               getParentComponent()))
        return;
    ls.setStringField("Note", text);
    // Shows the Note as stored, read back from the model after writing.
    descLabel->setText(ls.getStringField("Note"), true);
}

void LsInfoPanel::resized()
{
    descLabel->setBounds(getLocalBounds());
}

void LsInfoPanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    editDescription();
}

//==============================================================================
LsMemoPanel::LsMemoPanel() : ColouredBox("ColouredBox", panelColour())
{
    memoLbl = std::make_unique<juce::Label>();
    memoLbl->setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)memoFontSz, juce::Font::bold));
    memoLbl->setJustificationType(juce::Justification::centred);
    // Long memo text may shrink to 75 % width before it is truncated.
    memoLbl->setMinimumHorizontalScale(0.75f);
    memoLbl->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(*memoLbl);
}

void LsMemoPanel::resized()
{
    // 10-pixel margin on every side of the panel's coloured box.
    memoLbl->setBounds(10, 10, getWidth() - 20, getHeight() - 20);
}

//==============================================================================
LightShowList::LightShowList() : ColouredBox("ColouredBox", panelColour())
{
    // Registers this page in the global pointer; the destructor clears it only if it still points
    // here.
    lightShowList = this;

    editToolbar = std::make_unique<GlimraToolbar>(panelColour());
    editBtn = editToolbar->addButton("Edit", this, "edit_48x.png", false);
    editBtn->iconMargin = 4;
    newBtn = editToolbar->addButton("New", this, "add_48x.png", false);
    newBtn->iconMargin = 5;
    copyBtn = editToolbar->addButton("Copy", this, "copy_48x.png", false);
    copyBtn->iconMargin = 4;
    deleteBtn = editToolbar->addButton("Delete", this, "close_48x.png", false);
    addAndMakeVisible(*editToolbar);

    transportToolbar = std::make_unique<GlimraToolbar>(panelColour());
    rewindBtn = transportToolbar->addButton("Rewind (Esc)", this, "first_48x.png", true);
    playBtn = transportToolbar->addButton("Play (space)", this, "play_48x.png", true);
    addAndMakeVisible(*transportToolbar);

    memoPanel = std::make_unique<LsMemoPanel>();
    addAndMakeVisible(*memoPanel);
    infoPanel = std::make_unique<LsInfoPanel>();
    addAndMakeVisible(*infoPanel);

    titleLbl = std::make_unique<juce::Label>("", "- no track loaded -");
    titleLbl->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)largeFontSz,
                                 juce::Font::bold));
    titleLbl->setJustificationType(juce::Justification::centred);
    titleLbl->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(*titleLbl);

    lsList = std::make_unique<LsList>();
    lsList->addChangeListener(this);
    addAndMakeVisible(*lsList);

    // Subscribes to the file player if it exists already; loadSong and doPlay try again, in case
    // it is created later.
    listenToPlayer();
    setVisible(true);
    // Starts with empty rows and the prompt in the memo.
    clear();
}

LightShowList::~LightShowList()
{
    lsList->removeChangeListener(this);
    // The player may have gone first; its global is cleared when it does.
    if (listenedPlayer != nullptr && listenedPlayer == filePlayer)
        listenedPlayer->removeChangeListener(this);
    if (lightShowList == this)
        lightShowList = nullptr;
}

void LightShowList::listenToPlayer()
{
    juce::ChangeBroadcaster* player = filePlayer;
    // Keeps subscriptions to one per distinct player, however often it is called. A null player
    // just forgets the last one.
    if (player == listenedPlayer)
        return;
    listenedPlayer = player;
    if (player != nullptr)
        player->addChangeListener(this);
}

GlimraButton* LightShowList::getButton(const juce::String& text) const
{
    // Matches either the component name or the current button text. playBtn's text changes between
    // Play and Pause (467), so a lookup by text depends on the play state.
    for (auto* b : {editBtn, newBtn, copyBtn, deleteBtn, rewindBtn, playBtn})
        if (b->getName() == text || b->getButtonText() == text)
            return b;
    return nullptr;
}

bool LightShowList::trackExists() const
{
    // The track counts as existing only when its record reads back with the same AudioFileID,
    // which is not the case after an undo removed it.
    return trackId > 0 && AudioFileModel(trackId).getIntField("AudioFileID") == trackId;
}

void LightShowList::loadSong(int newTrackId)
{
    // Brings the lightshow page to the front before anything is loaded.
    if (mainWindow != nullptr)
        mainWindow->switchToWindow(lightShowListPanel, -1);
    listenToPlayer();
    if (timeline != nullptr)
        timeline->lockTimeline(true);
    if (newTrackId != trackId)
        lsList->clearRows(); // another track's selected id means nothing here
    trackId = newTrackId;
    // The audio first: a new track drops the old lightshow, and the list then
    // loads the selected one of this track.
    if (timeline != nullptr)
        timeline->loadAudioFile(trackId);
    // 0 keeps the selection. For the same track the selected lightshow stays; for a new track the
    // rows were cleared, so row 0 is chosen.
    lsList->reloadFromDb(trackId, 0);

    AudioFileModel track(trackId);
    const auto folder = track.getFolder();
    const auto name = track.getStringField("Name");
    // For example, folder "Rock" and name "Song" give the title "Lightshows for Rock - Song" and a
    // two-line memo.
    titleLbl->setText("Lightshows for " + folder + " - " + name, juce::dontSendNotification);
    setMemo(folder + "\n" + name);
}

void LightShowList::syncWithDb(int lightShowIdToSelect)
{
    // No track loaded yet (trackId starts at -1): nothing to sync.
    if (trackId <= 0)
        return;
    if (!trackExists())
    {
        // Undo took the track away: nothing of it may stay selectable.
        lsList->clearRows();
        infoPanel->setLightShow(0);
        return;
    }
    lsList->reloadFromDb(trackId, lightShowIdToSelect);
    // An empty list fires no change that carries an id, so the description is cleared here.
    if (lsList->getNumLightShows() == 0)
        infoPanel->setLightShow(0);
}

void LightShowList::setMemo(const juce::String& text)
{
    memoPanel->memoLbl->setText(text, juce::sendNotification);
}

void LightShowList::clear()
{
    lsList->clearRows();
    setMemo("double click on a track");
}

void LightShowList::paint(juce::Graphics& g)
{
    // The bevels are drawn 2 pixels outside the list and the info panel, in this component's
    // margin.
    g.fillAll(colour);
    for (auto* c : {(juce::Component*)lsList.get(), (juce::Component*)infoPanel.get()})
    {
        auto r = c->getBounds().expanded(2);
        juce::LookAndFeel_V2::drawBevel(g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2,
                                        juce::Colours::black, juce::Colours::white, true);
    }
}

void LightShowList::resized()
{
    const int w = getWidth(), h = getHeight();
    // Two equal columns with 10-pixel gaps. The list row takes a third of the height below the
    // 45-pixel title strip. Example: 630×345 gives a=300, b=100, columns at x=10 and x=320,
    // toolbars at y=150.
    const int a = (w - 30) / 2, b = (h - 45) / 3;
    const int t = editToolbar->getHeight();
    titleLbl->setBounds(10, 10, w - 20, 25);
    lsList->setBounds(10, 45, a, b);
    infoPanel->setBounds(a + 20, 45, a, b);
    editToolbar->setBounds(10, b + 50, a, t);
    transportToolbar->setBounds(a + 20, b + 50, a, transportToolbar->getHeight());
    // The memo fills the rest. With a 40-pixel toolbar in the example it starts at y=192 and is
    // 143 pixels high, leaving 10 pixels at the bottom.
    memoPanel->setBounds(10, b + t + 52, w - 20, h - (b + t + 52) - 10);
}

void LightShowList::buttonClicked(juce::Button* button)
{
    if (button == playBtn)
        doPlay();
    else if (button == rewindBtn)
        doRewind();
    else if (button == newBtn)
        doNew();
    else if (button == copyBtn)
        doCopy();
    else if (button == deleteBtn)
        doDelete();
    else if (button == editBtn)
        doEdit();
}

void LightShowList::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == lsList.get())
    {
        const int id = lsList->getSelectedId();
        // Id 0 comes from deselecting or clearing; the panel, timeline and player keep the
        // previous lightshow.
        if (id <= 0)
            return;
        infoPanel->setLightShow(id);
        if (timeline != nullptr)
            timeline->loadLightShow(id);
        if (filePlayer != nullptr)
        {
            LightShowModel ls(id);
            // The player plays only the trimmed part of the track stored with this lightshow.
            filePlayer->setTrimTimes(ls.getFloatField("TrimStart"), ls.getFloatField("TrimEnd"));
        }
    }
    else if (source == listenedPlayer && listenedPlayer == filePlayer && filePlayer != nullptr)
    {
        // Only messages from the current global player count; one still registered but replaced is
        // ignored.
        showPlaying(filePlayer->isPlaying());
    }
}

void LightShowList::showPlaying(bool playing)
{
    // Skips redundant updates so the icon is not reloaded on every player message.
    if (playBtn->getToggleState() == playing)
        return;
    // dontSendNotification keeps the toggle from calling buttonClicked again.
    playBtn->setToggleState(playing, juce::dontSendNotification);
    playBtn->setButtonText(playing ? "Pause (space)" : "Play (space)");
    playBtn->setIcon(playing ? "pause_48x.png" : "play_48x.png");
}

void LightShowList::doPlay()
{
    if (filePlayer == nullptr)
        return;
    // Makes sure the button will follow later state changes of this player.
    listenToPlayer();
    if (filePlayer->isPlaying())
    {
        filePlayer->stop(fadeTime);
        showPlaying(false);
    }
    else if (filePlayer->play(fadeTime))
    {
        showPlaying(true);
    }
}

void LightShowList::doRewind()
{
    if (filePlayer == nullptr)
        return;
    filePlayer->stop(fadeTime);
    // Stops with the usual fade, then puts the position back at the start.
    filePlayer->setCurrentTime(0.0);
}

void LightShowList::doNew()
{
    // The track may have gone by Undo since it was double-clicked.
    if (!trackExists())
    {
        Dialogs::showMessage(DialogIcon::info, "No track loaded",
                             "Please double-click a track in the library first");
        return;
    }
    juce::String name;
    if (!askName("Enter the new lightshow name:", name, this))
        return;
    auto* db = VmDatabase::getInstance();
    // The creation is grouped in one database transaction named "New Lightshow".
    db->startTransaction("New Lightshow");
    LightShowModel ls;
    ls.createLightShow(trackId, name, {}, {}, 120.0);
    db->endTransaction();
    // A record id of 0 or less means nothing was created. Otherwise the reload selects the new
    // row, which loads it into the panel and the timeline.
    if (ls.getRecordId() > 0)
        lsList->reloadFromDb(trackId, ls.getRecordId());
}

void LightShowList::doCopy()
{
    const int id = lsList->getSelectedId();
    if (id <= 0)
        return noSelection();
    LightShowModel source(id);
    // The default name is the source's name with " (copy)" appended; the user may change it.
    juce::String name = source.getStringField("Name") + " (copy)";
    if (!askName("Enter the name of the lightshow copy:", name, this))
        return;
    // The stored description, never the placeholder shown for an empty one.
    LightShowModel copy;
    copy.cloneLightShow(id, name, source.getStringField("Note"));
    if (copy.getRecordId() > 0)
        lsList->reloadFromDb(trackId, copy.getRecordId());
}

void LightShowList::doDelete()
{
    const int id = lsList->getSelectedId();
    if (id <= 0)
        return noSelection();
    // The last lightshow of a track cannot be deleted.
    if (lsList->getNumLightShows() == 1)
    {
        Dialogs::showMessage(DialogIcon::none, "Cannot delete!",
                             "Each song must have at least one lightshow");
        return;
    }
    LightShowModel ls(id);
    // The number of shows that use it goes into the confirmation text.
    const int uses = ls.getNumDependentSets();
    const juce::String question =
        uses == 0
            ? juce::String("This lightshow is not used in any shows. Do you want to delete it?")
            : "This lightshow is used in " + juce::String(uses) +
                  " shows!\n\nDo you really want to delete it?";
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete ", question))
        return;
    ls.deleteLightShow();
    // The deleted id is no longer listed, so the reload falls back to row 0 and loads that
    // lightshow.
    lsList->reloadFromDb(trackId, 0);
    // Shows that played it lost an element; the show player reloads here once it is built.
}

void LightShowList::doEdit()
{
    const int id = lsList->getSelectedId();
    if (id <= 0)
        return noSelection();
    // Opens the selected lightshow in the song editor page.
    if (mainWindow != nullptr)
        mainWindow->switchToWindow(songEditorPanel, id);
}
