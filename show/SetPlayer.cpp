#include "show/SetPlayer.h"

#include "platform/AppGlobals.h"

SetPlayer::SetPlayer() : PlaceholderPanel("SetPlayer", "Show player")
{
    setPlayer = this;
}

SetPlayer::~SetPlayer()
{
    if (setPlayer == this)
        setPlayer = nullptr;
}

void SetPlayer::loadSet(int) {}
void SetPlayer::refresh() {}
void SetPlayer::deleteSelectedSong() {}
void SetPlayer::highlightNextSong(bool) {}
void SetPlayer::highlightPreviousSong(bool) {}
void SetPlayer::setMemoLbl(const juce::String&) {}
