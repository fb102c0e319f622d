// The transport keys, MIDI control changes and the footswitch, with the
// press-again confirmation before a stop.
#include "app/RemoteControl.h"
#include "StartedWindow.h"
#include "TestAudio.h"
#include "data/VmDatabase.h"
#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "library/LibraryPanel.h"
#include "library/LightShowList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Atomic, so the value can be read from a thread other than the one advancing it, as the device
// thread in the cross-thread test may do.
std::atomic<double> fakeNow{10000.0};
// Handed to RemoteControl::setClock in SetUp, so the control's timing follows fakeNow; tests move
// time only by assigning fakeNow.
double fakeClock()
{
    return fakeNow.load();
}

// Keeps what the presses did, in order.
class RecordingStage : public RemoteControl::Stage
{
public:
    // The control reads these three flags; each case sets them before the press. play, stop and
    // rewind update playing, so a later press sees the new state.
    bool playing = false;
    bool editing = false;
    bool showLoaded = false;
    // Each call is appended as text, e.g. play(1.5) becomes "play 1.5" and play(0) becomes "play
    // 0", and tests compare the whole list.
    juce::StringArray calls;

    bool isPlaying() override { return playing; }
    void play(double fade) override
    {
        calls.add("play " + juce::String(fade));
        playing = true;
    }
    void stop(double fade) override
    {
        calls.add("stop " + juce::String(fade));
        playing = false;
    }
    void rewind() override
    {
        calls.add("rewind");
        playing = false;
    }
    bool isEditing() override { return editing; }
    bool isShowLoaded() override { return showLoaded; }
    void nextSong() override { calls.add("next"); }
    void previousSong() override { calls.add("previous"); }
    void tapTempo() override { calls.add("tap"); }
    void showStopConfirm(const juce::String& text) override { calls.add("ask " + text); }
    void hideStopConfirm() override { calls.add("hide"); }
};

// The channel defaults to 1; the tables use numbers 22 to 25, the values resetGlobals gives
// startCC, rewindCC, nextCC and prevCC.
juce::MidiMessage cc(int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent(channel, number, value);
}

// The settings and flags the control reads, back to their defaults around each test.
class RemoteControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Globals are reset before the clock is installed, so any control a test builds starts
        // from the default settings and from fakeNow at 10000.
        resetGlobals();
        fakeNow = 10000.0;
        RemoteControl::setClock(fakeClock);
    }
    void TearDown() override
    {
        // The control goes first, then the clock is removed and the globals are reset, so the next
        // test starts with no control and the default settings.
        control.reset();
        filePlayer = nullptr; // a test may have lent its own player
        RemoteControl::setClock(nullptr);
        resetGlobals();
    }
    static void resetGlobals()
    {
        // Defaults are one press-again confirmation before a stop, a 1.5 s fade and CC numbers 22
        // to 25; the four received flags are cleared so the cases can check that handling leaves
        // none set.
        dcRequiredToStop = 1;
        fadeTime = 1.5f;
        startCC = 22;
        rewindCC = 23;
        nextCC = 24;
        prevCC = 25;
        for (auto* flag :
             {&startEventReceived, &rewindEventReceived, &nextEventReceived, &prevEventReceived})
            *flag = false;
    }

    // A control acting on a recording stage; `stage` stays valid while `control` lives.
    void makeControl()
    {
        // stage is taken as a raw pointer before ownership moves into the control; it dangles once
        // control is reset or replaced, so it is only read between one makeControl and the next.
        auto recording = std::make_unique<RecordingStage>();
        stage = recording.get();
        control = std::make_unique<RemoteControl>(std::move(recording));
    }

    // Lets ms of fake time pass with the 20 ms timer running.
    void tickFor(double ms)
    {
        // Time advances in 20 ms steps with a tick after each, so tickFor(900) gives 45 ticks
        // ending at +900 ms and tickFor(1100) gives 55 ticks; a value that isn't a multiple of 20
        // rounds up, e.g. 910 runs 46 ticks.
        for (double passed = 0; passed < ms; passed += 20)
        {
            fakeNow = fakeNow + 20;
            control->timerTick();
        }
    }

    RecordingStage* stage = nullptr;
    std::unique_ptr<RemoteControl> control;
};

