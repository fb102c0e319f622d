#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The vertical time scale at the left of the show timeline: minor ticks at the
// right edge, labelled major times.
class SetTimeRuler : public juce::Component
{
public:
    SetTimeRuler();

    void setRange(double newStart, double newEnd);
    double getStart() const { return start; }
    double getEnd() const { return end; }

    struct Label
    {
        int y;
        juce::String text;
    };
    struct Marks
    {
        double minor = 0.0, major = 0.0; // seconds; 0 when nothing is drawn
        std::vector<int> ticks;          // y of each minor tick
        std::vector<Label> labels;
    };
    // What a ruler of this height shows for the range. Never more ticks than
    // pixels, nor labels closer than a line of text.
    static Marks computeMarks(double start, double end, int height);

    void paint(juce::Graphics& g) override;

private:
    double start = 0.0;
    double end = 600.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetTimeRuler)
};
