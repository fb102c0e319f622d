#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class GeneralComponent;

// The modal preferences window: tab "General" with the program's settings and tab
// "Audio/MIDI Devices" with the device selector on the main window's device
// manager. Settings are written as they change; the device state when the
// window closes (storeDeviceState).
class PreferencesWindow : public juce::DocumentWindow
{
public:
    PreferencesWindow(juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings);
    ~PreferencesWindow() override;

    void closeButtonPressed() override;

    juce::TabbedComponent& getTabs();
    GeneralComponent& getGeneral();

    // Writes the device manager's state under "audioDeviceState" and saves the
    // settings file if it changed; false when the file could not be written.
    static bool storeDeviceState(juce::AudioDeviceManager& deviceManager,
                                 juce::PropertiesFile& settings);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreferencesWindow)
};
