/*
 * Keeps an audio processor graph together with the bookkeeping the program needs around it: node
 * positions and editor-window places in each node's properties, filePlayer pointing at the file
 * player's processor, and glimraApi, the lighting controller's function table. Edits go through
 * addFilter, addConnection and the remove methods, which pass updateKind to the graph and call
 * changed() to mark the document unsaved. createXml writes plugin nodes and connections.
 * restoreFromXml checks the counts, removes all but the player and the running controller,
 * recreates the nodes with mapped ids and reconnects them. It then calls ensureStandardWiring and
 * rebuilds the graph once. Node removals here go through forgetNode first, so filePlayer and
 * glimraApi are cleared before the node they point into goes.
 */
#include "engine/FilterGraph.h"

#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginAbi.h"
#include "engine/GlimraPluginFormat.h"
#include "engine/GlimraPluginInstance.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PluginWindow.h"
#include "engine/SafeXmlParser.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"

#include <climits>
#include <cmath>
#include <map>
#include <optional>

using Connection = juce::AudioProcessorGraph::Connection;
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

namespace
{
// Returns the function table a lighting controller plugin instance keeps in its effect's user
// field, or null for any other processor or for an instance without an effect. Comparing these
// pointers with glimraApi is how the running controller's node is told apart from all others.
GlimraApi* controllerTableOf(juce::AudioProcessor* processor)
{
    if (auto* instance = dynamic_cast<GlimraPluginInstance*>(processor))
        if (auto* effect = instance->getEffect())
            return static_cast<GlimraApi*>(effect->user);
    return nullptr;
}

// A relative position from a document: 0..1, anything unreadable is 0.
double unitFrom(const juce::XmlElement& e, const char* name)
{
    auto value = e.getDoubleAttribute(name);
    // NaN and infinities fail isfinite and become 0; finite values are clamped, so 1.7 gives 1.0
    // and -0.2 gives 0.0.
    return std::isfinite(value) ? juce::jlimit(0.0, 1.0, value) : 0.0;
}

// A whole number from a document: the default when the attribute is missing or
// empty, nothing when it is not a number in lo..hi.
std::optional<int> intFrom(const juce::XmlElement& e, const char* name, int fallback, int lo,
                           int hi)
{
    auto text = e.getStringAttribute(name).trim();
    if (text.isEmpty())
        return fallback;
    // One leading minus is allowed, and the rest must be 1 to 10 decimal digits, so the 64-bit
    // getLargeIntValue reads the true number. Example: "12a" and "--3" are refused, and "-5"
    // passes here but is then refused when lo is 0.
    auto digits = text.startsWithChar('-') ? text.substring(1) : text;
    if (digits.isEmpty() || digits.length() > 10 || !digits.containsOnly("0123456789"))
        return std::nullopt;
    auto value = text.getLargeIntValue();
    // The range test is made on the 64-bit value, so 3000000000 is refused for an int range
    // instead of wrapping.
    if (value < lo || value > hi)
        return std::nullopt;
    return (int)value;
}

// An editor window's place from a document, moved onto a screen of this machine
// so that the window cannot open where nobody sees it.
juce::Point<int> visibleWindowPosition(const juce::XmlElement& e)
{
    // Missing or malformed coordinates give 0, and the rest are first clamped to ±1000000 so that
    // the display lookup and the sums below work on moderate numbers.
    const int far = 1000000;
    juce::Point<int> p(intFrom(e, "uiLastX", 0, INT_MIN, INT_MAX).value_or(0),
                       intFrom(e, "uiLastY", 0, INT_MIN, INT_MAX).value_or(0));
    p = {juce::jlimit(-far, far, p.x), juce::jlimit(-far, far, p.y)};
    // Without a message manager the desktop is not queried, and the clamped point is returned as
    // it is.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return p;
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p);
    if (display == nullptr)
        return p;
    // Enough of the title bar stays on the screen to drag the window by.
    auto area = display->userArea;
    // The top-left corner is kept between the area's left edge and 100 px before its right edge,
    // and between its top and 50 px above its bottom. jmax stops the upper bound from falling
    // below the lower one on a very small area. Example: on an area spanning x 0..1920, x = 5000
    // becomes 1820.
    return {juce::jlimit(area.getX(), juce::jmax(area.getX(), area.getRight() - 100), p.x),
            juce::jlimit(area.getY(), juce::jmax(area.getY(), area.getBottom() - 50), p.y)};
}

