/*
 * Runs the panel for editing one lightshow: the track title, the controller show it uses, the
 * controller's banks and the selected bank's presets, its tempo, and a toolbar for memos,
 * deletion, playback and leaving. loadLightshow sets editingId and fills every part. syncWithDb
 * refreshes the title, show and stored tempo after database changes and clears the panel once the
 * record is gone. The controller is reached only through glimraApi function pointers, each checked
 * for null, with counts capped. Edits are written through LightShowModel and the timeline is
 * updated afterwards; a 100 ms timer stores a tapped tempo once the taps stop.
 */
#include "editor/SongEditor.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "editor/MidiEventSelector.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

#include <cmath>

const char* const SongEditor::defaultShowName = "Default Show";

namespace
{
const juce::String noLightshowTitle = "- Select a track in the library -";
const juce::String lyricsPrompt =
    "This is a quick way to import lyrics for an entire song in one go.\n\nPaste your lyrics "
    "here (deleting this text first) and include a blank line after each verse/chorus/break. "
    "Then hit OK, and position & size the memos on the timeline!";

// The length given to a memo added with the toolbar button.
constexpr float memoLengthSecs = 4.0f;
constexpr int tapSeriesGapMs = 3000; // a longer gap starts a new series of taps
constexpr int shortestTapMs = 200;   // shorter gaps are bounces, not taps (300 bpm)
constexpr int learnTimeoutMs = 2000; // the tapped tempo is stored this long after the last tap
constexpr int timerMs = 100;
// Counts of the controller's lists are its own answers: never believed beyond this.
constexpr int maxControllerItems = 1000;

// Passed to the panel and to its toolbar as their colour.
juce::Colour panelColour()
{
    return juce::Colour(glimraBlueColour).withBrightness(0.28f);
}

// The controller's answer as text; a missing answer is empty.
juce::String text(const char* answer)
{
    return answer != nullptr ? juce::String::fromUTF8(answer) : juce::String();
}

int countOf(int32_t (*count)(void))
{
    // A missing counter counts as 0. The answer is limited to 0..1000, so a controller reporting
    // 5000 banks lists 1000 and a negative count lists none.
    return count != nullptr ? juce::jlimit(0, maxControllerItems, (int)count()) : 0;
}

juce::StringArray controllerShows()
{
    juce::StringArray shows;
    // Without the API or its name getter there are no shows. An empty name is still added, and the
    // caller skips it.
    if (glimraApi == nullptr || glimraApi->getShowName == nullptr)
        return shows;
    const int n = countOf(glimraApi->getNumShows);
    for (int i = 0; i < n; ++i)
        shows.add(text(glimraApi->getShowName(i)));
    return shows;
}

juce::String controllerCurrentShow()
{
    return glimraApi != nullptr && glimraApi->getCurrentShow != nullptr
               ? text(glimraApi->getCurrentShow())
               : juce::String();
}

juce::StringArray controllerBanks()
{
    juce::StringArray banks;
    if (glimraApi == nullptr || glimraApi->getBankName == nullptr)
        return banks;
    const int n = countOf(glimraApi->getNumBanks);
    for (int i = 0; i < n; ++i)
        banks.add(text(glimraApi->getBankName(i)));
    return banks;
}

juce::StringArray controllerPresets(const juce::String& bank)
{
    juce::StringArray presets;
    // An empty bank name, or any missing function, yields no presets without asking the
    // controller.
    if (glimraApi == nullptr || glimraApi->getNumPresets == nullptr ||
        glimraApi->getPresetName == nullptr || bank.isEmpty())
        return presets;
    const int n =
        juce::jlimit(0, maxControllerItems, (int)glimraApi->getNumPresets(bank.toRawUTF8()));
    for (int i = 0; i < n; ++i)
        presets.add(text(glimraApi->getPresetName(bank.toRawUTF8(), i)));
    return presets;
}

bool lightShowExists(int id)
{
    // True only when the record read for id carries that same id back. An id of 0 or below, or one
    // whose row was deleted, counts as missing.
    return id > 0 && LightShowModel(id).getIntField("LightShowID") == id;
}
} // namespace

