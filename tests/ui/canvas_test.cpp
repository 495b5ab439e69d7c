#include "ui/canvas.h"

#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "json/writer.h"
#include "layout/para/para_layout.h"
#include "layout/position_geometry.h"
#include "ui/app_state.h"
#include "ui/control_dispatch.h"
#include "ui/ribbon.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace calvera::ui {
namespace {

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


// A session with `paragraphs` long paragraphs, the caret at the start.
AppState state_with_paragraphs(int paragraphs, doc::Document document = doc::new_document())
{
    AppState state{engine::session_new(std::move(document))};
    const std::string words = "Words that fill a line of the page and then some more words after them. ";
    for (int i = 0; i < paragraphs; ++i) {
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += words;
        EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
        EXPECT_TRUE(engine::execute(state.session, "text.newParagraph", json::Value::object()));
    }
    EXPECT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
    return state;
}

// The canvas under a 100-point ribbon: a view 1000 x 700 points beside the scroll bar.
const Rect kArea{{0, 100}, {1000 + kScrollBarAllowance, 800}};

WheelEvent wheel_lines(float lines, bool ctrl = false)
{
    WheelEvent wheel;
    wheel.unit = WheelUnit::Line;
    wheel.delta = Point2{0, lines};
    wheel.modifiers.ctrl = ctrl;
    return wheel;
}

TEST(CanvasScroll, WheelStepsWithTheZoomAndOnlyOverTheCanvas)
{
    struct Case {
        float zoom;
        float step;
    };
    const Case cases[] = {{1, 56}, {4, 112}, {9, 112}, {0.25f, 42}, {std::nanf(""), 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_NEAR(wheel_line_step(c.zoom * kPointsPerPagePoint), c.step, 1e-3f);
    }

    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_GT(state.canvas.max_scroll.y, 1000);
    // Over the ribbon the wheel is not the canvas's.
    const std::vector<InputEvent> over_ribbon = {PointerMoved{{500, 50}}, wheel_lines(-3)};
    canvas_update(state, kArea, over_ribbon, 16);
    EXPECT_EQ(state.canvas.scroll_offset.y, 0);
    const std::vector<InputEvent> over_pages = {PointerMoved{{500, 400}}, wheel_lines(-3)};
    canvas_update(state, kArea, over_pages, 32);
    EXPECT_NEAR(state.canvas.scroll_offset.y, 3 * 56, 1e-3f);
    const std::vector<InputEvent> back = {wheel_lines(10)};
    canvas_update(state, kArea, back, 48);
    EXPECT_EQ(state.canvas.scroll_offset.y, 0) << "never above the content";
}

TEST(CanvasScroll, ZoomKeepsThePointUnderThePointer)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    const Point2 pointer{600, 500};
    const auto before = canvas_hit_page(state.page_screen_rects, state.canvas.pages, state.canvas.scale, pointer.x,
                                        pointer.y);
    ASSERT_TRUE(before);
    const std::vector<InputEvent> zoom = {PointerMoved{pointer}, wheel_lines(3, true)};
    canvas_update(state, kArea, zoom, 16);
    EXPECT_NEAR(state.session.view.zoom, std::pow(kWheelZoomStep, 3), 1e-3);
    const auto after = canvas_hit_page(state.page_screen_rects, state.canvas.pages, state.canvas.scale, pointer.x,
                                       pointer.y);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->page, before->page);
    EXPECT_NEAR(after->point.x, before->point.x, 1);
    EXPECT_NEAR(after->point.y, before->point.y, 1);

    // Off the canvas the gesture does nothing.
    const double zoomed = state.session.view.zoom;
    const std::vector<InputEvent> elsewhere = {PointerMoved{{600, 40}}, wheel_lines(3, true)};
    canvas_update(state, kArea, elsewhere, 32);
    EXPECT_EQ(state.session.view.zoom, zoomed);
}

