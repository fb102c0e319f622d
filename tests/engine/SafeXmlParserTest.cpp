/*
 * Tests `SafeXmlParser::parse` on in-memory UTF-8 and on files. An ordinary document must give the
 * same tree as `juce::XmlDocument`. Document types, undefined entities, excess depth, element
 * count or size, malformed markup and unknown encodings must each be refused with a matching error
 * within two seconds. Values exactly at a limit are still accepted, and a file's size is checked
 * before its content is read.
 */
#include "engine/SafeXmlParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Passes a byte pointer and length in UTF-8, with default limits unless given.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text, juce::String& error,
                                        SafeXmlParser::Limits limits = {})
{
    auto utf8 = text.toStdString();
    return SafeXmlParser::parse(utf8.data(), utf8.size(), limits, error);
}

// `nested(2)` gives "<a><a></a></a>".
juce::String nested(int levels)
{
    juce::MemoryOutputStream s;
    for (int i = 0; i < levels; ++i)
        s << "<a>";
    for (int i = 0; i < levels; ++i)
        s << "</a>";
    return s.toString();
}
} // namespace

TEST(SafeXmlParserTest, ReadsADocumentAsTheFrameworksParserDoes)
{
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
                              "<ROOT a=\"1 &amp; 2\" b=\"&#233;t&#xE9;\">\n  <ONE x=\"0.5\"/>\n"
                              "  <TWO>text &lt;here&gt; <![CDATA[<raw>]]></TWO>\n  <?pi data?>\n"
                              "  <THREE><FOUR/>tail</THREE>\n</ROOT>\n";
    juce::String error;
    auto ours = parse(text, error);
    ASSERT_NE(ours, nullptr) << error;
    auto theirs = juce::XmlDocument::parse(text);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(ours->toString(), theirs->toString());
    // Decimal and hex references to the same code point must decode to the same two UTF-8 bytes.
    EXPECT_EQ(ours->getStringAttribute("b"), juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9"));
}

TEST(SafeXmlParserTest, RefusesWhatItCannotTakeSafely)
{
    const juce::String laughs =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
        "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
        "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><r>&i;</r>";
    // With `maxElements` 3, "<r><a/><a/></r>" (three elements) passes and four fail. With
    // `maxBytes` 100, 100 spaces plus "<r></r>" makes 107 bytes and fails.
    SafeXmlParser::Limits small;
    small.maxBytes = 100;
    small.maxElements = 3;
    struct Case
    {
        juce::String text;
        SafeXmlParser::Limits limits;
        const char* reason;
    } cases[] = {
        {laughs, {}, "document type"},
        {"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>", {}, "document type"},
        {"<r>&undefined;</r>", {}, "undefined entity"},
        {"<r>" + nested(33) + "</r>", {}, "deeper than 32"},
        {"<r>" + nested(300000) + "</r>", {}, "deeper than 32"},
        {"<r><a/><a/><a/></r>", small, "more than 3 elements"},
        {"<r>" + juce::String::repeatedString(" ", 100) + "</r>", small, "larger than 100"},
        {"<r><a></r>", {}, "mismatched tag"},
        {"<r/><r/>", {}, "junk after document element"},
        {"", {}, "no element found"},
        {"<?xml version=\"1.0\" encoding=\"EBCDIC-42\"?><r/>", {}, "encoding"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        juce::String error;
        auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ(parse(c.text, error, c.limits), nullptr);
        EXPECT_TRUE(error.containsIgnoreCase(c.reason)) << error;
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    }

    // Exactly at the limits is still taken.
    juce::String error;
    // The bare `nested(32)`, 32 levels deep, is accepted, so the depth limit is inclusive.
    EXPECT_NE(parse(nested(32), error), nullptr) << error;
    EXPECT_NE(parse("<r><a/><a/></r>", error, small), nullptr) << error;
}

TEST(SafeXmlParserTest, ChecksAFilesSizeBeforeReadingIt)
{
    TempFolder tmp;
    auto file = tmp.file("big.xml");
    // 2000 zero bytes are not XML at all, so a size message shows the size was checked before any
    // parsing.
    juce::MemoryBlock zeros(2000, true);
    file.replaceWithData(zeros.getData(), zeros.getSize());
    SafeXmlParser::Limits limits;
    limits.maxBytes = 1000;
    juce::String error;
    EXPECT_EQ(SafeXmlParser::parse(file, limits, error), nullptr);
    EXPECT_TRUE(error.contains("larger than 1000")) << error;
    EXPECT_EQ(SafeXmlParser::parse(tmp.file("none.xml"), limits, error), nullptr);
    // A missing file gives exactly this error text.
    EXPECT_EQ(error, "The file does not exist");

    file.replaceWithText("<r>x</r>");
    auto xml = SafeXmlParser::parse(file, limits, error);
    ASSERT_NE(xml, nullptr) << error;
    EXPECT_EQ(xml->getAllSubText(), "x");
}
