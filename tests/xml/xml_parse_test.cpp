/*
 * Checks what parse_xml makes of whole inputs: the names, attributes, text and shape of the tree,
 * the faults it repairs, and those it refuses with their exact message. Most tests go through
 * parse, which supplies the namespace tables, or parse_ok, which also expects success; tests that
 * need a ParseReport or an element bound of their own call parse_xml directly. Many keep their
 * cases as rows of a table read by one loop, so a new case is usually a new row.
 */
#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace calvera::xml {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A vocabulary of the kind a format gives the parser: two URIs under one prefix (a format's
// transitional and strict namespaces), and a namespace only requirement tokens are looked up in.
constexpr XmlNamespace kNames[] = {
    {"w", kW},
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"mc", kMc},
    {"wps", kWps},
};
constexpr XmlNamespace kRequirementOnly[] = {{"a14", "http://schemas.microsoft.com/office/drawing/2010/main"}};

Result<XmlNode> parse(std::span<const std::uint8_t> bytes, std::span<const XmlNamespace> extra = {})
{
    // extra stands before kNames, so a caller's entries are searched first. It is not part of the
    // tables for requirement tokens.
    const std::span<const XmlNamespace> names[] = {extra, kNames};
    const std::span<const XmlNamespace> requirements[] = {kNames, kRequirementOnly};
    return parse_xml(bytes, NamespaceTables{names, requirements});
}

Result<XmlNode> parse(std::string_view text, std::span<const XmlNamespace> extra = {})
{
    // The view carries its length, so a NUL inside the text reaches the parser. A plain literal
    // would end at that NUL; such inputs have to come as a std::string built with an explicit
    // length.
    return parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), extra);
}

// A failed parse marks the test as failed but returns an empty node, and the caller runs on. A
// caller must therefore check the number of children before it indexes them.
XmlNode parse_ok(std::string_view text, std::span<const XmlNamespace> extra = {})
{
    auto parsed = parse(text, extra);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
    return parsed ? *parsed : XmlNode{};
}

// nested(2, "x") gives <e><e>x</e></e>.
std::string nested(std::size_t open, std::string_view innermost = "")
{
    std::string s;
    for (std::size_t i = 0; i < open; ++i)
        s += "<e>";
    s += innermost;
    for (std::size_t i = 0; i < open; ++i)
        s += "</e>";
    return s;
}

