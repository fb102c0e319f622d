/*
 * Turns stored MIDI numbers into the texts the chunk editor shows. Each name function checks the
 * number against the data-byte range or its table first and falls back to the plain number.
 * rowTexts uses these functions to fill one table row, choosing what the two data columns mean
 * from the message type.
 */
#include "midichunks/MidiLabels.h"

namespace MidiLabels
{
namespace
{
// MIDI data bytes are seven bits, so only 0..127 can index the note and controller tables.
bool isDataByte(int value)
{
    return value >= 0 && value <= 127;
}

// Returns null for controllers without a name, such as 3, so that ccName can show just the number.
const char* controllerName(int controller)
{
    switch (controller)
    {
    case 0:
        return "Bank Select (coarse)";
    case 1:
        return "Mod Wheel (coarse)";
    case 2:
        return "Breath Ctrl (coarse)";
    case 4:
        return "Foot Controller (coarse)";
    case 5:
        return "Portamento Time (coarse)";
    case 6:
        return "Data Entry Slider (coarse)";
    case 7:
        return "Main Volume (coarse)";
    case 8:
        return "Stereo Balance (coarse)";
    case 10:
        return "Pan (coarse)";
    case 11:
        return "Expression (coarse)";
    case 12:
        return "Effect Control 1 (coarse)";
    case 13:
        return "Effect Control 2 (coarse)";
    case 32:
        return "Bank Select (fine)";
    case 33:
        return "Mod Wheel (fine)";
    case 34:
        return "Breath Ctrl (fine)";
    case 36:
        return "Foot Controller (fine)";
    case 37:
        return "Portamento Time (fine)";
    case 38:
        return "Data Entry Slider (fine)";
    case 39:
        return "Main Volume (fine)";
    case 64:
        return "Sustain Pedal";
    case 65:
        return "Portamento";
    case 66:
        return "Sostenato Pedal";
    case 67:
        return "Soft Pedal";
    case 96:
        return "Data Increment";
    case 97:
        return "Data Decrement";
    case 98:
        return "NRPN (LSB)";
    case 99:
        return "NRPN (MSB)";
    case 100:
        return "RPN (LSB)";
    case 101:
        return "RPN (MSB)";
    case 121:
        return "Reset All Controllers";
    case 122:
        return "Local Control";
    case 123:
        return "All Notes Off";
    case 124:
        return "Omni Off";
    case 125:
        return "Omni On";
    case 126:
        return "Mono";
    case 127:
        return "Poly";
    default:
        return nullptr;
    }
}
} // namespace

// The array is static, so the returned pointer outlives the call. count is set to 5.
const int* messageTypes(int& count)
{
    static const int types[] = {noteOn, noteOff, controlChange, programChange, pitchWheel};
    count = (int)std::size(types);
    return types;
}

juce::String typeName(int type)
{
    switch (type)
    {
    case noteOn:
        return "Note ON";
    case noteOff:
        return "Note OFF";
    case controlChange:
        return "CC control";
    case programChange:
        return "Program change";
    case pitchWheel:
        return "Pitch wheel";
    default:
        // An unknown status, for example 160, reads as "160".
        return juce::String(type);
    }
}

juce::String noteName(int note)
{
    static const char* const pitchClasses[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                               "F#", "G",  "G#", "A",  "A#", "B"};
    if (!isDataByte(note))
        return juce::String(note);
    // Note 61 is 61 % 12 = 1, which gives "C#", and 61 / 12 - 2 = 3, which gives "C#3". The range
    // check above keeps the index from going negative.
    return juce::String(pitchClasses[note % 12]) + juce::String(note / 12 - 2);
}

juce::String ccName(int controller)
{
    if (!isDataByte(controller))
        return juce::String(controller);
    // A named controller gets the number and the name, for example "7 Main Volume (coarse)". An
    // unnamed one gets only the number.
    if (auto* name = controllerName(controller))
        return juce::String(controller) + " " + name;
    return juce::String(controller);
}

juce::StringArray rowTexts(double time, const juce::String& device, int channel, int type,
                           int data1, int data2)
{
    juce::StringArray texts;
    // Time is shown with two decimals, so 2.5 becomes "2.50".
    texts.add(juce::String::formatted("%.2f", time));
    if (device.isEmpty())
    {
        // A row with no output still gets six texts, so every column has a cell.
        texts.addArray({"-SELECT DEVICE-", "-", "-", "-", "-"});
        return texts;
    }
    texts.add(device);
    // Channels are stored from 0 and shown from 1, so 0 becomes "Ch 1".
    texts.add("Ch " + juce::String(channel + 1));
    texts.add(typeName(type));
    switch (type)
    {
    case noteOn:
    case noteOff:
        texts.add(noteName(data1));
        texts.add("Velocity " + juce::String(data2));
        break;
    case controlChange:
        texts.add(ccName(data1));
        texts.add(juce::String(data2));
        break;
    case programChange:
        // Programs are shown from 1 as well, so data1 0 becomes "Prog 1". A program change has no
        // second data byte.
        texts.add("Prog " + juce::String(data1 + 1));
        texts.add("not used");
        break;
    case pitchWheel:
        texts.add("LSB " + juce::String(data1));
        texts.add("MSB " + juce::String(data2));
        break;
    default:
        texts.add(juce::String(data1));
        texts.add(juce::String(data2));
        break;
    }
    return texts;
}
} // namespace MidiLabels
