// The rulers and the mini toolbar in the window's own frames, driven by real pointer events: the
// indent markers, margins and tab stops change the document in one undo step each, the rulers
// follow the paragraph's direction and the interface's, and the mini toolbar shows beside selected
// text and formats it.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "test_paths.h"

#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "render/pixmap.h"
#include "ui/canvas/mini_toolbar.h"
#include "ui/canvas/ruler.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "ui/state/interface_settings.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

// Drives the rulers through control commands and reads the results from the document. The type,
// click and drag helpers each end with settle(), so a widget looked up afterwards has its new
// place; a record fetched earlier keeps the old one and has to be fetched again. The geometry
// helpers read the current layout on each call and turn page points into screen points, so a test
// can aim at a distance from a margin at whatever zoom the window has.
class Rulers : public RibbonInProcess {
protected:
    void type(std::string_view text)
    {
        // The focus comes first because the text goes to whatever holds the keyboard. Tests that
        // check where the focus was left send "ui.text" themselves instead of calling this.
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", std::string(text)}}));
        last = settle();
    }
    void click(Point2 at, bool right = false)
    {
        json::Value params = json::Value::object({{"x", at.x}, {"y", at.y}});
        // The button is named only for a secondary click; without it the command makes the primary
        // one.
        if (right)
            params.set("button", "right");
        control("ui.click", std::move(params));
        last = settle();
    }
    void drag(Point2 from, Point2 to)
    {
        control("ui.drag", json::Value::object({{"x", from.x}, {"y", from.y}, {"toX", to.x}, {"toY", to.y}}));
        last = settle();
    }
    // Resolves the paragraph at the selection's focus against the styles, so a value the paragraph
    // doesn't set itself still reads as its effective one. A missing paragraph fails the test and
    // yields a default format; EXPECT is used because ASSERT can't return from a function with a
    // result.
    doc::ResolvedParaFormat caret_format() const
    {
        const engine::Session& session = app->state.session;
        const doc::Pos& focus = session.selection.focus;
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
        EXPECT_TRUE(paragraph);
        return paragraph ? doc::resolve_para_style(*session.document.styles, paragraph->props())
                         : doc::ResolvedParaFormat{};
    }
    std::string text() const
    {
        // A failed command gives an empty string, which then fails the comparison with the typed
        // text.
        const auto got = engine::execute(app->state.session, "document.text", json::Value::object());
        return got ? std::string(*got->get("text")->as_string()) : std::string();
    }
    // ASSERT leaves only this helper, so after a failed undo the calling test runs on to its own
    // checks.
    void undo() { ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object())); }
    // Screen points per page point on the page at the caret.
    float scale() const { return app->state.canvas->scale; }
    // Looked up by the caret's page, so the helpers built on it follow the caret onto another
    // page.
    const Rect& page_rect() const { return app->state.page_screen_rects.at(app->state.canvas->current_page); }
    // The body rectangle is in page points and the page rectangle in screen points, so only the
    // former is scaled. A page at 300 with a body at 72 and a scale of 1.5 has its text edge at
    // 300 + 108 = 408.
    float text_left() const
    {
        return page_rect().min.x + app->state.canvas->layout->pages[app->state.canvas->current_page].body_rect.x * scale();
    }
    // The width is added before scaling: a body at 72 that is 468 wide ends at 540 page points.
    float text_right() const
    {
        const auto& body = app->state.canvas->layout->pages[app->state.canvas->current_page].body_rect;
        return page_rect().min.x + (body.x + body.w) * scale();
    }
    // The frame drawn after the latest action, kept for the screenshots.
    CapturedFrame last;
};

