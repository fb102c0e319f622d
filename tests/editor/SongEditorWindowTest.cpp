/*
 * Drives the main host window through its command manager and its page switching. The first test
 * checks that the "Lyrics quick import..." item in the Tracks menu is enabled only while the song
 * editor shows a lightshow, and that invoking the command there turns pushed text into memos. The
 * second test fills a lightshow with memos, cues from the controller's first banks and a MIDI
 * chunk. It then saves snapshots of the song editor at two window sizes, during tap-tempo
 * learning, and of the add-memo dialog. Both tests call start() before touching the window.
 */
#include "EditorTestSupport.h"
#include "StartedWindow.h"
#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/MidiEventModel.h"
#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "editor/WaveEditor.h"
#include "engine/GlimraPluginAbi.h"
#include "library/LibraryPanel.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/NativeForm.h"

namespace
{
// Finds the Tracks menu by its position among the menu bar names and looks for the item by its
// exact text. If the item is missing, a non-fatal failure is recorded and false is returned, so
// the caller's expectation fails as well.
bool lyricsItemEnabled(MainHostWindow& window)
{
    auto names = window.getMenuBarNames();
    auto menu = window.getMenuForIndex(names.indexOf("Tracks"), "Tracks");
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "Lyrics quick import...")
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no lyrics item";
    return false;
}

// Inserts an audio file row and then a lightshow row that points at it, and returns the
// lightshow's row id. The first insert's id is spliced into the second statement, so the two
// inserts must stay in this order.
int addEditedLightshow()
{
    auto* db = VmDatabase::getInstance();
    const int track = db->insertRow("INSERT INTO AudioFiles(Name,Path,LengthSecs) "
                                    "VALUES('Northern Lights','Autumn Tour/Northern Lights.wav',"
                                    "214)");
    return db->insertRow("INSERT INTO LightShows(AudioFileID,Name,GlimraShowName,Tempo) VALUES(" +
                         juce::String(track) + ",'Main show','Default Show',118)");
}
} // namespace

TEST_F(WindowTest, LyricsImportIsGreyedUnlessALightshowIsBeingEdited)
{
    start();
    // The window must be registered and be the first command target before the menu can report
    // item states and before invokeDirectly can reach it. The target is cleared at the end of the
    // test so the manager does not keep pointing at this window.
    commands.registerAllCommandsForTarget(window.get());
    commands.setFirstCommandTarget(window.get());
    const int id = addEditedLightshow();
    // The lightshow row exists at this point, but it is not open in the song editor, so the item
    // stays greyed.
    EXPECT_FALSE(lyricsItemEnabled(*window));

    window->switchToWindow(songEditorPanel, id);
    EXPECT_TRUE(lyricsItemEnabled(*window));
    {
        ScopedDialogs dialogs;
        // The queued text answers the next text dialog. It holds two blocks separated by a blank
        // line, and the check below expects two memos on the lightshow.
        dialogs.recorder.pushText("Verse\n\nChorus");
        EXPECT_TRUE(commands.invokeDirectly(0x30014, false));
        // Exactly one dialog was shown, and its title is empty.
        EXPECT_EQ(dialogs.titles(), juce::StringArray({""}));
        EXPECT_EQ(LightShowModel(id).getMemos().size(), 2u);
    }

    // Opening the lightshow list with -1 leaves no lightshow in edit. The item greys again, and
    // invoking the command returns false without requesting any dialog.
    window->switchToWindow(lightShowListPanel, -1);
    EXPECT_FALSE(lyricsItemEnabled(*window));
    ScopedDialogs dialogs;
    EXPECT_FALSE(commands.invokeDirectly(0x30014, false));
    EXPECT_TRUE(dialogs.requests().empty());
    commands.setFirstCommandTarget(nullptr);
}

