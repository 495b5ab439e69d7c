// The document tabs in the window's own frames: switching, closing, the unsaved mark, moving a tab
// by dragging it, and the mirrored row of the Arabic interface, clicked at the rectangles the
// frame reports.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "test_paths.h"
#include "ui/chrome/documents_bar.h"
#include "ui/chrome/title_bar.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;

class DocumentTabsInWindow : public RibbonInProcess {
protected:
    // A missing widget records a failure but does not stop the test; the default point is
    // returned, and a click would then go there.
    Point2 centre(std::string_view id)
    {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << "no widget " << id;
        return w ? Point2{(w->rect.min.x + w->rect.max.x) / 2, (w->rect.min.y + w->rect.max.y) / 2} : Point2{};
    }

    void click(std::string_view id)
    {
        const Point2 at = centre(id);
        control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}}));
        (void)settle();
    }

    // Settles once after the whole batch. Documents are numbered from 1 in the order made, and the
    // last one stays active: after new_documents(3), inserted text lands in doc:3.
    void new_documents(int count)
    {
        for (int i = 0; i < count; ++i)
            control("engine.execute", json::Value::object({{"command", "file.new"}, {"params", json::Value::object()}}));
        (void)settle();
    }

    // Rows lie one after another at four bytes a pixel, and fractions are cut off: at width 1440,
    // point (10.7, 2.3) starts at byte (2 * 1440 + 10) * 4 = 11560. The point must lie inside the
    // frame, since the index is not checked.
    static std::array<int, 3> pixel(const CapturedFrame& frame, float x, float y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }

    // Whether the unsaved mark's blue sits at the tab's start corner.
    static bool marked(const CapturedFrame& frame, const WidgetRecord& tab, bool rtl)
    {
        // The start corner follows the reading direction: a tab from x 100 to 250 is sampled at
        // 104 normally and at 246 when mirrored.
        const auto [r, g, b] = pixel(frame, rtl ? tab.rect.max.x - 4 : tab.rect.min.x + 4, tab.rect.min.y + 5);
        // Margins rather than an exact colour tolerate differences in shade: (40, 110, 220) passes
        // since 220 exceeds both 100 and 140, while a grey with equal channels fails.
        return b > r + 60 && b > g + 30;
    }

    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "test-output/ui_display", name);
    }
};

TEST_F(DocumentTabsInWindow, TabsSwitchCloseMarkUnsavedWorkAndMoveByDragging)
{
    new_documents(3);
    const auto first = widget("doc:1"), second = widget("doc:2"), third = widget("doc:3"), plus = widget("doc.new");
    ASSERT_TRUE(first && second && third && plus);
    EXPECT_LT(plus->rect.max.x, first->rect.min.x) << "the new-document button leads the row";
    EXPECT_LT(first->rect.max.x, second->rect.min.x);
    EXPECT_EQ(first->rect.height(), kDocumentTabHeight);
    EXPECT_GE(first->rect.width(), 104);
    EXPECT_LE(first->rect.width(), 220);
    const auto close = widget("doc.close:1");
    ASSERT_TRUE(close);
    // With its centre 12 from the tab's right edge and a width of 18, the box spans from 21 to 3
    // inside that edge.
    EXPECT_NEAR((close->rect.min.x + close->rect.max.x) / 2, first->rect.max.x - 12, 0.5f);
    EXPECT_EQ(close->rect.width(), 18);

    // Unsaved work in the active document marks its tab, and only its.
    ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "kept"}})));
    CapturedFrame frame = settle();
    frame = settle();
    EXPECT_TRUE(marked(frame, *widget("doc:3"), false));
    EXPECT_FALSE(marked(frame, *widget("doc:1"), false));

    click("doc:1");
    EXPECT_EQ(app->state.workspace.active_tab, 1u);
    EXPECT_TRUE(widget("doc:1")->checked);
    // Hovering a tab tells its age.
    const Point2 over = centre("doc:3");
    control("ui.move", json::Value::object({{"x", over.x - 20}, {"y", over.y}}));
    (void)settle();
    keep_screenshot(settle(), "document-tabs");

    // The first tab dragged past the middle of the third goes last.
    const Point2 from = centre("doc:1"), to = centre("doc:3");
    // Dropping 20 right of the third tab's middle puts document 1 behind it, so 1, 2, 3 becomes 2,
    // 3, 1.
    control("ui.drag", json::Value::object({{"x", from.x}, {"y", from.y}, {"toX", to.x + 20}, {"toY", to.y}, {"steps", 12}}));
    for (int i = 0; i < 4; ++i)
        (void)settle();
    EXPECT_EQ(app->state.workspace.tab_order, (std::vector<std::uint64_t>{2, 3, 1}));
    EXPECT_LT(widget("doc:3")->rect.max.x, widget("doc:1")->rect.min.x);

    // An unchanged document closes by its cross at once.
    click("doc.close:2");
    // Document 2 was never edited, unlike 3, so no question about unsaved work stands between the
    // click and the new order.
    EXPECT_EQ(app->state.workspace.tab_order, (std::vector<std::uint64_t>{3, 1}));
    EXPECT_FALSE(widget("doc:2"));
}

