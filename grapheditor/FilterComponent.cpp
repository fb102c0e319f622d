/*
 * Shows one graph node as a box whose size, place, name and pins follow the node each time update
 * runs. Places are stored in the graph as fractions of the panel's size, so dragging writes a new
 * centre back to the graph and asks the panel to refresh its components. A pop-up menu offers
 * deletion (only where isDeletable allows it), disconnection and the node's plugin windows through
 * PluginWindow. The pins are owned here and rebuilt only when the node's count of inputs or
 * outputs changes.
 */
#include "grapheditor/FilterComponent.h"

#include "engine/FilePlayerProcessor.h"
#include "engine/PluginWindow.h"
#include "grapheditor/GraphEditorPanel.h"
#include "grapheditor/PinComponent.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

namespace
{
constexpr int pinSize = PinComponent::pinSize;
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
} // namespace

FilterComponent::FilterComponent(FilterGraph& g, NodeID id) : graph(g), nodeId(id)
{
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 3, {-1, 1}));
    setComponentEffect(&shadow);
    setSize(150, 60);
}

FilterComponent::~FilterComponent()
{
    // Detaches the effect so that the component keeps no pointer to the shadow member, which is
    // destroyed before the Component base.
    setComponentEffect(nullptr);
}

GraphEditorPanel* FilterComponent::getPanel() const
{
    return findParentComponentOfClass<GraphEditorPanel>();
}

bool FilterComponent::isDeletable(const FilterGraph& graph, NodeID id)
{
    auto* node = graph.getNodeForId(id);
    if (node == nullptr)
        return false;
    // Without these the show falls silent or dark until the program restarts.
    if (id.uid >= 1 && id.uid <= 5)
        return false;
    if (node->getProcessor() == filePlayer || node == graph.getControllerNode())
        return false;
    // A device node the program runs with is the first of its kind; a second
    // one that the user added may go.
    if (auto* io = dynamic_cast<IOProcessor*>(node->getProcessor()))
        for (int i = 0; i < graph.getNumFilters(); ++i)
            if (auto* other = dynamic_cast<IOProcessor*>(graph.getNode(i)->getProcessor()))
                if (other->getType() == io->getType())
                    return graph.getNode(i).get() != node;
    return true;
}

PinComponent* FilterComponent::findPin(int channel, bool isInput) const
{
    for (auto* pin : pins)
        if (pin->getChannel() == channel && pin->isInputPin() == isInput)
            return pin;
    return nullptr;
}

bool FilterComponent::update()
{
    auto* node = graph.getNodeForId(nodeId);
    if (node == nullptr || node->getProcessor() == nullptr)
        return false;
    auto& processor = *node->getProcessor();

    // MIDI counts as one extra pin on its edge: a stereo processor that accepts MIDI has 3 inputs.
    const int ins = processor.getTotalNumInputChannels() + (processor.acceptsMidi() ? 1 : 0);
    const int outs = processor.getTotalNumOutputChannels() + (processor.producesMidi() ? 1 : 0);

    const auto name = processor.getName();
    const int textWidth = font.getStringWidth(name);
    // Allows 20 pixels for each pin on the busier edge plus 20, at least 100 in all, then widens
    // for the name up to 316. Eight outputs and a 50 pixel name give max(180, 66) = 180. A name
    // wider than 300 pixels makes the box 100 high, so drawFittedText can use its two lines.
    int w = juce::jmax(100, 20 * juce::jmax(ins, outs) + 20);
    w = juce::jmax(w, juce::jmin(textWidth + 16, 316));
    const int h = textWidth > 300 ? 100 : 60;
    setSize(w, h);
    setName(name);

    if (auto* panel = getPanel())
    {
        // The position is a fraction of the panel: 0.5 and 0.25 in an 800 by 600 panel put the
        // centre at (400, 150).
        auto pos = graph.getNodePosition(nodeId);
        setCentrePosition(juce::roundToInt(pos.x * panel->getWidth()),
                          juce::roundToInt(pos.y * panel->getHeight()));
    }

    // The counts start at -1, so the first update always builds the pins. They are added as audio
    // inputs, MIDI input, audio outputs, MIDI output, and the placement loop below depends on that
    // order.
    if (ins != numInputs || outs != numOutputs)
    {
        numInputs = ins;
        numOutputs = outs;
        pins.clear();
        for (int i = 0; i < processor.getTotalNumInputChannels(); ++i)
            pins.add(new PinComponent(graph, nodeId, i, true));
        if (processor.acceptsMidi())
            pins.add(new PinComponent(graph, nodeId, FilterGraph::midiChannel, true));
        for (int i = 0; i < processor.getTotalNumOutputChannels(); ++i)
            pins.add(new PinComponent(graph, nodeId, i, false));
        if (processor.producesMidi())
            pins.add(new PinComponent(graph, nodeId, FilterGraph::midiChannel, false));
        for (auto* pin : pins)
            addAndMakeVisible(pin);
    }

    // With n pins on an edge, pin i sits at (i + 1) / (n + 1) of the width; the
    // MIDI pin, added last, is the last.
    int inIndex = 0, outIndex = 0;
    for (auto* pin : pins)
    {
        const bool in = pin->isInputPin();
        const int index = in ? inIndex++ : outIndex++;
        const int n = in ? numInputs : numOutputs;
        // With 2 inputs on a 100 pixel wide box, integer division puts the centres at 100 * 1 / 3
        // = 33 and 100 * 2 / 3 = 66.
        pin->setCentrePosition(getWidth() * (index + 1) / (n + 1),
                               in ? pinSize / 2 : getHeight() - pinSize / 2);
    }
    repaint();
    return true;
}

