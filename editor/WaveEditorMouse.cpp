#include "editor/WaveEditor.h"

#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"

void WaveEditor::movePlayheadTo(int x)
{
    playheadTime = juce::jlimit(0.0, std::max(0.0, getTotalLength()), xToTime(x));
    lastDragPlayheadTime = playheadTime;
    if (filePlayer != nullptr)
        filePlayer->setCurrentTime(playheadTime);
    repaint();
}

void WaveEditor::mouseMove(const juce::MouseEvent&) {}

void WaveEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!(getTotalLength() > 0.0) || e.y >= getWaveHeight())
        return;
    mouseMode = MouseMode::playhead;
    draggingPlayhead = true;
    movePlayheadTo(e.x);
}

void WaveEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (mouseMode == MouseMode::playhead)
        movePlayheadTo(e.x);
}

void WaveEditor::mouseUp(const juce::MouseEvent&)
{
    mouseMode = MouseMode::none;
    draggingPlayhead = false;
    repaint();
}

void WaveEditor::mouseDoubleClick(const juce::MouseEvent&) {}

bool WaveEditor::isInterestedInDragSource(const SourceDetails&)
{
    return false;
}

void WaveEditor::itemDragMove(const SourceDetails&) {}

void WaveEditor::itemDragExit(const SourceDetails&) {}

void WaveEditor::itemDropped(const SourceDetails&) {}
