/*
 * Wraps one WaveEditor in a dark blue panel, 4 pixels in from each edge, and passes the timeline's
 * operations on to it. On construction it registers itself as the global timeline. Loading a
 * lightshow gives the editor its stored tempo and, when the controller API offers setTempo, sends
 * the editor's tempo to the controller too. It can then stop and rewind the file player, and the
 * editor rebuilds its objects from the database.
 */
#include "editor/Timeline.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "editor/WaveEditor.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

Timeline::Timeline(int id)
    : ColouredBox("ColouredBox", juce::Colour(glimraBlueColour).withBrightness(0.28f)),
      lightShowId(id)
{
    editor = std::make_unique<WaveEditor>(id);
    addAndMakeVisible(*editor);
    // Publishes this panel through the global pointer that other parts of the program use to reach
    // the timeline.
    timeline = this;
}

Timeline::~Timeline()
{
    // The pointer is cleared only if it still points here, so that a newer Timeline that
    // registered itself is not unhooked.
    if (timeline == this)
        timeline = nullptr;
}

void Timeline::resized()
{
    editor->setBounds(4, 4, getWidth() - 8, getHeight() - 8);
}

void Timeline::lookAndFeelChanged()
{
    colour = juce::Colour(glimraDkGreyColour);
    repaint();
}

void Timeline::loadLightShow(int id, bool stopPlayer)
{
    lightShowId = id;
    // The tempo counts the beats of the count-ins, with or without a controller.
    if (id != -1)
    {
        editor->setTempo((float)LightShowModel(id).getFloatField("Tempo"));
        if (glimraApi != nullptr && glimraApi->setTempo != nullptr)
            glimraApi->setTempo(editor->getTempo());
    }
    if (stopPlayer && filePlayer != nullptr)
    {
        filePlayer->stop(0.0);
        filePlayer->setCurrentTime(0.0);
    }
    // The id goes to the editor before refreshFromDb, so the rebuild reads the new lightshow's
    // cues and memos.
    editor->setLightShowId(id);
    editor->refreshFromDb();
}

void Timeline::loadAudioFile(int audioFileId)
{
    editor->setFile(AudioFileModel(audioFileId).getFullPath());
    // The lightshow is let go along with the old track; the editor is rebuilt only if it was
    // showing one, so loading a track with nothing shown skips the database reload.
    lightShowId = -1;
    if (editor->getLightShowId() != -1)
    {
        editor->setLightShowId(-1);
        editor->refreshFromDb();
    }
}

void Timeline::unloadAudioFile()
{
    editor->setFile({});
}

void Timeline::refresh()
{
    // The stored tempo counts the beats (it may have been undone or redone).
    const int id = editor->getLightShowId();
    if (id > 0)
    {
        LightShowModel ls(id);
        // The lightshow row may be gone after an Undo; a read whose LightShowID differs means it
        // is missing, and the editor keeps its present tempo.
        if (ls.getIntField("LightShowID") == id)
            editor->setTempo((float)ls.getFloatField("Tempo"));
    }
    editor->refreshFromDb();
}

void Timeline::setTempo(float bpm)
{
    editor->setTempo(bpm);
    if (glimraApi != nullptr && glimraApi->setTempo != nullptr)
        glimraApi->setTempo(editor->getTempo());
}

bool Timeline::isLocked() const
{
    return editor->isLocked();
}

void Timeline::lockTimeline(bool lock)
{
    editor->setLocked(lock);
}

float Timeline::getPlayheadTime() const
{
    return (float)editor->getPlayheadTime();
}

float Timeline::getTotalTime() const
{
    // For example, a 200 s track with a 5 s start trim and a 10 s end trim gives 185 s; trims
    // longer than the track give 0 rather than a negative length.
    return (float)std::max(0.0, editor->getTotalLength() - editor->getTrimStart() -
                                    editor->getTrimEnd());
}

void Timeline::toggleFollowing()
{
    editor->setFollowing(!editor->isFollowing());
}

bool Timeline::getFollowing() const
{
    return editor->isFollowing();
}

void Timeline::summaryDisplay(bool summary)
{
    editor->setSummary(summary);
}

bool Timeline::isSummaryDisplay() const
{
    return editor->isSummary();
}

std::vector<GlimraCueModel> Timeline::getSelectedCues() const
{
    std::vector<GlimraCueModel> cues;
    for (auto* obj : editor->getObjects().getList())
        if (obj->selected && obj->getType() == TimelineObj::cueKind && obj->rowId > 0)
            cues.emplace_back(obj->rowId);
    return cues;
}

std::vector<ShowMemoModel> Timeline::getSelectedMemos() const
{
    std::vector<ShowMemoModel> memos;
    for (auto* obj : editor->getObjects().getList())
        if (obj->selected && obj->getType() == TimelineObj::memoKind && obj->rowId > 0)
            memos.emplace_back(obj->rowId);
    return memos;
}

void Timeline::showStopConfirm(const juce::String& text)
{
    editor->shopStopConfirm(true, text);
}

void Timeline::hideStopConfirm()
{
    editor->shopStopConfirm(false, {});
}

bool Timeline::isStopConfirmDisplayed() const
{
    return editor->isStopConfirmShown();
}
