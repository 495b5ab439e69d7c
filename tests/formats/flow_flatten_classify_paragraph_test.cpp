/*
 * Checks how a paragraph is sorted into a kind and a list, how list marker text is counted, and
 * that a built document flattens back to the same kinds. The classification cases are judged
 * against one document, which supplies the styles and lists while the paragraphs are passed in
 * separately. The marker checks first share one state, so their order matters, then preset the
 * counters to reach the far ends of the number formats. The last test joins the builder and the
 * flattener, so a failure there can come from either side.
 */
#include "flow_flatten_fixtures.h"

#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ClassifyParagraph, KindsAndLists)
{
    // The body stays empty because classify_paragraph takes the paragraph as an argument and needs
    // the document only to look up styles and numbering.
    auto document = document_of({});
    auto& sheet = document.styles.make_mut();
    doc::Style deep_outline;
    deep_outline.id = "Deep";
    deep_outline.name = "Deep";
    // The level is set on the style alone, so the case passes only if the outline level is
    // resolved through the style; 7 would make heading 8 and is held at 6.
    deep_outline.para.outlineLevel = 7;
    doc::upsert_style(sheet, deep_outline);
    // A bottom border makes a rule only when the paragraph shows no text: a space and a bookmark's
    // object character still count as blank, while "x" with the same border stays a normal
    // paragraph.
    doc::ParaProps ruled;
    doc::Borders bottom;
    bottom.bottom = doc::Border{doc::BorderStyle::Single, 1, {}, 0};
    ruled.borders = bottom;
    // Outline levels count from 0 and heading levels from 1, so 0 gives heading 1 and 4 gives
    // heading 5; 8 is held at 6, and 9 means body text.
    doc::ParaProps outline0;
    outline0.outlineLevel = 0;
    doc::ParaProps outline4;
    outline4.outlineLevel = 4;
    doc::ParaProps outline8;
    outline8.outlineLevel = 8;
    doc::ParaProps outline9;
    outline9.outlineLevel = 9;

    // An expected value of {} is a normal paragraph outside a list; the fields run kind, heading
    // level, list kind, list level.
    struct Case {
        std::string_view name;
        doc::Paragraph paragraph;
        ParagraphClass expected;
    };
    // The fixtures define lists 1 and 2 with levels 0 to 8, so list 9 and level 12 point at
    // nothing and the paragraph counts as no list item.
    Case cases[] = {
        {"normal", make_para({{"x"}}), {}},
        {"heading style", make_para({{"x"}}, {}, styled("Heading2")), {ParaKind::Heading, 2}},
        {"outline 0", make_para({{"x"}}, {}, outline0), {ParaKind::Heading, 1}},
        {"outline 4", make_para({{"x"}}, {}, outline4), {ParaKind::Heading, 5}},
        {"outline 8", make_para({{"x"}}, {}, outline8), {ParaKind::Heading, 6}},
        {"outline 7 from a style", make_para({{"x"}}, {}, styled("Deep")), {ParaKind::Heading, 6}},
        {"outline 9 is body text", make_para({{"x"}}, {}, outline9), {}},
        {"toc heading is body text", make_para({{"x"}}, {}, styled("TOCHeading")), {}},
        {"title", make_para({{"x"}}, {}, styled("Title")), {ParaKind::Title}},
        {"quote", make_para({{"x"}}, {}, styled("Quote")), {ParaKind::Quote}},
        {"intense quote", make_para({{"x"}}, {}, styled("IntenseQuote")), {ParaKind::Quote}},
        {"code by style name", make_para({{"x"}}, {}, styled("MyListing")), {ParaKind::Code}},
        {"code by a missing style id", make_para({{"x"}}, {}, styled("SourceCode")), {ParaKind::Code}},
        {"rule", make_para({{" " + std::string(kObj)}}, {IO{IO::BookmarkStart{"b"}}}, ruled), {ParaKind::Rule}},
        {"text is no rule", make_para({{"x"}}, {}, ruled), {}},
        {"numbered", make_para({{"x"}}, {}, listed(1, 0)), {ParaKind::Normal, 0, ListKind::Ordered, 0}},
        {"bullet level", make_para({{"x"}}, {}, listed(1, 1)), {ParaKind::Normal, 0, ListKind::Bullet, 1}},
        {"format none counts as bullet", make_para({{"x"}}, {}, listed(1, 2)),
         {ParaKind::Normal, 0, ListKind::Bullet, 2}},
        {"override", make_para({{"x"}}, {}, listed(2, 0)), {ParaKind::Normal, 0, ListKind::Bullet, 0}},
        {"missing list", make_para({{"x"}}, {}, listed(9, 0)), {}},
        {"missing level", make_para({{"x"}}, {}, listed(1, 12)), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(classify_paragraph(document, c.paragraph), c.expected);
    }
}

TEST(ListMarkerText, CountsPerLevel)
{
    // Every call both returns a label and advances this state, so adding or moving a line changes
    // the labels expected after it.
    ListMarkerState state;
    const auto label = [&](ListKind kind, std::uint8_t level) { return list_marker_text(state, kind, level); };
    EXPECT_EQ(label(ListKind::Ordered, 0), "1.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "2.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "3.");
    EXPECT_EQ(label(ListKind::Ordered, 1), "a.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "4.");
    EXPECT_EQ(label(ListKind::Ordered, 1), "a.") << "the deeper counter was reset";
    // Number formats repeat every three levels: level 3 is written in decimals like level 0, with
    // letters at level 1 and roman numerals at level 2.
    EXPECT_EQ(label(ListKind::Ordered, 3), "1.");
    EXPECT_EQ(label(ListKind::Bullet, 0), "•");
    EXPECT_EQ(label(ListKind::Ordered, 0), "1.") << "a bullet restarted the level";
    EXPECT_EQ(label(ListKind::Bullet, 1), "◦");
    EXPECT_EQ(label(ListKind::Bullet, 2), "▪");
    EXPECT_EQ(label(ListKind::Bullet, 12), "•") << "12 mod 3 chooses, level 8 counts";

    // The counter holds the labels already given, so the text shows one more: 25 gives the 26th,
    // "z", and 26 gives "aa". Letters repeat instead of carrying, hence "zz" for the 52nd and
    // "aaa" for the 53rd. The largest counter stays at 4294967295 and does not wrap to 0.
    struct Case {
        std::uint32_t counter;
        std::uint8_t level;
        std::string_view text;
    };
    const Case cases[] = {
        {0, 1, "a."},          {25, 1, "z."},         {26, 1, "aa."},
        {51, 1, "zz."},        {52, 1, "aaa."},       {0, 2, "i."},
        {3, 2, "iv."},         {1998, 2, "mcmxcix."}, {0xFFFFFFFF, 0, "4294967295."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        ListMarkerState s;
        // The kind must be preset along with the counter, since a change of kind at a level
        // restarts its count.
        s.kinds[c.level] = ListKind::Ordered;
        s.counters[c.level] = c.counter;
        EXPECT_EQ(list_marker_text(s, ListKind::Ordered, c.level), c.text);
    }
    // The 1000th label would need 39 letters; the number is held at 780, which is 30 times 26 and
    // so thirty times "z".
    ListMarkerState letters;
    letters.kinds[1] = ListKind::Ordered;
    letters.counters[1] = 999;
    EXPECT_EQ(list_marker_text(letters, ListKind::Ordered, 1), std::string(30, 'z') + ".") << "780 at most";
    // Roman numerals stop at 50000, written as fifty times "m", so a large counter cannot make an
    // endless label.
    ListMarkerState big;
    big.kinds[2] = ListKind::Ordered;
    big.counters[2] = 60000;
    EXPECT_EQ(list_marker_text(big, ListKind::Ordered, 2), std::string(50, 'm') + ".");
}

TEST(ExportBlocks, RoundTripThroughTheBuilderKeepsTheShape)
{
    // Heading level 2 and list level 1 differ from the defaults, so a value lost on the way shows
    // up; the item also has no level 0 item before it.
    FlowDoc flow;
    FlowPara heading;
    heading.kind = ParaKind::Heading;
    heading.heading_level = 2;
    push_text_run(heading.inlines, "Head", SpanStyle{});
    FlowPara item;
    item.list = ListKind::Ordered;
    item.list_level = 1;
    push_text_run(item.inlines, "item", SpanStyle{});
    FlowPara quote;
    quote.kind = ParaKind::Quote;
    push_text_run(quote.inlines, "q", SpanStyle{});
    flow.blocks = {FlowBlock(heading), FlowBlock(item), FlowBlock(quote)};
    const auto back = export_blocks(blocks_to_document(flow, doc::SectionProps{}), Revisions::Drop);
    ASSERT_EQ(back.blocks.size(), 3u);
    EXPECT_EQ(para_at(back, 0).kind, ParaKind::Heading);
    EXPECT_EQ(para_at(back, 0).heading_level, 2);
    EXPECT_EQ(para_at(back, 1).list, ListKind::Ordered);
    EXPECT_EQ(para_at(back, 1).list_level, 1);
    EXPECT_EQ(para_at(back, 2).kind, ParaKind::Quote);
    EXPECT_EQ(para_text(para_at(back, 1)), "item");
}

}
}
