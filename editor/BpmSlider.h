#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tempo of the edited lightshow, 30 to 300 beats per minute. While tap tempo
// is learning, the value shown is the tapped estimate, marked "Learning: ".
class BpmSlider : public juce::Slider
{
public:
    BpmSlider();

    static constexpr double minBpm = 30.0;
    static constexpr double maxBpm = 300.0;

    juce::String getTextFromValue(double value) override;

    // Marks the value as a tapped estimate (green thumb) or a stored tempo.
    void setLearnMode(bool learn);
    bool isLearning() const { return learning; }

    // A tempo as this slider can show it: within the range, 120 when not a number.
    static double clampBpm(double bpm);

private:
    bool learning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BpmSlider)
};
