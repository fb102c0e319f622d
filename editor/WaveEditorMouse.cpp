#include "editor/WaveEditor.h"

#include "data/LightShowModel.h"
#include "data/ShowMemoModel.h"
#include "data/VmDatabase.h"
#include "editor/MidiEventSelector.h"
#include "editor/SongEditor.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pixels around a trim marker or the playhead that grab it.
constexpr int markerReach = 6;
// Pixels around the edges of the overview strip's window that grab them.
constexpr int edgeReach = 10;
// The shortest a timed object can be made by dragging its start or end.
const double minObjectSeconds = (double)0.1f;
// How long a cue dropped on a bank that can be switched off lasts.
constexpr double droppedCueSeconds = 4.0;

bool isCountIn(const TimelineObj* obj)
{
    return obj->getType() == TimelineObj::countInKind;
}
} // namespace

std::function<void(juce::String&, juce::String&, bool&)> WaveEditor::presetSelection =
    [](juce::String& bank, juce::String& preset, bool& hasOff)
{
    bank = {};
    preset = {};
    hasOff = false;
    if (songEditor != nullptr)
        songEditor->getCurrentSelection(bank, preset, hasOff);
};

std::function<void(const juce::String&, const juce::String&)> WaveEditor::cueTakenInHand =
    [](const juce::String& bank, const juce::String& preset)
{
    if (songEditor != nullptr && songEditor->isEditingShown())
        songEditor->selectBankAndPreset(bank, preset);
};

// A gesture whose window loses the keyboard focus (a box opened over it, another
// program came to the front) never sees its mouse-up; it is ended here instead.
class GestureFocusWatch : public juce::FocusChangeListener
{
public:
    explicit GestureFocusWatch(WaveEditor& e) : editor(e)
    {
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }
    ~GestureFocusWatch() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }

    void globalFocusChanged(juce::Component* focused) override { editor.focusMovedTo(focused); }

private:
    WaveEditor& editor;
};

// ---------------------------------------------------------------------------
// Gesture bookkeeping

bool WaveEditor::gestureHoldsObjects() const
{
    switch (mouseMode)
    {
    case MouseMode::fadeIn:
    case MouseMode::fadeOut:
    case MouseMode::move:
    case MouseMode::copy:
    case MouseMode::resizeStart:
    case MouseMode::resizeEnd:
        return true;
    default:
        return false;
    }
}

bool WaveEditor::gestureStillValid()
{
    // A reload freed the objects the gesture held (it clears the current
    // object), or another song came in: whatever the gesture would store belongs
    // to what was there before.
    if ((gestureHoldsObjects() && currentObject == nullptr) || lightShowId != gestureLightShowId ||
        filePath != gestureFilePath)
    {
        cutGestureShort();
        return false;
    }
    return true;
}

