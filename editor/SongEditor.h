#pragma once

#include "look/PlaceholderPanel.h"

// The lightshow editor page around the timeline. (Being built; until then the
// panel shows its name.)
class SongEditor : public PlaceholderPanel
{
public:
    SongEditor();
    ~SongEditor() override;

    // The lightshow this page edits (0 for none).
    void loadLightshow(int lightShowId) { shownLightShow = lightShowId; }
    int getLightShowId() const { return shownLightShow; }

    // The chosen bank and preset of the lists, and whether the bank has "Off".
    void getCurrentSelection(juce::String& bank, juce::String& preset, bool& hasOff) const;
    void selectBankAndPreset(const juce::String& bank, const juce::String& preset);
    // One tap of the tap tempo.
    void doTap();
    void doImportLyrics();

private:
    int shownLightShow = 0;
};
