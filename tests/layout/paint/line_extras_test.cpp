/*
 * Covers the marks painted around a paragraph's text: the shading of commented ranges and the
 * underlines of proofing issues. Comment ranges come from start and end objects in the paragraph
 * itself, while proofing marks are set directly on the layout. Both depend on the draw options, so
 * the tests paint the same paragraph again with an option changed and compare what remains.
 */
#include "fonts/glyphs.h"
#include "layout/paint/paragraph_painter.h"
#include "line_extras_fixtures.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;
using namespace line_extras_fixtures;

constexpr doc::Rgb kShade{0xEF, 0xE3, 0xF7};

// "ab cd" with a comment start after "a" and, when asked, its end after "c"; U+FFFC marks.
doc::Paragraph commented(bool with_start)
{
    doc::Paragraph p = doc::paragraph_from_text("ab cd", {});
    // A byte offset: 4 is just after "ab c". The start marker goes in first and takes three bytes
    // of UTF-8, which moves the same place to 7.
    std::uint64_t end_at = 4;
    if (with_start) {
        (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(doc::InlineObject::CommentStart{7}), {});
        end_at += 3;
    }
    (void)doc::insert_object_in_paragraph(p, end_at, doc::InlineObject(doc::InlineObject::CommentEnd{7}), {});
    return p;
}

TEST(CommentShading, RangeOverTwoLinesShadesBothParts)
{
    doc::Paragraph p = commented(true);
    std::string text = p.text();  // a, U+FFFC, "b c", U+FFFC, d
    // The first line ends at byte 6: one for "a", three for the marker, one each for "b" and the
    // space.
    auto para = synthetic_para(text, {{text.size(), plain_style()}}, {{6, LineEnd::Wrapped}, {text.size(), LineEnd::ParagraphEnd}});
    doc::Document doc = document_with(std::move(p));
    DrawList out = paint(doc, *para);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 2u);
    // First line "a￼b " from after "a" to its end; second line "c￼d" up to the end marker.
    EXPECT_EQ(rects[0]->color, kShade);
    EXPECT_EQ(rects[0]->flags, 0);
    EXPECT_FLOAT_EQ(rects[0]->x, kOrigin.x + 6);
    EXPECT_FLOAT_EQ(rects[0]->x + rects[0]->w, kOrigin.x + 18);
    EXPECT_FLOAT_EQ(rects[0]->y, kOrigin.y);
    EXPECT_FLOAT_EQ(rects[0]->h, fixture::kLineHeight);
    EXPECT_FLOAT_EQ(rects[1]->x, kOrigin.x);
    EXPECT_FLOAT_EQ(rects[1]->w, 6);
    EXPECT_FLOAT_EQ(rects[1]->y, kOrigin.y + fixture::kLineHeight);
    // Drawn before the text of the line.
    EXPECT_NE(out[0].get_if<Rect>(), nullptr);

    PageDrawOptions no_comments;
    no_comments.markup.comments = false;
    DrawList hidden = paint(doc, *para, no_comments);
    EXPECT_TRUE(items_of<Rect>(hidden).empty());
}

TEST(CommentShading, EndWithoutStartShadesFromTheParagraphStart)
{
    doc::Paragraph p = commented(false);
    std::string text = p.text();
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    doc::Document doc = document_with(std::move(p));
    DrawList out = paint(doc, *para);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0]->x, kOrigin.x);
    // No start marker means the range is taken to begin before this paragraph. The shade covers
    // the four characters of "ab c" at 6 each, 24 in all, and leaves "d" out.
    EXPECT_FLOAT_EQ(rects[0]->w, 24);
}

TEST(ProofMarks, StylesByKindAndScript)
{
    std::string latin = "teh";
    // Three letters of two bytes each, so 6 is the end of the word and 5 falls inside the last
    // letter.
    std::string arabic = "\xD9\x83\xD8\xAA\xD8\xA8";  // كتب
    struct Case {
        std::uint8_t kind;
        const std::string* text;
        std::size_t end;
        ProofStyle style;
    };
    // Kind 0 looks at the text: a whole Arabic word gets a thinner dotted line, and a missing text
    // or a range that splits a letter falls back to the wavy one. Kind 1 keeps its double line
    // over Arabic too.
    const Case cases[] = {
        {0, &latin, 3, {0.8F, Dash::Wavy, {0xE0, 0x24, 0x24}}},
        {0, &arabic, 6, {0.55F, Dash::Dotted, {0x9A, 0x77, 0x77}}},
        {0, &arabic, 5, {0.8F, Dash::Wavy, {0xE0, 0x24, 0x24}}},  // not on a character boundary
        {0, nullptr, 6, {0.8F, Dash::Wavy, {0xE0, 0x24, 0x24}}},
        {1, &arabic, 6, {0.8F, Dash::Double, {0x2B, 0x57, 0xC0}}},
        {7, &latin, 3, {0.8F, Dash::Dotted, {0x8A, 0x6D, 0x3B}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << " " << c.end);
        EXPECT_EQ(proof_mark_style(c.kind, c.text, 0, c.end), c.style);
    }
}

TEST(ProofMarks, UnderlinesSkipTheWordBeingTypedAndTinyIssues)
{
    auto para = synthetic_para("ab cd e", {{7, plain_style()}});
    // Byte ranges of the three words; the flag picks the double line over the wavy one.
    para->proof_marks.marks = {{0, 2, false}, {3, 5, true}, {6, 7, false}};
    para->lines[0].positions[6] = para->lines[0].positions[7] - 0.5F;  // "e" is half a point wide
    doc::Document doc = document_with(doc::paragraph_from_text("ab cd e", {}));
    PageDrawOptions options;
    options.proofing_marks = true;
    DrawList out = paint(doc, *para, options);
    auto lines = items_of<Line>(out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->dash, Dash::Wavy);
    EXPECT_EQ(lines[1]->dash, Dash::Double);
    EXPECT_FLOAT_EQ(lines[0]->y0, kBaselineY + 2.5F);
    EXPECT_FALSE(lines[0]->background.has_value());

    // The excluded range 1 to 2 overlaps the first word's 0 to 2, so that underline goes and the
    // one under "cd" stays.
    options.typing_exclusion = TypingExclusion{doc::StoryRef::body(), {0}, 1, 2};
    DrawList typing = paint(doc, *para, options);
    EXPECT_EQ(items_of<Line>(typing).size(), 1u);
    // The range is unchanged and only the path differs, so both underlines return: an exclusion
    // counts just for the paragraph it names.
    options.typing_exclusion->path = {3};  // another paragraph: not excluded here
    DrawList elsewhere = paint(doc, *para, options);
    EXPECT_EQ(items_of<Line>(elsewhere).size(), 2u);
}

}
}
