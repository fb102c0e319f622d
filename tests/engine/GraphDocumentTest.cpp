// Graph documents from outside: whatever a ".filtergraph" file holds, the show
// keeps its file player, its one lighting controller and their wiring.
#include "StartedWindow.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GlimraPluginInstance.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PluginWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
using NodeID = FilterGraph::NodeID;
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// Ends the test process when a step takes longer than its bound: a hang fails
// the test instead of stalling the suite.
class Watchdog
{
public:
    // The thread starts in the initializer list, so it is declared last: members are built in
    // declaration order, which means `label`, `mutex`, `wake` and `done` already exist when
    // `watch` first runs.
    Watchdog(const juce::String& what, int seconds)
        : label(what), thread([this, seconds] { watch(seconds); })
    {
    }
    // `done` is set under the lock before the notify, so the wait's predicate sees it even when
    // the notify comes before the wait begins. The join keeps the object alive until `watch` has
    // returned and stopped reading its fields.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    void watch(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // With a predicate, `wait_for` returns false only when the bound runs out while `done` is
        // still false. A spurious wakeup re-checks `done` and goes back to waiting.
        if (!wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; }))
        {
            std::fprintf(stderr, "Hung for %d s: %s\n", seconds, label.toRawUTF8());
            std::fflush(stderr);
            // `std::_Exit` ends the process at once, running no destructors or atexit handlers, so
            // the stuck thread cannot block the exit. Exit code 3 marks a hang.
            std::_Exit(3);
        }
    }

    juce::String label;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

// A node counts as a controller only if its processor is a `GlimraPluginInstance` and that
// instance has a controller API. An instance whose `getControllerApi()` is null does not count.
bool isController(const FilterGraph::Node* node)
{
    auto* instance = dynamic_cast<GlimraPluginInstance*>(node->getProcessor());
    return instance != nullptr && instance->getControllerApi() != nullptr;
}

class GraphDocumentTest : public WindowTest
{
protected:
    // The player and table pointers recorded here are what `showProblems` compares against to see
    // whether a load replaced them. The start-up graph saved to `saved` and kept in `savedText` is
    // the baseline that later tests mutate or reload.
    void SetUp() override
    {
        WindowTest::SetUp();
        start();
        ASSERT_TRUE(window->isStartedUp());
        player = filePlayer;
        api = glimraApi;
        ASSERT_TRUE(graph().saveDocument(saved).wasOk());
        savedText = saved.loadFileAsString();
    }

    // Text is written to `doc` first, so every load goes through `loadDocument`'s file path rather
    // than an in-memory string.
    juce::Result load(const juce::String& text, const juce::String& label = "a document")
    {
        doc.replaceWithText(text);
        return loadFile(doc, label);
    }
    // Raw bytes are written unchanged, so a case may hold invalid UTF-8 produced by bit flips.
    juce::Result loadBytes(const std::string& bytes, const juce::String& label)
    {
        doc.replaceWithData(bytes.data(), bytes.size());
        return loadFile(doc, label);
    }
    juce::Result loadFile(const juce::File& file, const juce::String& label)
    {
        // The watchdog lives only until `loadDocument` returns. A load taking longer than 10
        // seconds ends the test process with the label in the message.
        Watchdog bound("loading " + label, 10);
        return graph().loadDocument(file);
    }

    // Nodes and connections as one text, for "left unchanged".
    juce::String describe()
    {
        // Node entries come first as "uid:name", then connections as "src,ch>dst,ch"; for example
        // node 3 channel 0 to node 5 channel 1 gives "3,0>5,1". Equal strings mean the same nodes
        // and wiring, in the same order.
        juce::StringArray all;
        for (auto* node : graph().getGraph().getNodes())
            all.add(juce::String((int)node->nodeID.uid) + ":" + node->getProcessor()->getName());
        for (auto& c : graph().getGraph().getConnections())
            all.add(juce::String((int)c.source.nodeID.uid) + "," +
                    juce::String(c.source.channelIndex) + ">" +
                    juce::String((int)c.destination.nodeID.uid) + "," +
                    juce::String(c.destination.channelIndex));
        return all.joinIntoString(" ");
    }

