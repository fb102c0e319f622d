#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads XML that came from outside the program (documents, files) with Expat,
// which is built for untrusted input, and hands back JUCE's element tree.
// Documents larger or deeper than the limits, with a document type declaration
// (and so with entities of their own), or with more elements than allowed are
// refused before any element is built. The tree is built without recursion.
class SafeXmlParser
{
public:
    struct Limits
    {
        juce::int64 maxBytes = 32 * 1024 * 1024;
        int maxDepth = 32; // the root is depth 1
        int maxElements = 100000;
    };

    // The root element, or null with the reason in error.
    static std::unique_ptr<juce::XmlElement> parse(const juce::File& file, const Limits& limits,
                                                   juce::String& error);
    static std::unique_ptr<juce::XmlElement> parse(const void* data, size_t size,
                                                   const Limits& limits, juce::String& error);
};
