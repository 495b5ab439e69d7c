/*
 * Checks that reading XML in stretches gives what a single reading gives: the same tree or
 * message, and the same counts in the report. Each test builds inputs and hands them to
 * expect_as_one_reading, which calls read with one thread for the reference and then with 2 to 24
 * threads, so that the cuts fall in different places. The inputs go from plain paragraphs to
 * misleading markup, content after the root, faults, and the bounds on nesting and elements.
 */
#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::xml {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

constexpr XmlNamespace kNames[] = {{"w", kW}, {"a", kA}, {"mc", kMc}};

// Leaves the root and w:body open for a test's own content, which kRootEnd closes. Only w and mc
// are declared here, so a body that uses the drawing namespace has to declare it itself.
const std::string kRootStart = "<?xml version=\"1.0\"?>\n<w:document xmlns:w=\"" + std::string(kW) +
                               "\" xmlns:mc=\"" + std::string(kMc) + "\"><w:body>";
const std::string kRootEnd = "</w:body></w:document>";

struct Reading {
    Result<XmlNode> tree = XmlNode{};
    ParseReport report;
};

Reading read(std::string_view text, std::size_t threads, std::size_t max_elements = kMaxXmlElements)
{
    const std::span<const XmlNamespace> names[] = {kNames};
    ParseOptions options;
    options.max_elements = max_elements;
    options.threads = threads;
    // With this at 1 even short inputs are cut: the first test expects 7 joined stretches from a
    // text of a few kilobytes.
    options.stretch_bytes = 1;
    Reading reading;
    reading.tree = parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                             NamespaceTables{names, names}, options, reading.report);
    return reading;
}

// Cut into any number of stretches, the input reads as one reading reads it. Returns the most
// stretches any cutting joined.
std::size_t expect_as_one_reading(std::string_view text, std::size_t max_elements = kMaxXmlElements)
{
    const Reading one = read(text, 1, max_elements);
    std::size_t most_joined = 0;
    for (std::size_t threads = 2; threads <= 24; ++threads) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Reading many = read(text, threads, max_elements);
        // If only one of the two readings succeeded, this check fails and neither block below is
        // entered, so no tree or error is read that is not there.
        EXPECT_EQ(one.tree.has_value(), many.tree.has_value());
        if (one.tree && many.tree) {
            EXPECT_TRUE(*one.tree == *many.tree) << "as one: " << one.tree->to_xml() << "\nin stretches: "
                                                 << many.tree->to_xml();
        }
        if (!one.tree && !many.tree) {
            EXPECT_EQ(one.tree.error().message(), many.tree.error().message());
        }
        // The counts are compared for refused inputs too, so a reading in stretches must report
        // the same numbers even when it ends in an error.
        EXPECT_EQ(one.report.elements, many.report.elements);
        EXPECT_EQ(one.report.repeated_attributes, many.report.repeated_attributes);
        EXPECT_EQ(one.report.first_repeated, many.report.first_repeated);
        most_joined = std::max(most_joined, many.report.joined_stretches);
    }
    EXPECT_EQ(one.report.joined_stretches, 0u);
    return most_joined;
}

// Each paragraph holds seven elements, and its number stands in its text, so a paragraph lost,
// doubled or out of order makes the trees differ.
std::string paragraphs(int count)
{
    std::string xml;
    for (int i = 0; i < count; ++i)
        xml += "<w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
               "<w:t xml:space=\"preserve\">text " +
               std::to_string(i) + " &amp; more</w:t></w:r></w:p>";
    return xml;
}

TEST(ParseXmlStretches, JoinStretchesOfLongInputIntoOneTree)
{
    const std::string text = kRootStart + paragraphs(40) + kRootEnd;
    EXPECT_GT(expect_as_one_reading(text), 10u);

    // A tree of stretches stands alone: copied, compared and freed like any other.
    const Reading many = read(text, 8);
    ASSERT_TRUE(many.tree);
    // The count is one below the number of threads here: 7 for eight threads, as it is 0 for one.
    EXPECT_EQ(many.report.joined_stretches, 7u);
    const XmlNode copy = *many.tree;
    EXPECT_TRUE(copy == *read(text, 1).tree);
    EXPECT_EQ(copy.child("w:body")->children.size(), 40u);
}