Connection makeConnection(FilterGraph::NodeID source, int sourceChannel, FilterGraph::NodeID dest,
                          int destChannel)
{
    return {{source, sourceChannel}, {dest, destChannel}};
}
} // namespace

// Builds the default graph: the three device nodes, placed at the top and bottom of the canvas,
// and the file player. The player's processor is kept in filePlayer so that removal and restore
// can recognise it.
FilterGraph::FilterGraph()
    : FileBasedDocument(".filtergraph", "*.filtergraph", "Load a filter graph",
                        "Save a filter graph")
{
    // Stereo until a device says otherwise, so that the device nodes have pins to
    // wire even while no audio device is open.
    graph.setPlayConfigDetails(2, 2, 44100.0, 512);

    InternalPluginFormat internalFormat;
    addFilter(internalFormat.getDescriptionFor(InternalPluginFormat::audioInFilter), 0.5, 0.1f);
    addFilter(internalFormat.getDescriptionFor(InternalPluginFormat::midiInFilter), 0.25, 0.1f);
    addFilter(internalFormat.getDescriptionFor(InternalPluginFormat::audioOutFilter), 0.5, 0.9f);

    // The player is added straight to the graph rather than through addFilter, because it is not
    // made from a plugin description; the graph assigns its id.
    auto player = std::make_unique<FilePlayerProcessor>();
    filePlayer = player.get();
    if (auto node = graph.addNode(std::move(player)))
    {
        // (double)0.1f stores the float widened to double, the same value the float literals
        // passed to addFilter above turn into.
        node->properties.set("x", (double)0.1f);
        node->properties.set("y", 0.5);
    }
    // changed() followed by setChangedFlag(false): listeners hear about the new content, but the
    // fresh default graph does not count as unsaved.
    changed();
    setChangedFlag(false);
}

FilterGraph::~FilterGraph()
{
    // false makes shutdown remove the controller without a message, while filePlayer and glimraApi
    // are still cleared.
    clear(false);
}

// A null description returns null at once. Otherwise the plugin is created at the graph's current
// rate and block size and added with the current updateKind. The position is stored clamped to
// 0..1, with non-finite values as 0. Returns the new processor.
juce::AudioProcessor* FilterGraph::addFilter(const juce::PluginDescription* description, double x,
                                             double y)
{
    if (description == nullptr)
        return nullptr;

    juce::String error;
    auto instance = createInstance(*description, error);
    Node::Ptr node;
    if (instance != nullptr)
        node = graph.addNode(std::move(instance), {}, updateKind);
    // Covers both a failed instance and a graph that refused the node; in the second case error
    // may be empty.
    if (node == nullptr)
    {
        Dialogs::showMessage(DialogIcon::warning, TRANS("Couldn't create filter"), error);
        return nullptr;
    }
    node->properties.set("x", std::isfinite(x) ? juce::jlimit(0.0, 1.0, x) : 0.0);
    node->properties.set("y", std::isfinite(y) ? juce::jlimit(0.0, 1.0, y) : 0.0);
    changed();
    return node->getProcessor();
}

// Falls back to 44100 Hz and 512 samples, the values the constructor sets on the graph, while the
// rate or block size is still 0.
std::unique_ptr<juce::AudioPluginInstance>
FilterGraph::createInstance(const juce::PluginDescription& description, juce::String& error) const
{
    // Before the device has prepared the graph its rate and block size are 0.
    double rate = graph.getSampleRate() > 0 ? graph.getSampleRate() : 44100.0;
    int block = graph.getBlockSize() > 0 ? graph.getBlockSize() : 512;
    return audioFormatManager.createPluginInstance(description, rate, block, error);
}

