// Paragraphs of the model laid out end to end with the installed faces.

#include "layout/para/paragraph_layout.h"

#include "paragraph_layout_fixtures.h"

#include "doc/construct.h"
#include "fonts/resolve.h"
#include "layout/para/inline_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_fixtures;

// With no text there are no clusters to measure, yet the paragraph still gets one line with a
// height of its own.
TEST(LayoutParagraph, AnEmptyParagraphHasOneLine)
{
    REQUIRE_FACES();
    Env e(300);
    const doc::Paragraph paragraph = paragraph_of("");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    EXPECT_TRUE(para.clusters.empty());
    ASSERT_EQ(para.lines.size(), 1u);
    EXPECT_EQ(para.lines[0].end_kind, LineEnd::ParagraphEnd);
    EXPECT_GT(para.lines[0].height, 10);
    EXPECT_EQ(para.height, para.lines[0].height);
    EXPECT_FALSE(para.drop_cap);

    // A final break character adds an empty line of the same height.
    const doc::Paragraph broken = paragraph_of("abc\n");
    const ParaLayout two = layout_paragraph(broken, e.env);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].end_kind, LineEnd::LineBreak);
    // The empty line starts one past the last cluster, so its first_cluster is not a valid index
    // into clusters. Code that reads the first cluster of a line has to check for this.
    EXPECT_EQ(two.lines[1].first_cluster, two.clusters.size());
    EXPECT_FLOAT_EQ(two.lines[1].height, two.lines[0].height);
}

TEST(LayoutParagraph, JustifiesAnArabicParagraphLineByLine)
{
    REQUIRE_FACES();
    // The argument is the width the lines must fill: the 200 here is the 200 compared with
    // content_width and the right edge below.
    Env e(200);
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 ";  // مرحبا بالعالم
    // Each piece ends in a space. Dropping the final one makes the paragraph end in a letter, so
    // the last line has no trailing space when its right edge is measured.
    text.pop_back();
    const doc::Paragraph paragraph = paragraph_of(text, [](doc::ParaProps& p) {
        p.bidi = true;
        p.align = doc::ParaAlign::Justify;
    });
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    // Three lines give the loop at least two wrapped lines to check besides the last, which
    // follows other rules.
    ASSERT_GE(para.lines.size(), 3u);
    EXPECT_FALSE(para.keep_ranges.empty());
    for (std::size_t i = 0; i < para.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutLine& line = para.lines[i];
        EXPECT_TRUE(line.rtl);
        // A line with right-to-left text has one box per cluster, stored in logical order. The box
        // of cluster i is therefore visual[i - first_cluster].
        ASSERT_EQ(line.visual.size(), line.end_cluster - line.first_cluster);
        if (i + 1 < para.lines.size()) {
            // Wrapped lines end after a space, never inside a word, and fill the width.
            EXPECT_EQ(line.end_kind, LineEnd::Wrapped);
            EXPECT_EQ(line_text(para, paragraph, i).back(), ' ');
            EXPECT_NEAR(content_width(para, line), 200, 0.01);
        } else {
            EXPECT_EQ(line.end_kind, LineEnd::ParagraphEnd);
            EXPECT_LT(content_width(para, line), 200);
            // The last line is not stretched and stands at the right edge.
            float hi = 0;
            // In a right-to-left line the last box stored is not the rightmost one, so the right
            // edge is the largest x + width over the whole line.
            for (const auto& box : line.visual)
                hi = std::max(hi, box.x + box.width);
            EXPECT_NEAR(hi, 200, 0.01);
        }
    }
}

