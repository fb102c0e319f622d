/*
 * Shows a set as a vertical stack of song tiles sized by play length, with the time ruler on the
 * left and an overview strip with a view thumb on the right, and runs the set's playback through
 * the global file player. Tiles are rebuilt from the database by refreshFromDb, so the loaded,
 * pending and queued songs are held as element ids and found again by indexOfElement after each
 * rebuild. The player's change reports drive the running order: a tick moves the position and show
 * time, the end of a song loads the next, and a hand-over adopts the song the player had queued.
 * After anything that changes the songs or the current one, updateShowTime and updateQueue run so
 * the show time and the queued next song follow. The visible range, viewStart to viewEnd with
 * viewSpan, is changed by keys, wheel, thumb drags and playback, and clampView is applied before
 * the ruler and tiles are laid out again.
 */
#include "show/SetTimeline.h"

#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "data/VmDatabase.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "library/LibraryPanel.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "show/LightshowObj.h"
#include "show/SetPlayer.h"
#include "show/SetTimeRuler.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double longestOpeningView = 1800.0; // a long show opens on its first half hour
// The smallest view span in seconds; clampView keeps every view at least this long.
constexpr double shortestView = 10.0;

juce::Font smallFont()
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)smallFontSz,
                      juce::Font::plain);
}

// Pauses the data store's notifications for a scope, so that the tiles are not
// rebuilt under code that is using them; a pause already in force stays.
class ScopedNotificationPause
{
public:
    ScopedNotificationPause() : wasPaused(VmDatabase::getInstance()->isPaused())
    {
        VmDatabase::getInstance()->pause(true);
    }
    ~ScopedNotificationPause()
    {
        if (!wasPaused)
            VmDatabase::getInstance()->pause(false);
    }

private:
    // Taken at construction, so an inner pause that ends leaves an outer one in force.
    bool wasPaused;
};
} // namespace

SetTimeline::SetTimeline() : ColouredBox("SetTimeline", juce::Colour(glimraBlueColour))
{
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    addKeyListener(this);
    // The player listened to is remembered so the destructor and updateQueue can tell when the
    // global filePlayer has since changed or gone.
    if (filePlayer != nullptr)
    {
        filePlayer->addChangeListener(this);
        listenedPlayer = filePlayer;
    }
    // By default a dropped track is whatever the library has selected, or 0 when there is no
    // library.
    selectedTrack = [] { return library != nullptr ? library->getIdOfSelectedTrack() : 0; };
    ruler = std::make_unique<SetTimeRuler>();
    addAndMakeVisible(*ruler);
    ruler->setRange(viewStart, viewEnd);
    // Wide enough for the widest time label plus a small margin.
    rulerWidth = smallFont().getStringWidth("88:88:88") + 6;
    resized();
}

SetTimeline::~SetTimeline()
{
    // Only while the player we listen to is still there: the graph may have gone first.
    if (listenedPlayer != nullptr && filePlayer == listenedPlayer)
    {
        clearQueue();
        filePlayer->removeChangeListener(this);
    }
    listenedPlayer = nullptr;
    removeKeyListener(this);
    // The animator holds pointers to tiles that are about to be destroyed.
    for (auto& s : songs)
        juce::Desktop::getInstance().getAnimator().cancelAnimation(s.get(), false);
}

LightshowObj* SetTimeline::getSong(int index) const
{
    // Out-of-range indices, -1 included, give null, so callers pass indexOfElement results
    // straight in.
    return index >= 0 && index < (int)songs.size() ? songs[(size_t)index].get() : nullptr;
}

int SetTimeline::indexOfElement(int setElementId) const
{
    if (setElementId < 0)
        return -1;
    for (size_t i = 0; i < songs.size(); ++i)
        if (songs[i]->setElementId == setElementId)
            return (int)i;
    return -1;
}

int SetTimeline::getCurrentSong() const
{
    // While playback is disabled no song counts as current, though currentElementId is kept for
    // resumeIfPlaying.
    return playbackEnabled ? indexOfElement(currentElementId) : -1;
}

// ---------------------------------------------------------------------------
// Loading

void SetTimeline::loadSet(int showId)
{
    // Every id from the previous show is dropped before the rebuild, so none of its state reaches
    // the new tiles.
    setId = showId;
    currentElementId = -1;
    currentMissingAt = -1;
    pendingElementId = -1;
    playbackEnabled = false;
    refreshFromDb(true);
    if (!songs.empty())
    {
        // Forced, so the first song loads whatever its tile says, and without autoplay.
        loadSong(0, true, false);
        // Set again because loadSong clears every highlight and can return before takeSong sets
        // one.
        if (auto* first = getSong(0))
            first->highlighted = true;
    }
    repaint();
}

