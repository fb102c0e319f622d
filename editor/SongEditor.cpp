#include "editor/SongEditor.h"

#include "platform/AppGlobals.h"

SongEditor::SongEditor() : PlaceholderPanel("SongEditor", "Lightshow editor")
{
    songEditor = this;
}

SongEditor::~SongEditor()
{
    if (songEditor == this)
        songEditor = nullptr;
}

void SongEditor::getCurrentSelection(juce::String& bank, juce::String& preset, bool& hasOff) const
{
    bank = {};
    preset = {};
    hasOff = false;
}

void SongEditor::selectBankAndPreset(const juce::String&, const juce::String&) {}
void SongEditor::doTap() {}
void SongEditor::doImportLyrics() {}
