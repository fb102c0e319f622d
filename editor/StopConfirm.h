#pragma once

#include "look/ColouredBox.h"

#include <memory>

// The box that asks for a second key or footswitch press before playback
// stops, shown over the wave editor. Its owner places it and deletes it.
class StopConfirm : public ColouredBox
{
public:
    explicit StopConfirm(const juce::String& text);
    ~StopConfirm() override;

    juce::String getText() const { return label->getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StopConfirm)
};