TEST(LayoutParagraph, PlacesTabsAndAHangingListLabel)
{
    REQUIRE_FACES();
    Env e(240);
    doc::ListLabel label;
    label.text = "1.";
    label.level.indent = 36;
    label.level.hanging = 18;
    // The label reaches the layout through the environment, not the paragraph. The indents of its
    // level become those of the format: 36 on the left and -18 for the first line, which puts the
    // label at 36 - 18 = 18.
    e.env.label = label;
    const doc::Paragraph paragraph =
        paragraph_of("Name:\tvalue of the first item, which runs on for long enough to wrap over several lines here");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_TRUE(para.label);
    EXPECT_EQ(para.format.indentLeft, 36);
    EXPECT_EQ(para.format.indentFirst, -18);
    EXPECT_EQ(para.label->x, 18);
    EXPECT_GT(para.label->width, 0);
    EXPECT_EQ(para.label->runs.size(), 1u);
    EXPECT_EQ(para.label->runs[0].text, "1.");
    ASSERT_GE(para.lines.size(), 3u);
    // The hanging indent is the stop after the label; the tab goes to the next default stop.
    EXPECT_EQ(para.lines[0].positions[0], 36);
    const auto tab = std::find_if(para.clusters.begin(), para.clusters.end(),
                                  [](const Cluster& c) { return c.kind == ClusterKind::Tab; });
    // Stops the test if there is no tab, since the index computed from end() would lie past the
    // clusters.
    ASSERT_NE(tab, para.clusters.end());
    const std::size_t tab_index = static_cast<std::size_t>(tab - para.clusters.begin());
    EXPECT_FLOAT_EQ(para.lines[0].positions[tab_index + 1], 72);
    for (std::size_t i = 0; i < para.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutLine& line = para.lines[i];
        if (i > 0) {
            EXPECT_EQ(line.positions[0], 36);
        }
        // Without right-to-left text no boxes are made, and the clusters are placed by positions
        // alone.
        EXPECT_TRUE(line.visual.empty());
        EXPECT_LE(line.positions.back(), 240.01f);
        if (i + 1 < para.lines.size()) {
            EXPECT_EQ(line_text(para, paragraph, i).back(), ' ');
        }
    }
}

TEST(LayoutParagraph, OrdersAMixedParagraphVisually)
{
    REQUIRE_FACES();
    Env e(400);
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // مرحبا
    const std::string text = "Say " + arabic + " to everyone in the room, twice over, and then once again " + arabic;
    const doc::Paragraph paragraph = paragraph_of(text);
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_FALSE(para.levels.empty());
    // There is one level per byte of UTF-8, not per character. "Say " takes bytes 0 to 3, so
    // levels[4] belongs to the first Arabic letter.
    EXPECT_EQ(para.levels.size(), text.size());
    EXPECT_EQ(para.levels[0], 0);
    EXPECT_EQ(para.levels[4], 1);
    ASSERT_GE(para.lines.size(), 1u);
    const LayoutLine& line = para.lines[0];
    ASSERT_FALSE(line.visual.empty());
    // The Arabic word reads right to left: its first cluster stands right of its last.
    std::vector<std::size_t> arabic_clusters;
    for (std::size_t i = line.first_cluster; i < line.end_cluster; ++i) {
        // Five letters of two bytes each make the word 10 bytes long, so this picks clusters
        // within bytes 4 to 14. The same word at the end of the text stays out, even if it falls
        // on this line.
        if (para.clusters[i].start >= 4 && para.clusters[i].end <= 4 + arabic.size())
            arabic_clusters.push_back(i);
    }
    // The first and last cluster must be different ones for the comparison of their x to mean
    // anything.
    ASSERT_GE(arabic_clusters.size(), 2u);
    EXPECT_GT(line.visual[arabic_clusters.front() - line.first_cluster].x,
              line.visual[arabic_clusters.back() - line.first_cluster].x);
    EXPECT_EQ(line.visual[arabic_clusters.front() - line.first_cluster].level, 1);
    // The Latin text before it keeps its place at the start of the line.
    EXPECT_EQ(line.visual[0].x, 0);
    for (std::size_t i = 0; i + 1 < para.lines.size(); ++i)
        EXPECT_EQ(line_text(para, paragraph, i).back(), ' ');
}

