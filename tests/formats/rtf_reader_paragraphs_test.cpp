/*
 * Checks how the RTF reader turns control words into character styles, paragraph properties, text
 * direction and lists. Each case is a short body, often put behind a shared header of font,
 * colour, style or list tables, because the words in the body refer to those tables by number.
 * After parsing, the tests compare the first paragraph or its spans with the expected values. Many
 * cases use a number that is out of range or missing from its table, to fix what the reader falls
 * back to.
 */
#include "formats/rtf/rtf_reader.h"

#include "rtf_reader_fixtures.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_reader_fixtures;

TEST(rtf_reader, character_formatting_words)
{
    struct Case {
        std::string_view rtf;
        std::optional<float> size;
        bool code = false;
        std::optional<std::string> font;
        std::optional<doc::Rgb> color;
    };
    const std::string_view fonts = "{\\fonttbl{\\f0 Arial;}{\\f2 Courier New;}}";
    const std::string_view colors = "{\\colortbl;\\red255\\green0\\blue0;\\blue255;}";
    // Font sizes are in half points: 7 gives 3.5, 5000 would be 2500 and is capped at 1638, and 0
    // sets none. Courier New turns on the code style instead of naming a font. The empty first
    // entry of the colour table is number 0 and gives no colour; a component left out counts as 0;
    // numbers missing from a table are ignored.
    const Case cases[] = {
        {"\\fs0 x", std::nullopt},
        {"\\fs5000 x", 1638.0f},
        {"\\fs7 x", 3.5f},
        {"\\f2 x", std::nullopt, true, std::nullopt},
        {"\\f0 x", std::nullopt, false, "Arial"},
        {"\\f9 x", std::nullopt, false, std::nullopt},
        {"\\cf1 x", std::nullopt, false, std::nullopt, doc::Rgb{255, 0, 0}},
        {"\\cf2 x", std::nullopt, false, std::nullopt, doc::Rgb{0, 0, 255}},
        {"\\cf3 x", std::nullopt, false, std::nullopt, std::nullopt},
        {"\\cf0 x", std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const std::string rtf = "{\\rtf1" + std::string(fonts) + std::string(colors) + std::string(c.rtf) + "}";
        const auto s = spans(first_para(parse(rtf)));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].style.size, c.size);
        EXPECT_EQ(s[0].style.code, c.code);
        // Copied into a standard string first, so that an unset font and a set one compare with
        // the expected optional.
        EXPECT_EQ(s[0].style.font ? std::optional<std::string>(std::string(*s[0].style.font)) : std::nullopt, c.font);
        EXPECT_EQ(s[0].style.color, c.color);
    }
    const auto hidden = parse("{\\rtf1 a{\\v hidden}b}");
    EXPECT_EQ(paragraph_texts(hidden), std::vector<std::string>{"ab"});
}

