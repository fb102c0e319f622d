/*
 * Keeps a panel of node boxes and connection curves in step with the FilterGraph, and runs the
 * drag that makes or remakes a connection. updateComponents is the one reconciliation. It drops
 * the boxes and curves whose node or connection is gone, refreshes the rest, and creates whatever
 * the graph has that the panel lacks. It runs on every graph change message, on resize and after
 * each edit made here. A drag starts at a pin (beginConnectorDrag) or at an existing curve
 * (takeOverConnector), follows the mouse through dragConnector and ends in endDraggingConnector.
 * The single draggingConnector sits outside the connectors list and is deleted later, from the
 * message loop.
 */
#include "grapheditor/GraphEditorPanel.h"

#include "engine/InternalPluginFormat.h"
#include "grapheditor/ConnectorComponent.h"
#include "grapheditor/FilterComponent.h"
#include "grapheditor/PinComponent.h"
#include "platform/Dialogs.h"

GraphEditorPanel::GraphEditorPanel(FilterGraph& g) : graph(g)
{
    // paint fills every pixel white, so the panel can be opaque and nothing behind it needs
    // drawing.
    setOpaque(true);
    graph.addChangeListener(this);
}

GraphEditorPanel::~GraphEditorPanel()
{
    // Change callbacks are stopped before the owned components are deleted, so no reconciliation
    // runs on half-emptied lists.
    graph.removeChangeListener(this);
    draggingConnector.reset();
    connectors.clear();
    filters.clear();
}

void GraphEditorPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
}

void GraphEditorPanel::resized()
{
    // A resize reruns the full reconciliation, so every box and curve gets update() with the new
    // size in place.
    updateComponents();
}

void GraphEditorPanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    updateComponents();
}

FilterComponent* GraphEditorPanel::getComponentForFilter(FilterGraph::NodeID id) const
{
    // A linear search by node id, giving null when no box shows that node; updateComponents calls
    // it once per graph node.
    for (auto* f : filters)
        if (f->getNodeId() == id)
            return f;
    return nullptr;
}

ConnectorComponent*
GraphEditorPanel::getComponentForConnection(const juce::AudioProcessorGraph::Connection& c) const
{
    // A curve matches only when source node, source channel, destination node and destination
    // channel all agree. The dragged connector is not in connectors, so it is never returned.
    for (auto* cc : connectors)
        if (cc->getSourceId() == c.source.nodeID &&
            cc->getSourceChannel() == c.source.channelIndex &&
            cc->getDestinationId() == c.destination.nodeID &&
            cc->getDestinationChannel() == c.destination.channelIndex)
            return cc;
    return nullptr;
}

void GraphEditorPanel::updateComponents()
{
    // Nothing is deleted while the lists are walked: what has gone is collected
    // first and removed afterwards.
    juce::Array<FilterComponent*> goneFilters;
    // A box whose update() returns false is collected here, then deleted by removeObject, because
    // the OwnedArray owns it.
    for (auto* f : filters)
        if (!f->update())
            goneFilters.add(f);
    for (auto* f : goneFilters)
        filters.removeObject(f);

    juce::Array<ConnectorComponent*> goneConnectors;
    // A curve survives only while the graph still has its exact connection; survivors are redrawn
    // by update().
    for (auto* cc : connectors)
    {
        if (graph.getConnectionBetween(cc->getSourceId(), cc->getSourceChannel(),
                                       cc->getDestinationId(), cc->getDestinationChannel()))
            cc->update();
        else
            goneConnectors.add(cc);
    }
    for (auto* cc : goneConnectors)
        connectors.removeObject(cc);

    // Adds a box for each node that lacks one; null nodes are skipped, and nodes already shown are
    // skipped too, so repeated calls never add a box twice.
    for (int i = 0; i < graph.getNumFilters(); ++i)
    {
        auto node = graph.getNode(i);
        if (node == nullptr || getComponentForFilter(node->nodeID) != nullptr)
            continue;
        auto* f = filters.add(new FilterComponent(graph, node->nodeID));
        addAndMakeVisible(f);
        f->update();
    }

    // Connections already drawn are skipped in the same way, so each connection gets at most one
    // curve.
    for (int i = 0; i < graph.getNumConnections(); ++i)
    {
        auto c = graph.getConnection(i);
        if (!c || getComponentForConnection(*c) != nullptr)
            continue;
        auto* cc = connectors.add(new ConnectorComponent(graph));
        // Both ends are set before update(), so the first drawing already joins the right pins.
        cc->setSource(c->source.nodeID, c->source.channelIndex);
        cc->setDestination(c->destination.nodeID, c->destination.channelIndex);
        addAndMakeVisible(cc, 0); // behind the boxes
        cc->update();
    }
}

