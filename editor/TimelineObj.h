#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One object on the lightshow timeline: a cue, a memo or one beat of a memo's
// count-in. Holds its times, the pixel geometry of the last lane calculation or
// paint, and draws and stores itself. The wave editor owns the objects (see
// TimelineObjects); everything else refers to them by record id or through
// non-owning pointers that are dropped before the objects go.
class TimelineObj
{
public:
    enum Kind
    {
        memoKind = 0,
        countInKind = 1,
        cueKind = 2
    };

    TimelineObj(int lightShowId, int rowId, double startTime, double duration);
    virtual ~TimelineObj() = default;

    TimelineObj(const TimelineObj&) = delete;
    TimelineObj& operator=(const TimelineObj&) = delete;

    virtual void saveToDb() = 0;
    virtual int getType() const = 0;
    virtual bool isInFadeIn(int x, int y) const = 0;
    virtual bool isInFadeOut(int x, int y) const = 0;
    // Sets the object's geometry for the view, then draws it.
    virtual void drawObj(juce::Graphics& g, double viewStart, int areaHeight, bool locked,
                         bool summary) = 0;
    virtual void selectCue(bool flag) { selected = flag; }
    virtual void drawMarkerLine(juce::Graphics& g, int areaHeight) = 0;
    virtual void drawReleaseMarkerLine(juce::Graphics& g, int areaHeight) = 0;

    // Pixel positions in a view of `width` pixels showing `viewLength` seconds
    // from `viewStart`. A view without length puts everything at x = 0.
    virtual void setViewGeometry(double viewStart, double viewLength, int width);

    bool isInLabel(int x, int y) const;
    bool isOverStartLine(int x) const;
    bool isOverEndLine(int x) const;
    bool intersectsWith(int x, int y, int w, int h) const;

    // Seconds to whole pixels of the view, truncated and kept well inside int.
    static int toPixels(double seconds, double viewLength, int width);

    bool isCopy = false;
    bool selected = false;
    bool valid = true;
    int lightShowId = 0;
    int rowId = 0;
    double startTime = 0.0;
    double duration = 0.0;
    double dragStartTime = 0.0;
    double fadeInTime = 0.0;
    double fadeOutTime = 0.0;
    juce::String bankName;
    juce::String presetName;
    float labelLeft = 0.0f, labelRight = 0.0f;
    float boxTop = 0.0f, boxBottom = 0.0f;
    float handleTop = 0.0f, handleBottom = 0.0f;
    int boxHeight = 24;
    int startX = 0, endX = 0;
};

// A bar with a diamond at each end (width > 0), or one diamond (width 0), centred
// on y. Also draws the editor's trim markers and overview marks.
void drawDiamond(juce::Graphics& g, juce::Colour fill, juce::Colour outline, float x, float y,
                 float size, float width);

// The plain sans-serif font of the timeline's labels, at the small font size.
juce::Font timelineLabelFont();
