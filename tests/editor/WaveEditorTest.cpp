/*
 * Tests the wave editor inside a Timeline against an in-memory database: how a track opens and
 * zooms, how the waveform cache is written and checked, how cues, memos and count-ins are built
 * and stay selected across reloads, which cues the controller rejects, and how the view follows
 * playback. The WaveEditorTest fixture writes short test songs and adds AudioFiles, LightShows,
 * GlimraCues and ShowMemos rows through insertRow. It then builds a fresh Timeline, whose editor
 * the tests drive directly with synthetic wheel events and offscreen paints. Dialogs are recorded
 * by ScopedDialogs rather than shown. TearDown removes the songs the fixture wrote and their cache
 * files. Tests that play set the global filePlayer, or glimraApi, and clear it again at the end.
 */
#include "editor/WaveEditor.h"

#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/VmDatabase.h"
#include "editor/StopConfirm.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "library/LightShowList.h"
#include "platform/AppGlobals.h"

#include <gtest/gtest.h>

namespace
{
class WaveEditorTest : public ::testing::Test
{
public:
    // Each test starts on a new in-memory database, so no rows carry over from an earlier test.
    void SetUp() override { db->newMemoryDb(); }
    void TearDown() override
    {
        // The timeline goes first, while the database is still open. Then each song this fixture
        // wrote, and the waveform cache file beside it, is deleted.
        timelinePanel.reset();
        db->closeDb();
        for (auto& f : written)
        {
            f.deleteFile();
            WaveformCache::cacheFileFor(f).deleteFile();
        }
    }

    juce::File mediaFile(const juce::String& name) const
    {
        // Every test song lives under "Editor Tests/" in the media folder, and the AudioFiles rows
        // store the same path relative to that folder.
        return juce::File(getVelmoraMediaFolder() + "Editor Tests/" + name + ".wav");
    }
    int addTrack(const juce::String& name, double seconds, double rate = 8000.0)
    {
        auto file = mediaFile(name);
        // A song that already exists is used as it is and is not added to written, so TearDown
        // deletes only files this fixture created. Each call still adds a new AudioFiles row.
        if (!file.existsAsFile())
        {
            EXPECT_TRUE(writeSong(file, seconds, rate));
            written.push_back(file);
        }
        return db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('" + name +
                             "','Editor Tests/" + name + ".wav')");
    }
    // Adds a show named 'Main' at the given tempo, 120 by default. Memo count-ins are timed from
    // this tempo, as the reload test shows.
    int addLightShow(int track, float tempo = 120.0f)
    {
        return db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                             juce::String(track) + ",'Main'," + juce::String(tempo) + ")");
    }
    // Adds a cue with no fade-in or fade-out. A duration of 0 gives an instant cue, as in the cue
    // lists below.
    int addCue(int show, double time, double duration, const juce::String& bank,
               const juce::String& preset)
    {
        return db->insertRow(
            "INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, FadeOutTime, "
            "BankName, PresetName) VALUES(" +
            juce::String(show) + "," + juce::String(time) + "," + juce::String(duration) +
            ",0,0,'" + bank + "','" + preset + "')");
    }
    // Adds a memo with empty text. countIn is the number of count-in objects placed before it
    // (none by default), and length defaults to 4 s.
    int addMemo(int show, double time, const juce::String& name, int countIn = 0,
                double length = 4.0)
    {
        return db->insertRow(
            "INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo, CountIn) "
            "VALUES(" +
            juce::String(show) + "," + juce::String(time) + "," + juce::String(length) + ",'" +
            name + "',''," + juce::String(countIn) + ")");
    }

    // Replaces any earlier timeline. The timeline is made 8 pixels larger each way than asked, and
    // the tests then address the editor with x from 0 to width - 1.
    Timeline& makeTimeline(int width = 1000, int height = 300)
    {
        timelinePanel = std::make_unique<Timeline>();
        timelinePanel->setBounds(0, 0, width + 8, height + 8);
        return *timelinePanel;
    }
    WaveEditor& editor() { return timelinePanel->getWaveEditor(); }

