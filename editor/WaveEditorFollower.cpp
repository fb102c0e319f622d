// The playback follower: every 20 ms the wave editor takes the stretch of the
// track heard since its last look and fires what lies in it. This one follower
// drives the lighting, the stage memo texts and the MIDI chunks for the whole
// program, in the editor and (in summary display) in the show player.
#include "editor/WaveEditor.h"

#include "data/MidiEventModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "library/LightShowList.h"
#include "platform/AppGlobals.h"
#include "show/SetPlayer.h"

#include <algorithm>
#include <cmath>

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
    savedDragTime = -1.0;
    if (filePlayer == nullptr)
        return;

    const double position = filePlayer->getCurrentTime();
    double heard = heardTime(*filePlayer);
    if (filePlayer->isPlaying())
    {
        const double rate = filePlayer->getSampleRate();
        const int block = filePlayer->getBlockSize();
        heard = heardEstimator.update(position, filePlayer->getLatency(),
                                      rate > 0.0 && block > 0 ? block / rate : 0.0,
                                      juce::Time::getMillisecondCounterHiRes() / 1000.0);
    }
    else
        heardEstimator.reset();
    // The estimate may step back by a few milliseconds (a stop, a look that
    // corrects it); only a player that moved back is a jump back.
    if (position >= lastSeenPosition && heard < lastFollowTime && lastFollowTime - heard < 0.05)
        heard = lastFollowTime;
    lastSeenPosition = position;
    followTo(heard);
}

double WaveEditor::heardTime(const FilePlayerProcessor& player)
{
    // The player's position is the next sample it will render: up to one
    // device block beyond what has gone out, and that block is heard one
    // output latency later. Taking the block off too means a cue is never
    // fired before its place in the music is heard (measured on the device).
    const double rate = player.getSampleRate();
    const int block = player.getBlockSize();
    const double blockSeconds = rate > 0.0 && block > 0 ? block / rate : 0.0;
    return player.getCurrentTime() - player.getLatency() - blockSeconds;
}

namespace
{
void showMemoText(const juce::String& text)
{
    if (lightShowList != nullptr)
        lightShowList->setMemo(text);
    if (setPlayer != nullptr)
        setPlayer->setMemoLbl(text);
}

void sendChunk(int chunkId)
{
    if (chunkId > 0)
        MidiEventModel(chunkId).transmit();
}

void selectPreset(float tempo, const juce::String& bank, const juce::String& preset, double fade)
{
    if (glimraApi == nullptr || glimraApi->selectPreset == nullptr)
        return;
    if (glimraApi->setTempo != nullptr)
        glimraApi->setTempo(tempo);
    glimraApi->selectPreset(bank.toRawUTF8(), preset.toRawUTF8(), (float)fade);
}
} // namespace

void WaveEditor::followTo(double heardTime)
{
    const double now = std::isfinite(heardTime) ? std::max(0.0, heardTime) : 0.0;
    if (now == lastFollowTime)
        return; // nothing moved: the player is stopped

    // After a reload, a new song or a jump backwards everything from the start
    // of the track up to now is replayed, so that lights, texts and chunks
    // catch up with the current time. Such a stretch includes its start; the
    // ticks after it do not, since the previous tick already had that moment.
    bool closed = followFromReset;
    double from = lastFollowTime;
    if (lastFollowTime < 0.0 || lastFollowTime > now)
    {
        from = 0.0;
        closed = true;
    }
    followFromReset = false;
    lastFollowTime = now;

    auto inStretch = [&](double t) { return (closed ? from <= t : from < t) && t <= now; };

    // What falls in the stretch, then fired in time order. Events at one time
    // keep list order, and an object's end follows its start: a count-in is
    // cleared before the next one (starting at its end) shows, and a timed cue
    // that starts and ends in one stretch ends dark, as it would have played.
    followEvents.clear();
    const bool lighting = glimraApi != nullptr;
    for (auto* obj : objects.getList())
    {
        const double start = obj->startTime, end = obj->startTime + obj->duration;
        switch (obj->getType())
        {
        case TimelineObj::countInKind:
            if (inStretch(start))
                followEvents.push_back({start, obj, FollowEvent::start});
            if (inStretch(end) && obj->valid)
                followEvents.push_back({end, obj, FollowEvent::end});
            break;
        case TimelineObj::memoKind:
            if (!obj->valid)
                break;
            if (inStretch(start))
                followEvents.push_back({start, obj, FollowEvent::start});
            if (inStretch(end))
                followEvents.push_back({end, obj, FollowEvent::end});
            break;
        case TimelineObj::cueKind:
            // Without a controller there is nothing to light; memos still run.
            if (!lighting || !obj->valid)
                break;
            if (inStretch(start))
                followEvents.push_back({start, obj, FollowEvent::start});
            if (obj->duration != 0.0 && inStretch(end))
                followEvents.push_back({end, obj, FollowEvent::end});
            break;
        default:
            break;
        }
    }
    std::stable_sort(followEvents.begin(), followEvents.end(),
                     [](const FollowEvent& a, const FollowEvent& b) { return a.time < b.time; });

    const int reloadsBefore = reloadCount;
    for (size_t i = 0; i < followEvents.size() && reloadCount == reloadsBefore; ++i)
    {
        const auto event = followEvents[i];
        auto* obj = event.obj;
        const bool atStart = event.what == FollowEvent::start;
        switch (obj->getType())
        {
        case TimelineObj::countInKind:
            showMemoText(atStart ? static_cast<TimelineCountIn*>(obj)->countInText
                                 : juce::String());
            break;
        case TimelineObj::memoKind:
        {
            auto* memo = static_cast<TimelineMemo*>(obj);
            if (atStart)
            {
                showMemoText(memo->memoText.isNotEmpty() ? memo->memoText : memo->shortName);
                sendChunk(memo->startMidiEventId);
            }
            else
            {
                showMemoText({});
                sendChunk(memo->endMidiEventId);
            }
            break;
        }
        case TimelineObj::cueKind:
            if (atStart)
                selectPreset(tempo, obj->bankName, obj->presetName, obj->fadeInTime);
            else
                selectPreset(tempo, obj->bankName, "Off", obj->fadeOutTime);
            break;
        default:
            break;
        }
    }
    followEvents.clear();
}
