#include "layout/position_geometry.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace calvera::layout {
namespace {

constexpr std::string_view kLatin = "Liberation Serif";
constexpr std::string_view kArabic = "Noto Naskh Arabic";

#define REQUIRE_FACES()                                                                                    \
    do {                                                                                                   \
        if (!fonts::family_installed(kLatin) || !fonts::family_installed(kArabic))                        \
            GTEST_SKIP() << "the test faces are not installed";                                            \
    } while (false)

doc::Paragraph para(std::string_view text, float line)
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 12;
    props.sizeCs = 12;
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    auto e = paragraph.edit();
    e.mark() = props;
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, line};
    return paragraph;
}

doc::Document document_of(const std::vector<doc::Paragraph>& paragraphs)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    for (const auto& paragraph : paragraphs)
        document.body.push_back(doc::share_block(doc::Block(paragraph)));
    return document;
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

DocLayout lay_out(const std::vector<doc::Paragraph>& paragraphs) { return lay_out(document_of(paragraphs)); }

doc::Pos body(std::uint32_t block, std::uint64_t off) { return doc::Pos{doc::StoryRef::body(), {block}, off}; }

const LineRun& run_of(const DocLayout& layout, std::uint32_t block)
{
    const auto boxes = find_position_boxes(layout, doc::StoryRef::body(), {block}, 0);
    EXPECT_FALSE(boxes.empty());
    return *boxes.front().run;
}

// Enough words to wrap over a few lines at the default text width.
std::string long_text(int words)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += (i ? " " : "") + std::string("word");
    return text;
}

TEST(PositionGeometry, CaretOfAThinLineIsFourPointsLong)
{
    REQUIRE_FACES();
    const DocLayout layout = lay_out({para("thin", 1.5F)});
    const auto caret = caret_box(layout, body(0, 2), 0);
    ASSERT_TRUE(caret);
    EXPECT_FLOAT_EQ(caret->height, kMinCaretLength);
    EXPECT_FLOAT_EQ(caret->width, 0);
}

TEST(PositionGeometry, HitTestingReturnsTheNearestCaretStop)
{
    REQUIRE_FACES();
    const std::string text = "Latin words and نص عربي together";
    const DocLayout layout = lay_out({para(text, 14)});
    ASSERT_EQ(layout.pages.size(), 1U);
    const auto& run = *layout.pages[0].body.back().get_if<LineRun>();
    for (const std::uint64_t off : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{12},
                                    static_cast<std::uint64_t>(text.find("عربي")), std::uint64_t{text.size()}}) {
        const auto caret = caret_box(layout, body(0, off), 0);
        ASSERT_TRUE(caret) << off;
        // Slightly beside the caret, on the line: the same offset comes back.
        const auto hit = hit_test_page(layout, 0, doc::StoryRef::body(), caret->x + 0.4F, caret->y + 5);
        ASSERT_TRUE(hit) << off;
        const auto back = caret_box(layout, *hit, 0);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, caret->x, 0.5) << off;
    }
    // Far below the text the nearest line answers.
    const auto below = hit_test_page(layout, 0, doc::StoryRef::body(), run.origin.x, 700);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->path, doc::BlockPath{0});
}

TEST(PositionGeometry, VerticalMovesCrossPages)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 70; ++i)
        paragraphs.push_back(para(i % 2 ? "سطر عربي " + std::to_string(i) : "Latin line " + std::to_string(i), 12));
    const DocLayout layout = lay_out(paragraphs);
    ASSERT_GE(layout.pages.size(), 2U);
    const std::size_t last_on_first = layout.pages[1].first_block - 1;

    const auto down = vertical_move(layout, body(3, 0), false, 1, 0, 0);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->pos.path, doc::BlockPath{4});

    const auto across = vertical_move(layout, body(static_cast<std::uint32_t>(last_on_first), 0), false, 1, 0, 0);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->pos.path, doc::BlockPath{static_cast<std::uint32_t>(last_on_first + 1)});

    const auto up = vertical_move(layout, body(static_cast<std::uint32_t>(last_on_first + 1), 0), false, -1, 1, 0);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->pos.path, doc::BlockPath{static_cast<std::uint32_t>(last_on_first)});

    EXPECT_FALSE(vertical_move(layout, body(0, 0), false, -1, 0, 0));
    EXPECT_FALSE(vertical_move(layout, body(69, 0), false, 1, layout.pages.size() - 1, 0));
}

