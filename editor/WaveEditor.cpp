/*
 * Shows one lightshow over its audio track and keeps both in step with the library, the lighting
 * controller and the file player. refreshFromDb rebuilds the timeline objects from the database
 * and checks each cue against the controller's banks and presets. setFile loads the waveform
 * thumbnail through a disk cache and opens a first view. setView and the wheel keep viewStart,
 * viewLength and viewEnd consistent inside the track, then recompute lanes. paint pulls the
 * playhead from the player, scrolls the view when following, and draws the waveform, trims,
 * objects, a cached overview strip and the optional stop box; reloadCount lets a reload nested in
 * a modal loop end the outer one.
 */
#include "editor/WaveEditor.h"

#include "data/LightShowModel.h"
#include "data/VmDatabase.h"
#include "editor/StopConfirm.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "engine/SwitchGlimraSong.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Objects this far outside the view (in pixels) are not drawn: the widest part
// of an object beyond its times is an instant cue's label, centred on its start.
constexpr int offViewMargin = 420;

// Values from the library arrive in single precision; anything not finite is 0.
double storedTime(double v)
{
    // Rounding through float gives the stored single precision; a NaN or infinity yields 0, so
    // later clamps and pixel maths always see a finite number.
    const auto f = (float)v;
    return std::isfinite(f) ? (double)f : 0.0;
}
} // namespace

WaveEditor::WaveEditor(int id)
    : thumbnail(WaveformCache::samplesPerPoint, formatManager, thumbnailCache), lightShowId(id)
{
    // paint fills the whole area before drawing anything, so nothing behind the editor needs
    // painting.
    setOpaque(true);
    thumbnail.addChangeListener(this);
    listenToPlayer();
    // constructed is still false here, so this first load reads the database but never switches
    // the controller's show from inside the constructor.
    refreshFromDb();
    constructed = true;
    // Each 20 ms tick drives the playback follower.
    startTimer(20);
}

WaveEditor::~WaveEditor()
{
    // Stopped first so that no follower tick runs on a half-destroyed editor.
    stopTimer();
    thumbnail.removeChangeListener(this);
    // Only a player that is still the current one is told to drop this listener.
    if (listenedPlayer != nullptr && listenedPlayer == filePlayer)
        listenedPlayer->removeChangeListener(this);
    currentObject = nullptr;
    objects.clear();
}

void WaveEditor::listenToPlayer()
{
    // The player belongs to the graph, which may be made after the editor or
    // replaced; the editor listens to whichever is current.
    juce::ChangeBroadcaster* player = filePlayer;
    // Registering the same player twice would make every change call back twice.
    if (player == listenedPlayer)
        return;
    listenedPlayer = player;
    if (player != nullptr)
        player->addChangeListener(this);
}

void WaveEditor::setLightShowId(int id)
{
    lightShowId = id;
    // No reload happens here; the flag only lets the next refreshFromDb show the cue warning for
    // the new show.
    cueWarningPending = true;
}

void WaveEditor::setLocked(bool lock)
{
    locked = lock;
    repaint();
}

void WaveEditor::setTempo(float bpm)
{
    tempo = TimelineObjects::clampTempo(bpm);
}

// ---------------------------------------------------------------------------
// Loading