void WaveEditor::endGestureState()
{
    mouseMode = MouseMode::none;
    dragged = false;
    draggingPlayhead = false;
    bandShown = false;
    scrubChecked = scrubAllowed = false;
    // The copies belong to the object list; a reload may have freed them already.
    copies.clear();
    if (soloView)
    {
        soloView = false;
        viewStart = savedViewStart;
        viewEnd = savedViewEnd;
        viewLength = savedViewLength;
        calcAllLanes();
    }
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void WaveEditor::cutGestureShort()
{
    if (mouseMode == MouseMode::none)
        return;
    const auto mode = mouseMode;
    const bool objectsChanged = dragged && gestureHoldsObjects();
    const bool trimsChanged =
        dragged && (mode == MouseMode::trimStart || mode == MouseMode::trimEnd);
    endGestureState();
    currentObject = nullptr;
    if (mode == MouseMode::playhead && filePlayer != nullptr)
        filePlayer->stop(0.0);
    if (trimsChanged && lightShowId != -1)
    {
        // Nothing was written: the stored trims hold.
        LightShowModel show(lightShowId);
        trimStart = std::max(0.0, (double)(float)show.getFloatField("TrimStart"));
        trimEnd = std::max(0.0, (double)(float)show.getFloatField("TrimEnd"));
    }
    // Objects moved in memory only: back to what is stored. Nothing was written,
    // so no undo group is left open and no notification is held.
    if (objectsChanged)
        refreshFromDb();
    repaint();
}

void WaveEditor::focusMovedTo(juce::Component* focused)
{
    if (mouseMode == MouseMode::none)
        return;
    const bool elsewhere =
        focused != nullptr && focused->getTopLevelComponent() != getTopLevelComponent();
    auto* peer = getPeer();
    const bool windowLostFocus = focused == nullptr && peer != nullptr && !peer->isFocused();
    if (elsewhere || windowLostFocus)
        cutGestureShort();
}

void WaveEditor::visibilityChanged()
{
    if (!isShowing())
        cutGestureShort();
}

void WaveEditor::parentHierarchyChanged()
{
    if (!isShowing())
        cutGestureShort();
}

void WaveEditor::clearAllSelectedFlags()
{
    objects.deselectAll();
    for (auto* obj : objects.getList())
        if (obj->selected)
            obj->selectCue(false);
}

void WaveEditor::flagsFromSelection()
{
    // Flags only: a cue that shows as selected again must not steer the song
    // editor's lists while a preset is being dragged from them.
    for (auto* obj : objects.getList())
        obj->selected = false;
    for (auto* obj : objects.getSelection())
        obj->selected = true;
}

void WaveEditor::selectionFromFlags()
{
    std::vector<TimelineObj*> flagged;
    for (auto* obj : objects.getList())
        if (obj->selected && !isCountIn(obj))
            flagged.push_back(obj);
    objects.deselectAll();
    for (auto* obj : objects.getList())
        obj->selected = false;
    for (auto* obj : flagged)
        objects.select(obj, true);
}

TimelineObj* WaveEditor::bodyAt(int x, int y) const
{
    for (auto* obj : objects.getList())
        if (!isCountIn(obj) && obj->isInLabel(x, y))
            return obj;
    return nullptr;
}

void WaveEditor::startObjectGesture(MouseMode mode, TimelineObj* obj, int x, double value)
{
    mouseMode = mode;
    currentObject = obj;
    originX = x;
    originValue = value;
    originDuration = obj->duration;
}

// ---------------------------------------------------------------------------
// Mouse down

void WaveEditor::mouseDown(const juce::MouseEvent& e)
{
    // A gesture that never saw its mouse-up ends here, unstored.
    cutGestureShort();
    mouseMode = MouseMode::none;
    dragged = false;
    currentObject = nullptr;
    const int W = getWidth(), A = getWaveHeight();
    if (!(totalLength > 0.0) || !(viewLength > 0.0) || W <= 0)
        return;
    const int x = e.x, y = e.y;

    if (y > A)
    {
        const int left = overviewWindowX, right = overviewWindowX + overviewWindowWidth;
        if (left - edgeReach < x && x < left + edgeReach)
            mouseMode = MouseMode::overviewLeft;
        else if (right - edgeReach < x && x < right + edgeReach)
            mouseMode = MouseMode::overviewRight;
        else if (left < x && x < right)
        {
            mouseMode = MouseMode::overviewPan;
            originValue = viewStart;
            originX = x;
        }
    }
    else if (!locked && trimStartX - markerReach < x && x < trimStartX + markerReach)
    {
        mouseMode = MouseMode::trimStart;
        originValue = trimStart;
        originX = trimStartX;
    }
    else if (!locked && trimEndX - markerReach < x && x < trimEndX + markerReach)
    {
        mouseMode = MouseMode::trimEnd;
        originValue = totalLength - trimEnd;
        originX = trimEndX;
    }
    else if (playheadX - markerReach < x && x < playheadX + markerReach)
    {
        mouseMode = MouseMode::playhead;
        originValue = playheadTime;
        originX = playheadX;
        draggingPlayhead = true;
        lastDragPlayheadTime = playheadTime;
    }
    else if (!locked)
        mouseDownOnObjects(e);

    gestureLightShowId = lightShowId;
    gestureFilePath = filePath;
    // Made once and kept: a gesture may end inside the watch's own callback.
    if (mouseMode != MouseMode::none && focusWatch == nullptr)
        focusWatch = std::make_unique<GestureFocusWatch>(*this);
    repaint();
}

void WaveEditor::mouseDownOnObjects(const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y;
    const auto& list = objects.getList();

    // Fade handles, first object that answers; the fade-out wins over the fade-in.
    for (auto* obj : list)
    {
        if (isCountIn(obj))
            continue;
        if (obj->isInFadeOut(x, y))
            startObjectGesture(MouseMode::fadeOut, obj, x, obj->startTime + obj->fadeOutTime);
        else if (obj->isInFadeIn(x, y))
            startObjectGesture(MouseMode::fadeIn, obj, x, obj->startTime + obj->fadeInTime);
        if (mouseMode != MouseMode::none)
            break;
    }

    // Bodies: a move, or a copy with Control.
    if (mouseMode == MouseMode::none)
        if (auto* obj = bodyAt(x, y))
        {
            if (!obj->selected && !e.mods.isShiftDown())
                clearAllSelectedFlags();
            const bool copy = e.mods.isCtrlDown();
            if (copy)
                setMouseCursor(juce::MouseCursor::PointingHandCursor);
            if (!obj->selected)
                objects.select(obj, true);
            startObjectGesture(copy ? MouseMode::copy : MouseMode::move, obj, x, obj->startTime);
            // Every object that moves starts from where it is now.
            for (auto* sel : objects.getSelection())
                sel->dragStartTime = sel->startTime;
        }

    // Start lines, then end lines: selected objects first, then all.
    auto firstLine = [&](auto&& hit) -> TimelineObj*
    {
        for (bool selectedOnly : {true, false})
            for (auto* obj : list)
                if (!isCountIn(obj) && (!selectedOnly || obj->selected) && hit(obj))
                    return obj;
        return nullptr;
    };
    if (mouseMode == MouseMode::none)
        if (auto* obj = firstLine([x](TimelineObj* o) { return o->isOverStartLine(x); }))
        {
            objects.select(obj, false);
            obj->dragStartTime = obj->startTime;
            startObjectGesture(obj->duration > 0.0 ? MouseMode::resizeStart : MouseMode::move, obj,
                               x, obj->startTime);
        }
    if (mouseMode == MouseMode::none)
        if (auto* obj = firstLine([x](TimelineObj* o) { return o->isOverEndLine(x); }))
        {
            objects.select(obj, false);
            startObjectGesture(MouseMode::resizeEnd, obj, x, obj->startTime + obj->duration);
        }

    if (mouseMode == MouseMode::none)
    {
        setMouseCursor(juce::MouseCursor::CrosshairCursor);
        mouseMode = MouseMode::band;
        bandShown = true;
        band = {x, y, 0, 0};
        // The selection list goes with the flags, so that a reload before the
        // band is dragged does not bring back what was just cleared.
        if (!e.mods.isShiftDown())
            clearAllSelectedFlags();
        return;
    }

    // A cue taken in hand shows its bank and preset in the song editor's lists.
    if (currentObject != nullptr && currentObject->getType() == 2 && cueTakenInHand)
        cueTakenInHand(currentObject->bankName, currentObject->presetName);

    if (e.mods.isRightButtonDown())
    {
        // The grabbed object alone, in two seconds around the grabbed time.
        soloView = true;
        savedViewStart = viewStart;
        savedViewEnd = viewEnd;
        savedViewLength = viewLength;
        viewStart = originValue - 1.0;
        viewEnd = originValue + 1.0;
        viewLength = 2.0;
        calcAllLanes();
        // The pointer now stands on a new scale: deltas count from here.
        originX = x;
    }
}

// ---------------------------------------------------------------------------
// Drag

void WaveEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (mouseMode == MouseMode::none || !gestureStillValid())
        return;
    const int W = getWidth();
    if (W <= 0 || !(totalLength > 0.0))
        return;
    dragged = true;
    const int x = e.x;
    const double ratio = (double)((float)(x - originX) / (float)W);
    const double delta = ratio * viewLength;

    switch (mouseMode)
    {
    case MouseMode::overviewLeft:
        viewStart = juce::jlimit(0.0, std::max(0.0, viewEnd - minViewSeconds),
                                 (double)((float)x / (float)W) * totalLength);
        viewLength = viewEnd - viewStart;
        calcAllLanes();
        break;
    case MouseMode::overviewRight:
        viewEnd = juce::jlimit(std::min(totalLength, viewStart + minViewSeconds), totalLength,
                               (double)((float)x / (float)W) * totalLength);
        viewLength = viewEnd - viewStart;
        calcAllLanes();
        break;
    case MouseMode::overviewPan:
        viewStart = juce::jlimit(0.0, std::max(0.0, totalLength - viewLength),
                                 originValue + ratio * totalLength);
        viewEnd = viewStart + viewLength;
        break;
    case MouseMode::trimStart:
        // The trims never cross: what plays is never less than nothing.
        trimStart = juce::jlimit(0.0, std::max(0.0, totalLength - trimEnd), originValue + delta);
        break;
    case MouseMode::trimEnd:
        trimEnd = juce::jlimit(0.0, std::max(0.0, totalLength - trimStart),
                               totalLength - (originValue + delta));
        break;
    case MouseMode::playhead:
    {
        const double t = juce::jlimit(0.0, totalLength, originValue + delta);
        lastDragPlayheadTime = t;
        playheadTime = t;
        if (filePlayer != nullptr)
        {
            filePlayer->setCurrentTime(t);
            if (!locked)
            {
                // Without an output device the user hears of it once per gesture.
                if (!scrubChecked)
                {
                    scrubChecked = true;
                    scrubAllowed = filePlayer->isOutputDeviceValid();
                }
                if (scrubAllowed && !filePlayer->isPlaying())
                    filePlayer->play(0.0);
            }
        }
        break;
    }
    case MouseMode::move:
    case MouseMode::copy:
        if (mouseMode == MouseMode::copy && copies.empty())
            makeCopies();
        dragObjects(delta);
        calcAllLanes();
        break;
    case MouseMode::resizeStart:
    {
        auto& obj = *currentObject;
        const double end = originValue + originDuration;
        obj.startTime = originValue + delta;
        obj.duration = originDuration - delta;
        if (obj.duration < minObjectSeconds)
        {
            obj.startTime = end - minObjectSeconds;
            obj.duration = minObjectSeconds;
        }
        if (obj.startTime < 0.0)
        {
            // Stops at the start of the track; the end stays where it was.
            obj.startTime = 0.0;
            obj.duration = std::max(end, 0.0);
        }
        calcAllLanes();
        break;
    }
    case MouseMode::resizeEnd:
    {
        auto& obj = *currentObject;
        obj.duration = std::max(minObjectSeconds, delta + originValue - obj.startTime);
        if (obj.startTime + obj.duration > totalLength)
            obj.duration = std::max(0.0, totalLength - obj.startTime);
        calcAllLanes();
        break;
    }
    case MouseMode::fadeIn:
        currentObject->fadeInTime = std::max(0.0, delta + originValue - currentObject->startTime);
        break;
    case MouseMode::fadeOut:
        currentObject->fadeOutTime = std::max(0.0, delta + originValue - currentObject->startTime);
        break;
    case MouseMode::band:
    {
        if (!e.mods.isShiftDown())
            clearAllSelectedFlags();
        band.setSize(x - band.getX(), e.y - band.getY());
        const int bx = std::min(band.getX(), band.getRight());
        const int by = std::min(band.getY(), band.getBottom());
        const int bw = std::abs(band.getWidth()), bh = std::abs(band.getHeight());
        for (auto* obj : objects.getList())
            if (!isCountIn(obj) && obj->intersectsWith(bx, by, bw, bh))
            {
                objects.select(obj, true);
                obj->dragStartTime = obj->startTime;
            }
        break;
    }
    case MouseMode::none:
        break;
    }
    repaint();
}