const juce::KeyPress space(juce::KeyPress::spaceKey);
const juce::KeyPress escape(juce::KeyPress::escapeKey);
const juce::KeyPress ctrlT('t', juce::ModifierKeys::ctrlModifier, 0);
} // namespace

TEST_F(RemoteControlTest, EachKeyAndControlChangeDoesWhatItsSituationAsks)
{
    // Wraps a key press as a case action whose result is keyPressed's answer.
    const auto key = [](juce::KeyPress k)
    { return [k](RemoteControl& c) { return c.keyPressed(k); }; };
    const auto midi = [](juce::MidiMessage m)
    {
        // handleMidi is static and is paired here with the instance's handleEvents. The lambda
        // returns false because a control change has no used answer, which matches Case::used's
        // default.
        return [m](RemoteControl& c)
        {
            RemoteControl::handleMidi(m);
            c.handleEvents();
            return false;
        };
    };
    // Settings hooks run after resetGlobals and before makeControl, so the control is built with
    // the shared number. When start and rewind share 22, the row expects play; when rewind and
    // next share 23, the row expects rewind even with a show loaded.
    const auto sameNumber = [] { rewindCC = startCC; };
    const auto rewindShares = [] { nextCC = rewindCC; };
    // dc becomes dcRequiredToStop, and 0 makes a press stop at once. The rows pin down these
    // rules: a CC value of 65 or more on any channel counts as a press, while 64 or less, or a
    // note, is ignored. In the editor, play and Space-stop use no fade. The start and rewind CCs
    // still ask while playing. Next and previous act only with a show loaded. Ctrl+T taps only in
    // the editor.
    struct Case
    {
        const char* what;
        std::function<bool(RemoteControl&)> press;
        bool playing, editing, showLoaded;
        int dc;
        juce::StringArray expected;
        bool used = false; // keyPressed's answer
        std::function<void()> settings = {};
    } cases[] = {
        {"start CC 127 while stopped", midi(cc(22, 127)), false, false, false, 1, {"play 1.5"}},
        {"start CC 65 on channel 16", midi(cc(22, 65, 16)), false, false, false, 1, {"play 1.5"}},
        {"start CC 64 is ignored", midi(cc(22, 64)), false, false, false, 1, {}},
        {"pedal release is ignored", midi(cc(22, 0)), false, false, false, 1, {}},
        {"start CC in the song editor", midi(cc(22, 127)), false, true, false, 1, {"play 0"}},
        {"start CC while playing asks",
         midi(cc(22, 127)),
         true,
         false,
         false,
         1,
         {"ask Press the footswitch again to stop playback!"}},
        {"start CC in the editor still asks",
         midi(cc(22, 127)),
         true,
         true,
         false,
         1,
         {"ask Press the footswitch again to stop playback!"}},
        {"start CC without confirmation", midi(cc(22, 127)), true, false, false, 0, {"stop 1.5"}},
        {"rewind CC while playing asks",
         midi(cc(23, 127)),
         true,
         false,
         false,
         1,
         {"ask Press the footswitch again to stop playback and rewind!"}},
        {"rewind CC while stopped", midi(cc(23, 127)), false, false, false, 1, {"rewind"}},
        {"next CC in a loaded show", midi(cc(24, 127)), false, false, true, 1, {"next"}},
        {"previous CC in a loaded show", midi(cc(25, 100)), true, false, true, 1, {"previous"}},
        {"next CC in the song editor", midi(cc(24, 127)), false, true, false, 1, {}},
        {"a note with the start number",
         midi(juce::MidiMessage::noteOn(1, 22, (juce::uint8)127)),
         false,
         false,
         false,
         1,
         {}},
        {"start and rewind share a number",
         midi(cc(22, 127)),
         false,
         false,
         false,
         1,
         {"play 1.5"},
         false,
         sameNumber},
        {"rewind and next share a number",
         midi(cc(23, 127)),
         false,
         false,
         true,
         1,
         {"rewind"},
         false,
         rewindShares},
        {"Space while stopped", key(space), false, false, false, 1, {"play 1.5"}, true},
        {"Space in the editor", key(space), false, true, false, 1, {"play 0"}, true},
        {"Space while playing asks",
         key(space),
         true,
         false,
         false,
         1,
         {"ask Press SPACE again to stop playback!"},
         true},
        {"Space in the editor stops at once", key(space), true, true, false, 1, {"stop 0"}, true},
        {"Space without confirmation", key(space), true, false, false, 0, {"stop 1.5"}, true},
        {"Escape while stopped", key(escape), false, false, false, 1, {"rewind"}, true},
        {"Escape while playing asks",
         key(escape),
         true,
         false,
         false,
         1,
         {"ask Press ESC again to stop and rewind!"},
         true},
        {"Escape in the editor", key(escape), true, true, false, 1, {"rewind"}, true},
        {"Ctrl+T in the editor taps", key(ctrlT), false, true, false, 1, {"tap"}, false},
        {"Ctrl+T elsewhere", key(ctrlT), false, false, false, 1, {}, false},
        {"Ctrl+Space belongs to others",
         key(juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)),
         false,
         false,
         false,
         1,
         {},
         false},
        {"another key", key(juce::KeyPress('a')), true, false, true, 1, {}, false},
    };
    for (auto& c : cases)
    {
        // Each row starts from reset globals and a fresh control, so no confirmation or call from
        // an earlier row carries over.
        SCOPED_TRACE(c.what);
        resetGlobals();
        dcRequiredToStop = c.dc;
        if (c.settings)
            c.settings();
        makeControl();
        stage->playing = c.playing;
        stage->editing = c.editing;
        stage->showLoaded = c.showLoaded;
        EXPECT_EQ(c.press(*control), c.used);
        EXPECT_EQ(stage->calls, c.expected);
        // Every route must leave no received flag set, whether it acted on the event or ignored
        // it.
        EXPECT_FALSE(startEventReceived || rewindEventReceived || nextEventReceived ||
                     prevEventReceived);
    }
}

