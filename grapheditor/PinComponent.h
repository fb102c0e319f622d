#pragma once

#include "engine/FilterGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GraphEditorPanel;

// One input or output of a node, drawn on the edge of its box. Dragging from it
// starts a connection.
class PinComponent : public juce::Component, public juce::TooltipClient
{
public:
    static constexpr int pinSize = 16;

    PinComponent(FilterGraph& graph, FilterGraph::NodeID nodeId, int channel, bool isInput);

    FilterGraph::NodeID getNodeId() const { return nodeId; }
    int getChannel() const { return channel; }
    bool isInputPin() const { return isInput; }
    bool isMidi() const { return channel == FilterGraph::midiChannel; }

    juce::String getTooltip() override;
    // The channel's name as its bus's channel set gives it; empty when it has none.
    static juce::String channelName(juce::AudioProcessor& processor, bool isInput, int channel);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    GraphEditorPanel* getPanel() const;

    FilterGraph& graph;
    const FilterGraph::NodeID nodeId;
    const int channel;
    const bool isInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PinComponent)
};