SongEditor::SongEditor() : ColouredBox("ColouredBox", panelColour())
{
    // Registers this panel in the global songEditor. The destructor clears it again, but only
    // while it still points here.
    songEditor = this;

    showLbl.setText("Use GLIMRA show:", juce::dontSendNotification);
    title.setText(noLightshowTitle, juce::dontSendNotification);
    title.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)largeFontSz,
                             juce::Font::bold));
    title.setJustificationType(juce::Justification::centred);
    banksLbl.setText("Banks", juce::dontSendNotification);
    banksLbl.setJustificationType(juce::Justification::centred);
    presetsLbl.setText("Presets (drag to timeline)", juce::dontSendNotification);
    presetsLbl.setJustificationType(juce::Justification::centred);
    tempoLbl.setText("Tempo:", juce::dontSendNotification);
    for (auto* label : {&showLbl, &title, &banksLbl, &presetsLbl, &tempoLbl})
        addAndMakeVisible(label);

    tempoSlider.setValue(120.0, juce::dontSendNotification);
    addAndMakeVisible(tempoSlider);
    tapBtn = std::make_unique<GlimraButton>("Tap (ctrl-t)", juce::String(), juce::String());
    addAndMakeVisible(*tapBtn);
    showBox.setBounds(130, 10, 300, 28);
    addAndMakeVisible(showBox);
    banksList.setBounds(10, 50, 300, 300);
    addAndMakeVisible(banksList);
    presetsList.setBounds(320, 50, 300, 300);
    addAndMakeVisible(presetsList);

    toolbar = std::make_unique<GlimraToolbar>(panelColour());
    okBtn = toolbar->addButton("Done", this, "ok_48.png", false);
    okBtn->iconMargin = 5;
    memoBtn = toolbar->addButton("Add memo", this, "add_48x.png", false);
    memoBtn->iconMargin = 5;
    deleteBtn = toolbar->addButton("Delete selected", this, "close_48x.png", false);
    rewindBtn = toolbar->addButton("Rewind (esc)", this, "first_48x.png", true);
    playBtn = toolbar->addButton("Play (space)", this, "play_48x.png", true);
    addAndMakeVisible(*toolbar);

    tapBtn->addListener(this);
    tempoSlider.addListener(this);
    showBox.addListener(this);
    banksList.addChangeListener(this);
    presetsList.addChangeListener(this);
    // Hooked to the player that exists now; later calls re-hook whenever the global player
    // changes.
    listenToPlayer();

    // A starting reference time. tapped is still false, so the first tap starts a series whatever
    // this interval is.
    lastTapTime = juce::Time::getMillisecondCounter();
    startTimer(timerMs);
}

SongEditor::~SongEditor()
{
    stopTimer();
    tapBtn->removeListener(this);
    tempoSlider.removeListener(this);
    showBox.removeListener(this);
    banksList.removeChangeListener(this);
    presetsList.removeChangeListener(this);
    // The player may have gone first; its global is cleared when it does.
    if (listenedPlayer != nullptr && listenedPlayer == filePlayer)
        listenedPlayer->removeChangeListener(this);
    if (songEditor == this)
        songEditor = nullptr;
}

void SongEditor::listenToPlayer()
{
    juce::ChangeBroadcaster* player = filePlayer;
    // Nothing happens while the same player is still there. Otherwise the old player is released
    // before the new one is listened to, so at most one player calls back.
    if (player == listenedPlayer)
        return;
    if (listenedPlayer != nullptr)
        listenedPlayer->removeChangeListener(this);
    listenedPlayer = player;
    if (player != nullptr)
        player->addChangeListener(this);
}

GlimraButton* SongEditor::getButton(const juce::String& text) const
{
    // Matches either a button's component name or its visible text, across the tap button and the
    // five toolbar buttons.
    for (auto* b : {tapBtn.get(), okBtn, memoBtn, deleteBtn, rewindBtn, playBtn})
        if (b->getName() == text || b->getButtonText() == text)
            return b;
    return nullptr;
}