    // Lets the thumbnail thread finish and its last change message arrive.
    static bool waitForWaveform(WaveEditor& e)
    {
        // Polls for up to 500 rounds of 10 ms, about 5 s. Both the complete thumbnail and the
        // cache file beside the audio must exist before it returns true, since the cache tests
        // read that file straight after.
        for (int i = 0; i < 500; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            if (e.getThumbnail().isFullyLoaded() &&
                WaveformCache::cacheFileFor(juce::File(e.getFilePath())).existsAsFile())
                return true;
        }
        return false;
    }

    // Builds a mouse event at (x, y), with the editor as both the event and the originating
    // component, and calls mouseWheelMove directly, so no window or real pointer is needed. In the
    // tests below a positive deltaY zooms in and a negative one zooms out.
    static void wheel(WaveEditor& e, int x, int y, float delta)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = delta;
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        juce::MouseEvent event(source, {(float)x, (float)y}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &e,
                               &e, juce::Time::getCurrentTime(), {(float)x, (float)y},
                               juce::Time::getCurrentTime(), 0, false);
        e.mouseWheelMove(event, details);
    }

    // Paints into an offscreen image of at least 1 by 1 pixel, so a component of size zero still
    // gets a paint call. The tests rely on this paint to place objects and to move the view after
    // the playhead.
    static void paint(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()),
                          true);
        juce::Graphics g(image);
        c.paint(g);
    }

    VmDatabase* db = VmDatabase::getInstance();
    // Collects dialog requests in place of showing boxes; the warning tests read them back.
    ScopedDialogs dialogs;
    std::unique_ptr<Timeline> timelinePanel;
    // Songs written by addTrack, deleted with their cache files in TearDown.
    std::vector<juce::File> written;
};
} // namespace

TEST_F(WaveEditorTest, ATrackOpensWithItsFirstThirtySecondsOrWholeWhenShorter)
{
    struct Case
    {
        double seconds;
        bool summary;
        double shown;
    } cases[] = {{10.0, false, 10.0}, {120.0, false, 30.0}, {120.0, true, 90.0}, {0.5, false, 0.5}};
    // One timeline serves all cases, and each load replaces the track before it.
    auto& t = makeTimeline();
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.seconds) + (c.summary ? " summary" : ""));
        t.summaryDisplay(c.summary);
        t.loadAudioFile(addTrack("Open " + juce::String(c.seconds), c.seconds));
        EXPECT_NEAR(editor().getTotalLength(), c.seconds, 0.01);
        EXPECT_DOUBLE_EQ(editor().getViewStart(), 0.0);
        EXPECT_NEAR(editor().getViewLength(), c.shown, 0.01);
        EXPECT_DOUBLE_EQ(editor().getViewEnd(), editor().getViewStart() + editor().getViewLength());
    }
}

