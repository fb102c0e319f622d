/*
 * Stores and paints a memo. saveToDb wraps row creation and the field writes in a single "Edit
 * Memo" transaction. drawObj centres a rounded box vertically, two thirds of the area high in
 * summary display and boxHeight otherwise. It adds the embedded MIDI mark when a start or end
 * chunk is set, then fits the short name into the space that remains. The start and end marker
 * lines share one radial-gradient helper.
 */
#include "editor/TimelineMemo.h"

#include "data/ShowMemoModel.h"
#include "data/VmDatabase.h"
#include "look/ColourScheme.h"

#include <BinaryData.h>

namespace
{
// The green MIDI mark; an invalid image when the resource cannot be read, and
// then no mark is drawn. The framework's image cache keeps it after the first use.
juce::Image midiOkImage()
{
    int size = 0;
    if (const char* data = BinaryData::getNamedResource("midigreen_png", size))
        return juce::ImageCache::getFromMemory(data, size);
    return {};
}

// The radial gradient is centred at mid-height, so the 2 px line is brightest there and fades
// toward the top and bottom.
void drawMemoLine(juce::Graphics& g, float x, float left, int areaHeight)
{
    const float H = (float)areaHeight;
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, x - 1.0f, H / 2.0f,
                                           juce::Colours::white.withAlpha(0.0f), x + 1.0f,
                                           3.0f * H / 4.0f, true));
    g.fillRect(left, 0.0f, 2.0f, H);
}
} // namespace

TimelineMemo::TimelineMemo(int lightShow, int memoId, double start, const juce::String& name,
                           const juce::String& text, int beats, int startChunk, int endChunk,
                           double length)
    : TimelineObj(lightShow, memoId, start, length), shortName(name), memoText(text),
      countIn(beats), startMidiEventId(startChunk > 0 ? startChunk : -1),
      endMidiEventId(endChunk > 0 ? endChunk : -1)
{
}

void TimelineMemo::saveToDb()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Edit Memo");
    ShowMemoModel model(rowId);
    if (rowId == 0)
    {
        model.createMemo(lightShowId, (float)startTime, shortName, memoText, countIn,
                         startMidiEventId, endMidiEventId, (float)duration);
        // A refused create leaves rowId at 0 and skips the field writes below.
        rowId = model.getRecordId() > 0 ? model.getRecordId() : 0;
    }
    // The MIDI chunk ids are written only at creation; later saves never change them.
    if (rowId > 0)
    {
        model.setStringField("ShortName", shortName, dbRecordChanged);
        model.setStringField("Memo", memoText, dbRecordChanged);
        model.setFloatField("MemoTime", (float)startTime, dbRecordChanged);
        model.setFloatField("MemoLength", (float)duration, dbRecordChanged);
        model.setIntField("CountIn", countIn, dbRecordChanged);
    }
    // Reached on every path, so the transaction is always closed.
    db->endTransaction();
}

void TimelineMemo::drawObj(juce::Graphics& g, double, int areaHeight, bool locked, bool summary)
{
    const int H = areaHeight;
    // In summary display an area 90 px high gives a 60 px box at 15–75; otherwise the box is
    // boxHeight tall, centred.
    const int d = summary ? 2 * H / 3 : boxHeight;
    labelLeft = (float)startX;
    labelRight = (float)endX;
    boxTop = (float)(H / 2 - d / 2);
    boxBottom = boxTop + (float)d;

    const juce::Rectangle<float> box((float)startX, boxTop, (float)(endX - startX), (float)d);
    g.setColour(locked || !selected ? juce::Colours::lightblue.withAlpha(0.7f)
                                    : juce::Colours::aquamarine.withAlpha(0.6f));
    g.fillRoundedRectangle(box, 5.0f);
    if (selected && !locked)
    {
        g.setColour(juce::Colours::yellow);
        g.drawRoundedRectangle(box, 5.0f, 2.0f);
    }

    if (hasMidi())
    {
        auto image = midiOkImage();
        if (image.isValid())
        {
            // Never larger than the image itself: in summary display a box-high
            // mark would leave no room for the label.
            const int boxWidth = endX - startX;
            // The mark fits the box with a 3 px margin and never exceeds the image height. For
            // example, d 24, a wide box and a 32 px image give an 18 px mark.
            const int side = juce::jmin(boxWidth > d ? d - 6 : boxWidth - 6, image.getHeight());
            if (side > 0)
                g.drawImageWithin(image, startX + 3, (int)boxTop + 3, side, side,
                                  juce::RectanglePlacement::xLeft);
            // The label starts after the mark plus a 9 px gap; a negative side shifts it by 9
            // only.
            labelLeft += (float)(juce::jmax(side, 0) + 9);
        }
    }

    g.setColour(juce::Colour(textInvColour));
    g.setFont(timelineLabelFont());
    const int width = (int)(labelRight - labelLeft) - 6;
    // Summary display allows up to six lines without horizontal squeezing; otherwise two lines
    // once the box is taller than 20 px.
    if (width > 0)
        g.drawFittedText(shortName, (int)labelLeft + 3, (int)boxTop, width, d,
                         juce::Justification::centredLeft, summary ? 6 : (d > 20 ? 2 : 1),
                         summary ? 1.0f : 0.7f);
}

void TimelineMemo::drawMarkerLine(juce::Graphics& g, int areaHeight)
{
    // The start line straddles startX; the end line below lies just right of endX.
    drawMemoLine(g, (float)startX, (float)startX - 1.0f, areaHeight);
}

void TimelineMemo::drawReleaseMarkerLine(juce::Graphics& g, int areaHeight)
{
    drawMemoLine(g, (float)endX, (float)endX, areaHeight);
}
