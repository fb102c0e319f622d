#pragma once

#include "look/ColouredBox.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// The "General" tab: every setting of the program as a property list. Each
// accepted change goes into its global and the settings file at once; a typo in
// a controller number or font size is refused and the field shows the previous
// value again; a clamped value is written back into its field.
class GeneralComponent : public ColouredBox, private juce::Value::Listener
{
public:
    explicit GeneralComponent(juce::PropertiesFile& settings);
    ~GeneralComponent() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void mouseUp(const juce::MouseEvent&) override {}

    // The value a setting's row is bound to, by settings key ("fadeTime").
    juce::Value& getValue(const juce::String& key);
    juce::PropertyPanel& getPanel() { return panel; }

private:
    enum class Kind
    {
        toggle,
        fadeTime,
        fontSize,
        controller,
        exportGap
    };
    struct Setting
    {
        juce::String key, label;
        Kind kind;
        juce::Value value;
        juce::String shown; // the last accepted text, put back over a refused one
        double* fontGlobal = nullptr;
        int* intGlobal = nullptr;
    };

    Setting& add(const juce::String& key, const juce::String& label, Kind kind,
                 const juce::var& initial);
    juce::PropertyComponent* makeRow(Setting& setting, int maxChars);
    void valueChanged(juce::Value& value) override;
    void accept(Setting& setting, const juce::var& stored, const juce::String& shown);
    void refuse(Setting& setting, const juce::String& typed, const juce::String& what);

    juce::PropertiesFile& settings;
    std::vector<std::unique_ptr<Setting>> rows;
    juce::PropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GeneralComponent)
};