void WaveEditor::dragObjects(double delta)
{
    const auto& moving = mouseMode == MouseMode::copy ? copies : objects.getSelection();
    for (auto* obj : moving)
        obj->startTime = juce::jlimit(0.0, totalLength, obj->dragStartTime + delta);
}

void WaveEditor::makeCopies()
{
    // The sources stay where they are; the copies (not yet stored) move and keep
    // the selection. Count-ins are made again from their memo.
    const auto sources = objects.getSelection();
    for (auto* source : sources)
    {
        TimelineObj* copy = nullptr;
        if (source->getType() == TimelineObj::cueKind)
        {
            copy = &objects.addCue(std::make_unique<TimelineCue>(
                source->lightShowId, 0, source->startTime, source->duration, source->fadeInTime,
                source->fadeOutTime, source->bankName, source->presetName));
        }
        else if (source->getType() == TimelineObj::memoKind)
        {
            auto* memo = static_cast<TimelineMemo*>(source);
            auto& added = objects.addMemo(
                std::make_unique<TimelineMemo>(
                    memo->lightShowId, 0, memo->startTime, memo->shortName, memo->memoText, 0,
                    memo->startMidiEventId, memo->endMidiEventId, memo->duration),
                tempo);
            added.countIn = memo->countIn;
            copy = &added;
        }
        if (copy == nullptr)
            continue;
        copy->isCopy = true;
        copy->valid = source->valid;
        copy->dragStartTime = source->dragStartTime;
        copy->selected = true;
        source->selected = false;
        copies.push_back(copy);
    }
}

