#pragma once

#include "editor/TimelineObj.h"

// A memo: a label on the timeline, a text for the stage, count-in beats before
// it and optionally a MIDI chunk sent at its start and one at its end.
class TimelineMemo : public TimelineObj
{
public:
    // A chunk id of 0 (a NULL column) or less means none and is kept as -1.
    TimelineMemo(int lightShowId, int memoId, double startTime, const juce::String& shortName,
                 const juce::String& memoText, int countIn, int startMidiEventId,
                 int endMidiEventId, double duration);

    // One undo step "Edit Memo": creates the row when it has none yet, then
    // writes name, text, time, length and count-in.
    void saveToDb() override;
    int getType() const override { return memoKind; }
    bool isInFadeIn(int, int) const override { return false; }
    bool isInFadeOut(int, int) const override { return false; }
    void drawObj(juce::Graphics& g, double viewStart, int areaHeight, bool locked,
                 bool summary) override;
    void drawMarkerLine(juce::Graphics& g, int areaHeight) override;
    void drawReleaseMarkerLine(juce::Graphics& g, int areaHeight) override;

    bool hasMidi() const { return startMidiEventId > 0 || endMidiEventId > 0; }

    juce::String shortName;
    juce::String memoText;
    int countIn = 0;
    int startMidiEventId = -1;
    int endMidiEventId = -1;
};