//==============================================================================
void SongEditor::loadLightshow(int id)
{
    listenToPlayer();
    // An id whose lightshow does not exist is treated as 0, which clears the panel below.
    editingId = lightShowExists(id) ? id : 0;
    // A tapped tempo of another lightshow must not be stored into this one.
    tapCount = 0;
    tempoSlider.setLearnMode(false);

    // With nothing to edit, the title, show box and both lists are emptied and the listed bank is
    // forgotten, so a later bank selection lists its presets afresh.
    if (editingId <= 0)
    {
        title.setText(noLightshowTitle, juce::dontSendNotification);
        showBox.clear(juce::dontSendNotification);
        banksList.clearNames();
        presetsList.clearNames();
        presetsBank = {};
        return;
    }

    showTitle();
    fillShowBox();
    fillBanks();

    if (timeline != nullptr)
    {
        // The timeline is loaded and unlocked for editing. The tempo is shown after this, so the
        // timeline receives the stored tempo once it holds this lightshow.
        timeline->loadLightShow(editingId);
        timeline->lockTimeline(false);
    }
    showStoredTempo();
}

void SongEditor::showTitle()
{
    // The title names the track's folder, the track's name and the lightshow's name, all read
    // afresh from the database.
    LightShowModel ls(editingId);
    AudioFileModel track(ls.getIntField("AudioFileID"));
    title.setText("Editing " + track.getFolder() + " - " + track.getStringField("Name") + " - " +
                      ls.getStringField("Name"),
                  juce::dontSendNotification);
}

void SongEditor::showStoredTempo()
{
    // Shown within the slider's range; what is stored stays as it is until the
    // performer sets a tempo.
    const double tempo =
        BpmSlider::clampBpm((float)LightShowModel(editingId).getFloatField("Tempo"));
    // Set without notification, so showing a stored tempo never stores it back. A stored 500 shows
    // as 300, and a stored value that is not a number shows as 120.
    tempoSlider.setValue(tempo, juce::dontSendNotification);
    if (timeline != nullptr)
        timeline->setTempo((float)tempo);
}

void SongEditor::syncWithDb()
{
    if (editingId <= 0)
        return;
    if (!lightShowExists(editingId))
    {
        // The record was deleted, so the panel clears itself as it would for an unknown lightshow.
        loadLightshow(0);
        return;
    }
    showTitle();
    fillShowBox();
    // A tempo being tapped or dragged is the performer's; leave it be.
    if (tapCount == 0 && !sliderDragging)
        showStoredTempo();
}

void SongEditor::fillShowBox()
{
    // Only the performer's choice is stored (comboBoxChanged); filling sends nothing.
    showBox.clear(juce::dontSendNotification);
    // The default show is always item 1. Controller shows get ids i + 2, so ids stay unique and
    // nonzero even where a show is skipped.
    showBox.addItem(defaultShowName, 1);
    const auto shows = controllerShows();
    for (int i = 0; i < shows.size(); ++i)
        if (shows[i] != defaultShowName && shows[i].isNotEmpty())
            showBox.addItem(shows[i], i + 2);

    // The item to select is the stored show name, else the controller's current show, else the
    // default.
    auto stored = LightShowModel(editingId).getStringField("GlimraShowName");
    if (stored.isEmpty())
        stored = controllerCurrentShow();
    if (stored.isEmpty())
        stored = defaultShowName;

    for (int i = 0; i < showBox.getNumItems(); ++i)
        if (showBox.getItemText(i) == stored)
        {
            // The first item with the stored text is selected.
            showBox.setSelectedItemIndex(i, juce::dontSendNotification);
            return;
        }
    // A show the controller does not have stays stored; it is only shown as missing.
    showBox.setText(stored + " (missing)", juce::dontSendNotification);
}

void SongEditor::fillBanks()
{
    // The presets belong to a bank of the old list, so they are forgotten before the banks are
    // listed again, with nothing selected.
    presetsBank = {};
    presetsList.clearNames();
    banksList.setNames(controllerBanks());
}

void SongEditor::fillPresets()
{
    // Runs on each change message from the banks list.
    const auto bank = banksList.getSelectedName();
    if (bank == presetsBank && bank.isNotEmpty())
        return; // already listed: keep the chosen preset
    presetsBank = bank;
    presetsList.setNames(controllerPresets(bank));
}