TEST_F(WaveEditorTest, WheelZoomKeepsThePointersTimeAndStaysBetweenOneSecondAndTheTrack)
{
    auto& t = makeTimeline(1000, 300);
    const int track = addTrack("Zoom", 120.0);
    t.loadAudioFile(track);
    auto& e = editor();

    // Zoom in about the middle: the time under the pointer stays under it.
    const double before = e.xToTime(500);
    wheel(e, 500, 10, 3.0f);
    EXPECT_LT(e.getViewLength(), 30.0);
    EXPECT_NEAR(e.xToTime(500), before, 1e-4);

    // In hard at either end: never below a second, never past the track.
    for (int x : {0, 999})
    {
        // A start of 1000 s lies past the 120 s track. The anchor is whatever time x = 999 shows
        // after setView, and forty hard zooms must keep it there while stopping at the 1-second
        // minimum.
        e.setView(x == 0 ? 0.0 : 1000.0, 30.0);
        const double anchor = e.xToTime(x);
        for (int i = 0; i < 40; ++i)
            wheel(e, x, 10, 5.0f);
        EXPECT_NEAR(e.getViewLength(), 1.0, 1e-9);
        EXPECT_NEAR(e.xToTime(x), anchor, 1e-4);
        EXPECT_GE(e.getViewStart(), 0.0);
        EXPECT_LE(e.getViewEnd(), e.getTotalLength() + 1e-9);
    }
    // Forty wheel-downs of -9 zoom out to the whole track and no further, with the view starting
    // at 0.
    for (int i = 0; i < 40; ++i)
        wheel(e, 700, 10, -9.0f);
    EXPECT_NEAR(e.getViewLength(), e.getTotalLength(), 1e-9);
    EXPECT_DOUBLE_EQ(e.getViewStart(), 0.0);

    // Objects are placed with the same mapping as the waveform after a zoom.
    const int show = addLightShow(track);
    // A cue half a second before the end of the track is placed at the far right after the zoom,
    // where rounding differences would show first.
    addCue(show, 119.5, 0.0, "Front Wash", "Sunset");
    t.loadLightShow(show);
    e.setView(100.0, 20.0);
    for (int i = 0; i < 10; ++i)
        wheel(e, 990, 10, 4.0f);
    // The paint lays out the objects and gives the cue its startX. That value must equal timeToX
    // of its time, and mapping it back must land within one pixel's worth of time: the view length
    // divided by 1000.
    paint(e);
    auto* cue = e.getObjects()[0];
    EXPECT_EQ(cue->startX, e.timeToX(cue->startTime));
    EXPECT_NEAR(e.xToTime(cue->startX), cue->startTime, e.getViewLength() / 1000.0 + 1e-6);

    // The overview strip scrolls without leaving the track.
    e.setView(0.0, 30.0);
    // At y = 280, the overview strip of the 300-pixel-high editor, the wheel scrolls instead of
    // zooming. Fifty turns move the 30 s view to the end of the track and no further.
    for (int i = 0; i < 50; ++i)
        wheel(e, 500, 280, 5.0f);
    EXPECT_NEAR(e.getViewEnd(), e.getTotalLength(), 1e-9);
    EXPECT_NEAR(e.getViewLength(), 30.0, 1e-9);
}

TEST_F(WaveEditorTest, ShortEmptyAndSizelessViewsNeverDivideByZeroOrInvertTheZoomLimits)
{
    auto& t = makeTimeline(1000, 300);
    auto& e = editor();
    // No track at all.
    wheel(e, 500, 10, 5.0f);
    EXPECT_DOUBLE_EQ(e.getViewLength(), 0.0);
    EXPECT_EQ(e.timeToX(10.0), 0);
    paint(e);

    // A track shorter than the shortest view is shown whole and stays so.
    t.loadAudioFile(addTrack("Blip", 0.4));
    // A 0.4 s song is shorter than the 1 s minimum view. Every delta, in the waveform and in the
    // strip, keeps the whole 0.4 s shown from 0, so the minimum never overtakes the maximum.
    for (float d : {5.0f, -5.0f, 9.9f, 10.0f, 30.0f})
    {
        wheel(e, 300, 10, d);
        wheel(e, 300, 280, d);
        EXPECT_NEAR(e.getViewLength(), e.getTotalLength(), 1e-9);
        EXPECT_DOUBLE_EQ(e.getViewStart(), 0.0);
    }
    paint(e);

    // No size: nothing to draw into, nothing divided.
    e.setBounds(0, 0, 0, 0);
    wheel(e, 0, 0, 5.0f);
    paint(e);
    // With no width, any x maps to the view start.
    EXPECT_DOUBLE_EQ(e.xToTime(10), e.getViewStart());
}