// Closes the node's editor windows and clears filePlayer when this is the player. glimraApi is
// cleared only when this node carries that table and no other node does. Null is ignored. The
// caller removes the node from the graph afterwards.
void FilterGraph::forgetNode(Node* node, bool tellIfControllerGoes)
{
    if (node == nullptr)
        return;
    PluginWindow::closeCurrentlyOpenWindowsFor(node->nodeID);
    if (node->getProcessor() == filePlayer)
        filePlayer = nullptr;
    // Stops here for nodes that are not the controller, and for every node while no controller is
    // registered.
    if (glimraApi == nullptr || controllerTableOf(node->getProcessor()) != glimraApi)
        return;
    for (auto* other : graph.getNodes())
        if (other != node && controllerTableOf(other->getProcessor()) == glimraApi)
            return; // the table still has a node behind it
    glimraApi = nullptr;
    // The user is warned only when the caller asks: clear(false) at shutdown and restoreFromXml
    // pass false.
    if (tellIfControllerGoes)
        Dialogs::showMessage(DialogIcon::warning, "GLIMRA was removed",
                             "The lighting controller is no longer part of the processing graph: "
                             "lights and the footswitch stay off until Velmora is restarted.");
}

// forgetNode runs first so that filePlayer and glimraApi are cleared while the node and its
// processor still exist.
void FilterGraph::removeNodeKeepingGlobals(NodeID id, bool tellIfControllerGoes)
{
    forgetNode(graph.getNodeForId(id), tellIfControllerGoes);
    graph.removeNode(id, updateKind);
}

void FilterGraph::removeFilter(NodeID id)
{
    // Unknown ids are ignored and the document is not marked changed.
    if (graph.getNodeForId(id) == nullptr)
        return;
    removeNodeKeepingGlobals(id, true);
    changed();
}

void FilterGraph::disconnectFilter(NodeID id)
{
    // Marks the document changed only when the graph actually removed something.
    if (graph.disconnectNode(id, updateKind))
        changed();
}

void FilterGraph::removeIllegalConnections()
{
    if (graph.removeIllegalConnections(updateKind))
        changed();
}

// Clamps to 0..1 and does not call changed(), so dragging a node alone does not mark the document
// unsaved.
void FilterGraph::setNodePosition(NodeID id, double x, double y)
{
    if (auto* node = graph.getNodeForId(id))
    {
        node->properties.set("x", juce::jlimit(0.0, 1.0, x));
        node->properties.set("y", juce::jlimit(0.0, 1.0, y));
    }
}

// Unknown ids, and nodes without stored positions, give (0, 0).
juce::Point<double> FilterGraph::getNodePosition(NodeID id) const
{
    if (auto* node = graph.getNodeForId(id))
        return {(double)node->properties.getWithDefault("x", 0.0),
                (double)node->properties.getWithDefault("y", 0.0)};
    return {};
}

int FilterGraph::getNumConnections() const
{
    return (int)graph.getConnections().size();
}

std::optional<Connection> FilterGraph::getConnection(int index) const
{
    // getConnections returns a fresh vector on each call. An index is a position in the graph's
    // current order and can shift after any edit; out-of-range indices give nothing.
    auto all = graph.getConnections();
    if (index < 0 || index >= (int)all.size())
        return std::nullopt;
    return all[(size_t)index];
}

std::optional<Connection> FilterGraph::getConnectionBetween(NodeID source, int sourceChannel,
                                                            NodeID dest, int destChannel) const
{
    // Returns the connection only when the graph holds exactly this source and destination pin
    // pair.
    auto wanted = makeConnection(source, sourceChannel, dest, destChannel);
    if (graph.isConnected(wanted))
        return wanted;
    return std::nullopt;
}

bool FilterGraph::canConnect(NodeID source, int sourceChannel, NodeID dest, int destChannel) const
{
    return graph.canConnect(makeConnection(source, sourceChannel, dest, destChannel));
}

bool FilterGraph::addConnection(NodeID source, int sourceChannel, NodeID dest, int destChannel)
{
    // updateKind is sync except during restoreFromXml, where edits wait for one rebuild at the
    // end.
    bool made =
        graph.addConnection(makeConnection(source, sourceChannel, dest, destChannel), updateKind);
    if (made)
        changed();
    return made;
}

