#include "layout/paint/paragraph_painter.h"

#include "paragraph_painter_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace paragraph_painter_fixtures;

TEST(ParagraphPainter, RunTextAndCapitals)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab c", {}));
    RunStyle caps = plain_style();
    caps.caps = true;
    auto para = synthetic_para("ab c", {{4, caps}});
    DrawList painted6 = paint(doc, *para);
    auto glyphs = items_of<Glyphs>(painted6);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0]->text, "AB C");
    ASSERT_EQ(glyphs[0]->clusters.size(), 4u);
    EXPECT_EQ(glyphs[0]->clusters[3], (GlyphText{3, 4, kOrigin.x + 18, kOrigin.x + 24}));
    ASSERT_TRUE(glyphs[0]->source.has_value());
    EXPECT_EQ(glyphs[0]->source->glyphs[1].start, 1u);

    std::string out;
    caps_text("straße", caps, out);
    EXPECT_EQ(out, "STRAßE");  // the sharp s would change length, so it stays
}

// Digits that layout drew from the other digit set are given in the text layer as drawn.
TEST(ParagraphPainter, SwappedDigitsReachTheTextAsDrawn)
{
    const std::string text = "p 12 \u0663";
    doc::Document doc = document_with(doc::paragraph_from_text(text, {}));
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    DrawList unchanged = paint(doc, *para);
    auto glyphs = items_of<Glyphs>(unchanged);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0]->text, text);

    para->swapped_digits = {2, 5};  // the 1 and the Arabic-Indic 3; the 2 stays
    DrawList swapped = paint(doc, *para);
    glyphs = items_of<Glyphs>(swapped);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0]->text, "p \u06612 3");
    ASSERT_TRUE(glyphs[0]->source.has_value());
    EXPECT_EQ(glyphs[0]->source->glyphs.back().start, 5u);  // the link to the stored text stays
}

// Text that capitals leave as it is goes through the character-by-character path with capitals on
// and the stretch-by-stretch path without: both must give the same runs. The fixture covers what
// the second path treats apart: clusters of several glyphs and of none, clusters left out of the
// text (a tab), a run longer than any before it, diacritics, and a line drawn from visual boxes.
TEST(ParagraphPainter, PlainRunsMatchTheCharacterByCharacterPath)
{
    std::string text = "AB\tC \xD8\xA8\xD9\x8E ";
    for (int i = 0; i < 300; ++i)
        text += "XY 12 ";
    const std::size_t first_line_end = 40;
    doc::Document doc = document_with(doc::paragraph_from_text(text, {}));
    RunStyle caps = plain_style();
    caps.caps = true;
    const auto layout = [&](const RunStyle& style) {
        auto para = synthetic_para(text, {{text.size(), style}}, {{first_line_end}, {text.size(), LineEnd::ParagraphEnd}});
        std::vector<PlacedGlyph> glyphs;
        for (std::size_t c = 0; c < para->clusters.size(); ++c) {
            Cluster& cluster = para->clusters[c];
            if (cluster.glyph_end <= cluster.glyph_start)
                continue;
            const std::uint32_t id = para->glyphs[cluster.glyph_start].glyph;
            const std::size_t count = c == 1 ? 0 : c % 3 + 1;
            cluster.glyph_start = static_cast<std::uint32_t>(glyphs.size());
            for (std::size_t k = 0; k < count; ++k)
                glyphs.push_back({id, 1.5F * static_cast<float>(k), 0.25F * static_cast<float>(k)});
            cluster.glyph_end = static_cast<std::uint32_t>(glyphs.size());
        }
        para->glyphs = std::move(glyphs);
        LayoutLine& line = para->lines[0];
        for (std::size_t c = line.first_cluster; c < line.end_cluster; ++c)
            line.visual.push_back({300 - 6.0F * static_cast<float>(c), 6, 1});
        return para;
    };
    const DrawList plain = paint(doc, *layout(plain_style()));
    const DrawList cased = paint(doc, *layout(caps));
    const auto runs = items_of<Glyphs>(plain);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GT(runs[1]->glyphs.size(), 1000u);
    EXPECT_EQ(runs[0]->text.substr(0, 4), "ABC ");
    for (const GlyphSource& source : runs[0]->source->glyphs)
        EXPECT_EQ(source.diacritic, source.start == 7) << source.start;
    EXPECT_EQ(plain, cased);
}

TEST(ParagraphPainter, NothingPastTheLastLine)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    auto para = synthetic_para("ab", {{2, plain_style()}});
    doc::BlockPath path{0};
    ParagraphSource source{doc, doc::StoryRef::body(), path};
    DrawList out;
    paint_paragraph_lines(source, *para, 1, 5, kOrigin, 1, {}, out);
    EXPECT_TRUE(out.empty());
    paint_paragraph_lines(source, *para, 0, 5, kOrigin, 1, {}, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(ParagraphPainter, ListLabelAndHyphen)
{
    doc::Document doc = document_with(doc::paragraph_from_text("abcd", {}));
    RunStyle red = plain_style();
    red.color = doc::Color::rgb({0xAA, 0, 0});
    auto para = fixture::synthetic_para("abcd", {{4, red}}, {{2}, {4, LineEnd::ParagraphEnd}});
    ListLabel label;
    label.glyphs = {{49, 0, 0}, {46, 5, 0}};  // "1."
    label.runs = {{"1.", 0, 2, 0}};
    label.x = -18;
    para->label = label;
    LayoutLine& first = para->lines[0];
    first.hyphenated = true;
    first.hyphen_run = 0;
    first.hyphen_glyph = 45;
    first.hyphen_width = 4;
    DrawList out = paint(doc, *para);
    auto glyphs = items_of<Glyphs>(out);
    ASSERT_EQ(glyphs.size(), 4u);  // label, hyphen, line one's text, line two's text
    EXPECT_EQ(glyphs[0]->text, "1.");
    EXPECT_FLOAT_EQ(glyphs[0]->glyphs[1].x, kOrigin.x - 18 + 5);
    EXPECT_FLOAT_EQ(glyphs[0]->glyphs[1].y, kBaselineY);
    EXPECT_EQ(glyphs[0]->color, (doc::Rgb{0xAA, 0, 0}));
    EXPECT_EQ(glyphs[1]->text, "-");
    EXPECT_EQ(glyphs[1]->glyphs[0].glyph, 45u);
    EXPECT_FLOAT_EQ(glyphs[1]->glyphs[0].x, kOrigin.x + 12 - 4);  // the last boundary less the advance
    EXPECT_EQ(glyphs[2]->text, "ab");
    EXPECT_EQ(glyphs[3]->text, "cd");
    EXPECT_FLOAT_EQ(glyphs[3]->glyphs[0].y, kBaselineY + fixture::kLineHeight);
}

}
}
