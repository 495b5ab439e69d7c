/*
 * Pins the exact bytes that the escaping function returns and that the tag helpers append, one
 * after another, to a single shared string.
 */
#include "xml/xml_write.h"

#include <gtest/gtest.h>

namespace calvera::xml {
namespace {

TEST(XmlEscape, EscapesMarkupAndDropsWhatXmlCannotCarry)
{
    struct Case {
        std::string_view text;
        std::string_view escaped;
    };
    // The literals are split after \x01 and \xBF because a hex escape would swallow the b or c
    // that follows. U+FFFF and U+FFFE vanish, while a stray 0xFF byte turns into U+FFFD.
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
    // Empty text still gives a start and an end tag, unlike xml_empty_tag.
    xml_text_element(out, "w:t", {}, "");
    xml_text_element(out, "w:t", {{"xml:space", "preserve"}}, " a<b ");
    xml_end_tag(out, "w:p");
    EXPECT_EQ(out,
              "<w:p w:rsidR=\"00A1\" x=\"a&quot;b\"><w:sz w:val=\"24\"/><w:br/><w:t></w:t>"
              "<w:t xml:space=\"preserve\"> a&lt;b </w:t></w:p>");
}

}
}
