// Note references, inline objects and ruby in paragraphs laid out with the installed faces.

#include "layout/para/paragraph_layout.h"

#include "paragraph_layout_fixtures.h"

#include "doc/construct.h"
#include "doc/block.h"
#include "docx/write/write_docx.h"
#include "docx/read/read_docx.h"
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

TEST(LayoutParagraph, NoteReferencesShowTheirNumbersRaised)
{
    REQUIRE_FACES();
    Env e(300);
    doc::InlineObject::NoteRef known;
    known.id = 4;
    // The number shown comes from this map, not from the id: id 4 maps to 3, which as a lower-case
    // letter reads c.
    e.env.fields.note_numbers[4] = NoteNumber{3, doc::NumFormat::LowerLetter};
    const ParaLayout para = layout_paragraph(paragraph_with("Text", doc::InlineObject{known}), e.env);
    ASSERT_EQ(para.note_marks.size(), 1u);
    EXPECT_EQ(para.note_marks[0].note, 4u);
    EXPECT_EQ(para.text_units[0].text, "c");
    // The rise belongs to the run, so it is reached from the mark through its cluster.
    EXPECT_GT(para.run_metrics[para.clusters[para.note_marks[0].cluster].run].rise, 0);

    doc::InlineObject::NoteRef missing;
    missing.id = 9;
    // An id absent from the map falls back to number 1 in the format of its kind, 1 by default and
    // i for an endnote; a custom mark replaces the number altogether.
    EXPECT_EQ(note_number_text(e.env, missing), "1");
    missing.kind = doc::NoteKind::Endnote;
    EXPECT_EQ(note_number_text(e.env, missing), "i");
    missing.custom = "*";
    EXPECT_EQ(note_number_text(e.env, missing), "*");
}

TEST(LayoutParagraph, InlineObjectsTakeTheirStatedSize)
{
    REQUIRE_FACES();
    doc::InlineObject::Image picture;
    picture.w = 5000;
    picture.h = 1000;
    const doc::Paragraph paragraph = paragraph_with("a", doc::InlineObject{picture}, "b");
    Env e(600);
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    const auto object = std::find_if(para.clusters.begin(), para.clusters.end(),
                                     [](const Cluster& c) { return c.kind == ClusterKind::Object; });
    ASSERT_NE(object, para.clusters.end());
    // The stated 5000 comes out as 4000, while the height stays at 1000 and the column width of
    // 600 has no say: fit_pictures is not set here.
    EXPECT_EQ(object->advance, 4000);
    EXPECT_EQ(para.object_boxes[object->object].object_height, 1000);
    EXPECT_TRUE(object->break_after);

    Env fit(300);
    fit.env.fit_pictures = true;
    const ParaLayout fitted = layout_paragraph(paragraph, fit.env);
    const auto small = std::find_if(fitted.clusters.begin(), fitted.clusters.end(),
                                    [](const Cluster& c) { return c.kind == ClusterKind::Object; });
    EXPECT_FLOAT_EQ(small->advance, 300);
    // Scaling starts from the limited width of 4000, not the stated 5000, so the height is 1000 *
    // 300 / 4000 = 75; from 5000 it would be 60.
    EXPECT_FLOAT_EQ(fitted.object_boxes[small->object].object_height, 1000 * 300.0f / 4000);
    // The picture stands on the baseline and makes its line taller.
    const std::size_t index = static_cast<std::size_t>(small - fitted.clusters.begin());
    const auto line = std::find_if(fitted.lines.begin(), fitted.lines.end(), [&](const LayoutLine& l) {
        // end_cluster is exclusive, so a picture that opens the next line is not matched to this
        // one.
        return l.first_cluster <= index && index < l.end_cluster;
    });
    ASSERT_NE(line, fitted.lines.end());
    // With a picture 75 high on the baseline, the part below the baseline brings the line over 75;
    // the bound of 74 above it leaves some slack.
    EXPECT_GT(line->height, 75);
    EXPECT_GT(line->baseline - line->top, 74);

    struct Case {
        float width;
        float expected;
    };
    // The separator's rule takes the column's width up to 144: 100 stays 100, 500 gives 144.
    for (const Case c : {Case{100, 100}, Case{500, 144}}) {
        doc::InlineObject::Opaque separator;
        separator.format = "docx";
        separator.xml = "<w:r><w:separator/></w:r>";
        Env sep(c.width);
        const ParaLayout rule = layout_paragraph(paragraph_with("", doc::InlineObject{separator}), sep.env);
        ASSERT_EQ(rule.clusters.size(), 1u);
        EXPECT_EQ(rule.clusters[0].advance, c.expected);
    }
}

