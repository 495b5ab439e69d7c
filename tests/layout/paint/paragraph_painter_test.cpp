#include "layout/paint/paragraph_painter.h"

#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::RunSpec;
using fixture::synthetic_para;

constexpr Point kOrigin{72, 100};
constexpr float kBaselineY = kOrigin.y + fixture::kBaseline;

DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options = {})
{
    doc::BlockPath path{0};
    ParagraphSource source{doc, doc::StoryRef::body(), path};
    DrawList out;
    paint_paragraph_lines(source, para, 0, para.lines.size(), kOrigin, 1, options, out);
    return out;
}

doc::Revision revision(std::string author, doc::RevisionKind kind = doc::RevisionKind::Insert)
{
    doc::Revision r;
    r.kind = kind;
    r.author = std::move(author);
    return r;
}

RunStyle inserted(std::uint32_t rev)
{
    RunStyle s = plain_style();
    s.ins = rev;
    return s;
}

RunStyle deleted(std::uint32_t rev)
{
    RunStyle s = plain_style();
    s.del = rev;
    return s;
}

TEST(ParagraphPainter, AuthorColoursFollowFirstAppearanceAndWrapAfterSix)
{
    // Seven authors; the first one appears again later and keeps its place.
    std::vector<doc::Revision> revs;
    for (std::string name : {"Ann", "Bob", "Cy", "Ann", "Dee", "Eve", "Fay", "Gus"})
        revs.push_back(revision(name));
    const std::uint32_t rev_of_author[] = {0, 1, 2, 4, 5, 6, 7};
    const doc::Rgb expected[] = {{0xB0, 0x1E, 0x8F}, {0x1E, 0x6E, 0xB0}, {0x2E, 0x8B, 0x3E}, {0xC0, 0x5A, 0x10},
                                 {0x70, 0x3C, 0xB0}, {0x0E, 0x7C, 0x86}, {0xB0, 0x1E, 0x8F}};
    std::vector<RunSpec> runs;
    for (std::uint32_t rev : rev_of_author)
        runs.push_back({1, inserted(rev)});
    auto para = synthetic_para("abcdefg", runs);
    doc::Document doc = document_with(doc::paragraph_from_text("abcdefg", {}), revs);
    DrawList painted1 = paint(doc, *para);
    auto glyphs = items_of<Glyphs>(painted1);
    ASSERT_EQ(glyphs.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphs[i]->color, expected[i]);
    }
    EXPECT_EQ(author_colour_index(*doc.revisions, "Dee"), 3u);
    EXPECT_EQ(author_colour_index(*doc.revisions, "Nobody"), 0u);
    // A revision index outside the list takes palette entry 0, or the fixed colour.
    auto stray = synthetic_para("a", {{1, inserted(99)}});
    EXPECT_EQ(items_of<Glyphs>(paint(doc, *stray))[0]->color, expected[0]);
    PageDrawOptions fixed;
    fixed.markup.insertColor = doc::Rgb{1, 2, 3};
    EXPECT_EQ(items_of<Glyphs>(paint(doc, *stray, fixed))[0]->color, (doc::Rgb{1, 2, 3}));
}

TEST(ParagraphPainter, DefaultMarksOfInsertionsMovesAndDeletions)
{
    doc::Revision moved = revision("Ann");
    moved.move_name = "move1";
    std::vector<doc::Revision> revs = {revision("Ann"), moved, revision("Bob", doc::RevisionKind::Delete)};
    doc::Document doc = document_with(doc::paragraph_from_text("abcdef", {}), revs);
    struct Case {
        RunStyle style;
        doc::Rgb colour;
        std::vector<Dash> lines;  // dash codes of the decoration lines, in order
        float y;                  // of the first line, relative to the baseline
    };
    const Case cases[] = {
        {inserted(0), {0xB0, 0x1E, 0x8F}, {Dash::Solid}, 1.2F},
        {inserted(1), {0x1A, 0x7F, 0x37}, {Dash::Double}, 1.2F},
        {deleted(2), {0x1E, 0x6E, 0xB0}, {Dash::Solid}, -2.8F},
    };
    for (const Case& c : cases) {
        auto para = synthetic_para("ab", {{2, c.style}});
        DrawList out = paint(doc, *para);
        auto glyphs = items_of<Glyphs>(out);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0]->color, c.colour);
        auto lines = items_of<Line>(out);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->dash, c.lines[i]);
            EXPECT_EQ(lines[i]->color, c.colour);
            EXPECT_FLOAT_EQ(lines[i]->y0, kBaselineY + c.y);
            EXPECT_FLOAT_EQ(lines[i]->x0, kOrigin.x);
            EXPECT_FLOAT_EQ(lines[i]->x1, kOrigin.x + 2 * fixture::kAdvance);
            EXPECT_FLOAT_EQ(lines[i]->width, 10.0F / 18);
        }
    }
}

