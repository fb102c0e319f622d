#include "engine/FilePlayerProcessor.h"

#include "platform/Dialogs.h"
#include "platform/FormatManager.h"

#include <cmath>
#include <thread>

namespace
{
constexpr int tickPeriodMs = 66;
constexpr int readAheadSamples = 0xffff;
} // namespace

FilePlayerProcessor::FilePlayerProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("In", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Out", juce::AudioChannelSet::stereo(), true))
{
    readAheadThread.startThread();
    startTimer(tickPeriodMs);
}

FilePlayerProcessor::~FilePlayerProcessor()
{
    stopTimer();
    clearQueuedNext();
    release(idle(), false);
    release(playing(), true);
}

FilePlayerProcessor::QueueHold::QueueHold(FilePlayerProcessor& p) : player(p)
{
    held = player.takeQueue(queueHeld);
}

FilePlayerProcessor::QueueHold::~QueueHold()
{
    if (held)
    {
        int expected = queueHeld;
        player.queueState.compare_exchange_strong(expected, queueReady);
    }
}

FilePlayerProcessor::Slot& FilePlayerProcessor::playing()
{
    while (queueState.load() == queueSwitching)
        std::this_thread::yield();
    return slots[(size_t)active.load()];
}

const FilePlayerProcessor::Slot& FilePlayerProcessor::playing() const
{
    while (queueState.load() == queueSwitching)
        std::this_thread::yield();
    return slots[(size_t)active.load()];
}

bool FilePlayerProcessor::takeQueue(QueueState into)
{
    // The swap on the audio thread takes one block at most; the message thread
    // may wait for it, the audio thread never waits for us.
    for (;;)
    {
        int expected = queueReady;
        if (queueState.compare_exchange_strong(expected, (int)into))
            return true;
        if (expected != queueSwitching)
            return false;
        std::this_thread::yield();
    }
}

void FilePlayerProcessor::release(Slot& slot, bool rendered)
{
    // A transport's stop waits up to a second for a block to finish it; one the
    // audio thread no longer renders is only taken off its source.
    if (rendered)
        slot.transport.stop();
    slot.transport.setSource(nullptr);
    slot.readerSource.reset();
    slot.trimStart = 0.0;
    slot.trimEnd = 0.0;
    slot.fileLength = 0.0;
}

void FilePlayerProcessor::releaseIdleSlot()
{
    // A song queued meanwhile stays.
    if (queueState.load() == queueEmpty)
        release(idle(), false);
}

template <typename Change>
FilePlayerProcessor::PlayState FilePlayerProcessor::changeState(Change&& change)
{
    auto current = state.load();
    PlayState next;
    do
    {
        next = current;
        change(next);
    } while (!state.compare_exchange_weak(current, next));
    return next;
}

double FilePlayerProcessor::fadeStepFor(double fadeSeconds) const
{
    // A fade of no length (or a negative one) is a jump: a whole step per sample.
    return fadeSeconds > 0.0 ? 1.0 / (fadeSeconds * sampleRate.load()) : 1.0;
}

double FilePlayerProcessor::clampToTrims(double seconds) const
{
    // Trims longer than the file leave no range; the start of the file is then
    // the only place that exists.
    const auto& slot = playing();
    return juce::jmax(0.0, juce::jmin(slot.fileLength.load() - slot.trimEnd.load(),
                                      juce::jmax(slot.trimStart.load(), seconds)));
}

bool FilePlayerProcessor::isOutputDeviceValid()
{
    if (!outputDevice || outputDevice() != nullptr)
        return true;

    Dialogs::showMessage(DialogIcon::info, "Audio preferences not set up",
                         "Please select an audio output device in the File > Preferences window.");
    return false;
}

void FilePlayerProcessor::measureLatency()
{
    auto* device = outputDevice ? outputDevice() : nullptr;
    if (device == nullptr)
        return;
    // Until the graph has prepared the node it has no rate of its own.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : device->getCurrentSampleRate();
    if (rate > 0.0)
        latency = (float)(device->getOutputLatencyInSamples() / rate);
}

bool FilePlayerProcessor::loadFile(const juce::String& path)
{
    // Checked first, so that a refused load leaves the current song playable.
    // Emptying the player needs no device.
    if (outputDevice && path.isNotEmpty())
    {
        if (!isOutputDeviceValid())
            return false;
        measureLatency();
    }

    // Whatever was queued followed the old song.
    clearQueuedNext();
    auto& slot = playing();
    // Stopped before the length goes to 0, or the audio thread would see the
    // old song past its end.
    release(slot, true);
    // An end not yet reported belonged to the old song.
    changeState([](PlayState& s) { s.flags &= ~endPendingFlag; });

    if (path.isEmpty())
        return true;

    std::unique_ptr<juce::AudioFormatReader> reader(
        formatManager.createReaderFor(juce::File::getCurrentWorkingDirectory().getChildFile(path)));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;

    const double fileRate = reader->sampleRate;
    slot.fileLength = (double)(float)((double)reader->lengthInSamples / fileRate);
    slot.readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    slot.transport.setSource(slot.readerSource.get(), readAheadSamples, &readAheadThread, fileRate,
                             2);
    return true;
}

bool FilePlayerProcessor::queueNext(const juce::String& path, double trimStartSeconds,
                                    double trimEndSeconds)
{
    clearQueuedNext();
    // Nothing queued: the audio thread leaves the idle slot alone.
    auto& slot = idle();
    release(slot, false);
    if (path.isEmpty())
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader(
        formatManager.createReaderFor(juce::File::getCurrentWorkingDirectory().getChildFile(path)));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;

    const double fileRate = reader->sampleRate;
    const double length = (double)(float)((double)reader->lengthInSamples / fileRate);
    slot.fileLength = length;
    slot.trimStart = trimStartSeconds;
    slot.trimEnd = trimEndSeconds;
    slot.readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    // Read ahead from here on, long before the audio thread needs it.
    slot.transport.setSource(slot.readerSource.get(), readAheadSamples, &readAheadThread, fileRate,
                             2);
    slot.transport.setPosition(
        juce::jmax(0.0, juce::jmin(length - trimEndSeconds, trimStartSeconds)));
    // Marked as playing; it renders nothing until the audio thread swaps it in.
    slot.transport.start();
    queueState = queueReady;
    return true;
}

void FilePlayerProcessor::clearQueuedNext()
{
    if (takeQueue(queueEmpty))
        release(idle(), false);
}

bool FilePlayerProcessor::play(double fadeSeconds)
{
    // Nothing loaded, nothing to start: listeners must not hear of a start.
    QueueHold hold(*this);
    auto& slot = playing();
    if (slot.readerSource == nullptr)
        return false;
    if (!isOutputDeviceValid())
        return false;

    // At or before the trim start a song starts at full level.
    const bool fade = fadeSeconds > 0.0 && getCurrentTime() > slot.trimStart.load();
    if (fade)
        fadeStep = fadeStepFor(fadeSeconds);
    // Pressed during a fade-out, the level comes back from where it is
    // instead of dropping to silence first.
    const bool running = slot.transport.isPlaying();
    endDuringFadeOut = false;
    changeState(
        [fade, running](PlayState& s)
        {
            s.flags &= ~(fadingOutFlag | stopPendingFlag | endReportedFlag);
            if (fade)
            {
                if (!running)
                    s.gain = 0.0f;
                s.flags |= fadingInFlag;
            }
            else
            {
                s.gain = 1.0f;
                s.flags &= ~fadingInFlag;
            }
        });
    slot.transport.start();
    doSendChangeMessage(playerStarted);
    return true;
}

void FilePlayerProcessor::stop(double fadeSeconds)
{
    QueueHold hold(*this);
    if (fadeSeconds > 0.0 && playing().transport.isPlaying())
    {
        fadeOut(fadeSeconds);
        return;
    }
    playing().transport.stop();
    changeState([](PlayState& s) { s.flags &= ~(fadingOutFlag | stopPendingFlag); });
    doSendChangeMessage(playerStopped);
}

void FilePlayerProcessor::fadeIn(double fadeSeconds)
{
    fadeStep = fadeStepFor(fadeSeconds);
    changeState([](PlayState& s) { s.flags |= fadingInFlag; });
}

void FilePlayerProcessor::fadeOut(double fadeSeconds)
{
    fadeStep = fadeStepFor(fadeSeconds);
    changeState([](PlayState& s) { s.flags |= fadingOutFlag; });
}

void FilePlayerProcessor::setGainLevel(float newGain)
{
    changeState([newGain](PlayState& s) { s.gain = newGain; });
}

void FilePlayerProcessor::setTrimTimes(double startSeconds, double endSeconds)
{
    QueueHold hold(*this);
    auto& slot = playing();
    slot.trimStart = startSeconds;
    slot.trimEnd = endSeconds;
    const double position = getCurrentTime();
    const double end = slot.fileLength.load() - endSeconds;

    if (startSeconds > position)
    {
        slot.transport.setPosition(juce::jmax(0.0, juce::jmin(end, startSeconds)));
        doSendChangeMessage(playerMoved);
    }
    if (position > end)
    {
        slot.transport.setPosition(juce::jmax(0.0, end));
        doSendChangeMessage(playerMoved);
    }
}

double FilePlayerProcessor::getCurrentTime() const
{
    return playing().transport.getCurrentPosition();
}

void FilePlayerProcessor::setCurrentTime(double seconds)
{
    QueueHold hold(*this);
    playing().transport.setPosition(clampToTrims(seconds));
    doSendChangeMessage(playerMoved);
}

void FilePlayerProcessor::doSendChangeMessage(FilePlayerEvent reason)
{
    changeReason = reason;
    sendChangeMessage();
}

void FilePlayerProcessor::prepareToPlay(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    for (auto& slot : slots)
        slot.transport.prepareToPlay(maximumBlockSize, newSampleRate);
    setPlayConfigDetails(0, 2, newSampleRate, maximumBlockSize);
}

void FilePlayerProcessor::releaseResources()
{
    for (auto& slot : slots)
        slot.transport.releaseResources();
}

// Audio thread: no allocation, no lock of ours. What needs the message thread
// (stopping, telling the listeners) is left in the state word for the timer.
void FilePlayerProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int playingSlot = active.load();
    auto& slot = slots[(size_t)playingSlot];
    auto& transport = slot.transport;
    const juce::AudioSourceChannelInfo block(buffer);
    if (!transport.isPlaying())
    {
        // Rendered anyway so that the transport completes a stop it was asked for.
        transport.getNextAudioBlock(block);
        buffer.clear();
        return;
    }

    const int numSamples = buffer.getNumSamples();
    auto current = state.load();
    if ((current.flags & (fadingInFlag | fadingOutFlag)) != 0)
    {
        const double change = numSamples * fadeStep.load();
        current = changeState(
            [change](PlayState& s)
            {
                if ((s.flags & fadingOutFlag) != 0)
                {
                    s.gain = (float)juce::jmax(0.0, (double)s.gain - change);
                }
                else if ((s.flags & fadingInFlag) != 0)
                {
                    const double raised = (double)s.gain + change;
                    s.gain = (float)juce::jmin(1.0, raised);
                    if (raised >= 1.0)
                        s.flags &= ~fadingInFlag;
                }
            });
    }

    const double rate = sampleRate.load();
    const double trimEnd = slot.trimEnd.load();
    const double end = slot.fileLength.load() - trimEnd;
    const double startedAt = transport.getCurrentPosition();
    transport.getNextAudioBlock(block);
    buffer.applyGain(0, numSamples, current.gain);

    // Samples of this block before the song's end: the trimmed end, or the
    // last sample of the file. The position leads the rendered audio by the
    // resampler's few samples of look-ahead, so the cut comes that much early
    // rather than late.
    const double audible =
        trimEnd > 0.0
            ? (end - startedAt) * rate
            : (double)(transport.getTotalLength() - (juce::int64)std::llround(startedAt * rate));
    const int keep = audible <= 0.0 ? 0 : (int)juce::jmin((double)numSamples, std::ceil(audible));

    // Past the trimmed end, or off the end of the file (which also stops the
    // transport; the position tells it apart from a stop on the message thread).
    // An end on the block's last sample is seen here, with the position's lead.
    const bool pastEnd = transport.getCurrentPosition() > end ||
                         transport.getNextReadPosition() > transport.getTotalLength();

    // The queued song carries on from the end's sample (from the next block's
    // first when the end is this block's last), unless this song is being
    // stopped with a fade or its end was already left to the timer.
    if ((keep < numSamples || pastEnd) &&
        (current.flags & (fadingOutFlag | stopPendingFlag | endReportedFlag)) == 0)
    {
        int expected = queueReady;
        if (queueState.compare_exchange_strong(expected, queueSwitching))
        {
            if (keep < numSamples)
            {
                buffer.clear(keep, numSamples - keep);
                auto& next = slots[(size_t)(1 - playingSlot)];
                next.transport.getNextAudioBlock(
                    juce::AudioSourceChannelInfo(&buffer, keep, numSamples - keep));
            }
            active.store(1 - playingSlot);
            changeState(
                [](PlayState& s)
                {
                    s.gain = 1.0f;
                    s.flags &= ~(fadingInFlag | endPendingFlag | endReportedFlag);
                    s.flags |= handOverPendingFlag;
                });
            queueState.store(queueEmpty);
            return;
        }
    }

    // The timer stops the transport only up to 66 ms (more on a busy message
    // thread) after the trimmed end; nothing past it may be heard meanwhile.
    if (trimEnd > 0.0 && keep < numSamples)
        buffer.clear(keep, numSamples - keep);

    const auto now = state.load();
    const bool fadedOut =
        (now.flags & fadingOutFlag) != 0 && now.gain == 0.0f && (now.flags & stopPendingFlag) == 0;
    const bool endNotReported = pastEnd && (now.flags & endReportedFlag) == 0;
    if (fadedOut || endNotReported)
        changeState(
            [pastEnd](PlayState& s)
            {
                if ((s.flags & fadingOutFlag) != 0 && s.gain == 0.0f)
                    s.flags |= stopPendingFlag;
                if (pastEnd && (s.flags & endReportedFlag) == 0)
                    s.flags |= endReportedFlag | endPendingFlag | stopPendingFlag;
            });
}

