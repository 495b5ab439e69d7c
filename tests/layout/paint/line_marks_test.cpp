/*
 * Paints short paragraphs with formatting marks switched on and checks the glyph code, place and
 * colour of what is added to the text. Spaces, tabs and paragraph ends give Mark items; page
 * breaks add a rule, and section breaks give a Label with rules beside it instead of a paragraph
 * mark. The layout comes from a fixture, but the section and revision data are read from the
 * document, so the block path handed to the painter matters.
 */
#include "doc/section.h"
#include "layout/paint/paragraph_painter.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;

constexpr Point kOrigin{72, 100};
constexpr float kBaselineY = kOrigin.y + fixture::kBaseline;

// The path says which block of the document the layout stands for. The same layout painted with
// another path can end in a different mark.
DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options,
               doc::BlockPath path = {0})
{
    ParagraphSource source{doc, doc::StoryRef::body(), path};
    DrawList out;
    paint_paragraph_lines(source, para, 0, para.lines.size(), kOrigin, 1, options, out);
    return out;
}

PageDrawOptions marks(bool tabs, bool spaces, bool paragraphs)
{
    PageDrawOptions options;
    options.marks = {tabs, spaces, paragraphs, false};
    return options;
}

TEST(FormattingMarks, SpaceMarkSitsBetweenTheSpaceEdges)
{
    doc::Document doc = document_with(doc::paragraph_from_text("a b", {}));
    auto para = synthetic_para("a b", {{3, plain_style(10)}});
    DrawList out = paint(doc, *para, marks(false, true, false));
    auto found = items_of<Mark>(out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->code, U'\u00B7');
    // The space runs from 6 to 12, so its middle is 9, and the dot's origin lies 1.2 to the left
    // of that at size 10.
    EXPECT_FLOAT_EQ(found[0]->x, kOrigin.x + 9 - 1.2F);
    EXPECT_FLOAT_EQ(found[0]->y, kBaselineY - 0.8F);
    EXPECT_FALSE(found[0]->color.has_value());
    // Show-all-marks draws every mark whatever the record says.
    PageDrawOptions all;
    all.show_all_marks = true;
    DrawList every = paint(doc, *para, all);
    EXPECT_EQ(items_of<Mark>(every).size(), 2u);  // the space and the paragraph mark
}

TEST(FormattingMarks, TabArrowsFollowTheLineDirection)
{
    doc::Document doc = document_with(doc::paragraph_from_text("a\tb", {}));
    auto para = synthetic_para("a\tb", {{3, plain_style(10)}});
    DrawList ltr = paint(doc, *para, marks(true, false, false));
    ASSERT_EQ(items_of<Mark>(ltr).size(), 1u);
    EXPECT_EQ(items_of<Mark>(ltr)[0]->code, U'\u2192');
    EXPECT_FLOAT_EQ(items_of<Mark>(ltr)[0]->x, kOrigin.x + 6 + 15 - 3);

    auto rtl = synthetic_para("a\tb", {{3, plain_style(10)}});
    rtl->lines[0].rtl = true;
    // Both edges of the tab are at 6. Centring the arrow would start it 3 to the left, at 3, so
    // its x is held at the tab's start.
    rtl->lines[0].positions = {0, 6, 6, 12};  // an empty tab
    DrawList out = paint(doc, *rtl, marks(true, false, false));
    auto found = items_of<Mark>(out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->code, U'\u2190');
    EXPECT_FLOAT_EQ(found[0]->x, kOrigin.x + 6);  // never left of the tab's start
}

TEST(FormattingMarks, PageBreakGetsARuleToTheLineEnd)
{
    doc::Document doc = document_with(doc::paragraph_from_text("a\f", {}));
    auto para = synthetic_para("a\f", {{2, plain_style(10)}}, {{2, LineEnd::PageBreak}});
    DrawList out = paint(doc, *para, marks(false, false, true));
    ASSERT_EQ(out.size(), 3u);  // the glyph, the rule, the mark
    const Line* rule = out[1].get_if<Line>();
    ASSERT_NE(rule, nullptr);
    // The rule starts 2 after the end of "a", which is at 6, and runs to the line's end at 400.
    EXPECT_FLOAT_EQ(rule->x0, kOrigin.x + 6 + 2);
    EXPECT_FLOAT_EQ(rule->x1, kOrigin.x + 400);
    EXPECT_FLOAT_EQ(rule->y0, kBaselineY - 3);
    EXPECT_EQ(rule->dash, Dash::Dotted);
    EXPECT_FLOAT_EQ(rule->width, 0.5F);
    EXPECT_EQ(rule->color, (doc::Rgb{0x60, 0x60, 0x60}));
    EXPECT_EQ(out[2].get_if<Mark>()->code, U'\u2913');
}

doc::Document two_sections(doc::SectionStart next)
{
    doc::Paragraph first = doc::paragraph_from_text("ab", {});
    // Section properties on a paragraph make it the last one of its section, which is what calls
    // for a break label.
    first.edit().section() = doc::SectionProps{};
    doc::Document doc = document_with(std::move(first));
    doc.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("cd", {}))));
    // The label names how the following section starts, not the one that ends. With two sections,
    // the following one is lastSection.
    doc.lastSection.start = next;
    return doc;
}