bool GraphEditorPanel::getPinCentre(FilterGraph::NodeID id, int channel, bool isInput,
                                    juce::Point<float>& centre) const
{
    if (auto* f = getComponentForFilter(id))
        if (auto* pin = f->findPin(channel, isInput))
        {
            // Pin bounds are relative to the box, so the box position is added to get panel
            // coordinates. For example, a 16-pixel pin at (20, 0) in a box at (100, 50) covers
            // (120, 50) to (136, 66), with its centre at (128, 58).
            centre = (pin->getBounds() + f->getPosition()).toFloat().getCentre();
            return true;
        }
    return false;
}

PinComponent* GraphEditorPanel::findPinAt(juce::Point<float> p) const
{
    // Returns the first pin whose panel-space bounds contain p, searching boxes in list order and
    // then pins in index order.
    for (auto* f : filters)
        for (int i = 0; i < f->getNumPins(); ++i)
        {
            auto* pin = f->getPin(i);
            if ((pin->getBounds() + f->getPosition()).toFloat().contains(p))
                return pin;
        }
    return nullptr;
}

PinComponent* GraphEditorPanel::findTargetPin(juce::Point<float> p) const
{
    auto* pin = findPinAt(p);
    auto* c = draggingConnector.get();
    // Null unless a drag is running and a pin lies under p.
    if (pin == nullptr || c == nullptr)
        return nullptr;
    // The loose end takes a pin of the other kind than the fixed end's.
    if (c->getSourceId().uid == 0 && !pin->isInputPin() &&
        graph.canConnect(pin->getNodeId(), pin->getChannel(), c->getDestinationId(),
                         c->getDestinationChannel()))
        return pin;
    if (c->getDestinationId().uid == 0 && pin->isInputPin() &&
        graph.canConnect(c->getSourceId(), c->getSourceChannel(), pin->getNodeId(),
                         pin->getChannel()))
        return pin;
    return nullptr;
}

void GraphEditorPanel::beginConnectorDrag(FilterGraph::NodeID sourceId, int sourceChannel,
                                          FilterGraph::NodeID destId, int destChannel,
                                          const juce::MouseEvent& e)
{
    // Any earlier dragged connector is retired first, so only one exists at a time. The first
    // dragConnector call puts the loose end under the mouse at once.
    retireDraggingConnector();
    draggingConnector = std::make_unique<ConnectorComponent>(graph);
    draggingConnector->setSource(sourceId, sourceChannel);
    draggingConnector->setDestination(destId, destChannel);
    draggingConnector->setDragging(true);
    addAndMakeVisible(*draggingConnector);
    dragConnector(e);
}

void GraphEditorPanel::takeOverConnector(ConnectorComponent& connector, bool looseSource)
{
    const int index = connectors.indexOf(&connector);
    // Only a curve held in connectors can be taken over; any other reference leaves everything
    // unchanged.
    if (index < 0)
        return;
    retireDraggingConnector();
    // The component stays alive and keeps the mouse; it is only no longer one of
    // the connection's.
    draggingConnector.reset(connectors.removeAndReturn(index));
    draggingConnector->setDragging(true);
    draggingConnector->toFront(false);
    // connector and draggingConnector are now the same object, so all four ends are read before
    // one is cleared. Otherwise the connection to remove from the graph would be lost.
    const auto sourceId = connector.getSourceId();
    const int sourceChannel = connector.getSourceChannel();
    const auto destId = connector.getDestinationId();
    const int destChannel = connector.getDestinationChannel();
    if (looseSource)
        draggingConnector->setSource({}, 0);
    else
        draggingConnector->setDestination({}, 0);
    // The curve has already left connectors, so the reconciliation below cannot delete the
    // component the mouse is on.
    graph.removeConnection(sourceId, sourceChannel, destId, destChannel);
    updateComponents(); // the change shows at once
}

