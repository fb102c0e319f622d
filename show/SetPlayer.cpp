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
