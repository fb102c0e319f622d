#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The performer's hands-free transport: Space, Escape and Ctrl+T, MIDI control
// changes from the enabled inputs, and the lighting controller's footswitch. A
// stop by key or remote may ask for a second press within a second first.
//
// The main window owns one and forwards its key presses, its 20 ms timer and its
// MIDI input here. MIDI and footswitch callbacks arrive on foreign threads: they
// raise the event flags of AppGlobals.h and wake the message thread, which acts at
// once instead of at the next tick. The timer only ends a confirmation that was
// not answered (and picks up a flag that was raised without a wake).
class RemoteControl
{
public:
    // What the presses act on. The live stage drives the file player, the song
    // editor, the show player and the timeline's stop box through the globals,
    // each of which may be missing; tests and benchmarks hand in their own.
    class Stage
    {
    public:
        virtual ~Stage() = default;
        virtual bool isPlaying() = 0;
        virtual void play(double fadeSeconds) = 0;
        virtual void stop(double fadeSeconds) = 0;
        // Stops at once and goes back to the start.
        virtual void rewind() = 0;
        // The song editor is shown: no fades, and the keys stop without asking.
        virtual bool isEditing() = 0;
        // The show player is shown with a show in it: only then do next and
        // previous move through the show.
        virtual bool isShowLoaded() = 0;
        virtual void nextSong() = 0;
        virtual void previousSong() = 0;
        virtual void tapTempo() = 0;
        virtual void showStopConfirm(const juce::String& text) = 0;
        virtual void hideStopConfirm() = 0;
    };

    // The stage of the running program; isShowLoaded asks the window whether its
    // show player holds a show.
    static std::unique_ptr<Stage> makeLiveStage(std::function<bool()> isShowLoaded);

    explicit RemoteControl(std::unique_ptr<Stage> stage);
    ~RemoteControl();

    // Message thread. keyPressed is true when the key was used (Ctrl+T is left
    // for others too).
    bool keyPressed(const juce::KeyPress& key);
    // Every 20 ms: ends an unanswered confirmation, then acts on raised flags.
    void timerTick();
    // Acts on the raised event flags, in the order start, rewind, next, previous.
    void handleEvents();

    Stage& getStage() { return *stage; }
    bool isConfirmationShown() const { return boxShown; }
    const juce::String& getConfirmationText() const { return boxText; }

    // Any thread: the MIDI input and the controller's footswitch callbacks. They
    // take no lock of ours; the wake is one JUCE message, posted only when none
    // is waiting.
    static void handleMidi(const juce::MidiMessage& message);
    static void glimraFswNext();
    static void glimraFswPrev();

    // Milliseconds on a steady clock; tests set their own (null: the system's).
    using Clock = double (*)();
    static void setClock(Clock clock);
    static double now();

    // How long a confirmation waits for its second press.
    static constexpr double confirmationMs = 1000.0;

private:
    // True when a press made at pressedAt answers the confirmation on show. A
    // press is judged by when it was made, not by when a busy message thread got
    // to it.
    bool answers(double pressedAt) const;
    void askToConfirm(const juce::String& text);
    void clearConfirmation();
    // The shared rule of every stop: false (after asking) when this press only
    // asks for the second one.
    bool mayStop(bool confirm, double pressedAt, const juce::String& question);

    std::unique_ptr<Stage> stage;
    bool asked = false; // a confirmation waits for its answer
    double askedAt = 0;
    bool boxShown = false;
    juce::String boxText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RemoteControl)
};
