#pragma once

#include "look/ColouredBox.h"

#include <memory>

class SetMemoPanel;
class SetTimeline;

// The right side of the show player: the memo panel above, the lightshow
// timeline below (while the show player holds it), a bar between them.
class SetVertPanel : public ColouredBox
{
public:
    explicit SetVertPanel(SetTimeline* timeline);
    ~SetVertPanel() override;

    SetMemoPanel& getMemoPanel() const { return *memoPanel; }
    void resized() override;
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<SetMemoPanel> memoPanel;
    SetTimeline* setTimeline; // not owned
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetVertPanel)
};