TEST_F(Rulers, DraggingTheFirstLineMarkerSetsFirstLineInOneUndoStep)
{
    type("Hello world");
    const auto band = widget("ruler.horizontal");
    ASSERT_TRUE(band) << "the ruler shows in Print Layout";
    EXPECT_LE(band->rect.max.y, app->state.canvas->view_rect->min.y + 0.5f) << "the pages start under the ruler";
    keep_screenshot(last, "ruler-print-layout.png");
    const auto first = widget("ruler_first");
    ASSERT_TRUE(first);
    EXPECT_NEAR(centre(first->rect).x, text_left(), 0.6f) << "no indent: the marker sits on the margin";
    const Point2 from = centre(first->rect);
    // Nine page points are two steps of 4.5, the grid the rulers snap to, so the result can be
    // compared exactly. Multiplying by the scale keeps that true at other zooms.
    drag(from, {from.x + 9 * scale(), from.y});
    EXPECT_FLOAT_EQ(caret_format().indentFirst, 9.0f);
    EXPECT_FLOAT_EQ(caret_format().indentLeft, 0.0f) << "the left indent stays";
    const auto moved = widget("ruler_first");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(centre(moved->rect).x, text_left() + 9 * scale(), 0.6f) << "the marker follows the document";
    keep_screenshot(last, "ruler-first-line-9pt.png");

    undo();
    // Had the drag recorded a step for each pointer move, one undo would leave an indent between 0
    // and 9.
    EXPECT_FLOAT_EQ(caret_format().indentFirst, 0.0f) << "one undo takes back the whole drag";
    EXPECT_EQ(text(), "Hello world") << "and nothing before it";
    // The keyboard stayed with the document.
    control("ui.text", json::Value::object({{"text", "!"}}));
    // Sent without a "ui.focus" before it, so the exclamation mark arrives only if the drag left
    // the keyboard with the canvas.
    last = settle();
    EXPECT_EQ(text(), "Hello world!");
}

TEST_F(Rulers, TheLeftMarkerStopsEighteenPointsBeforeTheRightEdge)
{
    type("Indented");
    const auto left = widget("ruler_left");
    ASSERT_TRUE(left);
    const Point2 from = centre(left->rect);
    // Aiming 30 points past the right edge makes the limit, not the pointer, decide the indent.
    drag(from, {text_right() + 30 * scale(), from.y});
    const float width = app->state.canvas->layout->pages[app->state.canvas->current_page].body_rect.w;
    // The limit is rounded to the 4.5 point grid. A body 468 wide gives 450 / 4.5 = 100 steps, so
    // 450; one 451 wide gives 433 / 4.5 = 96.2, rounded to 96 steps, so 432.
    EXPECT_NEAR(caret_format().indentLeft, std::round((width - 18) / 4.5f) * 4.5f, 0.01f);
}

TEST_F(Rulers, AClickAddsATabStopOfTheChosenKindAndDraggingMovesAndRemovesIt)
{
    type("Tabs here");
    const auto kind = widget("ruler_tab_kind");
    ASSERT_TRUE(kind);
    click(centre(kind->rect));
    EXPECT_EQ(app->state.ruler.new_tab_align, doc::TabAlign::Center) << "the corner box moves Left to Center";
    // From Center the first secondary click goes back to Left and the second wraps round to Bar.
    click(centre(kind->rect), true);
    click(centre(kind->rect), true);
    EXPECT_EQ(app->state.ruler.new_tab_align, doc::TabAlign::Bar) << "a secondary click goes back, wrapping";
    // Three primary clicks go from Bar to Left, then Center, then Right. Right differs from the
    // starting kind, so the new stop shows that the choice was used.
    click(centre(kind->rect));
    click(centre(kind->rect));
    click(centre(kind->rect));
    EXPECT_EQ(app->state.ruler.new_tab_align, doc::TabAlign::Right);

    const auto strip = widget("ruler_tab_add");
    ASSERT_TRUE(strip);
    const float y = centre(strip->rect).y;
    // Counted after the kind is chosen, so the difference checked below covers only the click that
    // adds the stop.
    const std::size_t steps = app->state.session.undo_stack.size();
    click({text_left() + 72 * scale(), y});
    ASSERT_EQ(caret_format().tabs.size(), 1u);
    EXPECT_FLOAT_EQ(caret_format().tabs[0].pos, 72.0f) << "an inch from the margin";
    EXPECT_EQ(caret_format().tabs[0].align, doc::TabAlign::Right);
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1);
    keep_screenshot(last, "ruler-right-tab.png");

    const auto marker = widget("ruler_tab:0");
    ASSERT_TRUE(marker);
    // Both ends share the marker's height, so the pointer stays on the ruler and the stop is
    // moved, not removed. Still one stop afterwards means the old position was replaced.
    drag(centre(marker->rect), {text_left() + 108 * scale(), centre(marker->rect).y});
    ASSERT_EQ(caret_format().tabs.size(), 1u);
    EXPECT_FLOAT_EQ(caret_format().tabs[0].pos, 108.0f) << "the stop moved half an inch";
    EXPECT_EQ(caret_format().tabs[0].align, doc::TabAlign::Right) << "and kept its kind";

    const auto moved = widget("ruler_tab:0");
    ASSERT_TRUE(moved);
    // Straight down and 60 points below the marker: the distance from the ruler removes the stop,
    // with no sideways move involved.
    drag(centre(moved->rect), {centre(moved->rect).x, moved->rect.max.y + 60});
    EXPECT_TRUE(caret_format().tabs.empty()) << "dragged off the ruler, the stop is gone";
}