TEST(FormattingMarks, SectionBreakLabelReplacesTheParagraphMark)
{
    doc::Document doc = two_sections(doc::SectionStart::Continuous);
    auto para = synthetic_para("ab", {{2, plain_style(10)}});
    DrawList out = paint(doc, *para, marks(false, false, true));
    EXPECT_TRUE(items_of<Mark>(out).empty());
    auto labels = items_of<Label>(out);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "Section Break (Continuous)");
    EXPECT_FLOAT_EQ(labels[0]->size, 8);
    auto rules = items_of<Line>(out);
    // Two rules, one above the other, on either side of the label make four; the last one reaches
    // the line's end.
    ASSERT_EQ(rules.size(), 4u);
    // The middle height between the paired rules, 3 above the baseline at size 10.
    float m = kBaselineY - 3;
    EXPECT_FLOAT_EQ(rules[0]->y0, m - 1.2F);
    EXPECT_FLOAT_EQ(rules[1]->y0, m + 1.2F);
    EXPECT_FLOAT_EQ(rules[0]->x0, kOrigin.x + 12 + 2);
    EXPECT_FLOAT_EQ(rules[3]->x1, kOrigin.x + 400);
    float w = label_width(labels[0]->text, 8).width;
    // The free space runs from 14, which is the text's 12 plus a gap of 2, to 400. The label is
    // centred in it by its measured width.
    EXPECT_FLOAT_EQ(labels[0]->x, (kOrigin.x + 14 + kOrigin.x + 400 - w) / 2);
    // The label's baseline is lowered by a third of its size, 0.33 * 8 = 2.64, so that the letters
    // sit level with the rules.
    EXPECT_FLOAT_EQ(labels[0]->y, m + 0.33F * 8);

    // The last paragraph ends no section of its own: its mark is drawn.
    DrawList last = paint(doc, *para, marks(false, false, true), {1});
    ASSERT_EQ(items_of<Mark>(last).size(), 1u);
    EXPECT_EQ(items_of<Mark>(last)[0]->code, U'\u00B6');
    EXPECT_FLOAT_EQ(items_of<Mark>(last)[0]->x, kOrigin.x + 12 + 1);

    // On a nearly full line the label stands alone at the start of the space left.
    auto full = synthetic_para("ab", {{2, plain_style(10)}});
    // With the line ending at 40 just 26 is left after the text, too little for label and rules.
    // The rules are dropped and the label goes back to the text's baseline.
    full->lines[0].end_x = 40;
    DrawList alone = paint(doc, *full, marks(false, false, true));
    EXPECT_TRUE(items_of<Line>(alone).empty());
    ASSERT_EQ(items_of<Label>(alone).size(), 1u);
    EXPECT_FLOAT_EQ(items_of<Label>(alone)[0]->x, kOrigin.x + 14);
    EXPECT_FLOAT_EQ(items_of<Label>(alone)[0]->y, kBaselineY);
}

TEST(FormattingMarks, LabelSizeIsClamped)
{
    doc::Document doc = two_sections(doc::SectionStart::NextPage);
    // Text of size 10 gives a label of 8 in the test above. Here 20 is held at the upper limit of
    // 11 and 5 is raised to the lower limit of 6.
    for (auto [mark, label] : {std::pair{20.0F, 11.0F}, std::pair{5.0F, 6.0F}}) {
        auto para = synthetic_para("ab", {{2, plain_style(mark)}});
        DrawList out = paint(doc, *para, marks(false, false, true));
        ASSERT_EQ(items_of<Label>(out).size(), 1u);
        EXPECT_EQ(items_of<Label>(out)[0]->text, "Section Break (Next Page)");
        EXPECT_FLOAT_EQ(items_of<Label>(out)[0]->size, label);
    }
    EXPECT_EQ(label_width("", 10).width, 0);
}

TEST(FormattingMarks, TrackedParagraphMarkTakesTheChangeColour)
{
    doc::Paragraph p = doc::paragraph_from_text("ab", {});
    // The insertion is recorded on the paragraph mark, not on the letters, and its number refers
    // to the revisions passed to document_with below.
    p.edit().mark().ins = 1;
    std::vector<doc::Revision> revs(2);
    revs[0].author = "Ann";
    revs[1].author = "Bob";
    doc::Document doc = document_with(std::move(p), revs);
    auto para = synthetic_para("ab", {{2, plain_style(10)}});
    DrawList out = paint(doc, *para, marks(false, false, true));
    ASSERT_EQ(items_of<Mark>(out).size(), 1u);
    EXPECT_EQ(items_of<Mark>(out)[0]->color, (doc::Rgb{0x1E, 0x6E, 0xB0}));
    PageDrawOptions off = marks(false, false, true);
    // Without markup the mark is still drawn; it just has no colour of its own, as for an
    // untracked paragraph.
    off.show_markup = false;
    DrawList plain = paint(doc, *para, off);
    EXPECT_FALSE(items_of<Mark>(plain)[0]->color.has_value());
}

}
}
