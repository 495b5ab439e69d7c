// Paragraphs of the model laid out end to end with the installed faces.

#include "layout/para/paragraph_layout.h"

#include "base/utf8.h"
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

constexpr std::string_view kLatin = "Liberation Serif";
constexpr std::string_view kArabic = "Noto Naskh Arabic";

#define REQUIRE_FACES()                                                                                   \
    do {                                                                                                  \
        if (!fonts::family_installed(kLatin) || !fonts::family_installed(kArabic))                        \
            GTEST_SKIP() << "the Liberation and Noto Naskh faces are not installed (scripts/setup installs them)"; \
    } while (0)

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 12;
    props.sizeCs = 12;
    return props;
}

doc::Paragraph paragraph_of(std::string_view text, const std::function<void(doc::ParaProps&)>& edit = {})
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    {
        auto e = paragraph.edit();
        e.mark() = text_props();
        if (edit)
            edit(e.props());
    }
    return paragraph;
}

// A paragraph whose n-th U+FFFC is the n-th object.
doc::Paragraph paragraph_with(std::string_view before, doc::InlineObject object, std::string_view after = "")
{
    doc::Paragraph paragraph = paragraph_of(std::string(before) + std::string(after));
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, before.size(), std::move(object), text_props()));
    return paragraph;
}

struct Env {
    doc::Document document = doc::new_document();
    ParaLayoutEnv env;

    explicit Env(float width)
    {
        env.document = &document;
        env.width = width;
    }
};

std::string line_text(const ParaLayout& para, const doc::Paragraph& paragraph, std::size_t line)
{
    const auto& l = para.lines[line];
    return paragraph.text().substr(l.start, l.end - l.start);
}

// The horizontal extent of a line's content: from its first to its last cluster that is not a
// trailing space, in visual coordinates when the line has boxes.
float content_width(const ParaLayout& para, const LayoutLine& line)
{
    std::size_t end = line.end_cluster;
    while (end > line.first_cluster && para.clusters[end - 1].kind == ClusterKind::Space)
        --end;
    if (line.visual.empty())
        return line.positions[end - line.first_cluster] - line.positions[0];
    float lo = 1e9f;
    float hi = -1e9f;
    for (std::size_t i = line.first_cluster; i < end; ++i) {
        const VisualBox& box = line.visual[i - line.first_cluster];
        lo = std::min(lo, box.x);
        hi = std::max(hi, box.x + box.width);
    }
    return hi - lo;
}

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
    EXPECT_EQ(two.lines[1].first_cluster, two.clusters.size());
    EXPECT_FLOAT_EQ(two.lines[1].height, two.lines[0].height);
}

TEST(LayoutParagraph, JustifiesAnArabicParagraphLineByLine)
{
    REQUIRE_FACES();
    Env e(200);
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 ";  // مرحبا بالعالم
    text.pop_back();
    const doc::Paragraph paragraph = paragraph_of(text, [](doc::ParaProps& p) {
        p.bidi = true;
        p.align = doc::ParaAlign::Justify;
    });
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_GE(para.lines.size(), 3u);
    EXPECT_FALSE(para.keep_ranges.empty());
    for (std::size_t i = 0; i < para.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutLine& line = para.lines[i];
        EXPECT_TRUE(line.rtl);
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
    ASSERT_NE(tab, para.clusters.end());
    const std::size_t tab_index = static_cast<std::size_t>(tab - para.clusters.begin());
    EXPECT_FLOAT_EQ(para.lines[0].positions[tab_index + 1], 72);
    for (std::size_t i = 0; i < para.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutLine& line = para.lines[i];
        if (i > 0) {
            EXPECT_EQ(line.positions[0], 36);
        }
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
    EXPECT_EQ(para.levels.size(), text.size());
    EXPECT_EQ(para.levels[0], 0);
    EXPECT_EQ(para.levels[4], 1);
    ASSERT_GE(para.lines.size(), 1u);
    const LayoutLine& line = para.lines[0];
    ASSERT_FALSE(line.visual.empty());
    // The Arabic word reads right to left: its first cluster stands right of its last.
    std::vector<std::size_t> arabic_clusters;
    for (std::size_t i = line.first_cluster; i < line.end_cluster; ++i) {
        if (para.clusters[i].start >= 4 && para.clusters[i].end <= 4 + arabic.size())
            arabic_clusters.push_back(i);
    }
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
    EXPECT_FALSE(layout_paragraph(paragraph_of("A", with_cap), e.env).drop_cap);
    EXPECT_FALSE(layout_paragraph(paragraph_of(" AB", with_cap), e.env).drop_cap);
    const ParaLayout para = layout_paragraph(paragraph_of("AB", with_cap), e.env);
    ASSERT_TRUE(para.drop_cap);
    EXPECT_EQ(para.drop_cap->lines, 3);
    EXPECT_EQ(para.drop_cap->cluster_count, 1u);
    EXPECT_EQ(para.clusters[0].advance, 0);
    EXPECT_GT(para.drop_cap_letter_width, 12);
    EXPECT_FLOAT_EQ(para.drop_cap->width, para.drop_cap_letter_width + 0.3f * 12);
    EXPECT_FLOAT_EQ(para.lines[0].positions[0], para.drop_cap->width);
    // Three lines of height even though the paragraph has one.
    EXPECT_GE(para.height, 3 * para.lines[0].height - 0.01f);
}

TEST(LayoutParagraph, AdjustsSpacingAndIndents)
{
    REQUIRE_FACES();
    Env e(300);
    const doc::Paragraph paragraph = paragraph_of("text");
    const doc::LineSpacing formatted = layout_paragraph(paragraph, e.env).format.lineSpacing;
    e.env.line_spacing_override = 2.5f;
    EXPECT_EQ(layout_paragraph(paragraph, e.env).format.lineSpacing, formatted);
    e.env.line_spacing_override = 1.5f;
    EXPECT_EQ(layout_paragraph(paragraph, e.env).format.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, 1.5f}));
    e.env.line_spacing_override.reset();

    doc::Paragraph chars = paragraph_of("text", [](doc::ParaProps& p) {
        p.indentLeft = 50;
        p.indentLeftChars = 2;
    });
    chars.edit().mark().size = 10.5f;
    EXPECT_FLOAT_EQ(layout_paragraph(chars, e.env).format.indentLeft, 21);
}

