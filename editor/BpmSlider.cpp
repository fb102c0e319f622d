#include "editor/BpmSlider.h"

#include "look/ColourScheme.h"

#include <cmath>

BpmSlider::BpmSlider() : juce::Slider("Bpm Slider")
{
    setSliderStyle(juce::Slider::LinearBar);
    setRange(minBpm, maxBpm, 0.0);
    setTextValueSuffix(" bpm");
    // A wheel turned while scrolling past would write a tempo per notch.
    setScrollWheelEnabled(false);
    setColour(juce::Slider::thumbColourId, juce::Colour(lighterColour));
}

juce::String BpmSlider::getTextFromValue(double value)
{
    return (learning ? "Learning: " : "") + juce::String(value, 2);
}

void BpmSlider::setLearnMode(bool learn)
{
    if (learn == learning)
        return;
    learning = learn;
    setColour(juce::Slider::thumbColourId,
              learn ? juce::Colours::green : juce::Colour(lighterColour));
    // Redraw the text without moving the value: a move would be taken for an edit.
    updateText();
    repaint();
}

double BpmSlider::clampBpm(double bpm)
{
    return std::isfinite(bpm) ? juce::jlimit(minBpm, maxBpm, bpm) : 120.0;
}