    // `count` receives the number of IO nodes of this type. `found` is set only when the counter
    // first reaches 1, so it is the first such node and later duplicates never replace it.
    FilterGraph::Node* device(IOProcessor::IODeviceType type, int& count)
    {
        FilterGraph::Node* found = nullptr;
        count = 0;
        for (auto* node : graph().getGraph().getNodes())
            if (auto* io = dynamic_cast<IOProcessor*>(node->getProcessor()))
                if (io->getType() == type && ++count == 1)
                    found = node;
        return found;
    }

    // The show still runs: one controller with the table the program uses, the
    // file player, one audio output and one MIDI input, and the fixed wiring.
    // Returns a description of what is wrong, empty when all is well.
    juce::String showProblems()
    {
        juce::StringArray problems;
        // These are pointer comparisons with the values taken in `SetUp`. A reload that made a new
        // player or table fails here even if the wiring looks right.
        if (glimraApi != api)
            problems.add("the controller table changed");
        if (filePlayer != player)
            problems.add("the file player changed");
        int controllers = 0;
        FilterGraph::Node *controller = nullptr, *playerNode = nullptr;
        for (auto* node : graph().getGraph().getNodes())
        {
            // The same first-one-wins pattern as `device`: the first controller is kept and
            // `controllers` still counts every one.
            if (isController(node) && ++controllers == 1)
                controller = node;
            if (node->getProcessor() == player)
                playerNode = node;
        }
        if (controllers != 1)
            problems.add(juce::String(controllers) + " controller nodes");
        if (playerNode == nullptr)
            problems.add("no file player node");
        int outs = 0, midis = 0;
        auto* out = device(IOProcessor::audioOutputNode, outs);
        auto* midi = device(IOProcessor::midiInputNode, midis);
        if (outs != 1 || midis != 1)
            problems.add(juce::String(outs) + " audio outputs, " + juce::String(midis) +
                         " MIDI inputs");
        // The wiring is checked only when all four nodes were found, because `has` dereferences
        // each of them.
        if (controller != nullptr && playerNode != nullptr && out != nullptr && midi != nullptr)
        {
            auto has = [&](FilterGraph::Node* s, int sc, FilterGraph::Node* d, int dc)
            { return graph().getConnectionBetween(s->nodeID, sc, d->nodeID, dc).has_value(); };
            // Expected wiring: player channels 0 and 1 into the controller's 0 and 1, the
            // controller's 0 and 1 into the audio output's 0 and 1, and MIDI from the MIDI input
            // to the controller on `FilterGraph::midiChannel`.
            if (!has(playerNode, 0, controller, 0) || !has(playerNode, 1, controller, 1) ||
                !has(controller, 0, out, 0) || !has(controller, 1, out, 1) ||
                !has(midi, FilterGraph::midiChannel, controller, FilterGraph::midiChannel))
                problems.add("a fixed connection is missing: " + describe());
        }
        for (auto* node : graph().getGraph().getNodes())
        {
            auto x = (double)node->properties["x"], y = (double)node->properties["y"];
            // Written as a negated range test so that NaN, which fails every comparison, is
            // reported too.
            if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0))
                problems.add("node " + juce::String((int)node->nodeID.uid) + " at " +
                             juce::String(x) + "," + juce::String(y));
            if (node->nodeID.uid > 65535)
                problems.add("node id " + juce::String((juce::int64)node->nodeID.uid));
        }
        return problems.joinIntoString("; ");
    }

    // The saved document without the FILTER elements that drop picks.
    juce::String withoutFilters(std::function<bool(const juce::XmlElement&)> drop)
    {
        auto xml = juce::XmlDocument::parse(saved); // our own file
        EXPECT_NE(xml, nullptr);
        // Matches are collected first and removed afterwards, so the child list is not changed
        // while the iterator walks it.
        juce::Array<juce::XmlElement*> doomed;
        for (auto* e : xml->getChildWithTagNameIterator("FILTER"))
            if (drop(*e))
                doomed.add(e);
        for (auto* e : doomed)
            xml->removeChildElement(e, true);
        return xml->toString();
    }

    TempFolder tmp;
    juce::File saved = tmp.file("saved.filtergraph");
    juce::File doc = tmp.file("doc.filtergraph");
    juce::String savedText;
    FilePlayerProcessor* player = nullptr;
    GlimraApi* api = nullptr;
};

