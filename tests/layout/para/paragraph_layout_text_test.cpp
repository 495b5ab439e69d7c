// Hidden text, soft hyphens, field results and page breaks of paragraphs laid out with the
// installed faces.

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

TEST(LayoutParagraph, HiddenTextBecomesEmptyClusters)
{
    REQUIRE_FACES();
    Env e(300);
    doc::Paragraph paragraph = paragraph_of("ab hidden cd");
    doc::CharProps hidden = text_props();
    hidden.hidden = true;
    // The word "hidden" takes bytes 3 to 9 and is hidden in two halves, the second also bold. The
    // halves differ in their properties, yet must come out as the single range {3, 9}.
    ASSERT_TRUE(doc::apply_char_props(paragraph, 3, 6, [](doc::CharProps& p) { p.hidden = true; }));
    ASSERT_TRUE(doc::apply_char_props(paragraph, 6, 9, [](doc::CharProps& p) {
        p.hidden = true;
        p.bold = true;
    }));
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    EXPECT_EQ(para.hidden, (std::vector<TextRange>{{3, 9}}));
    std::size_t empty = 0;
    for (const auto& c : para.clusters) {
        if (c.start >= 3 && c.end <= 9) {
            EXPECT_EQ(c.kind, ClusterKind::Empty);
            EXPECT_EQ(c.advance, 0);
            ++empty;
        }
    }
    // Each of the six hidden letters keeps a cluster of its own, so offsets into the text still
    // find one, but with no advance it takes no room on the line.
    EXPECT_EQ(empty, 6u);

    e.env.show_hidden = true;
    const ParaLayout shown = layout_paragraph(paragraph, e.env);
    EXPECT_TRUE(shown.hidden.empty());
    // The last position is the end of the line, which moves right once the hidden word has a
    // width.
    EXPECT_GT(shown.lines[0].positions.back(), para.lines[0].positions.back());
}

TEST(LayoutParagraph, SoftHyphensBreakWithoutAutomaticHyphenation)
{
    REQUIRE_FACES();
    Env e(300);
    const doc::Paragraph paragraph = paragraph_of("extra\xC2\xADordinary");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_EQ(para.hyphen_points.size(), 1u);
    // hyphen_points holds indexes of clusters, not byte offsets. "extra" is five bytes and the
    // soft hyphen two, so the cluster that allows the break ends at byte 7.
    const Cluster& point = para.clusters[para.hyphen_points[0]];
    EXPECT_EQ(point.end, 7u);
    EXPECT_TRUE(point.break_after);

    doc::Paragraph suppressed = paragraph_of("extra\xC2\xADordinary", [](doc::ParaProps& p) { p.suppressHyphens = true; });
    // suppressHyphens does not remove a soft hyphen written in the text: the point is still there.
    EXPECT_EQ(layout_paragraph(suppressed, e.env).hyphen_points.size(), 1u);

    // In a narrow column the word breaks there and the line draws a hyphen.
    Env narrow(40);
    const ParaLayout broken = layout_paragraph(paragraph, narrow.env);
    ASSERT_GE(broken.lines.size(), 2u);
    EXPECT_TRUE(broken.lines[0].hyphenated);
    EXPECT_GT(broken.lines[0].hyphen_width, 0);
    // Glyph 0 is a font's glyph for missing characters, so the line must name a real hyphen.
    EXPECT_NE(broken.lines[0].hyphen_glyph, 0u);
}