bool SetTimeline::resumeIfPlaying(int showId)
{
    // Only the same show, still playing in the player, can be resumed; false tells the caller to
    // load it from the start.
    if (showId != setId || setId == -1 || filePlayer == nullptr || !filePlayer->isPlaying())
        return false;
    refreshFromDb(false);
    const int index = indexOfElement(currentElementId);
    // The song that was playing may have been deleted from the show meanwhile.
    if (index < 0)
        return false;
    // The lightshow timeline may have been given another song meanwhile.
    if (timeline != nullptr && timeline->getLightShowID() != songs[(size_t)index]->lightShowId)
        return false;
    // Playback is disabled while the page is hidden; enabling it lets ticks and the song's end act
    // on this show again.
    playbackEnabled = true;
    playedSinceLoad = true;
    updateQueue();
    repaint();
    return true;
}

void SetTimeline::refreshFromDb(bool resetView)
{
    // Marks are kept by element id across the rebuild.
    juce::Array<int> highlightedIds;
    // Taken before the rebuild, while the id still leads to the old tile.
    const int oldCurrentIndex = indexOfElement(currentElementId);
    for (auto& s : songs)
    {
        if (s->highlighted)
            highlightedIds.add(s->setElementId);
        juce::Desktop::getInstance().getAnimator().cancelAnimation(s.get(), false);
    }
    // The old tiles live until the function returns, so the current one's playing state can be
    // copied to its replacement.
    const auto oldSongs = std::move(songs);
    songs.clear();

    if (setId != -1)
    {
        const auto elements = SetModel(setId).getSetElements();
        for (auto& element : elements)
        {
            auto tile = std::make_unique<LightshowObj>(setId, element.getRecordId(),
                                                       element.getIntField("LightShowID"),
                                                       element.getStringField("Note"));
            // Renumbered, so that gaps left by deletes never confuse reordering.
            tile->playOrder = (float)songs.size();
            tile->highlighted = highlightedIds.contains(tile->setElementId);
            addAndMakeVisible(*tile);
            songs.push_back(std::move(tile));
        }
    }

    const int current = indexOfElement(currentElementId);
    if (auto* tile = getSong(current))
    {
        currentMissingAt = -1;
        currentAutoStart = tile->autoStart;
        // A current song without an old tile counts as loaded only while playback is on and its
        // load did not fail; with an old tile its state is taken over whole.
        tile->loaded = playbackEnabled && !tile->loadFailed;
        if (auto* old = oldCurrentIndex >= 0 ? oldSongs[(size_t)oldCurrentIndex].get() : nullptr)
        {
            tile->loaded = old->loaded;
            tile->loadFailed = old->loadFailed;
            tile->playing = old->playing;
            tile->position = old->position;
        }
    }
    else if (currentElementId != -1 && oldCurrentIndex >= 0)
    {
        // The current song is gone: its old index is kept so songEnded goes on with the song that
        // moved into its place.
        currentMissingAt = oldCurrentIndex;
    }

    totalLength = 0.0;
    for (auto& s : songs)
        totalLength += s->getPlayLength();
    // Songs added or removed before the loaded one move it in the show.
    updateShowTime();

    // A new show, or any show under half an hour, is viewed whole: 240 s of songs gives a view of
    // 0 to 240 s, 5 s gives 0 to 10 s, and a two-hour show with resetView opens on 0 to 1800 s.
    if (resetView || totalLength < longestOpeningView)
    {
        viewStart = 0.0;
        viewEnd = viewSpan = juce::jmax(shortestView, juce::jmin(totalLength, longestOpeningView));
    }
    clampView();
    setRulerRange();
    resized();
    repaint();
    // Songs added, removed, moved or switched may change what follows.
    updateQueue();
}

void SetTimeline::loadSong(int index, bool force, bool autoPlay)
{
    auto* tile = getSong(index);
    if (tile == nullptr)
        return;
    // Unforced, a request for the song that is already current and loaded does nothing.
    if (!force && playbackEnabled && tile->setElementId == currentElementId && tile->loaded)
        return;

    // Cleared before the file check, so a load that gives up leaves no tile marked.
    for (auto& s : songs)
        s->loaded = s->playing = s->highlighted = false;

    {
        // Notifications stay paused through the file check and the load, so a database report
        // cannot rebuild the tiles in between.
        ScopedNotificationPause pause;
        if (!tile->fileFound)
        {
            const int elementId = tile->setElementId;
            if (!AudioFileModel(tile->audioFileId).checkFileExists())
            {
                // The display is reset below; nothing of this timeline is touched after.
                if (mainWindow != nullptr)
                    mainWindow->resetDisplay(true);
                return;
            }
            // The rebuild replaces every tile, so the song is found again by its element id and
            // the old pointer is not used.
            refreshFromDb(false);
            index = indexOfElement(elementId);
            tile = getSong(index);
            if (tile == nullptr)
                return;
        }
        takeSong(index, autoPlay, false);
    }
}