TEST(CanvasScroll, RevealAndJumpBringTheCaretIntoView)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_TRUE(engine::execute(state.session, "caret.docEnd", json::Value::object()));
    refresh_canvas_layout(state);

    // The reveal scrolls only as far as needed: the caret ends 60 points above the bottom.
    state.canvas.reveal_caret = true;
    canvas_update(state, kArea, {}, 16);
    ASSERT_TRUE(state.canvas.caret);
    EXPECT_GT(state.canvas.scroll_offset.y, 0);
    EXPECT_NEAR(state.canvas.caret->top.y + state.canvas.caret->length, kArea.max.y - kRevealRoomY, 1);
    EXPECT_FALSE(state.canvas.reveal_caret);

    // The jump puts the caret's line 40 points below the top.
    ASSERT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
    state.canvas.jump_to_caret = true;
    canvas_update(state, kArea, {}, 32);
    EXPECT_NEAR(state.canvas.caret->top.y, kArea.min.y + kJumpLineRoom, 1);
    EXPECT_FALSE(state.canvas.jump_to_caret);

    // A request is taken once, clamped to the content.
    state.canvas.scroll_request = Point2{-50, 1e9f};
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas.scroll_offset.x, 0);
    EXPECT_EQ(state.canvas.scroll_offset.y, state.canvas.max_scroll.y);
    EXPECT_FALSE(state.canvas.scroll_request);
}

TEST(CanvasScroll, ArabicInterfaceStartsWideContentAtItsRightEndOnce)
{
    AppState state = state_with_paragraphs(2);
    state.interface_language = "ar";
    canvas_update(state, kArea, {}, 0);
    EXPECT_EQ(state.canvas.scroll_offset.x, 0) << "content as wide as the view stays";
    state.session.view.zoom = 3;
    canvas_update(state, kArea, {}, 16);
    ASSERT_GT(state.canvas.max_scroll.x, 100);
    EXPECT_EQ(state.canvas.scroll_offset.x, state.canvas.max_scroll.x);
    state.canvas.scroll_request = Point2{0, 0};
    canvas_update(state, kArea, {}, 32);
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas.scroll_offset.x, 0) << "scrolling back is not undone";
}

