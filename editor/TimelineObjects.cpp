/*
 * Owns the objects of one lightshow and keeps a parallel vector of raw pointers in insertion
 * order; both vectors are always pushed and cleared together. Memos are added after their count-in
 * beats, which are built from the tempo. calcAllLanes updates the geometry and then assigns every
 * cue's lane in one pass. The selection holds pointers into the list, is cleared before the
 * objects it points at, and can be rebuilt after a reload from (kind, row id) pairs.
 */
#include "editor/TimelineObjects.h"

#include <algorithm>
#include <cmath>

float TimelineObjects::clampTempo(float bpm)
{
    // NaN and infinite tempos fall back to 120 bpm; everything else is limited to 30–300.
    if (!std::isfinite(bpm))
        return defaultTempo;
    return juce::jlimit(minTempo, maxTempo, bpm);
}

int TimelineObjects::clampCountIn(int beats)
{
    // Negative counts give no beats; more than 8 give 8.
    return juce::jlimit(0, maxCountIn, beats);
}

std::vector<std::unique_ptr<TimelineCountIn>>
TimelineObjects::makeCountIns(const TimelineMemo& memo, float bpm)
{
    std::vector<std::unique_ptr<TimelineCountIn>> beats;
    const int n = clampCountIn(memo.countIn);
    // For example, 120 bpm gives 0.5 s per beat.
    const double beat = (double)(60.0f / clampTempo(bpm));
    // The beats end exactly at the memo's start. Four beats before a memo at 10 s start at 8.0,
    // 8.5, 9.0 and 9.5.
    const double t0 = memo.startTime - n * beat;
    const auto& text = memo.memoText.isNotEmpty() ? memo.memoText : memo.shortName;
    for (int k = 0; k < n; ++k)
    {
        juce::String numbers;
        // Each beat lists the beats still to come: the first of four shows 4 3 2 1, the last shows
        // only 1.
        for (int m = n - k; m >= 1; --m)
            numbers << m << "    ";
        beats.push_back(
            std::make_unique<TimelineCountIn>(t0 + k * beat, beat, numbers + "\n\n" + text));
    }
    return beats;
}

TimelineCue& TimelineObjects::addCue(std::unique_ptr<TimelineCue> cue)
{
    // The reference and pointer are taken before the move empties the unique_ptr; the object
    // itself stays in place as the vector grows.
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
    // The selection goes first, since it points into the objects.
    selection.clear();
    list.clear();
    objects.clear();
}

TimelineObj* TimelineObjects::operator[](int index) const
{
    return juce::isPositiveAndBelow(index, size()) ? list[(size_t)index] : nullptr;
}

TimelineObj* TimelineObjects::findStored(int kind, int rowId) const
{
    // Unsaved objects and count-ins have no row id and are never found.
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
    // measuring a label again for every pair: the spans are copied into flat
    // arrays first, one for each kind, since the kinds never share lanes.
    struct Span
    {
        float left, right;
        int lane;
    };
    std::vector<TimelineCue*> instantCues, timedCues;
    std::vector<Span> instantSpans, timedSpans;
    for (auto* obj : list)
    {
        if (obj->getType() != TimelineObj::cueKind)
            continue;
        auto* cue = static_cast<TimelineCue*>(obj);
        if (cue->isInstant())
        {
            // Instant label extents are measured once here, not once per pair.
            cue->calcLabelExtent(viewStart);
            instantCues.push_back(cue);
            instantSpans.push_back({cue->labelLeft, cue->labelRight, cue->lane});
        }
        else if (cue->isTimed())
        {
            timedCues.push_back(cue);
            timedSpans.push_back({(float)cue->startX, (float)cue->endX, cue->lane});
        }
        else
            cue->lane = 0;
    }

    auto assign = [](std::vector<TimelineCue*>& cues, std::vector<Span>& spans)
    {
        // A lane is taken for the cue being placed when its mark equals that
        // cue's stamp, so nothing is cleared between cues. No cue can need a
        // lane beyond the number of cues.
        const size_t n = spans.size();
        // Lanes of n or more are never marked, so at most n-1 of the entries 0..n-1 carry the
        // current stamp and the search below stops by index n at the latest.
        std::vector<size_t> takenStamp(n + 1, 0);
        for (size_t i = 0; i < n; ++i)
        {
            // Starting stamps at 1 means the initial zeros never read as taken.
            const size_t stamp = i + 1;
            const Span self = spans[i];
            for (size_t j = 0; j < n; ++j)
            {
                const Span& other = spans[j];
                // Closed spans, so touching counts, matching checkLane. Earlier cues already hold
                // their new lanes in spans; later cues still hold their old ones.
                if (j != i && !(other.right < self.left || self.right < other.left) &&
                    other.lane >= 0 && (size_t)other.lane < n)
                    takenStamp[(size_t)other.lane] = stamp;
            }
            int lane = 0;
            // For example, with three cues where the first overlaps cues on lanes 0 and 1, the
            // first gets lane 2.
            while (takenStamp[(size_t)lane] == stamp)
                ++lane;
            spans[i].lane = lane;
            cues[i]->lane = lane;
        }
    };
    assign(instantCues, instantSpans);
    assign(timedCues, timedSpans);
}

void TimelineObjects::select(TimelineObj* obj, bool addToSelection)
{
    // Even a null or unknown object clears the selection first, so select(nullptr, false) just
    // deselects.
    if (!addToSelection)
        deselectAll();
    if (obj == nullptr || std::find(list.begin(), list.end(), obj) == list.end())
        return;
    // An object already selected is not added twice.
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
