/*
 * Hosts the filter graph document. It owns the graph and the player that runs the graph from the
 * audio device, and it lays out the editor panel, a tooltip bar and an on-screen MIDI keyboard.
 * Notes from the keyboard and MIDI from the device manager both go into the player's MIDI
 * collector. It also runs the open and save steps with their dialogs, asking first whether to save
 * unsaved changes.
 */
#include "grapheditor/GraphDocumentComponent.h"

#include "platform/Dialogs.h"

namespace
{
// Node 5's place while the graph editor has no size yet (it is hidden).
constexpr double hiddenEditorX = 0.75, hiddenEditorY = 0.5;
} // namespace

GraphDocumentComponent::GraphDocumentComponent(juce::AudioDeviceManager& devices)
    : deviceManager(devices)
{
    graphPanel = std::make_unique<GraphEditorPanel>(graph);
    addAndMakeVisible(*graphPanel);

    // The player runs the graph's processor from here until the destructor detaches it.
    graphPlayer.setProcessor(&graph.getGraph());
    keyboardState.addListener(&graphPlayer.getMidiMessageCollector());

    keyboard = std::make_unique<juce::MidiKeyboardComponent>(
        keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    // Letter keys belong to the main window's transport, not to the keyboard's notes.
    keyboard->setWantsKeyboardFocus(false);
    keyboard->setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(*keyboard);
    tooltipBar = std::make_unique<TooltipBar>();
    addAndMakeVisible(*tooltipBar);
    tooltipBar->startTimer(100);

    // The device callbacks are registered last, once everything they feed exists.
    deviceManager.addAudioCallback(&graphPlayer);
    deviceManager.addMidiInputDeviceCallback({}, &graphPlayer.getMidiMessageCollector());
    graphPanel->updateComponents();
}

GraphDocumentComponent::~GraphDocumentComponent()
{
    // The audio and MIDI callbacks are removed first, so the device stops calling into the player
    // before the components, the player's processor and the graph are taken down.
    deviceManager.removeAudioCallback(&graphPlayer);
    deviceManager.removeMidiInputDeviceCallback({}, &graphPlayer.getMidiMessageCollector());
    tooltipBar.reset();
    keyboard.reset();
    graphPanel.reset();
    graphPlayer.setProcessor(nullptr);
    keyboardState.removeListener(&graphPlayer.getMidiMessageCollector());
    graph.clear(false); // shutting down: nobody to tell
}

juce::AudioProcessor*
GraphDocumentComponent::createNewPlugin(const juce::PluginDescription* description, int x, int y)
{
    // The editor panel's size turns pixels into the graph's relative positions.
    auto editorArea = graphPanel->getBounds();
    // A drop at (200, 300) on an 800 by 600 panel becomes the relative place (0.25, 0.5).
    if (editorArea.getWidth() > 0 && editorArea.getHeight() > 0)
        return graph.addFilter(description, x / (double)editorArea.getWidth(),
                               y / (double)editorArea.getHeight());
    // Without a size there is nothing to divide by, so the node gets a fixed place instead.
    return graph.addFilter(description, hiddenEditorX, hiddenEditorY);
}

bool GraphDocumentComponent::saveIfNeededAndUserAgrees()
{
    if (!graph.hasChangedSinceSaved())
        return true;
    // The answer is the index of the button: 0 saves, 1 discards, and Cancel or any other answer
    // returns false so that the caller abandons what it was about to do.
    auto choice = Dialogs::askButtons(DialogIcon::question, "Closing document...",
                                      "Do you want to save the changes to \"" +
                                          graph.getDocumentTitle() + "\"?",
                                      {"Save", "Discard changes", "Cancel"});
    if (choice == 0)
        return saveDocument();
    return choice == 1;
}

bool GraphDocumentComponent::openDocument()
{
    // A cancelled or failed save stops the open before any file is chosen.
    if (!saveIfNeededAndUserAgrees())
        return false;
    juce::File file;
    if (!Dialogs::chooseFileToOpen("Load a filter graph", graph.getLastDocumentOpened(),
                                   "*.filtergraph", file))
        return false;
    auto result = graph.loadFrom(file, false);
    if (result.failed())
    {
        Dialogs::showMessage(DialogIcon::warning, "Failed to open file",
                             "There was an error while trying to load the file: " +
                                 file.getFullPathName() + "\n\n" + result.getErrorMessage());
        return false;
    }
    return true;
}

bool GraphDocumentComponent::saveDocument()
{
    juce::File file = graph.getFile();
    // A graph that was never saved has no file (a default File), so a path is asked for; otherwise
    // it is saved in place without asking.
    if (file == juce::File() &&
        !Dialogs::chooseFileToSave("Save a filter graph", graph.getLastDocumentOpened(),
                                   "*.filtergraph", file))
        return false;
    if (graph.saveAs(file, false, false, false) != juce::FileBasedDocument::savedOk)
    {
        Dialogs::showMessage(DialogIcon::warning, "Error writing to file",
                             "An error occurred while trying to save \"" + file.getFullPathName() +
                                 "\"\n\nCouldn't write to the file");
        return false;
    }
    return true;
}

void GraphDocumentComponent::resized()
{
    // The panel takes everything but the bottom 60 pixels, kept at least 0 for very small windows.
    // The keyboard fills those 60 pixels, and the 20 pixel tooltip bar sits just above it, over
    // the bottom of the panel.
    graphPanel->setBounds(0, 0, getWidth(), juce::jmax(0, getHeight() - 60));
    tooltipBar->setBounds(0, getHeight() - 80, getWidth(), 20);
    keyboard->setBounds(0, getHeight() - 60, getWidth(), 60);
}
