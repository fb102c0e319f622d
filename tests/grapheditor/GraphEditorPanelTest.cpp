#include "grapheditor/GraphEditorPanel.h"
#include "StartedWindow.h"
#include "engine/PluginWindow.h"
#include "grapheditor/ConnectorComponent.h"
#include "grapheditor/FilterComponent.h"
#include "grapheditor/PinComponent.h"

namespace
{
using NodeID = FilterGraph::NodeID;

class GraphEditorPanelTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        start();
        ASSERT_TRUE(window->isStartedUp());
        ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30018)));
        ASSERT_TRUE(window->isGraphEditorShown());
        // A known size: the editor takes all but the keyboard's 60 pixels.
        window->getGraphDocument()->setBounds(0, 0, 1000, 660);
        settle();
        graph().setChangedFlag(false);
    }

    GraphEditorPanel& panel() { return window->getGraphDocument()->getEditorPanel(); }

    // The graph's change messages, and anything deferred, delivered.
    void settle()
    {
        graph().dispatchPendingMessages();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    static juce::MouseEvent mouse(juce::Component& c, juce::Point<float> at,
                                  juce::Point<float> downAt, bool dragged,
                                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, now,
                                downAt, now, 1, dragged);
    }
    static juce::MouseEvent popupClick(juce::Component& c, juce::Point<float> at)
    {
        return mouse(c, at, at, false, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    }

    // A point of the panel in the component's own coordinates.
    static juce::Point<float> local(juce::Component& c, juce::Point<float> inPanel)
    {
        return inPanel - c.getPosition().toFloat();
    }

    PinComponent& pin(juce::uint32 node, int channel, bool input)
    {
        auto* f = panel().getComponentForFilter(NodeID(node));
        EXPECT_NE(f, nullptr);
        auto* p = f != nullptr ? f->findPin(channel, input) : nullptr;
        EXPECT_NE(p, nullptr);
        return *p;
    }
    juce::Point<float> pinCentre(juce::uint32 node, int channel, bool input)
    {
        juce::Point<float> p;
        EXPECT_TRUE(panel().getPinCentre(NodeID(node), channel, input, p));
        return p;
    }

    // Drags from one pin to a point of the panel and lets go there.
    void dragFromPin(PinComponent& from, juce::Point<float> to)
    {
        auto* f = from.getParentComponent();
        auto down = from.getLocalBounds().toFloat().getCentre();
        auto target = to - f->getPosition().toFloat() - from.getPosition().toFloat();
        from.mouseDown(mouse(from, down, down, false));
        from.mouseDrag(mouse(from, target, down, true));
        from.mouseUp(mouse(from, target, down, true));
        settle();
    }

    juce::StringArray connections()
    {
        juce::StringArray all;
        for (int i = 0; i < graph().getNumConnections(); ++i)
        {
            auto c = *graph().getConnection(i);
            all.add(juce::String((int)c.source.nodeID.uid) + "," +
                    juce::String(c.source.channelIndex) + ">" +
                    juce::String((int)c.destination.nodeID.uid) + "," +
                    juce::String(c.destination.channelIndex));
        }
        all.sort(false);
        return all;
    }

    // The menu a pop-up click on the node's box shows, dismissed.
    juce::StringArray menuOf(juce::uint32 node)
    {
        auto* f = panel().getComponentForFilter(NodeID(node));
        if (f == nullptr)
            return {"no component"};
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem({});
        f->mouseDown(popupClick(*f, f->getLocalBounds().toFloat().getCentre()));
        if (dialogs.requests().size() != 1)
            return {"no menu"};
        return dialogs.requests()[0].menu.describe();
    }

    const juce::StringArray fixedConnections{"2,4096>5,4096", "4,0>5,0", "4,1>5,1", "5,0>3,0",
                                             "5,1>3,1"};
};
} // namespace