void WaveEditor::refreshFromDb()
{
    listenToPlayer();
    // Ids, not pointers, are kept: the objects are about to be freed, and the ids are selected
    // again on the rebuilt list.
    const auto selectedIds = objects.getSelectedIds();
    // Nothing of a gesture may point into the objects that go now.
    currentObject = nullptr;
    // If loadGlimraShow's modal loop starts another reload, reloadCount moves past thisReload and
    // the check below abandons this outer call.
    const int thisReload = ++reloadCount;
    objects.clear();
    lastFollowTime = -1.0;
    followFromReset = true;

    // Without a show there are no trims and no objects; the waveform alone is drawn.
    if (lightShowId == -1)
    {
        trimStart = trimEnd = 0.0;
        repaint();
        return;
    }

    LightShowModel show(lightShowId);
    // Negative stored trims are treated as no trim.
    trimStart = std::max(0.0, storedTime(show.getFloatField("TrimStart")));
    trimEnd = std::max(0.0, storedTime(show.getFloatField("TrimEnd")));

    if (constructed)
    {
        // Switching the controller's show waits in a modal loop: a reload
        // started there has done all of this already.
        loadGlimraShow(show.getStringField("GlimraShowName"));
        if (reloadCount != thisReload)
            return;
    }

    loadCues();
    const auto problems =
        glimraApi != nullptr ? checkCues(readControllerPresets()) : juce::String();
    loadMemos();

    objects.selectIds(selectedIds);
    repaint();
    // repaint only schedules a paint, so lanes computed here are ready before that paint runs.
    calcAllLanes();
    // Ticks in the loop above saw no objects: the next one replays from the start.
    lastFollowTime = -1.0;
    followFromReset = true;

    // Last, with every object in place: the box runs a modal loop, in which the
    // follower ticks and another reload may come.
    if (problems.isNotEmpty() && cueWarningPending && !summary)
    {
        // Cleared before the box opens, so a reload during its modal loop cannot open a second
        // box.
        cueWarningPending = false;
        Dialogs::showMessage(DialogIcon::warning, "Problems were detected in the lightshow...",
                             problems);
    }
}

void WaveEditor::loadCues()
{
    // One query for all cues, in the order the follower fires them.
    auto q = VmDatabase::getInstance()->execQuery(
        "SELECT GlimraCueID, CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName "
        "FROM GlimraCues WHERE LightShowID=" +
        juce::String(lightShowId) + " ORDER BY CueTime,CueDuration");
    // Rows come sorted by time and then by duration, so cues at the same time keep a fixed order.
    for (; !q.eof(); q.nextRow())
        objects.addCue(std::make_unique<TimelineCue>(
            lightShowId, q.getIntField(0), storedTime(q.getFloatField(1)),
            storedTime(q.getFloatField(2)), storedTime(q.getFloatField(3)),
            storedTime(q.getFloatField(4)), q.getStringField(5), q.getStringField(6)));
}

void WaveEditor::loadMemos()
{
    auto q = VmDatabase::getInstance()->execQuery(
        "SELECT ShowMemoID, MemoTime, ShortName, Memo, CountIn, StartMidiEventID, "
        "EndMidiEventID, MemoLength FROM ShowMemos WHERE LightShowID=" +
        juce::String(lightShowId) + " ORDER BY MemoTime");
    // Every memo receives the current tempo as it is created.
    for (; !q.eof(); q.nextRow())
        objects.addMemo(std::make_unique<TimelineMemo>(
                            lightShowId, q.getIntField(0), storedTime(q.getFloatField(1)),
                            q.getStringField(2), q.getStringField(3), q.getIntField(4),
                            q.getIntField(5), q.getIntField(6), storedTime(q.getFloatField(7))),
                        tempo);
}

WaveEditor::ControllerPresets WaveEditor::readControllerPresets()
{
    ControllerPresets presets;
    // If any entry point is missing the map stays empty, and checkCues then reports every cue's
    // bank as missing.
    if (glimraApi == nullptr || glimraApi->getNumBanks == nullptr ||
        glimraApi->getBankName == nullptr || glimraApi->getNumPresets == nullptr ||
        glimraApi->getPresetName == nullptr)
        return presets;
    // The controller's texts are only valid until its next call: copied at once.
    const int banks = juce::jlimit(0, 4096, (int)glimraApi->getNumBanks());
    for (int b = 0; b < banks; ++b)
    {
        const char* name = glimraApi->getBankName(b);
        const juce::String bank = juce::String::fromUTF8(name != nullptr ? name : "");
        // The entry is created even for a bank without presets; banks reported twice share one
        // set.
        auto& names = presets[bank];
        // The copied UTF-8 name is passed back, because the controller's own bank text may no
        // longer be valid.
        const int n = juce::jlimit(0, 4096, (int)glimraApi->getNumPresets(bank.toRawUTF8()));
        for (int p = 0; p < n; ++p)
        {
            const char* preset = glimraApi->getPresetName(bank.toRawUTF8(), p);
            names.insert(juce::String::fromUTF8(preset != nullptr ? preset : ""));
        }
    }
    return presets;
}

