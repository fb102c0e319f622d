#pragma once

#include "data/GlimraCueModel.h"
#include "data/ShowMemoModel.h"
#include "look/PlaceholderPanel.h"

#include <vector>

// The one lightshow timeline of the program: the face through which the song editor,
// the lightshow list, the show player and the transport reach the wave editor.
// (The wave editor itself is being built; until then the panel shows its name.)
class Timeline : public PlaceholderPanel
{
public:
    explicit Timeline(int lightShowId = -1);
    ~Timeline() override;

    void loadLightShow(int lightShowId);
    void unloadLightShow() { loadLightShow(-1); }
    void loadAudioFile(int audioFileId);
    void unloadAudioFile();
    // Rebuilds the objects from the database (after Undo, Redo and stored edits).
    void refresh();
    void setTempo(float bpm);
    int getLightShowID() const { return lightShowId; }

    bool isLocked() const { return locked; }
    void lockTimeline(bool lock);
    float getPlayheadTime() const;
    // Length that plays: the track's length less both trims.
    float getTotalTime() const;
    void toggleFollowing() { following = !following; }
    bool getFollowing() const { return following; }
    void summaryDisplay(bool summary);

    std::vector<GlimraCueModel> getSelectedCues() const;
    std::vector<ShowMemoModel> getSelectedMemos() const;

    void showStopConfirm(const juce::String& text);
    void hideStopConfirm();
    bool isStopConfirmDisplayed() const;

private:
    int lightShowId = -1;
    bool locked = true;
    bool following = true;
    bool stopConfirmShown = false;
    juce::String stopConfirmText;
};