// Cuts fall anywhere: inside markup that hides tags, under declarations of inner elements, among
// texts that must not run together, and past the root's end.
TEST(ParseXmlStretches, ReadWhateverTheCutsFallInAsOneReading)
{
    const std::string a(kA);
    const std::vector<std::string> bodies = {
        // Markup that looks like tags where no tag is.
        "<w:p><!-- <w:p><w:r> --><w:r><w:t>a</w:t></w:r></w:p><![CDATA[<w:p>x</w:p>]]><w:p/>"
        "<?pi <w:r> ?><w:p w:x=\"<w:r>\" w:y='>'><w:r/></w:p>" +
            paragraphs(3),
        // Declarations below the root, a default namespace, and a binding undone.
        paragraphs(2) + "<w:p><w:r><a:graphic xmlns:a=\"" + a + "\"><a:pic><a:x a:v=\"1\"/></a:pic></a:graphic>" +
            "</w:r></w:p><w:p xmlns=\"" + std::string(kW) + "\"><r><t>d</t></r></w:p>" +
            "<w:p><x xmlns:w=\"\"><w:y/></x></w:p>" + paragraphs(2),
        // Texts between elements at every level, references, and a CDATA beside a text.
        "text<w:p>one<w:r>two<w:t>&lt;three&#x41;&#66;</w:t>four</w:r>five</w:p>six<w:p><![CDATA[c]]>d</w:p>"
        " \n\t <w:p>  </w:p>" +
            paragraphs(2),
        // Repeated attributes and markup-compatibility requirements.
        paragraphs(2) + "<w:p w:a=\"1\" w:a=\"2\"><w:r b=\"1\" b=\"2\"/></w:p>" +
            "<mc:AlternateContent><mc:Choice Requires=\"w\"><w:r/></mc:Choice></mc:AlternateContent>" + paragraphs(2),
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        // The number of joined stretches is ignored for these inputs; only the equal outcome
        // matters.
        expect_as_one_reading(kRootStart + body + kRootEnd);
    }
}

TEST(ParseXmlStretches, ReadTheRootsEndAndWhatFollowsAsOneReading)
{
    const std::string body = kRootStart + paragraphs(4) + kRootEnd;
    // The fourth text closes w:body at once, so its paragraphs are children of the root. The last
    // two have no element below the root, and <root/> has just 7 bytes, fewer than most of the
    // thread counts tried.
    const std::vector<std::string> texts = {
        body + "\n<!-- after -->\n",
        body + "<w:p>garbage</w:p><another/>",
        body + "<unclosed",
        "<w:document xmlns:w=\"" + std::string(kW) + "\"><w:body/>" + paragraphs(4) + "</w:document>",
        "<w:document xmlns:w=\"" + std::string(kW) + "\">only text, &amp; a reference</w:document>",
        "<root/>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        expect_as_one_reading(text);
    }
}

// Whatever a single reading refuses or reads through the repairing scan, so does a reading in
// stretches, with the same message.
TEST(ParseXmlStretches, FaultsAreThoseOfOneReading)
{
    std::string with_nul = kRootStart + paragraphs(4) + kRootEnd;
    // Overwriting the middle byte leaves paragraphs on both sides of the NUL, so stretches can
    // begin after the point where it stops a single reading.
    with_nul[with_nul.size() / 2] = '\0';
    // Some of these inputs are repaired and others refused. The test does not say which; it asks
    // only that the cuts change nothing about the outcome.
    const std::vector<std::string> texts = {
        with_nul,
        kRootStart + paragraphs(2) + "<w:p><w:r></w:p></w:r>" + paragraphs(2) + kRootEnd,
        kRootStart + paragraphs(2) + "<w:p>\xC3\x28</w:p>" + paragraphs(2) + kRootEnd,
        kRootStart + paragraphs(2) + "<w:p>a & b</w:p>" + paragraphs(2) + kRootEnd,
        kRootStart + paragraphs(2) + "<w:p <w:r/>" + paragraphs(2) + kRootEnd,
        kRootStart + paragraphs(2) + "<!DOCTYPE x>" + paragraphs(2) + kRootEnd,
        kRootStart + paragraphs(4),
        kRootStart + paragraphs(2) + "<w:p a=b/>" + paragraphs(2) + kRootEnd,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        expect_as_one_reading(text);
    }
}

TEST(ParseXmlStretches, HoldTheBoundsOfOneReading)
{
    auto nested = [](std::size_t depth) {
        std::string open;
        std::string close;
        for (std::size_t i = 0; i < depth; ++i) {
            open += "<e>";
            close += "</e>";
        }
        return open + close;
    };
    // The nested elements stand inside w:document and w:body, so a depth of kMaxXmlNesting - 2
    // makes kMaxXmlNesting open levels in all. The four depths therefore lie on both sides of the
    // bound.
    for (std::size_t depth : {kMaxXmlNesting - 3, kMaxXmlNesting - 2, kMaxXmlNesting - 1, kMaxXmlNesting}) {
        SCOPED_TRACE(depth);
        expect_as_one_reading(kRootStart + paragraphs(2) + nested(depth) + paragraphs(2) + kRootEnd);
    }
    const std::string text = kRootStart + paragraphs(6) + kRootEnd;
    // Taking the count from a real reading keeps the bounds below right when paragraphs changes.
    // Six paragraphs of seven elements, the root and w:body make 44, so the bounds are 45, 44, 43
    // and 22.
    const std::size_t elements = read(text, 1).report.elements;
    for (std::size_t bound : {elements + 1, elements, elements - 1, elements / 2}) {
        SCOPED_TRACE(bound);
        expect_as_one_reading(text, bound);
    }
}

}
}
