// Pictures of a lightshow in the editor, in summary display and in the
// lightshow list, in the started window, for a person to look at.
#include "EditorTestSupport.h"
#include "StartedWindow.h"
#include "data/AudioFileModel.h"
#include "editor/Timeline.h"
#include "editor/WaveEditor.h"
#include "library/LightShowList.h"
#include "look/GlimraLookAndFeel.h"

namespace
{
// Saves a snapshot of the component under the given name. A failed save fails the test, and the
// name is printed with the failure so that the missing picture can be told apart from the others.
void savePicture(juce::Component& c, const juce::String& name)
{
    EXPECT_TRUE(saveSnapshot(c, name)) << name;
}

// Runs the message loop for the given milliseconds, 150 by default, so that posted repaints,
// layouts and change messages are handled before the next picture is taken.
void settle(int ms = 150)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
} // namespace

TEST_F(WindowTest, WaveEditorScreenshotsOfALightshowInTheEditorInSummaryAndInTheList)
{
    loadLookAndFeel();
    start();
    ASSERT_TRUE(window->isStartedUp());
    // From here on, dialogs are recorded instead of shown, so the problem box that the lightshow
    // raises on load can be checked by its title below.
    ScopedDialogs dialogs;
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(lightShowList, nullptr);

    auto* db = VmDatabase::getInstance();
    const auto audio = juce::File(getVelmoraMediaFolder() + "Autumn Tour/Northern Lights.wav");
    // Writes a 200-second song at 11025 Hz into the media folder. Its path relative to that folder
    // is what the AudioFiles row below stores.
    ASSERT_TRUE(writeSong(audio, 200.0, 11025.0));
    // insertRow returns the new row's id. That id links both lightshows to the track, and the cues
    // and memos to the main show.
    const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Northern "
                                    "Lights','Autumn Tour/Northern Lights.wav')");
    const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo, Note) "
                                   "VALUES(" +
                                   juce::String(track) +
                                   ",'Main show',96,'Full rig, haze from the second chorus')");
    // A second lightshow on the same track gives the list two rows. The check on getLightShowID
    // below expects the main show, the first one added, to be the one loaded.
    db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" + juce::String(track) +
                  ",'Acoustic',96)");

    // 20 cues in 4 banks: timed washes and strobes, instant specials, one unknown preset.
    struct Cue
    {
        double time, duration, fadeIn, fadeOut;
        const char* bank;
        const char* preset;
    } cues[] = {
        {0.0, 18.0, 2.0, 1.0, "Front Wash", "Warm White"},
        {1.0, 0.0, 0.5, 0.0, "Specials", "Spot Left"},
        {4.0, 14.0, 1.0, 2.0, "Back Light", "Amber"},
        {6.5, 0.0, 0.0, 0.0, "Specials", "Spot Right"},
        {7.0, 0.0, 0.0, 0.0, "Specials", "Mirror Ball"},
        {12.0, 3.0, 0.0, 0.5, "Strobe", "Slow"},
        {18.0, 20.0, 1.5, 1.0, "Front Wash", "Sunset"},
        {20.0, 2.0, 0.0, 0.0, "Strobe", "Fast"},
        {21.0, 12.0, 0.0, 3.0, "Back Light", "Deep Red"},
        {22.0, 0.0, 0.0, 0.0, "Specials", "Spot Left"},
        {26.0, 5.0, 0.5, 0.5, "Back Light", "Purple Haze"},
        {29.0, 0.0, 1.0, 0.0, "Specials", "Disco Laser"},
        {40.0, 20.0, 2.0, 2.0, "Front Wash", "Cool Blue"},
        {44.0, 4.0, 0.0, 0.0, "Strobe", "Fast"},
        {60.0, 0.0, 0.0, 0.0, "Specials", "Mirror Ball"},
        {62.0, 30.0, 3.0, 3.0, "Back Light", "Amber"},
        {80.0, 20.0, 1.0, 1.0, "Front Wash", "Warm White"},
        {100.0, 6.0, 0.0, 2.0, "Strobe", "Slow"},
        {120.0, 40.0, 2.0, 4.0, "Front Wash", "Sunset"},
        {150.0, 0.0, 0.0, 0.0, "Specials", "Spot Right"},
    };
    for (auto& c : cues)
        db->insertRow("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                      "FadeOutTime, BankName, PresetName) VALUES(" +
                      juce::String(show) + "," + juce::String(c.time) + "," +
                      juce::String(c.duration) + "," + juce::String(c.fadeIn) + "," +
                      juce::String(c.fadeOut) + ",'" + c.bank + "','" + c.preset + "')");
    // Each memo's countIn adds that many count-in objects: 0 + 4 + 2 + 4 + 0 = 10, which is the 10
    // in the object count checked after the load.
    struct Memo
    {
        double time, length;
        const char* name;
        const char* text;
        int countIn;
    } memos[] = {
        {2.5, 6.0, "Intro", "Wait for the drums", 0},
        {10.0, 10.0, "Verse 1", "Walking through the northern lights\nnever looking back", 4},
        {24.0, 8.0, "Chorus", "And the sky burns green", 2},
        {40.0, 16.0, "Verse 2", "", 4},
        {66.0, 10.0, "Bridge - slow down", "Hold it, hold it", 0},
    };
    for (auto& m : memos)
        db->insertRow("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo, "
                      "CountIn) VALUES(" +
                      juce::String(show) + "," + juce::String(m.time) + "," +
                      juce::String(m.length) + ",'" + m.name + "','" + m.text + "'," +
                      juce::String(m.countIn) + ")");
    // Trims the main show's audio by 1.5 s at the start and 8 s at the end, so that the pictures
    // include trimmed parts.
    db->execDML("UPDATE LightShows SET TrimStart=1.5, TrimEnd=8 WHERE LightShowID=" +
                juce::String(show));

    window->setSize(1400, 900);
    // Loading the song through the list hands the track to the timeline and loads the track's
    // first lightshow.
    lightShowList->loadSong(track);
    settle(300);
    auto& editor = timeline->getWaveEditor();
    // Waits in 10 ms rounds, at most 300 of them (about 3 s), for the waveform thumbnail to
    // finish. This keeps the pictures from showing a half-built wave.
    for (int i = 0; i < 300 && !editor.getThumbnail().isFullyLoaded(); ++i)
        settle(10);
    settle();
    EXPECT_EQ(timeline->getLightShowID(), show);
    // 20 cues, 5 memos and the 10 count-ins of those memos.
    EXPECT_EQ(editor.getObjects().size(), 20 + 5 + 10);
    // The unknown preset is reported once.
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Problems were detected in the lightshow..."}));
    savePicture(*window, "waveeditor-lightshow-list-window");
    savePicture(*lightShowList, "waveeditor-lightshow-list");
    savePicture(*timeline, "waveeditor-locked");

    // Editing on, two objects selected: marker lines and outlines show.
    timeline->lockTimeline(false);
    auto& objects = editor.getObjects();
    // Index 6 is among the 20 cues, and 35 - 1 - 10 = 24 lies past them among the memo objects.
    // The second select passes true so that it adds to the selection instead of replacing it.
    objects.select(objects[6], false);
    objects.select(objects[objects.size() - 1 - 10], true);
    editor.repaint();
    settle();
    savePicture(*timeline, "waveeditor-editing");

    // Zoomed out to the whole track.
    editor.setView(0.0, editor.getTotalLength());
    settle();
    savePicture(*timeline, "waveeditor-whole-track");

    // Summary display, as the show player shows it under the stage memo.
    timeline->summaryDisplay(true);
    timeline->lockTimeline(true);
    // The summary strip is shorter, 360 pixels high, and its view spans
    // WaveEditor::summaryViewSeconds from the start of the track.
    timeline->setSize(1400, 360);
    editor.setView(0.0, WaveEditor::summaryViewSeconds);
    settle();
    savePicture(*timeline, "waveeditor-summary");
    timeline->showStopConfirm("Press the footswitch again to stop playback!");
    settle();
    savePicture(*timeline, "waveeditor-summary-stop-box");
    // Hiding the box and leaving summary display put the timeline back as it was before this part.
    timeline->hideStopConfirm();
    timeline->summaryDisplay(false);
    // None of the editing, zooming, summary or stop-box steps raised a second dialog.
    EXPECT_EQ(dialogs.titles().size(), 1);
}