// With audioPlaying the player already plays this song after a hand-over, so its file is neither
// loaded nor trimmed again.
void SetTimeline::takeSong(int index, bool autoPlay, bool audioPlaying)
{
    auto* tile = getSong(index);
    if (tile == nullptr)
        return;
    ScopedNotificationPause pause;
    for (auto& s : songs)
        s->loaded = s->playing = s->highlighted = false;

    tile->loaded = true;
    tile->highlighted = true;
    tile->loadFailed = false;
    tile->playing = false;
    // The song starts at its trim-in point.
    tile->position = tile->trimStart;
    currentElementId = tile->setElementId;
    currentMissingAt = -1;
    currentAutoStart = tile->autoStart;
    playbackEnabled = true;
    // False until the player reports playing, so songEnded ignores an end report that comes before
    // this song has played.
    playedSinceLoad = false;

    const auto memo = tile->trackFolder + "\n" + tile->trackName;
    if (timeline != nullptr)
    {
        timeline->loadAudioFile(tile->audioFileId);
        // After a seamless hand-over the next song already plays.
        timeline->loadLightShow(tile->lightShowId, !audioPlaying);
    }

    // Loading a file empties the player's queue.
    if (!audioPlaying)
        queuedElementId = -1;
    const bool audioLoaded =
        audioPlaying || (filePlayer != nullptr && filePlayer->loadFile(tile->fullPath));
    if (audioLoaded)
    {
        // After a hand-over the queued file already carries the trims it was queued with.
        if (!audioPlaying)
            filePlayer->setTrimTimes(tile->trimStart, tile->trimEnd);
        if (setPlayer != nullptr)
            setPlayer->setMemoLbl(memo);
    }
    else
    {
        // Never left playing the song before while this one is shown.
        if (filePlayer != nullptr)
            filePlayer->loadFile({});
        tile->loaded = false;
        tile->loadFailed = true;
        if (setPlayer != nullptr)
            setPlayer->setMemoLbl(memo + "\n(audio could not be loaded)");
    }

    // The show time restarts at the song's start in the running order.
    showTime = songStart(index);
    repaint();

    if (audioPlaying)
        playedSinceLoad = true;
    else if (autoPlay && audioLoaded && filePlayer->play(0.0))
        playedSinceLoad = true;
    updateQueue();
}

// ---------------------------------------------------------------------------
// Highlighting and scheduling

void SetTimeline::highlightNextSong(bool load)
{
    const int n = (int)songs.size();
    if (n == 0)
        return;
    // Starts at the last song, so with nothing highlighted the last one is chosen; otherwise it is
    // the one after the last highlighted song. Example: 4 songs with index 1 highlighted gives k =
    // 2; with only the last highlighted it stays.
    int k = n - 1;
    for (int i = 0; i < n - 1; ++i)
        if (songs[(size_t)i]->highlighted)
        {
            songs[(size_t)i]->highlighted = false;
            k = i + 1;
        }
    songs[(size_t)k]->highlighted = true;

    const double e = songStart(k) + songs[(size_t)k]->getPlayLength();
    // The view scrolls down only as far as the song's end and keeps its span.
    if (e > viewEnd)
        viewEnd = e;
    viewStart = viewEnd - viewSpan;
    clampView();
    setRulerRange();
    resized();
    repaint();
    if (load)
        scheduleHighlighted();
}

void SetTimeline::highlightPreviousSong(bool load)
{
    const int n = (int)songs.size();
    if (n == 0)
        return;
    // With nothing highlighted the first song is chosen.
    int k = 0;
    for (int i = 1; i < n; ++i)
        if (songs[(size_t)i]->highlighted)
        {
            songs[(size_t)i]->highlighted = false;
            k = i - 1;
        }
    songs[(size_t)k]->highlighted = true;

    const double b = songStart(k);
    // The view scrolls up only as far as the song's start and keeps its span.
    if (b < viewStart)
        viewStart = b;
    viewEnd = viewSpan + viewStart;
    clampView();
    setRulerRange();
    resized();
    repaint();
    if (load)
        scheduleHighlighted();
}

// Each highlighted song that is not already the loaded current one becomes pending; with several
// highlighted, the last in the list wins.
void SetTimeline::scheduleHighlighted()
{
    for (auto& s : songs)
    {
        if (!s->highlighted ||
            (playbackEnabled && s->setElementId == currentElementId && s->loaded))
            continue;
        pendingElementId = s->setElementId;
        // Nothing follows the song that is fading out.
        updateQueue();
        // The song loads when the player reports the stop (after the fade).
        if (filePlayer != nullptr)
            filePlayer->stop(fadeTime);
    }
}

void SetTimeline::loadPendingSong()
{
    // Cleared first: the song is loaded once, whatever reports follow.
    const int index = indexOfElement(pendingElementId);
    pendingElementId = -1;
    if (index >= 0)
        loadSong(index, false, false);
}

// ---------------------------------------------------------------------------
// The file player's reports

void SetTimeline::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (filePlayer == nullptr || source != filePlayer)
        return;
    if (mainWindow != nullptr && mainWindow->isWindowClosing())
        return;

    const int reason = filePlayer->getChangeReason();
    const bool playing = filePlayer->isPlaying();
    // Any playing report marks the loaded song as played, which songEnded requires.
    if (playing && playbackEnabled)
        playedSinceLoad = true;

    // An end report goes through songEnded, which itself loads a pending song first.
    if (reason == playerHandedOver)
    {
        songHandedOver();
        return;
    }
    if (reason == playerReachedEnd)
    {
        songEnded();
        return;
    }
    // Any report of a stopped player will do: a stop is often overwritten before
    // it is delivered (Escape stops and then rewinds), and the scheduled song
    // must not wait for a report that never comes.
    if (pendingElementId != -1 && !playing)
    {
        loadPendingSong();
        return;
    }
    if (reason == playerTick)
        tick();
}