void SongEditor::getCurrentSelection(juce::String& bank, juce::String& preset, bool& hasOff) const
{
    bank = banksList.getSelectedName();
    preset = presetsList.getSelectedName();
    // hasOff tells whether the listed presets of the selected bank include one named "Off".
    hasOff = presetsList.getNames().contains("Off");
}

void SongEditor::selectBankAndPreset(const juce::String& bank, const juce::String& preset)
{
    if (!banksList.selectName(bank))
        return;
    // Sent synchronously, so the presets of that bank are listed before the preset is searched
    // among them. The later asynchronous message for the same bank finds it already listed and
    // keeps the preset chosen here.
    banksList.sendSynchronousChangeMessage();
    if (!presetsList.selectName(preset))
        return;
    // Also synchronous, so the controller is told of the preset before this returns.
    presetsList.sendSynchronousChangeMessage();
}

//==============================================================================
void SongEditor::paint(juce::Graphics& g)
{
    g.fillAll(colour);
    // A sunken bevel, two pixels outside each box, frames the show box and both lists.
    for (juce::Component* c :
         {(juce::Component*)&showBox, (juce::Component*)&banksList, (juce::Component*)&presetsList})
    {
        auto r = c->getBounds().expanded(2);
        juce::LookAndFeel_V2::drawBevel(g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2,
                                        juce::Colours::black, juce::Colours::white, true, false);
    }
}

void SongEditor::resized()
{
    // The width is split into two columns of h each: the show choice and banks on the left, the
    // tempo, tap button and presets on the right. The lists run from y 123 down to 60 above the
    // bottom, where the toolbar sits.
    const int w = getWidth(), hgt = getHeight(), h = w / 2;
    title.setBounds(10, 10, w - 20, 35);
    showLbl.setBounds(10, 60, 120, 28);
    showBox.setBounds(130, 60, h - 150, 28);
    tempoLbl.setBounds(h + 10, 60, 60, 28);
    tempoSlider.setBounds(h + 80, 60, h - 190, 28);
    tapBtn->setBounds(w - 100, 60, 80, 28);
    banksLbl.setBounds(10, 95, h - 20, 28);
    presetsLbl.setBounds(h + 10, 95, h - 20, 28);
    banksList.setBounds(10, 123, h - 20, hgt - 183);
    presetsList.setBounds(h + 10, 123, h - 20, hgt - 183);
    const int th = toolbar->getHeight();
    toolbar->setBounds(5, hgt - th, w - 15, th);
}

void SongEditor::lookAndFeelChanged()
{
    // From here on the panel paints dark grey instead of its starting colour.
    colour = juce::Colour(glimraDkGreyColour);
    repaint();
}

//==============================================================================
void SongEditor::buttonClicked(juce::Button* button)
{
    if (button == tapBtn.get())
        doTap();
    else if (button == memoBtn)
        doAddMemo();
    else if (button == playBtn)
        doPlay();
    else if (button == rewindBtn)
        doRewind();
    else if (button == deleteBtn)
        doDeleteSelection();
    else if (button == okBtn)
        doDone();
}

void SongEditor::comboBoxChanged(juce::ComboBox* box)
{
    // Only a show chosen by the performer is stored. Id 0 means no item is selected, as when a
    // missing show is shown only as text.
    if (box != &showBox || editingId <= 0 || showBox.getSelectedId() == 0)
        return;
    // The text is stored rather than the item id, because the ids follow the order of the
    // controller's list.
    LightShowModel(editingId).setStringField("GlimraShowName", showBox.getText(), dbRecordChanged);
    // The timeline switches the controller to the lightshow's show.
    if (timeline != nullptr)
        timeline->loadLightShow(editingId);
    // Banks are listed again for the new show, with no bank or preset selected.
    fillBanks();
}