TEST(CanvasPointer, BetweenPagesAndTheDoublePressThatHidesWhiteSpace)
{
    const std::vector<Rect> rects = {{{100, 0}, {900, 1000}}, {{100, 1018}, {900, 2018}}};
    const std::vector<std::pair<float, float>> whole = {{0, 1000}, {0, 1000}};
    // With white space hidden the first page shows down to 900: the second begins there.
    const std::vector<Rect> stacked = {{{100, 0}, {900, 1000}}, {{100, 900}, {900, 1900}}};
    const std::vector<std::pair<float, float>> cut = {{0, 900}, {100, 1000}};
    struct Case {
        std::string name;
        const std::vector<Rect>& rects;
        const std::vector<std::pair<float, float>>& bands;
        Point2 point;
        bool between;
    };
    const Case cases[] = {
        {"in the gap", rects, whole, {500, 1010}, true},
        {"on the edge", rects, whole, {100, 1000}, true},
        {"on a page", rects, whole, {500, 990}, false},
        {"beside the gap", rects, whole, {950, 1010}, false},
        {"3 above the seam", stacked, cut, {500, 897}, true},
        {"4 below the seam", stacked, cut, {500, 904}, true},
        {"5 below the seam", stacked, cut, {500, 905}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(between_pages(c.rects, c.bands, c.point), c.between);
    }
    EXPECT_FALSE(between_pages({rects.data(), 1}, whole, {500, 1010}));

    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_GE(state.page_screen_rects.size(), 2u);
    state.canvas.scroll_request = Point2{0, state.page_screen_rects[0].max.y - kArea.min.y - 300};
    canvas_update(state, kArea, {}, 16);
    const Point2 gap{500, state.page_screen_rects[0].max.y + 5};
    ASSERT_LT(gap.y, kArea.max.y);
    auto click = [&](Point2 at) {
        return std::vector<InputEvent>{PointerMoved{at}, PointerButtonEvent{at, PointerButton::Primary, true, {}},
                                       PointerButtonEvent{at, PointerButton::Primary, false, {}}};
    };
    canvas_update(state, kArea, click(gap), 100);
    EXPECT_FALSE(state.session.view.hideWhiteSpace) << "a single press places the caret";
    canvas_update(state, kArea, click(gap), 200);
    EXPECT_TRUE(state.session.view.hideWhiteSpace);
    // Too late for a double press.
    const Point2 seam{500, state.page_screen_rects[1].min.y};
    canvas_update(state, kArea, click(seam), 1000);
    canvas_update(state, kArea, click(seam), 1400);
    EXPECT_TRUE(state.session.view.hideWhiteSpace);
}

TEST(CanvasSelection, MiniToolbarAnchorIsTheTopmostVisibleRectangle)
{
    AppState state = state_with_paragraphs(3);
    canvas_update(state, kArea, {}, 0);
    EXPECT_FALSE(state.canvas.mini_toolbar_anchor);
    ASSERT_TRUE(engine::execute(state.session, "caret.docEnd", json::Value::object({{"extend", true}})));
    canvas_update(state, kArea, {}, 16);
    ASSERT_GT(state.canvas.selection.size(), 2u);
    ASSERT_TRUE(state.canvas.mini_toolbar_anchor);
    for (const Rect& r : state.canvas.selection)
        EXPECT_LE(state.canvas.mini_toolbar_anchor->min.y, r.min.y);
    EXPECT_FALSE(state.canvas.editing_part);
}

TEST(CanvasAccessibility, TheDocumentIsDescribedOnlyForAListenerAndOnlyAfterAChange)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    EXPECT_FALSE(state.canvas.access.tree) << "nobody listens";
    state.canvas.accessibility_active = true;
    canvas_update(state, kArea, {}, 16);
    ASSERT_TRUE(state.canvas.access.tree);
    EXPECT_EQ(state.canvas.access.builds, 1u);
    EXPECT_EQ(state.canvas.access.first_page, 0u);
    EXPECT_EQ(state.canvas.access.end_page, std::min<std::size_t>(state.page_screen_rects.size(), 2));
    canvas_update(state, kArea, {}, 32);
    EXPECT_EQ(state.canvas.access.builds, 1u) << "nothing changed";
    const std::uint64_t first_paragraph = state.canvas.access.tree->top_level.at(0);

    // A scroll of one point moves every rectangle; the nodes keep their ids.
    state.canvas.scroll_request = Point2{0, 1};
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas.access.builds, 2u);
    EXPECT_EQ(state.canvas.access.tree->top_level.at(0), first_paragraph);
    // So does a caret move, which the text selection follows.
    const auto caret = state.canvas.access.tree->selection;
    ASSERT_TRUE(engine::execute(state.session, "caret.right", json::Value::object()));
    canvas_update(state, kArea, {}, 64);
    EXPECT_EQ(state.canvas.access.builds, 3u);
    ASSERT_TRUE(caret && state.canvas.access.tree->selection);
    EXPECT_EQ(state.canvas.access.tree->selection->focus.character, caret->focus.character + 1);

    state.canvas.accessibility_active = false;
    canvas_update(state, kArea, {}, 80);
    EXPECT_FALSE(state.canvas.access.tree) << "the listener went away";
}

KeyEvent key_event(std::string name, bool pressed, bool ctrl = false, bool shift = false, bool alt = false)
{
    KeyEvent event{Key{std::move(name)}, pressed, false, {}};
    event.modifiers.ctrl = ctrl;
    event.modifiers.command = ctrl;
    event.modifiers.shift = shift;
    event.modifiers.alt = alt;
    return event;
}

std::string document_text(AppState& state)
{
    auto text = engine::execute(state.session, "document.text", json::Value::object());
    return text && text->get("text") ? std::string(text->get("text")->str()) : std::string();
}

