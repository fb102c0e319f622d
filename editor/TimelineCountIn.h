#pragma once

#include "editor/TimelineObj.h"

// One beat of a memo's count-in. Not stored: made from the memo and the tempo
// at every load, and only marked in the editor's overview strip.
class TimelineCountIn : public TimelineObj
{
public:
    TimelineCountIn(double startTime, double duration, const juce::String& countInText)
        : TimelineObj(0, 0, startTime, duration), countInText(countInText)
    {
    }

    void saveToDb() override {}
    int getType() const override { return countInKind; }
    bool isInFadeIn(int, int) const override { return false; }
    bool isInFadeOut(int, int) const override { return false; }
    void drawObj(juce::Graphics&, double, int, bool, bool) override {}
    void drawMarkerLine(juce::Graphics&, int) override {}
    void drawReleaseMarkerLine(juce::Graphics&, int) override {}

    juce::String countInText;
};
