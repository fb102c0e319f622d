#include "editor/WaveEditor.h"

#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"

void WaveEditor::timerCallback()
{
    if (draggingPlayhead)
    {
        // The pointer held still for a tick: the scrub stops at once.
        if (lastDragPlayheadTime == savedDragTime && filePlayer != nullptr)
            filePlayer->stop(0.0);
        savedDragTime = lastDragPlayheadTime;
        return;
    }
    if (filePlayer != nullptr)
        followTo(filePlayer->getCurrentTime() - filePlayer->getLatency());
}

void WaveEditor::followTo(double) {}
