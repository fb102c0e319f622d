#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The processing graph every sound and MIDI message of the program runs through:
// audio in (1), MIDI in (2), audio out (3), the file player (4) and the lighting
// controller (5). It can be saved and loaded as a ".filtergraph" document.
class FilterGraph : public juce::FileBasedDocument
{
public:
    using NodeID = juce::AudioProcessorGraph::NodeID;
    using Node = juce::AudioProcessorGraph::Node;

    FilterGraph();
    ~FilterGraph() override;

    juce::AudioProcessorGraph& getGraph() noexcept { return graph; }

    // Adds a node made from the description at a relative position (0..1).
    juce::AudioProcessor* addFilter(const juce::PluginDescription* description, double x, double y);
    void removeFilter(NodeID id);
    void disconnectFilter(NodeID id);
    void removeIllegalConnections();

    void setNodePosition(NodeID id, double x, double y);
    juce::Point<double> getNodePosition(NodeID id) const;

    int getNumFilters() const noexcept { return graph.getNumNodes(); }
    Node::Ptr getNode(int index) const noexcept { return graph.getNode(index); }
    Node* getNodeForId(NodeID id) const { return graph.getNodeForId(id); }

    int getNumConnections() const;
    std::optional<juce::AudioProcessorGraph::Connection> getConnection(int index) const;
    std::optional<juce::AudioProcessorGraph::Connection>
    getConnectionBetween(NodeID source, int sourceChannel, NodeID dest, int destChannel) const;
    bool canConnect(NodeID source, int sourceChannel, NodeID dest, int destChannel) const;
    bool addConnection(NodeID source, int sourceChannel, NodeID dest, int destChannel);
    void removeConnection(int index);
    void removeConnection(NodeID source, int sourceChannel, NodeID dest, int destChannel);

    // Removes every node and connection. Losing the lighting controller this way
    // is told to the user, except when the program shuts down.
    void clear(bool tellIfControllerGoes = true);

    std::unique_ptr<juce::XmlElement> createXml() const;
    // Replaces the graph by the document's nodes and connections. The file player
    // and the lighting controller the program is running with stay: a document's
    // controller, recognised by what it is rather than by its file, gives its
    // state to the running one. The device nodes and the fixed connections are
    // there afterwards whatever the document held. A document that cannot be
    // taken is refused with the reason and the graph is left as it was.
    juce::Result restoreFromXml(const juce::XmlElement& xml);

    // Re-creates missing device nodes and makes the missing fixed connections:
    // file player -> controller -> audio output, MIDI input -> controller.
    void ensureStandardWiring();

    // Reads a document with the limits above; null with the reason in error.
    static std::unique_ptr<juce::XmlElement> parseDocument(const juce::File& file,
                                                           juce::String& error);

    // FileBasedDocument
    juce::String getDocumentTitle() override;
    juce::Result loadDocument(const juce::File& file) override;
    juce::Result saveDocument(const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened(const juce::File& file) override;

    // The node of the running lighting controller, or null.
    Node* getControllerNode() const;

    static constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

    // What a document may hold. Ids above the limit would soon run the graph's
    // id counter out of numbers; they are replaced by new ones.
    static constexpr int maxDocumentNodes = 256;
    static constexpr int maxDocumentConnections = 4096;
    static constexpr juce::uint32 maxDocumentNodeId = 65535;
    static constexpr juce::int64 maxDocumentBytes = 32 * 1024 * 1024;
    static constexpr int maxDocumentDepth = 16;

private:
    std::unique_ptr<juce::AudioPluginInstance> createInstance(const juce::PluginDescription&,
                                                              juce::String& error) const;
    // Clears filePlayer or glimraApi before the node they point into goes;
    // glimraApi only with the last node that carries the table.
    void forgetNode(Node* node, bool tellIfControllerGoes);
    void removeNodeKeepingGlobals(NodeID id, bool tellIfControllerGoes);
    Node* findDeviceNode(int ioType) const;
    Node* findPlayerNode() const;
    // Whether a document's node is the running controller, by its description.
    bool describesRunningController(const juce::PluginDescription& description) const;

    using UpdateKind = juce::AudioProcessorGraph::UpdateKind;

    juce::AudioProcessorGraph graph;
    // How the graph catches up with an edit: at once, or later in one go.
    UpdateKind updateKind = UpdateKind::sync;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterGraph)
};
