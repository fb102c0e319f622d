#include "grapheditor/ConnectorComponent.h"

#include "grapheditor/GraphEditorPanel.h"

namespace
{
// Room around the curve for the stroke and the arrow.
constexpr float margin = 8.0f;
} // namespace

ConnectorComponent::ConnectorComponent(FilterGraph& g) : graph(g) {}

void ConnectorComponent::setSource(NodeID id, int channel)
{
    sourceId = id;
    sourceChannel = channel;
}

void ConnectorComponent::setDestination(NodeID id, int channel)
{
    destId = id;
    destChannel = channel;
}

void ConnectorComponent::setLooseSourcePoint(juce::Point<float> p)
{
    x1 = p.x;
    y1 = p.y;
}

void ConnectorComponent::setLooseDestinationPoint(juce::Point<float> p)
{
    x2 = p.x;
    y2 = p.y;
}

bool ConnectorComponent::isMidi() const
{
    return (sourceId.uid != 0 && sourceChannel == FilterGraph::midiChannel) ||
           (destId.uid != 0 && destChannel == FilterGraph::midiChannel);
}

GraphEditorPanel* ConnectorComponent::getPanel() const
{
    return findParentComponentOfClass<GraphEditorPanel>();
}

void ConnectorComponent::update()
{
    if (auto* panel = getPanel())
    {
        juce::Point<float> p;
        if (sourceId.uid != 0 && panel->getPinCentre(sourceId, sourceChannel, false, p))
            setLooseSourcePoint(p);
        if (destId.uid != 0 && panel->getPinCentre(destId, destChannel, true, p))
            setLooseDestinationPoint(p);
    }
    auto area = juce::Rectangle<float>(juce::Point<float>(x1, y1), juce::Point<float>(x2, y2))
                    .expanded(margin)
                    .getSmallestIntegerContainer();
    setBounds(area);
    // The paths are relative to the component: a move alone changes them too.
    rebuildPaths();
    repaint();
}

void ConnectorComponent::rebuildPaths()
{
    const auto origin = getPosition().toFloat();
    const juce::Point<float> a = juce::Point<float>(x1, y1) - origin;
    const juce::Point<float> b = juce::Point<float>(x2, y2) - origin;
    const float height = b.y - a.y;

    linePath.clear();
    linePath.startNewSubPath(a);
    linePath.cubicTo(a.x, a.y + height * 0.33f, b.x, a.y + height * 0.66f, b.x, b.y);

    hitPath.clear();
    juce::PathStrokeType(8.0f).createStrokedPath(hitPath, linePath);

    juce::PathStrokeType(2.5f).createStrokedPath(linePath, linePath);

    // A small arrow half way along, pointing from source to destination.
    juce::Path centre;
    centre.startNewSubPath(a);
    centre.cubicTo(a.x, a.y + height * 0.33f, b.x, a.y + height * 0.66f, b.x, b.y);
    const float length = centre.getLength();
    if (length > 0.0f)
    {
        auto mid = centre.getPointAlongPath(length * 0.5f);
        auto ahead = centre.getPointAlongPath(juce::jmin(length, length * 0.5f + 1.0f));
        auto angle = mid.getAngleToPoint(ahead);
        juce::Path arrow;
        arrow.addTriangle(-5.0f, 0.0f, 5.0f, 0.0f, 0.0f, 8.0f);
        // The triangle points down (+y); turn it to the curve's direction.
        arrow.applyTransform(juce::AffineTransform::rotation(angle + juce::MathConstants<float>::pi)
                                 .translated(mid.x, mid.y));
        linePath.addPath(arrow);
    }
    linePath.setUsingNonZeroWinding(true);
}

bool ConnectorComponent::hitTest(int x, int y)
{
    const auto p = juce::Point<float>((float)x, (float)y);
    if (!hitPath.contains(p))
        return false;
    const auto origin = getPosition().toFloat();
    // Near the ends the pins take the mouse.
    return p.getDistanceFrom(juce::Point<float>(x1, y1) - origin) > 7.0f &&
           p.getDistanceFrom(juce::Point<float>(x2, y2) - origin) > 7.0f;
}

void ConnectorComponent::paint(juce::Graphics& g)
{
    g.setColour(isMidi() ? juce::Colours::red : juce::Colours::green.withAlpha(0.8f));
    g.fillPath(linePath);
}

void ConnectorComponent::mouseDown(const juce::MouseEvent&)
{
    dragging = false;
}

void ConnectorComponent::mouseDrag(const juce::MouseEvent& e)
{
    auto* panel = getPanel();
    if (panel == nullptr)
        return;
    if (!dragging && !e.mouseWasDraggedSinceMouseDown())
        return;
    if (!dragging)
    {
        // The connection goes at once; the end nearer the mouse comes loose and
        // the rest of the drag is that of a new connection.
        auto mouse = e.getEventRelativeTo(panel).position;
        bool sourceNearer =
            mouse.getDistanceFrom(getSourcePoint()) < mouse.getDistanceFrom(getDestinationPoint());
        panel->takeOverConnector(*this, sourceNearer);
    }
    panel->dragConnector(e);
}

void ConnectorComponent::mouseUp(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    if (auto* panel = getPanel())
        panel->endDraggingConnector(e); // this component is gone after this call returns
}