TEST(ParseXml, GivesElementNamesTheirCanonicalPrefix)
{
    const std::string w(kW);
    struct Case {
        std::string xml;
        std::string_view name;
    };
    // The URI decides the prefix, not the prefix written: both URIs listed under w give w. A
    // declared URI that is in no table gives ?, while a prefix that was never declared is dropped,
    // so <x:foo/> becomes foo.
    const Case cases[] = {
        {"<x:document xmlns:x=\"" + w + "\"/>", "w:document"},
        {"<document xmlns=\"" + w + "\"/>", "w:document"},
        {"<q:document xmlns:q=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", "w:document"},
        {"<p:foo xmlns:p=\"http://example.com/unknown\"/>", "?:foo"},
        {"<x:foo/>", "foo"},
        {"<foo/>", "foo"},
        // A default namespace undone by an empty declaration leaves the name bare.
        {"<a xmlns=\"" + w + "\"><b xmlns=\"\"/></a>", "w:a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(parse_ok(c.xml).name, c.name);
    }
    // Picks the row with the undone default namespace by its index, so a row added before it would
    // shift this one.
    auto undone = parse_ok(cases[6].xml);
    ASSERT_EQ(undone.children.size(), 1u);
    EXPECT_EQ(undone.children[0].element()->name, "b");
}

TEST(ParseXml, SearchesTheCallersNamespacesFirst)
{
    // This URI is not in kNames, so the prefix w can only come from extra.
    const XmlNamespace extra[] = {{"w", "http://schemas.microsoft.com/office/word/2003/wordml"}};
    auto root = parse_ok("<z:wordDocument xmlns:z=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>", extra);
    EXPECT_EQ(root.name, "w:wordDocument");
}

TEST(ParseXml, RewritesAttributeKeysAndDropsDeclarations)
{
    // Both q and the default namespace stand for kW here. q:val becomes w:val, but plain stays
    // bare, because a default namespace does not apply to attributes. x is undeclared and dropped,
    // xml keeps its prefix without a declaration, and the two xmlns entries do not appear among
    // the attributes.
    auto root = parse_ok("<q:p xmlns:q=\"" + std::string(kW) +
                         "\" xmlns=\"" + std::string(kW) + "\" q:val=\"1\" plain=\"2\" x:bar=\"3\" xml:space=\"preserve\"/>");
    const std::vector<XmlAttr> expected = {{"w:val", "1"}, {"plain", "2"}, {"bar", "3"}, {"xml:space", "preserve"}};
    EXPECT_EQ(root.attrs, expected);
}

TEST(ParseXml, KeepsUndeclaredPrefixesThatLeaveNoName)
{
    // An undeclared prefix is dropped only if a usable name is left. x: and q: would leave
    // nothing, and 1a and 2 begin with a digit, so these stay as written, while s:t becomes t.
    auto root = parse_ok("<x:><y:1a q:=\"1\" r:2=\"2\" s:t=\"3\"/></x:>");
    EXPECT_EQ(root.name, "x:");
    ASSERT_EQ(root.children.size(), 1u);
    const XmlNode& child = *root.children[0].element();
    EXPECT_EQ(child.name, "y:1a");
    const std::vector<XmlAttr> expected = {{"q:", "1"}, {"r:2", "2"}, {"t", "3"}};
    EXPECT_EQ(child.attrs, expected);
    // The tree writes back as XML that parses to the same tree.
    EXPECT_EQ(parse_ok(root.to_xml()), root);
}

// The same written name stands for different names as declarations come into and go out of scope;
// what one scope resolved must not leak into a sibling or an enclosing one.
TEST(ParseXml, ResolvesEachWrittenNameInItsOwnScope)
{
    const std::string w(kW);
    // p means kW at the root, an unknown namespace inside s and kWps inside u. The p:x after each
    // of them must read w:x again, and the bare x after t must not keep the default namespace that
    // t declared.
    auto root = parse_ok("<r xmlns:p=\"" + w + "\"><p:x p:v=\"1\"/>"
                         "<s xmlns:p=\"http://example.com/other\"><p:x p:v=\"2\"/></s>"
                         "<p:x p:v=\"3\"/>"
                         "<t xmlns=\"" + w + "\"><x/></t>"
                         "<x/>"
                         "<u xmlns:p=\"" + std::string(kWps) + "\"><p:x p:v=\"4\"/></u>"
                         "<p:x p:v=\"5\"/></r>");
    struct Expected {
        std::string_view name;
        std::string_view child;  // its one child element's name, if any
        std::vector<XmlAttr> attrs;  // of the element itself, or of its child
    };
    const Expected expected[] = {
        {"w:x", "", {{"w:v", "1"}}},
        {"s", "?:x", {{"?:v", "2"}}},
        {"w:x", "", {{"w:v", "3"}}},
        {"w:t", "w:x", {}},
        {"x", "", {}},
        {"u", "wps:x", {{"wps:v", "4"}}},
        {"w:x", "", {{"w:v", "5"}}},
    };
    ASSERT_EQ(root.children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const XmlNode& element = *root.children[i].element();
        EXPECT_EQ(element.name, expected[i].name);
        if (expected[i].child.empty()) {
            EXPECT_TRUE(element.children.empty());
            EXPECT_EQ(element.attrs, expected[i].attrs);
        } else {
            ASSERT_EQ(element.children.size(), 1u);
            const XmlNode& child = *element.children[0].element();
            EXPECT_EQ(child.name, expected[i].child);
            EXPECT_EQ(child.attrs, expected[i].attrs);
        }
    }
}

TEST(ParseXml, KeepsTheFirstOfRepeatedAttributes)
{
    // Twenty attributes share ten names: k0 to k9 come first with the values 0 to 9, then again
    // with 10 to 19. Ten are kept and ten are counted as repeats.
    std::string many = "<a";
    for (int i = 0; i < 20; ++i)
        many += " k" + std::to_string(i % 10) + "=\"" + std::to_string(i) + "\"";
    many += "/>";
    struct Case {
        std::string xml;
        std::vector<XmlAttr> attrs;
        std::size_t repeats;
        std::string first;
    };
    const std::string w = "xmlns:w=\"" + std::string(kW) + "\"";
    std::vector<XmlAttr> first_ten;
    for (int i = 0; i < 10; ++i)
        first_ten.emplace_back("k" + std::to_string(i), std::to_string(i));
    // repeats counts the attributes dropped, not the names concerned: three k in the first row
    // give 2. first holds the element and the attribute of the first repeat, as in "a k". Names
    // are compared after their prefixes are resolved, which is why w:val and q:val collide.
    const Case cases[] = {
        {"<a k=\"1\" k=\"2\" j=\"3\" k=\"4\"/>", {{"k", "1"}, {"j", "3"}}, 2, "a k"},
        // Two prefixes of one namespace name the same attribute.
        {"<w:a " + w + " xmlns:q=\"" + std::string(kW) + "\" w:val=\"1\" q:val=\"2\"/>", {{"w:val", "1"}}, 1,
         "w:a w:val"},
        // An undeclared prefix is dropped, which makes the name repeat.
        {"<a val=\"1\" x:val=\"2\"/>", {{"val", "1"}}, 1, "a val"},
        // Unknown namespaces may differ behind the one "?" prefix.
        {"<a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:v=\"1\" q:v=\"2\"/>", {{"?:v", "1"}, {"?:v", "2"}}, 0, ""},
        {many, first_ten, 10, "a k0"},
    };
    for (const auto& c : cases) {
        ParseReport report;
        const std::span<const XmlNamespace> names[] = {kNames};
        auto parsed = parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(c.xml.data()), c.xml.size()),
                                NamespaceTables{names, {}}, ParseOptions{}, report);
        ASSERT_TRUE(parsed.has_value()) << c.xml;
        EXPECT_EQ(parsed->attrs, c.attrs) << c.xml;
        EXPECT_EQ(report.repeated_attributes, c.repeats) << c.xml;
        EXPECT_EQ(report.first_repeated, c.first) << c.xml;
        // Names in no namespace write back as they parsed.
        if (c.repeats > 0 && parsed->name.find(':') == std::string::npos) {
            // to_xml writes no declarations, so a w: name would lose its prefix when parsed again;
            // the condition leaves such rows out.
            EXPECT_EQ(parse_ok(parsed->to_xml()), *parsed) << c.xml;
        }
    }
}