void SetTimeline::songEnded()
{
    if (!playbackEnabled || songs.empty() || !playedSinceLoad)
        return;
    // A song the user chose during the fade comes before the running order.
    if (pendingElementId != -1)
    {
        loadPendingSong();
        return;
    }
    const int current = indexOfElement(currentElementId);
    // Starts from the switch remembered at load, which is all there is when the current song has
    // been deleted.
    bool autoStart = currentAutoStart;
    int next;
    if (current >= 0)
    {
        autoStart = songs[(size_t)current]->autoStart;
        next = current + 1;
    }
    else if (currentMissingAt >= 0)
    {
        next = currentMissingAt; // the song that took the deleted one's place
    }
    else
    {
        return;
    }
    // The show wraps round: after the last of 3 songs, next is 3 and becomes 0; with
    // currentMissingAt 2 in a show that now has 2 songs it also goes back to 0.
    if (next >= (int)songs.size())
        next = 0;
    // A song stopped with a fade ended before its fade did: the next one is
    // loaded, but the performer asked for silence.
    if (filePlayer->endCameDuringFadeOut())
        autoStart = false;
    // Forced, so a one-song show loads its song again.
    loadSong(next, true, autoStart);
}

void SetTimeline::songHandedOver()
{
    // Taken and cleared first: the player's queue is spent once it has started.
    const int handedTo = queuedElementId;
    queuedElementId = -1;
    if (!playbackEnabled)
    {
        // Left as the song's end would have left it: stopped.
        filePlayer->stop(0.0);
        return;
    }
    const int index = indexOfElement(handedTo);
    if (index < 0)
    {
        // The queued song left the show just as it started: the running order
        // decides, as at the end of a song without a queue.
        songEnded();
        return;
    }
    // The player already plays the file, so only the tiles, the lightshow and the memo follow it.
    takeSong(index, false, true);
}

void SetTimeline::updateQueue()
{
    // A replaced or missing player is never given a queue; only the id is forgotten.
    if (filePlayer == nullptr || filePlayer != listenedPlayer)
    {
        queuedElementId = -1;
        return;
    }
    const int current = getCurrentSong();
    const auto* tile = getSong(current);
    const LightshowObj* next = nullptr;
    // A song is queued only after a loaded current song whose switch is on and with nothing
    // pending; the modulo wraps round, so with 4 songs the current index 3 queues index 0.
    if (tile != nullptr && tile->loaded && tile->autoStart && pendingElementId == -1)
        next = getSong((current + 1) % (int)songs.size());
    // A missing file is looked for when the song loads, as without a queue.
    if (next == nullptr || !next->fileFound || next->fullPath.isEmpty())
    {
        clearQueue();
        return;
    }
    // An unchanged queue that the player still holds is left alone, so repeated calls do not queue
    // the same file again.
    if (queuedElementId == next->setElementId && queuedPath == next->fullPath &&
        queuedTrimStart == next->trimStart && queuedTrimEnd == next->trimEnd &&
        filePlayer->hasQueuedNext())
        return;
    // Unreadable: nothing queued, and at the end the song loads (and says so) as without one.
    queuedElementId = filePlayer->queueNext(next->fullPath, next->trimStart, next->trimEnd)
                          ? next->setElementId
                          : -1;
    // Stored even when queueNext fails; with queuedElementId at -1 the next call tries again.
    queuedPath = next->fullPath;
    queuedTrimStart = next->trimStart;
    queuedTrimEnd = next->trimEnd;
}

void SetTimeline::clearQueue()
{
    // The player is told only when something was queued and it is still the one listened to.
    if (queuedElementId != -1 && filePlayer != nullptr && filePlayer == listenedPlayer)
        filePlayer->clearQueuedNext();
    queuedElementId = -1;
}

void SetTimeline::tick()
{
    const int index = getCurrentSong();
    auto* tile = getSong(index);
    if (tile == nullptr || !tile->loaded)
        return;
    // The player's latency is taken off its time, clamped at 0: a time of 0.02 s with 0.05 s
    // latency gives 0.
    tile->position = juce::jmax(0.0, filePlayer->getCurrentTime() - filePlayer->getLatency());
    tile->playing = filePlayer->isPlaying();
    tile->repaint();
    updateShowTime();
    // Following moves the view, so the ruler and tiles are laid out again after it.
    followPlayPosition();
    setRulerRange();
    resized();
    repaint();
}