juce::String WaveEditor::checkCues(const ControllerPresets& presets)
{
    juce::String problems;
    // At most one problem is reported per cue, checked in order: bank, preset, then "Off".
    // Example: a 4 s cue on preset P in a bank holding only {P} passes the first two tests and
    // gets the 'Off' message.
    for (auto* obj : objects.getList())
    {
        if (obj->getType() != TimelineObj::cueKind)
            continue;
        auto bank = presets.find(obj->bankName);
        if (bank == presets.end())
        {
            problems << "\nGLIMRA bank '" << obj->bankName << "' does not exist.";
            obj->valid = false;
        }
        else if (bank->second.count(obj->presetName) == 0)
        {
            problems << "\nGLIMRA preset '" << obj->bankName << " | " << obj->presetName
                     << "' does not exist.";
            obj->valid = false;
        }
        else if (obj->duration > 0.0 && bank->second.count("Off") == 0)
        {
            problems << "\nGLIMRA bank '" << obj->bankName << "' requires an 'Off' preset.";
            obj->valid = false;
        }
    }
    return problems;
}

void WaveEditor::loadGlimraShow(const juce::String& showName)
{
    if (glimraApi == nullptr || glimraApi->getCurrentShow == nullptr ||
        glimraApi->getNumShows == nullptr || glimraApi->getShowName == nullptr)
        return;
    // An empty stored name selects the show called "Default Show".
    const auto name = showName.isEmpty() ? juce::String("Default Show") : showName;
    const char* current = glimraApi->getCurrentShow();
    // Already current: no switch and no modal wait.
    if (current != nullptr && juce::String::fromUTF8(current) == name)
        return;
    const int shows = juce::jlimit(0, 4096, (int)glimraApi->getNumShows());
    for (int i = 0; i < shows; ++i)
    {
        const char* candidate = glimraApi->getShowName(i);
        if (candidate != nullptr && juce::String::fromUTF8(candidate) == name)
        {
            // The switch starts only for a name the controller lists; otherwise the loop ends and
            // nothing changes.
            SwitchGlimraSong task(name);
            task.runThread(juce::Thread::Priority::normal);
            return;
        }
    }
}

void WaveEditor::setFile(const juce::String& path)
{
    // The cache's in-memory state is dropped on every call, including a reload of the same path.
    thumbnailCache.clear();
    if (path.isEmpty())
    {
        filePath.clear();
        thumbnailCache.setAudioFile({});
        thumbnail.setSource(nullptr);
        totalLength = 0.0;
        viewStart = viewEnd = viewLength = 0.0;
        repaint();
        return;
    }

    thumbnailNeedsSaving = true;
    filePath = path;
    const juce::File file(path);
    // The thumbnail asks the cache first; a cache file that fits this audio is
    // read there, and then nothing is computed.
    thumbnailCache.setAudioFile(file);
    thumbnail.setSource(new juce::FileInputSource(file, false));
    if (thumbnail.isFullyLoaded() && thumbnail.getTotalLength() > 0.0)
        thumbnailNeedsSaving = false;

    // A negative or non-finite length becomes 0, which later makes paint show the no-track text.
    totalLength = std::max(0.0, thumbnail.getTotalLength());
    if (!std::isfinite(totalLength))
        totalLength = 0.0;
    viewStart = 0.0;
    // Example: a 20 s track opens whole (min(20, 30)); a 200 s track opens on 0–30 s, or 0–90 s in
    // summary display.
    viewLength = std::min(totalLength, summary ? summaryViewSeconds : defaultViewSeconds);
    viewEnd = viewLength;
    calcAllLanes();
    repaint();
}

void WaveEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
    {
        // The thumbnail reports progress repeatedly; the cache is written once, on the first
        // report after loading completes.
        if (thumbnailNeedsSaving && filePath.isNotEmpty() && thumbnail.isFullyLoaded())
        {
            // A cache that cannot be written is computed again next time; nothing else.
            WaveformCache::save(thumbnail, juce::File(filePath));
            thumbnailNeedsSaving = false;
        }
        repaint();
        return;
    }
    if (source == listenedPlayer && listenedPlayer == filePlayer && filePlayer != nullptr)
    {
        const int reason = filePlayer->getChangeReason();
        // Player changes other than a move or a tick do not repaint.
        if (reason == playerMoved || reason == playerTick)
            repaint();
    }
}

