#include "fonts/glyphs.h"
#include "layout/paint/paragraph_painter.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;

constexpr Point kOrigin{72, 100};
constexpr float kBaselineY = kOrigin.y + fixture::kBaseline;
constexpr doc::Rgb kShade{0xEF, 0xE3, 0xF7};

DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options = {})
{
    doc::BlockPath path{0};
    ParagraphSource source{doc, doc::StoryRef::body(), path};
    DrawList out;
    paint_paragraph_lines(source, para, 0, para.lines.size(), kOrigin, 1, options, out);
    return out;
}

// "ab cd" with a comment start after "a" and, when asked, its end after "c"; U+FFFC marks.
doc::Paragraph commented(bool with_start)
{
    doc::Paragraph p = doc::paragraph_from_text("ab cd", {});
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
    EXPECT_FLOAT_EQ(rects[0]->w, 24);
}

TEST(ProofMarks, StylesByKindAndScript)
{
    std::string latin = "teh";
    std::string arabic = "\xD9\x83\xD8\xAA\xD8\xA8";  // كتب
    struct Case {
        std::uint8_t kind;
        const std::string* text;
        std::size_t end;
        ProofStyle style;
    };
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

    options.typing_exclusion = TypingExclusion{doc::StoryRef::body(), {0}, 1, 2};
    DrawList typing = paint(doc, *para, options);
    EXPECT_EQ(items_of<Line>(typing).size(), 1u);
    options.typing_exclusion->path = {3};  // another paragraph: not excluded here
    DrawList elsewhere = paint(doc, *para, options);
    EXPECT_EQ(items_of<Line>(elsewhere).size(), 2u);
}

TEST(TabLeaders, DotsShareOneGridAndStopBeforeTheTabEnd)
{
    const fonts::FontFace* face = fixture::sans_face();
    float a = static_cast<float>(fonts::glyph_advance(*face, fonts::glyph_for_char(*face, U'.')) * 10 /
                                 face->units_per_em);
    a = std::max(a, 1.0F);
    doc::Document doc = document_with(doc::paragraph_from_text("a\tb", {}));
    std::vector<float> xs;
    for (float shift : {0.0F, 1.7F}) {
        auto para = synthetic_para("a\tb", {{3, plain_style(10)}});
        para->lines[0].positions = {0, 6 + shift, 36, 42};
        para->lines[0].leaders = {{1, 1}};
        DrawList out = paint(doc, *para);
        auto glyphs = items_of<Glyphs>(out);
        ASSERT_EQ(glyphs.size(), 2u);  // the text, then the leader
        const Glyphs& leader = *glyphs[1];
        EXPECT_TRUE(leader.text.empty());
        EXPECT_FALSE(leader.source.has_value());
        ASSERT_FALSE(leader.glyphs.empty());
        for (const PlacedGlyphId& g : leader.glyphs) {
            EXPECT_NEAR(std::remainder(g.x, a), 0, 1e-3);
            EXPECT_FLOAT_EQ(g.y, kBaselineY);
        }
        EXPECT_LT(leader.glyphs.back().x, kOrigin.x + 36 - 1.2F * a);
        EXPECT_GE(leader.glyphs.front().x, kOrigin.x + 6 + shift + a / 2 - 1e-3);
        xs.push_back(leader.glyphs.back().x);
    }
    EXPECT_FLOAT_EQ(xs[0], xs[1]);  // the last dots of both lines stand above each other
}

TEST(InlineObjects, ArePlaceholdersKeepingTheirText)
{
    doc::Paragraph p = doc::paragraph_from_text("ab", {});
    doc::InlineObject::Image image;
    image.alt = "A red kite";
    (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(image), {});
    (void)doc::insert_object_in_paragraph(p, 5, doc::InlineObject(doc::InlineObject::BookmarkStart{"x"}), {});
    std::string text = p.text();
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    para->clusters[1].object = 0;
    para->clusters[1].advance = 40;
    para->clusters[3].object = 1;
    para->object_boxes = {{30, 2}, {12, 0}};
    para->lines[0].positions = {0, 6, 46, 52, 52};
    doc::Document doc = document_with(std::move(p));
    DrawList out = paint(doc, *para);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 1u);  // the bookmark draws nothing
    EXPECT_EQ(rects[0]->flags, kRectPlaceholder);
    EXPECT_EQ(rects[0]->alt, "A red kite");
    EXPECT_FLOAT_EQ(rects[0]->x, kOrigin.x + 6);
    EXPECT_FLOAT_EQ(rects[0]->y, kBaselineY - 30);
    EXPECT_FLOAT_EQ(rects[0]->w, 40);
    EXPECT_FLOAT_EQ(rects[0]->h, 32);
}


TEST(Ruby, GlyphsStandOverTheirBaseAndPointAtIt)
{
    const std::string text = "ab";
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    auto ruby = std::make_shared<RubyLayout>();
    ruby->text = "xy";
    ruby->base_cluster = 1;
    ruby->raise = 8;
    ruby->glyphs = {{0, 'x', -1, 0}, {0, 'y', 3, 0.5F}};
    ruby->glyph_sources = {{0, 1}, {1, 2}};
    para->ruby.push_back(ruby);
    const doc::Document doc = document_with(doc::paragraph_from_text(text, {}));
    const DrawList out = paint(doc, *para);
    const auto runs = items_of<Glyphs>(out);
    const Glyphs* over = nullptr;
    for (const auto* run : runs) {
        if (run->text == "xy")
            over = run;
    }
    ASSERT_TRUE(over);
    ASSERT_EQ(over->glyphs.size(), 2U);
    EXPECT_FLOAT_EQ(over->glyphs[0].x, kOrigin.x + fixture::kAdvance - 1);
    EXPECT_FLOAT_EQ(over->glyphs[0].y, kBaselineY - 8);
    EXPECT_FLOAT_EQ(over->glyphs[1].x, kOrigin.x + fixture::kAdvance + 3);
    EXPECT_FLOAT_EQ(over->glyphs[1].y, kBaselineY - 8.5F);
    EXPECT_EQ(over->clusters[1].start, 1U);
    EXPECT_EQ(over->clusters[1].end, 2U);
    // Both glyphs stand for the base's text.
    ASSERT_TRUE(over->source);
    for (const auto& source : over->source->glyphs) {
        EXPECT_EQ(source.start, 1U);
        EXPECT_EQ(source.end, 2U);
    }
    // A ruby over a base on another line draws nothing here.
    ruby->base_cluster = 5;
    const DrawList elsewhere = paint(doc, *para);
    for (const auto* run : items_of<Glyphs>(elsewhere))
        EXPECT_NE(run->text, "xy");
}

}
}