void SetTimeline::followPlayPosition()
{
    if (filePlayer == nullptr || !filePlayer->isPlaying() || timeline == nullptr ||
        !timeline->getFollowing())
        return;
    // Centres the show time in the view; near the end the view is pinned to the show's end.
    // Example: span 600, total 1000, show time 900 gives 600 to 1200, pinned to 400 to 1000; a 300
    // s show gives 0 to 600.
    viewStart = juce::jmax(0.0, showTime - 0.5 * viewSpan);
    viewEnd = viewStart + viewSpan;
    if (viewEnd > totalLength)
    {
        viewEnd = juce::jmax(totalLength, viewSpan);
        viewStart = viewEnd - viewSpan;
    }
}

void SetTimeline::disablePlayback()
{
    // Used when the page is hidden or the show is cleared; a pending song and the player's queue
    // go with it.
    playbackEnabled = false;
    pendingElementId = -1;
    clearQueue();
}

// ---------------------------------------------------------------------------
// Totals

double SetTimeline::songStart(int index) const
{
    // Sums the play lengths before index, so an index past the end gives the whole show's length.
    double t = 0.0;
    for (int i = 0; i < index && i < (int)songs.size(); ++i)
        t += songs[(size_t)i]->getPlayLength();
    return t;
}

void SetTimeline::updateShowTime()
{
    const int index = indexOfElement(currentElementId);
    if (auto* tile = getSong(index))
        showTime = songStart(index) +
                   juce::jlimit(0.0, tile->getPlayLength(), tile->position - tile->trimStart);
}

juce::String SetTimeline::getTotalLength() const
{
    return secs2time(totalLength, true);
}

juce::String SetTimeline::getEstimatedFinishTime() const
{
    // The time left, totalLength less showTime, is added to the time of day, from the local clock
    // when no source is set. Example: 3600 s of show, 600 s played, now 72000 gives 75000.
    const int now = timeOfDay ? timeOfDay() : localTimeOfDay();
    return secs2time(totalLength + now - showTime, false);
}

// ---------------------------------------------------------------------------
// Reordering and deleting

void SetTimeline::changePlayOrder(int from, int to)
{
    // Out-of-range or equal positions change nothing.
    const int n = (int)songs.size();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    for (int i = 0; i < n; ++i)
        songs[(size_t)i]->playOrder = (float)i;
    auto& moved = songs[(size_t)from];
    // The moved tile's order is set half a step beyond the target: with orders 0 to 3, moving 0 to
    // 2 gives 2.5 and moving 3 to 1 gives 0.5.
    moved->playOrder = moved->playOrder > (float)to ? (float)to - 0.5f : (float)to + 0.5f;
    std::stable_sort(
        songs.begin(), songs.end(),
        [](const std::unique_ptr<LightshowObj>& a, const std::unique_ptr<LightshowObj>& b)
        { return LightshowObjSortPredicate()(a.get(), b.get()); });
    // Renumbered after the sort so every order is a whole index again.
    for (int i = 0; i < n; ++i)
        songs[(size_t)i]->playOrder = (float)i;
}

void SetTimeline::repositionSongs()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Tiles slide to their new places over 200 ms; resized leaves animating tiles alone meanwhile.
    for (int i = 0; i < (int)songs.size(); ++i)
        animator.animateComponent(songs[(size_t)i].get(), boundsFor(i), 1.0f, 200, false, 0.0, 0.0);
    // The loaded song may have moved: the show time follows its new place,
    // and another song may now follow it.
    updateShowTime();
    updateQueue();
    repaint();
}

void SetTimeline::saveOrder()
{
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        songs[(size_t)i]->playOrder = (float)i;
        // Each tile's place in the list is stored as its play order.
        songs[(size_t)i]->saveToDb();
    }
}

void SetTimeline::saveAllToDb()
{
    auto* db = VmDatabase::getInstance();
    // The whole order is saved in one transaction.
    db->startTransaction("Set Edited");
    saveOrder();
    db->endTransaction();
}

void SetTimeline::deleteSetElement()
{
    // Only the first highlighted song is deleted.
    auto it = std::find_if(songs.begin(), songs.end(), [](auto& s) { return s->highlighted; });
    if (it == songs.end())
        return;
    const int elementId = (*it)->setElementId;
    const int deletedAt = (int)(it - songs.begin());
    if (!Dialogs::askYesNo(DialogIcon::none, "Delete...",
                           "Do you want to delete the selected song from this show?"))
        return;

    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete Song From Set");
    SetElementModel(elementId).deleteSetElement();
    // The tile is removed before saveOrder, so the remaining songs are stored renumbered, without
    // a gap, in the same transaction.
    songs.erase(songs.begin() + deletedAt);
    saveOrder();
    db->endTransaction();
    // Rebuilt from what is stored; the loaded song, if it was this one, is
    // remembered by its place.
    if (elementId == currentElementId)
        currentMissingAt = deletedAt;
    refreshFromDb(false);
}

// ---------------------------------------------------------------------------
// Layout and painting

int SetTimeline::stripWidth() const
{
    // The overview strip is a fifteenth of the width to the right of the ruler.
    return juce::jmax(0, (getWidth() - rulerWidth) / 15);
}