void FilterGraph::removeConnection(int index)
{
    if (auto c = getConnection(index))
        graph.removeConnection(*c, updateKind);
    // Marks the document changed whether or not the index named a connection.
    changed();
}

void FilterGraph::removeConnection(NodeID source, int sourceChannel, NodeID dest, int destChannel)
{
    if (graph.removeConnection(makeConnection(source, sourceChannel, dest, destChannel),
                               updateKind))
        changed();
}

void FilterGraph::clear(bool tellIfControllerGoes)
{
    PluginWindow::closeAllCurrentlyOpenWindows();
    // The ids are collected first, because removing nodes while walking getNodes would change the
    // array being walked. Each removal goes through removeNodeKeepingGlobals, and graph.clear()
    // then drops whatever is left.
    juce::Array<NodeID> ids;
    for (auto* node : graph.getNodes())
        ids.add(node->nodeID);
    for (auto id : ids)
        removeNodeKeepingGlobals(id, tellIfControllerGoes);
    graph.clear();
    changed();
}

// Returns the first node whose processor carries the registered controller table. Returns null
// when no table is registered or no node carries it.
FilterGraph::Node* FilterGraph::getControllerNode() const
{
    if (glimraApi == nullptr)
        return nullptr;
    for (auto* node : graph.getNodes())
        if (controllerTableOf(node->getProcessor()) == glimraApi)
            return node;
    return nullptr;
}

// Only AudioPluginInstance nodes are written. Each gets its uid, position and window-place
// properties as strings, its plugin description, and its state as base64. Properties that were
// never set are written as empty strings, which intFrom reads back as the default and unitFrom as
// 0.
std::unique_ptr<juce::XmlElement> FilterGraph::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement>("FILTERGRAPH");

    for (auto* node : graph.getNodes())
    {
        auto* plugin = dynamic_cast<juce::AudioPluginInstance*>(node->getProcessor());
        if (plugin == nullptr)
            continue; // the file player belongs to the program, not to the document

        auto* e = xml->createNewChildElement("FILTER");
        e->setAttribute("uid", (int)node->nodeID.uid);
        for (auto* key : {"x", "y", "uiLastX", "uiLastY"})
            e->setAttribute(key, node->properties[key].toString());

        e->addChildElement(plugin->getPluginDescription().createXml().release());

        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        e->createNewChildElement("STATE")->addTextElement(state.toBase64Encoding());
    }

    // Connections to the file player are written too, under its live uid; restoreFromXml resolves
    // such ids against the player it keeps.
    for (auto& c : graph.getConnections())
    {
        auto* e = xml->createNewChildElement("CONNECTION");
        e->setAttribute("srcFilter", (int)c.source.nodeID.uid);
        e->setAttribute("srcChannel", c.source.channelIndex);
        e->setAttribute("dstFilter", (int)c.destination.nodeID.uid);
        e->setAttribute("dstChannel", c.destination.channelIndex);
    }
    return xml;
}

// ioType is compared as an int with the device type; returns the first matching device node or
// null.
FilterGraph::Node* FilterGraph::findDeviceNode(int ioType) const
{
    for (auto* node : graph.getNodes())
        if (auto* io = dynamic_cast<IOProcessor*>(node->getProcessor()))
            if ((int)io->getType() == ioType)
                return node;
    return nullptr;
}

// Returns the node whose processor is filePlayer, or null once the player has been forgotten.
FilterGraph::Node* FilterGraph::findPlayerNode() const
{
    for (auto* node : graph.getNodes())
        if (filePlayer != nullptr && node->getProcessor() == filePlayer)
            return node;
    return nullptr;
}

