#pragma once

#include "engine/FilterGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ConnectorComponent;
class FilterComponent;
class PinComponent;

// The processing graph drawn as boxes joined by curves: nodes can be moved,
// connected, disconnected, added and deleted. It follows the graph through its
// change messages.
class GraphEditorPanel : public juce::Component, public juce::ChangeListener
{
public:
    explicit GraphEditorPanel(FilterGraph& graph);
    ~GraphEditorPanel() override;

    // Brings the boxes and curves in line with the graph.
    void updateComponents();

    FilterComponent* getComponentForFilter(FilterGraph::NodeID id) const;
    ConnectorComponent*
    getComponentForConnection(const juce::AudioProcessorGraph::Connection&) const;
    int getNumFilterComponents() const { return filters.size(); }
    int getNumConnectorComponents() const { return connectors.size(); }
    PinComponent* findPinAt(juce::Point<float> positionInPanel) const;
    // The centre of a node's pin in the panel; false when there is no such pin.
    bool getPinCentre(FilterGraph::NodeID id, int channel, bool isInput,
                      juce::Point<float>& centre) const;
    ConnectorComponent* getDraggingConnector() const { return draggingConnector.get(); }

    // Making a connection by dragging: a node id of 0 marks the loose end.
    void beginConnectorDrag(FilterGraph::NodeID sourceId, int sourceChannel,
                            FilterGraph::NodeID destId, int destChannel, const juce::MouseEvent&);
    // An existing connector being dragged: its connection goes and it becomes the
    // connector being dragged, with the given end loose.
    void takeOverConnector(ConnectorComponent& connector, bool looseSource);
    void dragConnector(const juce::MouseEvent&);
    // Makes the connection when the loose end is over a pin that takes it; the
    // dragged connector goes in any case (after the current mouse event).
    void endDraggingConnector(const juce::MouseEvent&);

    // Menu ids of the internal node types start here.
    static constexpr int firstTypeItem = 1;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

private:
    // The pin under the loose end that the dragged connection may go to, or null.
    PinComponent* findTargetPin(juce::Point<float> positionInPanel) const;
    void retireDraggingConnector();
    void showAddMenu(juce::Point<int> position);

    FilterGraph& graph;
    juce::OwnedArray<FilterComponent> filters;
    juce::OwnedArray<ConnectorComponent> connectors;
    std::unique_ptr<ConnectorComponent> draggingConnector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphEditorPanel)
};
