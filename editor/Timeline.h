#pragma once

#include "data/GlimraCueModel.h"
#include "data/ShowMemoModel.h"
#include "look/ColouredBox.h"

#include <memory>
#include <vector>

class WaveEditor;

// The one lightshow timeline of the program: the panel around the wave editor
// and the face through which the song editor, the lightshow list, the show
// player and the transport reach it.
class Timeline : public ColouredBox
{
public:
    explicit Timeline(int lightShowId = -1);
    ~Timeline() override;

    // Shows the lightshow (-1 for none): its tempo goes to the controller, the
    // player stops at the start, and the editor reloads.
    // Stops the player and moves it to the start, unless the song is already
    // playing (a show's seamless hand-over): then the music goes on.
    void loadLightShow(int lightShowId, bool stopPlayer = true);
    void unloadLightShow() { loadLightShow(-1); }
    // Shows the track's waveform. The lightshow of the track shown before goes
    // with it, so that its cues can never fire over another song.
    void loadAudioFile(int audioFileId);
    void unloadAudioFile();
    // Rebuilds the objects from the database (after Undo, Redo and stored edits).
    void refresh();
    void setTempo(float bpm);
    int getLightShowID() const { return lightShowId; }

    bool isLocked() const;
    void lockTimeline(bool lock);
    float getPlayheadTime() const;
    // Length that plays: the track's length less both trims.
    float getTotalTime() const;
    void toggleFollowing();
    bool getFollowing() const;
    void summaryDisplay(bool summary);
    bool isSummaryDisplay() const;

    std::vector<GlimraCueModel> getSelectedCues() const;
    std::vector<ShowMemoModel> getSelectedMemos() const;

    void showStopConfirm(const juce::String& text);
    void hideStopConfirm();
    bool isStopConfirmDisplayed() const;

    WaveEditor& getWaveEditor() { return *editor; }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<WaveEditor> editor;
    int lightShowId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Timeline)
};
