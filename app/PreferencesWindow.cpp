/*
 * Builds the modal preferences window: a tab component with the General page and an audio device
 * page that wraps JUCE's device selector. The window owns the tab component and the tab component
 * owns both pages. Closing only ends the modal state with result 0, and getGeneral relies on
 * General being tab 0. storeDeviceState is static and works on any device manager and settings
 * file.
 */
#include "app/PreferencesWindow.h"

#include "app/PreferencesGeneral.h"
#include "look/ColourScheme.h"
#include "look/ColouredBox.h"

namespace
{
// The device tab: JUCE's selector with stereo pairs, MIDI inputs, no MIDI output.
class AudioComponent : public ColouredBox
{
public:
    explicit AudioComponent(juce::AudioDeviceManager& deviceManager)
        : ColouredBox("Audio/MIDI Devices", juce::Colour(glimraLtGreyColour)),
          selector(deviceManager, 0, 2, 0, 2, true, false, true, false)
    {
        addAndMakeVisible(selector);
    }

    void resized() override { selector.setBounds(10, 10, getWidth() - 20, getHeight() - 20); }

    void lookAndFeelChanged() override
    {
        colour = juce::Colour(glimraLtGreyColour);
        repaint();
    }

private:
    juce::AudioDeviceSelectorComponent selector;
};

class PrefPanel : public juce::TabbedComponent
{
public:
    PrefPanel(juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings)
        : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
    {
        setTabBarDepth(25);
        setOutline(0);
        // The last argument hands each page to the tab component, which deletes it.
        addTab("General", juce::Colour(lighterColour), new GeneralComponent(settings), true);
        addTab("Audio/MIDI Devices", juce::Colour(lighterColour), new AudioComponent(deviceManager),
               true);
    }

    void lookAndFeelChanged() override
    {
        juce::TabbedComponent::lookAndFeelChanged();
        // Tab colours are set again because lighterColour can change with the look and feel.
        for (int i = 0; i < getNumTabs(); ++i)
            setTabBackgroundColour(i, juce::Colour(lighterColour));
    }

    void currentTabChanged(int, const juce::String&) override {}
};
} // namespace

PreferencesWindow::PreferencesWindow(juce::AudioDeviceManager& deviceManager,
                                     juce::PropertiesFile& settings)
    : juce::DocumentWindow("Preferences", juce::Colours::lightblue,
                           juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(false);
    setTitleBarHeight(20);
    // The window owns the panel; false keeps it from resizing to the content, and setSize fixes
    // the size.
    setContentOwned(new PrefPanel(deviceManager, settings), false);
    setSize(600, 500);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::closeButtonPressed()
{
    exitModalState(0);
}

juce::TabbedComponent& PreferencesWindow::getTabs()
{
    // The cast holds because the constructor made the content a PrefPanel.
    return *static_cast<juce::TabbedComponent*>(getContentComponent());
}

GeneralComponent& PreferencesWindow::getGeneral()
{
    // Index 0 is the General tab, the first one added.
    return *static_cast<GeneralComponent*>(getTabs().getTabContentComponent(0));
}

bool PreferencesWindow::storeDeviceState(juce::AudioDeviceManager& deviceManager,
                                         juce::PropertiesFile& settings)
{
    // Nothing chosen since start-up: the stored state (if any) still holds.
    if (auto state = deviceManager.createStateXml())
        settings.setValue("audioDeviceState", state.get());
    return settings.saveIfNeeded();
}
