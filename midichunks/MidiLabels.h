#pragma once

#include <juce_core/juce_core.h>

// How the chunk editor names MIDI values: note names, controller names, message
// types. Every function takes any stored number; a value outside its table
// reads as the plain number, so a damaged library never indexes past a table.
namespace MidiLabels
{
enum MessageType
{
    noteOff = 128,
    noteOn = 144,
    controlChange = 176,
    programChange = 192,
    pitchWheel = 224
};

// The five types the editor offers, in menu order.
const int* messageTypes(int& count);

// "Note ON", "CC control"...; another value as its number.
juce::String typeName(int type);
// "C-2" for 0, "C3" for 60, "G8" for 127.
juce::String noteName(int note);
// "7 Main Volume (coarse)", "3".
juce::String ccName(int controller);

// The texts of one message row: time, output, channel, message, data 1, data 2.
juce::StringArray rowTexts(double time, const juce::String& device, int channel, int type,
                           int data1, int data2);
} // namespace MidiLabels
