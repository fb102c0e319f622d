#include "app/RemoteControl.h"

#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "show/SetPlayer.h"

#include <atomic>
#include <cmath>

namespace
{
double systemClock()
{
    return juce::Time::getMillisecondCounterHiRes();
}

std::atomic<RemoteControl::Clock> clockSource{&systemClock};

// When the start and rewind presses behind the raised flags were made; 0 when
// the flag was raised without a time (the press then counts as made now).
std::atomic<double> startPressedAt{0.0};
std::atomic<double> rewindPressedAt{0.0};

// The control that acts on a wake. Read and written on the message thread only,
// so a wake that arrives after the window has gone finds nothing to do.
RemoteControl* active = nullptr;

// Brings a press from a foreign thread to the message thread at once. It lives
// until the process ends, so a late callback never posts through a deleted
// object; posting again while a wake waits adds nothing to the queue.
class Wake : public juce::AsyncUpdater
{
public:
    void handleAsyncUpdate() override
    {
        if (active != nullptr)
            active->handleEvents();
    }
};

Wake& wake()
{
    static Wake instance;
    return instance;
}

void raise(std::atomic<bool>& flag, std::atomic<double>* pressedAt)
{
    if (pressedAt != nullptr)
        pressedAt->store(RemoteControl::now());
    flag.store(true);
    wake().triggerAsyncUpdate();
}

double takePressTime(std::atomic<double>& pressedAt)
{
    const double at = pressedAt.exchange(0.0);
    return at > 0.0 ? at : RemoteControl::now();
}

// Space and Escape with Shift or nothing held; the other modifiers belong to
// shortcuts.
bool isPlainKey(const juce::KeyPress& key, int keyCode)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == keyCode && !mods.isCommandDown() && !mods.isCtrlDown() &&
           !mods.isAltDown();
}

class LiveStage : public RemoteControl::Stage
{
public:
    explicit LiveStage(std::function<bool()> showLoaded) : showLoaded(std::move(showLoaded)) {}

    bool isPlaying() override { return filePlayer != nullptr && filePlayer->isPlaying(); }
    void play(double fadeSeconds) override
    {
        if (filePlayer != nullptr)
            filePlayer->play(fadeSeconds);
    }
    void stop(double fadeSeconds) override
    {
        if (filePlayer != nullptr)
            filePlayer->stop(fadeSeconds);
    }
    void rewind() override
    {
        if (filePlayer == nullptr)
            return;
        filePlayer->stop(0.0);
        filePlayer->setCurrentTime(0.0);
    }
    bool isEditing() override { return songEditor != nullptr && songEditor->isVisible(); }
    bool isShowLoaded() override
    {
        return setPlayer != nullptr && setPlayer->isVisible() && showLoaded != nullptr &&
               showLoaded();
    }
    void nextSong() override
    {
        if (setPlayer != nullptr)
            setPlayer->highlightNextSong(true);
    }
    void previousSong() override
    {
        if (setPlayer != nullptr)
            setPlayer->highlightPreviousSong(true);
    }
    void tapTempo() override
    {
        if (songEditor != nullptr)
            songEditor->doTap();
    }
    void showStopConfirm(const juce::String& text) override
    {
        if (timeline != nullptr)
            timeline->showStopConfirm(text);
    }
    void hideStopConfirm() override
    {
        if (timeline != nullptr && timeline->isStopConfirmDisplayed())
            timeline->hideStopConfirm();
    }

private:
    std::function<bool()> showLoaded;
};
} // namespace

std::unique_ptr<RemoteControl::Stage>
RemoteControl::makeLiveStage(std::function<bool()> isShowLoaded)
{
    return std::make_unique<LiveStage>(std::move(isShowLoaded));
}

RemoteControl::RemoteControl(std::unique_ptr<Stage> s) : stage(std::move(s))
{
    jassert(stage != nullptr);
    wake(); // made here, on the message thread, before any callback can need it
    active = this;
}

RemoteControl::~RemoteControl()
{
    if (active == this)
        active = nullptr;
}

void RemoteControl::setClock(Clock clock)
{
    clockSource.store(clock != nullptr ? clock : &systemClock);
}

double RemoteControl::now()
{
    return clockSource.load()();
}