juce::Rectangle<int> SetTimeline::boundsFor(int index) const
{
    const int h = getHeight();
    const double span = viewEnd - viewStart;
    // Pixels per second over the height less the 4-pixel margins. Example: 608 px with a 600 s
    // view gives 1 px a second, so a 180 s song starting at 120 s is placed at y 124 and is 180 px
    // high.
    const double k = span > 0.0 ? juce::jmax(0, h - 8) / span : 0.0;
    const double start = songStart(index);
    const double length = songs[(size_t)index]->getPlayLength();
    const int y0 = (int)((start - viewStart) * k);
    const int y1 = (int)((start + length - viewStart) * k);
    return {rulerWidth + 8, 4 + y0, juce::jmax(0, getWidth() - stripWidth() - rulerWidth - 16),
            juce::jmax(0, y1 - y0)};
}

void SetTimeline::resized()
{
    ruler->setBounds(4, 4, rulerWidth, juce::jmax(0, getHeight() - 16));
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int i = 0; i < (int)songs.size(); ++i)
        if (!animator.isAnimating(songs[(size_t)i].get()))
            songs[(size_t)i]->setBounds(boundsFor(i));
}

void SetTimeline::lookAndFeelChanged()
{
    // The width follows the current small font.
    rulerWidth = smallFont().getStringWidth("88:88:88") + 6;
    resized();
    repaint();
}

void SetTimeline::setRulerRange()
{
    ruler->setRange(viewStart, viewEnd);
}

void SetTimeline::clampView()
{
    // A view is never shorter than 10 seconds nor starts before the show.
    viewSpan = juce::jmax(shortestView, viewEnd - viewStart);
    if (!std::isfinite(viewStart) || viewStart < 0.0)
        viewStart = 0.0;
    viewEnd = viewStart + viewSpan;
}

void SetTimeline::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(glimraBlueColour).withBrightness(0.28f));
    const int s = stripWidth();
    const int stripLeft = w - s - 4;
    const int stripHeight = juce::jmax(0, h - 8);
    // The overview covers the show, or the view when it is longer (a short show).
    const double extent = juce::jmax(totalLength, viewEnd);
    // Pixels per second in the strip.
    const double q = extent > 0.0 ? stripHeight / extent : 0.0;

    double t = 0.0;
    for (auto& song : songs)
    {
        const double length = song->getPlayLength();
        g.setColour(juce::Colour(glimraOraColour).withAlpha(song->highlighted ? 0.8f : 0.5f));
        // Each song's bar in the strip, 2 px shorter than its share to leave a gap.
        g.fillRoundedRectangle((float)(stripLeft + 2), (float)(t * q + 4), (float)(s - 4),
                               (float)juce::jmax(0.0, length * q - 2), 1.0f);
        t += length;
    }

    if (songs.empty())
    {
        g.setColour(juce::Colour(textColour));
        g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz,
                             juce::Font::plain));
        g.drawFittedText("- drag tracks here -", rulerWidth + 4, 0, w - s - rulerWidth - 16, h - 8,
                         juce::Justification::centred, 2, 0.7f);
    }
    else
    {
        // thumbTop and thumbHeight are kept for thumbZone, so mouse hits on the thumb use the
        // positions from the last paint.
        thumbTop = (int)(stripHeight * (extent > 0.0 ? viewStart / extent : 0.0)) + 4;
        thumbHeight = (int)(extent > 0.0 ? (viewEnd - viewStart) * stripHeight / extent : 0.0);
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        // The parts of the strip outside the view are shaded.
        g.fillRect(stripLeft, 4, s, juce::jmax(0, thumbTop - 4));
        g.fillRect(stripLeft, thumbTop + thumbHeight, s,
                   juce::jmax(0, h - 4 - (thumbTop + thumbHeight)));
        g.setColour(juce::Colour(textColour).withAlpha(0.75f));
        g.drawRect(stripLeft, thumbTop, s, thumbHeight, 1);
    }

    if (dropping)
    {
        const float dashes[] = {9.0f, 1.0f};
        g.setColour(juce::Colours::yellow);
        g.drawDashedLine(juce::Line<float>((float)(rulerWidth + 8), (float)dropY,
                                           (float)(w - 8 - s), (float)dropY),
                         dashes, 2, 4.0f);
    }
}

// ---------------------------------------------------------------------------
// Mouse

bool SetTimeline::inOverview(int x) const
{
    // The right fifth of the area beyond the ruler counts as the overview for the mouse, wider
    // than the strip that is drawn.
    return x > rulerWidth + (getWidth() - rulerWidth) * 80 / 100;
}

int SetTimeline::thumbZone(int y) const
{
    // Codes are 1 top edge, 2 bottom edge, 3 inside, 0 elsewhere, as dragMode uses them; edges are
    // tested first, so with thumbHeight 12, y = thumbTop + 6 gives 1.
    if (std::abs(y - thumbTop) < 10)
        return 1;
    if (std::abs(y - (thumbTop + thumbHeight)) < 10)
        return 2;
    if (y > thumbTop && y < thumbTop + thumbHeight)
        return 3;
    return 0;
}