TEST_F(WaveEditorTest, TheWaveformIsCachedBesideTheAudioAndReadBackFromThere)
{
    auto& t = makeTimeline();
    const int track = addTrack("Cached", 20.0);
    const auto audio = mediaFile("Cached");
    const auto cache = WaveformCache::cacheFileFor(audio);
    // The cache sits beside the audio, named by its full path plus ".glimra".
    EXPECT_EQ(cache.getFullPathName(), audio.getFullPathName() + ".glimra");

    t.loadAudioFile(track);
    // The first load builds the waveform from the audio and writes the cache.
    ASSERT_TRUE(waitForWaveform(editor()));
    EXPECT_TRUE(WaveformCache::isValidFor(cache, audio));
    const auto saved = fileBytes(cache);

    // Opened again: the whole waveform is there at once, read from the cache file.
    Timeline second;
    second.setBounds(0, 0, 500, 200);
    second.loadAudioFile(track);
    EXPECT_TRUE(second.getWaveEditor().getThumbnail().isFullyLoaded());
    EXPECT_NEAR(second.getWaveEditor().getTotalLength(), 20.0, 0.01);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(fileBytes(cache), saved);
    // No temporary file is left beside it.
    EXPECT_EQ(audio.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.tmp"), 0);
}

TEST_F(WaveEditorTest, ACacheFileThatDoesNotMatchItsAudioIsIgnoredAndRebuilt)
{
    auto& t = makeTimeline();
    const int track = addTrack("Damaged", 12.0);
    // A 13 s song gives a cache that has the right format but belongs to other audio.
    const int other = addTrack("Longer", 13.0);
    const auto audio = mediaFile("Damaged");
    const auto cache = WaveformCache::cacheFileFor(audio);
    t.loadAudioFile(track);
    ASSERT_TRUE(waitForWaveform(editor()));
    const auto good = fileBytes(cache);
    t.loadAudioFile(other);
    ASSERT_TRUE(waitForWaveform(editor()));
    const auto otherCache = fileBytes(WaveformCache::cacheFileFor(mediaFile("Longer")));

    // Copies the good cache and overwrites the four bytes at the given offset with value, leaving
    // the rest intact; the case names say what each offset changes.
    auto withInt = [&](int offset, juce::int32 value)
    {
        juce::MemoryBlock b(good);
        b.copyFrom(&value, offset, 4); // little-endian, as the format
        return b;
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"one byte short", juce::MemoryBlock(good.getData(), good.getSize() - 1)},
        {"garbage", juce::MemoryBlock(std::string(good.getSize(), 'x').data(), good.getSize())},
        {"another track's waveform", otherCache},
        {"a million channels", withInt(28, 1000000)},
        {"another sample rate", withInt(32, 44100)},
        {"half finished", withInt(16, 5)},
    };
    // For each damaged cache, isValidFor rejects it and the track still loads at its 12 s length.
    // Within about 5 s the cache file must then be rewritten byte for byte as the good one.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cache.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE(WaveformCache::isValidFor(cache, audio));
        t.loadAudioFile(track);
        EXPECT_NEAR(editor().getTotalLength(), 12.0, 0.01);
        for (int i = 0; i < 500 && fileBytes(cache) != good; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_TRUE(fileBytes(cache) == good);
    }
}

