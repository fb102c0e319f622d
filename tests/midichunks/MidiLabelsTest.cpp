/*
 * Checks the text that MidiLabels gives for notes, controllers and message types, and the six
 * cells of a table row built by rowTexts. Values outside what an editor writes come out as plain
 * numbers.
 */
#include "midichunks/MidiLabels.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Notes count octaves from C-2 at 0. For example, 69 is 69/12 = 5, minus 2 gives octave 3, and 69
// % 12 = 9 gives A, so "A3". In the same way 127 gives G8. Controllers with a name read "number
// name", and unnamed ones such as 3 and 120 show only the number.
TEST(MidiLabelsTest, NotesAreNamedFromCMinusTwoUpAndControllersByNumberAndName)
{
    struct Case
    {
        juce::String label, expected;
    };
    for (auto& c : {Case{MidiLabels::noteName(0), "C-2"}, Case{MidiLabels::noteName(7), "G-2"},
                    Case{MidiLabels::noteName(60), "C3"}, Case{MidiLabels::noteName(69), "A3"},
                    Case{MidiLabels::noteName(61), "C#3"}, Case{MidiLabels::noteName(127), "G8"},
                    Case{MidiLabels::ccName(7), "7 Main Volume (coarse)"},
                    Case{MidiLabels::ccName(66), "66 Sostenato Pedal"},
                    Case{MidiLabels::ccName(0), "0 Bank Select (coarse)"},
                    Case{MidiLabels::ccName(127), "127 Poly"}, Case{MidiLabels::ccName(3), "3"},
                    Case{MidiLabels::ccName(120), "120"},
                    // Stored values no editor writes read as plain numbers.
                    Case{MidiLabels::noteName(200), "200"}, Case{MidiLabels::noteName(-1), "-1"},
                    Case{MidiLabels::ccName(128), "128"}, Case{MidiLabels::typeName(240), "240"}})
        EXPECT_EQ(c.label, c.expected);
}

// Time is shown to two decimals, so 1.256 reads "1.26". Channels are shown from 1, so 15 reads "Ch
// 16". A program number is also shown from 1, as "Prog 1". An empty device blanks the rest of the
// row to dashes, and an unknown type such as 250 turns every data cell into a bare number.
TEST(MidiLabelsTest, EachMessageTypeReadsInMusiciansTermsAndEveryRowHasSixCells)
{
    using T = juce::StringArray;
    struct Case
    {
        double time;
        const char* device;
        int channel, type, data1, data2;
        T expected;
    };
    const Case cases[] = {
        {0, "Synth", 0, 144, 60, 100, T{"0.00", "Synth", "Ch 1", "Note ON", "C3", "Velocity 100"}},
        {1.256, "Synth", 15, 128, 69, 0,
         T{"1.26", "Synth", "Ch 16", "Note OFF", "A3", "Velocity 0"}},
        {2, "Bass", 1, 176, 7, 90,
         T{"2.00", "Bass", "Ch 2", "CC control", "7 Main Volume (coarse)", "90"}},
        {0, "Bass", 0, 192, 0, 55,
         T{"0.00", "Bass", "Ch 1", "Program change", "Prog 1", "not used"}},
        {0, "Bass", 0, 224, 0, 64, T{"0.00", "Bass", "Ch 1", "Pitch wheel", "LSB 0", "MSB 64"}},
        {0, "", 3, 144, 60, 100, T{"0.00", "-SELECT DEVICE-", "-", "-", "-", "-"}},
        {0, "Synth", 0, 144, 200, 300,
         T{"0.00", "Synth", "Ch 1", "Note ON", "200", "Velocity 300"}},
        {0, "Synth", 0, 250, 200, 7, T{"0.00", "Synth", "Ch 1", "250", "200", "7"}},
    };
    // Every case compares all six cells as one StringArray, so the row must always have exactly
    // six entries.
    for (auto& c : cases)
        EXPECT_EQ(MidiLabels::rowTexts(c.time, c.device, c.channel, c.type, c.data1, c.data2),
                  c.expected);
}
