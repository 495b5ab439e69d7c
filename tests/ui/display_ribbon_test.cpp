// Tests that open the window on a virtual display: the ribbon in the window's own frames, in
// process.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "render/picture.h"
#include "test_process.h"
#include "ui/system/clipboard.h"
#include "ui/shell/control_dispatch.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "ui/state/ui_state.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Reads one pixel as red, green and blue, dropping the fourth byte of each RGBA group. Rows are
// taken to follow each other without padding, so the frame's width is the row stride. The index
// isn't checked: x and y must be non-negative and inside the frame.
std::array<int, 3> pixel(const CapturedFrame& frame, float x, float y)
{
    // The casts cut fractions off before the multiplication. With a width of 1440, x 10.7 and y
    // 2.9 give (2 * 1440 + 10) * 4 = 11560.
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

TEST_F(RibbonInProcess, BoldButtonRunsOnTheDraggedWordAndShowsChecked)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(app->state.canvas->caret);
    // A copy, so the place of the caret after typing stays known once the drag has moved the caret
    // itself.
    const CanvasCaret caret = *app->state.canvas->caret;
    ASSERT_GT(caret.top.y, kTabRowHeight + kRibbonHeight) << "the canvas starts under the ribbon";
    // From the end of "world" back into it.
    const float y = caret.top.y + caret.length / 2;
    // Half the caret's length down keeps both ends of the drag on the typed line; 24 points back
    // from the end stays short enough to land inside "world".
    control("ui.drag", json::Value::object({{"x", caret.top.x + 1}, {"y", y}, {"toX", caret.top.x - 24}, {"toY", y}}));
    CapturedFrame before = settle();
    // Equal anchor and focus would be a bare caret, and the bold checks below would then say
    // nothing about selected text.
    ASSERT_NE(app->state.session.selection.anchor, app->state.session.selection.focus);
    EXPECT_FALSE(bold_at_selection());

    const std::optional<WidgetRecord> bold = widget("format.bold");
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->enabled);
    EXPECT_FALSE(bold->checked);
    // Two points in from the left edge, at mid height, the probe reads the button's background
    // instead of its letter. The same point is read before and after the click.
    const float probe_x = bold->rect.min.x + 2, probe_y = (bold->rect.min.y + bold->rect.max.y) / 2;
    const std::array<int, 3> unchecked = pixel(before, probe_x, probe_y);

    control("ui.click", json::Value::object({{"x", (bold->rect.min.x + bold->rect.max.x) / 2},
                                             {"y", (bold->rect.min.y + bold->rect.max.y) / 2}}));
    const CapturedFrame after = settle();
    EXPECT_TRUE(bold_at_selection());
    ASSERT_TRUE(widget("format.bold"));
    EXPECT_TRUE(widget("format.bold")->checked);
    // The button's face takes the checked fill where it showed the ribbon before.
    EXPECT_NE(pixel(after, probe_x, probe_y), unchecked);
    expect_near(after, static_cast<int>(probe_x), static_cast<int>(probe_y), {204, 222, 245}, 8);
    // The selection is still there, and the canvas has the keyboard again.
    EXPECT_NE(app->state.session.selection.anchor, app->state.session.selection.focus);
    // A ribbon that kept the focus after the click would swallow whatever is typed next.
    EXPECT_TRUE(app->state.canvas->has_focus);
}

// The caret is black on a white page and white on a dark one.
TEST_F(RibbonInProcess, CaretStandsOutAgainstThePage)
{
    // A gliding, fading caret would be caught between places; this is about its colour.
    control("ui.caretAnimation", json::Value::object({{"value", false}}));
    control("ui.focus");
    // Types, lets the frames settle and samples halfway down the caret. The empty fallback lets
    // the lambda return a value after the failed expectation instead of dereferencing a missing
    // caret.
    const auto caret_pixel = [&](std::string_view typed) {
        control("ui.text", json::Value::object({{"text", typed}}));
        const CapturedFrame frame = settle();
        EXPECT_TRUE(app->state.canvas->caret);
        const CanvasCaret caret = app->state.canvas->caret.value_or(CanvasCaret{});
        // pixel() truncates, so x is rounded first: a caret at 300.7 is read in column 301, not
        // 300.
        return pixel(frame, std::round(caret.top.x), caret.top.y + caret.length / 2);
    };
    const std::array<int, 3> on_white = caret_pixel("Hello");
    // The three channels are summed, so the limit is an average of 80. A sample that missed the
    // caret and hit the white page would give 765 and fail.
    EXPECT_LT(on_white[0] + on_white[1] + on_white[2], 3 * 80);
    ASSERT_TRUE(engine::execute(app->state.session, "design.pageColor", json::Value::object({{"color", "1F1F1F"}})));
    const std::array<int, 3> on_dark = caret_pixel(" world");
    // The page itself sums to 3 * 31 = 93, far below the 540 asked for, so only a light caret
    // passes.
    EXPECT_GT(on_dark[0] + on_dark[1] + on_dark[2], 3 * 180);
}