// A bank selection lists that bank's presets. A preset selection makes the controller select that
// preset of that bank. A message from the player being listened to, while it is still the global
// player, updates the play button.
void SongEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &banksList)
        fillPresets();
    else if (source == &presetsList)
    {
        const auto bank = banksList.getSelectedName();
        const auto preset = presetsList.getSelectedName();
        if (bank.isNotEmpty() && preset.isNotEmpty() && glimraApi != nullptr &&
            glimraApi->selectPreset != nullptr)
            glimraApi->selectPreset(bank.toRawUTF8(), preset.toRawUTF8(), 0.0f);
    }
    else if (source == listenedPlayer && listenedPlayer == filePlayer && filePlayer != nullptr)
        showPlaying(filePlayer->isPlaying());
}

//==============================================================================
// Tempo

void SongEditor::storeTempo(double bpm)
{
    if (editingId <= 0)
        return;
    // Clamped first, so 400 is stored as 300 and a value that is not a number as 120.
    const float tempo = (float)BpmSlider::clampBpm(bpm);
    // One statement: one undo step.
    LightShowModel(editingId).setFloatField("Tempo", tempo, dbRecordChanged);
    if (timeline != nullptr)
    {
        timeline->setTempo(tempo);
        timeline->refresh(); // the count-ins follow the tempo at once
    }
}

void SongEditor::sliderDragStarted(juce::Slider* slider)
{
    // Set while the tempo slider is dragged; syncWithDb and sliderValueChanged read it.
    if (slider == &tempoSlider)
        sliderDragging = true;
}

void SongEditor::sliderDragEnded(juce::Slider* slider)
{
    if (slider != &tempoSlider)
        return;
    sliderDragging = false;
    // One store per drag, with the value where the slider was let go.
    storeTempo(tempoSlider.getValue());
}

void SongEditor::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &tempoSlider)
        return;
    // A drag is stored once, when it ends; the lights follow it meanwhile.
    if (sliderDragging)
    {
        if (timeline != nullptr)
            timeline->setTempo((float)tempoSlider.getValue());
        return;
    }
    // Other changes are stored at once. Tapped values never arrive here, because they are set
    // without notification.
    storeTempo(tempoSlider.getValue());
}

void SongEditor::doTap()
{
    tapAt(juce::Time::getMillisecondCounter());
}

void SongEditor::tapAt(juce::uint32 now)
{
    // Unsigned subtraction keeps the interval right across a wrap of the millisecond counter.
    const juce::uint32 interval = now - lastTapTime;
    // A bounce of the key or button: not a tap at all.
    if (tapped && interval < (juce::uint32)shortestTapMs)
        return;
    // Reached by every tap that is not a bounce, including one refused below for being off the
    // average. Such a tap still restarts the learn timeout and becomes the start of the next
    // interval.
    msSinceTap = 0;
    lastTapTime = now;

    // On the first tap ever, or the first after more than 3 s, a new series begins with no
    // interval yet, and the slider shows the previous average in learn mode.
    if (!tapped || interval > (juce::uint32)tapSeriesGapMs)
    {
        tapped = true;
        tapCount = 0;
        tempoSlider.setLearnMode(true);
        tempoSlider.setValue(tapAverage, juce::dontSendNotification);
        return;
    }

    // The tempo of this interval: 500 ms gives 120 bpm. Intervals from 200 to 3000 ms give 300
    // down to 20 bpm.
    const double bpm = (float)(60000.0 / (double)interval);
    if (tapCount == 0)
    {
        tapAverage = bpm;
        tapCount = 1;
    }
    else
    {
        // Each tap may differ from the average by at most 1/n of it (n up to 10).
        const int n = juce::jmin(tapCount, 10);
        // With an average of 120 and n of 4 the limit is 30, so 160 bpm is refused while 140 is
        // taken.
        if (std::abs(bpm - tapAverage) > tapAverage / n)
            return;
        // Running mean: an average of 120 over 2 taps plus a tap at 126 gives (240 + 126) / 3 =
        // 122.
        tapAverage = (tapAverage * tapCount + bpm) / (tapCount + 1);
        tapCount += 1;
    }
    tempoSlider.setLearnMode(true);
    tempoSlider.setValue(tapAverage, juce::dontSendNotification);
}

