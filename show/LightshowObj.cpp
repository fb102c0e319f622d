/*
 * Draws one song tile on the show timeline and answers the timeline's hit tests. The constructor
 * reads the light show, its audio file and the set element from the database once, and paint draws
 * only those values and the flags that the owner sets: highlighted, playing, loadFailed and
 * position. Only iconClicked and saveToDb write back. The icons are static images loaded by the
 * first tile constructed and then shared by all tiles.
 */
#include "show/LightshowObj.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/SetElementModel.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// Loaded by the first tile and kept for the life of the program.
bool iconsCreated = false;
juce::Image autoplayImage;
juce::Image waitImage;
juce::Image loopImage;

juce::Font sansSerif(double size, int style = juce::Font::plain)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)size, style);
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

void loadIcon(juce::Image& image, const juce::String& fileName)
{
    // The image is cleared first, so a name with no embedded resource leaves it empty rather than
    // showing an earlier image.
    image = {};
    int size = 0;
    const auto resource = fileName.replaceCharacter('.', '_');
    if (const char* data = BinaryData::getNamedResource(resource.toRawUTF8(), size))
        image = juce::ImageCache::getFromMemory(data, size);
}

LightshowObj::LightshowObj(int set, int element, int lightShow, const juce::String& elementNote)
{
    setInterceptsMouseClicks(false, false);
    if (!iconsCreated)
    {
        loadIcon(autoplayImage, "next_48.png");
        loadIcon(waitImage, "pause_48x.png");
        loadIcon(loopImage, "refresh_48.png");
        iconsCreated = true;
    }
    // paint compares this height with the tile's height to choose between two lines of text and
    // one.
    fontHeight = sansSerif(defFontSz).getHeight();

    setId = set;
    setElementId = element;
    lightShowId = lightShow;
    note = elementNote;

    LightShowModel show(lightShowId);
    lightShowName = show.getStringField("Name");
    audioFileId = show.getIntField("AudioFileID");
    // Stored values are not trusted: a negative or broken trim counts as none.
    trimStart = juce::jmax(0.0, finiteOrZero(show.getFloatField("TrimStart")));
    trimEnd = juce::jmax(0.0, finiteOrZero(show.getFloatField("TrimEnd")));

    AudioFileModel track(audioFileId);
    trackName = track.getStringField("Name");
    trackFolder = track.getFolder();
    fullPath = track.getFullPath();
    fileFound = track.fileExists();
    lengthSecs = juce::jmax(0.0, finiteOrZero(track.getFloatField("LengthSecs")));
    // A stored length of 0 counts as unknown; the length is then read from the file itself when
    // the file exists.
    if (lengthSecs == 0.0 && fileFound)
        lengthSecs = juce::jmax(0.0, finiteOrZero(track.getLengthSecs()));

    SetElementModel model(setElementId);
    autoStart = model.getIntField("AutoStart") == 1;
    // Play order is held as a float but saved as an int, so saveToDb drops any fractional part.
    playOrder = (float)model.getIntField("PlayOrder");
}

double LightshowObj::getPlayLength() const
{
    // A 200 s track with trims of 10 s and 5 s plays for 185 s; trims that together exceed the
    // length give 0.
    return juce::jmax(0.0, lengthSecs - trimStart - trimEnd);
}

juce::Rectangle<int> LightshowObj::getTargetBounds() const
{
    // During an animated move the animator reports where the tile is going; otherwise it reports
    // the current bounds. The const_cast is needed because that call takes a non-const component.
    return juce::Desktop::getInstance().getAnimator().getComponentDestination(
        const_cast<LightshowObj*>(this));
}

bool LightshowObj::contains(int x, int y) const
{
    const auto b = getTargetBounds();
    // The left edge itself does not count, but the right and bottom edges do.
    return x > b.getX() && x <= b.getRight() && y >= b.getY() && y <= b.getBottom();
}

