/*
 * Works out and draws the time scale down the show timeline's left edge: computeMarks turns the
 * visible range and the ruler's height into tick and label positions, and paint draws them again
 * after each setRange.
 */
#include "show/SetTimeRuler.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "show/TimeFormat.h"

#include <cmath>

namespace
{
constexpr int labelSpacing = 20; // pixels: one line of the small font
} // namespace

SetTimeRuler::SetTimeRuler()
{
    // Clicks pass through to the timeline that holds the ruler.
    setInterceptsMouseClicks(false, false);
}

void SetTimeRuler::setRange(double newStart, double newEnd)
{
    start = newStart;
    end = newEnd;
    repaint();
}

SetTimeRuler::Marks SetTimeRuler::computeMarks(double start, double end, int height)
{
    Marks marks;
    const double span = end - start;
    const double h = (double)height;
    // An empty, reversed or non-finite range, or no height, gives no marks, with minor and major
    // left at 0.
    if (!std::isfinite(span) || !std::isfinite(start) || span <= 0.0 || height <= 0)
        return marks;

    static const double scaleSecs[] = {1, 5, 10, 30, 60, 300, 600};
    const double m = 75.0 * span / h; // the seconds that 75 pixels cover
    double minor = 1.0, major = 5.0;
    // The first scale below m becomes the major step and the one before it the minor; when m is 5
    // or less the 1 and 5 defaults stay. Example: 600 s on 300 px gives m = 150, so major 60 and
    // minor 30.
    for (int i = 6; i >= 1; --i)
        if (m > scaleSecs[i])
        {
            major = scaleSecs[i];
            minor = scaleSecs[i - 1];
            break;
        }
    // A very long range on a short ruler: whole multiples keep the ticks at
    // least a pixel apart and the labels a line apart.
    minor *= std::ceil(juce::jmax(1.0, span / minor / h));
    // Example: 10 hours on 100 px first picks 600 and 300, then minor doubles to 600 and major
    // grows twelvefold to 7200, which gives five labels.
    major *= std::ceil(juce::jmax(1.0, span / major / (h / labelSpacing)));
    marks.minor = minor;
    marks.major = major;

    // The first tick is the next multiple of minor after start; a start on a multiple puts it a
    // whole step in, so no tick is ever drawn at y 0.
    const double firstTick = minor - std::fmod(start, minor);
    for (double t = firstTick; t <= span; t += minor)
        marks.ticks.push_back((int)(h * t / span));

    for (double d = major - std::fmod(start, major); d <= span; d += major)
        marks.labels.push_back({(int)(d / span * h), secs2time(start + d, true)});
    return marks;
}

void SetTimeRuler::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(glimraBlueColour).withBrightness(0.28f));
    const auto marks = computeMarks(start, end, getHeight());
    const float w = (float)getWidth();
    g.setColour(juce::Colour(textColour).withAlpha(0.75f));
    for (int y : marks.ticks)
        g.drawLine(w - 8.0f, (float)y, w, (float)y, 1.0f);
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)smallFontSz,
                         juce::Font::plain));
    for (auto& label : marks.labels)
        g.drawText(label.text, 2, label.y - 10, getWidth() - 8, 20,
                   juce::Justification::centredLeft, false);
}
