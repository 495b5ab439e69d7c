/*
 * Paints small synthetic paragraphs and checks the colours, underlines, outlines and borders that
 * come out. Each test sets a run style, builds a paragraph whose clusters advance by a fixed 6,
 * paints it and picks items out of the list by type. Offsets from the origin are therefore cluster
 * counts times 6. The document passed along carries the same text as the paragraph.
 */
#include "layout/paint/paragraph_painter.h"

#include "paragraph_painter_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace paragraph_painter_fixtures;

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
        // Dereferencing shading is valid because each row without a highlight sets it.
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
    // The list needs a name: items_of returns pointers into it, and they would dangle if it were a
    // temporary.
    DrawList painted3 = paint(doc, *para);
    auto lines = items_of<Line>(painted3);
    ASSERT_EQ(lines.size(), 4u);  // a, b, c, d
    // The "c" is the fourth cluster, after "a", "b" and a space, so its line starts at 3 x 6.
    EXPECT_FLOAT_EQ(lines[2]->x0, kOrigin.x + 18);

    RunStyle single = plain_style();
    single.underline = doc::UnderlineKind::Single;
    auto trailing = synthetic_para("ab cd  ", {{7, single}});
    DrawList painted4 = paint(doc, *trailing);
    lines = items_of<Line>(painted4);
    ASSERT_EQ(lines.size(), 1u);
    // The space between the words is underlined here, which makes one line over five clusters, 5 x
    // 6. The two trailing spaces add nothing.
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
    // The glyph run stays in the list at opacity 0, so its text is still there while the outlines
    // supply what is seen.
    EXPECT_EQ(out[1].get_if<Glyphs>()->opacity, 0);

    // Marking the run as inserted turns the effect off: the glyphs are painted visibly and no
    // outline is made.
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
        // The width expected after the lower limits: 0.1 is raised to 1.5 for a thick border but
        // to 0.25 for a dotted one, while 2 and 1 pass unchanged.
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
        // The box runs from x 10 to 20, and the space of 2 widens it to 8 and 22. No colour is set
        // on the border, and the lines come out black.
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
    // The split after two bytes leaves "c" outside the border.
    auto para = synthetic_para("abc", {{2, boxed}, {1, plain_style()}});
    DrawList painted5 = paint(doc, *para);
    auto lines = items_of<Line>(painted5);
    ASSERT_EQ(lines.size(), 4u);
    // Two clusters of 6 with no space around them; separate boxes would give eight lines, each box
    // 6 wide.
    EXPECT_FLOAT_EQ(lines[0]->x1 - lines[0]->x0, 12);
}

}
}