// ---------------------------------------------------------------------------
// View

int WaveEditor::timeToX(double seconds) const
{
    // Seconds are measured from viewStart and scaled so that viewLength spans the full width.
    return TimelineObj::toPixels(seconds - viewStart, viewLength, getWidth());
}

double WaveEditor::xToTime(int x) const
{
    const int w = getWidth();
    // A zero width would divide by zero; viewStart is returned instead.
    if (w <= 0)
        return viewStart;
    // Example: width 800, x 200, view 10 s long 30 s → 10 + 0.25 × 30 = 17.5 s.
    return viewStart + (double)((float)x / (float)w) * viewLength;
}

int WaveEditor::timeToOverviewX(double seconds) const
{
    return TimelineObj::toPixels(seconds, totalLength, getWidth());
}

void WaveEditor::setView(double start, double length)
{
    // Without a loaded track, or with a non-finite input, the view is left unchanged.
    if (!(totalLength > 0.0) || !std::isfinite(start) || !std::isfinite(length))
        return;
    // A track shorter than the shortest view is shown whole.
    const double minSpan = std::min(minViewSeconds, totalLength);
    // Example: track 100 s, length 0.2 → 1 s; start 120 → clamped to 99, so the view is 99–100 s.
    viewLength = juce::jlimit(minSpan, totalLength, length);
    viewStart = juce::jlimit(0.0, totalLength - viewLength, start);
    viewEnd = viewStart + viewLength;
    calcAllLanes();
    repaint();
}

void WaveEditor::calcAllLanes()
{
    objects.calcAllLanes(viewStart, viewLength, getWidth());
}

void WaveEditor::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!(totalLength > 0.0) || getWidth() <= 0)
        return;
    // Horizontal and vertical wheel deltas add up to one step.
    const double d = (double)wheel.deltaX + (double)wheel.deltaY;
    if (!std::isfinite(d) || d == 0.0)
        return;
    const double minSpan = std::min(minViewSeconds, totalLength);
    // Over the waveform the wheel zooms; over the strip below it pans.
    if (e.y < getWaveHeight())
    {
        // Zoom about the pointer: the time under it stays under it.
        const double f = juce::jlimit(0.0, 1.0, (double)e.x / getWidth());
        const double anchor = viewStart + viewLength * f;
        // Example: view 10–40 s, pointer at mid-width, d = 1 → length 27, anchor 25, new start 25
        // − 13.5 = 11.5 s. A delta of 10 or more gives a non-positive length, which the clamp
        // turns into the shortest span.
        const double newLength = juce::jlimit(minSpan, totalLength, viewLength * (1.0 - d / 10.0));
        // Near either end of the track the view stops at the end instead of
        // shrinking below the shortest span or reaching past the track.
        viewStart = juce::jlimit(0.0, totalLength - newLength, anchor - newLength * f);
        viewLength = newLength;
        viewEnd = viewStart + viewLength;
        calcAllLanes();
    }
    else
    {
        // Each unit of delta pans a tenth of the view; example: span 30 s, d = 1 → 3 s later, and
        // a negative d pans earlier.
        const double span = viewEnd - viewStart;
        viewStart =
            juce::jlimit(0.0, std::max(0.0, totalLength - span), viewStart + span * d / 10.0);
        viewEnd = viewStart + viewLength;
    }
    repaint();
}

void WaveEditor::updatePlayheadFromPlayer()
{
    if (!draggingPlayhead && filePlayer != nullptr)
        playheadTime = filePlayer->getCurrentTime() - filePlayer->getLatency();
    // A negative or NaN time is shown at the track's start.
    if (!(playheadTime > 0.0))
        playheadTime = 0.0;
}

void WaveEditor::followPlayhead()
{
    if (filePlayer == nullptr || !filePlayer->isPlaying() || !following || !(viewLength > 0.0))
        return;
    // The playhead is centred; example: playhead 50 s, length 30 → 35–65 s; on a 60 s track the
    // end clamp makes it 30–60 s.
    viewStart = std::max(0.0, playheadTime - viewLength / 2.0);
    viewEnd = viewStart + viewLength;
    if (viewEnd > totalLength)
    {
        viewEnd = totalLength;
        viewStart = std::max(0.0, totalLength - viewLength);
    }
}