bool FilterComponent::hitTest(int x, int y)
{
    for (auto* pin : pins)
        if (pin->getBounds().contains(x, y))
            return true;
    // Outside the pins, only the inner box counts, so a click in the margins goes to whatever lies
    // behind this component.
    return x >= 3 && x < getWidth() - 6 && y >= pinSize && y < getHeight() - pinSize;
}

void FilterComponent::paint(juce::Graphics& g)
{
    auto box = juce::Rectangle<int>(4, pinSize, getWidth() - 8, getHeight() - pinSize * 2);
    g.setColour(juce::Colours::lightgrey);
    g.fillRect(box);
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawFittedText(getName(), box, juce::Justification::centred, 2, 0.7f);
    g.setColour(juce::Colours::grey);
    g.drawRect(box, 1);
}

void FilterComponent::mouseDown(const juce::MouseEvent& e)
{
    // Remembered so that the drag and mouse-up that follow a menu click are ignored.
    popupClick = e.mods.isPopupMenu();
    positionAtMouseDown = getPosition();
    if (popupClick)
    {
        showMenu(); // may have removed the node: nothing here afterwards
        return;
    }
    toFront(true);
}

void FilterComponent::showMenu()
{
    DialogMenu menu;
    if (isDeletable(graph, nodeId))
        menu.addItem(deleteItem, "Delete this filter");
    menu.addItem(disconnectItem, "Disconnect all pins");
    menu.addSeparator();
    menu.addItem(showUiItem, "Show plugin UI");
    menu.addItem(showParametersItem, "Show all parameters");

    // Any other result, including a dismissed menu, falls to default and does nothing.
    switch (Dialogs::chooseFromMenu(menu))
    {
    case deleteItem:
        // Removing a node may ask the user something, and the panel's updates
        // delete this component: so the node goes once this mouse event is over.
        juce::MessageManager::callAsync(
            [panel = juce::Component::SafePointer<GraphEditorPanel>(getPanel()), &g = graph,
             id = nodeId]
            {
                // The SafePointer tells whether the panel still exists, and deletability is
                // checked again since the graph may have changed before the call runs.
                if (panel != nullptr && isDeletable(g, id))
                    g.removeFilter(id);
            });
        break;
    case disconnectItem:
        graph.disconnectFilter(nodeId);
        break;
    case showUiItem:
        showWindow(false);
        break;
    case showParametersItem:
        showWindow(true);
        break;
    default:
        break;
    }
}

void FilterComponent::showWindow(bool generic)
{
    // getWindowFor returns an already open window for this node and view kind if there is one, so
    // only one of each is shown.
    if (auto* node = graph.getNodeForId(nodeId))
        if (auto* window = PluginWindow::getWindowFor(node, generic))
            window->toFront(true);
}

void FilterComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (popupClick)
        return;
    auto* panel = getPanel();
    if (panel == nullptr || graph.getNodeForId(nodeId) == nullptr)
        return;
    // The new place is measured from the position at mouse down, not from the current one, so each
    // drag event sets an absolute place.
    auto topLeft = positionAtMouseDown + e.getOffsetFromDragStart();
    auto centre = topLeft + juce::Point<int>(getWidth() / 2, getHeight() / 2);
    // A panel without size has no place to turn into a relative position.
    if (panel->getWidth() > 0 && panel->getHeight() > 0)
        graph.setNodePosition(nodeId, centre.x / (double)panel->getWidth(),
                              centre.y / (double)panel->getHeight());
    // This component's place comes from the graph in update, so it moves only when the panel
    // refreshes.
    panel->updateComponents();
}

void FilterComponent::mouseUp(const juce::MouseEvent& e)
{
    // Marks the document changed once per finished drag, not on every drag event.
    if (!popupClick && e.mouseWasDraggedSinceMouseDown() && graph.getNodeForId(nodeId) != nullptr)
        graph.changed(); // a move is a change of the document
}

void FilterComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    // A double-click opens the plugin's own editor, which falls back to the generic one when the
    // plugin has none.
    if (!e.mods.isPopupMenu())
        showWindow(false);
}