void RemoteControl::handleMidi(const juce::MidiMessage& message)
{
    // A pedal sends 127 on press and 0 on release: only the press counts.
    if (!message.isController() || message.getControllerValue() < 65)
        return;
    const int number = message.getControllerNumber();
    if (number == startCC)
        raise(startEventReceived, &startPressedAt);
    else if (number == rewindCC)
        raise(rewindEventReceived, &rewindPressedAt);
    else if (number == nextCC)
        raise(nextEventReceived, nullptr);
    else if (number == prevCC)
        raise(prevEventReceived, nullptr);
}

void RemoteControl::glimraFswNext()
{
    raise(startEventReceived, &startPressedAt);
}

void RemoteControl::glimraFswPrev()
{
    raise(rewindEventReceived, &rewindPressedAt);
}

bool RemoteControl::answers(double pressedAt) const
{
    return asked && pressedAt >= askedAt && pressedAt - askedAt < confirmationMs;
}

void RemoteControl::askToConfirm(const juce::String& text)
{
    // A box still up from an earlier question goes first, so that the new text shows.
    if (boxShown)
        stage->hideStopConfirm();
    asked = true;
    askedAt = now();
    stopClock = (int)confirmationMs;
    boxShown = true;
    boxText = text;
    stage->showStopConfirm(text);
}

void RemoteControl::clearConfirmation()
{
    asked = false;
    stopClock = 0;
    if (!boxShown)
        return;
    boxShown = false;
    boxText.clear();
    stage->hideStopConfirm();
}

bool RemoteControl::mayStop(bool confirm, double pressedAt, const juce::String& question)
{
    if (confirm && !answers(pressedAt))
    {
        askToConfirm(question);
        return false;
    }
    clearConfirmation();
    return true;
}

bool RemoteControl::keyPressed(const juce::KeyPress& key)
{
    const bool editing = stage->isEditing();

    if (key == juce::KeyPress('t', juce::ModifierKeys::ctrlModifier, 0))
    {
        if (editing)
            stage->tapTempo();
        return false; // the key stays free for others
    }

    const bool confirm = dcRequiredToStop == 1 && !editing;
    if (isPlainKey(key, juce::KeyPress::spaceKey))
    {
        const double fade = editing ? 0.0 : (double)fadeTime;
        if (stage->isPlaying())
        {
            if (mayStop(confirm, now(), "Press SPACE again to stop playback!"))
                stage->stop(fade);
        }
        else
        {
            stage->play(fade);
        }
        return true;
    }

    if (isPlainKey(key, juce::KeyPress::escapeKey))
    {
        if (stage->isPlaying() && !mayStop(confirm, now(), "Press ESC again to stop and rewind!"))
            return true;
        clearConfirmation();
        stage->rewind();
        return true;
    }
    return false;
}

void RemoteControl::timerTick()
{
    if (boxShown)
    {
        // Elapsed time, not ticks: a message thread that was kept busy must not
        // keep the box up for longer.
        const double left = confirmationMs - (now() - askedAt);
        stopClock = juce::jmax(0, (int)std::ceil(left));
        if (left <= 0.0)
        {
            boxShown = false;
            boxText.clear();
            stage->hideStopConfirm();
        }
    }
    handleEvents();
}

void RemoteControl::handleEvents()
{
    if (startEventReceived.exchange(false))
    {
        const double pressedAt = takePressTime(startPressedAt);
        const double fade = stage->isEditing() ? 0.0 : (double)fadeTime;
        if (stage->isPlaying())
        {
            // The other events wait for the next tick.
            if (!mayStop(dcRequiredToStop == 1, pressedAt,
                         "Press the footswitch again to stop playback!"))
                return;
            stage->stop(fade);
        }
        else
        {
            stage->play(fade);
        }
    }

    if (rewindEventReceived.exchange(false))
    {
        const double pressedAt = takePressTime(rewindPressedAt);
        if (stage->isPlaying() &&
            !mayStop(dcRequiredToStop == 1, pressedAt,
                     "Press the footswitch again to stop playback and rewind!"))
            return;
        clearConfirmation();
        stage->rewind();
    }

    // Next and previous belong to the show on stage: in the song editor they
    // would replace the lightshow being edited.
    if (nextEventReceived.exchange(false) && stage->isShowLoaded())
        stage->nextSong();
    if (prevEventReceived.exchange(false) && stage->isShowLoaded())
        stage->previousSong();
}