// Compares the document's description with the running controller's, first with isSamePlugin and
// then by fileOrIdentifier. False when no controller runs or its processor is not a plugin
// instance.
bool FilterGraph::describesRunningController(const juce::PluginDescription& description) const
{
    auto* controller = getControllerNode();
    if (controller == nullptr)
        return false;
    auto* instance = dynamic_cast<juce::AudioPluginInstance*>(controller->getProcessor());
    if (instance == nullptr)
        return false;
    auto running = instance->getPluginDescription();
    return GlimraPluginFormat::isSamePlugin(description, running) ||
           GlimraPluginFormat::isSameFile(description.fileOrIdentifier, running.fileOrIdentifier);
}

// Each device call returns the existing node of that type or creates one, preferring the standard
// id 1, 2 or 3. When that id is taken, the graph picks one. Wiring happens only while a controller
// is running, and each connect is skipped when either end is missing.
void FilterGraph::ensureStandardWiring()
{
    InternalPluginFormat internalFormat;
    // A device node that has gone comes back with its standard id where that is free.
    auto device = [&](IOProcessor::IODeviceType type, InternalPluginFormat::InternalFilterType kind,
                      juce::uint32 standardId, double x, double y) -> Node*
    {
        if (auto* node = findDeviceNode(type))
            return node;
        juce::String error;
        auto instance = createInstance(*internalFormat.getDescriptionFor(kind), error);
        if (instance == nullptr)
            return nullptr;
        NodeID id(standardId);
        auto node = graph.addNode(std::move(instance),
                                  graph.getNodeForId(id) == nullptr ? id : NodeID(), updateKind);
        if (node == nullptr)
            return nullptr;
        node->properties.set("x", x);
        node->properties.set("y", y);
        changed();
        return node.get();
    };
    // The audio input node is only brought back here; nothing is wired to it.
    device(IOProcessor::audioInputNode, InternalPluginFormat::audioInFilter, 1, 0.5, 0.1f);
    auto* midiIn =
        device(IOProcessor::midiInputNode, InternalPluginFormat::midiInFilter, 2, 0.25, 0.1f);
    auto* audioOut =
        device(IOProcessor::audioOutputNode, InternalPluginFormat::audioOutFilter, 3, 0.5, 0.9f);
    auto* player = findPlayerNode();
    auto* controller = getControllerNode();
    if (controller == nullptr)
        return;

    auto connect = [&](Node* source, int sourceChannel, Node* dest, int destChannel)
    {
        if (source != nullptr && dest != nullptr)
            addConnection(source->nodeID, sourceChannel, dest->nodeID, destChannel);
    };
    // Player channels 0 and 1 feed controller channels 0 and 1, whose outputs go to the output
    // device's first two channels. MIDI runs from the MIDI input to the controller on the graph's
    // MIDI channel index.
    connect(player, 0, controller, 0);
    connect(player, 1, controller, 1);
    connect(controller, 0, audioOut, 0);
    connect(controller, 1, audioOut, 1);
    connect(midiIn, midiChannel, controller, midiChannel);
}