TEST(PositionGeometry, LineRangeStopsBeforeALineBreak)
{
    REQUIRE_FACES();
    const DocLayout layout = lay_out({para("first\nsecond", 12)});
    const auto range = line_range_at(layout, body(0, 2), 0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start.off, 0U);
    EXPECT_EQ(range->end.off, 5U);
    const auto next = line_range_at(layout, body(0, 6), 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->start.off, 6U);
    EXPECT_EQ(next->end.off, 12U);
}


TEST(SelectionRects, MarkBoxesAndLineBoxesAcrossParagraphs)
{
    REQUIRE_FACES();
    const doc::Document document = document_of({para(long_text(40), 14), para(long_text(40), 14)});
    const DocLayout layout = lay_out(document);
    const auto& first = *run_of(layout, 0).para;
    const auto& second = *run_of(layout, 1).para;
    ASSERT_GE(first.lines.size(), 2U);
    ASSERT_GE(second.lines.size(), 2U);
    const doc::Pos from = body(0, first.lines[0].start + 7);
    const doc::Pos to = body(1, second.lines[0].start + 7);

    const auto rects = selection_rects(layout, document, from, to, 0);
    // Forwards and backwards give the same boxes.
    EXPECT_EQ(selection_rects(layout, document, to, from, 0), rects);
    // One span per line of the first paragraph, its mark, and the start of the second's first line.
    ASSERT_EQ(rects.size(), first.lines.size() + 2);
    const auto& mark = rects[first.lines.size()];
    EXPECT_FLOAT_EQ(mark.width, 5);
    const auto last_caret = caret_box(layout, body(0, first.lines.back().end), 0);
    ASSERT_TRUE(last_caret);
    EXPECT_NEAR(mark.x, last_caret->x, 0.01);
    EXPECT_FLOAT_EQ(mark.height, first.lines.back().height);
    // The first box starts at the selection's start, the last ends at its end.
    const auto start_caret = caret_box(layout, from, 0);
    const auto end_caret = caret_box(layout, to, 0);
    ASSERT_TRUE(start_caret && end_caret);
    EXPECT_NEAR(rects.front().x, start_caret->x, 0.01);
    EXPECT_NEAR(rects.back().x + rects.back().width, end_caret->x, 0.01);
    EXPECT_NEAR(rects.back().y, end_caret->y, 0.01);
    for (const auto& rect : rects)
        EXPECT_EQ(rect.page, 0U);

    // Ending exactly at the start of a wrapped line: that line adds nothing.
    const doc::Pos at_wrap = body(0, first.lines[1].start);
    const auto upto = selection_rects(layout, document, body(0, 0), at_wrap, 0);
    ASSERT_EQ(upto.size(), 1U);
    EXPECT_NEAR(upto[0].y, caret_box(layout, body(0, 0), 0)->y, 0.01);
}

TEST(SelectionRects, EmptyAndRightToLeftParagraphs)
{
    REQUIRE_FACES();
    doc::Paragraph arabic = para("نص عربي قصير", 14);
    arabic.edit().props().bidi = true;
    const doc::Document document = document_of({para("before", 14), para("", 14), arabic, para("after", 14)});
    const DocLayout layout = lay_out(document);

    const auto rects = selection_rects(layout, document, body(0, 0), body(3, 2), 0);
    // before: span + mark; empty: one 5 pt box; Arabic: span + mark; after: span.
    ASSERT_EQ(rects.size(), 6U);
    const auto empty_caret = caret_box(layout, body(1, 0), 0);
    ASSERT_TRUE(empty_caret);
    EXPECT_NEAR(rects[2].x, empty_caret->x, 0.01);
    EXPECT_FLOAT_EQ(rects[2].width, 5);
    EXPECT_FLOAT_EQ(rects[2].y, empty_caret->y);

    const auto& text = rects[3];
    const auto& mark = rects[4];
    EXPECT_FLOAT_EQ(mark.width, 5);
    // The mark of a right-to-left line lies left of its text.
    EXPECT_NEAR(mark.x + 5, text.x, 0.01);
}