TEST(CanvasKeys, CtrlWithOneShiftKeySwitchesTheParagraphDirection)
{
    const std::vector<InputEvent> right_shift = {key_event("ControlLeft", true, true),
                                                 key_event("ShiftRight", true, true, true),
                                                 key_event("ShiftRight", false, true)};
    const std::vector<InputEvent> left_shift = {key_event("ControlRight", true, true),
                                                key_event("ShiftLeft", true, true, true),
                                                key_event("ShiftLeft", false, true)};
    std::vector<InputEvent> with_letter = right_shift;
    with_letter.insert(with_letter.begin() + 2, key_event("KeyA", true, true, true));
    std::vector<InputEvent> with_click = right_shift;
    with_click.insert(with_click.begin() + 2, PointerButtonEvent{{5, 5}, PointerButton::Primary, true, {}});
    std::vector<InputEvent> with_alt = right_shift;
    with_alt[1] = key_event("ShiftRight", true, true, true, true);
    const std::vector<InputEvent> both_shifts = {key_event("ControlLeft", true, true),
                                                 key_event("ShiftLeft", true, true, true),
                                                 key_event("ShiftRight", true, true, true),
                                                 key_event("ShiftRight", false, true, true)};
    struct Case {
        std::string name;
        bool start_rtl;
        std::vector<InputEvent> events;
        bool rtl;
    };
    const std::vector<Case> cases = {
        {"Ctrl and right Shift", false, right_shift, true},
        {"Ctrl and left Shift", true, left_shift, false},
        {"a letter between", false, with_letter, false},
        {"a click between", false, with_click, false},
        {"Alt held", false, with_alt, false},
        {"both Shift keys", false, both_shifts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = state_with_paragraphs(1);
        if (c.start_rtl) {
            ASSERT_TRUE(engine::execute(state.session, "para.rtl", json::Value::object()));
        }
        state.canvas_focus_request = true;
        canvas_update(state, kArea, {}, 0);
        canvas_update(state, kArea, c.events, 16);
        EXPECT_EQ(caret_paragraph_state(state.session).rtl, c.rtl);
    }
}

TEST(CanvasKeys, AltDigitsTypeACharacterCodeOnce)
{
    AppState state{engine::session_new(doc::new_document())};
    state.canvas_focus_request = true;
    canvas_update(state, kArea, {}, 0);
    std::vector<InputEvent> events;
    for (char digit : std::string("0233")) {
        events.push_back(key_event(std::string("Digit") + digit, true, false, false, true));
        events.push_back(TextEvent{std::string(1, digit)});  // what the system sends as well
        events.push_back(key_event(std::string("Digit") + digit, false, false, false, true));
    }
    events.push_back(key_event("AltLeft", false));
    events.push_back(TextEvent{"\u00e9"});
    canvas_update(state, kArea, events, 16);
    EXPECT_EQ(document_text(state), "\u00e9");
    EXPECT_FALSE(state.canvas.keyboard.typed_code_text);

    // A ninth digit is dropped.
    std::vector<InputEvent> long_code;
    for (char digit : std::string("000000659"))
        long_code.push_back(key_event(std::string("Digit") + digit, true, false, false, true));
    canvas_update(state, kArea, long_code, 32);
    EXPECT_EQ(state.canvas.keyboard.alt_code_digits, "00000065");
    const std::vector<InputEvent> other_key = {key_event("Escape", true)};
    canvas_update(state, kArea, other_key, 48);
    EXPECT_EQ(state.canvas.keyboard.alt_code_digits, "") << "any other key drops the code";
    EXPECT_EQ(document_text(state), "\u00e9");

    // Shift+Backspace deletes backwards; control characters are not typed; an Alt chord does not
    // type its letter too.
    const std::vector<InputEvent> more = {TextEvent{"a"}, key_event("Backspace", true, false, true), TextEvent{"\x07"},
                                          key_event("ArrowLeft", true, false, false, true), TextEvent{"x"},
                                          TextEvent{"y"}};
    canvas_update(state, kArea, more, 64);
    EXPECT_EQ(document_text(state), "y\u00e9");

    // Nothing reaches the document while the save-changes prompt asks about it.
    state.close.prompt = SaveChangesPrompt{};
    const std::vector<InputEvent> held = {TextEvent{"z"}, key_event("Backspace", true)};
    canvas_update(state, kArea, held, 80);
    EXPECT_EQ(document_text(state), "y\u00e9");
    state.close.prompt.reset();
    canvas_update(state, kArea, held, 96);
    EXPECT_EQ(document_text(state), "y\u00e9") << "typed, then taken back";
}

TEST(CanvasKeys, WithoutTheFocusOnlyChordsAndFunctionKeysRun)
{
    AppState state = state_with_paragraphs(1);
    ASSERT_TRUE(engine::execute(state.session, "caret.right", json::Value::object({{"extend", true}})));
    canvas_update(state, kArea, {}, 0);
    ASSERT_FALSE(state.canvas.has_focus);
    auto bold = [&] {
        auto format = engine::execute(state.session, "format.state", json::Value::object());
        const json::Value* b = format ? format->get("bold") : nullptr;
        return b && b->is_bool() && b->boolean();
    };
    const std::vector<InputEvent> letter = {key_event("KeyB", true), key_event("ArrowRight", true)};
    canvas_update(state, kArea, letter, 16);
    EXPECT_FALSE(bold());
    EXPECT_FALSE(state.session.selection.collapsed()) << "a plain key does not move the caret";

    state.canvas.widget_has_keyboard = true;
    const std::vector<InputEvent> chord = {key_event("KeyB", true, true)};
    canvas_update(state, kArea, chord, 32);
    EXPECT_FALSE(bold()) << "a text field has the keyboard";

    state.canvas.widget_has_keyboard = false;
    canvas_update(state, kArea, chord, 48);
    EXPECT_TRUE(bold());
    EXPECT_FALSE(state.canvas.has_focus);

    // A press on the pages gives the canvas the keyboard, one elsewhere takes it away again unless
    // what was pressed asks to give it back, as the ribbon's buttons do.
    const Point2 on_page{500, 300}, on_ribbon{500, 50};
    auto press = [](Point2 at) {
        return std::vector<InputEvent>{PointerButtonEvent{at, PointerButton::Primary, true, {}},
                                       PointerButtonEvent{at, PointerButton::Primary, false, {}}};
    };
    canvas_update(state, kArea, press(on_page), 1000);
    EXPECT_TRUE(state.canvas.has_focus);
    canvas_update(state, kArea, press(on_ribbon), 2000);
    EXPECT_FALSE(state.canvas.has_focus);
    canvas_update(state, kArea, press(on_page), 3000);
    state.canvas_focus_request = true;
    canvas_update(state, kArea, press(on_ribbon), 4000);
    EXPECT_TRUE(state.canvas.has_focus);
    state.canvas.widget_has_keyboard = true;
    canvas_update(state, kArea, {}, 5000);
    EXPECT_FALSE(state.canvas.has_focus) << "the font box has the keyboard";
}

std::string json_text(const json::Value& value)
{
    json::StringSink sink;
    json::CompactWriter writer(sink);
    (void)json::write_value(writer, value);
    return sink.take();
}

// The commands the pointer sends, each as its id and its parameters' text. The caret is really
// placed; the other commands answer success and change nothing, so that the drags they start
// can be followed whatever the command table holds.
struct PointerRecorder {
    AppState state;
    std::vector<std::string> sent;
    double ms = 0;

    explicit PointerRecorder(doc::Document document = doc::new_document())
        : state(state_with_paragraphs(3, std::move(document)))
    {
        state.canvas.pointer_dispatch = [this](AppState& app, std::string_view id, const json::Value& params) {
            sent.push_back(std::string(id) + " " + json_text(params));
            return id != "caret.set" || dispatch_command(app, id, params).has_value();
        };
        canvas_update(state, kArea, {}, ms);
    }

    const layout::LayoutPage& page() const { return state.canvas.layout->pages.at(0); }
    Point2 screen(Point2 local) const
    {
        const float s = page_screen_scale(state.page_screen_rects, state.canvas.pages, 0, state.canvas.scale);
        return {state.page_screen_rects.at(0).min.x + local.x * s, state.page_screen_rects.at(0).min.y + local.y * s};
    }
    // The page point the canvas finds under the screen point of `local`.
    Point2 local(Point2 at) const
    {
        const Point2 p = screen(at);
        return canvas_hit_page(state.page_screen_rects, state.canvas.pages, state.canvas.scale, p.x, p.y)->point;
    }
    // The middle height of the body's line `n` on the first page.
    float line_y(std::size_t n) const
    {
        const auto boxes = layout::page_line_boxes(*state.canvas.layout, 0, doc::StoryRef::body());
        return (boxes.at(n).top + boxes.at(n).bottom) / 2;
    }
    json::Value line_start(std::size_t n) const
    {
        const auto boxes = layout::page_line_boxes(*state.canvas.layout, 0, doc::StoryRef::body());
        return engine::pos_value(
            doc::Pos{doc::StoryRef::body(), boxes.at(n).path, boxes.at(n).para->lines.at(boxes.at(n).line).start});
    }
    json::Value hit(Point2 at) const
    {
        const Point2 p = local(at);
        return engine::pos_value(*state.canvas.geometry->hit_test_page(0, doc::StoryRef::body(), p.x, p.y));
    }

    void frame(std::vector<InputEvent> events)
    {
        ms += 100;
        canvas_update(state, kArea, events, ms);
    }
    void press(Point2 at, Modifiers keys = {})
    {
        frame({PointerMoved{screen(at)}, PointerButtonEvent{screen(at), PointerButton::Primary, true, keys}});
    }
    void move(Point2 at) { frame({PointerMoved{screen(at)}}); }
    void release(Point2 at, Modifiers keys = {})
    {
        frame({PointerButtonEvent{screen(at), PointerButton::Primary, false, keys}});
    }
    void click(Point2 at, Modifiers keys = {})
    {
        press(at, keys);
        release(at, keys);
    }
    // A press, moves through the points, and the release at the last.
    void drag(Point2 from, std::initializer_list<Point2> through, Modifiers keys = {})
    {
        press(from, keys);
        for (Point2 at : through)
            move(at);
        release(std::data(through)[through.size() - 1], keys);
    }
    void scroll_to_end()
    {
        state.canvas.scroll_request = Point2{0, 1e9f};
        frame({});
    }
};

Modifiers with(bool shift, bool ctrl, bool alt)
{
    Modifiers keys;
    keys.shift = shift;
    keys.ctrl = keys.command = ctrl;
    keys.alt = alt;
    return keys;
}

TEST(CanvasPointer, MarginLineAndHeaderBandOfAPage)
{
    PointerRecorder r;
    const layout::DocLayout& laid_out = *r.state.canvas.layout;
    const layout::Rect body = r.page().body_rect;
    ASSERT_GT(body.x, 40);
    const float nan = std::nanf("");
    struct Case {
        std::string name;
        Point2 point;
        std::optional<std::size_t> line;  // the body line whose start the margin gives
    };
    const Case cases[] = {
        {"beside the first line", {body.x - 30, r.line_y(0)}, 0},
        {"beside the third line", {body.x - 1, r.line_y(2)}, 2},
        {"on the text", {body.x + 30, r.line_y(0)}, std::nullopt},
        {"left of the paper", {-1, r.line_y(0)}, std::nullopt},
        {"above the text block", {body.x - 30, body.y - 1}, std::nullopt},
        {"not a number", {body.x - 30, nan}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = selection_bar_line(laid_out, 0, c.point);
        ASSERT_EQ(got.has_value(), c.line.has_value());
        if (got) {
            EXPECT_EQ(engine::pos_value(*got), r.line_start(*c.line));
        }
    }
    EXPECT_FALSE(selection_bar_line(laid_out, 9, {body.x - 30, r.line_y(0)}));
    // Anywhere across the page, the nearest line; below the last line, the last.
    EXPECT_EQ(engine::pos_value(*line_start_at(laid_out, 0, r.line_y(1))), r.line_start(1));
    EXPECT_FALSE(line_start_at(laid_out, 0, nan));

    const auto header = header_footer_zone(laid_out, 0, body.y - 0.5f);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->header);
    EXPECT_FALSE(header->part) << "the page shows no header";
    const auto footer = header_footer_zone(laid_out, 0, body.y + body.h + 0.5f);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->header);
    EXPECT_FALSE(header_footer_zone(laid_out, 0, body.y)) << "the text block's edge is inside";
    EXPECT_FALSE(header_footer_zone(laid_out, 0, body.y + body.h));
    EXPECT_FALSE(header_footer_zone(laid_out, 0, nan));
    EXPECT_FALSE(header_footer_zone(laid_out, 1, body.y - 10));

    // The arrow over the bar, and while lines are dragged from it even over the text.
    const Point2 margin{body.x - 30, r.line_y(1)}, text{body.x + 60, r.line_y(2)};
    r.move(margin);
    EXPECT_EQ(r.state.canvas.cursor, PointerShape::Arrow);
    r.move(text);
    EXPECT_EQ(r.state.canvas.cursor, PointerShape::Text);
    r.press(margin);
    r.move(text);
    EXPECT_EQ(r.state.canvas.cursor, PointerShape::Arrow);
    r.release(text);
    EXPECT_EQ(r.state.canvas.cursor, PointerShape::Text);
}