TEST(LayoutParagraph, HiddenTextBecomesEmptyClusters)
{
    REQUIRE_FACES();
    Env e(300);
    doc::Paragraph paragraph = paragraph_of("ab hidden cd");
    doc::CharProps hidden = text_props();
    hidden.hidden = true;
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
    EXPECT_EQ(empty, 6u);

    e.env.show_hidden = true;
    const ParaLayout shown = layout_paragraph(paragraph, e.env);
    EXPECT_TRUE(shown.hidden.empty());
    EXPECT_GT(shown.lines[0].positions.back(), para.lines[0].positions.back());
}

TEST(LayoutParagraph, SoftHyphensBreakWithoutAutomaticHyphenation)
{
    REQUIRE_FACES();
    Env e(300);
    const doc::Paragraph paragraph = paragraph_of("extra\xC2\xADordinary");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_EQ(para.hyphen_points.size(), 1u);
    const Cluster& point = para.clusters[para.hyphen_points[0]];
    EXPECT_EQ(point.end, 7u);
    EXPECT_TRUE(point.break_after);

    doc::Paragraph suppressed = paragraph_of("extra\xC2\xADordinary", [](doc::ParaProps& p) { p.suppressHyphens = true; });
    EXPECT_EQ(layout_paragraph(suppressed, e.env).hyphen_points.size(), 1u);

    // In a narrow column the word breaks there and the line draws a hyphen.
    Env narrow(40);
    const ParaLayout broken = layout_paragraph(paragraph, narrow.env);
    ASSERT_GE(broken.lines.size(), 2u);
    EXPECT_TRUE(broken.lines[0].hyphenated);
    EXPECT_GT(broken.lines[0].hyphen_width, 0);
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
    page.result = "1";
    const doc::Paragraph paragraph = paragraph_with("Page ", doc::InlineObject{page}, " of the text");
    const ParaLayout para = layout_paragraph(paragraph, e.env);
    ASSERT_EQ(para.text_units.size(), 1u);
    EXPECT_EQ(para.text_units[0].text, "v");
    EXPECT_TRUE(para.page_dependent);
    const Cluster& unit = para.clusters[para.text_units[0].first_cluster];
    EXPECT_EQ(unit.start, 5u);
    EXPECT_EQ(unit.end, 8u);
    EXPECT_EQ(unit.kind, ClusterKind::Text);
    EXPECT_GT(unit.advance, 0);

    // A later page start inside the paragraph gives the page in force at the field.
    e.env.fields.page_starts = {{0, 5}, {3, 6}};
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
    const auto& code_style = *codes.run_metrics[codes.clusters[0].run].style;
    EXPECT_EQ(code_style.shading, (doc::Rgb{217, 217, 217}));
}