void GraphEditorPanel::dragConnector(const juce::MouseEvent& e)
{
    auto* c = draggingConnector.get();
    if (c == nullptr)
        return;
    // The tooltip is cleared on every move and set again only over a valid target pin.
    c->setTooltip({});
    auto p = e.getEventRelativeTo(this).position;
    if (auto* pin = findTargetPin(p))
    {
        juce::Point<float> centre;
        if (getPinCentre(pin->getNodeId(), pin->getChannel(), pin->isInputPin(), centre))
            p = centre;
        c->setTooltip(pin->getTooltip());
    }
    // A source id of 0 means the source end is loose; otherwise the destination end is.
    if (c->getSourceId().uid == 0)
        c->setLooseSourcePoint(p);
    else
        c->setLooseDestinationPoint(p);
    c->update();
}

void GraphEditorPanel::endDraggingConnector(const juce::MouseEvent& e)
{
    auto* c = draggingConnector.get();
    if (c == nullptr)
        return;
    auto* pin = findTargetPin(e.getEventRelativeTo(this).position);
    // The ends are copied before retiring, because retiring takes draggingConnector away from this
    // panel.
    auto sourceId = c->getSourceId(), destId = c->getDestinationId();
    int sourceChannel = c->getSourceChannel(), destChannel = c->getDestinationChannel();
    retireDraggingConnector();
    // Released over no valid pin, the drag just ends. A curve taken over from a connection stays
    // disconnected, since its connection was already removed.
    if (pin == nullptr)
        return;
    if (sourceId.uid == 0)
    {
        sourceId = pin->getNodeId();
        sourceChannel = pin->getChannel();
    }
    else
    {
        destId = pin->getNodeId();
        destChannel = pin->getChannel();
    }
    // The panel is reconciled only when addConnection reports success.
    if (graph.addConnection(sourceId, sourceChannel, destId, destChannel))
        updateComponents();
}

void GraphEditorPanel::retireDraggingConnector()
{
    if (draggingConnector == nullptr)
        return;
    // It may be the component whose mouse handler is running: hidden now, deleted
    // once that handler has returned.
    removeChildComponent(draggingConnector.get());
    // Ownership moves to a shared_ptr captured by the queued lambda. When the message loop has run
    // and dropped that lambda, the last reference goes and the component is deleted.
    std::shared_ptr<ConnectorComponent> retired(draggingConnector.release());
    juce::MessageManager::callAsync([retired] {});
}

void GraphEditorPanel::mouseDown(const juce::MouseEvent& e)
{
    // Only popup-menu clicks act on the empty panel; other clicks are ignored.
    if (e.mods.isPopupMenu())
        showAddMenu(e.getPosition());
}

void GraphEditorPanel::showAddMenu(juce::Point<int> position)
{
    InternalPluginFormat internalFormat;
    juce::OwnedArray<juce::PluginDescription> types;
    internalFormat.getAllTypes(types);

    DialogMenu menu;
    // Item ids are firstTypeItem plus the type's index, so the third type gets id 3.
    for (int i = 0; i < types.size(); ++i)
        menu.addItem(firstTypeItem + i, types[i]->name);

    // Subtracting firstTypeItem maps an id back to an index. Any result outside 0 to size-1 adds
    // nothing.
    const int index = Dialogs::chooseFromMenu(menu) - firstTypeItem;
    if (!juce::isPositiveAndBelow(index, types.size()))
        return;
    // A panel without size puts the node in the corner rather than divide by 0.
    const double x = getWidth() > 0 ? position.x / (double)getWidth() : 0.0;
    const double y = getHeight() > 0 ? position.y / (double)getHeight() : 0.0;
    // The position goes to addFilter as fractions of the panel size. For example, a click at (200,
    // 150) in a 400 x 300 panel gives (0.5, 0.5).
    if (graph.addFilter(types[index], x, y) != nullptr)
        updateComponents();
}
