#pragma once

#include "editor/BanksList.h"
#include "editor/BpmSlider.h"
#include "editor/PresetsList.h"
#include "look/ColouredBox.h"
#include "look/GlimraToolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The lightshow editor page above the timeline: which lightshow is edited, the
// controller's show for it, its tempo (slider or tap tempo), the controller's
// banks and presets to drag onto the timeline, and a toolbar to finish, add a
// memo, delete the timeline's selection and play. Also the quick lyrics import.
class SongEditor : public ColouredBox,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Slider::Listener,
                   public juce::ChangeListener,
                   public juce::DragAndDropContainer,
                   public juce::Timer
{
public:
    SongEditor();
    ~SongEditor() override;

    // Starts editing the lightshow; 0 (or a lightshow that does not exist) edits
    // nothing. Loading writes nothing and adds no undo step.
    void loadLightshow(int lightShowId);
    // The lightshow being edited, 0 for none.
    int getLightShowId() const { return editingId; }

    // The chosen bank and preset of the lists (empty when none), and whether the
    // presets list holds a preset named "Off".
    void getCurrentSelection(juce::String& bank, juce::String& preset, bool& hasOff) const;
    // Selects the bank and then the preset in the lists, which shows the preset on
    // the lights; a name not listed changes nothing from there on.
    void selectBankAndPreset(const juce::String& bank, const juce::String& preset);
    // One tap of the tap tempo.
    void doTap();
    // Adds the verses of pasted lyrics as memos spread over the track.
    void doImportLyrics();
    void saveChanges() {}
    // After Undo or Redo: shows the stored name, show and tempo again without
    // reloading the timeline or touching the player; a lightshow that is gone
    // is let go.
    void syncWithDb();

    // The lyrics import can run: the page is shown with a lightshow.
    bool isEditingShown() const { return isVisible() && editingId > 0; }

    // One tap at this time of the millisecond counter.
    void tapAt(juce::uint32 nowMs);

    // A memo of the lyrics import: where it goes and what it holds.
    struct LyricsMemo
    {
        juce::String shortName, memo;
        float start = 0, length = 0;
    };
    // The verses of the text (blocks separated by a blank line; CRLF and CR count
    // as line ends) spread over the middle 80 % of the playable part.
    static std::vector<LyricsMemo> planLyricsMemos(const juce::String& lyrics, float trimStart,
                                                   float playableLength);

    // Deletes these cues and memos as one undo step, "Delete Cue/Memo".
    static void deleteCuesAndMemos(const std::vector<int>& cueIds, const std::vector<int>& memoIds);

    void paint(juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::String getTitle() const { return title.getText(); }
    juce::ComboBox& getShowBox() { return showBox; }
    BanksList& getBanksList() { return banksList; }
    PresetsList& getPresetsList() { return presetsList; }
    BpmSlider& getTempoSlider() { return tempoSlider; }
    GlimraToolbar& getToolbar() { return *toolbar; }
    juce::Button& getTapButton() { return *tapBtn; }
    // A toolbar or tap button by its text; null if none.
    GlimraButton* getButton(const juce::String& text) const;

    static const char* const defaultShowName;

private:
    void showTitle();
    void showStoredTempo();
    void fillShowBox();
    void fillBanks();
    void fillPresets();
    void storeTempo(double bpm);
    void showPlaying(bool playing);
    void listenToPlayer();
    void doAddMemo();
    void doDeleteSelection();
    void doPlay();
    void doRewind();
    void doDone();
    float playableLength() const;

    juce::Label showLbl, title, banksLbl, presetsLbl, tempoLbl;
    BpmSlider tempoSlider;
    std::unique_ptr<GlimraButton> tapBtn;
    juce::ComboBox showBox;
    BanksList banksList;
    PresetsList presetsList;
    std::unique_ptr<GlimraToolbar> toolbar;
    GlimraButton* okBtn = nullptr;
    GlimraButton* memoBtn = nullptr;
    GlimraButton* deleteBtn = nullptr;
    GlimraButton* rewindBtn = nullptr;
    GlimraButton* playBtn = nullptr;

    int editingId = 0;
    juce::String presetsBank; // the bank whose presets the presets list holds
    juce::ChangeBroadcaster* listenedPlayer = nullptr;
    bool sliderDragging = false;

    juce::uint32 lastTapTime = 0;
    bool tapped = false; // a tap was made since construction
    int msSinceTap = 0;
    double tapAverage = 120.0;
    int tapCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SongEditor)
};