TEST_F(GraphEditorPanelTest, ShowsEveryNodeAndConnectionWithItsPins)
{
    EXPECT_EQ(panel().getBounds(), juce::Rectangle<int>(0, 0, 1000, 600));
    EXPECT_EQ(panel().getNumFilterComponents(), 5);
    EXPECT_EQ(panel().getNumConnectorComponents(), 5);
    // The file player sits at (0.1, 0.5) of the panel.
    EXPECT_EQ(panel().getComponentForFilter(NodeID(4))->getBounds().getCentre(),
              juce::Point<int>(100, 300));

    // Pins: audio channels, then MIDI last; tooltips name the channel.
    auto& controllerMidi = pin(5, FilterGraph::midiChannel, true);
    EXPECT_EQ(controllerMidi.getTooltip(), "Midi Input");
    EXPECT_EQ(pin(2, FilterGraph::midiChannel, false).getTooltip(), "Midi Output");
    EXPECT_EQ(pin(3, 0, true).getTooltip(), "Left");
    EXPECT_EQ(pin(3, 1, true).getTooltip(), "Right");
    auto* controller = panel().getComponentForFilter(NodeID(5));
    juce::StringArray inputs, outputs;
    for (int i = 0; i < controller->getNumPins(); ++i)
    {
        auto* p = controller->getPin(i);
        (p->isInputPin() ? inputs : outputs).add(juce::String(p->getChannel()));
    }
    EXPECT_EQ(inputs, juce::StringArray({"0", "1", "4096"}));
    EXPECT_EQ(outputs, juce::StringArray({"0", "1"}));
    // Three pins on the top edge at 1/4, 2/4 and 3/4 of the width.
    const int w = controller->getWidth();
    EXPECT_EQ(pin(5, 0, true).getBounds().getCentreX(), w / 4);
    EXPECT_EQ(controllerMidi.getBounds().getCentreX(), w * 3 / 4);
    EXPECT_EQ(pin(5, 0, false).getBounds().getCentreY(), controller->getHeight() - 8);

    // What the mouse reaches: a pin on the edge of its box, a curve half way
    // along, the panel itself elsewhere.
    auto at = [&](juce::Point<float> p) { return panel().getComponentAt(p.roundToInt()); };
    EXPECT_EQ(at(pinCentre(5, FilterGraph::midiChannel, true)), &controllerMidi);
    auto* midiCurve = panel().getComponentForConnection(
        {{NodeID(2), FilterGraph::midiChannel}, {NodeID(5), FilterGraph::midiChannel}});
    EXPECT_EQ(at((midiCurve->getSourcePoint() + midiCurve->getDestinationPoint()) / 2.0f),
              midiCurve);
    EXPECT_EQ(at({950.0f, 40.0f}), &panel());

    // The View command hides the editor again, down to no size.
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30018));
    EXPECT_FALSE(window->isGraphEditorShown());
    EXPECT_TRUE(window->getGraphDocument()->getBounds().isEmpty());
}

TEST_F(GraphEditorPanelTest, DeleteIsOfferedForAnAddedInternalNodeAndNotForTheFixedOnes)
{
    // The empty panel's menu lists the internal types; the chosen one lands where
    // the panel was clicked.
    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem("MIDI Input");
        panel().mouseDown(popupClick(panel(), {300.0f, 150.0f}));
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].menu.describe(),
                  juce::StringArray({"Audio Input", "Audio Output", "MIDI Input"}));
    }
    ASSERT_NE(graph().getNodeForId(NodeID(6)), nullptr);
    EXPECT_EQ(graph().getNodePosition(NodeID(6)), juce::Point<double>(0.3, 0.25));
    ASSERT_NE(panel().getComponentForFilter(NodeID(6)), nullptr); // shown at once
    EXPECT_EQ(panel().getComponentForFilter(NodeID(6))->getBounds().getCentre(),
              juce::Point<int>(300, 150));

    const juce::StringArray fixedMenu{"Disconnect all pins", "-", "Show plugin UI",
                                      "Show all parameters"};
    for (juce::uint32 id = 1; id <= 5; ++id)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(menuOf(id), fixedMenu);
    }
    EXPECT_EQ(menuOf(6), juce::StringArray({"Delete this filter", "Disconnect all pins", "-",
                                            "Show plugin UI", "Show all parameters"}));

    auto* added = panel().getComponentForFilter(NodeID(6));
    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem("Delete this filter");
        added->mouseDown(popupClick(*added, added->getLocalBounds().toFloat().getCentre()));
        // The component whose menu it was is still there when its mouse-down returns.
        EXPECT_EQ(panel().getComponentForFilter(NodeID(6)), added);
        settle();
    }
    EXPECT_EQ(graph().getNodeForId(NodeID(6)), nullptr);
    settle();
    EXPECT_EQ(panel().getComponentForFilter(NodeID(6)), nullptr);
    EXPECT_EQ(panel().getNumFilterComponents(), 5);
    EXPECT_EQ(connections(), fixedConnections);
    EXPECT_TRUE(graph().hasChangedSinceSaved());
}