TEST(rtf_reader, paragraph_kinds_spacing_and_borders)
{
    const std::string_view sheet =
        "{\\stylesheet{\\s0 Normal;}{\\s1 heading 2;}{\\s2 heading 9;}{\\s3 Heading 0;}{\\s4 Headings;}{\\s5 "
        "Title;}{\\s6 Quote;}{\\s7 Code;}{\\*\\cs10 Default Paragraph Font;}}";
    struct Case {
        std::string_view body;
        flow::ParaKind kind;
        std::uint8_t level = 0;
    };
    // Heading levels are held between 1 and 6, so "heading 9" becomes 6 and "Heading 0" becomes 1;
    // "Headings" is no heading at all. Outline levels count from 0, which makes 0 a level 1
    // heading, while 9 means body text. A bottom border makes a rule only if the paragraph is
    // empty.
    const Case cases[] = {
        {"\\s1\\b\\fs40 x\\par", flow::ParaKind::Heading, 2},
        {"\\s2 x\\par", flow::ParaKind::Heading, 6},
        {"\\s3 x\\par", flow::ParaKind::Heading, 1},
        {"\\s4 x\\par", flow::ParaKind::Normal},
        {"\\s5 x\\par", flow::ParaKind::Title},
        {"\\s6 x\\par", flow::ParaKind::Quote},
        {"\\s7 x\\par", flow::ParaKind::Code},
        {"\\outlinelevel0 x\\par", flow::ParaKind::Heading, 1},
        {"\\outlinelevel8 x\\par", flow::ParaKind::Heading, 6},
        {"\\outlinelevel9 x\\par", flow::ParaKind::Normal},
        {"{\\pard\\brdrb\\brdrs\\brdrw10\\par}", flow::ParaKind::Rule},
        {"{\\pard\\brdrb\\brdrs\\brdrw10 text\\par}", flow::ParaKind::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body));
        const auto parsed = parse("{\\rtf1" + std::string(sheet) + std::string(c.body) + "}");
        const FlowPara& para = first_para(parsed);
        EXPECT_EQ(para.kind, c.kind);
        EXPECT_EQ(para.heading_level, c.level);
    }
    // Held by value, since the parse result it comes from is gone at the end of the statement.
    const FlowPara heading = first_para(parse("{\\rtf1" + std::string(sheet) + "\\s1\\b\\fs40 x\\par}"));
    // The heading's own look on its runs is the document's: it is kept, not our heading style's.
    ASSERT_EQ(spans(heading).size(), 1u);
    EXPECT_TRUE(spans(heading)[0].style.bold);
    EXPECT_EQ(spans(heading)[0].style.size, 20.0F);

    const FlowPara rule = first_para(parse("{\\rtf1{\\pard\\brdrb\\brdrs\\brdrw10\\par}}"));
    ASSERT_TRUE(rule.borders);
    ASSERT_TRUE(rule.borders->bottom);
    EXPECT_EQ(rule.borders->bottom->style, doc::BorderStyle::Single);
    // Border widths are in twips: 10 / 20 = 0.5 points.
    EXPECT_EQ(rule.borders->bottom->width, 0.5f);

    struct Spacing {
        std::string_view body;
        doc::LineSpacing spacing;
    };
    // The sign and the multiple flag choose the rule: -360 is exactly 18 points, 360 with the flag
    // is 360 / 240 = 1.5 lines, and a plain 240 is at least 12 points.
    for (const auto& c : {Spacing{"\\sl-360 x", {doc::LineRule::Exactly, 18}},
                          Spacing{"\\sl360\\slmult1 x", {doc::LineRule::Multiple, 1.5f}},
                          Spacing{"\\sl240 x", {doc::LineRule::AtLeast, 12}}}) {
        SCOPED_TRACE(std::string(c.body));
        EXPECT_EQ(first_para(parse("{\\rtf1 " + std::string(c.body) + "\\par}")).line_spacing, c.spacing);
    }
    const FlowPara spaced = first_para(parse("{\\rtf1\\sb-200\\sa240\\li720\\fi-360\\qc\\pagebb x\\par}"));
    // Negative space before is raised to 0, whereas a negative first-line indent is kept as a
    // hanging indent.
    EXPECT_EQ(spaced.space_before, 0.0f);
    EXPECT_EQ(spaced.space_after, 12.0f);
    EXPECT_EQ(spaced.indent_left, 36.0f);
    EXPECT_EQ(spaced.indent_first, -18.0f);
    EXPECT_EQ(spaced.align, doc::ParaAlign::Center);
    EXPECT_TRUE(spaced.page_break_before);
}

TEST(rtf_reader, paragraph_and_row_direction)
{
    const auto parsed = parse("{\\rtf1\\rtlpar a\\par b\\par\\pard c\\par\\ltrpar d\\par}");
    std::vector<std::optional<bool>> rtl;
    for (const auto& block : parsed.flow.blocks)
        rtl.push_back(block.para()->rtl);
    // The direction carries over to the next paragraph until \pard clears it. Left to right set
    // outright is false, not unset.
    EXPECT_EQ(rtl, (std::vector<std::optional<bool>>{true, true, std::nullopt, false}));

    const auto table = parse("{\\rtf1\\trowd\\rtlrow\\cellx2000\\intbl a\\cell\\row\\pard after\\par}");
    ASSERT_NE(first_table(table), nullptr);
    // The row's direction word is seen on the table as a whole.
    EXPECT_TRUE(first_table(table)->rtl);
}

TEST(rtf_reader, lists_come_from_overrides)
{
    // Two steps lead to a list: \ls1 picks the override, whose list id 7 picks the list. Its level
    // 0 is numbered and its level 1 is a bullet.
    const std::string head =
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc23}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}";
    struct Case {
        std::string_view body;
        flow::ListKind kind;
        std::uint8_t level;
    };
    // Level 5 is beyond the two levels defined and \ls9 has no override; both come out as bullets,
    // and the level asked for is kept. Without \ls the paragraph is in no list.
    for (const auto& c : {Case{"\\ls1\\ilvl1 x", flow::ListKind::Bullet, 1}, Case{"\\ls1\\ilvl0 x", flow::ListKind::Ordered, 0},
                          Case{"\\ls1\\ilvl5 x", flow::ListKind::Bullet, 5}, Case{"\\ls9 x", flow::ListKind::Bullet, 0},
                          Case{"x", flow::ListKind::None, 0}}) {
        SCOPED_TRACE(std::string(c.body));
        const FlowPara para = first_para(parse(head + std::string(c.body) + "\\par}"));
        EXPECT_EQ(para.list, c.kind);
        EXPECT_EQ(para.list_level, c.level);
    }
}

}
}