TEST(ParseXml, HoldsTheCallersElementBound)
{
    ParseReport report;
    const std::span<const XmlNamespace> names[] = {kNames};
    const std::string_view xml = "<r><a/><a/><a/></r>";
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    // The input has four elements, the root and three a. A bound of 3 refuses it and a bound of 4
    // takes it, so max_elements is the highest count allowed and the root is part of it.
    auto refused = parse_xml(bytes, NamespaceTables{names, {}}, ParseOptions{.max_elements = 3}, report);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "limit exceeded: too many XML elements");
    auto parsed = parse_xml(bytes, NamespaceTables{names, {}}, ParseOptions{.max_elements = 4}, report);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(report.elements, 4u);
}

TEST(ParseXml, NormalisesAttributeValues)
{
    struct Case {
        std::string_view raw;
        std::string_view value;
    };
    // White space written directly becomes a space, and \r\n becomes a single one, so
    // "a\tb\r\nc\rd" reads "a b c d". A newline given as &#10; is data and stays a newline.
    // References that cannot be resolved are kept as written, not refused.
    const Case cases[] = {
        {"a\nb", "a b"},
        {"a&#10;b", "a\nb"},
        {"a\tb\r\nc\rd", "a b c d"},
        {"&lt;&amp;&quot;&apos;&gt;&#x41;", "<&\"'>A"},
        {"x &foo; y", "x &foo; y"},   // unknown entity: kept as written
        {"x &amp y", "x &amp y"},     // no semicolon
        {"x &#0; y", "x &#0; y"},     // no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        auto root = parse_ok("<a v=\"" + std::string(c.raw) + "\"/>");
        EXPECT_EQ(root.attr("v"), c.value);
    }
}

