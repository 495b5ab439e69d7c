// Tests that open the window on a virtual display: the ribbon and the pages of the window's own
// frames, in process.

#include "display_fixtures.h"

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "render/picture.h"
#include "test_process.h"
#include "ui/clipboard.h"
#include "ui/control_dispatch.h"
#include "engine/cmd/export.h"
#include "engine/executor.h"
#include "ui/desktop_app.h"
#include "ui/frame_host.h"
#include "ui/ui_state.h"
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

// The window's own frames in process: the ribbon's widget records say where each button is drawn.
class RibbonInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
        auto created = FrameHost::create(std::nullopt);
        if (!created)
            GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << created.error();
        host = std::move(*created);
        app = create_app(LaunchOptions{}, AppContext{std::nullopt, host->waker()});
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!app->splash.finished && std::chrono::steady_clock::now() < give_up) {
            (void)host->run_frame_and_capture(*app);
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_TRUE(app->splash.finished);
    }
    void TearDown() override
    {
        app.reset();
        host.reset();
        (void)base::env::unset("DISPLAY");
    }

    void control(std::string_view method, json::Value params = json::Value::object())
    {
        const ControlOutcome outcome = control_dispatch(app->state, ControlRequest{std::string(method), std::move(params), {}});
        const auto* reply = std::get_if<json::Value>(&outcome.value);
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply->get("ok"), json::Value(true)) << method << ": " << reply->to_compact();
    }
    // Frames until the queued input is used, and one more that draws the outcome.
    CapturedFrame settle()
    {
        for (int i = 0; i < 200 && !app->state.control_input_queue.empty(); ++i)
            (void)host->run_frame_and_capture(*app);
        (void)host->run_frame_and_capture(*app);
        return host->run_frame_and_capture(*app);
    }
    std::optional<WidgetRecord> widget(std::string_view id) const
    {
        for (const WidgetRecord& w : app->state.widgets) {
            if (w.id == id)
                return w;
        }
        return std::nullopt;
    }
    bool bold_at_selection() const
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* bold = state ? state->get("bold") : nullptr;
        return bold && bold->is_bool() && bold->boolean();
    }

    testing::VirtualDisplay xvfb;
    std::unique_ptr<FrameHost> host;
    std::unique_ptr<DesktopApp> app;
};

std::array<int, 3> pixel(const CapturedFrame& frame, float x, float y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

TEST_F(RibbonInProcess, BoldButtonRunsOnTheDraggedWordAndShowsChecked)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(app->state.canvas.caret);
    const CanvasCaret caret = *app->state.canvas.caret;
    ASSERT_GT(caret.top.y, kTabRowHeight + kRibbonHeight) << "the canvas starts under the ribbon";
    // From the end of "world" back into it.
    const float y = caret.top.y + caret.length / 2;
    control("ui.drag", json::Value::object({{"x", caret.top.x + 1}, {"y", y}, {"toX", caret.top.x - 24}, {"toY", y}}));
    CapturedFrame before = settle();
    ASSERT_NE(app->state.session.selection.anchor, app->state.session.selection.focus);
    EXPECT_FALSE(bold_at_selection());

    const std::optional<WidgetRecord> bold = widget("format.bold");
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->enabled);
    EXPECT_FALSE(bold->checked);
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
    EXPECT_TRUE(app->state.canvas.has_focus);
}