// ---------------------------------------------------------------------------
// Painting

void WaveEditor::paint(juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int A = getWaveHeight(), B = getOverviewHeight();
    g.fillAll(juce::Colour(glimraBlueColour).withBrightness(0.28f));

    if (thumbnail.getTotalLength() <= 0.0 || !(totalLength > 0.0) || !(viewLength > 0.0) || W <= 0)
    {
        g.setColour(juce::Colour(textColour));
        g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)defFontSz,
                             juce::Font::plain));
        g.drawFittedText("- no track loaded -", getLocalBounds(), juce::Justification::centred, 2,
                         0.7f);
        return;
    }

    // Follow-scrolling happens in paint, so the view moves on each repaint the player's ticks
    // request.
    updatePlayheadFromPlayer();
    followPlayhead();

    drawWaveform(g, {0, 0, W, A}, viewStart, viewEnd,
                 juce::Colour(glimraOraColour).withAlpha(0.7f));

    // Trims: the parts cut off are shaded, with a marker at each cut.
    trimStartX = timeToX(trimStart);
    // trimEnd counts back from the track's end; example: 180 s track, trimEnd 5 → the marker is at
    // 175 s.
    trimEndX = timeToX(totalLength - trimEnd);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    if (trimStartX > 0)
        g.fillRect(0, 0, trimStartX, A);
    if (trimEndX < W)
        g.fillRect(juce::jmax(0, trimEndX), 0, W - juce::jmax(0, trimEndX), A);
    {
        juce::Graphics::ScopedSaveState clip(g);
        // The clip keeps the diamonds at y 0 and y A inside the waveform, so only half of each
        // shows.
        g.reduceClipRegion(0, 0, W, A);
        for (int x : {trimStartX, trimEndX})
        {
            if (x < -10 || x > W + 10)
                continue;
            g.setColour(juce::Colours::white);
            g.drawVerticalLine(x, 0.0f, (float)A);
            drawDiamond(g, juce::Colours::white, juce::Colours::white, (float)x, 0.0f, 5.0f, 0.0f);
            drawDiamond(g, juce::Colours::white, juce::Colours::white, (float)x, (float)A, 5.0f,
                        0.0f);
        }
    }

    playheadX = timeToX(playheadTime);

    // Geometry only; lanes stay as the last reload, drag or zoom left them.
    objects.setViewGeometry(viewStart, viewLength, W);
    // Cue lanes are counted separately for timed and instant cues; the larger count sets the box
    // size.
    int timedLanes = 0, instantLanes = 0;
    for (auto* obj : objects.getList())
        if (obj->getType() == TimelineObj::cueKind)
        {
            const int lanes = static_cast<TimelineCue*>(obj)->lane + 1;
            if (obj->duration > 0.0)
                timedLanes = std::max(timedLanes, lanes);
            else
                instantLanes = std::max(instantLanes, lanes);
        }
    const int n = std::max(timedLanes, instantLanes);
    const int p = A / (2 * n + 1);
    // Example: A 400, 3 lanes → p 57 → 24 px boxes; 10 lanes → p 19 → 13 px; with no cues p equals
    // A.
    const int boxHeight = p < 31 ? std::max(1, p - 6) : 24;

    const auto& list = objects.getList();
    auto inView = [&](const TimelineObj* obj)
    {
        // The object's right edge includes its fade-out, converted from seconds to pixels.
        const int right = obj->endX + static_cast<int>(obj->fadeOutTime * W / viewLength);
        return right >= -offViewMargin && obj->startX <= W + offViewMargin;
    };
    // Drawn from the list's end backwards, so earlier objects in the list land on top.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        auto* obj = *it;
        obj->boxHeight = boxHeight;
        if (soloView && obj != currentObject)
            continue;
        if (!inView(obj))
        {
            // Far outside the window: no box there for a hit test to find.
            obj->labelLeft = (float)obj->startX;
            obj->labelRight = (float)obj->endX;
            continue;
        }
        obj->drawObj(g, viewStart, A, locked, summary);
    }
    // Marker lines appear only when editing is possible.
    if (!locked && !summary)
        for (auto* obj : list)
        {
            if ((soloView && obj != currentObject) || !inView(obj))
                continue;
            obj->drawMarkerLine(g, A);
            obj->drawReleaseMarkerLine(g, A);
        }

    drawOverview(g, W, A, B);

    // Playhead, in the waveform and in the strip.
    const float dash[] = {9.0f, 1.0f};
    g.setColour(juce::Colours::yellow);
    g.drawDashedLine(juce::Line<float>((float)playheadX, 0.0f, (float)playheadX, (float)A), dash, 2,
                     3.0f);
    const float stripX = (float)timeToOverviewX(playheadTime);
    g.drawDashedLine(juce::Line<float>(stripX, (float)A, stripX, (float)(A + B)), dash, 2, 2.0f);

    if (dropLineShown)
        g.drawDashedLine(juce::Line<float>((float)dropLineX, 0.0f, (float)dropLineX, (float)A),
                         dash, 2, 4.0f);

    if (bandShown)
    {
        g.setColour(juce::Colour(textColour));
        // A band dragged left or up has a negative size; it is normalised before drawing.
        g.drawRect(band.withSize(std::abs(band.getWidth()), std::abs(band.getHeight()))
                       .withPosition(std::min(band.getX(), band.getRight()),
                                     std::min(band.getY(), band.getBottom())),
                   1);
    }
    juce::ignoreUnused(H);
}