TEST(ParagraphPainter, DeleteMarks)
{
    doc::Document doc = document_with(doc::paragraph_from_text("abc", {}), {revision("Ann")});
    auto para = synthetic_para("abc", {{3, deleted(0)}});
    std::uint32_t hash = fonts::glyph_for_char(*fixture::sans_face(), U'#');
    ASSERT_NE(hash, 0u);

    PageDrawOptions caret;
    caret.markup.deleteMark = DeleteMark::Caret;
    DrawList out = paint(doc, *para, caret);
    EXPECT_TRUE(items_of<Glyphs>(out).empty());
    auto strokes = items_of<Line>(out);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_FLOAT_EQ(strokes[0]->x0, kOrigin.x - 1.8F);
    EXPECT_FLOAT_EQ(strokes[0]->y0, kBaselineY + 1);
    EXPECT_FLOAT_EQ(strokes[0]->x1, kOrigin.x);
    EXPECT_FLOAT_EQ(strokes[0]->y1, kBaselineY + 1 - 3);
    EXPECT_FLOAT_EQ(strokes[1]->x1, kOrigin.x + 1.8F);
    EXPECT_FLOAT_EQ(strokes[0]->width, 0.6F);

    PageDrawOptions hashed;
    hashed.markup.deleteMark = DeleteMark::Hash;
    DrawList painted2 = paint(doc, *para, hashed);
    auto glyphs = items_of<Glyphs>(painted2);
    ASSERT_EQ(glyphs.size(), 1u);
    ASSERT_EQ(glyphs[0]->glyphs.size(), 3u);
    for (const PlacedGlyphId& g : glyphs[0]->glyphs)
        EXPECT_EQ(g.glyph, hash);
    EXPECT_EQ(glyphs[0]->text, "abc");  // the text layer keeps the deleted words

    PageDrawOptions hidden;
    hidden.markup.deleteMark = DeleteMark::Hidden;
    EXPECT_TRUE(paint(doc, *para, hidden).empty());
}

TEST(ParagraphPainter, WithMarkupOffDeletionsVanishAndInsertionsArePlain)
{
    doc::Document doc = document_with(doc::paragraph_from_text("abcd", {}), {revision("Ann")});
    PageDrawOptions off;
    off.show_markup = false;
    RunStyle highlighted = deleted(0);
    highlighted.highlight = doc::Rgb{0xFF, 0xFF, 0};
    auto gone = synthetic_para("ab", {{2, highlighted}});
    EXPECT_TRUE(paint(doc, *gone, off).empty());

    RunStyle ins = inserted(0);
    ins.color = doc::Color::rgb({0x11, 0x22, 0x33});
    auto plain = synthetic_para("cd", {{2, ins}});
    DrawList out = paint(doc, *plain, off);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].get_if<Glyphs>()->color, (doc::Rgb{0x11, 0x22, 0x33}));
}

TEST(ParagraphPainter, AutomaticTextOnDarkShadingIsWhite)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    struct Case {
        std::optional<doc::Rgb> shading;
        std::optional<doc::Rgb> highlight;
        doc::Rgb text;
    };
    const Case cases[] = {
        {doc::Rgb{0x20, 0x20, 0x20}, std::nullopt, {0xFF, 0xFF, 0xFF}},
        {doc::Rgb{0xE0, 0xE0, 0xE0}, std::nullopt, {0, 0, 0}},
        // Shading decides the colour, the highlight the background.
        {doc::Rgb{0xE0, 0xE0, 0xE0}, doc::Rgb{0, 0, 0x80}, {0, 0, 0}},
        {std::nullopt, doc::Rgb{0, 0, 0x80}, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        RunStyle style = plain_style();
        style.shading = c.shading;
        style.highlight = c.highlight;
        auto para = synthetic_para("ab", {{2, style}});
        DrawList out = paint(doc, *para);
        auto rects = items_of<Rect>(out);
        ASSERT_EQ(rects.size(), 2u);  // one per cluster
        EXPECT_EQ(rects[0]->flags, kRectBackground);
        EXPECT_EQ(rects[0]->color, c.highlight ? *c.highlight : *c.shading);
        auto glyphs = items_of<Glyphs>(out);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0]->color, c.text);
        EXPECT_EQ(glyphs[0]->background, c.highlight ? c.highlight : c.shading);
    }
}

