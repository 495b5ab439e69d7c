#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_placement.h"

#include "canvas_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

constexpr PageBox kLetter{612, 792, 72, 720};

void expect_rect(const Rect& r, float left, float top, float width, float height)
{
    EXPECT_NEAR(r.min.x, left, 0.01f);
    EXPECT_NEAR(r.min.y, top, 0.01f);
    EXPECT_NEAR(r.width(), width, 0.01f);
    EXPECT_NEAR(r.height(), height, 0.01f);
}

TEST(CanvasPlacement, OneLetterPageAtEveryFit)
{
    const std::vector<PageBox> pages = {kLetter};
    PlacementView view;
    const PagePlacement plain = canvas_page_placement(view, pages, 1000, 700);
    EXPECT_NEAR(plain.scale, 4.0f / 3.0f, 1e-6f);
    EXPECT_EQ(plain.columns, 1u);
    EXPECT_NEAR(plain.content_width, 1000, 0.01f);
    EXPECT_NEAR(plain.content_height, 1092, 0.01f);
    ASSERT_EQ(plain.rects.size(), 1u);
    expect_rect(plain.rects[0], 92, 18, 816, 1056);
    EXPECT_EQ(plain.bands, (std::vector<std::pair<float, float>>{{0.0f, 1056.0f}}));

    struct Case {
        std::string fit;
        float markup;
        float scale;
    };
    const Case cases[] = {
        {"onePage", 0, std::min((700.0f - 36) / 792, (1000.0f - 36) / 612)},
        {"pageWidth", kMarkupMarginWidth, (1000.0f - 56) / (612 + 216)},
        {"multiplePages", 0, std::min((700.0f - 36) / 792, (1000.0f - 54) / (2 * 612))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fit);
        view.fit = c.fit;
        view.markup_width = c.markup;
        EXPECT_NEAR(canvas_page_placement(view, pages, 1000, 700).scale, c.scale, 1e-5f);
    }
    view.fit = "onePage";
    view.markup_width = 0;
    EXPECT_NEAR(canvas_page_placement(view, pages, 1000, 700).scale, 0.838f, 0.001f);
}

TEST(CanvasPlacement, ColumnsRowsAndDirection)
{
    const std::vector<PageBox> three(3, kLetter);
    PlacementView view;
    view.zoom = 0.5f;  // 408 points a page on screen
    view.multiPage = true;
    EXPECT_EQ(canvas_page_placement(view, three, 1400, 700).columns, 3u) << "the automatic count exceeds two";

    // Pages of different widths in one column are centred in the column of the widest.
    const std::vector<PageBox> mixed = {kLetter, {306, 396, 36, 360}};
    const PagePlacement column = canvas_page_placement(PlacementView{}, mixed, 1000, 700);
    EXPECT_NEAR(column.rects[1].min.x + column.rects[1].width() / 2, column.rects[0].min.x + 408, 0.01f);
    EXPECT_NEAR(column.rects[1].min.y, 18 + 1056 + 18, 0.01f);

    // A right-to-left document mirrors the rows: the first page goes right.
    PlacementView rtl;
    rtl.zoom = 0.5f;
    rtl.multiPage = true;
    rtl.rtl = true;
    const std::vector<PageBox> two(2, kLetter);
    const PagePlacement mirrored = canvas_page_placement(rtl, two, 1000, 700);
    ASSERT_EQ(mirrored.columns, 2u);
    EXPECT_GT(mirrored.rects[0].min.x, mirrored.rects[1].min.x);
    EXPECT_NEAR(mirrored.rects[0].min.y, mirrored.rects[1].min.y, 0.01f);

    // The balloon margin goes to the page's left in a right-to-left document, inside the content.
    PlacementView margin_ltr;
    margin_ltr.markup_width = 216;
    PlacementView margin_rtl = margin_ltr;
    margin_rtl.rtl = true;
    for (const float width : {1000.0f, 1300.0f}) {
        SCOPED_TRACE(width);
        const PagePlacement ltr = canvas_page_placement(margin_ltr, {&kLetter, 1}, width, 700);
        const PagePlacement rtl_page = canvas_page_placement(margin_rtl, {&kLetter, 1}, width, 700);
        const float band = 216 * ltr.scale;
        EXPECT_LE(ltr.rects[0].max.x + band, ltr.content_width + 0.01f);
        EXPECT_GE(rtl_page.rects[0].min.x - band, -0.01f) << "the margin stays on the canvas";
        EXPECT_NEAR(rtl_page.rects[0].min.x - band, ltr.content_width - ltr.rects[0].max.x - band, 0.01f)
            << "page and margin mirror as one column";
    }

    // No pages: the viewport's size.
    const PagePlacement empty = canvas_page_placement(PlacementView{}, {}, 1000, 700);
    EXPECT_TRUE(empty.rects.empty());
    EXPECT_NEAR(empty.content_width, 1000, 0.01f);
}

