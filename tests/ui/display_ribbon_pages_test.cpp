// Tests that open the window on a virtual display: the pages on screen stay their pictures
// through edits, in the window's own frames.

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

// Pixels of the first page inside the canvas that differ from the page's picture at the canvas
// scale, the caret's columns left out; `compared` counts the pixels looked at and `first` names the
// first that differs.
std::size_t page_pixels_differing(const AppState& state, const CapturedFrame& frame, std::size_t& compared,
                                  std::string& first)
{
    const CanvasState& canvas = *state.canvas;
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
    // The page's picture is the printed page, which has no spelling marks.
    app->state.session.view.proofing = false;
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

}
}