void WaveEditor::drawWaveform(juce::Graphics& g, juce::Rectangle<int> area, double start,
                              double end, juce::Colour colour) const
{
    const int channels = thumbnail.getNumChannels();
    const int w = area.getWidth();
    if (channels <= 0 || w <= 0 || area.getHeight() <= 0 || !(end > start))
        return;
    g.setColour(colour);
    // Example: 30 s over 600 px → each column covers 0.05 s.
    const double perPixel = (end - start) / w;
    const float channelHeight = (float)area.getHeight() / (float)channels;
    for (int c = 0; c < channels; ++c)
    {
        const float mid = (float)area.getY() + channelHeight * ((float)c + 0.5f);
        const float half = channelHeight * 0.5f;
        for (int x = 0; x < w; ++x)
        {
            float low = 0.0f, high = 0.0f;
            thumbnail.getApproximateMinMax(start + x * perPixel, start + (x + 1) * perPixel, c, low,
                                           high);
            // Peaks are clamped to ±1 so loud audio cannot draw outside its channel's band.
            const int top = (int)std::floor(mid - juce::jlimit(-1.0f, 1.0f, high) * half);
            const int bottom = (int)std::ceil(mid - juce::jlimit(-1.0f, 1.0f, low) * half);
            // Each bar is at least 1 px high, so silence still shows as a line.
            g.fillRect(area.getX() + x, top, 1, std::max(1, bottom - top));
        }
    }
}

juce::int64 WaveEditor::overviewKey(int width, int stripHeight) const
{
    juce::int64 key = (juce::int64)width * 1000003 + stripHeight;
    auto mix = [&key](juce::int64 v) { key = key * 1099511628211LL ^ v; };
    // Times enter in milliseconds, so changes below 1 ms leave the key and the picture unchanged.
    mix((juce::int64)(totalLength * 1000.0));
    // The finished sample count changes while the thumbnail loads, so the strip is redrawn as
    // loading proceeds.
    mix((juce::int64)(thumbnail.getNumSamplesFinished()));
    mix(summary ? 1 : 0);
    if (!summary)
        for (auto* obj : objects.getList())
        {
            mix((juce::int64)(obj->startTime * 1000.0));
            mix((juce::int64)(obj->duration * 1000.0));
            mix(obj->getType() * 2 + (obj->valid ? 1 : 0));
        }
    return key;
}

