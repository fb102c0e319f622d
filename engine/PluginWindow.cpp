/*
 * Keeps one window per node and view kind (the plugin's own editor or the generic parameter
 * editor) in a static list that owns the windows. getWindowFor reuses a matching window or builds
 * a new one, and a window is closed by removing it from that list, which deletes it. Each window
 * writes its position into its node's properties, so a window opened again for that node comes
 * back at the same place.
 */
#include "engine/PluginWindow.h"

#include "platform/AppGlobals.h"

juce::OwnedArray<PluginWindow> PluginWindow::activePluginWindows;

PluginWindow::PluginWindow(juce::AudioProcessorEditor* editor, Node* node, bool useGenericView)
    : DocumentWindow(editor->getName(), juce::Colours::lightblue,
                     DocumentWindow::minimiseButton | DocumentWindow::closeButton, true),
      owner(node), generic(useGenericView)
{
    setSize(400, 300);
    setContentOwned(editor, true);

    auto& random = juce::Random::getSystemRandom();
    // With no saved position the window goes to a random place between 0 and 499 on each axis, so
    // new windows do not all open on top of each other.
    int x = node->properties.getWithDefault("uiLastX", random.nextInt(500));
    int y = node->properties.getWithDefault("uiLastY", random.nextInt(500));
    setTopLeftPosition(x, y);
    setVisible(true);
}

PluginWindow::~PluginWindow()
{
    if (pluginWindow == this)
        pluginWindow = nullptr;
    // The window owns the editor since setContentOwned(editor, true), so this deletes the editor
    // while this object is still a whole PluginWindow.
    clearContentComponent();
}

PluginWindow* PluginWindow::getWindowFor(Node* node, bool useGenericView)
{
    if (node == nullptr)
        return nullptr;

    // Searches from the end so that the most recently opened match is found first.
    for (int i = activePluginWindows.size(); --i >= 0;)
        if (activePluginWindows[i]->owner == node &&
            activePluginWindows[i]->generic == useGenericView)
            return activePluginWindows[i];

    auto* processor = node->getProcessor();
    juce::AudioProcessorEditor* editor = nullptr;
    if (useGenericView)
        editor = new juce::GenericAudioProcessorEditor(*processor);
    else if ((editor = processor->createEditorIfNeeded()) == nullptr)
    {
        // A plugin without its own editor gets the generic one, and the window is recorded as
        // generic to match what it shows.
        editor = new juce::GenericAudioProcessorEditor(*processor);
        useGenericView = true;
    }
    if (editor == nullptr)
        return nullptr;

    if (auto* plugin = dynamic_cast<juce::AudioPluginInstance*>(processor))
        editor->setName(plugin->getName());

    return activePluginWindows.add(new PluginWindow(editor, node, useGenericView));
}

void PluginWindow::closeAllCurrentlyOpenWindows()
{
    // Each removal deletes a window, because the OwnedArray owns them.
    while (!activePluginWindows.isEmpty())
        activePluginWindows.removeLast();
}

void PluginWindow::closeCurrentlyOpenWindowsFor(juce::AudioProcessorGraph::NodeID nodeId)
{
    // Goes backwards so that removing entry i does not shift the entries still to be checked.
    for (int i = activePluginWindows.size(); --i >= 0;)
        if (activePluginWindows[i]->owner->nodeID == nodeId)
            activePluginWindows.remove(i);
}

void PluginWindow::moved()
{
    // Called on every move, so the saved place is always the last one and is used by the
    // constructor next time.
    owner->properties.set("uiLastX", getX());
    owner->properties.set("uiLastY", getY());
}

void PluginWindow::closeButtonPressed()
{
    pluginWindow = nullptr;
    activePluginWindows.removeObject(this); // deletes this window
}