// Pixels of the first page inside the canvas that differ from the page's picture at the canvas
// scale, the caret's columns left out; `compared` counts the pixels looked at and `first` names the
// first that differs.
std::size_t page_pixels_differing(const AppState& state, const CapturedFrame& frame, std::size_t& compared,
                                  std::string& first)
{
    const CanvasState& canvas = state.canvas;
    engine::PixelSize size;
    const render::Pixmap picture =
        engine::page_pixmap(state.session.document, canvas.layout->pages[0], canvas.scale, false, size);
    const Rect& page = state.page_screen_rects[0];
    const Rect& view = *canvas.view_rect;
    const int ox = static_cast<int>(std::lround(page.min.x)), oy = static_cast<int>(std::lround(page.min.y));
    const float caret_x = canvas.caret ? canvas.caret->top.x : -100;
    std::size_t differing = 0;
    compared = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const int sy = oy + static_cast<int>(y);
        if (sy < view.min.y || sy >= view.max.y || sy >= static_cast<int>(frame.height))
            continue;
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const int sx = ox + static_cast<int>(x);
            if (sx < view.min.x || sx >= view.max.x || std::abs(static_cast<float>(sx) - caret_x) <= 3)
                continue;
            const std::size_t a = (static_cast<std::size_t>(y) * picture.width + x) * 4;
            const std::size_t b = (static_cast<std::size_t>(sy) * frame.width + static_cast<std::size_t>(sx)) * 4;
            ++compared;
            for (std::size_t c = 0; c < 3; ++c) {
                if (picture.data[a + c] != frame.rgba[b + c]) {
                    if (differing == 0)
                        first = "first at page pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

// The page's tiles are drawn again only where an edit changed them: after typing into the middle
// of the page, a new paragraph that pushes the rest down, a word taken away and a new page
// colour, the page on screen is still its picture.
TEST_F(RibbonInProcess, PagesOnScreenStayTheirPicturesThroughEdits)
{
    const std::string latin = "Latin words fill this paragraph over several lines of the page at its size. ";
    const std::string arabic = "كلمات عربية تملأ هذه الفقرة على أسطر عدة من الصفحة بحجمها المعتاد ";
    struct Case {
        std::string name;
        std::vector<std::string> paragraphs;
        std::string typed;
        // The new document's paper: Letter in the United States, A4 where no region is known, which
        // is no whole number of pixels wide at the canvas scale, so a scale worked back from the
        // page's width on screen came out a rounding step off the picture's.
        std::string region;
    };
    const Case cases[] = {
        {"Latin", {latin, latin, latin, latin, latin, latin}, "x", ""},
        {"Arabic", {arabic, arabic, arabic, arabic, arabic, arabic}, "ب", "US"},
        {"mixed", {arabic, latin, arabic + latin, latin + arabic, latin, arabic}, "ب x", ""},
    };
    control("ui.focus");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->state.session.locale = engine::Locale{.language = c.region.empty() ? "" : "en", .region = c.region};
        control("engine.execute", json::Value::object({{"command", "file.new"}, {"params", json::Value::object()}}));
        engine::Session& session = app->state.session;
        for (const std::string& words : c.paragraphs) {
            std::string text;
            for (int k = 0; k < 3; ++k)
                text += words;
            ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", text}})));
            ASSERT_TRUE(engine::execute(session, "text.newParagraph", json::Value::object()));
        }
        (void)settle();
        ASSERT_TRUE(engine::execute(session, "caret.docStart", json::Value::object()));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(engine::execute(session, "caret.paraDown", json::Value::object()));
        control("ui.focus");
        const auto check = [&](std::string_view step) {
            SCOPED_TRACE(step);
            const CapturedFrame frame = settle();
            std::size_t compared = 0;
            std::string first;
            EXPECT_EQ(page_pixels_differing(app->state, frame, compared, first), 0u) << "of " << compared << ", " << first;
            EXPECT_GT(compared, 400u * 600u);
        };
        check("first frames");
        control("ui.text", json::Value::object({{"text", c.typed}}));
        check("typed");
        control("ui.key", json::Value::object({{"key", "Enter"}}));
        check("new paragraph");
        control("ui.key", json::Value::object({{"key", "Backspace"}}));
        control("ui.key", json::Value::object({{"key", "Backspace"}}));
        check("taken away");
        // The page colour is a setting beside the laid-out items.
        ASSERT_TRUE(engine::execute(session, "design.pageColor", json::Value::object({{"color", "FFF2CC"}})));
        check("page colour");
    }
}

// The caret is black on a white page and white on a dark one.
TEST_F(RibbonInProcess, CaretStandsOutAgainstThePage)
{
    control("ui.focus");
    const auto caret_pixel = [&](std::string_view typed) {
        control("ui.text", json::Value::object({{"text", typed}}));
        const CapturedFrame frame = settle();
        EXPECT_TRUE(app->state.canvas.caret);
        const CanvasCaret caret = app->state.canvas.caret.value_or(CanvasCaret{});
        return pixel(frame, std::round(caret.top.x), caret.top.y + caret.length / 2);
    };
    const std::array<int, 3> on_white = caret_pixel("Hello");
    EXPECT_LT(on_white[0] + on_white[1] + on_white[2], 3 * 80);
    ASSERT_TRUE(engine::execute(app->state.session, "design.pageColor", json::Value::object({{"color", "1F1F1F"}})));
    const std::array<int, 3> on_dark = caret_pixel(" world");
    EXPECT_GT(on_dark[0] + on_dark[1] + on_dark[2], 3 * 180);
}

TEST_F(RibbonInProcess, ArabicInterfaceRunsTheRowsRightToLeft)
{
    auto order = [&](std::string_view first, std::string_view second) {
        const auto a = widget(first), b = widget(second);
        EXPECT_TRUE(a && b) << first << " " << second;
        return a && b ? a->rect.min.x - b->rect.min.x : 0.0f;
    };
    (void)settle();
    EXPECT_LT(order("tab:File", "tab:Home"), 0);
    EXPECT_LT(order("format.bold", "format.italic"), 0);
    EXPECT_LT(order("group:Font", "group:Paragraph"), 0);

    app->state.interface_language = "ar";
    (void)settle();
    EXPECT_GT(order("tab:File", "tab:Home"), 0);
    EXPECT_GT(order("format.bold", "format.italic"), 0);
    EXPECT_GT(order("group:Clipboard", "group:Font"), 0);
    EXPECT_GT(order("group:Font", "group:Paragraph"), 0);
    EXPECT_GT(order("para.alignLeft", "para.alignCenter"), 0);
    // The row starts at the right edge of the window.
    EXPECT_NEAR(widget("tab:File")->rect.max.x, 1440 - kTabRowMarginRight, 0.5f);
    EXPECT_NEAR(widget("group:Clipboard")->rect.max.x, 1440 - kRibbonMarginX, 0.5f);
}

TEST_F(RibbonInProcess, DocumentTabsShowUnderTheRibbonAndCloseByTheirCross)
{
    (void)settle();
    EXPECT_FALSE(widget("doc.new")) << "the start document has no tab";
    for (int i = 0; i < 2; ++i)
        control("engine.execute", json::Value::object({{"command", "file.new"}, {"params", json::Value::object()}}));
    (void)settle();
    const auto first = widget("doc:1"), second = widget("doc:2"), close = widget("doc.close:2");
    ASSERT_TRUE(first && second && close);
    EXPECT_TRUE(second->checked) << "the newest document is active";
    EXPECT_LT(first->rect.max.x, second->rect.min.x);
    EXPECT_GE(first->rect.min.y, kTabRowHeight + kRibbonHeight);
    ASSERT_TRUE(app->state.canvas_rect);
    EXPECT_GE(app->state.canvas_rect->min.y, first->rect.max.y);

    control("ui.click", json::Value::object({{"x", (close->rect.min.x + close->rect.max.x) / 2},
                                             {"y", (close->rect.min.y + close->rect.max.y) / 2}}));
    (void)settle();
    EXPECT_EQ(app->state.workspace.tab_order, (std::vector<std::uint64_t>{1}));
    ASSERT_TRUE(widget("doc:1"));
    EXPECT_TRUE(widget("doc:1")->checked);
}

}
}
