#pragma once

#include "editor/TimelineCountIn.h"
#include "editor/TimelineCue.h"
#include "editor/TimelineMemo.h"

#include <memory>
#include <vector>

// The objects of one loaded lightshow, in list order: the cues, then each memo
// preceded by its count-ins. Owns them; the selection only points at them and is
// emptied before any of them is destroyed, and survives a reload by record id.
class TimelineObjects
{
public:
    static constexpr float minTempo = 30.0f, maxTempo = 300.0f, defaultTempo = 120.0f;
    static constexpr int maxCountIn = 8;

    // A tempo or count-in read from the database, made safe to build beats from.
    static float clampTempo(float bpm);
    static int clampCountIn(int beats);
    // The count-in beats of a memo at the tempo, in time order.
    static std::vector<std::unique_ptr<TimelineCountIn>> makeCountIns(const TimelineMemo& memo,
                                                                      float bpm);

    TimelineObjects() = default;
    ~TimelineObjects() { clear(); }
    TimelineObjects(const TimelineObjects&) = delete;
    TimelineObjects& operator=(const TimelineObjects&) = delete;

    TimelineCue& addCue(std::unique_ptr<TimelineCue> cue);
    // Appends the memo's count-ins at the tempo, then the memo.
    TimelineMemo& addMemo(std::unique_ptr<TimelineMemo> memo, float bpm);
    // Drops the selection, then every object.
    void clear();

    int size() const { return (int)objects.size(); }
    bool isEmpty() const { return objects.empty(); }
    TimelineObj* operator[](int index) const;
    // The list as non-owning pointers, valid until the next change of the list.
    const std::vector<TimelineObj*>& getList() const { return list; }
    TimelineObj* findStored(int kind, int rowId) const;

    // Pixel geometry of every object for the view.
    void setViewGeometry(double viewStart, double viewLength, int width);
    // Geometry, then the lane of every cue in list order.
    void calcAllLanes(double viewStart, double viewLength, int width);

    void select(TimelineObj* obj, bool addToSelection);
    void deselectAll();
    const std::vector<TimelineObj*>& getSelection() const { return selection; }
    // The selection as (kind, row id) of stored objects, for selecting again after a reload.
    std::vector<std::pair<int, int>> getSelectedIds() const;
    void selectIds(const std::vector<std::pair<int, int>>& ids);

private:
    std::vector<std::unique_ptr<TimelineObj>> objects;
    std::vector<TimelineObj*> list;
    std::vector<TimelineObj*> selection;
};
