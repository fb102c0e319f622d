#pragma once

#include "look/ColouredBox.h"
#include "show/TimeFormat.h"

#include <functional>
#include <memory>
#include <vector>

class FilePlayerProcessor;
class LightshowObj;
class SetTimeRuler;

// The stage view of one show: its songs stacked as tiles from top to bottom,
// each as tall as it plays, a time ruler at the left and an overview strip at
// the right. It loads the highlighted song into the file player and the
// lightshow timeline, and at the end of a song loads the next one (and starts
// it when the song that ended says so). While the loaded song has auto-start,
// the song after it waits queued in the file player, which carries on with it
// at the end without a gap; the timeline then only follows (marks, memo,
// lightshow) without touching the audio.
//
// The loaded and the scheduled song are kept by their show element's id, not by
// their place, so that adding, deleting and reordering songs, Undo and Redo
// never make the show replay, skip or reload a song.
class SetTimeline : public ColouredBox,
                    public juce::DragAndDropTarget,
                    public juce::DragAndDropContainer,
                    public juce::KeyListener,
                    public juce::ChangeListener
{
public:
    SetTimeline();
    ~SetTimeline() override;

    void loadSet(int showId);
    int getSetId() const { return setId; }
    void refreshFromDb(bool resetView);
    void loadSong(int index, bool force, bool autoPlay);
    void highlightNextSong(bool load);
    void highlightPreviousSong(bool load);
    void deleteSetElement();
    void changePlayOrder(int from, int to);
    void repositionSongs();
    void saveAllToDb();
    void disablePlayback();

    // Selecting the show again while its song plays: the show takes the song
    // back as it is, without stopping it. False when this does not apply.
    bool resumeIfPlaying(int showId);

    int getNumSongs() const { return (int)songs.size(); }
    LightshowObj* getSong(int index) const;
    int indexOfElement(int setElementId) const;
    // The loaded song's index, or -1 when none is loaded or playback is disabled.
    int getCurrentSong() const;
    int getCurrentElementId() const { return currentElementId; }
    int getPendingElementId() const { return pendingElementId; }
    // The song queued in the file player to follow the loaded one; -1 for none.
    int getQueuedElementId() const { return queuedElementId; }

    juce::String getTotalLength() const;
    juce::String getEstimatedFinishTime() const;
    double getTotalSeconds() const { return totalLength; }
    double getShowTime() const { return showTime; }
    double getViewStart() const { return viewStart; }
    double getViewEnd() const { return viewEnd; }
    SetTimeRuler& getRuler() const { return *ruler; }

    void setTimeOfDaySource(TimeOfDaySource source) { timeOfDay = std::move(source); }
    // Where a drop finds the track the user dragged (the track tree's selection).
    void setSelectedTrackSource(std::function<int()> source) { selectedTrack = std::move(source); }

    // juce::Component
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // juce::KeyListener
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    // juce::ChangeListener (the file player)
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    int getDropIndex() const { return dropIndex; }

private:
    int stripWidth() const;
    double songStart(int index) const; // the play lengths of the songs before it
    juce::Rectangle<int> boundsFor(int index) const;
    void setRulerRange();
    void scheduleHighlighted();
    void loadPendingSong();
    void songEnded();
    void songHandedOver();
    // Marks, memo, lightshow and show time for the song at index; the audio is
    // loaded unless the file player already plays it.
    void takeSong(int index, bool autoPlay, bool audioPlaying);
    // Queues in the file player the song that follows the loaded one by
    // itself, or clears the queue when none does.
    void updateQueue();
    void clearQueue();
    void tick();
    void updateShowTime();
    void followPlayPosition();
    void clampView();
    void saveOrder();
    void chooseLightShowToAdd(int showId, int position, int trackId);
    int thumbZone(int y) const; // 1 top edge, 2 bottom edge, 3 inside, 0 none
    bool inOverview(int x) const;

    int setId = -1;
    std::vector<std::unique_ptr<LightshowObj>> songs;
    std::unique_ptr<SetTimeRuler> ruler;
    // The file player this timeline listens to; it may go before the timeline.
    FilePlayerProcessor* listenedPlayer = nullptr;

    // The song in the file player, by element id; -1 for none.
    int currentElementId = -1;
    // End-of-song reports advance the show only while this is set.
    bool playbackEnabled = false;
    // The loaded song was deleted: the place it had, so the show goes on with
    // the song that took it.
    int currentMissingAt = -1;
    bool currentAutoStart = false;
    // The loaded song has played since it was loaded; an end report before that
    // is a late repeat for the song before.
    bool playedSinceLoad = false;
    // The song to load once the file player has stopped; -1 for none.
    int pendingElementId = -1;
    // What the file player holds queued; -1 for nothing.
    int queuedElementId = -1;
    juce::String queuedPath;
    double queuedTrimStart = 0.0, queuedTrimEnd = 0.0;

    double viewStart = 0.0, viewEnd = 600.0, totalLength = 600.0, viewSpan = 600.0;
    double showTime = 0.0;
    int thumbTop = 0, thumbHeight = 0;
    int rulerWidth = 0;
    int dragMode = 0;
    int dragIndex = -1;
    bool dragMoved = false;
    double dragViewStart = 0.0;
    int dragStartY = 0;
    bool dropping = false;
    int dropY = 0;
    int dropIndex = 0;

    TimeOfDaySource timeOfDay = localTimeOfDay;
    std::function<int()> selectedTrack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetTimeline)
};