TEST_F(RemoteControlTest, ASecondPressWithinASecondStopsAndALaterOneAsksAgain)
{
    struct Case
    {
        const char* what;
        std::function<void(RemoteControl&)> press;
        const char* question;
        const char* stopped;
    } cases[] = {
        {"footswitch",
         [](RemoteControl& c)
         {
             RemoteControl::glimraFswNext();
             c.handleEvents();
         },
         "ask Press the footswitch again to stop playback!", "stop 1.5"},
        {"rewind CC",
         [](RemoteControl& c)
         {
             RemoteControl::handleMidi(cc(23, 127));
             c.handleEvents();
         },
         "ask Press the footswitch again to stop playback and rewind!", "rewind"},
        {"Space", [](RemoteControl& c) { c.keyPressed(space); },
         "ask Press SPACE again to stop playback!", "stop 1.5"},
    };
    // Each route is pressed twice with the stage playing. At 900 ms apart, the second press hides
    // the box and stops or rewinds. At 1100 ms apart, the box is already gone, so the second press
    // only asks again.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            makeControl();
            stage->playing = true;
            c.press(*control);
            tickFor(900);
            EXPECT_TRUE(control->isConfirmationShown());
            c.press(*control);
            EXPECT_EQ(stage->calls, juce::StringArray({c.question, "hide", c.stopped}));
            EXPECT_FALSE(control->isConfirmationShown());
            // stopClock reads 1000 right after a question and 100 after 900 ms, so it counts the
            // milliseconds left on the box; after the stop it is 0.
            EXPECT_EQ(stopClock, 0);
        }
        {
            makeControl();
            stage->playing = true;
            c.press(*control);
            tickFor(1100);
            EXPECT_FALSE(control->isConfirmationShown());
            c.press(*control);
            // The "hide" between the two questions comes from the timer closing the box at 1000
            // ms, before the second press.
            EXPECT_EQ(stage->calls, juce::StringArray({c.question, "hide", c.question}));
            EXPECT_TRUE(stage->playing);
            EXPECT_TRUE(control->isConfirmationShown());
            EXPECT_EQ(stopClock, 1000);
        }
    }
}

