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