// A FILTER without a PLUGIN child, or with a different format, is kept by `withoutFilters`.
bool isDeviceElement(const juce::XmlElement& filter)
{
    auto* plugin = filter.getChildByName("PLUGIN");
    return plugin != nullptr && plugin->getStringAttribute("format") == "Internal";
}
} // namespace

TEST_F(GraphDocumentTest, StartUpWiringLeavesTheDocumentUnchanged)
{
    // Connecting the devices and the controller at start-up must not mark the graph as changed.
    EXPECT_FALSE(graph().hasChangedSinceSaved());
    EXPECT_EQ(showProblems(), juce::String());
}

TEST_F(GraphDocumentTest, ADocumentWithoutTheDeviceNodesStillLeavesTheShowWired)
{
    // Dropping every FILTER whose plug-in format is "Internal" must still load, and the show must
    // come back fully wired.
    ASSERT_TRUE(load(withoutFilters(isDeviceElement)).wasOk());
    EXPECT_EQ(showProblems(), juce::String());
    // Without the controller's element too, the running controller stays wired.
    ASSERT_TRUE(load("<FILTERGRAPH/>").wasOk());
    EXPECT_EQ(showProblems(), juce::String());
}

TEST_F(GraphDocumentTest, TheThirtyThreeByteDocumentThatFrozeTheProgramIsReadAtOnce)
{
    // The document holds a processing instruction and loose text inside the root. It must load
    // within the watchdog's bound and leave the nodes and wiring exactly as before.
    auto before = describe();
    const juce::String tiny = "<FILTERGRAPH><?x?>a</FILTERGRAPH>";
    // Guards the literal: any edit that changes its length fails here instead of silently testing
    // another document.
    ASSERT_EQ(tiny.length(), 33);
    ASSERT_TRUE(load(tiny, "the 33-byte document").wasOk());
    EXPECT_EQ(showProblems(), juce::String());
    EXPECT_EQ(describe(), before);
}

