#pragma once

#include "look/PlaceholderPanel.h"

// The stage page: a show laid out in time, the current memo and the clock.
// (Being built; until then the panel shows its name.)
class SetPlayer : public PlaceholderPanel
{
public:
    SetPlayer();
    ~SetPlayer() override;

    void loadSet(int setId);
    // Reads the loaded show again without moving the view.
    void refresh();
    void deleteSelectedSong();
    // Moves the highlight to the next or previous song; with load, loads it too.
    void highlightNextSong(bool load);
    void highlightPreviousSong(bool load);
    // The stage memo text (a song's folder and name, or the current memo).
    void setMemoLbl(const juce::String& text);
};