TEST(SelectionRects, SelectionOverAPageBreakHasBoxesOnBothPages)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 70; ++i)
        paragraphs.push_back(para("line " + std::to_string(i), 12));
    const doc::Document document = document_of(paragraphs);
    const DocLayout layout = lay_out(document);
    ASSERT_GE(layout.pages.size(), 2U);
    const auto split = static_cast<std::uint32_t>(layout.pages[1].first_block);
    const auto rects = selection_rects(layout, document, body(split - 1, 0), body(split, 3), 0);
    ASSERT_EQ(rects.size(), 3U);  // span and mark on page 0, span on page 1
    EXPECT_EQ(rects[0].page, 0U);
    EXPECT_EQ(rects[1].page, 0U);
    EXPECT_EQ(rects[2].page, 1U);
}

TEST(SelectionRects, TurnedRunsSwapTheSides)
{
    REQUIRE_FACES();
    const doc::Document document = document_of({para("turned text", 14)});
    const DocLayout flat = lay_out(document);
    const auto flat_rects = selection_rects(flat, document, body(0, 0), body(0, 6), 0);
    ASSERT_EQ(flat_rects.size(), 1U);
    const float span = flat_rects[0].width;
    const float lh = flat_rects[0].height;

    struct Case {
        Turn turn;
        float dx;  // from the run origin
        float dy;
    };
    for (const Case c : {Case{Turn::Clockwise, -lh, 0}, Case{Turn::CounterClockwise, 0, -span}}) {
        DocLayout turned = flat;
        for (auto& item : turned.pages[0].body) {
            if (auto* run = item.get_if<LineRun>())
                run->turn = c.turn;
        }
        const auto& run = run_of(turned, 0);
        const float a = flat_rects[0].x - run.origin.x;
        const auto rects = selection_rects(turned, document, body(0, 0), body(0, 6), 0);
        ASSERT_EQ(rects.size(), 1U);
        EXPECT_FLOAT_EQ(rects[0].width, lh);
        EXPECT_FLOAT_EQ(rects[0].height, span);
        EXPECT_NEAR(rects[0].x, run.origin.x + c.dx, 0.01);
        EXPECT_NEAR(rects[0].y, run.origin.y + (c.turn == Turn::Clockwise ? a : -a) + c.dy, 0.01);
    }
}

TEST(ColumnRanges, OrderStoriesAndLimit)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 10; ++i)
        paragraphs.push_back(para("column text " + std::to_string(i), 12));
    const doc::Document document = document_of(paragraphs);
    const DocLayout layout = lay_out(document);
    const auto& run = run_of(layout, 0);
    const float x1 = run.origin.x + 10;
    const float x2 = run.origin.x + 40;

    const auto ranges = column_ranges(layout, document, body(0, 0), body(9, 0), x2, x1, 0, 100);
    ASSERT_EQ(ranges.size(), 10U);
    EXPECT_EQ(column_ranges(layout, document, body(9, 0), body(0, 0), x1, x2, 0, 100), ranges);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(ranges[i].start.path, doc::BlockPath{i});
        EXPECT_EQ(ranges[i].start.off, line_offset_at_x(*run_of(layout, i).para, 0, 10));
        EXPECT_EQ(ranges[i].end.off, line_offset_at_x(*run_of(layout, i).para, 0, 40));
        EXPECT_LT(ranges[i].start.off, ranges[i].end.off);
    }
    EXPECT_EQ(column_ranges(layout, document, body(0, 0), body(9, 0), x1, x2, 0, 3).size(), 3U);
    const doc::Pos header{doc::StoryRef::part(1), {0}, 0};
    EXPECT_TRUE(column_ranges(layout, document, body(0, 0), header, x1, x2, 0, 100).empty());
    EXPECT_TRUE(column_ranges(layout, document, body(0, 0), body(9, 0), x1, NAN, 0, 100).empty());
}

