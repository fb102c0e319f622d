#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One song of a show as drawn on the show timeline: what it shows is read from
// the database once, when the tile is made. The tile takes no mouse clicks; the
// timeline does all mouse handling and asks the tile's hit tests.
class LightshowObj : public juce::Component
{
public:
    LightshowObj(int setId, int setElementId, int lightShowId, const juce::String& note);

    void paint(juce::Graphics& g) override;

    // In the timeline's coordinates, against where the tile is going (an
    // animated move), or where it is when it does not move.
    bool inTop(int x, int y) const;
    bool inBottom(int x, int y) const;
    bool contains(int x, int y) const;
    juce::Rectangle<int> getTargetBounds() const;

    // In the tile's own coordinates: a hit on the auto-start icon toggles the
    // switch and stores it at once.
    bool iconClicked(int x, int y);
    void saveToDb();

    // The seconds that play: the track's length less both trims, never negative.
    double getPlayLength() const;

    bool highlighted = false;
    bool loaded = false;
    bool playing = false;
    // The audio was missing or could not be opened when the song was loaded.
    bool loadFailed = false;
    int setId = -1;
    int setElementId = -1;
    int lightShowId = -1;
    int audioFileId = -1;
    juce::String note;
    juce::String lightShowName;
    juce::String trackName;
    juce::String trackFolder;
    juce::String fullPath;
    double lengthSecs = 0.0;
    // The file player's position in the track (trims included), seconds.
    double position = 0.0;
    float fontHeight = 0.0f;
    bool autoStart = false;
    float playOrder = 0.0f;
    bool fileFound = false;
    double trimStart = 0.0;
    double trimEnd = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LightshowObj)
};

// Orders tiles by ascending play order.
struct LightshowObjSortPredicate
{
    bool operator()(const LightshowObj* a, const LightshowObj* b) const
    {
        return b->playOrder > a->playOrder;
    }
};

// An embedded image by its file name ("next_48.png" is the resource
// "next_48_png"); a name that is not embedded leaves the image empty.
void loadIcon(juce::Image& image, const juce::String& fileName);