// The defaults suit a 12-point base: ruby of 6 raised by 10. NAN for either leaves the choice to
// the layout, which the fallback test uses.
doc::InlineObject ruby_object(std::string base, std::string text, doc::RubyAlign align, float size = 6,
                              float raise = 10)
{
    doc::InlineObject::Ruby ruby;
    ruby.base = std::move(base);
    ruby.ruby = std::move(text);
    ruby.align = align;
    ruby.size = size;
    ruby.raise = raise;
    return doc::InlineObject{ruby};
}

// The advance of the text shaped alone at the given size, as the ruby record's glyph spread
// starts from.
float text_advance(std::string_view text, float size)
{
    // Both sizes are set, so that the width doesn't depend on which one the script picks. Summing
    // cluster advances gives the natural width, free of line positions.
    doc::CharProps props = text_props();
    props.size = size;
    props.sizeCs = size;
    Env e(1000);
    const ParaLayout para = layout_paragraph(doc::paragraph_from_text(text, props), e.env);
    float width = 0;
    for (const auto& c : para.clusters)
        width += c.advance;
    return width;
}

TEST(LayoutParagraph, RubySpreadsOverItsBase)
{
    REQUIRE_FACES();
    struct Case {
        const char* name;
        std::string base;
        std::string ruby;
        doc::RubyAlign align;
    };
    const Case cases[] = {
        {"centre, narrow ruby", "WWWW", "ab", doc::RubyAlign::Center},
        {"left, narrow ruby", "WWWW", "ab", doc::RubyAlign::Left},
        {"right, narrow ruby", "WWWW", "ab", doc::RubyAlign::Right},
        {"distribute letters", "WWWW", "abc", doc::RubyAlign::DistributeLetter},
        {"distribute one letter", "WWWW", "a", doc::RubyAlign::DistributeLetter},
        {"distribute spaces", "WWWW", "abc", doc::RubyAlign::DistributeSpace},
        {"centre, wide ruby", "i", "wide ruby text", doc::RubyAlign::Center},
        {"left, wide ruby", "i", "wide ruby text", doc::RubyAlign::Left},
        {"right, wide ruby", "i", "wide ruby text", doc::RubyAlign::Right},
    };
    for (const auto& c : cases) {
        Env e(468);
        const doc::Paragraph paragraph = paragraph_with("a ", ruby_object(c.base, c.ruby, c.align), " b");
        const ParaLayout para = layout_paragraph(paragraph, e.env);
        ASSERT_EQ(para.ruby.size(), 1U) << c.name;
        const RubyLayout& ruby = *para.ruby[0];
        const Cluster& base = para.clusters[ruby.base_cluster];
        EXPECT_EQ(base.start, 2U) << c.name;
        EXPECT_EQ(ruby.text, c.ruby) << c.name;
        EXPECT_FLOAT_EQ(ruby.raise, 10) << c.name;
        ASSERT_EQ(ruby.glyphs.size(), c.ruby.size()) << c.name;  // one glyph per Latin letter
        EXPECT_EQ(ruby.glyph_sources.front(), (ByteRange{0, 1})) << c.name;

        const float r = text_advance(c.ruby, 6);
        const float b = text_advance(c.base, 12);
        // The wider of the two sets the cluster's width. With narrow ruby the spare room goes to
        // the ruby glyphs; with wide ruby spare is 0 and the base has room - b to move in.
        const float room = std::max(r, b);
        const float spare = room - r;
        EXPECT_NEAR(base.advance, room, 0.01) << c.name;
        // The ruby glyphs never reach out of the widened base.
        const float last_advance = text_advance(c.ruby.substr(c.ruby.size() - 1), 6);
        const std::size_t n = c.ruby.size();
        // Centring is the starting case, and a single letter under DistributeLetter keeps it,
        // since n - 1 would be a zero divisor. With 30 spare and three letters, centre leads by 15
        // and right by 30, DistributeLetter leaves gaps of 15 with no lead, and DistributeSpace
        // gaps of 10 with 5 at either end.
        float lead = spare / 2;
        float gap = 0;
        float shift = 0.5F;
        if (c.align == doc::RubyAlign::Left) {
            lead = 0;
            shift = 0;
        } else if (c.align == doc::RubyAlign::Right) {
            lead = spare;
            shift = 1;
        } else if (c.align == doc::RubyAlign::DistributeLetter && n > 1) {
            lead = 0;
            gap = spare / static_cast<float>(n - 1);
        } else if (c.align == doc::RubyAlign::DistributeSpace) {
            gap = spare / static_cast<float>(n);
            lead = gap / 2;
        }
        EXPECT_NEAR(ruby.glyphs.front().x, lead, 0.01) << c.name;
        // The last glyph starts one advance short of the ruby's end, pushed right by the n - 1
        // gaps before it.
        EXPECT_NEAR(ruby.glyphs.back().x, lead + r - last_advance + gap * static_cast<float>(n - 1), 0.02) << c.name;
        // The base's own glyphs move over by their share of the room the ruby adds.
        EXPECT_NEAR(para.glyphs[base.glyph_start].x, (room - b) * shift, 0.01) << c.name;
    }
}