TEST_F(Rulers, EscapeDropsATabDragAndADoubleClickOpensTheTabsDialog)
{
    type("Tabs");
    const auto strip = widget("ruler_tab_add");
    ASSERT_TRUE(strip);
    const float y = centre(strip->rect).y;
    const float x = text_left() + 72 * scale();
    // Press, moves and release are sent separately because "ui.drag" would finish before Escape
    // could be pressed in the middle.
    control("ui.press", json::Value::object({{"x", x}, {"y", y}}));
    control("ui.move", json::Value::object({{"x", x + 20}, {"y", y}}));
    control("ui.move", json::Value::object({{"x", x + 40}, {"y", y}}));
    last = settle();
    ASSERT_TRUE(app->state.ruler.tab_drag) << "a drag on the strip makes a new stop";
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(app->state.ruler.tab_drag);
    // The button is still down after Escape. Letting it go must not commit the stop that the
    // cancelled drag was carrying.
    control("ui.release", json::Value::object({{"x", x + 40}, {"y", y}}));
    last = settle();
    EXPECT_TRUE(caret_format().tabs.empty()) << "the cancelled drag added nothing";

    // The same place that was cancelled now gets its stop by a plain click, so the marker needed
    // for the double click exists.
    click({x, y});
    ASSERT_EQ(caret_format().tabs.size(), 1u);
    const auto marker = widget("ruler_tab:0");
    ASSERT_TRUE(marker);
    // Frames under the sanitizers come slower than a hand clicks twice.
    ImGui::GetIO().MouseDoubleClickTime = 10;
    // Both clicks go in one command. ImGui measures the allowed gap between them in seconds, so
    // the value set above leaves ten.
    control("ui.click", json::Value::object({{"x", centre(marker->rect).x}, {"y", centre(marker->rect).y}, {"count", 2}}));
    last = settle();
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, "tabs");
    // Opening the dialog must neither add a second stop under the pointer nor move or drop the one
    // that was clicked.
    EXPECT_EQ(caret_format().tabs.size(), 1u) << "the double click itself changed no stop";
}

TEST_F(Rulers, TheVerticalRulerDragsTheTopMargin)
{
    type("Top");
    const auto handle = widget("ruler_margin:2");
    ASSERT_TRUE(handle);
    const Point2 from = centre(handle->rect);
    // The target is measured from the page's top edge, since that is where the margin starts. 108
    // is 24 steps of 4.5, so snapping leaves it unchanged.
    drag(from, {from.x, page_rect().min.y + 108 * scale()});
    EXPECT_FLOAT_EQ(doc::section_list(app->state.session.document).back().props.marginTop, 108.0f);
}

TEST_F(Rulers, DraggingTheLeftMarginSnapsToASixteenthOfAnInchAndUndoesAtOnce)
{
    type("Margins");
    const auto handle = widget("ruler_margin:0");
    ASSERT_TRUE(handle);
    // Beside the indent markers, which sit on the margin's edge and take the pointer first.
    const Point2 from{handle->rect.min.x + 2, centre(handle->rect).y};
    // 86.4 lies off the grid on purpose: 86.4 / 4.5 = 19.2, which rounds to 19 steps, and 19 * 4.5
    // = 85.5.
    drag(from, {page_rect().min.x + 86.4f * scale(), from.y});
    const auto sections = doc::section_list(app->state.session.document);
    ASSERT_FALSE(sections.empty());
    EXPECT_FLOAT_EQ(sections.back().props.marginLeft, 85.5f);
    undo();
    EXPECT_FLOAT_EQ(doc::section_list(app->state.session.document).back().props.marginLeft, 72.0f);
    // The typed text surviving shows that the undo took back the margin alone.
    EXPECT_EQ(text(), "Margins");
}

TEST_F(Rulers, TheRulerSettingHidesAndShowsThem)
{
    type("x");
    ASSERT_TRUE(widget("ruler.horizontal"));
    // Kept from before the change, so the check below measures how far the view moved up instead
    // of relying on a fixed place.
    const float top_with = app->state.canvas->view_rect->min.y;
    ASSERT_TRUE(engine::execute(app->state.session, "view.ruler", json::Value::object({{"value", false}})));
    last = settle();
    EXPECT_FALSE(widget("ruler.horizontal"));
    EXPECT_FALSE(widget("ruler.vertical"));
    EXPECT_NEAR(app->state.canvas->view_rect->min.y, top_with - kRulerBand, 0.5f) << "the pages take the band back";
    ASSERT_TRUE(engine::execute(app->state.session, "view.ruler", json::Value::object({{"value", true}})));
    last = settle();
    EXPECT_TRUE(widget("ruler.horizontal"));
}