void SetTimeline::mouseMove(const juce::MouseEvent& e)
{
    auto cursor = juce::MouseCursor::NormalCursor;
    if (inOverview(e.x))
        switch (thumbZone(e.y))
        {
        case 1:
            cursor = juce::MouseCursor::TopEdgeResizeCursor;
            break;
        case 2:
            cursor = juce::MouseCursor::BottomEdgeResizeCursor;
            break;
        case 3:
            cursor = juce::MouseCursor::DraggingHandCursor;
            break;
        default:
            break;
        }
    setMouseCursor(cursor);
}

void SetTimeline::mouseDown(const juce::MouseEvent& e)
{
    // Modes 1 to 3 come from thumbZone; 4 is a tile drag.
    dragMode = 0;
    dragMoved = false;
    if (inOverview(e.x))
    {
        dragMode = thumbZone(e.y);
        if (dragMode == 3)
        {
            dragViewStart = viewStart;
            dragStartY = e.y;
        }
        return;
    }
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        auto& s = songs[(size_t)i];
        s->highlighted = false;
        // Orders are renumbered to the list so a drag starts from whole indices.
        s->playOrder = (float)i;
        if (s->contains(e.x, e.y))
        {
            s->highlighted = true;
            dragIndex = i;
            dragMode = 4;
            setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        }
    }
    resized();
    repaint();
}

void SetTimeline::mouseDrag(const juce::MouseEvent& e)
{
    dragMoved = true;
    const int h = getHeight();
    const double r = h > 0 ? e.y / (double)h : 0.0;
    const double extent = juce::jmax(totalLength, viewEnd);
    switch (dragMode)
    {
    case 1:
        // The top edge maps the pointer's height fraction onto the extent and stays at least 10 s
        // above the end. Example: the pointer halfway down with a 1200 s extent gives 600 s.
        viewStart = juce::jlimit(0.0, juce::jmax(0.0, viewEnd - shortestView), r * extent);
        viewSpan = viewEnd - viewStart;
        break;
    case 2:
        viewEnd = juce::jlimit(viewStart + shortestView,
                               juce::jmax(extent, viewStart + shortestView), r * extent);
        viewSpan = viewEnd - viewStart;
        break;
    case 3:
        // The thumb moves by the pointer's travel scaled from pixels to seconds, within the
        // extent.
        viewStart = juce::jlimit(0.0, juce::jmax(0.0, extent - viewSpan),
                                 h > 0 ? (e.y - dragStartY) / (double)h * extent + dragViewStart
                                       : dragViewStart);
        viewEnd = viewStart + viewSpan;
        break;
    case 4:
        for (int i = 0; i < (int)songs.size(); ++i)
        {
            auto& s = songs[(size_t)i];
            // A tile moves when the pointer enters inTop of an earlier tile or inBottom of a later
            // one, at most one move per drag event.
            if ((i < dragIndex && s->inTop(e.x, e.y)) || (i > dragIndex && s->inBottom(e.x, e.y)))
            {
                changePlayOrder(dragIndex, i);
                dragIndex = dropIndex = i;
                repositionSongs();
                break;
            }
        }
        // Returns here because reordering leaves the view unchanged.
        return;
    default:
        return;
    }
    clampView();
    setRulerRange();
    resized();
    repaint();
}

void SetTimeline::mouseUp(const juce::MouseEvent&)
{
    // A click on a tile without a drag saves nothing.
    if (dragMode == 4 && dragMoved)
        saveAllToDb();
    dragMode = 0;
    dropping = false;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    resized();
    repaint();
}

void SetTimeline::mouseDoubleClick(const juce::MouseEvent& e)
{
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        auto& s = songs[(size_t)i];
        // Positions are taken relative to each tile's target bounds, where any animation will
        // leave it.
        const auto local = e.getPosition() - s->getTargetBounds().getPosition();
        if (s->iconClicked(local.x, local.y))
        {
            // Only the loaded song's switch changes what is queued.
            if (s->setElementId == currentElementId)
            {
                currentAutoStart = s->autoStart;
                updateQueue();
            }
            // A click on the switch only flips it: nothing is loaded.
            repaint();
            return;
        }
        s->highlighted = s->contains(e.x, e.y);
    }
    // Otherwise the double-clicked song is scheduled: the player fades out and the song loads when
    // it stops.
    scheduleHighlighted();
    repaint();
}

void SetTimeline::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Both wheel axes count alike.
    const double d = wheel.deltaX + wheel.deltaY;
    const double span = viewEnd - viewStart;
    const double extent = juce::jmax(totalLength, shortestView);
    if (e.x < getWidth() * 9 / 10)
    {
        // Left 90% zooms around the pointer. Example: a 600 s view, d = 1, pointer halfway: the
        // span becomes 540 s and the time under the pointer stays at half height.
        const double n = juce::jlimit(1.0, extent, span - d * span / 10.0);
        const double f = getHeight() > 0 ? e.y / (double)getHeight() : 0.0;
        const double tm = viewStart + span * f;
        viewStart = tm - n * f;
        viewEnd = tm + (1.0 - f) * n;
        if (viewStart < 0.0)
            viewStart = 0.0;
        else if (viewStart > viewEnd - shortestView)
            viewStart = juce::jmax(0.0, viewEnd - shortestView);
        if (viewEnd < viewStart + shortestView)
            viewEnd = viewStart + shortestView;
        else if (viewEnd > extent)
            viewEnd = juce::jmax(extent, viewStart + shortestView);
    }
    else
    {
        // The right tenth scrolls by a tenth of the span per wheel unit, within the show.
        const double s = viewStart + d * span / 10.0;
        viewStart = s < 0.0 ? 0.0 : juce::jmax(0.0, juce::jmin(s, totalLength - span));
        viewEnd = viewSpan + viewStart;
    }
    viewSpan = viewEnd - viewStart;
    clampView();
    setRulerRange();
    resized();
    repaint();
}

