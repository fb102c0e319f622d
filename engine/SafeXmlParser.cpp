/*
 * Parses a byte buffer or a file with Expat in two passes: the first only counts nesting depth and
 * elements, and the second builds JUCE elements, so a document over the limits is refused before
 * anything is allocated for it. Each Pass registers static callbacks that reach its member
 * functions through Expat's user data pointer. A refusal records the first reason and stops the
 * parser, and every later callback then returns at once. Elements are built on an explicit stack
 * of frames whose children are attached when the element closes, so no recursion is used.
 */
#include "engine/SafeXmlParser.h"

#include <expat.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// One pass over the document. The first pass only measures; the second builds,
// so that nothing is built for a document that is refused.
class Pass
{
public:
    // Holds the limits by reference, so the caller's Limits must outlive the pass; parse keeps
    // them alive for both passes.
    Pass(const SafeXmlParser::Limits& l, bool shouldBuild) : limits(l), build(shouldBuild) {}

    bool run(const char* data, size_t size, juce::String& error)
    {
        // The deleter frees the parser on every return path, including the early error returns.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), &XML_ParserFree);
        if (parser == nullptr)
        {
            error = "Out of memory";
            return false;
        }
        // Kept so that stop() can halt the parser from inside a callback.
        handle = parser.get();
        XML_SetUserData(handle, this);
        XML_SetElementHandler(handle, &Pass::onStart, &Pass::onEnd);
        XML_SetCharacterDataHandler(handle, &Pass::onText);
        // Our documents never carry a DTD; one that does could declare entities
        // that expand without bound or name files to read.
        XML_SetStartDoctypeDeclHandler(handle, &Pass::onDoctype);
        XML_SetEntityDeclHandler(handle, &Pass::onEntity);
        // With parameter entity parsing off, an external DTD subset is never read.
        XML_SetParamEntityParsing(handle, XML_PARAM_ENTITY_PARSING_NEVER);

        // The cast to int holds because parse refuses sizes above INT_MAX; XML_TRUE tells Expat
        // that this call carries the whole document.
        auto status = XML_Parse(handle, data, (int)size, XML_TRUE);
        // After XML_StopParser, XML_Parse reports an abort, so a recorded failure takes precedence
        // as the real reason.
        if (status != XML_STATUS_OK || failure.isNotEmpty())
        {
            // Only Expat's own errors reach this, for example a mismatched tag, and they are
            // reported with their line number.
            if (failure.isEmpty())
                failure = juce::String(XML_ErrorString(XML_GetErrorCode(handle))) + " at line " +
                          juce::String((juce::int64)XML_GetCurrentLineNumber(handle));
            error = failure;
            return false;
        }
        return true;
    }

    // Null after the measuring pass or after a failed run.
    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move(root); }

