/*
 * Checks that markup is read into a tree whose names carry fixed prefixes, whatever prefixes the
 * source declares. Each test passes literal text to parse_xml or a namespace helper and compares
 * the names, attributes or errors that come back, so no state passes from one test to the next.
 * The last two tests go further: one writes a root with the standard declarations and parses it
 * again, the other looks for a tag in raw text without parsing it.
 */
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

TEST(ParseOoxml, NamesStrictAndTransitionalPartsAlikeAndSearchesTheCallersFirst)
{
    struct Case {
        std::string xml;
        std::string_view name;
    };
    // The URI decides the name, not the source's prefix: x bound to the main namespace and q bound
    // to its purl.oclc.org counterpart both give w:document. A URI that is in no table gives the
    // prefix "?".
    const Case cases[] = {
        {"<x:document xmlns:x=\"" + std::string(kW) + "\"/>", "w:document"},
        {"<q:document xmlns:q=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", "w:document"},
        {"<m:oMath xmlns:m=\"http://purl.oclc.org/ooxml/officeDocument/math\"/>", "m:oMath"},
        {"<p:foo xmlns:p=\"http://example.com/unknown\"/>", "?:foo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto parsed = parse_xml(c.xml);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        EXPECT_EQ(parsed->name, c.name);
    }
    // The caller's pair binds w to the 2003 URI, so z:wordDocument comes back as w:wordDocument
    // although w also stands for the main namespace.
    const XmlNamespace extra[] = {{"w", "http://schemas.microsoft.com/office/word/2003/wordml"}};
    auto word2003 = parse_xml("<z:wordDocument xmlns:z=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>", extra);
    ASSERT_TRUE(word2003.has_value());
    EXPECT_EQ(word2003->name, "w:wordDocument");
}

TEST(ParseOoxml, RequirementsNameTheExtensionNamespaces)
{
    auto parsed = parse_xml("<mc:Choice xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                            " xmlns:k=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\" Requires=\"k\"/>");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    // The value of Requires is itself a prefix and means something only through the declarations
    // in scope, so the parser has to rewrite k in the value as well as in names.
    EXPECT_EQ(parsed->attr("Requires"), "w16cex");
}

TEST(ParseOoxml, KeepsTheParsersErrorAsTheCause)
{
    // None of the 257 elements is closed, yet the expected error is the nesting limit and not
    // malformed input, so the limit must be hit on the way down, before the missing end tags
    // matter.
    std::string deep;
    for (int i = 0; i < 257; ++i)
        deep += "<e>";
    struct Case {
        std::string xml;
        DocxErrorKind kind;
        xml::ErrorKind cause;
        std::string_view message;
    };
    const Case cases[] = {
        {"", DocxErrorKind::Xml, xml::ErrorKind::Malformed, "malformed XML: no root element"},
        {deep, DocxErrorKind::LimitExceeded, xml::ErrorKind::LimitExceeded, "limit exceeded: XML nesting too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto parsed = parse_xml(c.xml);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().kind(), c.kind);
        EXPECT_EQ(parsed.error().message(), c.message);
        // The cause is optional, so its presence is asserted before it is dereferenced below.
        ASSERT_TRUE(parsed.error().xml_cause().has_value());
        EXPECT_EQ(parsed.error().xml_cause()->kind(), c.cause);
        EXPECT_EQ(parsed.error().xml_cause()->message(), c.message);
    }
}

TEST(PrefixForNamespace, KnowsTheTablesAndTheRequirementNamespaces)
{
    struct Case {
        std::string_view uri;
        std::string_view prefix;
    };
    const Case cases[] = {
        {kW, "w"},
        {"http://schemas.microsoft.com/office/drawing/2016/5/14/chartex", "cx8"},
        {"http://www.w3.org/XML/1998/namespace", "xml"},
        {"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
        {"http://schemas.microsoft.com/office/word/2018/wordml/cex", "w16cex"},
        {"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash", "w16sdtdh"},
        {"http://example.com/", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(prefix_for_namespace(c.uri), c.prefix);
    }
}

TEST(RootNamespaceAttrs, DeclaresTheMainTableThenIgnorable)
{
    auto attrs = root_namespace_attrs();
    // Thirty entries put the last one at index 29, after the xmlns declaration at 28. The
    // assertion stops the test before a shorter list could be indexed out of range.
    ASSERT_EQ(attrs.size(), 30u);
    EXPECT_EQ(attrs[0].first, "xmlns:w");
    EXPECT_EQ(attrs[0].second, "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    EXPECT_EQ(attrs[28].first, "xmlns:cx8");
    EXPECT_EQ(attrs[29].first, "mc:Ignorable");
    EXPECT_EQ(attrs[29].second, "w14 w15 wp14");

    // A root written with them parses back under the canonical prefixes.
    std::string xml;
    xml_start_tag(xml, "w:document", attrs);
    // Nothing but the root's attributes can bind wps, so finding the child under this name after
    // parsing shows that the list declares it.
    xml_empty_tag(xml, "wps:wsp");
    xml_end_tag(xml, "w:document");
    auto parsed = parse_xml(xml);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->name, "w:document");
    EXPECT_NE(parsed->child("wps:wsp"), nullptr);
    EXPECT_EQ(parsed->attr("mc:Ignorable"), "w14 w15 wp14");
}

TEST(FindCompatModeTag, FindsTheWholeTag)
{
    const std::string_view settings =
        "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/></w:compat>";
    auto range = find_compat_mode_tag(settings);
    ASSERT_TRUE(range.has_value());
    // The range is half open: end lies just past the closing "/>", so end - begin is the length of
    // the tag.
    EXPECT_EQ(settings.substr(range->begin, range->end - range->begin),
              "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/>");
    // No range comes back when the attribute is absent, when no "<" opens a tag before it, or when
    // the tag is never closed.
    EXPECT_EQ(find_compat_mode_tag("<w:compat/>"), std::nullopt);
    EXPECT_EQ(find_compat_mode_tag("w:name=\"compatibilityMode\"/>"), std::nullopt);
    EXPECT_EQ(find_compat_mode_tag("<x w:name=\"compatibilityMode\""), std::nullopt);
}

}
}