TEST(CanvasPlacement, HiddenWhiteSpaceStacksTheTextBlocks)
{
    const std::vector<PageBox> pages = {kLetter, kLetter, {612, 792, 0, 0}};
    PlacementView view;
    view.hideWhiteSpace = true;
    const PagePlacement stacked = canvas_page_placement(view, pages, 1000, 700);
    const float l = 4.0f / 3.0f;
    ASSERT_EQ(stacked.bands.size(), 3u);
    EXPECT_NEAR(stacked.bands[0].second, 720 * l + 6 * l, 0.01f);
    EXPECT_NEAR(stacked.bands[1].first, 72 * l - 6 * l, 0.01f);
    // Each page begins 1 point below the visible end of the one before.
    for (std::size_t i = 1; i < 3; ++i) {
        const float seam = stacked.rects[i - 1].min.y + stacked.bands[i - 1].second + 1;
        EXPECT_NEAR(stacked.rects[i].min.y + stacked.bands[i].first, seam, 0.01f) << i;
    }
    // The last page keeps its bottom margin, and a page without a text block is not cut at its top.
    EXPECT_NEAR(stacked.bands[2].first, 0, 0.01f);
    EXPECT_NEAR(stacked.bands[2].second, 792 * l, 0.01f);

    // Editing a header shows whole pages again.
    view.focus_in_body = false;
    EXPECT_NEAR(canvas_page_placement(view, pages, 1000, 700).bands[1].first, 0, 0.01f);
}

TEST(CanvasPlacement, ReadModeIsOneRow)
{
    const std::vector<PageBox> pages(5, {400, 600, 0, 0});
    PlacementView view;
    view.readMode = true;
    const PagePlacement row = canvas_page_placement(view, pages, 1000, 700);
    EXPECT_EQ(row.columns, 5u);
    for (const Rect& r : row.rects)
        EXPECT_NEAR(r.min.y, 18, 0.01f);
    // The last page can be scrolled to the left edge.
    EXPECT_NEAR(row.content_width, row.rects.back().min.x + 1000 - 18, 0.01f);
}

TEST(CanvasGeometry, NearestPageAndPagePoints)
{
    // Two pages side by side, then a third below the first.
    const std::vector<Rect> rects = {{{0, 0}, {100, 200}}, {{120, 0}, {220, 200}}, {{0, 220}, {100, 420}}};
    struct Case {
        Point2 point;
        std::size_t page;
    };
    const Case cases[] = {
        {{50, 100}, 0},   // inside
        {{112, 100}, 1},  // between the two, nearer the second
        {{108, 100}, 0},
        {{170, -30}, 1},  // above the row: the page whose span holds it
        {{150, 300}, 2},  // vertical distance counts double
        {{50, 210}, 0},   // the gap, equally far: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_rect_index(rects, c.point.x, c.point.y), c.page) << c.point.x << "," << c.point.y;
    // Touching rectangles: the one whose middle is nearer.
    const std::vector<Rect> touching = {{{0, 0}, {100, 100}}, {{0, 100}, {100, 200}}};
    EXPECT_EQ(nearest_rect_index(touching, 50, 100), 0u);
    EXPECT_EQ(nearest_rect_index({}, 0, 0), std::nullopt);

    // A page drawn 816 points wide for 612: 40 points in is 30 page points.
    const std::vector<Rect> page = {{{10, 20}, {826, 1076}}};
    const std::vector<PageBox> boxes = {kLetter};
    const auto hit = canvas_hit_page(page, boxes, 1, 50, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 30, 1e-4f);
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);
    EXPECT_EQ(canvas_hit_page({}, boxes, 1, 0, 0), std::nullopt);
    // A page the layout does not know takes the default scale.
    EXPECT_FLOAT_EQ(page_screen_scale(page, {}, 0, 2), 2);
}

TEST(CanvasKeys, ChordsRunTheirCommands)
{
    const engine::Session session = engine::session_new(doc::new_document());
    auto key = [](std::string name, bool ctrl = false, bool shift = false, bool alt = false) {
        KeyEvent event{Key{std::move(name)}, true, false, {}};
        // Ctrl is the command key here, as the window system reports it.
        event.modifiers.ctrl = event.modifiers.command = ctrl;
        event.modifiers.shift = shift;
        event.modifiers.alt = alt;
        return event;
    };
    struct Case {
        KeyEvent event;
        std::optional<KeyCommand> command;
    };
    const Case cases[] = {
        {key("Enter"), KeyCommand{"text.newParagraph", false}},
        {key("KeyB", true), KeyCommand{"format.bold", false}},
        {key("KeyD", true, true), KeyCommand{"format.doubleUnderline", false}},
        {key("ArrowLeft"), KeyCommand{"caret.left", false}},
        {key("ArrowLeft", false, true), KeyCommand{"caret.left", true}},
        {key("ArrowLeft", true), KeyCommand{"caret.wordLeft", false}},
        {key("ArrowLeft", false, false, true), KeyCommand{"caret.wordLeft", false}},
        {key("End", true, true), KeyCommand{"caret.docEnd", true}},
        {key("KeyZ", true, true), KeyCommand{"edit.redo", false}},
        {key("KeyB", true, true), std::nullopt},  // Shift extends only a caret move
        {key("Backspace", false, true), KeyCommand{"text.backspace", false}},
        {key("KeyQ"), std::nullopt},
        {key("Equals", true), KeyCommand{"format.subscript", false}},
        {key("Plus", true), KeyCommand{"format.subscript", false}},  // one name with equals
        {key("Plus", true, true), KeyCommand{"format.superscript", false}},
        {key("F12"), KeyCommand{"file.saveAs", false}},
        {key("F13"), std::nullopt},
        {key("Slash", true), std::nullopt},  // punctuation without a name is never bound
        {key("ShiftLeft", false, true), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.key.name);
        const auto got = key_command(Keymap{}, session, c.event);
        ASSERT_EQ(got.has_value(), c.command.has_value());
        if (got) {
            EXPECT_EQ(got->id, c.command->id);
            EXPECT_EQ(got->extend, c.command->extend);
        }
    }
}

}
}