void SongEditor::timerCallback()
{
    // Capped so the counter cannot overflow while no taps come.
    msSinceTap = juce::jmin(msSinceTap + timerMs, 1000000);
    // More than 2 s after the last tap the learned tempo is stored, once: learn mode is left and
    // the series' count is cleared. A tap within 3 s of the last one then starts counting again
    // from its own interval.
    if (msSinceTap > learnTimeoutMs && tempoSlider.isLearning())
    {
        tapCount = 0;
        tempoSlider.setLearnMode(false);
        storeTempo(tempoSlider.getValue());
    }
}

//==============================================================================
// Toolbar

void SongEditor::doAddMemo()
{
    if (editingId <= 0)
        return;
    // Name, memo text, and the count-in and chunk strip go into one form. The selector is never
    // shown; it only builds and reads the form.
    DialogForm form;
    form.add(DialogField::textLine("Name", {}, {}));
    form.add(DialogField::textBlockOf("Memo", {}, 500, 150));
    MidiEventSelector selector(0, -1, -1);
    selector.addToForm(form, this);
    if (!Dialogs::askForm({}, "Creating new memo:", form, this))
        return;
    selector.readFromForm(form);
    // The new memo starts at the playhead (0 without a timeline) and lasts 4 s.
    const float at = timeline != nullptr ? timeline->getPlayheadTime() : 0.0f;
    LightShowModel(editingId).addMemo(form.getText("Name"), form.getText("Memo"), at,
                                      selector.countIn, selector.startMidiEventId,
                                      selector.endMidiEventId, memoLengthSecs);
    if (timeline != nullptr)
        timeline->refresh();
}

void SongEditor::doDeleteSelection()
{
    if (timeline == nullptr)
        return;
    // Ids first: the reload after a deletion rebuilds the timeline's objects.
    std::vector<int> cues, memos;
    for (auto& cue : timeline->getSelectedCues())
        cues.push_back(cue.getRecordId());
    for (auto& memo : timeline->getSelectedMemos())
        memos.push_back(memo.getRecordId());
    // With nothing selected the performer is told so, and nothing is asked or deleted.
    if (cues.empty() && memos.empty())
    {
        Dialogs::showMessage(DialogIcon::info, "Nothing selected",
                             "Select the cues and memos to delete on the timeline first");
        return;
    }
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete...",
                           "Do you want to delete the selected cues & memos?"))
        return;
    deleteCuesAndMemos(cues, memos);
    timeline->refresh();
}

void SongEditor::deleteCuesAndMemos(const std::vector<int>& cueIds, const std::vector<int>& memoIds)
{
    auto* db = VmDatabase::getInstance();
    // One group, so all the deletions form one undo step named "Delete Cue/Memo" and are rolled
    // back together when any of them fails.
    db->startTransaction("Delete Cue/Memo");
    for (int id : cueIds)
        GlimraCueModel(id).deleteCue();
    for (int id : memoIds)
        ShowMemoModel(id).deleteMemo();
    db->endTransaction();
}

void SongEditor::showPlaying(bool playing)
{
    // The text and icon change only when the state does; the toggle is set either way.
    if (playBtn->getToggleState() != playing)
    {
        playBtn->setButtonText(playing ? "Pause (space)" : "Play (space)");
        playBtn->setIcon(playing ? "pause_48x.png" : "play_48x.png");
    }
    playBtn->setToggleState(playing, juce::dontSendNotification);
}

void SongEditor::doPlay()
{
    // Re-hooked first, so a player created after this panel also drives the play button.
    listenToPlayer();
    if (filePlayer == nullptr)
        return;
    // A running player fades out. A stopped one fades in, and the button turns to pause only when
    // play succeeds.
    if (filePlayer->isPlaying())
    {
        filePlayer->stop(fadeTime);
        showPlaying(false);
    }
    else if (filePlayer->play(fadeTime))
        showPlaying(true);
}

void SongEditor::doRewind()
{
    if (filePlayer == nullptr)
        return;
    // Stopped with a fade, then moved to the start of the track.
    filePlayer->stop(fadeTime);
    filePlayer->setCurrentTime(0.0);
}

void SongEditor::doDone()
{
    // The timeline is locked against edits before the view switches to the lightshow list panel.
    if (timeline != nullptr)
        timeline->lockTimeline(true);
    // Edits made while editing cannot be undone once the editing is done.
    VmDatabase::getInstance()->clearUndoStack();
    if (mainWindow != nullptr)
        mainWindow->switchToWindow(lightShowListPanel, -1);
}