TEST(LayoutParagraph, NoteReferencesShowTheirNumbersRaised)
{
    REQUIRE_FACES();
    Env e(300);
    doc::InlineObject::NoteRef known;
    known.id = 4;
    e.env.fields.note_numbers[4] = NoteNumber{3, doc::NumFormat::LowerLetter};
    const ParaLayout para = layout_paragraph(paragraph_with("Text", doc::InlineObject{known}), e.env);
    ASSERT_EQ(para.note_marks.size(), 1u);
    EXPECT_EQ(para.note_marks[0].note, 4u);
    EXPECT_EQ(para.text_units[0].text, "c");
    EXPECT_GT(para.run_metrics[para.clusters[para.note_marks[0].cluster].run].rise, 0);

    doc::InlineObject::NoteRef missing;
    missing.id = 9;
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
    EXPECT_EQ(object->advance, 4000);
    EXPECT_EQ(para.object_boxes[object->object].object_height, 1000);
    EXPECT_TRUE(object->break_after);

    Env fit(300);
    fit.env.fit_pictures = true;
    const ParaLayout fitted = layout_paragraph(paragraph, fit.env);
    const auto small = std::find_if(fitted.clusters.begin(), fitted.clusters.end(),
                                    [](const Cluster& c) { return c.kind == ClusterKind::Object; });
    EXPECT_FLOAT_EQ(small->advance, 300);
    EXPECT_FLOAT_EQ(fitted.object_boxes[small->object].object_height, 1000 * 300.0f / 4000);
    // The picture stands on the baseline and makes its line taller.
    const std::size_t index = static_cast<std::size_t>(small - fitted.clusters.begin());
    const auto line = std::find_if(fitted.lines.begin(), fitted.lines.end(), [&](const LayoutLine& l) {
        return l.first_cluster <= index && index < l.end_cluster;
    });
    ASSERT_NE(line, fitted.lines.end());
    EXPECT_GT(line->height, 75);
    EXPECT_GT(line->baseline - line->top, 74);

    struct Case {
        float width;
        float expected;
    };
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

TEST(LayoutParagraph, APageBreakAloneShowsNoLabel)
{
    REQUIRE_FACES();
    Env e(300);
    doc::ListLabel label;
    label.text = "\xE2\x80\xA2";
    e.env.label = label;
    EXPECT_FALSE(layout_paragraph(paragraph_of("\f"), e.env).label);
    EXPECT_TRUE(layout_paragraph(paragraph_of("a\f"), e.env).label);
}

TEST(DocGridMetrics, ReadsTheSectionGrid)
{
    const doc::Document document = doc::new_document();
    doc::SectionProps section;
    EXPECT_EQ(doc_grid_metrics(document, section), GridMetrics{});
    section.docGrid = doc::DocGrid{doc::DocGridType::Lines, 20, 0};
    const GridMetrics lines = doc_grid_metrics(document, section);
    EXPECT_EQ(lines.line_pitch, 20.0f);
    EXPECT_FALSE(lines.char_pitch);
    EXPECT_GT(lines.base_font_size, 0);
    section.docGrid = doc::DocGrid{doc::DocGridType::SnapToChars, 5000, 4096};
    const GridMetrics chars = doc_grid_metrics(document, section);
    EXPECT_EQ(chars.line_pitch, 1584.0f);
    ASSERT_TRUE(chars.char_pitch);
    EXPECT_FLOAT_EQ(*chars.char_pitch, chars.base_font_size + 1);
    EXPECT_TRUE(chars.snap_to_chars);
}

TEST(AllLettersUpper, IgnoresWhatIsNotALetter)
{
    EXPECT_TRUE(all_letters_upper("NATO-2"));
    EXPECT_TRUE(all_letters_upper("\xC3\x89T\xC3\x89"));  // ÉTÉ
    EXPECT_FALSE(all_letters_upper("Nato"));
}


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
        const float room = std::max(r, b);
        const float spare = room - r;
        EXPECT_NEAR(base.advance, room, 0.01) << c.name;
        // The ruby glyphs never reach out of the widened base.
        const float last_advance = text_advance(c.ruby.substr(c.ruby.size() - 1), 6);
        const std::size_t n = c.ruby.size();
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
    const ParaLayout low =
        layout_paragraph(paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Center, 6, 2), " b"), e.env);
    const ParaLayout high =
        layout_paragraph(paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Center, 6, 20), " b"), e.env);
    ASSERT_EQ(high.lines.size(), 1U);
    // A ruby that stays within the base's ascent leaves the line alone; a high one makes it taller.
    EXPECT_FLOAT_EQ(low.lines[0].height, plain.lines[0].height);
    const float ascent = high.ruby[0]->height - 20;
    EXPECT_GT(ascent, 0);
    EXPECT_GT(high.lines[0].height, plain.lines[0].height);
    EXPECT_NEAR(high.lines[0].baseline - high.lines[0].top, 20 + ascent, 0.5);

    // Sizes that are not numbers: half the run's size, raised by the run's size.
    const ParaLayout unset = layout_paragraph(
        paragraph_with("a ", ruby_object("WWWW", "ab", doc::RubyAlign::Left, NAN, NAN), " b"), e.env);
    ASSERT_EQ(unset.ruby.size(), 1U);
    EXPECT_FLOAT_EQ(unset.ruby[0]->raise, 12);
    EXPECT_NEAR(unset.ruby[0]->glyphs[1].x, text_advance("a", 6), 0.01);
    // The ruby clusters stay out of the paragraph's own.
    EXPECT_EQ(unset.clusters.size(), low.clusters.size());
    EXPECT_EQ(unset.glyphs.size(), low.glyphs.size());
}
}
}