TEST(LayoutParagraph, DropCapsNeedMoreThanOneCharacter)
{
    REQUIRE_FACES();
    Env e(300);
    auto with_cap = [](doc::ParaProps& p) { p.dropCap = 3; };
    // No cap is made of a letter with nothing after it, nor, in the next check, of a leading
    // space, although two letters follow that one.
    EXPECT_FALSE(layout_paragraph(paragraph_of("A", with_cap), e.env).drop_cap);
    EXPECT_FALSE(layout_paragraph(paragraph_of(" AB", with_cap), e.env).drop_cap);
    const ParaLayout para = layout_paragraph(paragraph_of("AB", with_cap), e.env);
    ASSERT_TRUE(para.drop_cap);
    EXPECT_EQ(para.drop_cap->lines, 3);
    EXPECT_EQ(para.drop_cap->cluster_count, 1u);
    // The letter keeps its cluster but gives up its advance. Its room comes from the start of the
    // line instead, which is drop_cap->width, so an advance here would count it twice.
    EXPECT_EQ(para.clusters[0].advance, 0);
    EXPECT_GT(para.drop_cap_letter_width, 12);
    // The cap takes the width of its letter plus a gap of 0.3 * 12 = 3.6.
    EXPECT_FLOAT_EQ(para.drop_cap->width, para.drop_cap_letter_width + 0.3f * 12);
    EXPECT_FLOAT_EQ(para.lines[0].positions[0], para.drop_cap->width);
    // Three lines of height even though the paragraph has one.
    EXPECT_GE(para.height, 3 * para.lines[0].height - 0.01f);
}

// A file keeps a drop cap as a framed paragraph of its own whose letter is already enlarged and
// lowered; joined to its paragraph, the letter is sized from the text after it, once.
TEST(LayoutParagraph, DropCapLettersTakeTheirSizeFromTheText)
{
    REQUIRE_FACES();
    Env e(300);
    const std::string text = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.";
    auto with_cap = [](doc::ParaProps& p) { p.dropCap = 3; };
    const ParaLayout plain = layout_paragraph(paragraph_of(text, with_cap), e.env);

    doc::Paragraph enlarged = paragraph_of(text, with_cap);
    {
        // These values imitate a letter already enlarged and lowered. If the layout took them
        // over, the widths and the glyph's y would differ from those of the plain paragraph.
        doc::CharProps letter = text_props();
        letter.size = 55;
        letter.sizeCs = 55;
        letter.position = -4.5F;
        // The inner braces end the edit before the paragraph is laid out.
        auto edit = enlarged.edit();
        auto& runs = edit.runs();
        runs.clear();
        // Run lengths count bytes and must add up to the text: 1 for the "L" and size() - 1 for
        // the rest.
        runs.push_back(doc::Run{1, base::Cow<doc::CharProps>(letter)});
        runs.push_back(doc::Run{text.size() - 1, base::Cow<doc::CharProps>(text_props())});
    }
    const ParaLayout joined = layout_paragraph(enlarged, e.env);
    ASSERT_TRUE(plain.drop_cap);
    ASSERT_TRUE(joined.drop_cap);
    EXPECT_FLOAT_EQ(joined.drop_cap->width, plain.drop_cap->width);
    EXPECT_FLOAT_EQ(joined.drop_cap_letter_width, plain.drop_cap_letter_width);
    ASSERT_FALSE(joined.glyphs.empty());
    ASSERT_FALSE(plain.glyphs.empty());
    EXPECT_FLOAT_EQ(joined.glyphs[0].y, plain.glyphs[0].y);
    // Text beside the cap wraps by the cap's width, so a letter sized twice could also change the
    // number of lines.
    EXPECT_EQ(joined.lines.size(), plain.lines.size());
}

TEST(LayoutParagraph, AdjustsSpacingAndIndents)
{
    REQUIRE_FACES();
    Env e(300);
    const doc::Paragraph paragraph = paragraph_of("text");
    const doc::LineSpacing formatted = layout_paragraph(paragraph, e.env).format.lineSpacing;
    e.env.line_spacing_override = 2.5f;
    // An override of 2.5 leaves the paragraph's own spacing in force, while 1.5 below replaces it
    // with a multiple.
    EXPECT_EQ(layout_paragraph(paragraph, e.env).format.lineSpacing, formatted);
    e.env.line_spacing_override = 1.5f;
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(layout_paragraph(paragraph, e.env).format.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, 1.5f}));
    // The environment is shared with the layout below, so the override is taken out again.
    e.env.line_spacing_override.reset();

    doc::Paragraph chars = paragraph_of("text", [](doc::ParaProps& p) {
        p.indentLeft = 50;
        p.indentLeftChars = 2;
    });
    chars.edit().mark().size = 10.5f;
    // An indent in characters wins over one given as a length. It is measured by the size of the
    // paragraph mark: 2 * 10.5 = 21, not 50.
    EXPECT_FLOAT_EQ(layout_paragraph(chars, e.env).format.indentLeft, 21);
}

}
}
