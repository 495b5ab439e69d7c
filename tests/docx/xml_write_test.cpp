/*
 * Checks the functions that build markup by appending to a caller's string, and the escaping
 * applied to attribute values and text. Output is compared byte for byte, and the root's
 * attributes are also parsed back, which ties what is written to the prefixes the reader gives.
 */
#include "docx/xml_write.h"

#include "docx/xml_parse.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

TEST(XmlEscape, EscapesMarkupAndDropsWhatXmlCannotCarry)
{
    struct Case {
        std::string_view text;
        std::string_view escaped;
    };
    // Tab and line breaks become character references because a parser would turn literal ones in
    // an attribute into spaces. U+0001, U+FFFE and U+FFFF vanish, a stray 0xFF byte becomes
    // U+FFFD, and a genuine U+FFFD stays.
    const Case cases[] = {
        {"\t\n\r\"&'<>", "&#9;&#10;&#13;&quot;&amp;&apos;&lt;&gt;"},
        {"a\x01" "b\xEF\xBF\xBF" "c\xEF\xBF\xBE", "abc"},
        {"\xF0\x9F\x98\x80 \xD8\xB3", "\xF0\x9F\x98\x80 \xD8\xB3"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"bad\xFF", "bad\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xml_escape(c.text), c.escaped);
    }
}

TEST(XmlWriter, AppendsTagsAndElements)
{
    std::string out;
    xml_start_tag(out, "w:p", {{"w:rsidR", "00A1"}, {"x", "a\"b"}});
    xml_val_element(out, "w:sz", "24");
    xml_empty_tag(out, "w:br");
    // Empty text still gives a start and an end tag, unlike xml_empty_tag, which writes the short
    // form.
    xml_text_element(out, "w:t", {}, "");
    xml_text_element(out, "w:t", {{"xml:space", "preserve"}}, " a<b ");
    xml_end_tag(out, "w:p");
    EXPECT_EQ(out,
              "<w:p w:rsidR=\"00A1\" x=\"a&quot;b\"><w:sz w:val=\"24\"/><w:br/><w:t></w:t>"
              "<w:t xml:space=\"preserve\"> a&lt;b </w:t></w:p>");
}

TEST(RootNamespaceAttrs, DeclaresTheMainTableThenIgnorable)
{
    auto attrs = root_namespace_attrs();
    // Checked first because attrs[29] is read below.
    ASSERT_EQ(attrs.size(), 30u);
    EXPECT_EQ(attrs[0].first, "xmlns:w");
    EXPECT_EQ(attrs[0].second, "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    EXPECT_EQ(attrs[28].first, "xmlns:cx8");
    EXPECT_EQ(attrs[29].first, "mc:Ignorable");
    EXPECT_EQ(attrs[29].second, "w14 w15 wp14");

    // A root written with them parses back under the canonical prefixes.
    std::string xml;
    xml_start_tag(xml, "w:document", attrs);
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
    EXPECT_EQ(settings.substr(range->begin, range->end - range->begin),
              "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/>");
    // Each input lacks one thing the search needs: the attribute, the "<" before it, or the ">"
    // after it.
    EXPECT_EQ(find_compat_mode_tag("<w:compat/>"), std::nullopt);
    EXPECT_EQ(find_compat_mode_tag("w:name=\"compatibilityMode\"/>"), std::nullopt);
    EXPECT_EQ(find_compat_mode_tag("<x w:name=\"compatibilityMode\""), std::nullopt);
}

}
}