TEST(ParseXml, RewritesChoiceRequirementsToCanonicalPrefixes)
{
    const std::string ns = "xmlns:mc=\"" + std::string(kMc) + "\" xmlns:s=\"" + std::string(kWps) +
                           "\" xmlns:e=\"http://schemas.microsoft.com/office/drawing/2010/main\"";
    // Sixty-five tokens, each of which alone would give wps; the whole value is nevertheless
    // answered with one ?.
    std::string many;
    for (int i = 0; i < 65; ++i)
        many += "s ";
    struct Case {
        std::string requires_value;
        std::string_view expected;
    };
    // Tokens are split at runs of white space and joined by a single space, so " s\t e " gives
    // "wps a14". a14 is found because kRequirementOnly is among the tables for requirements. An
    // undeclared prefix gives ?, and an empty value stays empty.
    const Case cases[] = {
        {"s", "wps"},
        {" s\t e ", "wps a14"},
        {"zz", "?"},
        {"", ""},
        {many, "?"},
        {std::string(129, 's'), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requires_value);
        auto root = parse_ok("<mc:AlternateContent " + ns + "><mc:Choice Requires=\"" + c.requires_value +
                             "\"/></mc:AlternateContent>");
        ASSERT_NE(root.child("mc:Choice"), nullptr);
        EXPECT_EQ(root.child("mc:Choice")->attr("Requires"), c.expected);
    }
    // Declarations on the mc:Choice element itself count.
    auto own = parse_ok("<mc:Choice xmlns:mc=\"" + std::string(kMc) + "\" xmlns:k=\"" + std::string(kWps) +
                        "\" Requires=\"k\"/>");
    EXPECT_EQ(own.attr("Requires"), "wps");
}

TEST(ParseXml, MergesTextReferencesAndCdataIntoOneChild)
{
    // In text, an unknown entity and a reference to no valid character (zero, a surrogate, a
    // number past the last code point) vanish without splitting the text. In an attribute value
    // they stay as written. CDATA content is taken literally, so <c> is text here and not an
    // element.
    auto root = parse_ok("<a>x&amp;y&#x41;&#66;&undeclared;z<![CDATA[<c>]]>&#0;&#xD800;&#99999999;.</a>");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(*root.children[0].text(), "x&yABz<c>.");

    // Texts a comment splits join as well, and an element after them keeps its place.
    auto split = parse_ok("<a>x<!--c-->y<![CDATA[z]]><b/>w</a>");
    ASSERT_EQ(split.children.size(), 3u);
    EXPECT_EQ(*split.children[0].text(), "xyz");
    EXPECT_EQ(split.children[1].element()->name, "b");
    EXPECT_EQ(*split.children[2].text(), "w");
}

TEST(ParseXml, KeepsTextExactlyAsWritten)
{
    // Text is not normalised as attribute values are: \r\n stays two characters. White space
    // between elements is kept as a text child of its own, so a has three children.
    auto root = parse_ok("<a>\n  <b> x\r\n</b>\t</a>");
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(*root.children[0].text(), "\n  ");
    EXPECT_EQ(root.children[1].element()->text(), " x\r\n");
    EXPECT_EQ(*root.children[2].text(), "\t");
}

TEST(ParseXml, ReadsUtf16AndByteOrderMarks)
{
    const std::string xml = "<a v=\"\xD8\xA8\">\xF0\x9F\x98\x80</a>";  // U+0628 and U+1F600
    auto expected = parse_ok(xml);
    // Writes the byte-order mark and then each 16-bit unit in the byte order asked for.
    auto to_utf16 = [](std::u16string_view units, bool little) {
        std::vector<std::uint8_t> bytes = little ? std::vector<std::uint8_t>{0xFF, 0xFE} : std::vector<std::uint8_t>{0xFE, 0xFF};
        for (char16_t u : units) {
            auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
            bytes.push_back(little ? lo : hi);
            bytes.push_back(little ? hi : lo);
        }
        return bytes;
    };
    // U+1F600 takes two units here, D83D and DE00, so the parser has to join a surrogate pair to
    // reach the same tree as the UTF-8 input.
    const std::u16string utf16 = u"<a v=\"\u0628\">\U0001F600</a>";
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        auto parsed = parse(to_utf16(utf16, little));
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        EXPECT_EQ(*parsed, expected);
    }
    // A UTF-8 byte-order mark is skipped and leaves no text in the tree.
    EXPECT_EQ(parse_ok("\xEF\xBB\xBF" + xml), expected);
}

TEST(ParseXml, HoldsTheNestingBound)
{
    // 256 open elements are allowed. A self-closed leaf inside the innermost does not count as a
    // further level, but a 257th element with its own start tag does.
    EXPECT_TRUE(parse(nested(256)).has_value());
    EXPECT_TRUE(parse(nested(256, "<leaf/>")).has_value());
    auto deep = parse(nested(257));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().kind(), ErrorKind::LimitExceeded);
    EXPECT_EQ(deep.error().message(), "limit exceeded: XML nesting too deep");
}