TEST_F(WaveEditorTest, AReloadBuildsCuesThenMemosWithCountInsAndKeepsTheSelectionById)
{
    const int track = addTrack("Reload", 60.0);
    // At tempo 60 each count-in lasts one second.
    const int show = addLightShow(track, 60.0f); // counted in without a controller too
    const int late = addCue(show, 20.0, 4.0, "Front Wash", "Sunset");
    const int early = addCue(show, 5.0, 0.0, "Back Light", "Amber");
    const int memo = addMemo(show, 10.0, "Verse", 3);
    addMemo(show, 2.0, "Intro");

    auto& t = makeTimeline();
    t.loadAudioFile(track);
    t.loadLightShow(show);
    auto& objects = editor().getObjects();
    // Two cues, two memos and the three count-ins of Verse: 2 + 2 + 3 = 7.
    ASSERT_EQ(objects.size(), 7);
    // Types as the editor reports them. The cues come first, ordered by time although early was
    // added second. Then comes Intro at 2, Verse's three count-ins at 3 to 5, and Verse itself at
    // 6.
    const int kinds[] = {2, 2, 0, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(objects[i]->getType(), kinds[i]) << i;
    EXPECT_EQ(objects[0]->rowId, early);
    EXPECT_EQ(objects[1]->rowId, late);
    // The first count-in of Verse, a memo at 10 s with 3 beats at 60 per minute: 10 - 3 × 1 = 7 s.
    EXPECT_DOUBLE_EQ(objects[3]->startTime, 7.0);
    EXPECT_EQ(objects[6]->rowId, memo);

    objects.select(objects[1], false);
    // Passing true adds the memo to the selection. Timeline then reports one selected cue and one
    // selected memo, the memo by its row id.
    objects.select(objects[6], true);
    EXPECT_EQ(t.getSelectedCues().size(), 1u);
    ASSERT_EQ(t.getSelectedMemos().size(), 1u);
    EXPECT_EQ(t.getSelectedMemos()[0].getRecordId(), memo);

    // Another row arrives before the selected ones; they stay selected by id.
    addCue(show, 1.0, 0.0, "Strobe", "Fast");
    t.refresh();
    ASSERT_EQ(objects.size(), 8);
    ASSERT_EQ(objects.getSelection().size(), 2u);
    EXPECT_EQ(objects.getSelection()[0]->rowId, late);
    EXPECT_TRUE(objects[2]->selected);
    EXPECT_EQ(objects.getSelection()[1]->rowId, memo);
    EXPECT_TRUE(objects[7]->selected);
    EXPECT_DOUBLE_EQ(editor().getLastFollowTime(), -1.0);

    // A tempo changed underneath (Undo, Redo) moves the count-ins on the next reload.
    db->execDML("UPDATE LightShows SET Tempo=120 WHERE LightShowID=" + juce::String(show));
    t.refresh();
    ASSERT_EQ(objects[4]->getType(), 1);
    EXPECT_DOUBLE_EQ(objects[4]->startTime, 8.5);
}

TEST_F(WaveEditorTest, CuesTheControllerCannotPlayAreRedAndWarnedOnceForEachLoadedLightshow)
{
    // ScopedGlimra provides a controller api for the test, and the cue checks below ask it which
    // banks and presets exist.
    ScopedGlimra glimra;
    ASSERT_NE(glimra.api, nullptr);
    const int track = addTrack("Checked", 30.0);
    const int show = addLightShow(track);
    addCue(show, 1.0, 4.0, "Front Wash", "Sunset");
    addCue(show, 2.0, 4.0, "Specials", "Spot Left"); // timed, but its bank has no "Off"
    addCue(show, 3.0, 0.0, "Specials", "Mirror Ball");
    const int broken = addLightShow(track);
    addCue(broken, 1.0, 0.0, "Lasers", "Green");
    addCue(broken, 2.0, 0.0, "Strobe", "Medium");
    addMemo(show, 5.0, "Verse");

    auto& t = makeTimeline();
    t.loadAudioFile(track);
    // The box waits in a modal loop, where the follower ticks: it comes when
    // every object is in place.
    int objectsDuringTheBox = 0;
    // The recorder calls this when the box is requested and counts the objects at that moment:
    // three cues plus the one memo, whose count-in is 0.
    dialogs.recorder.onRequest = [&](const DialogRequest&)
    { objectsDuringTheBox = editor().getObjects().size(); };
    t.loadLightShow(show);
    EXPECT_EQ(objectsDuringTheBox, 4);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Problems were detected in the lightshow...");
    EXPECT_EQ(dialogs.requests()[0].icon, DialogIcon::warning);
    // The text starts with a line break and has one line per problem. Only the timed Specials cue
    // is rejected: objects[1] is invalid, while the instant Mirror Ball at index 2 stays valid.
    EXPECT_EQ(dialogs.requests()[0].text, "\nGLIMRA bank 'Specials' requires an 'Off' preset.");
    auto& objects = editor().getObjects();
    EXPECT_TRUE(objects[0]->valid);
    EXPECT_FALSE(objects[1]->valid);
    EXPECT_TRUE(objects[2]->valid);

    // Every drag and Undo reloads: the box does not come back, the cue stays red.
    t.refresh();
    t.refresh();
    EXPECT_EQ(dialogs.requests().size(), 1u);
    EXPECT_FALSE(objects[1]->valid);

    // A different lightshow is checked afresh and gives a second box. It has one line for the
    // missing bank and one for the missing preset, written as "bank | preset".
    t.loadLightShow(broken);
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[1].text, "\nGLIMRA bank 'Lasers' does not exist.\nGLIMRA preset "
                                          "'Strobe | Medium' does not exist.");

    // Summary display plays songs that may start by themselves: no box there.
    t.summaryDisplay(true);
    t.loadLightShow(show);
    t.refresh();
    EXPECT_EQ(dialogs.requests().size(), 2u);
    EXPECT_FALSE(objects[1]->valid);
}