//==============================================================================
// Lyrics

std::vector<SongEditor::LyricsMemo>
SongEditor::planLyricsMemos(const juce::String& lyrics, float trimStart, float playableLength)
{
    // CRLF and lone CR line ends become \n first, so blank lines can be found as "\n\n".
    auto rest = lyrics.replace("\r\n", "\n").replaceCharacter('\r', '\n');
    juce::StringArray blocks;
    while (rest.isNotEmpty())
    {
        // Splits at each blank line: "A\nB\n\nC" gives "A\nB" and "C". A further blank line starts
        // the next block with an empty line, and a trailing "\n\n" adds no block.
        const int gap = rest.indexOf("\n\n");
        if (gap < 0)
        {
            blocks.add(rest);
            break;
        }
        blocks.add(rest.substring(0, gap));
        rest = rest.substring(gap + 2);
    }

    std::vector<LyricsMemo> memos;
    if (blocks.isEmpty())
        return memos;
    // Memos spread over the middle 80% of the playable length, each lasting 80% of its slot. With
    // 100 s playable, a 5 s trim start and 4 blocks, spacing is 20 s, length is 16 s, and the
    // starts are 15, 35, 55 and 75 s.
    const float spacing = 0.8f * playableLength / (float)blocks.size();
    const float length = 0.8f * spacing;
    float start = trimStart + 0.1f * playableLength;
    for (auto& block : blocks)
    {
        const int lineEnd = block.indexOfChar('\n');
        // The first line of a block names the memo; the whole block is its text.
        memos.push_back({lineEnd < 0 ? block : block.substring(0, lineEnd), block, start, length});
        start += spacing;
    }
    return memos;
}

float SongEditor::playableLength() const
{
    // The timeline's length is used only when the timeline shows this lightshow and gives a
    // positive, finite number.
    if (timeline != nullptr && timeline->getLightShowID() == editingId)
    {
        const float shown = timeline->getTotalTime();
        if (std::isfinite(shown) && shown > 0.0f)
            return shown;
    }
    // The timeline has not measured the track: the length stored with it.
    LightShowModel ls(editingId);
    AudioFileModel track(ls.getIntField("AudioFileID"));
    // For example, a 200 s track trimmed 10 s at the start and 5 s at the end leaves 185 s.
    return (float)(track.getFloatField("LengthSecs") - ls.getFloatField("TrimStart") -
                   ls.getFloatField("TrimEnd"));
}

void SongEditor::doImportLyrics()
{
    if (!isEditingShown())
    {
        Dialogs::showMessage(DialogIcon::warning, "No lightshow is being edited",
                             "You must be editing a lightshow in order to import lyrics");
        return;
    }
    juce::String lyrics = lyricsPrompt;
    if (!Dialogs::askTextBlock({}, "Import lyrics:", lyrics, 400, 300, this))
        return;

    // A missing track, or one trimmed to nothing, gives 0 or less or a value that is not a number,
    // and then nothing is imported.
    const float playable = playableLength();
    if (!std::isfinite(playable) || playable <= 0.0f)
    {
        Dialogs::showMessage(DialogIcon::warning, "Lyrics not imported",
                             "The track of this lightshow has no length left to play (is its "
                             "audio file missing, or trimmed away?), so there is no place for "
                             "the memos.");
        return;
    }
    LightShowModel ls(editingId);
    float trimStart = (float)ls.getFloatField("TrimStart");
    // A trim start that is not a number, or is negative, is taken as 0 for placing the memos.
    if (!std::isfinite(trimStart) || trimStart < 0.0f)
        trimStart = 0.0f;
    // Each memo is added with count-in -1 and no chunks, and the timeline is refreshed once after
    // all of them.
    for (auto& memo : planLyricsMemos(lyrics, trimStart, playable))
        ls.addMemo(memo.shortName, memo.memo, memo.start, -1, -1, -1, memo.length);
    if (timeline != nullptr)
        timeline->refresh();
}