TEST_F(GraphEditorPanelTest, TheMenuOpensTheNodesOwnWindowOrItsParametersAndDisconnectsItsPins)
{
    auto choose = [&](juce::uint32 node, const char* item)
    {
        auto* f = panel().getComponentForFilter(NodeID(node));
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem(item);
        f->mouseDown(popupClick(*f, f->getLocalBounds().toFloat().getCentre()));
    };
    const int open = PluginWindow::getNumOpenWindows(); // the controller's, from start-up
    choose(5, "Show plugin UI");
    EXPECT_EQ(PluginWindow::getNumOpenWindows(), open); // the same window, not a second
    choose(5, "Show all parameters");
    EXPECT_EQ(PluginWindow::getNumOpenWindows(), open + 1);

    choose(4, "Disconnect all pins");
    EXPECT_EQ(connections(), juce::StringArray({"2,4096>5,4096", "5,0>3,0", "5,1>3,1"}));
    settle();
    EXPECT_EQ(panel().getNumConnectorComponents(), 3);
}

TEST_F(GraphEditorPanelTest, DraggingFromTheMidiInputToTheControllersMidiPinConnectsThem)
{
    graph().removeConnection(NodeID(2), FilterGraph::midiChannel, NodeID(5),
                             FilterGraph::midiChannel);
    settle();
    ASSERT_EQ(panel().getNumConnectorComponents(), 4);

    // MIDI does not go into an audio pin, nor into empty space.
    dragFromPin(pin(2, FilterGraph::midiChannel, false), pinCentre(5, 0, true));
    dragFromPin(pin(2, FilterGraph::midiChannel, false), {950.0f, 40.0f});
    EXPECT_EQ(graph().getNumConnections(), 4);

    // Released a little off the pin's centre: still on the pin.
    dragFromPin(pin(2, FilterGraph::midiChannel, false),
                pinCentre(5, FilterGraph::midiChannel, true) + juce::Point<float>(3, -2));
    EXPECT_EQ(connections(), fixedConnections);
    EXPECT_EQ(panel().getNumConnectorComponents(), 5);
    EXPECT_EQ(panel().getDraggingConnector(), nullptr);
    auto* made = panel().getComponentForConnection(
        {{NodeID(2), FilterGraph::midiChannel}, {NodeID(5), FilterGraph::midiChannel}});
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isMidi());
    EXPECT_EQ(made->getDestinationPoint(), pinCentre(5, FilterGraph::midiChannel, true));

    // And the other way round: from the controller's input back to the source.
    graph().removeConnection(NodeID(4), 1, NodeID(5), 1);
    settle();
    dragFromPin(pin(5, 1, true), pinCentre(4, 1, false));
    EXPECT_EQ(connections(), fixedConnections);
}

TEST_F(GraphEditorPanelTest, DroppingADraggedConnectorOnEmptySpaceRemovesOnlyThatConnection)
{
    auto* connector = panel().getComponentForConnection({{NodeID(4), 0}, {NodeID(5), 0}});
    ASSERT_NE(connector, nullptr);
    auto a = connector->getSourcePoint(), b = connector->getDestinationPoint();
    // The curve is hit half way along, not at its ends, where the pins are.
    auto middle = local(*connector, (a + b) / 2.0f);
    EXPECT_TRUE(connector->hitTest((int)middle.x, (int)middle.y));
    auto nearEnd = local(*connector, a + (b - a) * (3.0f / a.getDistanceFrom(b)));
    EXPECT_FALSE(connector->hitTest((int)nearEnd.x, (int)nearEnd.y));

    const juce::Point<float> empty{950.0f, 40.0f};
    ASSERT_EQ(panel().findPinAt(empty), nullptr);
    auto to = local(*connector, empty);
    connector->mouseDown(mouse(*connector, middle, middle, false));
    connector->mouseDrag(mouse(*connector, to, middle, true));
    // Gone from the graph and from the panel while the mouse is still down.
    EXPECT_EQ(connections(), juce::StringArray({"2,4096>5,4096", "4,1>5,1", "5,0>3,0", "5,1>3,1"}));
    EXPECT_EQ(panel().getNumConnectorComponents(), 4);
    EXPECT_EQ(panel().getDraggingConnector(), connector);
    EXPECT_TRUE(graph().hasChangedSinceSaved());
    connector->mouseUp(mouse(*connector, to, middle, true));
    settle(); // the dragged connector goes after its own mouse-up has returned

    EXPECT_EQ(connections(), juce::StringArray({"2,4096>5,4096", "4,1>5,1", "5,0>3,0", "5,1>3,1"}));
    EXPECT_EQ(panel().getDraggingConnector(), nullptr);
    EXPECT_EQ(panel().getNumConnectorComponents(), 4);
    EXPECT_EQ(panel().getNumChildComponents(), 5 + 4);

    // A click on a connector, without a drag, leaves the connection alone.
    auto* other = panel().getComponentForConnection({{NodeID(4), 1}, {NodeID(5), 1}});
    ASSERT_NE(other, nullptr);
    auto otherMiddle =
        local(*other, (other->getSourcePoint() + other->getDestinationPoint()) / 2.0f);
    other->mouseDown(mouse(*other, otherMiddle, otherMiddle, false));
    other->mouseUp(mouse(*other, otherMiddle, otherMiddle, false));
    EXPECT_EQ(graph().getNumConnections(), 4);
}