juce::Result FilterGraph::restoreFromXml(const juce::XmlElement& xml)
{
    // Everything is checked before anything changes.
    if (!xml.hasTagName("FILTERGRAPH"))
        return juce::Result::fail("Not a valid filter graph file");
    // Counting first means an oversized document is refused before any window closes or any node
    // goes. Elements other than FILTER and CONNECTION are not counted.
    int filters = 0, connectionCount = 0;
    for (auto* e : xml.getChildIterator())
    {
        filters += e->hasTagName("FILTER") ? 1 : 0;
        connectionCount += e->hasTagName("CONNECTION") ? 1 : 0;
    }
    if (filters > maxDocumentNodes || connectionCount > maxDocumentConnections)
        return juce::Result::fail("Not a valid filter graph file: more than " +
                                  juce::String(maxDocumentNodes) + " nodes or " +
                                  juce::String(maxDocumentConnections) + " connections");

    // From here on the graph changes. A FILTER or CONNECTION that cannot be used is skipped rather
    // than failing the whole load.
    PluginWindow::closeAllCurrentlyOpenWindows();

    // The graph is rebuilt once, at the end, rather than after every step.
    const juce::ScopedValueSetter<UpdateKind> batched(updateKind, UpdateKind::async);

    // Everything goes but the two nodes the program runs on.
    Node* keptController = getControllerNode();
    // The kept player and controller lose their connections too; ensureStandardWiring gives them
    // back their fixed ones.
    for (auto& c : graph.getConnections())
        graph.removeConnection(c, updateKind);
    // Device nodes are removed too: a document's own device nodes take their place, and
    // ensureStandardWiring recreates any that the document lacks.
    juce::Array<NodeID> doomed;
    for (auto* node : graph.getNodes())
        if (node->getProcessor() != filePlayer && node != keptController)
            doomed.add(node->nodeID);
    for (auto id : doomed)
        removeNodeKeepingGlobals(id, false);
    changed();

    // Maps the uids written in the document to the ids the nodes have here, so that connections
    // follow nodes that were renumbered or merged into running ones.
    std::map<juce::uint32, NodeID> idOf; // document id -> id in the graph
    for (auto* e : xml.getChildWithTagNameIterator("FILTER"))
    {
        juce::PluginDescription description;
        bool described = false;
        // The first child that parses as a plugin description is used; a FILTER without one is
        // skipped.
        for (auto* child : e->getChildIterator())
            if ((described = description.loadFromXml(*child)))
                break;
        if (!described)
            continue;

        // A missing, malformed or out-of-range uid becomes 0, meaning no document id: the node
        // gets a fresh id and no connection can be mapped to it.
        auto docId = (juce::uint32)intFrom(*e, "uid", 0, 0, (int)maxDocumentNodeId).value_or(0);
        Node* node = nullptr;
        // A description matching the running controller reuses that node, so only state, position
        // and window place come from the document.
        if (describesRunningController(description))
        {
            node = keptController;
        }
        else
        {
            juce::String error;
            auto instance = createInstance(description, error);
            if (instance == nullptr)
                continue;
            // One controller runs the rig: a second one, of whatever name, is not
            // added. Nor is a second node for a device.
            auto* io = dynamic_cast<IOProcessor*>(instance.get());
            // A new instance carrying a controller table maps to the kept controller. An IO
            // instance maps to the existing node of its device type. In both cases the new
            // instance is dropped and only the uid mapping is kept; a controller instance is
            // dropped unmapped when no controller runs.
            Node* existing = controllerTableOf(instance.get()) != nullptr ? keptController
                             : io != nullptr ? findDeviceNode((int)io->getType())
                                             : nullptr;
            if (existing != nullptr || controllerTableOf(instance.get()) != nullptr)
            {
                if (existing != nullptr && docId != 0)
                    idOf[docId] = existing->nodeID;
                continue;
            }
            // An id the running nodes hold already gets a new one.
            NodeID wanted(docId);
            // Example: document uid 4, already held by the kept file player, gets a fresh id, and
            // idOf[4] then points at that fresh node, not at the player.
            if (docId == 0 || graph.getNodeForId(wanted) != nullptr)
                wanted = {};
            node = graph.addNode(std::move(instance), wanted, updateKind).get();
            if (node == nullptr)
                continue;
        }
        if (docId != 0)
            idOf[docId] = node->nodeID;

        if (auto* state = e->getChildByName("STATE"))
        {
            juce::MemoryBlock block;
            // Empty state, state that is not valid base64, and state larger than maxDocumentBytes
            // are ignored, and the plugin keeps its current state.
            if (block.fromBase64Encoding(state->getAllSubText()) && block.getSize() > 0 &&
                block.getSize() <= (size_t)maxDocumentBytes)
                node->getProcessor()->setStateInformation(block.getData(), (int)block.getSize());
        }
        node->properties.set("x", unitFrom(*e, "x"));
        node->properties.set("y", unitFrom(*e, "y"));
        // The window place is moved onto a visible screen area before it is stored.
        auto place = visibleWindowPosition(*e);
        node->properties.set("uiLastX", place.x);
        node->properties.set("uiLastY", place.y);
        changed();
    }

    // The document never holds the file player: connections name it by the id
    // it has.
    auto* player = findPlayerNode();
    // Looks in idOf first, then falls back to the file player's live uid, because createXml writes
    // connections to the player but never a FILTER for it.
    auto mapped = [&](int docId) -> std::optional<NodeID>
    {
        auto it = idOf.find((juce::uint32)docId);
        if (it != idOf.end())
            return it->second;
        if (player != nullptr && (juce::uint32)docId == player->nodeID.uid)
            return player->nodeID;
        return std::nullopt;
    };
    for (auto* e : xml.getChildWithTagNameIterator("CONNECTION"))
    {
        auto srcFilter = intFrom(*e, "srcFilter", 0, 0, (int)maxDocumentNodeId);
        auto dstFilter = intFrom(*e, "dstFilter", 0, 0, (int)maxDocumentNodeId);
        // Channels outside 0..midiChannel, and malformed ends, skip the connection; pins a node
        // lacks are left to the graph's own checks and removeIllegalConnections.
        auto srcChannel = intFrom(*e, "srcChannel", 0, 0, midiChannel);
        auto dstChannel = intFrom(*e, "dstChannel", 0, 0, midiChannel);
        if (!srcFilter || !dstFilter || !srcChannel || !dstChannel)
            continue;
        auto source = mapped(*srcFilter), dest = mapped(*dstFilter);
        if (source && dest)
            addConnection(*source, *srcChannel, *dest, *dstChannel);
    }

    // Illegal links go first, then device nodes and fixed wiring are restored. The last call
    // passes sync explicitly, so the graph is rebuilt now although updateKind is still async until
    // return.
    removeIllegalConnections();
    ensureStandardWiring();
    graph.removeIllegalConnections(UpdateKind::sync); // rebuilds now
    return juce::Result::ok();
}