TEST_F(RibbonInProcess, ArabicInterfaceRunsTheRowsRightToLeft)
{
    // Negative when the first widget starts further left, positive when it starts further right.
    // If either is missing the result is 0, which fails the strict comparisons in both directions.
    auto order = [&](std::string_view first, std::string_view second) {
        const auto a = widget(first), b = widget(second);
        EXPECT_TRUE(a && b) << first << " " << second;
        return a && b ? a->rect.min.x - b->rect.min.x : 0.0f;
    };
    (void)settle();
    // The left-to-right order is checked first, so the reversed signs below can be put down to the
    // change of language alone.
    EXPECT_LT(order("tab:Home", "tab:Insert"), 0);
    EXPECT_LT(order("format.bold", "format.italic"), 0);
    EXPECT_LT(order("group:Font", "group:Paragraph"), 0);

    app->state.interface_language = "ar";
    (void)settle();
    EXPECT_GT(order("tab:Home", "tab:Insert"), 0);
    EXPECT_GT(order("format.bold", "format.italic"), 0);
    EXPECT_GT(order("group:Clipboard", "group:Font"), 0);
    EXPECT_GT(order("group:Font", "group:Paragraph"), 0);
    EXPECT_GT(order("para.alignLeft", "para.alignCenter"), 0);
    // The row starts at the right edge of the window, with the classic layout's File tab.
    ASSERT_TRUE(widget("tab:File"));
    EXPECT_NEAR(widget("tab:File")->rect.max.x, 1440 - kTabRowMarginRight, 0.5f);
    EXPECT_NEAR(widget("group:Clipboard")->rect.max.x, 1440 - kRibbonMarginX, 0.5f);
}

TEST_F(RibbonInProcess, DocumentTabsShowUnderTheRibbonAndCloseByTheirCross)
{
    (void)settle();
    EXPECT_FALSE(widget("doc.new")) << "the start document has no tab";
    // Two documents are needed: closing one must leave the other's tab entry to check.
    for (int i = 0; i < 2; ++i)
        control("engine.execute", json::Value::object({{"command", "file.new"}, {"params", json::Value::object()}}));
    (void)settle();
    const auto first = widget("doc:1"), second = widget("doc:2"), close = widget("doc.close:2");
    ASSERT_TRUE(first && second && close);
    EXPECT_TRUE(second->checked) << "the newest document is active";
    EXPECT_LT(first->rect.max.x, second->rect.min.x);
    EXPECT_GE(first->rect.min.y, kTabRowHeight + kRibbonHeight);
    ASSERT_TRUE(app->state.canvas_rect);
    // With the check before it, this places the tabs in a band of their own, below the ribbon and
    // above the canvas.
    EXPECT_GE(app->state.canvas_rect->min.y, first->rect.max.y);

    control("ui.click", json::Value::object({{"x", (close->rect.min.x + close->rect.max.x) / 2},
                                             {"y", (close->rect.min.y + close->rect.max.y) / 2}}));
    (void)settle();
    // Comparing the whole list shows both that document 2 went and that document 1 stayed.
    EXPECT_EQ(app->state.workspace.tab_order, (std::vector<std::uint64_t>{1}));
    // The one document left shows as the bar's chip.
    EXPECT_TRUE(widget("doc.chip"));
    EXPECT_FALSE(widget("doc:1"));
}

}
}
