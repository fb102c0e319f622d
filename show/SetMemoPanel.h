#pragma once

#include "look/ColouredBox.h"
#include "show/TimeFormat.h"

#include <memory>

class SetTimeline;

// The stage's text in large type: the show's summary (name, songs, total time,
// estimated finish), the current memo or song, and the wall clock.
class SetMemoPanel : public ColouredBox, private juce::Timer
{
public:
    explicit SetMemoPanel(SetTimeline* timeline);
    ~SetMemoPanel() override;

    void setSet(int showId);
    void clear();
    void updateSummaryLbl();
    void setMemo(const juce::String& text);
    void setTimeOfDaySource(TimeOfDaySource source);

    juce::String getSummaryText() const { return summaryLbl->getText(); }
    juce::String getMemoText() const { return memoLbl->getText(); }
    juce::String getClockText() const { return clockLbl->getText(); }
    juce::Label& getMemoLabel() const { return *memoLbl; }
    // What the 500 ms timer does; tests call it to move the clock on.
    void timerCallback() override;

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void applyFonts();
    void updateClock();

    SetTimeline* setTimeline;
    juce::String showName;
    int setId = -1;
    int largeFontHeight = 0;
    int clockFontHeight = 0;
    std::unique_ptr<juce::Label> summaryLbl;
    std::unique_ptr<juce::Label> memoLbl;
    std::unique_ptr<juce::Label> clockLbl;
    TimeOfDaySource timeOfDay = localTimeOfDay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetMemoPanel)
};
