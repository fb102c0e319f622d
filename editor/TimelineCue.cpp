/*
 * Stores, hit-tests, places and paints one lighting cue. The fade times are cleaned on
 * construction, and saveToDb writes the times narrowed to float, creating the row first when rowId
 * is 0. setViewGeometry must run before everything else here: checkLane, the label extents and
 * drawObj all read startX, endX and the fade widths it sets. drawObj then derives the box and
 * handle rectangles from the lane and the area height. The fade hit tests and the marker lines
 * read those rectangles from the last paint.
 */
#include "editor/TimelineCue.h"

#include "data/GlimraCueModel.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

#include <cmath>

namespace
{
// NaN, either infinity, zero and negative values all become 0, so a fade of -1.5 or +inf is stored
// as no fade.
double fadeOrZero(double v)
{
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

// Closed spans [a,b] and [p,q] meet when p or q lies inside [a,b] or [p,q] covers [a,b], so merely
// touching counts: [0,10] and [10,20] meet at 10.
bool spansMeet(float a, float b, float p, float q)
{
    return (a <= p && p <= b) || (a <= q && q <= b) || (p <= a && b <= q);
}
} // namespace

TimelineCue::TimelineCue(int lightShow, int row, double start, double length, double fadeIn,
                         double fadeOut, const juce::String& bank, const juce::String& preset)
    : TimelineObj(lightShow, row, start, length)
{
    fadeInTime = fadeOrZero(fadeIn);
    fadeOutTime = fadeOrZero(fadeOut);
    bankName = bank;
    presetName = preset;
}

void TimelineCue::saveToDb()
{
    // Stored values are single precision; narrowing here keeps what is saved and
    // what a reload reads identical.
    auto f = [](double v) { return (double)(float)v; };
    GlimraCueModel model(rowId);
    // Row id 0 means the cue has no stored row yet.
    if (rowId == 0)
    {
        model.createCue(lightShowId, f(startTime), f(duration), f(fadeInTime), f(fadeOutTime),
                        bankName, presetName);
        // rowId stays 0 here, so the next save tries to create the row again.
        if (model.getRecordId() <= 0)
            return; // refused and reported; nothing to update
        rowId = model.getRecordId();
    }
    // Runs on both paths, so a freshly created row gets the same full write as an existing one.
    model.updateCue(f(startTime), f(duration), f(fadeInTime), f(fadeOutTime), bankName, presetName);
}

bool TimelineCue::isInFadeIn(int x, int y) const
{
    // The grab zone is the fade-in bar widened by 10 px on each side and limited to the handle
    // band of the last paint. For example, startX 100 and fadeInWidth 30 accept x from 90 to 140.
    return startX - 10 <= x && x <= startX + fadeInWidth + 10 && handleTop <= y &&
           y <= handleBottom;
}

bool TimelineCue::isInFadeOut(int x, int y) const
{
    // Only a cue with positive duration has a fade-out handle, anchored at its end.
    return duration > 0.0 && endX - 10 <= x && x <= endX + fadeOutWidth + 10 && handleTop <= y &&
           y <= handleBottom;
}

void TimelineCue::selectCue(bool flag)
{
    TimelineObj::selectCue(flag);
    // The song editor's lists follow the cue the mouse takes in hand (the wave
    // editor tells them), not every selection: a reload or a band selects many.
}

void TimelineCue::setViewGeometry(double viewStart, double viewLength, int width)
{
    TimelineObj::setViewGeometry(viewStart, viewLength, width);
    // Fade widths use the same seconds-to-pixels scale as the span. A 2 s fade in a 10 s view that
    // is 1000 px wide becomes 200 px.
    fadeInWidth = toPixels(fadeInTime, viewLength, width);
    fadeOutWidth = toPixels(fadeOutTime, viewLength, width);
}

void TimelineCue::setBankPreset(const juce::String& bank, const juce::String& preset)
{
    bankName = bank;
    presetName = preset;
    // Saves immediately; getLabelTextWidth notices the new names and measures again.
    saveToDb();
}

int TimelineCue::getLabelTextWidth() const
{
    // The initial -1 forces the first measurement; a change of the global font size or of either
    // name also forces a new one.
    if (cachedTextWidth < 0 || cachedFontSize != smallFontSz || cachedBank != bankName ||
        cachedPreset != presetName)
    {
        cachedTextWidth = timelineLabelFont().getStringWidth(getLabelText());
        cachedFontSize = smallFontSz;
        cachedBank = bankName;
        cachedPreset = presetName;
    }
    return cachedTextWidth;
}

void TimelineCue::calcLabelExtent(double viewStart)
{
    const int w = getLabelTextWidth();
    // The box is the text plus 5 px padding on each side, centred on startX with integer halving.
    // For example, startX 50 and width 70 give 10 to 90.
    labelLeft = (float)(startX - (w + 10) / 2);
    // Only a view starting at time 0 pins the label to the left edge; it keeps its full width, so
    // right grows by the same shift.
    if (viewStart == 0.0 && labelLeft < 0.0f)
        labelLeft = 0.0f;
    labelRight = labelLeft + (float)(w + 10);
}

bool TimelineCue::overlapsWith(double viewStart, TimelineCue& other)
{
    // Refreshes both extents first, which is why the other cue is modified too.
    calcLabelExtent(viewStart);
    other.calcLabelExtent(viewStart);
    return spansMeet(other.labelLeft, other.labelRight, labelLeft, labelRight);
}

bool TimelineCue::overlapsWith2(double, const TimelineCue& other) const
{
    return endX == other.endX ||
           spansMeet((float)other.startX, (float)other.endX, (float)startX, (float)endX);
}

void TimelineCue::checkLane(const std::vector<TimelineObj*>& objects, double viewStart)
{
    // Raising the lane past each overlapping cue on the same lane until a whole
    // pass finds none ends on the lowest lane none of them holds; found directly,
    // the pass is needed once.
    std::vector<bool> taken;
    for (auto* obj : objects)
    {
        // Instant and timed cues are only compared with their own kind, and a cue with negative
        // duration is compared with neither.
        if (obj == this || obj == nullptr || obj->getType() != cueKind)
            continue;
        auto& other = static_cast<TimelineCue&>(*obj);
        bool meets = false;
        if (isInstant() && other.isInstant())
            meets = overlapsWith(viewStart, other);
        else if (isTimed() && other.isTimed())
            meets = overlapsWith2(viewStart, other);
        if (meets && other.lane >= 0)
        {
            // taken grows to the highest overlapping lane; the first false entry wins, or the next
            // lane past the end. For example, neighbours on lanes 0 and 2 leave lane 1.
            if ((size_t)other.lane >= taken.size())
                taken.resize((size_t)other.lane + 1, false);
            taken[(size_t)other.lane] = true;
        }
    }
    lane = 0;
    while ((size_t)lane < taken.size() && taken[(size_t)lane])
        ++lane;
}

void TimelineCue::drawObj(juce::Graphics& g, double viewStart, int areaHeight, bool locked,
                          bool summary)
{
    if (summary)
        return;
    const int H = areaHeight;
    const bool timed = duration != 0.0;
    if (timed)
    {
        labelLeft = (float)startX;
        labelRight = (float)endX;
        // Timed lanes count up from the bottom. With H 200 and boxHeight 24, lane 0 puts the box
        // at 170–194 and lane 1 at 140–164.
        const int gap = (lane + 1) * (boxHeight + 6);
        boxTop = (float)(H - gap);
        boxBottom = boxTop + (float)boxHeight;
        // The 20 px handle band is centred on the box's top edge, where the fade bars are drawn.
        handleTop = (float)(H - gap - 10);
        handleBottom = handleTop + 20.0f;
    }
    else
    {
        calcLabelExtent(viewStart);
        boxTop = (float)(lane * (boxHeight + 6));
        boxBottom = boxTop + (float)boxHeight;
        // For an instant cue the handle band is centred on the bottom edge instead, matching its
        // diamond.
        handleTop = boxBottom - 10.0f;
        handleBottom = handleTop + 20.0f;
    }

    const bool faint = !timed && isCopy;
    juce::Colour fill;
    // Invalid wins over every other state; the faint yellow only applies to instant copies.
    if (!valid)
        fill = juce::Colours::red.withAlpha(0.9f);
    else if (locked || !selected)
        fill = juce::Colour(textColour).withAlpha(0.7f);
    else
        fill = juce::Colours::yellow.withAlpha(faint ? 0.3f : 0.6f);
    const juce::Rectangle<float> box(labelLeft, boxTop, labelRight - labelLeft, (float)boxHeight);
    g.setColour(fill);
    g.fillRoundedRectangle(box, 3.0f);
    if (selected && !locked)
    {
        g.setColour(juce::Colours::yellow.withAlpha(faint ? 0.5f : 1.0f));
        g.drawRoundedRectangle(box, 3.0f, 2.0f);
    }

    if (timed)
    {
        drawDiamond(g, juce::Colours::yellow, juce::Colours::black, labelLeft, boxTop, 6.0f,
                    (float)fadeInWidth);
        drawDiamond(g, juce::Colours::yellow, juce::Colours::black, labelRight, boxTop, 6.0f,
                    (float)fadeOutWidth);
    }
    else
        drawDiamond(g, juce::Colours::yellow, juce::Colours::black, (float)startX, boxBottom, 6.0f,
                    (float)fadeInWidth);

    g.setColour(juce::Colour(valid ? textInvColour : textColour));
    g.setFont(timelineLabelFont());
    if (timed)
        g.drawFittedText(getLabelText(), (int)labelLeft + 3, (int)boxTop,
                         (int)(labelRight - labelLeft) - 6, boxHeight,
                         juce::Justification::centredLeft, boxHeight < 21 ? 1 : 2, 0.7f);
    else
        g.drawFittedText(getLabelText(), (int)((labelLeft + labelRight) / 2.0f) - 200, (int)boxTop,
                         400, boxHeight, juce::Justification::centred, 1, 0.7f);
}

void TimelineCue::drawMarkerLine(juce::Graphics& g, int areaHeight)
{
    const float H = (float)areaHeight;
    const float x = (float)startX;
    const auto clear = juce::Colours::white.withAlpha(0.0f);
    if (duration != 0.0)
    {
        // The line runs from the top down to the box and grows brighter toward the bottom of the
        // area.
        g.setGradientFill(juce::ColourGradient(clear, x - 1.0f, H / 2.0f, juce::Colours::white,
                                               x + 1.0f, H - 6.0f, false));
        g.fillRect(x - 1.0f, 2.0f, 2.0f, boxTop);
    }
    else
    {
        // An instant cue's line starts under its box and fades out by mid-height.
        g.setGradientFill(juce::ColourGradient(juce::Colours::white, x - 1.0f, 2.0f, clear,
                                               x + 1.0f, H / 2.0f, false));
        g.fillRect(x - 1.0f, boxBottom, 2.0f, H - boxBottom);
    }
}

void TimelineCue::drawReleaseMarkerLine(juce::Graphics& g, int areaHeight)
{
    // Only timed cues have an end.
    if (duration == 0.0)
        return;
    const float H = (float)areaHeight;
    const float x = (float)endX;
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.0f), x - 1.0f, H / 2.0f,
                                           juce::Colours::white, x + 1.0f, H - 6.0f, false));
    g.fillRect(x - 1.0f, 2.0f, 2.0f, boxTop);
}