TEST(LayoutParagraph, FieldResultsDependOnThePage)
{
    REQUIRE_FACES();
    Env e(300);
    e.env.fields.page_number = 5;
    e.env.fields.context.page_format = doc::NumFormat::LowerRoman;
    doc::InlineObject::Field page;
    page.instr = "PAGE";
    // The stored result differs from the page number on purpose: getting "v" shows that the field
    // was computed from page 5 in lower roman numerals.
    page.result = "1";
    const doc::Paragraph paragraph = paragraph_with("Page ", doc::InlineObject{page}, " of the text");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_EQ(para.text_units.size(), 1u);
    EXPECT_EQ(para.text_units[0].text, "v");
    EXPECT_TRUE(para.page_dependent);
    const Cluster& unit = para.clusters[para.text_units[0].first_cluster];
    // The cluster covers the field's place in the paragraph, not the text drawn for it. "Page "
    // ends at byte 5 and the object takes three bytes, so the range is 5 to 8 although "v" is one
    // letter.
    EXPECT_EQ(unit.start, 5u);
    EXPECT_EQ(unit.end, 8u);
    EXPECT_EQ(unit.kind, ClusterKind::Text);
    EXPECT_GT(unit.advance, 0);

    // A later page start inside the paragraph gives the page in force at the field.
    e.env.fields.page_starts = {{0, 5}, {3, 6}};
    // The field at byte 5 lies after the start at 3, so page 6 is in force there and not page 5.
    EXPECT_EQ(layout_paragraph(paragraph, e.env).text_units[0].text, "vi");

    // A stored result is copied and does not make the layout page dependent; field codes show the
    // instruction.
    doc::InlineObject::Field date;
    date.instr = "DATE";
    date.result = "today";
    const doc::Paragraph dated = paragraph_with("", doc::InlineObject{date});
    const ParaLayout stored = layout_paragraph(dated, e.env);
    EXPECT_EQ(stored.text_units[0].text, "today");
    EXPECT_FALSE(stored.page_dependent);
    e.env.show_field_codes = true;
    const ParaLayout codes = layout_paragraph(dated, e.env);
    EXPECT_EQ(codes.text_units[0].text, "{ DATE }");
    // The field comes first in this paragraph, so cluster 0 belongs to it. Its run leads to the
    // metrics and from there to the style, where field codes get a grey shading.
    const auto& code_style = *codes.run_metrics[codes.clusters[0].run].style;
    EXPECT_EQ(code_style.shading, (doc::Rgb{217, 217, 217}));
}

TEST(LayoutParagraph, APageBreakAloneShowsNoLabel)
{
    REQUIRE_FACES();
    Env e(300);
    doc::ListLabel label;
    label.text = "\xE2\x80\xA2";
    e.env.label = label;
    // A label needs something besides the page break to stand beside; one letter before the break
    // brings it back.
    EXPECT_FALSE(layout_paragraph(paragraph_of("\f"), e.env).label);
    EXPECT_TRUE(layout_paragraph(paragraph_of("a\f"), e.env).label);
}

TEST(DocGridMetrics, ReadsTheSectionGrid)
{
    const doc::Document document = doc::new_document();
    doc::SectionProps section;
    // A section without a grid gives the default metrics.
    EXPECT_EQ(doc_grid_metrics(document, section), GridMetrics{});
    section.docGrid = doc::DocGrid{doc::DocGridType::Lines, 20, 0};
    const GridMetrics lines = doc_grid_metrics(document, section);
    EXPECT_EQ(lines.line_pitch, 20.0f);
    // A grid of lines sets a pitch for lines alone, so char_pitch stays empty rather than zero.
    EXPECT_FALSE(lines.char_pitch);
    EXPECT_GT(lines.base_font_size, 0);
    section.docGrid = doc::DocGrid{doc::DocGridType::SnapToChars, 5000, 4096};
    const GridMetrics chars = doc_grid_metrics(document, section);
    // The pitch of 5000 is held to an upper limit of 1584.
    EXPECT_EQ(chars.line_pitch, 1584.0f);
    ASSERT_TRUE(chars.char_pitch);
    // The character space is added to the base font size, and 4096 comes to exactly 1.
    EXPECT_FLOAT_EQ(*chars.char_pitch, chars.base_font_size + 1);
    EXPECT_TRUE(chars.snap_to_chars);
}

TEST(AllLettersUpper, IgnoresWhatIsNotALetter)
{
    // The hyphen and the digit are passed over, so the four capitals decide. In "Nato" a single
    // small letter is enough for false.
    EXPECT_TRUE(all_letters_upper("NATO-2"));
    EXPECT_TRUE(all_letters_upper("\xC3\x89T\xC3\x89"));  // ÉTÉ
    EXPECT_FALSE(all_letters_upper("Nato"));
}

}
}