TEST_F(GraphDocumentTest, DeeplyNestedDocumentsAreRefusedWithTheGraphUnchanged)
{
    // Two shapes: 300,000 opening `<a>` tags that are never closed, and 100,000 balanced FILTER
    // levels. Both must be refused with an error naming depth, and `describe` must not change.
    juce::MemoryOutputStream deep300k, deep100k;
    deep300k << "<FILTERGRAPH>";
    for (int i = 0; i < 300000; ++i)
        deep300k << "<a>";
    deep100k << "<FILTERGRAPH>";
    for (int i = 0; i < 100000; ++i)
        deep100k << "<FILTER>";
    for (int i = 0; i < 100000; ++i)
        deep100k << "</FILTER>";
    deep100k << "</FILTERGRAPH>";

    auto before = describe();
    for (auto* text : {&deep300k, &deep100k})
    {
        auto result = load(text->toString(), "a deep document");
        EXPECT_TRUE(result.failed());
        EXPECT_TRUE(result.getErrorMessage().contains("deeper")) << result.getErrorMessage();
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(GraphDocumentTest, NumbersFromADocumentAreKeptInRange)
{
    // `replace` changes every occurrence. For instance `y="0.15"` becomes `y="-7.0" z="5"`,
    // putting a negative value in and leaving the remaining digits in a new attribute. Empty
    // `uiLastX` and `uiLastY` get extreme window positions.
    auto text = savedText.replace("uid=\"1\"", "uid=\"4294967295\"")
                    .replace("x=\"0.5\"", "x=\"1e300\"")
                    .replace("y=\"0.1", "y=\"-7.0\" z=\"")
                    .replace("uiLastX=\"\"", "uiLastX=\"-99999\"")
                    .replace("uiLastY=\"\"", "uiLastY=\"2147483647\"");
    // Proves at least one pattern matched, so the test is not loading the unchanged baseline.
    ASSERT_NE(text, savedText);
    ASSERT_TRUE(load(text).wasOk());
    EXPECT_EQ(showProblems(), juce::String());

    // The next node still gets an id.
    InternalPluginFormat internal;
    // After a document carried uid 4294967295, adding a node must still succeed.
    EXPECT_NE(graph().addFilter(internal.getDescriptionFor(InternalPluginFormat::audioInFilter),
                                0.2, 0.2),
              nullptr);

    // The controller's window opens where it can be seen.
    window->doViewPlugin();
    // The window's top 20-pixel strip must overlap the displays, so the window can be grabbed
    // however far away the document placed it.
    ASSERT_NE(pluginWindow, nullptr);
    auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    EXPECT_TRUE(screen.intersects(pluginWindow->getBounds().withHeight(20)))
        << pluginWindow->getBounds().toString();
}

TEST_F(GraphDocumentTest, TheControllerIsRecognisedByWhatItIsNotByItsFile)
{
    // Three other paths to the controller: a byte copy in another folder, a symbolic link, and the
    // original path with "/./" in it.
    auto original = juce::File(GLIMRA_CONTROLLER_PATH);
    auto copy = tmp.file("elsewhere/GLIMRA.so");
    ASSERT_TRUE(copy.getParentDirectory().createDirectory());
    ASSERT_TRUE(original.copyFileTo(copy));
    auto link = tmp.file("link.so");
    ASSERT_TRUE(original.createSymbolicLink(link, true));
    auto dotted = original.getParentDirectory().getFullPathName() + "/./GLIMRA.so";

    // Preset A is active when saving, so the saved state holds A. Before each load B is selected,
    // so reading A afterwards shows the document's state reached the running controller.
    auto bank = juce::String(api->getBankName(0));
    auto presetA = juce::String(api->getPresetName(bank.toRawUTF8(), 1));
    auto presetB = juce::String(api->getPresetName(bank.toRawUTF8(), 2));
    api->selectPreset(bank.toRawUTF8(), presetA.toRawUTF8(), 0.0f);
    ASSERT_TRUE(graph().saveDocument(saved).wasOk());
    auto text = saved.loadFileAsString();
    auto quotedPath = "\"" + original.getFullPathName() + "\"";
    // The path must appear quoted in the document, or the replacements below would change nothing.
    ASSERT_TRUE(text.contains(quotedPath));

    for (auto path : {copy.getFullPathName(), link.getFullPathName(), dotted})
    {
        SCOPED_TRACE(path.toStdString());
        api->selectPreset(bank.toRawUTF8(), presetB.toRawUTF8(), 0.0f);
        ASSERT_TRUE(load(text.replace(quotedPath, "\"" + path + "\"")).wasOk());
        EXPECT_EQ(showProblems(), juce::String());
        // The count must stay at 5 on every pass, so no second controller node was added.
        EXPECT_EQ(graph().getNumFilters(), 5);
        // The document's state went to the running controller.
        EXPECT_EQ(juce::String(glimraApi->getActivePreset(bank.toRawUTF8())), presetA);

        // The next document leaves the program with its controller.
        ASSERT_TRUE(load(savedText).wasOk());
        EXPECT_EQ(showProblems(), juce::String());
    }

    // A description under another name is still the controller when its file
    // is the running one; a copy elsewhere that calls itself otherwise never
    // becomes a second controller.
    auto renamed = text.replace("PLUGIN name=\"GLIMRA\"", "PLUGIN name=\"Lights\"");
    // Proves the name really appeared as written, so the loop tests the renamed description.
    ASSERT_NE(renamed, text);
    for (auto path : {link.getFullPathName(), dotted, copy.getFullPathName()})
    {
        SCOPED_TRACE(path.toStdString());
        api->selectPreset(bank.toRawUTF8(), presetB.toRawUTF8(), 0.0f);
        ASSERT_TRUE(load(renamed.replace(quotedPath, "\"" + path + "\"")).wasOk());
        EXPECT_EQ(showProblems(), juce::String());
        EXPECT_EQ(graph().getNumFilters(), 5);
        // Preset A is checked only for the link and the dotted path, which reach the running file;
        // the copy's state is not checked.
        if (path != copy.getFullPathName())
            EXPECT_EQ(juce::String(glimraApi->getActivePreset(bank.toRawUTF8())), presetA);
    }
}

TEST_F(GraphDocumentTest, TheControllerTableGoesOnlyWithTheLastControllerNodeAndTheUserIsTold)
{
    ScopedDialogs dialogs;
    // Node 5 is removed; the expectations below show the controller node and its table are gone
    // and exactly one dialog was shown.
    graph().removeFilter(NodeID(5));
    EXPECT_EQ(glimraApi, nullptr);
    EXPECT_EQ(graph().getControllerNode(), nullptr);
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"GLIMRA was removed"}));

    // A document cannot bring a second table in behind the program's back.
    ASSERT_TRUE(load(savedText).wasOk());
    EXPECT_EQ(glimraApi, nullptr);
    for (auto* node : graph().getGraph().getNodes())
        EXPECT_FALSE(isController(node));
}