// ---------------------------------------------------------------------------
// Mouse up

void WaveEditor::mouseUp(const juce::MouseEvent&)
{
    if (mouseMode == MouseMode::none || !gestureStillValid())
        return;
    finishGesture();
}

void WaveEditor::finishGesture()
{
    const auto mode = mouseMode;
    const bool wasDragged = dragged;
    auto* obj = currentObject;
    const auto made = copies;
    // The gesture is over before anything is stored: a box shown by a store or a
    // reload finds no gesture to cut short.
    endGestureState();

    switch (mode)
    {
    case MouseMode::trimStart:
    case MouseMode::trimEnd:
        if (wasDragged && lightShowId != -1)
        {
            LightShowModel(lightShowId)
                .setFloatField(mode == MouseMode::trimEnd ? "TrimEnd" : "TrimStart",
                               (double)(float)(mode == MouseMode::trimEnd ? trimEnd : trimStart),
                               dbRecordChanged);
            if (filePlayer != nullptr)
                filePlayer->setTrimTimes(trimStart, trimEnd);
        }
        break;
    case MouseMode::playhead:
        if (filePlayer != nullptr)
        {
            filePlayer->setCurrentTime(playheadTime);
            filePlayer->stop(0.0);
        }
        break;
    case MouseMode::move:
        if (wasDragged)
        {
            auto* db = VmDatabase::getInstance();
            const auto moved = objects.getSelection();
            db->startTransaction("Cue Move");
            for (auto* o : moved)
                o->saveToDb();
            db->endTransaction();
            refreshFromDb();
        }
        break;
    case MouseMode::copy:
        if (wasDragged)
        {
            auto* db = VmDatabase::getInstance();
            db->startTransaction("Object Copy");
            for (auto* o : made)
                o->saveToDb();
            db->endTransaction();
            // The stored copies are what a reload selects.
            objects.deselectAll();
            for (auto* o : made)
                objects.select(o, true);
            refreshFromDb();
        }
        break;
    case MouseMode::resizeStart:
    case MouseMode::resizeEnd:
    case MouseMode::fadeIn:
    case MouseMode::fadeOut:
        if (wasDragged && obj != nullptr)
        {
            obj->saveToDb();
            refreshFromDb();
        }
        break;
    default:
        break;
    }
    currentObject = nullptr;
    repaint();
}