TEST_F(RemoteControlTest, ABusyMessageThreadNeitherStretchesTheConfirmationNorLosesAnAnswer)
{
    makeControl();
    stage->playing = true;
    control->keyPressed(space);

    // The timer gets a turn only every 100 ms: the box still goes at 1,000 ms.
    for (int i = 0; i < 9; ++i)
    {
        fakeNow = fakeNow + 100;
        control->timerTick();
    }
    EXPECT_TRUE(control->isConfirmationShown());
    // Nine 100 ms turns leave 100 ms, so the count follows the clock rather than the number of
    // ticks.
    EXPECT_EQ(stopClock, 100);
    fakeNow = fakeNow + 100;
    control->timerTick();
    // The tenth turn reaches exactly 1000 ms, which is enough to close the box.
    EXPECT_FALSE(control->isConfirmationShown());

    // A footswitch press made at 980 ms, reached by the message thread at 1,150 ms,
    // answers; one made at 1,020 ms asks again.
    for (auto [madeAt, expected] :
         {std::pair{980.0, "stop 1.5"},
          std::pair{1020.0, "ask Press the footswitch again to stop playback!"}})
    {
        // Each round asks at the current fake time and presses the footswitch 980 or 1020 ms
        // later, but nothing acts until the tick at 1150 ms. The expectations therefore rely on
        // the press's own time, not the time it is handled.
        SCOPED_TRACE(madeAt);
        makeControl();
        stage->playing = true;
        const double askedAt = fakeNow;
        control->keyPressed(space);
        fakeNow = askedAt + madeAt;
        RemoteControl::glimraFswNext();
        fakeNow = askedAt + 1150;
        control->timerTick();
        // Only the last call is compared; the first entries are the Space question and the timer's
        // "hide" in both rounds.
        EXPECT_EQ(stage->calls[stage->calls.size() - 1], expected);
    }
}

TEST_F(RemoteControlTest, AControlChangeFromAnotherThreadActsWithoutWaitingForTheTimer)
{
    makeControl(); // no timer runs in this test: only the wake can act
    // The thread is joined before the loop, so the control change is recorded before any dispatch;
    // channel 5 shows that any channel is accepted.
    std::thread device([] { RemoteControl::handleMidi(cc(22, 127, 5)); });
    device.join();
    // The message loop runs in 5 ms slices, at most 50 times, and stops as soon as a call lands.
    for (int i = 0; i < 50 && stage->calls.isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(stage->calls, juce::StringArray({"play 1.5"}));

    // Once the control is gone, a late press finds nothing to act on.
    control.reset();
    // The footswitch's next press sets startEventReceived, and with no control left to consume it
    // the flag stays set; TearDown clears it.
    RemoteControl::glimraFswNext();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(startEventReceived);
}

TEST_F(RemoteControlTest, EscapeStopsTheFilePlayerRewindsItAndClearsTheStopBox)
{
    TempFolder tmp;
    auto song = tmp.file("Song.wav");
    ASSERT_TRUE(writeTone(song, 5.0));
    FilePlayerProcessor player;
    player.prepareToPlay(44100.0, 512);
    ASSERT_TRUE(player.loadFile(song.getFullPathName()));
    // filePlayer is the global the live stage drives; TearDown nulls it because player is a local
    // that dies with the test.
    filePlayer = &player;
    control = std::make_unique<RemoteControl>(RemoteControl::makeLiveStage([] { return false; }));

    // Starting at 2 s lets the rewind show as the time returning to 0.
    player.setCurrentTime(2.0);
    EXPECT_TRUE(control->keyPressed(space));
    ASSERT_TRUE(player.isPlaying());
    // With dcRequiredToStop at 1, the second Space only asks, and the player keeps running.
    EXPECT_TRUE(control->keyPressed(space));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(control->getConfirmationText(), "Press SPACE again to stop playback!");

    // Escape while the box is shown stops the player, rewinds it and removes the box in one press.
    EXPECT_TRUE(control->keyPressed(escape));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getCurrentTime(), 0.0);
    EXPECT_FALSE(control->isConfirmationShown());
}