// Pictures of the page with the stand-in controller's banks and presets, for a
// person to look at. The timeline below it is drawn by its own panel.
TEST_F(WindowTest, SongEditorScreenshotsAtTwoWindowSizes)
{
    loadLookAndFeel();
    start();
    // Both checks are preconditions: the cue loop below calls the controller API directly through
    // glimraApi.
    ASSERT_TRUE(window->isStartedUp());
    ASSERT_NE(glimraApi, nullptr);

    const int id = addEditedLightshow();
    LightShowModel ls(id);
    const int track = ls.getIntField("AudioFileID");
    // Writes a 214 s song at the track's stored path, which matches the LengthSecs that
    // addEditedLightshow gave the row.
    ASSERT_TRUE(writeSong(juce::File(AudioFileModel(track).getFullPath()), 214.0, 11025.0));
    ls.addMemo("Verse 1", "Frozen lakes beneath the sky", 12.0, 2, -1, -1, 8.0);
    ls.addMemo("Chorus", "Northern lights", 22.0, 0, -1, -1, 6.0);
    // A few cues of the controller's first banks, timed and instant.
    for (int b = 0; b < juce::jmin(4, (int)glimraApi->getNumBanks()); ++b)
    {
        const juce::String bank(glimraApi->getBankName(b));
        juce::StringArray presets;
        for (int p = 0; p < glimraApi->getNumPresets(bank.toRawUTF8()); ++p)
            presets.add(glimraApi->getPresetName(bank.toRawUTF8(), p));
        const double duration = presets.contains("Off") ? 4.0 : 0.0; // timed only with "Off"
        // "Off" only decides whether the cues are timed; it is removed here so it is never one of
        // the presets placed.
        presets.removeString("Off");
        // Places at most two presets per bank at 2 + 3.5·bank + 7·preset seconds. Bank 0 gets cues
        // at 2 and 9 s, bank 3 at 12.5 and 19.5 s. Some times coincide: bank 0's second cue and
        // bank 2's first cue both start at 9 s.
        for (int p = 0; p < juce::jmin(2, presets.size()); ++p)
            ls.addCue(bank, presets[p], 2.0 + b * 3.5 + p * 7.0, duration, 0.0, 0.0);
    }
    MidiEventModel chunk;
    chunk.createMidiEvent("Keys", "Pad swell");
    library->doRefresh();
    timeline->loadAudioFile(track); // as the lightshow list does before the page opens
    window->switchToWindow(songEditorPanel, id);
    // Runs the message loop in 10 ms slices, at most 300 times (about 3 s), until the waveform
    // thumbnail is fully loaded. No failure is raised if loading is still unfinished.
    for (int i = 0; i < 300 && !timeline->getWaveEditor().getThumbnail().isFullyLoaded(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    // The banks list must already be filled from the controller. The first bank and its preset 0
    // are selected so the pictures show a chosen preset.
    ASSERT_GT(songEditor->getBanksList().getNames().size(), 0);
    const auto bank = songEditor->getBanksList().getNames()[0];
    songEditor->selectBankAndPreset(bank,
                                    juce::String(glimraApi->getPresetName(bank.toRawUTF8(), 0)));

    auto save = [](juce::Component& c, const juce::String& name)
    { EXPECT_TRUE(saveSnapshot(c, name)) << name; };
    for (auto size : {juce::Point<int>(1280, 800), juce::Point<int>(900, 700)})
    {
        window->setSize(size.x, size.y);
        // The 100 ms message loop lets the resize and layout messages run before the snapshots are
        // taken.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        const auto name = "song-editor-" + juce::String(size.x) + "x" + juce::String(size.y);
        save(*window, name + "-window");
        save(*songEditor, name);
        // Everything of the page lies inside it.
        for (auto* child : songEditor->getChildren())
            EXPECT_TRUE(songEditor->getLocalBounds().contains(child->getBounds()))
                << child->getName() << " " << child->getBounds().toString();
    }

    // Tap tempo learning: green thumb, "Learning: " in front of the value.
    songEditor->tapAt(10000);
    // The second tap follows the first by 500, which puts the editor into the learning state
    // photographed next.
    songEditor->tapAt(10500);
    save(*songEditor, "song-editor-900x700-learning");

    // The "Add memo" dialog as it is shown.
    ScopedDialogs dialogs;
    // A form answer is queued so the button's dialog is recorded instead of waiting for a person.
    // The recorded request is then rebuilt as a NativeForm and photographed.
    dialogs.recorder.pushForm({{"Name", "Chorus"}}, 1);
    songEditor->buttonClicked(songEditor->getButton("Add memo"));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    NativeForm form(dialogs.requests()[0]);
    form.setVisible(true);
    // The 50 ms message loop lets the shown form lay itself out before it is saved.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    save(form, "song-editor-add-memo-dialog");
}
