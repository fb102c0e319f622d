#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What an item of the track or show tree stands for. The values are shared by
// both trees.
enum LibraryItemKind
{
    TrackRoot = 1,
    TrackFolder = 2,
    Track = 3,
    ShowRoot = 4,
    ShowFolder = 5,
    Show = 6
};

// A row of either library tree: a text in the scheme's colours, red when the
// track's audio is missing from the media folder.
class GlimraTreeItem : public juce::TreeViewItem
{
public:
    GlimraTreeItem();

    int getItemHeight() const override { return itemHeight; }
    void paintItem(juce::Graphics& g, int width, int height) override;
    juce::String getUniqueName() const override { return text; }

    // Names come from the library file, which may hold a name of megabytes: the
    // trees show at most this much of one.
    static constexpr int maxTextChars = 256;

    juce::String text = "GlimraTreeItem";
    int itemHeight = 0;
    bool fileFound = true;
};