TEST_F(Rulers, ARightToLeftParagraphMeasuresFromTheRightMargin)
{
    type("مرحبا بالعالم");
    ASSERT_TRUE(engine::execute(app->state.session, "para.rtl", json::Value::object()));
    last = settle();
    // Checked first because the mirrored measurements below mean nothing in a left-to-right
    // paragraph.
    ASSERT_TRUE(caret_format().bidi);
    const auto first = widget("ruler_first");
    ASSERT_TRUE(first);
    EXPECT_NEAR(centre(first->rect).x, text_right(), 0.6f) << "the indents start at the right margin";
    keep_screenshot(last, "ruler-rtl-paragraph.png");
    // Inward is to the left.
    const Point2 from = centre(first->rect);
    // The pointer moves left, yet the indent comes out as positive 18: the distance is counted
    // inward from the right margin.
    drag(from, {from.x - 18 * scale(), from.y});
    EXPECT_FLOAT_EQ(caret_format().indentFirst, 18.0f);
    const auto strip = widget("ruler_tab_add");
    ASSERT_TRUE(strip);
    // 36 points left of the right text edge. Measured from the left margin instead, the stop would
    // come out at the body's width less 36.
    click({text_right() - 36 * scale(), centre(strip->rect).y});
    ASSERT_EQ(caret_format().tabs.size(), 1u);
    EXPECT_FLOAT_EQ(caret_format().tabs[0].pos, 36.0f) << "tab stops count from the right margin too";
}

TEST_F(Rulers, TheArabicInterfacePutsTheVerticalRulerAtTheRight)
{
    // Set before typing, so the frames that type() waits for are already laid out in the new
    // direction.
    app->state.interface_language = "ar";
    type("x");
    const auto vertical = widget("ruler.vertical");
    const auto horizontal = widget("ruler.horizontal");
    ASSERT_TRUE(vertical && horizontal);
    // The horizontal band runs on over the vertical one, and both end at the same right edge.
    EXPECT_NEAR(vertical->rect.max.x, horizontal->rect.max.x, 0.5f);
    EXPECT_GE(vertical->rect.min.x, app->state.canvas->view_rect->max.x - 0.5f);
    const auto kind = widget("ruler_tab_kind");
    ASSERT_TRUE(kind);
    EXPECT_GE(kind->rect.min.x, vertical->rect.min.x - 0.5f) << "the corner box sits above the vertical ruler";
    keep_screenshot(last, "ruler-arabic-interface.png");
}

TEST_F(Rulers, InATableTheRulerFollowsTheCellAndItsGripsResizeColumnsAndRows)
{
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}})));
    type("cell");
    const doc::Pos focus = app->state.session.selection.focus;
    ASSERT_GE(focus.path.size(), 4u);
    // The last three steps of the caret's path lead from the table down to the paragraph in its
    // cell; without them the path names the table. The check above makes sure there are enough
    // steps to drop.
    const doc::BlockPath table_path(focus.path.begin(), focus.path.end() - 3);
    // Looks the table up again on each call, so a check after an edit or an undo reads the
    // document as it then stands.
    const auto table = [&] { return doc::table_at(app->state.session.document, focus.story, table_path); };
    ASSERT_TRUE(table());
    // A copy of the column widths, which the checks after the drag and after both undos compare
    // with.
    const std::vector<float> before = table()->grid;
    ASSERT_EQ(before.size(), 3u);

    // Three columns have four borders, numbered 0 to 3 and counting both outer edges. The two rows
    // have one grip each.
    for (const char* id : {"ruler_column:0", "ruler_column:1", "ruler_column:2", "ruler_column:3", "ruler_row:0",
                           "ruler_row:1"})
        EXPECT_TRUE(widget(id)) << id;
    const auto border = widget("ruler_column:1");
    ASSERT_TRUE(border);
    const auto first = widget("ruler_first");
    ASSERT_TRUE(first);
    EXPECT_GT(centre(first->rect).x, centre(widget("ruler_column:0")->rect).x)
        << "the indents start inside the first cell, after its margin";
    EXPECT_LT(centre(first->rect).x, centre(border->rect).x);
    keep_screenshot(last, "ruler-table.png");

    const std::size_t steps = app->state.session.undo_stack.size();
    drag(centre(border->rect), {centre(border->rect).x + 36 * scale(), centre(border->rect).y});
    ASSERT_EQ(table()->grid.size(), 3u);
    EXPECT_NEAR(table()->grid[0], before[0] + 36, 1.0f) << "the column left of the border grows";
    // The sum of the two columns stays the same, so the border moves while the table keeps its
    // width. With columns of 150 each, a drag of 36 gives 186 and 114.
    EXPECT_NEAR(table()->grid[0] + table()->grid[1], before[0] + before[1], 0.5f) << "its neighbour gives the room";
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1) << "the whole drag is one step";

    const auto row = widget("ruler_row:0");
    ASSERT_TRUE(row);
    // This is the grip's place on the screen, not a row height. The grip moves down as the row
    // grows, so its shift measures the added height.
    const float height_before = row->rect.min.y;
    drag(centre(row->rect), {centre(row->rect).x, centre(row->rect).y + 30 * scale()});
    const auto& props = table()->rows[0].props;
    ASSERT_TRUE(props.height);
    const auto moved = widget("ruler_row:0");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->rect.min.y - height_before, 30 * scale(), 2 * scale()) << "the first row is 30 points taller";
    // Two drags, two steps: the first undo takes back the row's height, the second the column
    // border. The grid then has to equal the saved one exactly.
    undo();
    undo();
    EXPECT_EQ(table()->grid, before);
}

