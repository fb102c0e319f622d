#pragma once

#include "editor/HeardTimeEstimator.h"
#include "editor/TimelineObjects.h"
#include "editor/WaveformCache.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>

class FilePlayerProcessor;
class StopConfirm;

// One lightshow over its track's waveform: the waveform in the top 80 % of the
// height, the cues, memos and count-ins over it, the trims and the playhead,
// and below an overview strip of the whole track with the visible part framed.
// It loads the lightshow from the library and rebuilds its objects after every
// stored change, checks the cues against the lighting controller, follows the
// playback with its 20 ms timer and fires what the heard audio passes.
//
// The display lives in WaveEditor.cpp, the mouse gestures in WaveEditorMouse.cpp
// and the playback follower in WaveEditorFollower.cpp.
class WaveEditor : public juce::Component,
                   public juce::ChangeListener,
                   public juce::Timer,
                   public juce::DragAndDropTarget
{
public:
    // Seconds a view shows when a track is opened (longer in summary display),
    // and the shortest a zoom may make it.
    static constexpr double defaultViewSeconds = 30.0, summaryViewSeconds = 90.0;
    static constexpr double minViewSeconds = 1.0;

    explicit WaveEditor(int lightShowId = -1);
    ~WaveEditor() override;

    // Rebuilds every object from the library: the lightshow's trims, its cues
    // (checked against the controller) and its memos with their count-ins. The
    // selection survives by record id; the follower replays from the start.
    void refreshFromDb();
    // Pixel geometry of every object for the view, then the cue lanes.
    void calcAllLanes();
    // Shows this audio file's waveform (an empty path shows none).
    void setFile(const juce::String& path);
    // Switches the lighting controller to its show of that name (empty: the
    // default show) unless it is there already; an unknown name changes nothing.
    void loadGlimraShow(const juce::String& showName);
    // Shows or removes the stop box over the editor.
    void shopStopConfirm(bool show, const juce::String& text);
    bool isStopConfirmShown() const { return stopBox != nullptr; }
    juce::String getStopConfirmText() const;

    // The lightshow shown; -1 for none. A new one is checked again against the
    // controller (its warning may show once).
    void setLightShowId(int id);
    int getLightShowId() const { return lightShowId; }

    bool isLocked() const { return locked; }
    void setLocked(bool lock);
    bool isSummary() const { return summary; }
    void setSummary(bool on) { summary = on; }
    bool isFollowing() const { return following; }
    void setFollowing(bool on) { following = on; }
    float getTempo() const { return tempo; }
    void setTempo(float bpm);

    double getPlayheadTime() const { return playheadTime; }
    bool isDraggingPlayhead() const { return draggingPlayhead; }
    double getTotalLength() const { return totalLength; }
    double getTrimStart() const { return trimStart; }
    double getTrimEnd() const { return trimEnd; }
    double getViewStart() const { return viewStart; }
    double getViewEnd() const { return viewEnd; }
    double getViewLength() const { return viewLength; }
    const juce::String& getFilePath() const { return filePath; }
    const juce::AudioThumbnail& getThumbnail() const { return thumbnail; }
    // Shows [start, start + length], kept inside the track and above the shortest view.
    void setView(double start, double length);

    // The areas: waveform from y 0 to getWaveHeight(), the overview strip below.
    int getWaveHeight() const { return getHeight() * 80 / 100; }
    int getOverviewHeight() const { return getHeight() / 5; }
    // Waveform area: time to pixel and back. A view without length maps to 0.
    int timeToX(double seconds) const;
    double xToTime(int x) const;
    // Overview strip: time to pixel over the whole track.
    int timeToOverviewX(double seconds) const;

    TimelineObjects& getObjects() { return objects; }
    const TimelineObjects& getObjects() const { return objects; }

    // The follower's state: the end of the stretch the last tick handled, -1
    // after a reload so that the next tick replays from the start.
    double getLastFollowTime() const { return lastFollowTime; }
    // One tick of the follower at this heard time (the timer passes the player's).
    void followTo(double heardTime);
    // What is being heard of the player's track now, in seconds (may be < 0).
    static double heardTime(const FilePlayerProcessor& player);

    // juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Mouse gestures (WaveEditorMouse.cpp).
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    // juce::Timer: the playback follower (WaveEditorFollower.cpp).
    void timerCallback() override;

    // juce::ChangeListener: the thumbnail's progress and the file player's moves.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // juce::DragAndDropTarget: presets dragged from the song editor (WaveEditorMouse.cpp).
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    // The controller's banks of the current show with their presets, read once per reload.
    using ControllerPresets = std::map<juce::String, std::set<juce::String>>;
    static ControllerPresets readControllerPresets();
    // Marks cues the controller cannot play; returns the problems, one "\n"-led line each.
    juce::String checkCues(const ControllerPresets& presets);
    void loadCues();
    void loadMemos();
    void playerChanged();
    void listenToPlayer();
    // Takes the heard time from the player unless the playhead is being dragged.
    void updatePlayheadFromPlayer();
    void followPlayhead();
    void drawOverview(juce::Graphics& g, int width, int waveHeight, int stripHeight);
    // The waveform of [start, end] in one bar per pixel column and channel.
    void drawWaveform(juce::Graphics& g, juce::Rectangle<int> area, double start, double end,
                      juce::Colour colour) const;
    // The strip's waveform and marks change rarely: drawn into a picture that is
    // made again only when they change.
    juce::int64 overviewKey(int width, int stripHeight) const;
    void drawOverviewContent(juce::Graphics& g, int width, int waveHeight, int stripHeight,
                             int height);
    juce::Image overviewImage;
    juce::int64 overviewImageKey = 0;
    void layOutStopBox();

    WaveformCache thumbnailCache{5};
    juce::AudioThumbnail thumbnail;
    juce::String filePath;
    bool thumbnailNeedsSaving = true;

    double viewStart = 0.0, viewEnd = 0.0, viewLength = 0.0;
    double totalLength = 0.0;
    int overviewWindowX = 0, overviewWindowWidth = 0;

    TimelineObjects objects;

    bool locked = true;
    bool summary = false;
    bool following = true;
    float tempo = 120.0f;
    double playheadTime = 0.0;
    int playheadX = 0;
    double trimStart = 0.0, trimEnd = 0.0;
    int trimStartX = 0, trimEndX = 0;
    int lightShowId = -1;

    // The warning about cues the controller cannot play shows once per loaded
    // lightshow, and never in summary display (a song that starts by itself
    // must not wait for a box).
    bool cueWarningPending = true;
    bool constructed = false;

    juce::ChangeBroadcaster* listenedPlayer = nullptr;
    std::unique_ptr<StopConfirm> stopBox;

    // ---- Playback follower (WaveEditorFollower.cpp) ----
    double lastFollowTime = -1.0;
    // The first tick after a reset takes its stretch closed at both ends, later
    // ones half-open, so that an event on a tick boundary fires once.
    bool followFromReset = true;
    // The playhead time the previous tick saw during a playhead drag.
    double savedDragTime = -1.0;
    HeardTimeEstimator heardEstimator;
    double lastSeenPosition = 0.0; // the player's position at the previous tick
    struct FollowEvent
    {
        enum What
        {
            start,
            end
        };
        double time;
        TimelineObj* obj;
        What what;
    };
    std::vector<FollowEvent> followEvents; // kept to spare the tick an allocation
    // Counts reloads: a reload while the follower fires ends that tick's work.
    int reloadCount = 0;

    // ---- Mouse gesture state (WaveEditorMouse.cpp) ----
    // Every pointer here is cleared by refreshFromDb before the objects go.
public:
    // Adds a cue of the song editor's chosen bank and preset at x: 4 s long when
    // the bank can be switched off, else an instant cue.
    void dropCue(int x, int y);
    // Gives every selected cue this bank and preset as one undo step; an instant
    // cue becomes 4 s long when the bank has "Off", and a timed cue in a bank
    // without "Off" is marked invalid.
    void changeSelectedPreset(const juce::String& bank, const juce::String& preset, bool hasOff);
    // Where dropped presets come from: the song editor's chosen bank and preset
    // (empty when none) and whether that bank has "Off". Tests put a stand-in here.
    static std::function<void(juce::String& bank, juce::String& preset, bool& hasOff)>
        presetSelection;
    // Where a cue taken in hand shows its bank and preset: the song editor's
    // lists while that page is shown. Tests put a recorder in its place.
    static std::function<void(const juce::String& bank, const juce::String& preset)> cueTakenInHand;
    static constexpr const char* presetDragDescription = "GLIMRA Preset";

    enum class MouseMode
    {
        none,
        overviewLeft,
        overviewRight,
        overviewPan,
        trimStart,
        trimEnd,
        playhead,
        fadeIn,
        fadeOut,
        move,
        copy,
        resizeStart,
        resizeEnd,
        band
    };
    MouseMode getMouseMode() const { return mouseMode; }
    bool isSoloView() const { return soloView; }
    // Ends a running gesture without storing it (a reload, a box, the editor
    // hidden or the window losing focus came in between): objects moved in
    // memory go back to what is stored, the scrub stops, the view comes back.
    void cutGestureShort();
    // The keyboard focus went to this component (null: nowhere); a gesture ends
    // when it left the editor's window.
    void focusMovedTo(juce::Component* focused);

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    MouseMode mouseMode = MouseMode::none;
    // The playhead is being dragged: paint keeps playheadTime, the follower
    // stops the scrub when the pointer holds still.
    bool draggingPlayhead = false;
    double lastDragPlayheadTime = 0.0;
    // Cleared by refreshFromDb before the objects go: an object gesture that
    // finds it null was cut short by a reload.
    TimelineObj* currentObject = nullptr;
    bool soloView = false;
    double savedViewStart = 0.0, savedViewEnd = 0.0, savedViewLength = 0.0;
    bool dropLineShown = false;
    int dropLineX = 0;
    bool bandShown = false;
    juce::Rectangle<int> band;
    int originX = 0;
    double originValue = 0.0, originDuration = 0.0;
    bool dragged = false;
    // What the gesture started on: another lightshow or track since cuts it short.
    int gestureLightShowId = -1;
    juce::String gestureFilePath;
    bool scrubChecked = false, scrubAllowed = false;
    // Copies made by the running copy drag; owned by the object list.
    std::vector<TimelineObj*> copies;
    // Watches the keyboard focus while a gesture runs.
    std::unique_ptr<juce::FocusChangeListener> focusWatch;

    bool gestureHoldsObjects() const;
    // False, after cutting the gesture short, when what it worked on has gone.
    bool gestureStillValid();
    void startObjectGesture(MouseMode mode, TimelineObj* obj, int x, double value);
    void mouseDownOnObjects(const juce::MouseEvent& e);
    // The memo dialog; true when the memo was changed.
    bool editMemo(const TimelineMemo& memo);
    void dragObjects(double delta);
    void makeCopies();
    void finishGesture();
    void endGestureState();
    void clearAllSelectedFlags();
    void flagsFromSelection();
    void selectionFromFlags();
    TimelineObj* bodyAt(int x, int y) const;
    // ---- end of mouse gesture state ----

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveEditor)
};