TEST(ParagraphPainter, UnderlinesSkipSpacesOfWordsAndTrailingSpaces)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab cd  ", {}));
    RunStyle words = plain_style();
    words.underline = doc::UnderlineKind::Words;
    auto para = synthetic_para("ab cd  ", {{7, words}});
    DrawList painted3 = paint(doc, *para);
    auto lines = items_of<Line>(painted3);
    ASSERT_EQ(lines.size(), 4u);  // a, b, c, d
    EXPECT_FLOAT_EQ(lines[2]->x0, kOrigin.x + 18);

    RunStyle single = plain_style();
    single.underline = doc::UnderlineKind::Single;
    auto trailing = synthetic_para("ab cd  ", {{7, single}});
    DrawList painted4 = paint(doc, *trailing);
    lines = items_of<Line>(painted4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0]->x1, kOrigin.x + 30);  // ends under "d"
}

TEST(ParagraphPainter, TextEffectsDrawOutlinesOverAnInvisibleRun)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}), {revision("Ann")});
    RunStyle fx = plain_style();
    fx.textEffects = doc::TextEffects{};
    auto para = synthetic_para("ab", {{2, fx}});
    DrawList out = paint(doc, *para);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_NE(out[0].get_if<TextPath>(), nullptr);
    EXPECT_FALSE(out[0].get_if<TextPath>()->outline.empty());
    EXPECT_EQ(out[1].get_if<Glyphs>()->opacity, 0);

    fx.ins = 0;
    auto tracked = synthetic_para("ab", {{2, fx}});
    out = paint(doc, *tracked);
    EXPECT_TRUE(items_of<TextPath>(out).empty());
    EXPECT_EQ(items_of<Glyphs>(out)[0]->opacity, 1);
}

TEST(ParagraphPainter, BorderBoxWidthsAndStyles)
{
    struct Case {
        doc::BorderStyle style;
        float width;
        float drawn;
        Dash dash;
    };
    const Case cases[] = {
        {doc::BorderStyle::Thick, 0.1F, 1.5F, Dash::Solid},
        {doc::BorderStyle::Dotted, 0.1F, 0.25F, Dash::Dotted},
        {doc::BorderStyle::Double, 2, 2, Dash::Double},
        {doc::BorderStyle::Wave, 1, 1, Dash::Wavy},
    };
    for (const Case& c : cases) {
        doc::Border border;
        border.style = c.style;
        border.width = c.width;
        border.space = 2;
        DrawList out;
        draw_border_box(border, out, 10, 20, 5, 15, 1);
        auto lines = items_of<Line>(out);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_FLOAT_EQ(lines[0]->x0, 8);  // top, from left - space
        EXPECT_FLOAT_EQ(lines[3]->x0, 22);  // right
        for (const Line* l : lines) {
            EXPECT_FLOAT_EQ(l->width, c.drawn);
            EXPECT_EQ(l->dash, c.dash);
            EXPECT_EQ(l->color, (doc::Rgb{0, 0, 0}));
        }
    }
    // Adjacent clusters with one border share one box.
    RunStyle boxed = plain_style();
    boxed.border = doc::Border{doc::BorderStyle::Single, 1, doc::Rgb{9, 9, 9}, 0};
    doc::Document doc = document_with(doc::paragraph_from_text("abc", {}));
    auto para = synthetic_para("abc", {{2, boxed}, {1, plain_style()}});
    DrawList painted5 = paint(doc, *para);
    auto lines = items_of<Line>(painted5);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(lines[0]->x1 - lines[0]->x0, 12);
}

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

}
}

namespace calvera::layout::paint {
namespace {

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
