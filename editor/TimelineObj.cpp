/*
 * Shared base of the timeline objects: times, pixel geometry and hit tests, plus the diamond and
 * font helpers used by every kind. setViewGeometry turns times into startX and endX. The
 * subclasses' drawObj fills in the label and box rectangles, which isInLabel and intersectsWith
 * then read. Hit tests therefore reflect the last geometry pass and paint.
 */
#include "editor/TimelineObj.h"

#include "platform/AppGlobals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A value read from the database may be anything; the timeline works with finite ones.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

TimelineObj::TimelineObj(int lightShow, int row, double start, double length)
    : lightShowId(lightShow), rowId(row), startTime(finiteOrZero(start)),
      duration(finiteOrZero(length)), dragStartTime(startTime)
{
}

int TimelineObj::toPixels(double seconds, double viewLength, int width)
{
    // The negated test also rejects a NaN view length.
    if (!(viewLength > 0.0) || width <= 0)
        return 0;
    // For example, 2.5 s in a 10 s view 1000 px wide gives 250 px; the int cast truncates toward
    // zero.
    const double px = seconds * width / viewLength;
    if (!std::isfinite(px))
        return 0;
    // Far outside any window; keeps the int conversion and the hit-test margins safe.
    return (int)juce::jlimit(-1.0e8, 1.0e8, px);
}

void TimelineObj::setViewGeometry(double viewStart, double viewLength, int width)
{
    if (!(viewLength > 0.0) || width <= 0)
    {
        startX = endX = 0;
        return;
    }
    startX = toPixels(startTime - viewStart, viewLength, width);
    // Zero duration gives endX equal to startX.
    endX = toPixels(startTime - viewStart + duration, viewLength, width);
}

bool TimelineObj::isInLabel(int x, int y) const
{
    if (y < boxTop || y > boxBottom)
        return false;
    // Positive-duration objects hit on their span; instant cues and zero-length memos hit on their
    // label extent.
    if (duration > 0.0)
        return startX <= x && x <= endX;
    return labelLeft <= x && x <= labelRight;
}

bool TimelineObj::isOverStartLine(int x) const
{
    return startX - 10 <= x && x <= startX + 10;
}

bool TimelineObj::isOverEndLine(int x) const
{
    // Unlike the start line, the end zone excludes its ±10 px bounds and exists only for positive
    // durations.
    return duration > 0.0 && endX - 10 < x && x < endX + 10;
}

bool TimelineObj::intersectsWith(int x, int y, int w, int h) const
{
    auto meets = [](float a, float b, float p, float q)
    { return (p <= a && b <= q) || (a <= p && p <= b) || (a <= q && q <= b); };
    // Both axes use closed bounds, and a rectangle that covers the label counts as well.
    return meets(labelLeft, labelRight, (float)x, (float)(x + w)) &&
           meets(boxTop, boxBottom, (float)y, (float)(y + h));
}

void drawDiamond(juce::Graphics& g, juce::Colour fill, juce::Colour outline, float x, float y,
                 float size, float width)
{
    if (width > 0.0f)
    {
        g.setColour(outline);
        g.drawRect(x, y - size / 2.0f, width, size, 1.0f);
        drawDiamond(g, fill, outline, x, y, size, 0.0f);
        drawDiamond(g, fill, outline, x + width, y, size, 0.0f);
        g.setColour(fill);
        // Drawn last, a band inside the outline covers the inner parts of the two diamonds.
        g.fillRect(x, y - size / 2.0f + 1.0f, width, size - 2.0f);
        return;
    }
    // A paint draws hundreds of diamonds of two or three sizes: each size's shape
    // and its stroked outline are made once (message thread only) and moved into place.
    struct Shape
    {
        float size;
        juce::Path body, edge;
    };
    static std::vector<Shape> shapes;
    auto found = std::find_if(shapes.begin(), shapes.end(),
                              [size](const Shape& s) { return s.size == size; });
    // Shapes are keyed by the exact float size.
    if (found == shapes.end())
    {
        Shape shape{size, {}, {}};
        // A square on its tip whose half-diagonal is size, centred on the origin, so the
        // translation puts its centre at (x, y).
        shape.body.startNewSubPath(0.0f, -size);
        shape.body.lineTo(size, 0.0f);
        shape.body.lineTo(0.0f, size);
        shape.body.lineTo(-size, 0.0f);
        shape.body.closeSubPath();
        juce::PathStrokeType(1.0f).createStrokedPath(shape.edge, shape.body);
        // At most eight sizes are kept; the oldest is dropped first.
        if (shapes.size() >= 8)
            shapes.erase(shapes.begin());
        shapes.push_back(std::move(shape));
        // Re-found after push_back, because erasing and growing the vector invalidate earlier
        // iterators.
        found = shapes.end() - 1;
    }
    const auto at = juce::AffineTransform::translation(x, y);
    g.setColour(fill);
    g.fillPath(found->body, at);
    g.setColour(outline);
    g.fillPath(found->edge, at);
}

juce::Font timelineLabelFont()
{
    // Reads smallFontSz on every call, so a change of size takes effect at the next paint.
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)smallFontSz,
                      juce::Font::plain);
}