// Builds on the ruler fixture for its typing and pointer helpers. Tests that need selected text
// begin with select_end(), which drags back from the end of what it typed; the toolbar's place and
// content are then read from the widgets.
class MiniToolbar : public Rulers {
protected:
    // Types the text and selects its last `back` characters by a drag.
    void select_end(std::string_view typed, float back_points)
    {
        type(typed);
        const CanvasCaret caret = *app->state.canvas->caret;
        const float y = caret.top.y + caret.length / 2;
        // The distance is in screen points, not characters, so how many letters it covers depends
        // on the font and the zoom. Callers read the selected text instead of assuming it.
        drag({caret.top.x + 1, y}, {caret.top.x - back_points, y});
        // A drag too short to pass a letter would select nothing, and the tests that expect no
        // toolbar would then pass for the wrong reason.
        ASSERT_FALSE(engine::selected_text(app->state.session).empty());
    }
};

TEST_F(MiniToolbar, ShowsAboveTheSelectionAndItsBoldButtonFormatsIt)
{
    select_end("Hello world", 32);
    const auto bar = widget("mini_toolbar");
    ASSERT_TRUE(bar) << "selected text shows the toolbar";
    // Copied before the pointer moves, so the comparison uses the anchor belonging to the frame in
    // which the bar was found.
    const Rect anchor = *app->state.canvas->mini_toolbar_anchor;
    EXPECT_NEAR(bar->rect.max.y, anchor.min.y - kMiniToolbarGap, 0.5f) << "8 points above the first line";
    EXPECT_NEAR(bar->rect.width(), kMiniToolbarWidth, 0.5f);
    keep_screenshot(last, "mini-toolbar.png");
    const std::string selected = engine::selected_text(app->state.session);
    const auto bold = widget("mini:format.bold");
    ASSERT_TRUE(bold);
    EXPECT_FALSE(bold->checked);
    // The pointer is brought over the button and frames are drawn before the press, so the toolbar
    // has to stay up while it is approached.
    control("ui.move", json::Value::object({{"x", centre(bold->rect).x}, {"y", centre(bold->rect).y}}));
    (void)settle();
    click(centre(bold->rect));
    EXPECT_TRUE(bold_at_selection());
    EXPECT_EQ(engine::selected_text(app->state.session), selected) << "the click left the selection alone";
    const auto again = widget("mini:format.bold");
    ASSERT_TRUE(again) << "the toolbar stays for the selection";
    EXPECT_TRUE(again->checked);
}