TEST_F(DocumentTabsInWindow, ArabicRowMirrors)
{
    app->state.interface_language = "ar";
    new_documents(2);
    const std::optional<WidgetRecord> document = widget("doc:1");
    ASSERT_TRUE(document);
    ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "نص"}})));
    (void)settle();
    CapturedFrame frame = settle();
    const auto first = widget("doc:1"), second = widget("doc:2"), plus = widget("doc.new"), close = widget("doc.close:2");
    ASSERT_TRUE(first && second && plus && close);
    EXPECT_NEAR(plus->rect.max.x, 1440 - 8, 0.5f) << "the new-document button sits at the right edge";
    EXPECT_GT(plus->rect.min.x, first->rect.max.x);
    EXPECT_GT(first->rect.min.x, second->rect.max.x) << "the first tab is the rightmost";
    EXPECT_NEAR((close->rect.min.x + close->rect.max.x) / 2, second->rect.min.x + 12, 0.5f)
        << "the close box sits at the left end";
    EXPECT_TRUE(marked(frame, *second, true)) << "the unsaved mark sits at the right corner";
    keep_screenshot(frame, "document-tabs-ar");

    // A drop left of a tab's middle goes after it in the mirrored row.
    const Point2 from{(first->rect.min.x + first->rect.max.x) / 2, (first->rect.min.y + first->rect.max.y) / 2};
    // Ten from the second tab's left edge is past its middle when read from the right, so 1, 2
    // becomes 2, 1. The rectangles read before the screenshot still hold because no input came
    // between.
    control("ui.drag", json::Value::object({{"x", from.x}, {"y", from.y}, {"toX", second->rect.min.x + 10}, {"toY", from.y}, {"steps", 12}}));
    for (int i = 0; i < 4; ++i)
        (void)settle();
    EXPECT_EQ(app->state.workspace.tab_order, (std::vector<std::uint64_t>{2, 1}));
}

