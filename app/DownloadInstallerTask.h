#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Downloads the new installer on its own thread while a progress window with a
// Cancel button waits. What arrived counts only when the reply was a 200, not
// empty and as long as the server said it would be.
class DownloadInstallerTask : public juce::ThreadWithProgressWindow
{
public:
    enum class Outcome
    {
        failed,
        cancelled,
        complete
    };

    // The URL and the block are the caller's; the block receives the installer.
    DownloadInstallerTask(const juce::String& title, const juce::URL& url, juce::MemoryBlock& data);

    // Runs the download: modally behind the progress window in the program, or
    // through the runner tests install.
    void runModal();

    // The download itself, on the task's thread (or the caller's, in tests).
    void run() override;

    Outcome getOutcome() const { return outcome; }
    bool wasCancelled() const { return outcome == Outcome::cancelled; }

    // Installers bigger than this are refused.
    static constexpr juce::int64 maxBytes = 512 * 1024 * 1024;
    static constexpr int connectionTimeoutMs = 10000;

    // Tests replace the modal progress window with a plain run on their thread;
    // an empty function restores the window.
    static std::function<void(DownloadInstallerTask&)>& runner();

private:
    const juce::URL& url;
    juce::MemoryBlock& data;
    Outcome outcome = Outcome::failed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DownloadInstallerTask)
};
