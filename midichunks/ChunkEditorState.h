#pragma once

#include <juce_core/juce_core.h>

// What the two panels of one chunk editor share: the send switch and the copied
// message. Starts cleared each time an editor is built.
struct ChunkEditorState
{
    bool sendModeOn = false;

    bool gotClipboard = false;
    double clipTime = 0;
    juce::String clipDev;
    int clipCh = 0, clipMsg = 0, clipData1 = 0, clipData2 = 0;
};