void FilePlayerProcessor::timerCallback()
{
    constexpr std::uint32_t reported = stopPendingFlag | endPendingFlag | handOverPendingFlag;
    std::uint32_t taken = 0;
    bool wasFadingOut = false;
    if ((state.load().flags & reported) != 0)
        changeState(
            [&taken, &wasFadingOut](PlayState& s)
            {
                taken = s.flags & reported;
                wasFadingOut = (s.flags & fadingOutFlag) != 0;
                s.flags &= ~reported;
                if ((taken & stopPendingFlag) != 0)
                    s.flags &= ~fadingOutFlag;
            });

    if ((taken & handOverPendingFlag) != 0)
    {
        // The song before is done with; its reader and read-ahead go.
        releaseIdleSlot();
        // Delivered now, like the end report below: a tick posted after it
        // must not take its place.
        changeReason = playerHandedOver;
        sendSynchronousChangeMessage();
    }

    if ((taken & stopPendingFlag) != 0)
    {
        QueueHold hold(*this);
        playing().transport.stop();
    }

    if ((taken & endPendingFlag) != 0)
    {
        // Delivered now rather than posted: playerStopped, posted just below,
        // would take its place before the listeners ran, and they must learn
        // that the song ended (the show moves on to the next one).
        endDuringFadeOut = wasFadingOut;
        changeReason = playerReachedEnd;
        sendSynchronousChangeMessage();
    }

    if (isPlaying())
    {
        // A listener that started the next song from the end report has posted
        // playerStarted; a tick now would take its place.
        if ((taken & (endPendingFlag | handOverPendingFlag)) == 0)
            doSendChangeMessage(playerTick);
    }
    else if ((taken & stopPendingFlag) != 0)
    {
        doSendChangeMessage(playerStopped);
    }
}