TEST_F(GraphEditorPanelTest, MovingANodeStoresItsPlaceAndMarksTheDocumentChanged)
{
    auto* player = panel().getComponentForFilter(NodeID(4));
    ASSERT_NE(player, nullptr);
    const juce::Point<float> down{40.0f, 30.0f};

    // A click is not a change.
    player->mouseDown(mouse(*player, down, down, false));
    player->mouseUp(mouse(*player, down, down, false));
    EXPECT_FALSE(graph().hasChangedSinceSaved());

    player->mouseDown(mouse(*player, down, down, false));
    player->mouseDrag(mouse(*player, down + juce::Point<float>(200, -60), down, true));
    player->mouseUp(mouse(*player, down + juce::Point<float>(200, -60), down, true));
    EXPECT_TRUE(graph().hasChangedSinceSaved());
    EXPECT_EQ(graph().getNodePosition(NodeID(4)), juce::Point<double>(0.3, 0.4));
    EXPECT_EQ(player->getBounds().getCentre(), juce::Point<int>(300, 240));
    // The curves from its pins followed.
    auto* connector = panel().getComponentForConnection({{NodeID(4), 0}, {NodeID(5), 0}});
    EXPECT_EQ(connector->getSourcePoint(), pinCentre(4, 0, false));

    // Dragged out of the panel it stops at the edge.
    player->mouseDown(mouse(*player, down, down, false));
    player->mouseDrag(mouse(*player, down + juce::Point<float>(5000, 5000), down, true));
    EXPECT_EQ(graph().getNodePosition(NodeID(4)), juce::Point<double>(1.0, 1.0));
}

TEST_F(GraphEditorPanelTest, APanelWithoutSizeNeitherDividesByZeroNorMovesNodes)
{
    window->getGraphDocument()->setBounds(0, 0, 0, 0);
    ASSERT_TRUE(panel().getBounds().isEmpty());
    settle();
    auto* player = panel().getComponentForFilter(NodeID(4));
    ASSERT_NE(player, nullptr);
    const auto before = graph().getNodePosition(NodeID(4));
    player->mouseDown(mouse(*player, {40, 30}, {40, 30}, false));
    player->mouseDrag(mouse(*player, {90, 80}, {40, 30}, true));
    EXPECT_EQ(graph().getNodePosition(NodeID(4)), before);
    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushMenuItem("Audio Output");
        panel().mouseDown(popupClick(panel(), {10.0f, 10.0f}));
    }
    ASSERT_NE(graph().getNodeForId(NodeID(6)), nullptr);
    EXPECT_EQ(graph().getNodePosition(NodeID(6)), juce::Point<double>(0.0, 0.0));
}

// Pictures for a person to look at: the editor alone and the window with the
// editor shown.
TEST_F(GraphEditorPanelTest, TheDefaultGraphIsDrawnForScreenshots)
{
    const auto folder = screenshotFolder();
    auto save = [&](juce::Component& c, const juce::String& name)
    {
        auto file = folder.getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(
            c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f), out));
    };
    save(*window->getGraphDocument(), "graph-editor-1000x660");

    window->setSize(1280, 800);
    settle();
    save(*window, "graph-editor-window-1280x800");
}

// Letter keys must keep reaching the main window's transport after the on-screen
// keyboard was played with the mouse.
TEST_F(GraphEditorPanelTest, ClickingTheOnScreenKeyboardLeavesTheKeyboardFocusWhereItWas)
{
    window->setVisible(true);
    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    window->toFront(true);
    window->grabKeyboardFocus();
    settle();
    auto* focusedBefore = juce::Component::getCurrentlyFocusedComponent();

    // The fixture's size runs past the editor's panel; fit it so the keyboard shows.
    auto* document = window->getGraphDocument();
    document->setBounds(document->getParentComponent()->getLocalBounds());
    auto& keys = document->getKeyboard();
    ASSERT_TRUE(keys.isShowing());
    const auto at =
        peer->getComponent().getLocalPoint(&keys, keys.getLocalBounds().getCentre()).toFloat();
    auto send = [&](juce::ModifierKeys mods)
    {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    send(juce::ModifierKeys::leftButtonModifier);
    send(juce::ModifierKeys());
    settle();

    EXPECT_FALSE(keys.hasKeyboardFocus(true));
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), focusedBefore);
}
