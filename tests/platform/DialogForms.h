#pragma once

#include "platform/Dialogs.h"

#include <utility>
#include <vector>

// The forms the views will ask, built as they will build them, so that the
// recording and the native windows are tried on real shapes.
namespace dialogforms
{
constexpr int chunkOff = 20000;

// "Off", then one to eight beats; the item id is the count-in plus one.
inline DialogMenu countInMenu(int countIn)
{
    DialogMenu m;
    m.addItem(1, "Off", true, countIn == 0).addSeparator();
    for (int beats = 1; beats <= 8; ++beats)
        m.addItem(beats + 1, juce::String(beats), true, countIn == beats);
    return m;
}

inline DialogMenu chunkMenu(const std::vector<std::pair<int, juce::String>>& chunks, int chosen)
{
    DialogMenu m;
    m.addSectionHeader(chunks.empty() ? "No MIDI chunks defined" : "Select a MIDI chunk");
    m.addItem(chunkOff, "Off", true, chosen == chunkOff);
    for (auto& [id, name] : chunks)
        m.addItem(id, name, true, chosen == id);
    return m;
}

inline DialogField chunkField(const juce::String& name, const juce::String& label, int chosen,
                              int width)
{
    auto f = DialogField::choiceOf(
        name, label, chunkMenu({{1, "Intro hits"}, {2, "Outro"}}, chosen), chosen, width);
    f.besidePrevious = true;
    f.noChoiceText = "Off";
    f.actionText = "Edit MIDI chunks...";
    return f;
}

// The memo dialog: a name without label, the memo text, and the strip of three
// choices 500 pixels wide.
inline DialogForm memoForm(const juce::String& name, const juce::String& memo, int countIn,
                           int startChunk, int endChunk)
{
    DialogForm form;
    form.add(DialogField::textLine("Name", {}, name));
    form.add(DialogField::textBlockOf("Memo", memo, 500, 150));
    auto& count = form.add(DialogField::choiceOf("countIn", "Count-In (beats)",
                                                 countInMenu(countIn), countIn + 1, 120));
    count.height = 50;
    form.add(chunkField("startChunk", "MIDI chunk sent at start", startChunk, 177));
    form.add(chunkField("endChunk", "MIDI chunk sent at end", endChunk, 183));
    return form;
}

inline DialogForm newShowForm(const juce::String& name, const juce::String& folder)
{
    DialogForm form;
    form.add(DialogField::textLine("Name", "Name", name));
    form.add(DialogField::textLine("Folder", "Folder (optional)", folder));
    return form;
}
} // namespace dialogforms
