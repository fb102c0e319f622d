// One drag event of the wave editor while 1,000 selected cues move with the
// pointer: their times, the lanes and the repaint request. Goal: under 16 ms,
// one frame at 60 Hz, also with the frame painted.
#include "data/VmDatabase.h"
#include "editor/WaveEditor.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// Each run inserts exactly this many cues into the one light show.
constexpr int cueCount = 1000;
constexpr double trackSeconds = 600.0;

juce::File writeSilence(double seconds)
{
    auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile("velmora-drag-benchmark.wav");
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), 8000.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> buffer(1, 8000);
    buffer.clear();
    for (int s = 0; s < (int)seconds; ++s)
        writer->writeFromAudioSampleBuffer(buffer, 0, 8000);
    return file;
}

// Builds a left-button event at (x, y) with the editor as both source and target component, a
// click count of 1 and the same point as its mouse-down position.
juce::MouseEvent eventAt(juce::Component& c, int x, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, {(float)x, (float)y},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &c, &c, now, {(float)x, (float)y}, now, 1, false);
}

void DragWithThousandCuesSelected(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (formatManager.getNumKnownFormats() == 0)
        SndfileAudioFormat::registerIn(formatManager);
    auto* db = VmDatabase::getInstance();
    db->newMemoryDb();
    const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path) VALUES('Drag','drag.wav')");
    const int show = db->insertRow("INSERT INTO LightShows(AudioFileID, Name, Tempo) VALUES(" +
                                   juce::String(track) + ",'Main',120)");
    // A fixed seed gives the same cue times and lengths on every run and for both arguments. Times
    // stay below 590 s, so every cue starts at least 10 s before the end of the 600 s track.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> time(0.0, trackSeconds - 10.0), length(0.5, 8.0);
    // One transaction around the 1,000 inserts. Every third cue (i % 3 == 0) gets a zero duration,
    // so both zero-length and long cues are present.
    db->startTransaction("Fill");
    for (int i = 0; i < cueCount; ++i)
        db->insertRow("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                      "FadeOutTime, BankName, PresetName) VALUES(" +
                      juce::String(show) + "," + juce::String(time(random)) + "," +
                      juce::String(i % 3 == 0 ? 0.0 : length(random)) + ",0.5,1,'Bank " +
                      juce::String(i % 4) + "','Preset " + juce::String(i % 40) + "')");
    db->endTransaction();

    const auto file = writeSilence(trackSeconds);
    {
        // The inner scope destroys the editor before the database is closed and the audio file
        // deleted.
        WaveEditor editor;
        editor.setBounds(0, 0, 1600, 400);
        editor.setFile(file.getFullPathName());
        editor.setLightShowId(show);
        editor.refreshFromDb();
        editor.setLocked(false);
        // Shows the first 60 s across 1600 pixels.
        editor.setView(0.0, 60.0);
        juce::Image image(juce::Image::ARGB, 1600, 400, true);
        {
            juce::Graphics g(image);
            editor.paint(g); // geometry for the hit tests
        }
        auto& objects = editor.getObjects();
        for (auto* obj : objects.getList())
            objects.select(obj, true);
        // Grab a cue by its body, where no fade handle or line of another cue answers.
        TimelineObj* grabbed = nullptr;
        int x = 0, y = 0;
        // Cues are tried in list order at the middle of each body. A press that does not start a
        // move may have changed the selection, so it is released and every cue is selected again
        // before the next try.
        for (auto* obj : objects.getList())
        {
            x = (obj->startX + obj->endX) / 2;
            y = (int)(obj->boxTop + obj->boxBottom) / 2;
            editor.mouseDown(eventAt(editor, x, y));
            if (editor.getMouseMode() == WaveEditor::MouseMode::move)
            {
                grabbed = obj;
                break;
            }
            editor.mouseUp(eventAt(editor, x, y));
            for (auto* other : objects.getList())
                objects.select(other, true);
        }
        if (grabbed == nullptr)
        {
            state.SkipWithError("no cue could be grabbed");
            return;
        }
        // step++ % 40 - 20 moves the pointer from x-20 to x+19 and back every 40 iterations, so
        // the cues never leave the area around where they started.
        int step = 0;
        for (auto _ : state)
        {
            editor.mouseDrag(eventAt(editor, x + (step++ % 40) - 20, y));
            // Argument 0 measures the drag alone; argument 1 also paints into the same image on
            // every iteration.
            if (state.range(0) != 0)
            {
                juce::Graphics g(image);
                editor.paint(g);
            }
            // Reading the grabbed cue's time after each drag keeps its update from being optimised
            // away.
            benchmark::DoNotOptimize(grabbed->startTime);
        }
        // Counting the selection after the runs shows whether all the cues stayed selected during
        // the drag.
        state.counters["selected"] = (double)objects.getSelection().size();
    }
    db->closeDb();
    file.deleteFile();
}
} // namespace

// Argument 1: the frame that shows the drag is painted too.
BENCHMARK(DragWithThousandCuesSelected)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
