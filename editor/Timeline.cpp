#include "editor/Timeline.h"

#include "platform/AppGlobals.h"

Timeline::Timeline(int id) : PlaceholderPanel("Timeline", "Lightshow timeline"), lightShowId(id)
{
    timeline = this;
}

Timeline::~Timeline()
{
    if (timeline == this)
        timeline = nullptr;
}

void Timeline::loadLightShow(int id)
{
    lightShowId = id;
}
void Timeline::loadAudioFile(int)
{
    lightShowId = -1;
}
void Timeline::unloadAudioFile() {}
void Timeline::refresh() {}
void Timeline::setTempo(float) {}
void Timeline::lockTimeline(bool lock)
{
    locked = lock;
}
float Timeline::getPlayheadTime() const
{
    return 0.0f;
}
float Timeline::getTotalTime() const
{
    return 0.0f;
}
void Timeline::summaryDisplay(bool) {}
std::vector<GlimraCueModel> Timeline::getSelectedCues() const
{
    return {};
}
std::vector<ShowMemoModel> Timeline::getSelectedMemos() const
{
    return {};
}
void Timeline::showStopConfirm(const juce::String&) {}
void Timeline::hideStopConfirm() {}
bool Timeline::isStopConfirmDisplayed() const
{
    return false;
}