TEST_F(GraphDocumentTest, OpeningOverAChangedGraphOffersToSaveItFirst)
{
    // Removing the MIDI connection into node 5 marks the graph as changed before opening.
    graph().removeConnection(NodeID(2), FilterGraph::midiChannel, NodeID(5),
                             FilterGraph::midiChannel);
    ASSERT_TRUE(graph().hasChangedSinceSaved());
    doc.replaceWithText(savedText);
    auto target = tmp.file("changed.filtergraph");

    // `button` indexes the prompt's buttons in order: 0 Save, 1 Discard changes, 2 Cancel. `asked`
    // is the expected sequence of dialog titles; `loaded` says whether `doc` should end up open.
    struct Case
    {
        int button;
        juce::StringArray asked;
        bool loaded;
    } cases[] = {
        {2, {"Closing document..."}, false},
        // The graph has no file yet, so saving asks for one.
        {0, {"Closing document...", "Save a filter graph", "Load a filter graph"}, true},
        {1, {"Closing document...", "Load a filter graph"}, true},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Each case starts from a changed graph again, since a case that loaded `doc` has restored
        // the wiring and cleared the changed flag.
        graph().removeConnection(NodeID(2), FilterGraph::midiChannel, NodeID(5),
                                 FilterGraph::midiChannel);
        graph().changed();
        ScopedDialogs dialogs;
        dialogs.recorder.pushButton(c.button);
        // Save on a graph with no file asks for a path first, so that answer is queued before the
        // one for the load chooser.
        if (c.button == 0)
            dialogs.recorder.pushAnswer({0, {}, target});
        dialogs.recorder.pushAnswer({0, {}, doc});
        window->doOpenGraph();
        EXPECT_EQ(dialogs.titles(), c.asked);
        ASSERT_FALSE(dialogs.requests().empty());
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::multiButton);
        EXPECT_EQ(dialogs.requests()[0].buttons,
                  juce::StringArray({"Save", "Discard changes", "Cancel"}));
        // After Cancel the graph stays changed and its MIDI connection is still missing, so
        // `showProblems` is not empty.
        EXPECT_EQ(graph().hasChangedSinceSaved(), !c.loaded);
        EXPECT_EQ(showProblems() == "", c.loaded);
    }
    // "Save" wrote the changed graph before the other one was opened.
    auto written = juce::XmlDocument::parse(target); // our own file
    ASSERT_NE(written, nullptr);
    // The Save case wrote the graph with its MIDI connection removed, and that file's root must
    // hold eight child elements.
    EXPECT_EQ(written->getNumChildElements(), 4 + 4);
}