TEST_F(WaveEditorTest, LoadingAnotherTrackUnloadsTheLightshowOfTheOldOne)
{
    const int first = addTrack("First", 20.0);
    const int second = addTrack("Second", 20.0);
    const int show = addLightShow(first);
    addCue(show, 0.0, 0.0, "Front Wash", "Sunset");
    addMemo(show, 1.0, "Hello");

    auto& t = makeTimeline();
    t.loadAudioFile(first);
    t.loadLightShow(show);
    EXPECT_EQ(editor().getObjects().size(), 2);
    // After the second track loads, the timeline and the editor both report lightshow id -1 and no
    // objects, and a refresh does not bring the old show back.
    t.loadAudioFile(second);
    EXPECT_EQ(t.getLightShowID(), -1);
    EXPECT_EQ(editor().getLightShowId(), -1);
    EXPECT_TRUE(editor().getObjects().isEmpty());
    t.refresh();
    EXPECT_TRUE(editor().getObjects().isEmpty());
}

TEST_F(WaveEditorTest, TheLightshowListLocksTheTimelineGivesItTheTrackAndLoadsTheChosenLightshow)
{
    const int track = addTrack("Listed", 20.0);
    const int first = addLightShow(track);
    const int second = addLightShow(track);
    addMemo(second, 3.0, "Only in the second");
    auto& t = makeTimeline();
    // Unlocked first, so that the list's locking can be seen.
    t.lockTimeline(false);

    LightShowList list;
    list.setBounds(0, 0, 800, 600);
    // loadSong locks the timeline, gives it the song by its full path and loads the track's first
    // lightshow.
    list.loadSong(track);
    EXPECT_TRUE(t.isLocked());
    EXPECT_EQ(editor().getFilePath(), mediaFile("Listed").getFullPathName());
    EXPECT_EQ(t.getLightShowID(), first);
    // Selecting the list's second row loads the second lightshow, with its one memo and no
    // count-ins.
    list.getList().selectRow(1);
    EXPECT_EQ(t.getLightShowID(), second);
    EXPECT_EQ(editor().getObjects().size(), 1);
}