TEST(ParseXml, RefusesTooManyElementsBeforeBuildingThem)
{
    // Three bytes for <r>, four for each <a/> and four for </r> give the size. With the root this
    // makes kMaxXmlElements + 1 elements, just one too many.
    std::string xml(kMaxXmlElements * 4 + 7, '\0');
    xml.replace(0, 3, "<r>");
    for (std::size_t i = 0; i < kMaxXmlElements; ++i)
        std::memcpy(xml.data() + 3 + i * 4, "<a/>", 4);
    xml.replace(xml.size() - 4, 4, "</r>");
    auto parsed = parse(xml);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().message(), "limit exceeded: too many XML elements");

    // Also behind a construct the markup pass cannot follow to its end.
    xml.insert(0, "<!DOCTYPE r [>");
    auto hidden = parse(xml);
    // The bracket opened in the DOCTYPE is never closed, yet the answer must be the element bound
    // and not a fault of the declaration.
    ASSERT_FALSE(hidden.has_value());
    EXPECT_EQ(hidden.error().message(), "limit exceeded: too many XML elements");
}

TEST(ParseXml, ReadsNothingAfterTheRoot)
{
    // Reading stops where the root closes, so even <<<&> after it is no fault.
    const std::string_view cases[] = {
        "<a/><<<&>",
        "<a></a>junk</z>",
        "<a><b/></a><c>",
    };
    for (auto xml : cases) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(parse_ok(xml).name, "a");
    }
}

TEST(ParseXml, ClosesTheInnermostElementWhateverTheEndTagSays)
{
    // </a> closes b, the innermost open element, and the end of the input then closes a.
    auto root = parse_ok("<a><b></a>");
    EXPECT_EQ(root.name, "a");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].element()->name, "b");
    EXPECT_TRUE(root.children[0].element()->children.empty());

    // </c d > closes b, </b  > closes c and </a> closes a, because the name in an end tag is not
    // compared. The tree is that of <a><b>x</b><c>y</c></a>, with b and c side by side.
    auto spaced = parse_ok("<a><b>x</c d ><c>y</b  ></a>");
    ASSERT_EQ(spaced.children.size(), 2u);
    EXPECT_EQ(spaced.children[1].element()->name, "c");
    EXPECT_EQ(spaced.all_text(), "xy");
}

TEST(ParseXml, SkipsFaultyAttributesAndKeepsTheRest)
{
    struct Case {
        std::string_view xml;
        std::vector<XmlAttr> attrs;
    };
    // An attribute without a quoted value or with a name that cannot start so is passed over, and
    // reading goes on with the next one. In <a b= c="1"> only b is lost. Attributes need no space
    // between them, and a / that is not followed by > does not end the tag.
    const Case cases[] = {
        {"<a b c=\"1\"/>", {{"c", "1"}}},
        {"<a b= c=\"1\">x</a>", {{"c", "1"}}},
        {"<a b=1 c='2'/>", {{"c", "2"}}},
        {"<a c=\"1\" b/>", {{"c", "1"}}},
        {"<a c=\"1\"d=\"2\"/>", {{"c", "1"}, {"d", "2"}}},
        {"<a c=\"1\" 9=\"2\" / e=\"3\"/>", {{"c", "1"}, {"e", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto root = parse_ok(c.xml);
        EXPECT_EQ(root.name, "a");
        EXPECT_EQ(root.attrs, c.attrs);
    }
}

TEST(ParseXml, ClosesElementsLeftOpenAtTheEnd)
{
    auto root = parse_ok("<a><b>text");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].element()->name, "b");
    EXPECT_EQ(root.children[0].element()->text(), "text");
}

TEST(ParseXml, DoesNotExpandDeclaredEntities)
{
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // Each entity refers ten times to the one before it, so expanding lol9 in full would give 10^9
    // copies of "lol".
    for (int i = 1; i <= 9; ++i) {
        xml += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            xml += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        xml += "\">";
    }
    xml += "]><lolz a=\"&lol9;\">&lol9;</lolz>";
    auto root = parse_ok(xml);
    EXPECT_EQ(root.name, "lolz");
    // The reference vanishes from the text, which leaves the root without children, while the
    // attribute keeps it as written.
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.attr("a"), "&lol9;");
}

