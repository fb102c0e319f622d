#pragma once

#include "engine/FilterGraph.h"
#include "grapheditor/GraphEditorPanel.h"
#include "look/TooltipBar.h"

#include <juce_audio_utils/juce_audio_utils.h>

// Owns the processing graph and plays it on the audio device, with the graph
// editor above an on-screen keyboard. It lives hidden in the main window until
// the View menu shows it.
class GraphDocumentComponent : public juce::Component
{
public:
    explicit GraphDocumentComponent(juce::AudioDeviceManager& deviceManager);
    ~GraphDocumentComponent() override;

    FilterGraph& getGraph() noexcept { return graph; }
    GraphEditorPanel& getEditorPanel() noexcept { return *graphPanel; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return *keyboard; }

    // Adds a node at a pixel position of the graph editor.
    juce::AudioProcessor* createNewPlugin(const juce::PluginDescription* description, int x, int y);

    // "Open...": offers to save a changed graph first, asks for a document and
    // loads it. False when nothing was loaded; failures have been shown.
    bool openDocument();
    // "Save": to the document's file, asking for one when there is none. False
    // when nothing was saved; failures have been shown.
    bool saveDocument();
    // Save, discard or cancel for a graph with unsaved changes; true to go on.
    bool saveIfNeededAndUserAgrees();

    void resized() override;

private:
    FilterGraph graph;
    juce::AudioDeviceManager& deviceManager;
    juce::AudioProcessorPlayer graphPlayer;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<GraphEditorPanel> graphPanel;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<TooltipBar> tooltipBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphDocumentComponent)
};