// ---------------------------------------------------------------------------
// Pointer shapes

void WaveEditor::mouseMove(const juce::MouseEvent& e)
{
    // No button is down: a gesture still running lost its mouse-up.
    cutGestureShort();
    const int x = e.x, y = e.y, W = getWidth(), A = getWaveHeight();
    auto cursor = juce::MouseCursor::NormalCursor;
    auto near = [x](int at, int reach) { return at - reach < x && x < at + reach; };
    if (y > A)
    {
        const int left = overviewWindowX, right = overviewWindowX + overviewWindowWidth;
        if (near(left, edgeReach))
            cursor = juce::MouseCursor::LeftEdgeResizeCursor;
        else if (near(right, edgeReach))
            cursor = juce::MouseCursor::RightEdgeResizeCursor;
        else if (left < x && x < right)
            cursor = juce::MouseCursor::DraggingHandCursor;
    }
    else if (!locked && (near(trimStartX, markerReach) || near(trimEndX, markerReach)))
        cursor = juce::MouseCursor::LeftRightResizeCursor;
    else if (near(playheadX, markerReach))
        cursor = juce::MouseCursor::DraggingHandCursor;
    else if (!locked && W > 0)
    {
        const auto& list = objects.getList();
        auto any = [&](auto&& hit)
        {
            return std::any_of(list.begin(), list.end(),
                               [&](TimelineObj* o) { return !isCountIn(o) && hit(o); });
        };
        if (any([&](TimelineObj* o) { return o->isInFadeIn(x, y) || o->isInFadeOut(x, y); }))
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (any([&](TimelineObj* o) { return o->isOverEndLine(x); }) ||
                 any([&](TimelineObj* o) { return o->isInLabel(x, y) || o->isOverStartLine(x); }))
            cursor = juce::MouseCursor::DraggingHandCursor;
    }
    setMouseCursor(cursor);
}