TEST(CanvasPointer, GesturesSendTheirCommands)
{
    const PointerRecorder probe;
    const layout::Rect body = probe.page().body_rect;
    const Point2 margin1{body.x - 30, probe.line_y(0)};
    const Point2 margin2{body.x - 30, probe.line_y(1)};
    const Point2 margin3{body.x - 30, probe.line_y(2)};
    const Point2 text1{body.x + 60, probe.line_y(0)};
    const Point2 text2{body.x + 200, probe.line_y(1)};
    const Point2 header{body.x + 60, body.y - 20};
    const Point2 footer{body.x + 60, body.y + body.h + 20};
    const json::Value start = probe.line_start(0);
    const json::Value at1 = probe.hit(text1), at2 = probe.hit(text2);
    auto point = [&](Point2 p) {
        const Point2 l = probe.local(p);
        return json::Value::object({{"page", 0}, {"x", l.x}, {"y", l.y}});
    };
    auto sent = [](std::string_view id, const json::Value& params) { return std::string(id) + " " + json_text(params); };
    auto set = [&](const json::Value& pos, std::optional<bool> extend = std::nullopt) {
        json::Value params = json::Value::object({{"pos", pos}});
        if (extend)
            params.set("extend", *extend);
        return sent("caret.set", params);
    };
    auto drag = [&](std::string unit, const json::Value& from, const json::Value& to, const json::Value& pos) {
        return sent("select.dragUnit", json::Value::object({{"unit", unit}, {"start", from}, {"end", to}, {"pos", pos}}));
    };
    struct Case {
        std::string name;
        std::function<void(PointerRecorder&)> gesture;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a press in the margin selects the line",
         [&](PointerRecorder& r) { r.click(margin1); },
         {set(start), "select.line {}"}},
        {"a double press there the paragraph, and its click adds nothing",
         [&](PointerRecorder& r) {
             r.click(margin1);
             r.click(margin1);
         },
         {set(start), "select.line {}", set(start), "select.paragraph {}"}},
        {"a triple press there everything, and dragging after it sends nothing",
         [&](PointerRecorder& r) {
             r.click(margin1);
             r.click(margin1);
             r.drag(margin1, {margin3});
         },
         {set(start), "select.line {}", set(start), "select.paragraph {}", set(start),
          "select.all {\"whole\":true}"}},
        {"Ctrl in the margin selects everything at once",
         [&](PointerRecorder& r) { r.click(margin1, with(false, true, false)); },
         {set(start), "select.all {\"whole\":true}"}},
        {"Shift in the margin extends line by line from the anchor",
         [&](PointerRecorder& r) { r.drag(margin2, {margin3, margin3}, with(true, false, false)); },
         {drag("line", start, start, probe.line_start(1)), drag("line", start, start, probe.line_start(2))}},
        {"a double press on text selects the word and dragging extends by words",
         [&](PointerRecorder& r) {
             r.click(text1);
             r.drag(text1, {text2, text2});
         },
         {set(at1, false), set(at1, false), "select.word {}", drag("word", at1, at1, at2)}},
        {"a triple press on text selects the paragraph",
         [&](PointerRecorder& r) {
             r.click(text1);
             r.click(text1);
             r.click(text1);
         },
         {set(at1, false), set(at1, false), "select.word {}", set(at1, false), "select.paragraph {}"}},
        {"Ctrl and a press select the sentence",
         [&](PointerRecorder& r) { r.click(text1, with(false, true, false)); },
         {set(at1, false), "select.sentence {}"}},
        {"Shift extends to the press without units, however often",
         [&](PointerRecorder& r) {
             r.click(text1, with(true, false, false));
             r.click(text1, with(true, false, false));
         },
         {set(at1, true), set(at1, true)}},
        {"an Alt drag selects a column once it moves",
         [&](PointerRecorder& r) { r.drag(text1, {text1, text2}, with(false, false, true)); },
         {set(at1), sent("select.column",
                         json::Value::object({{"from", point(text1)}, {"to", point(text2)}, {"story", "body"}}))}},
        {"a double click in the header band opens the page's header",
         [&](PointerRecorder& r) {
             r.click(header);
             r.click(header);
         },
         {set(probe.hit(header), false), set(probe.hit(header), false), "insert.editHeader {\"page\":0}"}},
        {"and in the footer band its footer",
         [&](PointerRecorder& r) {
             r.scroll_to_end();
             r.click(footer);
             r.click(footer);
         },
         {set(probe.hit(footer), false), set(probe.hit(footer), false), "insert.editFooter {\"page\":0}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerRecorder r;
        c.gesture(r);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_FALSE(r.state.canvas.dragging);
        EXPECT_FALSE(r.state.canvas.unit_drag) << "a release ends every drag";
        EXPECT_FALSE(r.state.canvas.column_drag.active);
    }
}
// Until the table has line-by-line selection, Shift in the margin still extends the selection to
// the line beside the press.
TEST(CanvasPointer, ShiftInTheMarginExtendsToTheLineWithoutLineSelection)
{
    PointerRecorder r;
    r.state.canvas.pointer_dispatch = [&r](AppState& app, std::string_view id, const json::Value& params) {
        r.sent.push_back(std::string(id));
        return dispatch_command(app, id, params).has_value();
    };
    const json::Value anchor = engine::pos_value(r.state.session.selection.anchor);
    const layout::Rect body = r.page().body_rect;
    r.click(Point2{body.x - 30, r.line_y(2)}, with(true, false, false));
    EXPECT_EQ(r.sent, (std::vector<std::string>{"select.dragUnit", "caret.set"}));
    EXPECT_EQ(engine::pos_value(r.state.session.selection.focus), r.line_start(2));
    EXPECT_EQ(engine::pos_value(r.state.session.selection.anchor), anchor);
}

TEST(CanvasPointer, WhileAHeaderIsEditedAPressInTheBodyStaysInItAndADoubleClickLeavesIt)
{
    doc::Document document = doc::new_document();
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("A header of a few words", {}))));
    const std::uint32_t id = doc::add_part_or_zero(document, doc::PartKind::Header, std::move(blocks));
    ASSERT_NE(id, 0u);
    document.lastSection.headers.primary = id;
    PointerRecorder r(std::move(document));
    ASSERT_EQ(r.page().header_part, id);
    const doc::Pos in_header{doc::StoryRef::part(id), {0}, 0};
    r.state.session.selection = engine::Selection{in_header, in_header};
    r.frame({});

    const layout::Rect body = r.page().body_rect;
    const Point2 text{body.x + 60, r.line_y(1)};
    const Point2 local = r.local(text);
    const auto header_hit = r.state.canvas.geometry->hit_test_page(0, doc::StoryRef::part(id), local.x, local.y);
    ASSERT_TRUE(header_hit);
    const std::string set_in_header =
        "caret.set " + json_text(json::Value::object({{"pos", engine::pos_value(*header_hit)}, {"extend", false}}));
    r.click(text);
    EXPECT_EQ(r.sent, (std::vector<std::string>{set_in_header})) << "the nearest place in the header";
    r.click(text);
    EXPECT_EQ(r.sent, (std::vector<std::string>{set_in_header, set_in_header, "insert.closeHeader {}"}));
    const auto body_hit = r.state.canvas.geometry->hit_test_page(0, doc::StoryRef::body(), local.x, local.y);
    ASSERT_TRUE(body_hit);
    EXPECT_EQ(r.state.session.selection, (engine::Selection{*body_hit, *body_hit})) << "the caret at the point";
}

}
}