TEST_F(WaveEditorTest, TheStopBoxSitsAtTheCentreOfTheWaveformAndKeepsItsFirstText)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> box;
    } cases[] = {
        {1000, 200, {300, 40, 400, 80}}, // wide: 400 across; low: 0.4 of the height
        {600, 300, {150, 70, 300, 100}}, // narrow: half the width; high: 100 tall
        {801, 252, {200, 50, 400, 100}}, // just at both limits
        {0, 0, {0, 0, 0, 0}},
    };
    // Each case resizes the same timeline so the editor is w by h. The box is min(400, w / 2) wide
    // and min(100, 0.4 × h) tall, and centred across: for w = 1000, (1000 - 400) / 2 = 300. Size
    // zero gives an empty box at 0, 0.
    auto& t = makeTimeline();
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + "x" + juce::String(c.h));
        t.setBounds(0, 0, c.w + 8, c.h + 8);
        EXPECT_FALSE(t.isStopConfirmDisplayed());
        t.showStopConfirm("Press the footswitch again to stop playback!");
        // A second showStopConfirm while the box is up does not change its text.
        t.showStopConfirm("Another text");
        ASSERT_TRUE(t.isStopConfirmDisplayed());
        EXPECT_EQ(editor().getStopConfirmText(), "Press the footswitch again to stop playback!");
        // While the box shows it is the editor's only child, and hiding it removes it.
        auto* box = dynamic_cast<StopConfirm*>(editor().getChildComponent(0));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getBounds(), c.box);
        t.hideStopConfirm();
        EXPECT_FALSE(t.isStopConfirmDisplayed());
        EXPECT_EQ(editor().getNumChildComponents(), 0);
    }
}

TEST_F(WaveEditorTest, ALightshowSwitchesTheControllerToItsShowAndAnUnknownShowChangesNothing)
{
    ScopedGlimra glimra;
    ASSERT_NE(glimra.api, nullptr);
    const int track = addTrack("Shows", 10.0);
    const int festival = addLightShow(track);
    db->execDML("UPDATE LightShows SET GlimraShowName='Festival' WHERE LightShowID=" +
                juce::String(festival));
    // 'Gone Tour' is a show name the controller does not have. Loading it leaves the current show
    // alone and raises no box.
    const int unknown = addLightShow(track);
    db->execDML("UPDATE LightShows SET GlimraShowName='Gone Tour' WHERE LightShowID=" +
                juce::String(unknown));
    const int plain = addLightShow(track); // no show named: the default one

    auto& t = makeTimeline();
    t.loadAudioFile(track);
    t.loadLightShow(festival);
    EXPECT_EQ(juce::String(glimra.api->getCurrentShow()), "Festival");
    t.loadLightShow(unknown);
    EXPECT_EQ(juce::String(glimra.api->getCurrentShow()), "Festival");
    EXPECT_TRUE(dialogs.requests().empty());
    t.loadLightShow(plain);
    EXPECT_EQ(juce::String(glimra.api->getCurrentShow()), "Default Show");
}

TEST_F(WaveEditorTest, DuringPlaybackTheViewFollowsThePlayheadUnlessFollowingIsOff)
{
    auto& t = makeTimeline(1000, 300);
    const int track = addTrack("Follow", 120.0);
    t.loadAudioFile(track);
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(mediaFile("Follow").getFullPathName()));
    // The global filePlayer points at this player for the test, and getPlayheadTime is checked
    // against it below. It is cleared at the end.
    filePlayer = &player;
    player.setCurrentTime(60.0);
    ASSERT_TRUE(player.play(0.0));

    struct Case
    {
        bool following;
        double position, viewStart;
    } cases[] = {{false, 60.0, 0.0}, {true, 60.0, 45.0}, {true, 5.0, 0.0}, {true, 119.0, 90.0}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.position) + (c.following ? " following" : ""));
        editor().setView(0.0, 30.0);
        if (t.getFollowing() != c.following)
            t.toggleFollowing();
        player.setCurrentTime(c.position);
        // The view moves on this paint, with no message loop run.
        paint(editor());
        EXPECT_NEAR(editor().getViewStart(), c.viewStart, 0.05);
        EXPECT_NEAR(editor().getViewLength(), 30.0, 1e-9);
        EXPECT_NEAR(t.getPlayheadTime(), c.position, 0.05);
    }
    player.stop(0.0);
    filePlayer = nullptr;
}

