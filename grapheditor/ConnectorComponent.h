#pragma once

#include "engine/FilterGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GraphEditorPanel;

// A connection drawn as a curve from an output pin down to an input pin. While a
// connection is being made or moved, one end is loose (its node id is 0) and
// follows the mouse.
class ConnectorComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    using NodeID = FilterGraph::NodeID;

    explicit ConnectorComponent(FilterGraph& graph);

    void setSource(NodeID id, int channel);
    void setDestination(NodeID id, int channel);
    // Where a loose end is, in the panel's coordinates.
    void setLooseSourcePoint(juce::Point<float> p);
    void setLooseDestinationPoint(juce::Point<float> p);

    NodeID getSourceId() const { return sourceId; }
    int getSourceChannel() const { return sourceChannel; }
    NodeID getDestinationId() const { return destId; }
    int getDestinationChannel() const { return destChannel; }
    bool isMidi() const;
    bool isBeingDragged() const { return dragging; }
    // While dragged the connector stands for no connection of the graph.
    void setDragging(bool isDragging) { dragging = isDragging; }

    // Fits the component around its end points, taken from the pins where the ends
    // are fixed.
    void update();

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // The end points in the panel's coordinates.
    juce::Point<float> getSourcePoint() const { return {x1, y1}; }
    juce::Point<float> getDestinationPoint() const { return {x2, y2}; }

private:
    GraphEditorPanel* getPanel() const;
    void rebuildPaths();

    FilterGraph& graph;
    NodeID sourceId, destId;
    int sourceChannel = 0, destChannel = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool dragging = false;
    juce::Path linePath, hitPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConnectorComponent)
};