// ---------------------------------------------------------------------------
// Double-click: a memo's dialog, or a seek

void WaveEditor::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The double-click's own mouse-down started a gesture that moved nothing.
    cutGestureShort();
    if (!(totalLength > 0.0) || e.y > getWaveHeight())
        return;

    TimelineObj* memo = nullptr;
    for (auto* obj : objects.getList())
        if (obj->getType() == TimelineObj::memoKind && obj->isInLabel(e.x, e.y))
        {
            memo = obj;
            break;
        }
    if (memo != nullptr)
    {
        if (!locked)
            editMemo(*static_cast<TimelineMemo*>(memo));
        return;
    }

    playheadTime = juce::jlimit(0.0, totalLength, xToTime(e.x));
    if (filePlayer != nullptr)
        filePlayer->setCurrentTime(playheadTime);
    repaint();
}

bool WaveEditor::editMemo(const TimelineMemo& memo)
{
    // The dialog is modal and anything may reload meanwhile: only the id is kept.
    const int memoId = memo.rowId;
    if (memoId <= 0)
        return false;
    MidiEventSelector selector(memo.countIn, memo.startMidiEventId, memo.endMidiEventId);
    DialogForm form;
    form.add(DialogField::textLine("Name", {}, memo.shortName));
    form.add(DialogField::textBlockOf("Memo", memo.memoText, 500, 150));
    selector.addToForm(form, this);
    if (!Dialogs::askForm({}, "Edit the memo:", form, this))
        return false;
    selector.readFromForm(form);

    auto* db = VmDatabase::getInstance();
    ShowMemoModel model(memoId);
    db->startTransaction("Edit Memo");
    model.setStringField("ShortName", form.getText("Name"), dbRecordChanged);
    model.setStringField("Memo", form.getText("Memo"), dbRecordChanged);
    model.setIntField("CountIn", juce::jmax(0, selector.countIn), dbRecordChanged);
    // A chunk deleted since it was chosen is stored as none.
    model.setChunk("StartMidiEventID", MidiEventSelector::chunkToStore(selector.startMidiEventId));
    model.setChunk("EndMidiEventID", MidiEventSelector::chunkToStore(selector.endMidiEventId));
    db->endTransaction();
    refreshFromDb();
    return true;
}