bool LightshowObj::inTop(int x, int y) const
{
    const auto b = getTargetBounds();
    // For a tile at y 100 with height 40, the top half is y 100 to 119 and the bottom half starts
    // at 120.
    return contains(x, y) && y < b.getY() + b.getHeight() / 2;
}

bool LightshowObj::inBottom(int x, int y) const
{
    const auto b = getTargetBounds();
    return contains(x, y) && y >= b.getY() + b.getHeight() / 2;
}

bool LightshowObj::iconClicked(int x, int y)
{
    const int h = getHeight();
    if (x <= 3)
        return false;
    // The icon's hit area is x 4 to 27 and the 24 rows ending 4 pixels above the tile's bottom.
    // With a height of 60 that is y 32 to 55.
    if (y >= h - 28 && x <= 27 && y < h - 4)
    {
        autoStart = !autoStart;
        SetElementModel(setElementId).setIntField("AutoStart", autoStart ? 1 : 0);
        repaint();
        return true;
    }
    return false;
}

void LightshowObj::saveToDb()
{
    SetElementModel(setElementId).setIntField("PlayOrder", (int)playOrder);
}

void LightshowObj::paint(juce::Graphics& g)
{
    const int w = getWidth();
    // The bottom 2 pixels stay unpainted and leave a gap between stacked tiles.
    const int h = getHeight() - 2;
    if (w <= 0 || h <= 0)
        return;

    const auto ora = juce::Colour(glimraOraColour);
    g.setColour(highlighted ? ora : ora.withAlpha(0.6f));
    g.fillRoundedRectangle(0.0f, 0.0f, (float)w, (float)h, 3.0f);

    // The text turns red when the file is missing or the audio failed to load.
    g.setColour(fileFound && !loadFailed ? juce::Colour(textColour) : juce::Colours::red);
    // Folder and name each get a line only when the tile is taller than two lines of text;
    // otherwise the name alone is shown in the smaller font.
    if ((float)h > 2.0f * fontHeight + 2.0f)
    {
        g.setFont(sansSerif(defFontSz));
        g.drawFittedText(trackFolder, 4, 0, w - 8, h / 2 - 1, juce::Justification::centredBottom, 1,
                         0.7f);
        g.drawFittedText(trackName, 4, h / 2, w - 8, h / 2 + 1, juce::Justification::centredTop, 1,
                         0.7f);
    }
    else
    {
        g.setFont(sansSerif(smallFontSz));
        g.drawFittedText(trackName, 4, 0, w - 8, h, juce::Justification::centred, 1, 0.7f);
    }

    // A tile too short for the whole icon gets a smaller one rather than half of it.
    const float side = (float)juce::jlimit(0, 24, h - 4);
    const juce::Rectangle<float> icon(4.0f, (float)h - side - 4.0f, side, side);
    g.setColour(juce::Colour(glimraLtGreyColour));
    g.fillRoundedRectangle(icon, 4.0f);
    const auto& image = autoStart ? autoplayImage : waitImage;
    if (image.isValid() && side > 0.0f)
    {
        g.setOpacity(1.0f);
        g.drawImageWithin(image, (int)icon.getX(), (int)icon.getY(), (int)icon.getWidth(),
                          (int)icon.getHeight(),
                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    }

    const double length = getPlayLength();
    if (playing && length > 0.0)
    {
        // position includes the start trim, so that trim is subtracted first. With a 10 s start
        // trim, 185 s of play and position 102.5, along is 0.5 and the line is drawn halfway down
        // the tile.
        const double along = juce::jlimit(0.0, 1.0, (position - trimStart) / length);
        const float y = (float)(h * along);
        const float dashes[] = {9.0f, 1.0f};
        g.setColour(juce::Colours::yellow);
        g.drawDashedLine(juce::Line<float>(0.0f, y, (float)w, y), dashes, 2, 3.0f);
    }
}
