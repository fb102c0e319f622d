#pragma once

#include "editor/TimelineObj.h"

#include <vector>

// A lighting cue: a bank and preset of the controller, timed (a bar from start
// to end, then a fade to the bank's "Off") or instant (a label at its start).
// Timed cues stack their lanes up from the bottom of the waveform area, instant
// cues down from the top; the two kinds never share lanes.
class TimelineCue : public TimelineObj
{
public:
    TimelineCue(int lightShowId, int rowId, double startTime, double duration, double fadeInTime,
                double fadeOutTime, const juce::String& bankName, const juce::String& presetName);

    // Creates the row when it has none yet, then writes every value. Opens no
    // undo group: the gesture that saves decides the step.
    void saveToDb() override;
    int getType() const override { return cueKind; }
    bool isInFadeIn(int x, int y) const override;
    bool isInFadeOut(int x, int y) const override;
    void drawObj(juce::Graphics& g, double viewStart, int areaHeight, bool locked,
                 bool summary) override;
    void selectCue(bool flag) override;
    void drawMarkerLine(juce::Graphics& g, int areaHeight) override;
    void drawReleaseMarkerLine(juce::Graphics& g, int areaHeight) override;
    void setViewGeometry(double viewStart, double viewLength, int width) override;

    void setBankPreset(const juce::String& bank, const juce::String& preset);
    // The extent of an instant cue's label, centred on its start.
    void calcLabelExtent(double viewStart);
    // Gives this cue the lowest lane that no cue of its kind overlapping it holds
    // now: earlier cues of a calculation hold their new lanes, later ones their
    // previous lanes. Touching counts as overlapping.
    void checkLane(const std::vector<TimelineObj*>& objects, double viewStart);
    // Labels (instant cues) and pixel spans (timed cues) overlap, bounds included.
    bool overlapsWith(double viewStart, TimelineCue& other);
    bool overlapsWith2(double viewStart, const TimelineCue& other) const;

    bool isTimed() const { return duration > 0.0; }
    bool isInstant() const { return duration == 0.0; }
    juce::String getLabelText() const { return bankName + " | " + presetName; }
    // The label's width in the label font; measured once per text and font size.
    int getLabelTextWidth() const;

    int fadeInWidth = 0;
    int fadeOutWidth = 0;
    int lane = 0;

private:
    mutable int cachedTextWidth = -1;
    mutable double cachedFontSize = 0.0;
    mutable juce::String cachedBank, cachedPreset;
};