// ---------------------------------------------------------------------------
// Presets dragged from the song editor

bool WaveEditor::isInterestedInDragSource(const SourceDetails& details)
{
    // Only an editable lightshow takes presets.
    if (details.description.toString() != presetDragDescription || locked || lightShowId == -1)
        return false;
    dropLineShown = true;
    repaint();
    return true;
}

void WaveEditor::itemDragMove(const SourceDetails& details)
{
    const auto p = details.localPosition;
    bool onBody = false;
    for (auto* obj : objects.getList())
    {
        obj->selected = !isCountIn(obj) && obj->isInLabel(p.x, p.y);
        onBody = onBody || obj->selected;
    }
    dropLineShown = !onBody;
    if (!onBody)
        dropLineX = p.x;
    repaint();
}

void WaveEditor::itemDragExit(const SourceDetails&)
{
    dropLineShown = false;
    // The selection the drag passed over comes back.
    flagsFromSelection();
    repaint();
}

void WaveEditor::itemDropped(const SourceDetails& details)
{
    dropLineShown = false;
    repaint();
    const auto p = details.localPosition;
    if (bodyAt(p.x, p.y) != nullptr)
    {
        // The objects under the pointer are the selection from now on.
        juce::String bank, preset;
        bool hasOff = false;
        presetSelection(bank, preset, hasOff);
        selectionFromFlags();
        if (bank.isNotEmpty() && preset.isNotEmpty())
            changeSelectedPreset(bank, preset, hasOff);
        return;
    }
    flagsFromSelection();
    dropCue(p.x, p.y);
}

void WaveEditor::dropCue(int x, int)
{
    dropLineX = x;
    if (lightShowId == -1 || !(totalLength > 0.0))
        return;
    juce::String bank, preset;
    bool hasOff = false;
    presetSelection(bank, preset, hasOff);
    if (bank.isEmpty() || preset.isEmpty())
        return;
    const double at = juce::jlimit(0.0, totalLength, xToTime(x));
    LightShowModel(lightShowId)
        .addCue(bank, preset, at, hasOff ? droppedCueSeconds : 0.0, 0.0, 0.0);
    refreshFromDb();
}

void WaveEditor::changeSelectedPreset(const juce::String& bank, const juce::String& preset,
                                      bool hasOff)
{
    std::vector<TimelineObj*> changed;
    for (auto* obj : objects.getList())
        if (obj->selected && obj->getType() == TimelineObj::cueKind)
            changed.push_back(obj);
    if (changed.empty())
        return;
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Change Preset");
    for (auto* obj : changed)
    {
        auto& cue = *static_cast<TimelineCue*>(obj);
        cue.bankName = bank;
        cue.presetName = preset;
        if (hasOff && cue.duration <= 0.0)
            cue.duration = droppedCueSeconds;
        // A timed cue ends on its bank's "Off": without one it cannot be played.
        cue.valid = hasOff || !cue.isTimed();
        cue.saveToDb();
    }
    db->endTransaction();
    calcAllLanes();
    repaint();
}
