#pragma once

#include "look/ColouredBox.h"
#include "show/TimeFormat.h"

#include <memory>

class SetMemoPanel;
class SetTimeline;
class SetVertPanel;

// The stage page: the show timeline on the left; on the right the memo panel
// (summary, current memo, clock) above the lightshow timeline, which the page
// takes from the main layout while it is shown.
class SetPlayer : public ColouredBox
{
public:
    SetPlayer();
    ~SetPlayer() override;

    void loadSet(int setId);
    // Reads the loaded show again without moving the view; a show that no
    // longer exists is let go.
    void refresh();
    // Forgets the show (the library it came from has changed).
    void clear();
    void deleteSelectedSong();
    // Moves the highlight to the next or previous song; with load, loads it too.
    void highlightNextSong(bool load);
    void highlightPreviousSong(bool load);
    // The stage memo text (a song's folder and name, or the current memo).
    void setMemoLbl(const juce::String& text);

    void setTimeOfDaySource(TimeOfDaySource source);

    SetTimeline& getSetTimeline() const { return *setTimeline; }
    SetVertPanel& getVertPanel() const { return *vertPanel; }
    SetMemoPanel& getMemoPanel() const;

    void visibilityChanged() override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<SetTimeline> setTimeline;
    std::unique_ptr<SetVertPanel> vertPanel;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    juce::StretchableLayoutManager layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetPlayer)
};
