#pragma once

#include "engine/FilterGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GraphEditorPanel;
class PinComponent;

// One node of the graph as a box with its name, input pins along the top and
// output pins along the bottom. It can be dragged about and has a pop-up menu.
class FilterComponent : public juce::Component
{
public:
    using NodeID = FilterGraph::NodeID;

    // Menu item ids.
    enum
    {
        deleteItem = 1,
        disconnectItem,
        showUiItem,
        showParametersItem
    };

    FilterComponent(FilterGraph& graph, NodeID nodeId);
    ~FilterComponent() override;

    NodeID getNodeId() const { return nodeId; }

    // Follows the node: size, place, name and pins. False when the node has gone;
    // the panel then deletes this component.
    bool update();

    // Whether the user may delete the node: not the file player, the lighting
    // controller or the device nodes the program runs with.
    static bool isDeletable(const FilterGraph& graph, NodeID nodeId);

    int getNumPins() const { return pins.size(); }
    PinComponent* getPin(int index) const { return pins[index]; }
    PinComponent* findPin(int channel, bool isInput) const;

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    GraphEditorPanel* getPanel() const;
    void showMenu();
    void showWindow(bool generic);

    FilterGraph& graph;
    const NodeID nodeId;
    int numInputs = -1, numOutputs = -1; // the pins last built
    juce::Point<int> positionAtMouseDown;
    bool popupClick = false;
    juce::Font font{13.0f, juce::Font::bold};
    juce::OwnedArray<PinComponent> pins;
    juce::DropShadowEffect shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterComponent)
};
