#include "editor/TimelineObjects.h"

#include <algorithm>
#include <cmath>

float TimelineObjects::clampTempo(float bpm)
{
    if (!std::isfinite(bpm))
        return defaultTempo;
    return juce::jlimit(minTempo, maxTempo, bpm);
}

int TimelineObjects::clampCountIn(int beats) { return juce::jlimit(0, maxCountIn, beats); }

std::vector<std::unique_ptr<TimelineCountIn>> TimelineObjects::makeCountIns(
    const TimelineMemo& memo, float bpm)
{
    std::vector<std::unique_ptr<TimelineCountIn>> beats;
    const int n = clampCountIn(memo.countIn);
    const double beat = (double) (60.0f / clampTempo(bpm));
    const double t0 = memo.startTime - n * beat;
    const auto& text = memo.memoText.isNotEmpty() ? memo.memoText : memo.shortName;
    for (int k = 0; k < n; ++k)
    {
        juce::String numbers;
        for (int m = n - k; m >= 1; --m)
            numbers << m << "    ";
        beats.push_back(std::make_unique<TimelineCountIn>(t0 + k * beat, beat,
                                                          numbers + "\n\n" + text));
    }
    return beats;
}

TimelineCue& TimelineObjects::addCue(std::unique_ptr<TimelineCue> cue)
{
    auto& ref = *cue;
    list.push_back(cue.get());
    objects.push_back(std::move(cue));
    return ref;
}

TimelineMemo& TimelineObjects::addMemo(std::unique_ptr<TimelineMemo> memo, float bpm)
{
    for (auto& beat : makeCountIns(*memo, bpm))
    {
        list.push_back(beat.get());
        objects.push_back(std::move(beat));
    }
    auto& ref = *memo;
    list.push_back(memo.get());
    objects.push_back(std::move(memo));
    return ref;
}

void TimelineObjects::clear()
{
    selection.clear();
    list.clear();
    objects.clear();
}

TimelineObj* TimelineObjects::operator[](int index) const
{
    return juce::isPositiveAndBelow(index, size()) ? list[(size_t) index] : nullptr;
}

TimelineObj* TimelineObjects::findStored(int kind, int rowId) const
{
    if (rowId <= 0)
        return nullptr;
    for (auto* obj : list)
        if (obj->getType() == kind && obj->rowId == rowId)
            return obj;
    return nullptr;
}

void TimelineObjects::setViewGeometry(double viewStart, double viewLength, int width)
{
    for (auto* obj : list)
        obj->setViewGeometry(viewStart, viewLength, width);
}

void TimelineObjects::calcAllLanes(double viewStart, double viewLength, int width)
{
    setViewGeometry(viewStart, viewLength, width);

    // Same lanes as TimelineCue::checkLane on each cue in list order, without
    // measuring a label again for every pair.
    std::vector<TimelineCue*> cues;
    for (auto* obj : list)
        if (obj->getType() == TimelineObj::cueKind)
        {
            auto* cue = static_cast<TimelineCue*>(obj);
            if (cue->isInstant())
                cue->calcLabelExtent(viewStart);
            cues.push_back(cue);
        }

    // Marks of lanes taken; a mark counts when it equals the current stamp, so
    // nothing is cleared between cues.
    std::vector<size_t> takenStamp(cues.size() + 1, 0);
    size_t stamp = 0;
    for (auto* cue : cues)
    {
        ++stamp;
        const bool instant = cue->isInstant(), timed = cue->isTimed();
        if (!instant && !timed)
        {
            cue->lane = 0;
            continue;
        }
        for (auto* other : cues)
        {
            if (other == cue || other->lane < 0 || (size_t) other->lane >= takenStamp.size())
                continue;
            bool meets;
            if (instant)
                meets = other->isInstant() && !(other->labelRight < cue->labelLeft ||
                                                cue->labelRight < other->labelLeft);
            else
                meets = other->isTimed() &&
                        !(other->endX < cue->startX || cue->endX < other->startX);
            if (meets)
                takenStamp[(size_t) other->lane] = stamp;
        }
        int lane = 0;
        while (takenStamp[(size_t) lane] == stamp)
            ++lane;
        cue->lane = lane;
    }
}

void TimelineObjects::select(TimelineObj* obj, bool addToSelection)
{
    if (!addToSelection)
        deselectAll();
    if (obj == nullptr || std::find(list.begin(), list.end(), obj) == list.end())
        return;
    if (std::find(selection.begin(), selection.end(), obj) == selection.end())
        selection.push_back(obj);
    obj->selectCue(true);
}

void TimelineObjects::deselectAll()
{
    for (auto* obj : selection)
        obj->selectCue(false);
    selection.clear();
}

std::vector<std::pair<int, int>> TimelineObjects::getSelectedIds() const
{
    std::vector<std::pair<int, int>> ids;
    for (auto* obj : selection)
        if (obj->rowId > 0)
            ids.emplace_back(obj->getType(), obj->rowId);
    return ids;
}

void TimelineObjects::selectIds(const std::vector<std::pair<int, int>>& ids)
{
    deselectAll();
    for (auto& [kind, rowId] : ids)
        select(findStored(kind, rowId), true);
}
