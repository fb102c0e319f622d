// The library browser on a big library: rebuilding the track tree of 10,000
// tracks in 500 folders (every file present, so each is looked at), and
// importing 1,000 small WAV files in one go the way the import command does
// (one group, one rebuild of the tree when the group closes).
#include "data/VmDatabase.h"
#include "library/LibraryPanel.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Seven rounds, so the median is the fourth-smallest time.
constexpr int tracks = 10000, folders = 500, importFiles = 1000, rounds = 7;

double secondsOf(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts a copy and returns element size/2, the upper middle one for an even count.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes 4410 silent mono samples, a tenth of a second at 44.1 kHz.
bool writeShortWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out(file.createOutputStream().release());
    if (out == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(out.get(), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream, so ownership is dropped here. If createWriterFor failed, out
    // still deletes the stream on return.
    out.release();
    juce::AudioBuffer<float> buffer(1, 4410);
    buffer.clear();
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getNonexistentChildFile("velmora-library-bench", "", false);
    home.createDirectory();
    // Points VELMORA_HOME at the new temporary folder, which is deleted recursively at the end.
    setenv("VELMORA_HOME", home.getFullPathName().toRawUTF8(), 1);
    SndfileAudioFormat::registerIn(formatManager); // as the program does
    RecordingResponder dialogs;
    Dialogs::setResponder(&dialogs);

    auto& db = *VmDatabase::getInstance();
    db.newMemoryDb();
    juce::File media(getVelmoraMediaFolder());
    db.startTransaction("Fill");
    for (int i = 0; i < tracks; ++i)
    {
        // i % folders puts 20 tracks in each of the 500 folders. Each file is created empty so
        // that it exists on disk.
        auto folder = "Folder " + juce::String(i % folders);
        auto name = "Track " + juce::String(i);
        auto file = media.getChildFile(folder).getChildFile(name + ".wav");
        file.getParentDirectory().createDirectory();
        file.create();
        // The stored path is relative: folder name, slash, file name.
        db.execQuery("INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "','" + folder + "/" +
                     name + ".wav')");
    }
    db.endTransaction();
    db.clearUndoStack();

    int failures = 0;
    {
        LibraryPanel panel;
        auto& tree = panel.getLibraryTree();
        std::vector<double> rebuilds;
        for (int r = 0; r < rounds; ++r)
            rebuilds.push_back(secondsOf([&] { tree.doRefresh(0); }));
        const int shown = tree.getRoot()->getNumSubItems();
        const double m = median(rebuilds);
        std::printf("Track tree of %d tracks in %d folders: rebuild %.1f ms (median of %d), "
                    "goal under 100 ms: %s\n",
                    tracks, folders, m * 1000, rounds, m < 0.1 ? "met" : "NOT met");
        // The root should have one child per folder; any other count adds a failure.
        failures += shown != folders;
    }

    // The import: a fresh library, 1,000 files dropped at once.
    db.newMemoryDb();
    auto source = home.getChildFile("Dropped");
    source.createDirectory();
    juce::Array<juce::File> files;
    for (int i = 0; i < importFiles; ++i)
    {
        files.add(source.getChildFile("Clip " + juce::String(i) + ".wav"));
        failures += !writeShortWav(files.getLast());
    }
    {
        LibraryPanel panel;
        auto& tree = panel.getLibraryTree();
        // Rebuilds are counted as a difference, so rebuilds made while the panel was built do not
        // count.
        const int buildsBefore = tree.getRebuildCount();
        const double seconds = secondsOf(
            [&]
            {
                db.startTransaction("Import Files");
                for (auto& file : files)
                {
                    std::unique_ptr<juce::AudioFormatReader> reader(
                        formatManager.createReaderFor(file));
                    // Only files the format manager can open are added.
                    if (reader != nullptr)
                        panel.addNewFile(file.getFullPathName());
                }
                db.endTransaction();
            });
        const int builds = tree.getRebuildCount() - buildsBefore;
        const int imported = db.countAudioFiles();
        std::printf("Import of %d small WAV files: %.2f ms per file (%.2f s in all), %d tree "
                    "rebuild(s), %d tracks; goal exactly one rebuild: %s\n",
                    importFiles, seconds * 1000 / importFiles, seconds, builds, imported,
                    builds == 1 ? "met" : "NOT met");
        // Fails unless exactly one rebuild happened and every file became a track.
        failures += builds != 1 || imported != importFiles;
    }
    db.closeDb();
    Dialogs::setResponder(nullptr);
    home.deleteRecursively();
    // Any dialog the recorder caught also fails the run, along with any failed check.
    if (failures != 0 || !dialogs.requests.empty())
    {
        std::printf("  FAILED: %d check(s), %d dialog(s)\n", failures,
                    (int)dialogs.requests.size());
        return 1;
    }
    return 0;
}
