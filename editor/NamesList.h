#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-column list of names that is its own model and tells its listeners
// (asynchronously) when the selection changes. The banks and presets lists of
// the song editor are made of it.
class NamesList : public juce::ListBox, public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    explicit NamesList(juce::Colour background);
    ~NamesList() override;

    void setNames(const juce::StringArray& newNames);
    void clearNames() { setNames({}); }
    const juce::StringArray& getNames() const { return names; }

    // The name of the last selected row, empty when none is selected.
    juce::String getSelectedName() const;
    // Selects the first row of that name, scrolled into view, the others
    // deselected; false, with nothing changed, when no row has that name.
    bool selectName(const juce::String& name);

    void paint(juce::Graphics&) override;
    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics&, int width, int height,
                          bool rowIsSelected) override;
    void selectedRowsChanged(int lastRowSelected) override;

private:
    juce::Colour background;
    juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NamesList)
};