TEST_F(DocumentTabsInWindow, RailTakesTheSideByTheOptionsAndHidesToNumbers)
{
    new_documents(3);
    click("doc.options");
    (void)settle();
    click("doc.layout:Vertical");
    (void)settle();
    EXPECT_EQ(document_tab_layout(app->state), DocumentTabLayout::Vertical);
    const auto first = widget("doc:1"), second = widget("doc:2"), plus = widget("doc.new");
    ASSERT_TRUE(first && second && plus);
    EXPECT_LE(first->rect.max.x, kRailWidth);
    EXPECT_LT(plus->rect.max.y, first->rect.min.y) << "the New document button heads the rail";
    EXPECT_LT(first->rect.max.y, second->rect.min.y) << "tabs from top to bottom";
    ASSERT_TRUE(app->state.canvas_rect);
    EXPECT_GE(app->state.canvas_rect->min.x, kRailWidth) << "the pages start beside the rail";
    EXPECT_LT(app->state.canvas_rect->min.y, first->rect.min.y) << "and no strip takes the top";
    click("doc:1");
    EXPECT_EQ(app->state.workspace.active_tab, 1u);
    keep_screenshot(settle(), "document-rail");

    // Auto-hidden, the rail narrows to numbers while the pointer is away and opens under it.
    set_document_tabs_auto_hide(app->state, true);
    // The click on doc:1 left the pointer over the rail, so it is moved onto the pages first; the
    // rail narrows just while the pointer is away.
    control("ui.move", json::Value::object({{"x", 700}, {"y", 500}}));
    (void)settle();
    CapturedFrame narrow = settle();
    ASSERT_TRUE(widget("doc:3"));
    EXPECT_LE(widget("doc:3")->rect.max.x, kCompactRailWidth);
    EXPECT_EQ(widget("doc:3")->rect.height(), 42);
    const auto close = widget("doc.close:3");
    ASSERT_TRUE(close);
    // In the narrow rail the close box goes to the bottom of the tab: with a height of 42 its
    // centre is 31 below the top.
    EXPECT_NEAR((close->rect.min.y + close->rect.max.y) / 2, widget("doc:3")->rect.max.y - 11, 0.5f);
    keep_screenshot(narrow, "document-rail-hidden");
    // x 20 lies within the narrow rail. Several frames follow so that the rail has opened before
    // its width is read.
    control("ui.move", json::Value::object({{"x", 20}, {"y", widget("doc:3")->rect.min.y + 5}}));
    for (int i = 0; i < 3; ++i)
        (void)settle();
    EXPECT_GT(widget("doc:3")->rect.max.x, 200) << "the pointer opens the rail";

    // The Arabic rail stands at the right.
    set_document_tabs_auto_hide(app->state, false);
    // Auto-hide goes off first so that the full kRailWidth can be measured at the right, although
    // the pointer still rests at the left.
    app->state.interface_language = "ar";
    (void)settle();
    CapturedFrame arabic = settle();
    EXPECT_GE(widget("doc:1")->rect.min.x, 1440 - kRailWidth);
    EXPECT_LE(app->state.canvas_rect->max.x, 1440 - kRailWidth);
    keep_screenshot(arabic, "document-rail-ar");
}

TEST_F(DocumentTabsInWindow, AutomaticLayoutFallsBackToTheRailWhenTheStripIsFull)
{
    new_documents(2);
    // In the strip the tabs lie under the title, tab row and ribbon, so the bar's lower edge is
    // the sum of these heights; the extra 1 is slack.
    EXPECT_LT(widget("doc:1")->rect.max.y, kTitleStripHeight + kTabRowHeight + kRibbonHeight + kDocumentsBarHeight + 1)
        << "two fit";
    // 2 + 13 makes 15 documents, hence doc:15 as the last.
    new_documents(13);
    const auto first = widget("doc:1"), last = widget("doc:15");
    ASSERT_TRUE(first && last);
    EXPECT_LE(first->rect.max.x, kRailWidth);
    EXPECT_GT(last->rect.min.y, first->rect.max.y);
    click("doc.options");
    (void)settle();
    click("doc.layout:Horizontal");
    (void)settle();
    EXPECT_LT(widget("doc:1")->rect.max.y, widget("doc:15")->rect.max.y + 1) << "the strip when asked for";
    // Lying side by side is what proves the strip: stacked in the rail, doc:1 would not end left
    // of where doc:2 starts.
    EXPECT_LT(widget("doc:1")->rect.max.x, widget("doc:2")->rect.min.x);
}

}
}
