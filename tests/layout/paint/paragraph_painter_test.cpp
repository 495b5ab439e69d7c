/*
 * Checks how tracked insertions, moves and deletions are painted, by pairing a synthetic paragraph
 * with a document that holds the revisions and inspecting the draw list that paint returns. A
 * run's style names its revision by index, and the order in which authors first appear in the
 * revision list decides the default colour. Page options then change the marks, hide deletions or
 * switch markup off. The helper items_of hands back pointers into the draw list, so that list must
 * outlive them.
 */
#include "layout/paint/paragraph_painter.h"

#include "paragraph_painter_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace paragraph_painter_fixtures;

using fixture::RunSpec;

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
    // Index 3 is skipped because it is Ann's second revision, so the seven runs stand for seven
    // different authors. Gus is the seventh, and place 6 wraps to 0, which is why the last
    // expected colour equals the first.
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
    // Dee comes from revision 4 yet has index 3, since Ann's repeat takes no new place. An unknown
    // name falls back to 0.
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
    // Bob is the second distinct author although his revision has index 2, so his deletion takes
    // the second palette colour. The move does not use Ann's colour but a green of its own.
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
            // Page y grows downwards, so 1.2 puts the underline below the baseline and -2.8 puts
            // the strike above it, through the letters.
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
    // Glyph 0 stands for a character the font lacks; without this check the comparison further
    // down could pass on missing glyphs.
    ASSERT_NE(hash, 0u);

    PageDrawOptions caret;
    caret.markup.deleteMark = DeleteMark::Caret;
    DrawList out = paint(doc, *para, caret);
    EXPECT_TRUE(items_of<Glyphs>(out).empty());
    auto strokes = items_of<Line>(out);
    ASSERT_EQ(strokes.size(), 2u);
    // The caret is two strokes meeting at the run's left edge: from 1.8 left and 1 below the
    // baseline up to 2 above it, then out to 1.8 right.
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
    // The highlight shows that a vanished deletion leaves no coloured background behind.
    RunStyle highlighted = deleted(0);
    highlighted.highlight = doc::Rgb{0xFF, 0xFF, 0};
    auto gone = synthetic_para("ab", {{2, highlighted}});
    EXPECT_TRUE(paint(doc, *gone, off).empty());

    RunStyle ins = inserted(0);
    ins.color = doc::Color::rgb({0x11, 0x22, 0x33});
    auto plain = synthetic_para("cd", {{2, ins}});
    DrawList out = paint(doc, *plain, off);
    // A single item means that no underline is drawn, and the run keeps its own colour instead of
    // the author's.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].get_if<Glyphs>()->color, (doc::Rgb{0x11, 0x22, 0x33}));
}

}
}