TEST(ParseXml, RejectsMalformedInputWithItsReason)
{
    struct Case {
        std::string xml;
        std::string_view message;  // empty: only the kind is checked
    };
    // The index in a decoding message counts from the start of the text run it was found in, not
    // from the start of the input: in the fourth row the run after <b/> begins with "ab", so the
    // cut sequence is at index 2.
    const Case cases[] = {
        {"", "malformed XML: no root element"},
        {"<?xml version=\"1.0\"?><!-- only a comment -->", "malformed XML: no root element"},
        {"<a>\xFF</a>", "malformed XML: cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
        {"<a>ok<b/>ab\xE2\x82</a>", "malformed XML: cannot decode input using UTF-8: incomplete utf-8 byte sequence from index 2"},
        {"<a>x&y\xE2\x82;</a>", ""},
        {"<a>fish & chips</a>", "malformed XML: an ampersand in text does not begin a complete reference"},
        {"<a>&;</a>", "malformed XML: an ampersand in text does not begin a complete reference"},
        {"</a>", ""},
        {"<1a/>", ""},
        {"<a b=\"1/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto parsed = parse(c.xml);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().kind(), ErrorKind::Malformed);
        if (!c.message.empty()) {
            EXPECT_EQ(parsed.error().message(), c.message);
        }
    }
}

// Faults of the markup are reported with the offset of the byte where reading stopped; a fault at
// the end of the input is reported at its last byte. An embedded NUL ends the input.
TEST(ParseXml, ReportsMarkupFaultsAtTheirByte)
{
    struct Case {
        std::string xml;
        std::string_view message;
    };
    // Offsets count from 0. "<a><" ends where a byte should follow the <, so the fault is put at
    // the last byte, 3; in "<a>< b/></a>" that byte exists and is the space at 4. The rows with a
    // NUL give their length, since the literal alone would be cut at it.
    const Case cases[] = {
        {"<a><", "Could not determine tag type at byte 3"},
        {"<a>< b/></a>", "Could not determine tag type at byte 4"},
        {"<a></a", "Error parsing end element tag at byte 5"},
        {"</a>", "Start-end tags mismatch at byte 2"},
        {std::string("<a>x\0y</a>", 9), "Start-end tags mismatch at byte 4"},
        {std::string("<a\0/>", 5), "Error parsing start element tag at byte 2"},
        {"<a\"b/>", "Error parsing start element tag at byte 3"},
        {"<a b='1", "Error parsing element attribute at byte 6"},
        {std::string("<a b='\0'/>", 10), "Error parsing element attribute at byte 6"},
        {"<a><?1?></a>", "Error parsing document declaration/processing instruction at byte 5"},
        {"<a><?x", "Error parsing document declaration/processing instruction at byte 5"},
        {"<a><!- c --></a>", "Error parsing comment at byte 6"},
        {"<a><!-- x -", "Error parsing comment at byte 10"},
        {"<a><![CDAT[x]]></a>", "Error parsing CDATA section at byte 10"},
        {"<a><!DOCTYPE a></a>", "Error parsing document type declaration at byte 3"},
        {"<!DOCTYPE a [ 'x ]><a/>", "Error parsing document type declaration at byte 22"},
        {"<!x><a/>", "Could not determine tag type at byte 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto parsed = parse(c.xml);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().message(), "malformed XML: " + std::string(c.message));
    }
    // An end tag cut short at the very end closes what is open, as the input's end would; one
    // that names its element whole but lacks its '>' does not.
    struct Kept {
        std::string xml;
        std::string_view tree;
    };
    // A lone < or an unfinished end tag at the very end is dropped, and a NUL as the last byte
    // does no harm. The last row shows that a DOCTYPE is skipped as a whole: the declarations,
    // comment, instruction and nested ignored sections inside its brackets do not end it early.
    const Kept kept[] = {
        {"<a>x<", "<a>x</a>"},
        {"<a><b/></", "<a><b/></a>"},
        {"<a><b/></c", "<a><b/></a>"},
        {std::string("<a>x\0", 5), "<a>x</a>"},
        {"<!DOCTYPE a [<!ELEMENT a (b)> <!-- c --> <?p x?> <![IGNORE[ <![x]]> ]]> ]><a><?xml v?>y</a>", "<a>y</a>"},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(parse_ok(c.xml).to_xml(), c.tree);
    }
}

// A fault past a stretch of well-formed text (ASCII words, two-, three- and four-byte characters)
// is reported at its own index in the text, with the length the decoder gives it.
TEST(ParseXml, Utf8FaultsAfterWellFormedTextKeepTheirIndex)
{
    struct Case {
        std::string text;
        std::string_view reason;
    };
    // The index counts bytes of the text after <a>. In the first row ten digits and a two-byte
    // character put the FF at 12. A sequence that can no longer become valid counts as one invalid
    // byte, even a whole encoded surrogate, while one cut off by the end of the text is called
    // incomplete.
    const Case cases[] = {
        {"0123456789\xD8\xB9\xFF", "invalid utf-8 sequence of 1 bytes from index 12"},
        {"abcdefgh\xE2\x82\xAC\xED\xA0\x80x", "invalid utf-8 sequence of 1 bytes from index 11"},  // a surrogate
        {"abcdefghijk\xD9\x85\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 13"},    // overlong
        {"\xD8\xB9\xD8\xB9\xD8\xB9\xD8\xB9\xC3\x28", "invalid utf-8 sequence of 1 bytes from index 8"},
        {"abcdefgh\xF0\x9F\x98\x80\xD8", "incomplete utf-8 byte sequence from index 12"},
        {"abcdefghijklmnop\xE4\xB8", "incomplete utf-8 byte sequence from index 16"},
        {"abcdefghijklmno\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 15"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse("<a>" + c.text + "</a>");
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().message(), "malformed XML: cannot decode input using UTF-8: " + std::string(c.reason));
    }
    // The same stretches with nothing wrong after them parse to their text.
    for (std::string text : {"0123456789\xD8\xB9", "abcdefgh\xE2\x82\xAC\xEF\xBF\xBCx", "abcdefgh\xF0\x9F\x98\x80"}) {
        auto root = parse_ok("<a>" + text + "</a>");
        ASSERT_EQ(root.children.size(), 1u);
        EXPECT_EQ(*root.children[0].text(), text);
    }
}

// Input handed over as a shared handle parses to the same tree, or the same error, as a view of it:
// plain, with a byte-order mark, UTF-16, repaired, cut short and malformed. The handle is let go
// inside the parse, so anything read from it afterwards would be read from freed memory.
TEST(ParseXml, InputHandedOverParsesAsAView)
{
    // The third input is <a/> in little-endian UTF-16: a mark of two bytes and four units of two,
    // hence the length of 10.
    const std::vector<std::string> inputs = {
        "<w:p xmlns:w=\"" + std::string(kW) + "\"><w:r><w:t>a &amp; b</w:t></w:r></w:p>",
        "\xEF\xBB\xBF<a v=\"1\">x</a>",
        std::string("\xFF\xFE<\0a\0/\0>\0", 10),
        "<a><b>x</c d ><c>y</b  ></a>",
        "<a>x<!--c-->y<![CDATA[z]]><b/>w</a>",
        "<a b=\"1\" b=\"2\"><c>",
        "<a>&bogus;</a>",
        "<a><b></a></b></a>trailing",
        "not xml",
        "",
    };
    const std::span<const XmlNamespace> names[] = {kNames};
    const NamespaceTables tables{names, {}};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::vector<std::uint8_t> bytes(input.begin(), input.end());
        ParseReport view_report;
        const auto from_view = parse_xml(bytes, tables, ParseOptions{}, view_report);
        ParseReport handed_report;
        const auto handed = parse_xml(base::make_bytes(bytes), tables, ParseOptions{}, handed_report);
        // Stops the test on a mismatch, because the branch below is chosen by from_view alone and
        // then reads the same side of handed.
        ASSERT_EQ(handed.has_value(), from_view.has_value());
        if (from_view) {
            EXPECT_EQ(*handed, *from_view);
        } else {
            EXPECT_EQ(handed.error().message(), from_view.error().message());
        }
        EXPECT_EQ(handed_report.elements, view_report.elements);
        EXPECT_EQ(handed_report.repeated_attributes, view_report.repeated_attributes);
    }
    ParseReport report;
    EXPECT_FALSE(parse_xml(base::Bytes(), tables, ParseOptions{}, report)) << "no input is no root element";
}

}
}
