/*
 * Writes PNG pictures of the MIDI chunk editor window for a person to inspect; it asserts only
 * that each image was written. It builds an in-memory database with three chunks. One chunk holds
 * twelve messages, including one with no device and one with a data byte above 127. It snapshots
 * the window at two sizes with a message selected, then once more with the empty chunk selected
 * and sending switched on. The inner scope destroys every model and window before the look and
 * feel is unloaded and the database closed.
 */
#include "MidiTestSupport.h"
#include "TestSupport.h"
#include "data/MidiEventModel.h"
#include "data/VmDatabase.h"
#include "look/GlimraLookAndFeel.h"
#include "midichunks/ChunkPanel.h"
#include "midichunks/MessagePanel.h"
#include "midichunks/MidiEditorPanel.h"
#include "midichunks/MidiEventsWindow.h"

#include <gtest/gtest.h>

// Pictures of the chunk editor for a person to look at.
TEST(ChunkEditorScreenshotTest, TheEditorWithThreeChunksAndADozenMessages)
{
    const auto folder = screenshotFolder();

    ScopedMidiDevices midi; // the send switch goes on: no system output is opened
    auto* db = VmDatabase::getInstance();
    db->newMemoryDb();
    loadLookAndFeel();
    {
        MidiEventModel intro, verse, outro;
        intro.createMidiEvent("Keys", "Intro patch");
        verse.createMidiEvent("Keys", "Verse sound with a rather long name for the column");
        outro.createMidiEvent("Lights", "Outro blackout");
        struct M
        {
            double time;
            const char* device;
            int channel, type, data1, data2;
        };
        // Times are in seconds, and the type is the MIDI status byte: 176 is a controller, 192 a
        // program change, 144 and 128 note on and note off, 224 the pitch wheel.
        for (auto m :
             {M{0, "Nord Stage", 0, 176, 0, 2}, M{0, "Nord Stage", 0, 176, 32, 0},
              M{0.01, "Nord Stage", 0, 192, 14, 0}, M{0.5, "Nord Stage", 0, 176, 7, 100},
              M{0.5, "Nord Stage", 0, 176, 64, 127}, M{1.256, "Nord Stage", 1, 144, 60, 100},
              M{1.256, "Nord Stage", 1, 144, 64, 90}, M{2, "Nord Stage", 1, 128, 60, 0},
              M{2, "Nord Stage", 1, 128, 64, 0}, M{2.5, "Helix", 9, 224, 0, 64},
              M{3, "Helix", 9, 176, 200, 7}, M{0, "", 0, 192, 0, 0}})
            verse.addMidiMessage(m.time, m.device, m.channel, m.type, m.data1, m.data2);

        for (auto size : {juce::Point<int>(800, 600), juce::Point<int>(1200, 900)})
        {
            MidiEventsWindow window;
            window.setBounds(0, 0, size.x, size.y);
            auto& editor = window.getEditor();
            // Row 1 is the chunk with the twelve messages, and cell (5,1) selects its sixth
            // message.
            editor.getChunkPanel().clickRow(1);
            editor.getMessagePanel().clickCell(5, 1);
            auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
            auto file = folder.getChildFile("chunk-editor-" + juce::String(size.x) + "x" +
                                            juce::String(size.y) + ".png");
            // The old file is deleted first because juce::FileOutputStream appends to an existing
            // file, which would leave old bytes after the new image.
            file.deleteFile();
            juce::FileOutputStream out(file);
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
        }
        // An empty chunk shows its hint; the send switch is on.
        MidiEventsWindow window;
        window.setBounds(0, 0, 800, 600);
        // Row 2 is the chunk with no messages, so its empty hint shows.
        window.getEditor().getChunkPanel().clickRow(2);
        window.getEditor().getChunkPanel().setSendMode(true);
        auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
        auto file = folder.getChildFile("chunk-editor-empty-chunk.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    unloadLookAndFeel();
    db->closeDb();
}