TEST_F(WaveEditorTest, AnObjectScrolledOutOfViewLeavesNoBoxWhereItWasDrawn)
{
    const int track = addTrack("Scrolled", 200.0);
    const int show = addLightShow(track);
    addCue(show, 100.0, 0.0, "Front Wash", "Sunset");
    addMemo(show, 100.0, "Late");
    auto& t = makeTimeline(1000, 300);
    t.loadAudioFile(track);
    t.loadLightShow(show);
    auto& e = editor();
    e.setView(90.0, 30.0);
    paint(e);
    // 100 s is on screen in the 90 to 120 s view. Each object's label is hit at that x, halfway
    // between the object's box top and bottom.
    const int x = e.timeToX(100.0);
    for (auto* obj : e.getObjects().getList())
        EXPECT_TRUE(obj->isInLabel(x, (int)(obj->boxTop + obj->boxBottom) / 2));

    // Scrolled to 0 to 30 s, the objects at 100 s are off screen. No y from 0 to 236 at their old
    // x may still fall inside any label.
    e.setView(0.0, 30.0);
    paint(e);
    for (auto* obj : e.getObjects().getList())
        for (int y = 0; y < 240; y += 4)
            EXPECT_FALSE(obj->isInLabel(x, y)) << obj->getType() << " at " << y;
}

namespace
{
// A controller whose show takes a while to load, as a real rig's does.
juce::String slowShow = "Default Show";
// Index 0 names "Default Show" and any other index "Slow Show", for the two shows the fake api
// reports.
const char* slowShowName(int32_t i)
{
    return i == 0 ? "Default Show" : "Slow Show";
}
// Sleeps 150 ms before the new show counts as current, so the editor's timer ticks while the
// switch is still under way.
void slowLoad(const char* name)
{
    juce::Thread::sleep(150);
    slowShow = name;
}
} // namespace

TEST_F(WaveEditorTest, TicksWhileTheControllerSwitchesShowsDoNotStopTheReplayAfterTheReload)
{
    // A zero-initialised GlimraApi filled from captureless lambdas and the two functions above. It
    // reports two shows, no banks and no presets.
    GlimraApi api{};
    api.getNumShows = [] { return (int32_t)2; };
    api.getShowName = slowShowName;
    api.getCurrentShow = [] { return slowShow.toRawUTF8(); };
    api.loadShow = slowLoad;
    api.getNumBanks = [] { return (int32_t)0; };
    api.getBankName = [](int32_t) { return ""; };
    api.getNumPresets = [](const char*) { return (int32_t)0; };
    api.getPresetName = [](const char*, int32_t) { return ""; };
    // glimraApi is set to this api for the test. It is cleared at the end, and slowShow reset, so
    // later tests see neither.
    glimraApi = &api;

    const int track = addTrack("Slow", 10.0);
    const int show = addLightShow(track);
    addMemo(show, 1.0, "Intro", 0, 5.0);
    auto& t = makeTimeline();
    t.loadAudioFile(track);
    t.loadLightShow(show);
    LightShowList memoPanel;
    FilePlayerProcessor player;
    ASSERT_TRUE(player.loadFile(mediaFile("Slow").getFullPathName()));
    player.setCurrentTime(3.0);
    filePlayer = &player;

    // Naming 'Slow Show' on the lightshow makes the refresh switch the controller to it, which
    // takes slowLoad's 150 ms.
    db->execDML("UPDATE LightShows SET GlimraShowName='Slow Show' WHERE LightShowID=" +
                juce::String(show));
    t.refresh(); // the editor's timer ticks while the show loads
    EXPECT_EQ(slowShow, "Slow Show");
    // At 3 s the Intro memo, which runs from 1 s for 5 s, is the current one. The memo panel shows
    // it only if the ticks during the switch did not stop the replay after the reload.
    editor().followTo(3.0);
    EXPECT_EQ(memoPanel.getMemo(), "Intro");

    filePlayer = nullptr;
    glimraApi = nullptr;
    slowShow = "Default Show";
}
