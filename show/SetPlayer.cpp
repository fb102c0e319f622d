/*
 * Builds the stage page and passes its commands on: the show timeline does the loading and
 * playback, and the memo panel inside the vertical panel is brought up to date after each change
 * that alters the show. The constructor makes this page the global setPlayer, through which the
 * timeline sets the memo text, and the destructor clears that global only while it still points
 * here.
 */
#include "show/SetPlayer.h"

#include "data/SetModel.h"
#include "editor/Timeline.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "show/SetMemoPanel.h"
#include "show/SetTimeline.h"
#include "show/SetVertPanel.h"

SetPlayer::SetPlayer() : ColouredBox("ColouredBox", juce::Colour(glimraLtGreyColour))
{
    setPlayer = this;
    setTimeline = std::make_unique<SetTimeline>();
    vertPanel = std::make_unique<SetVertPanel>(setTimeline.get());
    // Negative sizes are proportions: the show timeline takes 10 to 80% of the width, 40% by
    // preference, the bar a fixed 6 pixels, and the right panel 10 to 80%, 60% by preference.
    layout.setItemLayout(0, -0.1, -0.8, -0.4);
    layout.setItemLayout(1, 6, 6, 6);
    layout.setItemLayout(2, -0.1, -0.8, -0.6);
    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar>(&layout, 1, true);
    addAndMakeVisible(*setTimeline);
    addAndMakeVisible(*resizerBar);
    addAndMakeVisible(*vertPanel);
}

SetPlayer::~SetPlayer()
{
    if (setPlayer == this)
        setPlayer = nullptr;
}

SetMemoPanel& SetPlayer::getMemoPanel() const
{
    return vertPanel->getMemoPanel();
}

void SetPlayer::loadSet(int setId)
{
    // The show that is playing, selected again, goes on where it is.
    if (!setTimeline->resumeIfPlaying(setId))
        setTimeline->loadSet(setId);
    // Loading the first song may have reset the display, and the show with it.
    if (setTimeline->getSetId() == setId)
        getMemoPanel().setSet(setId);
}

void SetPlayer::refresh()
{
    const int setId = setTimeline->getSetId();
    // A SetModel that reads back a different SetID is taken as the show no longer existing, and
    // the page is cleared instead of rebuilt.
    if (setId != -1 && SetModel(setId).getIntField("SetID") != setId)
    {
        clear();
        return;
    }
    setTimeline->refreshFromDb(false);
    if (setId != -1)
        getMemoPanel().setSet(setId);
}

void SetPlayer::clear()
{
    setTimeline->disablePlayback();
    setTimeline->loadSet(-1);
    getMemoPanel().clear();
}

void SetPlayer::deleteSelectedSong()
{
    setTimeline->deleteSetElement();
    getMemoPanel().updateSummaryLbl();
}

void SetPlayer::highlightNextSong(bool load)
{
    setTimeline->highlightNextSong(load);
}

void SetPlayer::highlightPreviousSong(bool load)
{
    setTimeline->highlightPreviousSong(load);
}

void SetPlayer::setMemoLbl(const juce::String& text)
{
    getMemoPanel().setMemo(text);
}

void SetPlayer::setTimeOfDaySource(TimeOfDaySource source)
{
    setTimeline->setTimeOfDaySource(source);
    getMemoPanel().setTimeOfDaySource(source);
}

void SetPlayer::visibilityChanged()
{
    if (isVisible())
    {
        // The lightshow timeline is a single global component; while this page is shown it is
        // moved into the vertical panel and put into summary mode.
        if (timeline != nullptr)
        {
            vertPanel->addAndMakeVisible(timeline);
            timeline->summaryDisplay(true);
        }
        vertPanel->resized();
    }
    else
    {
        // A song played elsewhere must not move the show on when it ends.
        setTimeline->disablePlayback();
    }
}

void SetPlayer::resized()
{
    // The order matches the layout items: 0 the show timeline, 1 the bar, 2 the right panel; the
    // false lays them out side by side, left to right.
    juce::Component* items[] = {setTimeline.get(), resizerBar.get(), vertPanel.get()};
    layout.layOutComponents(items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void SetPlayer::lookAndFeelChanged()
{
    colour = juce::Colour(glimraLtGreyColour);
    repaint();
}