private:
    // An element still open, with its finished children held apart until its end tag arrives.
    struct Frame
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    // The first reason wins, so later stops raised by the same document do not overwrite it.
    void stop(const juce::String& reason)
    {
        if (failure.isEmpty())
            failure = reason;
        XML_StopParser(handle, XML_FALSE);
    }

    // Expat may split one run of text over several callbacks, so text is gathered and turned into
    // one element at the next tag. Runs that are only whitespace, such as indentation between
    // tags, are dropped.
    void flushText()
    {
        if (text.empty())
            return;
        bool onlySpace = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (build && !onlySpace && !open.empty())
            open.back().children.push_back(
                std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(
                    juce::String::fromUTF8(text.data(), (int)text.size()))));
        text.clear();
    }

    void start(const char* name, const char** attributes)
    {
        if (failure.isNotEmpty())
            return;
        flushText();
        // Depth counts the current nesting and elements counts the total so far; with maxDepth 32,
        // the 33rd nested start tag stops the parse.
        if (++depth > limits.maxDepth)
            return stop("The document is nested deeper than " + juce::String(limits.maxDepth) +
                        " levels");
        if (++elements > limits.maxElements)
            return stop("The document has more than " + juce::String(limits.maxElements) +
                        " elements");
        // The measuring pass stops here, having only counted.
        if (!build)
            return;

        auto tag = juce::String::fromUTF8(name);
        // Expat accepts some names that JUCE's XmlElement does not, and such names stop the parse
        // instead of producing a broken tree.
        if (!juce::XmlElement::isValidXmlName(tag))
            return stop("The element name \"" + tag + "\" cannot be used");
        Frame frame;
        frame.element = std::make_unique<juce::XmlElement>(tag);
        // Expat gives the attributes as name and value pairs, ended by a null name.
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            auto attribute = juce::String::fromUTF8(a[0]);
            if (!juce::XmlElement::isValidXmlName(attribute))
                return stop("The attribute name \"" + attribute + "\" cannot be used");
            frame.element->setAttribute(juce::Identifier(attribute), juce::String::fromUTF8(a[1]));
        }
        open.push_back(std::move(frame));
    }

    void end()
    {
        if (failure.isNotEmpty())
            return;
        flushText();
        // Depth is decremented in both passes, so the depth check in start stays right while only
        // measuring.
        --depth;
        if (!build || open.empty())
            return;

        // Prepending is constant time; appending walks the whole child list.
        auto frame = std::move(open.back());
        open.pop_back();
        // Going backwards keeps the order: children A, B and C are prepended as C, then B, then A,
        // which gives A, B, C.
        for (auto it = frame.children.rbegin(); it != frame.children.rend(); ++it)
            frame.element->prependChildElement(it->release());
        // The element closed when the stack becomes empty is the document's root.
        if (open.empty())
            root = std::move(frame.element);
        else
            open.back().children.push_back(std::move(frame.element));
    }

    void addText(const char* s, int length)
    {
        // Text outside the root element is ignored.
        if (failure.isEmpty() && depth > 0)
            text.append(s, (size_t)length);
    }

    // These trampolines cast the user data set in run back to the Pass and forward the call to it.
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<Pass*>(self)->start(name, attributes);
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) { static_cast<Pass*>(self)->end(); }
    static void XMLCALL onText(void* self, const XML_Char* s, int length)
    {
        static_cast<Pass*>(self)->addText(s, length);
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int)
    {
        // Any document type declaration stops the parse, even one that declares no entities.
        static_cast<Pass*>(self)->stop("The document has a document type declaration");
    }
    static void XMLCALL onEntity(void* self, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<Pass*>(self)->stop("The document declares entities");
    }

    const SafeXmlParser::Limits& limits;
    const bool build;
    XML_Parser handle = nullptr;
    juce::String failure;
    int depth = 0;
    int elements = 0;
    std::string text;
    std::vector<Frame> open;
    std::unique_ptr<juce::XmlElement> root;
};
} // namespace

std::unique_ptr<juce::XmlElement> SafeXmlParser::parse(const void* data, size_t size,
                                                       const Limits& limits, juce::String& error)
{
    // Checks both the caller's limit and INT_MAX, because XML_Parse takes the length as an int.
    if ((juce::int64)size > limits.maxBytes || size > (size_t)INT_MAX)
    {
        error = "The document is larger than " + juce::String(limits.maxBytes) + " bytes";
        return nullptr;
    }
    auto* bytes = static_cast<const char*>(data);
    // The measuring pass is a temporary; if it refuses the document, its reason is already in
    // error and nothing has been built.
    if (!Pass(limits, false).run(bytes, size, error))
        return nullptr;
    Pass building(limits, true);
    if (!building.run(bytes, size, error))
        return nullptr;
    return building.takeRoot();
}

std::unique_ptr<juce::XmlElement> SafeXmlParser::parse(const juce::File& file, const Limits& limits,
                                                       juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "The file does not exist";
        return nullptr;
    }
    // The size is checked before reading, and again on what was read: the file
    // may grow in between.
    if (file.getSize() > limits.maxBytes)
    {
        error = "The document is larger than " + juce::String(limits.maxBytes) + " bytes";
        return nullptr;
    }
    juce::FileInputStream in(file);
    if (in.failedToOpen())
    {
        error = "The file cannot be read";
        return nullptr;
    }
    juce::MemoryBlock content;
    // Reads at most one byte past the limit, so a file that grew after the size check is caught by
    // the buffer parse's size check; with a 32 MiB limit and a 40 MiB file, 32 MiB plus 1 byte is
    // read and then refused.
    in.readIntoMemoryBlock(content, (ssize_t)limits.maxBytes + 1);
    return parse(content.getData(), content.getSize(), limits, error);
}