TEST_F(MiniToolbar, TheHighlightArrowOffersTheColoursAndNoColor)
{
    select_end("Hello world", 32);
    const auto arrow = widget("mini:highlightMenu");
    ASSERT_TRUE(arrow);
    click(centre(arrow->rect));
    // The menu may need more than one round of frames to appear. The loop stops as soon as the
    // swatch is there and gives up after five, leaving the assertion below to report it.
    for (int i = 0; i < 5 && !widget("mini_hl:00FF00"); ++i)
        last = settle();
    const auto green = widget("mini_hl:00FF00");
    ASSERT_TRUE(green) << "the menu shows the swatches";
    EXPECT_TRUE(widget("mini_hl:none"));
    keep_screenshot(last, "mini-toolbar-highlight.png");
    click(centre(green->rect));
    const auto format = engine::execute(app->state.session, "format.state", json::Value::object());
    ASSERT_TRUE(format);
    // to_compact() gives JSON text, so the quotation marks are part of the expected value.
    EXPECT_EQ(format->get("highlight")->to_compact(), "\"00FF00\"") << "bright green";
    // The document holds the colour as hex digits, while the button remembers it by name.
    EXPECT_EQ(app->state.last_highlight_colour, "brightGreen") << "the button now gives that colour";
    EXPECT_FALSE(widget("mini_hl:00FF00")) << "the menu closed";
    EXPECT_TRUE(widget("mini_toolbar"));
}

TEST_F(MiniToolbar, APressOutsideTheCanvasDismissesItUntilTheCanvasIsPressed)
{
    select_end("Hello world", 32);
    ASSERT_TRUE(widget("mini_toolbar"));
    // The band of the ruler is outside the canvas's view, like the ribbon.
    const auto band = widget("ruler.vertical");
    ASSERT_TRUE(band);
    click({centre(band->rect).x, band->rect.max.y - 4});
    // The selection has to survive the press; otherwise the toolbar would be gone merely because
    // nothing was selected.
    EXPECT_FALSE(engine::selected_text(app->state.session).empty());
    EXPECT_FALSE(widget("mini_toolbar")) << "dismissed for this selection";
    const CanvasCaret caret = *app->state.canvas->caret;
    // Ten points left of the caret lies inside the text, so this press reaches the canvas and
    // turns the selection into a bare caret.
    click({caret.top.x - 10, caret.top.y + caret.length / 2});
    EXPECT_FALSE(widget("mini_toolbar")) << "a caret alone shows no toolbar";
}

TEST_F(MiniToolbar, NoToolbarForACellSelection)
{
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 2}})));
    type("ab");
    ASSERT_TRUE(engine::execute(app->state.session, "table.selectRow", json::Value::object()));
    last = settle();
    // Makes sure the row really is a cell selection, so the missing toolbar is down to the kind of
    // selection and not to having none.
    ASSERT_TRUE(engine::cell_selection(app->state.session));
    EXPECT_FALSE(widget("mini_toolbar"));
}

TEST_F(MiniToolbar, NoToolbarAndNoRulersInReadMode)
{
    select_end("Hello world", 32);
    // Seen before the switch, so its absence afterwards is the work of read mode. The same pattern
    // serves the options test below.
    ASSERT_TRUE(widget("mini_toolbar"));
    ASSERT_TRUE(engine::execute(app->state.session, "view.readMode", json::Value::object({{"value", true}})));
    last = settle();
    EXPECT_FALSE(widget("mini_toolbar"));
    EXPECT_FALSE(widget("ruler.horizontal"));
}

TEST_F(MiniToolbar, TheOptionsSettingTurnsItOff)
{
    select_end("Hello world", 32);
    ASSERT_TRUE(widget("mini_toolbar"));
    set_setting(app->state.ui, kMiniToolbar, false);
    last = settle();
    EXPECT_FALSE(widget("mini_toolbar"));
    // Nothing is selected anew between the two settings, so the toolbar has to come back for the
    // selection that was there all along.
    set_setting(app->state.ui, kMiniToolbar, true);
    last = settle();
    EXPECT_TRUE(widget("mini_toolbar"));
}

TEST_F(MiniToolbar, InTheArabicInterfaceItsRowsStartAtTheRight)
{
    app->state.interface_language = "ar";
    select_end("Hello world", 32);
    const auto bar = widget("mini_toolbar");
    const auto bold = widget("mini:format.bold");
    const auto read = widget("mini:review.readAloud");
    ASSERT_TRUE(bar && bold && read);
    // The left edges are compared: in a row that runs from the right, the earlier button has the
    // larger x.
    EXPECT_GT(bold->rect.min.x, read->rect.min.x) << "bold comes first, from the right";
    // The first button ends 4 points inside the bar's right edge, which ties the row to that side
    // and not just to the reversed order.
    EXPECT_NEAR(bold->rect.max.x, bar->rect.max.x - 4, 0.5f);
    keep_screenshot(last, "mini-toolbar-arabic.png");
}

}
}