TEST_F(RemoteControlTest, NoPressCrashesWithoutFilePlayerPanelsOrController)
{
    ASSERT_EQ(filePlayer, nullptr);
    ASSERT_EQ(timeline, nullptr);
    ASSERT_EQ(setPlayer, nullptr);
    ASSERT_EQ(songEditor, nullptr);
    control = std::make_unique<RemoteControl>(RemoteControl::makeLiveStage(nullptr));
    // Every key, control change and footswitch is sent, and the timer runs past the box's 1 s
    // life, with no player or panels present. The only check is that no box is left.
    for (auto k : {space, escape, ctrlT, space})
        control->keyPressed(k);
    for (int number : {22, 23, 24, 25})
        RemoteControl::handleMidi(cc(number, 127));
    RemoteControl::glimraFswPrev();
    control->timerTick();
    tickFor(1100);
    EXPECT_FALSE(control->isConfirmationShown());
}

namespace
{
void collectFocusable(juce::Component& root, juce::Array<juce::Component*>& found)
{
    // Depth-first walk; it recurses below components that don't qualify, so focusable children
    // nested inside them are still found.
    for (auto* child : root.getChildren())
    {
        if (child->getWantsKeyboardFocus() && child->isShowing())
            found.add(child);
        collectFocusable(*child, found);
    }
}

class RemoteWindowTest : public WindowTest
{
protected:
    // The window reads the settings at start-up; these come after.
    void startWithoutFade()
    {
        start();
        dcRequiredToStop = 1;
        fadeTime = 0.0f; // stops at once, so that the test need not wait for a fade
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // Restored after the window is torn down, so later tests see the default 1.5 s fade;
        // dcRequiredToStop was set to its default value of 1.
        fadeTime = 1.5f;
    }
    TempFolder tmp;
};
} // namespace

TEST_F(RemoteWindowTest, TheControllersFootswitchStartsAndWithASecondPressStopsTheTrack)
{
    startWithoutFade();
    ASSERT_TRUE(window->isStartedUp());
    if (window->getDeviceManager().getCurrentAudioDevice() == nullptr)
        GTEST_SKIP() << "no audio device here (scripts/test runs a JACK dummy server)";
    auto song = tmp.file("Song.wav");
    ASSERT_TRUE(writeTone(song, 5.0));
    ASSERT_NE(filePlayer, nullptr);
    ASSERT_TRUE(filePlayer->loadFile(song.getFullPathName()));
    ASSERT_NE(glimraApi, nullptr);
    auto* remote = window->getRemoteControl();
    ASSERT_NE(remote, nullptr);
    // Each footswitch press goes in through the plugin interface and is followed by 30 ms of
    // dispatch before the player is checked.
    const auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); };

    glimraApi->pressFootswitch(0); // "Next"
    pump();
    EXPECT_TRUE(filePlayer->isPlaying());

    glimraApi->pressFootswitch(0);
    pump();
    EXPECT_TRUE(filePlayer->isPlaying());
    EXPECT_EQ(remote->getConfirmationText(), "Press the footswitch again to stop playback!");

    // The third press answers the question shown after the second; with fadeTime at 0 the player
    // is already stopped when it is checked.
    glimraApi->pressFootswitch(0);
    pump();
    EXPECT_FALSE(filePlayer->isPlaying());
    EXPECT_FALSE(remote->isConfirmationShown());
}

TEST_F(RemoteWindowTest, NextAndPreviousBelongToTheShowPlayerWithAShowLoaded)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    auto* remote = window->getRemoteControl();
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(songEditor, nullptr);

    // In the song editor a "next" press leaves the lightshow being edited alone.
    auto* db = VmDatabase::getInstance();
    // A track and a lightshow row give the editor a real id to open; insertRow's result is used as
    // that id.
    const int track = db->insertRow("INSERT INTO AudioFiles(Name,Path,LengthSecs) "
                                    "VALUES('Intro','Tour/Intro.wav',120)");
    const int edited = db->insertRow("INSERT INTO LightShows(AudioFileID,Name) VALUES(" +
                                     juce::String(track) + ",'Main')");
    ASSERT_GT(edited, 0);
    window->switchToWindow(songEditorPanel, edited);
    // CC 24 is the default next number, sent through the window's MIDI handler. Afterwards the
    // timeline and the editor must still hold the edited id, and the next flag must be consumed.
    window->handleIncomingMidiMessage(nullptr, cc(24, 127));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(timeline->getLightShowID(), edited);
    EXPECT_EQ(songEditor->getLightShowId(), edited);
    EXPECT_FALSE(nextEventReceived);

    // isShowLoaded is expected true only in the show player with a show id; the editor, the list,
    // id -1 and a reset display all count as not loaded.
    struct Case
    {
        const char* what;
        std::function<void()> go;
        bool loaded;
    } cases[] = {
        {"song editor", [&] { window->switchToWindow(songEditorPanel, edited); }, false},
        {"show player with a show", [&] { window->switchToWindow(setPlayerPanel, 3); }, true},
        {"show player without a show", [&] { window->switchToWindow(setPlayerPanel, -1); }, false},
        {"lightshow list", [&] { window->switchToWindow(lightShowListPanel, -1); }, false},
        {"after a reset",
         [&]
         {
             window->switchToWindow(setPlayerPanel, 3);
             window->resetDisplay(false);
         },
         false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.go();
        EXPECT_EQ(remote->getStage().isShowLoaded(), c.loaded);
    }
}

