/*
 * Draws one node pin and turns mouse presses on it into a connection drag run by the enclosing
 * GraphEditorPanel. A press starts the drag with this pin as the fixed end and a loose other end
 * (node id 0). Dragging moves that end, and a release hands it to the panel to connect or drop.
 * Each handler looks the panel up again and does nothing when the pin is not inside one.
 */
#include "grapheditor/PinComponent.h"

#include "grapheditor/GraphEditorPanel.h"

PinComponent::PinComponent(FilterGraph& g, FilterGraph::NodeID id, int ch, bool input)
    : graph(g), nodeId(id), channel(ch), isInput(input)
{
    setSize(pinSize, pinSize);
}

juce::String PinComponent::channelName(juce::AudioProcessor& processor, bool input, int ch)
{
    // Maps the absolute channel index to a bus and an offset within it, then names that slot of
    // the bus's current layout. For example, channel 3 on two-channel buses is offset 1 on bus 1.
    int busIndex = 0;
    auto offset = processor.getOffsetInBusBufferForAbsoluteChannelIndex(input, ch, busIndex);
    auto* bus = processor.getBus(input, busIndex);
    if (bus == nullptr || offset < 0)
        return {};
    auto layout = bus->getCurrentLayout();
    // An offset past the layout's size gives no name instead of an out-of-range lookup.
    if (offset >= layout.size())
        return {};
    return juce::AudioChannelSet::getChannelTypeName(layout.getTypeOfChannel(offset));
}

juce::String PinComponent::getTooltip()
{
    // The bus's channel name is preferred. MIDI pins, and audio channels without a name, fall back
    // to a plain label numbered from 1, so input channel 0 reads "Input 1".
    juce::String name;
    if (auto* node = graph.getNodeForId(nodeId))
        if (!isMidi() && node->getProcessor() != nullptr)
            name = channelName(*node->getProcessor(), isInput, channel);
    if (name.isNotEmpty())
        return name;
    if (isMidi())
        return isInput ? "Midi Input" : "Midi Output";
    return (isInput ? "Input " : "Output ") + juce::String(channel + 1);
}

void PinComponent::paint(juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    juce::Path p;
    p.addEllipse(w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
    // The stem points at the box: down from an input on the top edge, up from an
    // output on the bottom edge.
    p.addRectangle(w * 0.4f, isInput ? h * 0.5f : 0.0f, w * 0.2f, h * 0.5f);
    // Red marks the MIDI pin, green an audio pin.
    g.setColour(isMidi() ? juce::Colours::red : juce::Colours::green);
    g.fillPath(p);
}

GraphEditorPanel* PinComponent::getPanel() const
{
    return findParentComponentOfClass<GraphEditorPanel>();
}

void PinComponent::mouseDown(const juce::MouseEvent& e)
{
    if (auto* panel = getPanel())
    {
        // An input pin becomes the fixed destination with a loose source; an output pin is the
        // fixed source with a loose destination.
        if (isInput)
            panel->beginConnectorDrag({}, 0, nodeId, channel, e);
        else
            panel->beginConnectorDrag(nodeId, channel, {}, 0, e);
    }
}

void PinComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* panel = getPanel())
        panel->dragConnector(e);
}

void PinComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* panel = getPanel())
        panel->endDraggingConnector(e);
}