void WaveEditor::drawOverview(juce::Graphics& g, int W, int A, int B)
{
    const int H = getHeight();
    const auto key = overviewKey(W, B);
    if (overviewImage.isNull() || overviewImage.getWidth() != W || overviewImage.getHeight() != B ||
        key != overviewImageKey)
    {
        overviewImageKey = key;
        // The picture starts transparent; the origin shift lets content drawn at y = A land in its
        // first row.
        overviewImage = juce::Image(juce::Image::ARGB, std::max(1, W), std::max(1, B), true);
        juce::Graphics strip(overviewImage);
        strip.setOrigin(0, -A);
        drawOverviewContent(strip, W, A, B, H);
    }
    g.drawImageAt(overviewImage, 0, A);

    overviewWindowX = timeToOverviewX(viewStart);
    // The framed window's width is the view's length converted to strip pixels.
    overviewWindowWidth = timeToOverviewX(viewEnd - viewStart);
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.fillRect(0, A, overviewWindowX, B);
    g.fillRect(overviewWindowX + overviewWindowWidth, A, W - overviewWindowX - overviewWindowWidth,
               B);
    g.setColour(juce::Colour(textColour).withAlpha(0.75f));
    g.drawRect(overviewWindowX, A, overviewWindowWidth, B, 1);
}

void WaveEditor::drawOverviewContent(juce::Graphics& g, int W, int A, int B, int H)
{
    drawWaveform(g, {0, A, W, B}, 0.0, totalLength, juce::Colour(glimraOraColour).withAlpha(0.5f));

    if (!summary)
    {
        // Many objects share a pixel of the strip: each mark is drawn once.
        struct Mark
        {
            int x, y, width;
            int colour;
            bool operator<(const Mark& o) const
            {
                return std::tie(x, y, width, colour) < std::tie(o.x, o.y, o.width, o.colour);
            }
        };
        std::set<Mark> drawn;
        for (auto* obj : objects.getList())
        {
            // Memos sit near the top, timed cues near the strip's bottom, instant cues 10 px below
            // its top; colour 0 is a valid cue, 1 an invalid one, 2 a memo.
            Mark m{timeToOverviewX(obj->startTime), 0, 0, 0};
            if (obj->getType() == TimelineObj::memoKind)
            {
                m.y = A + H / 10;
                m.colour = 2;
            }
            else
            {
                m.y = obj->duration > 0.0 ? A + B - 10 : A + 10;
                m.width = obj->duration > 0.0 ? timeToOverviewX(obj->duration) : 0;
                m.colour = obj->valid ? 0 : 1;
            }
            // A mark equal in position, width and colour to one already drawn is skipped.
            if (!drawn.insert(m).second)
                continue;
            const juce::Colour fill = m.colour == 2   ? juce::Colours::lightblue
                                      : m.colour == 0 ? juce::Colours::yellow
                                                      : juce::Colours::red;
            drawDiamond(g, fill, juce::Colours::black, (float)m.x, (float)m.y, 5.0f,
                        (float)m.width);
        }
    }
}

// ---------------------------------------------------------------------------
// Stop box

void WaveEditor::shopStopConfirm(bool show, const juce::String& text)
{
    if (show)
    {
        // A box already shown keeps its text; a second show request does not replace it.
        if (stopBox != nullptr)
            return;
        stopBox = std::make_unique<StopConfirm>(text);
        addAndMakeVisible(*stopBox);
        layOutStopBox();
        return;
    }
    if (stopBox != nullptr)
    {
        removeChildComponent(stopBox.get());
        stopBox.reset();
    }
}

juce::String WaveEditor::getStopConfirmText() const
{
    return stopBox != nullptr ? stopBox->getText() : juce::String();
}

void WaveEditor::resized()
{
    // A new width changes every pixel position, so lanes are recomputed.
    layOutStopBox();
    calcAllLanes();
}

void WaveEditor::layOutStopBox()
{
    if (stopBox == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    // Half the width, up to 400 px (W 802 and above gives 400).
    const int width = W < 802 ? W / 2 : 400;
    // 40 % of the height, up to 100 px; the box is centred at 0.4 H, the middle of the waveform
    // area. Example: H 200 → 80 px tall, centred at y 80.
    const int height = H * 80 < 20200 ? (H * 80) / 200 : 100;
    stopBox->setBounds(W / 2 - width / 2, (H * 80) / 200 - height / 2, width, height);
}