// ---------------------------------------------------------------------------
// Keys

bool SetTimeline::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int code = key.getKeyCode();
    const bool ctrl = key.getModifiers().isCtrlDown();
    const int n = (int)songs.size();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Plain arrows move the highlight; with Ctrl the first highlighted song that can move goes
        // one place and the order is saved at once.
        const bool up = code == juce::KeyPress::upKey;
        if (!ctrl)
        {
            up ? highlightPreviousSong(false) : highlightNextSong(false);
            return true;
        }
        for (int i = 0; i < n; ++i)
        {
            if (!songs[(size_t)i]->highlighted || (up ? i == 0 : i == n - 1))
                continue;
            changePlayOrder(i, up ? i - 1 : i + 1);
            repositionSongs();
            saveAllToDb();
            break;
        }
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        scheduleHighlighted();
        // Return and Delete act but return false, leaving the key unconsumed.
        return false;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        deleteSetElement();
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Tracks dragged in from the track tree

bool SetTimeline::isInterestedInDragSource(const SourceDetails& details)
{
    // With no show loaded there is nothing to add the song to.
    if (details.description != juce::var("Song") || setId == -1)
        return false;
    // Accepting a drag also turns on the drop line.
    dropping = true;
    repaint();
    return true;
}

void SetTimeline::itemDragMove(const SourceDetails& details)
{
    if (details.description != juce::var("Song"))
        return;
    const auto p = details.localPosition.toInt();
    bool over = false;
    for (int i = 0; i < (int)songs.size() && !over; ++i)
    {
        auto& s = songs[(size_t)i];
        if (!s->contains(p.x, p.y))
            continue;
        over = true;
        const auto b = s->getBounds();
        // The lower half of a tile drops after it, the upper half before it.
        if (p.y > b.getCentreY())
        {
            dropIndex = i + 1;
            dropY = b.getBottom();
        }
        else
        {
            dropIndex = i;
            dropY = b.getY();
        }
    }
    if (!over)
    {
        // Outside any tile the song goes at the end, with the line under the last tile.
        dropIndex = (int)songs.size();
        dropY = songs.empty() ? 0 : songs.back()->getBounds().getBottom();
    }
    repaint();
}

void SetTimeline::itemDragExit(const SourceDetails&)
{
    dropping = false;
    repaint();
}

void SetTimeline::itemDropped(const SourceDetails& details)
{
    dropping = false;
    repaint();
    if (details.description != juce::var("Song") || setId == -1)
        return;
    // The track comes from the selection provider, not from the drag description, which only says
    // Song.
    const int trackId = selectedTrack ? selectedTrack() : 0;
    if (trackId <= 0)
        return;

    const auto shows = AudioFileModel(trackId).getLightShows();
    // A track with exactly one light show is added at once; otherwise the menu below offers its
    // light shows.
    if (shows.size() == 1)
    {
        SetModel(setId).addSetElement(shows.front().getRecordId(), dropIndex, false);
        refreshFromDb(false);
        return;
    }
    // The menu waits until the drag has finished: its modal loop must not run
    // inside the drag image's own mouse callback, which deletes the image.
    juce::Component::SafePointer<SetTimeline> self(this);
    // The show and place are copied now, since dropIndex changes with later drags.
    const int set = setId, at = dropIndex;
    juce::MessageManager::callAsync(
        [self, set, at, trackId]
        {
            if (self != nullptr)
                self->chooseLightShowToAdd(set, at, trackId);
        });
}

void SetTimeline::chooseLightShowToAdd(int showId, int position, int trackId)
{
    if (showId != setId)
        return; // another show was loaded meanwhile
    const auto shows = AudioFileModel(trackId).getLightShows();
    DialogMenu menu;
    // Item 1 is a disabled heading; light show i has id i + 2, so 0 or 1 means nothing chosen.
    menu.addItem(1, "Choose a light show...", false);
    for (size_t i = 0; i < shows.size(); ++i)
        menu.addItem((int)i + 2, shows[i].getStringField("Name"));
    const int chosen = Dialogs::chooseFromMenu(menu);
    // showId is checked again because the menu's modal loop runs other events.
    if (chosen >= 2 && chosen < (int)shows.size() + 2 && showId == setId)
    {
        SetModel(setId).addSetElement(shows[(size_t)chosen - 2].getRecordId(), position, false);
        refreshFromDb(true);
    }
}