TEST_F(RemoteWindowTest, KeysReachTheControlThroughTheWindowUntilItCloses)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    auto* remote = window->getRemoteControl();
    ASSERT_NE(remote, nullptr);
    // Through the window's own key dispatch, as the operating system delivers keys.
    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    // handleKeyPress reports whether some component used the key: Escape is used, while an unbound
    // 'q' is not.
    EXPECT_TRUE(peer->handleKeyPress(escape));
    EXPECT_FALSE(peer->handleKeyPress(juce::KeyPress('q')));

    {
        ScopedDialogs dialogs;
        window->closeButtonPressed();
    }
    // After closing, the window has no control, so Escape is no longer used and a later CC has
    // nothing to act on.
    EXPECT_EQ(window->getRemoteControl(), nullptr);
    EXPECT_FALSE(window->keyPressed(escape, window.get()));
    window->handleIncomingMidiMessage(nullptr, cc(22, 127));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    // The CC still set startEventReceived with no control to consume it; it is cleared by hand so
    // it doesn't carry into later tests.
    startEventReceived = false;
}

TEST_F(RemoteWindowTest, SpaceAndEscapeReachTheTransportWhicheverPanelHasTheKeyboardFocus)
{
    start();
    ASSERT_TRUE(window->isStartedUp());
    if (window->getDeviceManager().getCurrentAudioDevice() == nullptr)
        GTEST_SKIP() << "no audio device here (scripts/test runs a JACK dummy server)";
    auto song = tmp.file("Song.wav");
    ASSERT_TRUE(writeTone(song, 5.0));
    ASSERT_NE(filePlayer, nullptr);
    ASSERT_TRUE(filePlayer->loadFile(song.getFullPathName()));
    auto* remote = window->getRemoteControl();
    ASSERT_NE(remote, nullptr);
    // Set after start, which reads the settings, so one confirmation is required whatever the
    // stored setting was.
    dcRequiredToStop = 1;
    // The window is brought to the front and given 100 ms of dispatch before focus is moved;
    // components that still don't take focus are skipped below.
    window->toFront(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    juce::Array<juce::Component*> focusable;
    collectFocusable(*window, focusable);
    juce::StringArray tried;
    for (auto* component : focusable)
    {
        if (dynamic_cast<juce::TextEditor*>(component) != nullptr)
            continue; // a typed space belongs to the text field
        component->grabKeyboardFocus();
        if (!component->hasKeyboardFocus(false))
            continue;
        // The type name labels the failure trace with the component that held focus.
        tried.add(typeid(*component).name());
        SCOPED_TRACE(tried[tried.size() - 1]);
        // The player is restarted for each component, since the previous round's Escape stopped
        // it.
        ASSERT_TRUE(filePlayer->play(0.0));
        EXPECT_TRUE(window->getPeer()->handleKeyPress(space));
        EXPECT_EQ(remote->getConfirmationText(), "Press SPACE again to stop playback!");
        EXPECT_TRUE(window->getPeer()->handleKeyPress(escape));
        EXPECT_FALSE(filePlayer->isPlaying());
        EXPECT_FALSE(remote->isConfirmationShown());
    }
    // Fails if every component was skipped, which would otherwise pass without testing anything.
    EXPECT_FALSE(tried.isEmpty());
}
