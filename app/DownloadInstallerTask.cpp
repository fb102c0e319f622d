/*
 * Fetches an installer over HTTP into a block the caller owns, on a worker thread behind a
 * progress window with a Cancel button. runModal either hands the task to the runner that tests
 * install or starts the real thread. run reads the reply in chunks and checks the size cap and the
 * cancel flag after each one. Whenever the outcome is not complete, the block is left empty.
 */
#include "DownloadInstallerTask.h"

DownloadInstallerTask::DownloadInstallerTask(const juce::String& title, const juce::URL& urlToUse,
                                             juce::MemoryBlock& block)
    : ThreadWithProgressWindow(title, false, true, 10000, "Cancel"), url(urlToUse), data(block)
{
}

std::function<void(DownloadInstallerTask&)>& DownloadInstallerTask::runner()
{
    // A function-local static, so one runner is shared by every task; while it is empty, the real
    // thread runs.
    static std::function<void(DownloadInstallerTask&)> installed;
    return installed;
}

void DownloadInstallerTask::runModal()
{
    if (runner())
        runner()(*this);
    else
        runThread(juce::Thread::Priority::normal);
}

void DownloadInstallerTask::run()
{
    // Reset first, so an early return leaves the outcome failed and no bytes from an earlier run.
    outcome = Outcome::failed;
    data.reset();

    int statusCode = 0;
    auto stream =
        url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                  .withConnectionTimeoutMs(connectionTimeoutMs)
                                  .withStatusCode(&statusCode));
    if (stream == nullptr || statusCode != 200)
        return;

    const auto expected = stream->getTotalLength(); // -1 when the server did not say
    if (expected > maxBytes)
        return;

    constexpr int chunk = 10000;
    juce::HeapBlock<char> buffer(chunk);
    while (!stream->isExhausted())
    {
        setStatusMessage("Downloading, please wait... (" +
                         juce::String((double)data.getSize() / 1048576.0, 2) + " Mb)");
        const int got = stream->read(buffer.get(), chunk);
        if (got < 0)
            break;
        if ((juce::int64)data.getSize() + got > maxBytes)
        {
            data.reset();
            return;
        }
        data.append(buffer.get(), (size_t)got);
        if (threadShouldExit())
        {
            outcome = Outcome::cancelled;
            data.reset();
            return;
        }
        if (got == 0)
            break;
    }

    const auto received = (juce::int64)data.getSize();
    // If the server stated 1000 bytes and 900 arrived, the outcome stays failed and the block is
    // emptied; if no length was stated (-1), any non-empty body counts as complete.
    if (received > 0 && (expected < 0 || received == expected))
        outcome = Outcome::complete;
    else
        data.reset();
}