TEST(LayoutParagraph, RubyRaisesItsLineAndFallsBackOnTheRunSize)
{
    REQUIRE_FACES();
    Env e(468);
    const ParaLayout plain = layout_paragraph(paragraph_of("a WWWW b"), e.env);
    // The raise is the last argument: 2 here against 20 below, with the same base, text and ruby
    // size, so only the raise differs.
    const ParaLayout low =
        layout_paragraph(paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Center, 6, 2), " b"), e.env);
    const ParaLayout high =
        layout_paragraph(paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Center, 6, 20), " b"), e.env);
    ASSERT_EQ(high.lines.size(), 1U);
    // A ruby that stays within the base's ascent leaves the line alone; a high one makes it taller.
    EXPECT_FLOAT_EQ(low.lines[0].height, plain.lines[0].height);
    // The ruby's height counts from the baseline to its top, so taking off the raise leaves the
    // ruby's own ascent.
    const float ascent = high.ruby[0]->height - 20;
    EXPECT_GT(ascent, 0);
    EXPECT_GT(high.lines[0].height, plain.lines[0].height);
    EXPECT_NEAR(high.lines[0].baseline - high.lines[0].top, 20 + ascent, 0.5);

    // Sizes that are not numbers: half the run's size, raised by the run's size.
    const ParaLayout unset = layout_paragraph(
        paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Left, NAN, NAN), " b"), e.env);
    ASSERT_EQ(unset.ruby.size(), 1U);
    EXPECT_FLOAT_EQ(unset.ruby[0]->raise, 12);
    // Left-aligned ruby puts its second letter one advance after the first, so this x tells the
    // size used: 6, half of the run's 12.
    EXPECT_NEAR(unset.ruby[0]->glyphs[1].x, text_advance("a", 6), 0.01);
    // The ruby clusters stay out of the paragraph's own.
    EXPECT_EQ(unset.clusters.size(), low.clusters.size());
    EXPECT_EQ(unset.glyphs.size(), low.glyphs.size());
}

// Ruby that the DOCX reader keeps as the file's markup is still set above its base.
TEST(LayoutParagraph, RubyKeptAsMarkupStandsAboveItsBase)
{
    REQUIRE_FACES();
    // The sizes in this markup are half-points: 12 means 6 pt, and the raise of 22 becomes the 11
    // expected below. The base is split over two runs and the ruby text holds an entity, so
    // joining and decoding are both put to the test.
    const std::string ruby_run =
        "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"left\"/><w:hps w:val=\"12\"/><w:hpsRaise w:val=\"22\"/>"
        "<w:hpsBaseText w:val=\"24\"/><w:lid w:val=\"en-US\"/></w:rubyPr><w:rt><w:r><w:t>ab &amp; c</w:t></w:r></w:rt>"
        "<w:rubyBase><w:r><w:t>WW</w:t></w:r><w:r><w:t>WW</w:t></w:r></w:rubyBase></w:ruby></w:r>";
    doc::Document document = doc::new_document();
    // Emptied first, so that body.front() after reading is the paragraph added here.
    document.body.clear();
    {
        doc::InlineObject::Opaque kept{"docx", ruby_run, "WWWW"};
        doc::Paragraph paragraph = paragraph_with("a ", doc::InlineObject{kept}, " b");
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    // Through the DOCX writer and reader, so that the markup is the reader's own.
    auto bytes = docx::write_docx(document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read) << read.error().message();
    const doc::Paragraph* paragraph = read->body.front()->paragraph();
    ASSERT_NE(paragraph, nullptr);
    // The markup must come back as a single object; otherwise the layout below would be tested on
    // something else.
    ASSERT_EQ(paragraph->objects().size(), 1U);

    Env e(468);
    const ParaLayout para = layout_paragraph(*paragraph, e.env);
    ASSERT_EQ(para.ruby.size(), 1U);
    EXPECT_EQ(para.ruby[0]->text, "ab & c");
    EXPECT_FLOAT_EQ(para.ruby[0]->raise, 11);
    const ParaLayout plain = layout_paragraph(paragraph_of("a WWWW b"), e.env);
    EXPECT_GT(para.lines[0].height, plain.lines[0].height) << "the ruby raises its line";
    // The base is set once, as in a paragraph without ruby.
    EXPECT_EQ(para.glyphs.size(), plain.glyphs.size());
}

}
}