// Mutations of a saved document: bytes flipped, truncation, elements duplicated
// or nested deep, hostile numbers, processing instructions, entities, other
// plug-in files. Each load ends in bounded time with the show intact, or is
// refused with the graph unchanged.
TEST_F(GraphDocumentTest, MutatedDocumentsNeverHurtTheShow)
{
    // The fixed seed makes all 4000 cases repeat exactly. A failure names its case index and the
    // first 2000 bytes.
    const int cases = 4000;
    juce::Random random(20261213);
    auto controllerPath = juce::File(GLIMRA_CONTROLLER_PATH).getFullPathName();
    // Values beyond int and uint ranges, NaN and infinities in several spellings, hex, empty,
    // padded with spaces, and a few ordinary values.
    const juce::StringArray numbers = {"4294967295",
                                       "-1",
                                       "nan",
                                       "NaN",
                                       "inf",
                                       "-inf",
                                       "1e308",
                                       "-1e308",
                                       "-2147483648",
                                       "2147483647",
                                       "99999999999999999999",
                                       "0x10",
                                       "",
                                       " 7 ",
                                       "4096",
                                       "1.5",
                                       "-0.0",
                                       "5",
                                       "4"};
    // The running file, the same file through "/./", two prepared files named by build macros, a
    // missing file, a bare relative name and an empty path.
    const juce::StringArray paths = {
        controllerPath,
        juce::File(controllerPath).getParentDirectory().getFullPathName() + "/./GLIMRA.so",
        GLIMRA_NOUSER_PATH,
        GLIMRA_NOENTRY_PATH,
        "/nonexistent/GLIMRA.so",
        "GLIMRA.so",
        ""};
    const juce::StringArray inserts = {"<?x?>",
                                       "<?xml-stylesheet href=\"a\"?>",
                                       "<!-- c -->",
                                       "<![CDATA[<FILTER>]]>",
                                       "&amp;",
                                       "&lol9;",
                                       "&#0;",
                                       "&#x110000;",
                                       "<FILTER uid=\"9\"/>",
                                       "<CONNECTION/>",
                                       "</FILTER>",
                                       "<"};
    // Ten levels, each referring ten times to the one below, so `&lol9;` would expand to 10^9
    // copies of "lol".
    const char* const billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE FILTERGRAPH [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
        "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
        "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
        "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
        "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
        "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>";
    // Declares an external entity `e`, which case 6 references inside STATE.
    const juce::String external = "<?xml version=\"1.0\"?><!DOCTYPE FILTERGRAPH [<!ENTITY e "
                                  "SYSTEM \"file:///etc/passwd\">]>";
    const juce::StringArray attributes = {
        "uid",       "x",          "y",        "uiLastX",   "uiLastY",    "srcFilter", "srcChannel",
        "dstFilter", "dstChannel", "uniqueId", "numInputs", "numOutputs", "name",      "format"};

    // Mutations work on bytes: indexing a large juce::String walks it from the start.
    using Text = std::string;
    auto pick = [&](const juce::StringArray& from)
    { return from[random.nextInt(from.size())].toStdString(); };
    // `nextInt(n)` gives 0 to n-1, so this yields 0 to size. The end position itself is included,
    // letting an insert land last and a truncation keep everything.
    auto at = [&](const Text& text) { return (size_t)random.nextInt((int)text.size() + 1); };
    // Where a text occurs, from a random place on (or the first one).
    auto findFrom = [&](const Text& text, const Text& what)
    {
        // Searches from a random place and falls back to the first occurrence, so npos means the
        // text does not occur at all.
        auto found = text.find(what, at(text));
        return found != Text::npos ? found : text.find(what);
    };
    // An element of one of two kinds at a random place: its start and end.
    auto elementAt = [&](const Text& text) -> std::pair<size_t, size_t>
    {
        // The end is after "</FILTER>" (9 characters) for a FILTER with such a tag, otherwise
        // after "/>" (2 characters). With neither, end equals start, giving an empty range; with
        // no tag at all, {0, 0}. For example, a CONNECTION at 10 whose "/>" is at 27 ends at 29.
        Text tag = random.nextBool() ? "<FILTER " : "<CONNECTION ";
        auto from = findFrom(text, tag);
        if (from == Text::npos)
            return {0, 0};
        auto selfClose = text.find("/>", from), close = text.find("</FILTER>", from);
        auto end = tag == "<FILTER " && close != Text::npos ? close + 9
                   : selfClose != Text::npos                ? selfClose + 2
                                                            : from;
        return {from, end};
    };

    int flips = 0;
    auto mutate = [&](Text text) -> Text
    {
        switch (random.nextInt(10))
        {
        case 0: // bytes flipped, at the end
            // The text is unchanged here. The flips are only counted and applied after all
            // mutations, so they land on the final bytes.
            flips += 1 + random.nextInt(8);
            return text;
        case 1: // truncated
            return text.substr(0, at(text));
        case 2: // an element duplicated
        {
            auto [from, to] = elementAt(text);
            Text copies;
            // Between 1 and 3 copies, or 1 and 300, are inserted right after the element. The `--n
            // >= 0` loop runs n times, and an empty range adds nothing.
            for (int n = 1 + random.nextInt(random.nextBool() ? 3 : 300); --n >= 0;)
                copies += text.substr(from, to - from);
            return text.insert(to, copies);
        }
        case 3: // nested deep
        {
            auto where = text.find("<FILTER ");
            if (where == Text::npos)
                where = at(text);
            // 1 to 40 levels falls on both sides of the parser's 32-level limit; 100,000 is far
            // past it.
            auto levels = random.nextBool() ? 1 + random.nextInt(40) : 100000;
            Text tag = random.nextBool() ? "FILTER" : "a", open, close;
            for (int i = 0; i < levels; ++i)
            {
                open += "<" + tag + ">";
                close += "</" + tag + ">";
            }
            return text.insert(where, open + close);
        }
        case 4: // a hostile number
        {
            auto name = pick(attributes) + "=\"";
            auto where = findFrom(text, name);
            if (where == Text::npos)
                return text;
            auto valueStart = where + name.size(), valueEnd = text.find('"', valueStart);
            // If no closing quote follows, `valueEnd - valueStart` is huge and
            // `std::string::replace` clamps it, replacing to the end.
            return text.replace(valueStart, valueEnd - valueStart, pick(numbers));
        }
        case 5: // something inserted
            return text.insert(at(text), pick(inserts));
        case 6: // entities declared and used
        {
            // The original declaration is cut off so the new head's declaration and DOCTYPE come
            // first.
            auto body = text.substr(juce::jmin(text.size(), text.find("?>") + 2));
            bool laughs = random.nextBool();
            Text head = laughs ? billionLaughs : external.toStdString();
            auto state = body.find("<STATE>");
            if (state != Text::npos)
                body.insert(state + 7, laughs ? "&lol9;" : "&e;");
            return head + body;
        }
        case 7: // an element removed
        {
            auto [from, to] = elementAt(text);
            // An empty range from `elementAt` erases nothing.
            return text.erase(from, to - from);
        }
        case 8: // another plug-in file
        {
            auto where = findFrom(text, "file=\"");
            if (where == Text::npos)
                return text;
            // 6 is the length of `file="`.
            auto valueStart = where + 6, valueEnd = text.find('"', valueStart);
            return text.replace(valueStart, valueEnd - valueStart, pick(paths));
        }
        default: // the state's text broken
        {
            auto where = findFrom(text, "<STATE>");
            if (where == Text::npos)
                return text;
            where += 7;
            // 0 to 7 characters right after "<STATE>" are replaced, never more than remain.
            return text.replace(where, juce::jmin((size_t)random.nextInt(8), text.size() - where),
                                random.nextBool() ? "!!!" : "AAAA");
        }
        }
    };

    int refused = 0, loaded = 0;
    auto started = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < cases; ++i)
    {
        auto bytes = savedText.toStdString();
        flips = 0;
        // Each case chains 1 to 3 mutations on the baseline.
        for (int n = 1 + random.nextInt(3); --n >= 0;)
            bytes = mutate(bytes);
        for (int n = flips; --n >= 0 && !bytes.empty();)
            bytes[(size_t)random.nextInt((int)bytes.size())] ^= (char)(1 << random.nextInt(8));
        auto before = describe();
        auto result = loadBytes(bytes, "case " + juce::String(i));
        // A load that succeeds must leave the show intact. A refused one must leave the graph
        // exactly as before and still intact.
        if (result.wasOk())
        {
            ++loaded;
            auto problems = showProblems();
            ASSERT_EQ(problems, juce::String()) << "case " << i << ": " << bytes.substr(0, 2000);
        }
        else
        {
            ++refused;
            ASSERT_EQ(describe(), before) << "case " << i;
            ASSERT_EQ(showProblems(), juce::String()) << "case " << i;
        }
    }
    auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::printf("%d mutated documents: %d loaded, %d refused, %.1f s\n", cases, loaded, refused,
                seconds);
    // More than 400 of each outcome shows the mutations exercise both the accepting and the
    // refusing paths.
    EXPECT_GT(loaded, cases / 10);
    EXPECT_GT(refused, cases / 10);
}
