/*
 * Checks the writer's smaller rules: how text is escaped, what stands in the document's frame, how
 * the font, colour and author tables hand out indexes, and how list paragraphs are grouped into
 * definitions. Escaping and registries are called directly, and the rest is searched for in
 * written RTF.
 */
#include "formats/rtf/rtf_writer.h"

#include "rtf_writer_fixtures.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_writer_fixtures;

TEST(rtf_writer, escaping)
{
    struct Case {
        std::string_view text;
        std::string_view rtf;
    };
    const Case cases[] = {
        {"a\tb\nc\fd", "a\\tab b\\line c\\page d"},
        {"\\{}", "\\\\\\{\\}"},
        {"\u00A0\u00AD\u2011", "\\~\\-\\_"},
        {"é", "\\u233?"},
        {"\U0001F600", "\\u-10179?\\u-8704?"},
        {"ا", "\\u1575?"},
        {"a\rb\x7f" "c\x01", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(rtf_escape(c.text), c.rtf);
    }
}

TEST(rtf_writer, frame_and_registries)
{
    // No blocks still gives one empty paragraph.
    EXPECT_EQ(body_of({}), "\\pard\\plain \\par\n");

    const std::string plain = document_rtf({FlowBlock(para_of("x"))});
    EXPECT_TRUE(plain.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "));
    // The optional tables are left out when the document has no lists and no revisions.
    EXPECT_FALSE(contains(plain, "{\\*\\listtable"));
    EXPECT_FALSE(contains(plain, "{\\*\\listoverridetable"));
    EXPECT_FALSE(contains(plain, "{\\*\\revtbl"));
    EXPECT_TRUE(contains(plain, "{\\*\\generator Norvel Calvera;}"));
    EXPECT_TRUE(contains(plain, "\\paperw12240\\paperh15840\\margl1440"));
    EXPECT_TRUE(plain.ends_with("}\n"));
    // Whatever isn't ASCII has to be escaped, so the output doesn't depend on a code page.
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));

    RtfWriter writer;
    EXPECT_EQ(rtf_font_index(writer, "Arial"), 0u);
    // Fonts are looked up without regard to case, and the first spelling is the one kept.
    EXPECT_EQ(rtf_font_index(writer, "ARIAL"), 0u);
    EXPECT_EQ(rtf_font_index(writer, "Times"), 1u);
    EXPECT_EQ(writer.fonts[0], "Arial");
    // Colours count from 1, because index 0 is the automatic colour in RTF; fonts count from 0.
    EXPECT_EQ(rtf_color_index(writer, {1, 2, 3}), 1u);
    EXPECT_EQ(rtf_color_index(writer, {4, 5, 6}), 2u);
    EXPECT_EQ(rtf_color_index(writer, {1, 2, 3}), 1u);
    // A blank author gets index 0, and the first named one gets 1 after trimming. Asking again
    // gives the same index.
    EXPECT_EQ(rtf_author_index(writer, "  "), 0u);
    ASSERT_TRUE(writer.authors);
    EXPECT_EQ(rtf_author_index(writer, " Ann "), 1u);
    EXPECT_EQ(rtf_author_index(writer, "Ann"), 1u);

    SpanStyle anonymous;
    anonymous.ins = flow::FlowRevision{"", "2024-03-05T09:07:00Z", std::nullopt};
    SpanStyle semicolon;
    // A semicolon ends an entry in the revision table, so one inside a name is written as a comma.
    // The empty author appears as Unknown. This revision has no date either, so its text follows
    // \revauthdel1 directly.
    semicolon.del = flow::FlowRevision{"Doe; J.", "", std::nullopt};
    const std::string revised = document_rtf({FlowBlock(para_of("new", anonymous)), FlowBlock(para_of("old", semicolon))});
    EXPECT_TRUE(contains(revised, "{\\*\\revtbl {Unknown;}{Doe, J.;}}"));
    EXPECT_TRUE(contains(revised, "\\revised\\revauth0\\revdttm"));
    EXPECT_TRUE(contains(revised, "\\deleted\\revauthdel1 old"));
}

TEST(rtf_writer, lists_get_their_own_definitions)
{
    RtfWriter writer;
    // Items a and b differ only in level and share a list. The paragraph between ends it, so c
    // starts a second list, and the change to ordered makes d start a third, which e joins.
    const std::string body = body_of({FlowBlock(list_item("a", ListKind::Bullet, 0)),
                                      FlowBlock(list_item("b", ListKind::Bullet, 1)),
                                      FlowBlock(para_of("between")),
                                      FlowBlock(list_item("c", ListKind::Bullet, 0)),
                                      FlowBlock(list_item("d", ListKind::Ordered, 0)),
                                      FlowBlock(list_item("e", ListKind::Ordered, 1))},
                                     &writer);
    ASSERT_EQ(writer.lists.size(), 3u);
    // The indent grows by 720 twips a level: \li720 at level 0 and \li1440 at level 1. \listtext
    // carries the marker as plain text for readers that ignore lists.
    EXPECT_TRUE(contains(body, "\\ls1\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain \\u8226?\\tab} a"));
    EXPECT_TRUE(contains(body, "\\ls1\\ilvl1\\fi-360\\li1440"));
    EXPECT_TRUE(contains(body, "\\ls2\\ilvl0"));
    EXPECT_TRUE(contains(body, "\\ls3\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain 1.\\tab} d"));
    EXPECT_EQ(writer.lists[2][0], 1);
}

}
}