ObjectFrame frame_at(Rect rect, float deg = 0, doc::WrapKind wrap = doc::WrapKind::InFrontOfText,
                     std::optional<std::uint32_t> text_box = std::nullopt, std::uint64_t offset = 0)
{
    ObjectFrame frame;
    frame.rect = rect;
    frame.transform.deg = deg;
    frame.wrap = wrap;
    frame.text_box = text_box;
    frame.offset = offset;
    frame.path = {0};
    return frame;
}

DocLayout page_with(std::vector<PageItem> items)
{
    DocLayout layout;
    layout.pages.emplace_back();
    layout.pages[0].body = std::move(items);
    return layout;
}

TEST(ObjectAtPoint, FramesByShapeTurnAndTextBox)
{
    struct Case {
        const char* name;
        ObjectFrame frame;
        float x;
        float y;
        bool hit;
    };
    const Rect bar{150, 190, 100, 20};  // centre (200, 200)
    const Rect text_box{100, 100, 200, 100};
    const Rect small{100, 100, 10, 10};
    const Case cases[] = {
        {"unturned bar, 40 above", frame_at(bar), 200, 160, false},
        {"unturned bar, 40 right", frame_at(bar), 240, 200, true},
        {"turned bar, 40 above", frame_at(bar, 90), 200, 160, true},
        {"turned bar, 40 right", frame_at(bar, 90), 240, 200, false},
        {"turned -270 like 90", frame_at(bar, -270), 200, 160, true},
        {"tolerance outside the edge", frame_at(bar), 200, 213.5F, true},
        {"beyond the tolerance", frame_at(bar), 200, 214.5F, false},
        {"text box border band", frame_at(text_box, 0, doc::WrapKind::Square, 7), 102, 150, true},
        {"text box centre", frame_at(text_box, 0, doc::WrapKind::Square, 7), 200, 150, false},
        {"small text box inside", frame_at(small, 0, doc::WrapKind::Square, 7), 105, 105, true},
        {"small text box grown", frame_at(small, 0, doc::WrapKind::Square, 7), 97, 105, true},
        {"not-a-number turn counts as none", frame_at(bar, NAN), 240, 200, true},
    };
    for (const auto& c : cases) {
        const DocLayout layout = page_with({c.frame});
        const auto hit = object_at_point(layout, 0, false, 0, c.x, c.y, 4);
        EXPECT_EQ(hit.has_value(), c.hit) << c.name;
        // Mirroring a rectangle about its own centre changes nothing about where it is hit.
        ObjectFrame mirrored = c.frame;
        mirrored.transform.flip_h = true;
        mirrored.transform.flip_v = true;
        EXPECT_EQ(object_at_point(page_with({mirrored}), 0, false, 0, c.x, c.y, 4).has_value(), c.hit) << c.name;
    }
    EXPECT_FALSE(object_at_point(page_with({frame_at(bar)}), 1, false, 0, 200, 200, 4));
}

TEST(ObjectAtPoint, TopmostFrameWinsAndBehindTextYieldsToText)
{
    REQUIRE_FACES();
    const DocLayout two = page_with({frame_at({0, 0, 100, 100}, 0, doc::WrapKind::Square, std::nullopt, 1),
                                     frame_at({50, 50, 100, 100}, 0, doc::WrapKind::Square, std::nullopt, 2)});
    const auto top = object_at_point(two, 0, false, 0, 75, 75, 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->pos.off, 2U);
    EXPECT_EQ(top->page, 0U);

    const doc::Document document = document_of({para("text over a picture", 14)});
    DocLayout layout = lay_out(document);
    const Point origin = run_of(layout, 0).origin;
    const float line_y = origin.y + 5;
    const Rect under{origin.x, origin.y - 5, 300, 200};
    layout.pages[0].body.insert(layout.pages[0].body.begin(),
                                frame_at(under, 0, doc::WrapKind::BehindText, std::nullopt, 9));
    EXPECT_FALSE(object_at_point(layout, 0, false, 0, origin.x + 20, line_y, 4));
    const auto below = object_at_point(layout, 0, false, 0, origin.x + 20, origin.y + 150, 4);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->pos.off, 9U);
    EXPECT_EQ(story_under_point(layout, 0, origin.x + 20, line_y), doc::StoryRef::body());
    EXPECT_FALSE(story_under_point(layout, 0, origin.x + 20, origin.y + 150));
}

}
}