juce::String FilterGraph::getDocumentTitle()
{
    // A graph never saved, or whose file no longer exists, is titled "Unnamed".
    if (!getFile().exists())
        return "Unnamed";
    return getFile().getFileNameWithoutExtension();
}

std::unique_ptr<juce::XmlElement> FilterGraph::parseDocument(const juce::File& file,
                                                             juce::String& error)
{
    SafeXmlParser::Limits limits;
    limits.maxBytes = maxDocumentBytes;
    limits.maxDepth = maxDocumentDepth;
    // Allows four XML elements for each permitted node and connection: 4 × (256 + 4096) = 17408.
    limits.maxElements = 4 * (maxDocumentNodes + maxDocumentConnections);
    return SafeXmlParser::parse(file, limits, error);
}

juce::Result FilterGraph::loadDocument(const juce::File& file)
{
    juce::String error;
    auto xml = parseDocument(file, error);
    // Parse failures report the parser's reason; a parsed file still goes through restoreFromXml's
    // own checks.
    if (xml == nullptr)
        return juce::Result::fail("Not a valid filter graph file: " + error);
    return restoreFromXml(*xml);
}

juce::Result FilterGraph::saveDocument(const juce::File& file)
{
    auto xml = createXml();
    // Written as UTF-8 without a DTD, with lines wrapped at 60 characters.
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.lineWrapLength = 60;
    format.customEncoding = "UTF-8";
    if (!xml->writeTo(file, format))
        return juce::Result::fail("Couldn't write to the file");
    return juce::Result::ok();
}

juce::File FilterGraph::getLastDocumentOpened()
{
    // With no settings object, or an empty list, getFile(0) returns a default File.
    juce::RecentlyOpenedFilesList recent;
    if (appProperties != nullptr)
        recent.restoreFromString(
            appProperties->getUserSettings()->getValue("recentFilterGraphFiles"));
    return recent.getFile(0);
}

void FilterGraph::setLastDocumentOpened(const juce::File& file)
{
    if (appProperties == nullptr)
        return;
    // The stored list is restored, the file added at the front and the list written back, so
    // earlier entries are kept.
    juce::RecentlyOpenedFilesList recent;
    auto* settings = appProperties->getUserSettings();
    recent.restoreFromString(settings->getValue("recentFilterGraphFiles"));
    recent.addFile(file);
    settings->setValue("recentFilterGraphFiles", recent.toString());
}
