// Dragging a floating picture about the first page of a fifty-page document in the desktop window
// (1440 x 920): each frame of the drag is timed on its own (the pointer moves, the proposed bounds
// follow, the snap guides are worked out and the frame and fill are painted over the pages), and
// the drop frame, which moves the picture and lays the document out again, is timed apart. The
// first move of each drag is reported on its own too, and so is the press that starts the drag.
// Set DISPLAY (a virtual display such as `Xvfb :9 -screen 0 1920x1080x24 -noreset` will do).

#include "base/base64.h"
#include "base/env.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "layout/doc_layout.h"
#include "render/pixmap.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/control_server.h"
#include "ui/shell/frame_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <ctime>
#include <vector>

namespace {

using namespace calvera;

constexpr int kParagraphs = 425;  // about fifty Letter pages at the default size

std::string picture_png()
{
    render::Pixmap pixmap;
    pixmap.width = 320;
    pixmap.height = 240;
    pixmap.data.assign(std::size_t{320} * 240 * 4, 0);
    for (std::size_t i = 0; i < pixmap.data.size(); i += 4) {
        pixmap.data[i] = static_cast<std::uint8_t>(i / 4 % 320 * 255 / 320);
        pixmap.data[i + 1] = 110;
        pixmap.data[i + 2] = 200;
        pixmap.data[i + 3] = 255;
    }
    return base::base64_encode(render::encode_png(pixmap));
}

// Fifty pages of text and a picture floating with square wrapping in the first paragraph.
doc::Pos fill_document(engine::Session& session)
{
    const std::string latin = "This paragraph is long enough to fill several lines of the page at the default size. ";
    std::string text;
    for (int i = 0; i < kParagraphs; ++i) {
        for (int k = 0; k < 4; ++k)
            text += latin;
        text += '\n';
    }
    session = engine::session_new(doc::document_from_plain_text(text));
    const doc::Pos at = doc::body_pos(0, 0);
    session.selection = engine::selection_caret(at);
    (void)engine::execute(session, "insert.picture", json::Value::object({{"data", picture_png()}, {"width", 160}}));
    session.selection = engine::Selection{at, doc::body_pos(0, 3)};
    (void)engine::execute(session, "arrange.wrap", json::Value::object({{"wrap", "square"}}));
    return at;
}

struct Window {
    std::unique_ptr<ui::FrameHost> host;
    std::unique_ptr<ui::DesktopApp> app;
    std::string problem;

    Window()
    {
        auto created = ui::FrameHost::create(std::nullopt);
        if (!created) {
            problem = created.error();
            return;
        }
        host = std::move(*created);
        app = ui::create_app(ui::LaunchOptions{}, ui::AppContext{std::nullopt, host->waker()});
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!app->splash.finished && std::chrono::steady_clock::now() < give_up) {
            host->run_frame(*app);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!app->splash.finished)
            problem = "the start-up did not finish";
    }
    ~Window()
    {
        app.reset();
        host.reset();
    }

    void control(std::string_view method, json::Value params = json::Value::object())
    {
        (void)ui::control_dispatch(app->state, ui::ControlRequest{std::string(method), std::move(params), {}});
    }
    double frame()
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        host->run_frame(*app);
        last_cpu_ms = thread_cpu_ms() - cpu_start;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The main thread's own processor time in the latest frame: on a shared machine the wall time
    // of a frame also holds the time other programs had the processor, this does not (the
    // driver's drawing threads are not in it either).
    double last_cpu_ms = 0;
    static double thread_cpu_ms()
    {
        timespec ts{};
        (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1000 + static_cast<double>(ts.tv_nsec) / 1e6;
    }
    // A press or a release is queued as a pointer move and the button, which take a frame each:
    // frames run until the queue is empty, so that no drop is left over for the next drag's frames
    // to pay for. Returns the time of the last frame, the one that handled the button.
    double settle()
    {
        double last = frame();
        for (int guard = 0; !app->state.control_input_queue.empty() && guard < 8; ++guard)
            last = frame();
        return last;
    }
};

void report(benchmark::State& state, std::vector<double>& ms, std::string_view prefix)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(prefix) + "median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(prefix) + "p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters[std::string(prefix) + "max_ms"] = ms.back();
}

void BM_PictureDragFrame(benchmark::State& state)
{
    if (!base::env::is_set("DISPLAY")) {
        state.SkipWithError("no display: set DISPLAY");
        return;
    }
    Window window;
    if (!window.problem.empty()) {
        state.SkipWithError(window.problem.c_str());
        return;
    }
    const doc::Pos picture = fill_document(window.app->state.session);
    window.control("ui.focus");
    for (int i = 0; i < 5; ++i)
        (void)window.frame();
    ui::AppState& app = window.app->state;
    state.counters["pages"] = static_cast<double>(app.canvas->layout->pages.size());
    std::vector<double> drag_ms, first_ms, press_ms, drop_ms, drag_cpu_ms, first_cpu_ms, drop_cpu_ms;
    int n = 0;
    for (auto _ : state) {
        const auto placed = layout::find_object_placement(app.canvas->layout->pages, picture, 0);
        if (!placed || app.page_screen_rects.empty()) {
            state.SkipWithError("the picture is not on the page");
            return;
        }
        const float s = app.canvas->scale;
        const ui::Rect& page = app.page_screen_rects[0];
        const ui::Point2 from{page.min.x + (placed->rect.x + placed->rect.w / 2) * s,
                              page.min.y + (placed->rect.y + placed->rect.h / 2) * s};
        window.control("ui.press", json::Value::object({{"x", from.x}, {"y", from.y}}));
        press_ms.push_back(window.settle());
        double total = 0;
        // Sixty frames of a drag out and back along a curve, one pointer move a frame.
        for (int f = 1; f <= 60; ++f) {
            const double t = f / 60.0 * 3.14159;
            const ui::Point2 at{static_cast<float>(from.x + 120 * std::sin(t)), static_cast<float>(from.y + 40 * std::sin(2 * t) + f)};
            window.control("ui.move", json::Value::object({{"x", at.x}, {"y", at.y}}));
            const double took = window.frame();
            drag_ms.push_back(took);
            drag_cpu_ms.push_back(window.last_cpu_ms);
            if (f == 1) {
                first_ms.push_back(took);
                first_cpu_ms.push_back(window.last_cpu_ms);
            }
            total += took;
        }
        state.SetIterationTime(total / 1000);
        const ui::Point2 to{from.x + 5.0f + static_cast<float>(n++ % 2) * 10, from.y + 60};
        window.control("ui.move", json::Value::object({{"x", to.x}, {"y", to.y}}));
        (void)window.frame();
        window.control("ui.release", json::Value::object({{"x", to.x}, {"y", to.y}}));
        drop_ms.push_back(window.settle());
        drop_cpu_ms.push_back(window.last_cpu_ms);
        (void)window.frame();
    }
    report(state, drag_ms, "drag_");
    report(state, first_ms, "first_move_");
    report(state, drag_cpu_ms, "drag_cpu_");
    report(state, first_cpu_ms, "first_move_cpu_");
    report(state, press_ms, "press_");
    report(state, drop_ms, "drop_");
    report(state, drop_cpu_ms, "drop_cpu_");
}

// The main thread's share of the same drag without the window: the canvas step of each pointer
// move (the bounds, the snap guides, the cursor), and the drop's step (the move command and the
// layout after it), each timed on its own.
void BM_PictureDragCanvasStep(benchmark::State& state)
{
    ui::AppState app{engine::session_new(doc::new_document())};
    const doc::Pos picture = fill_document(app.session);
    app.canvas_focus_request = true;
    const ui::Rect area{{0, 150}, {1440, 920}};
    double now = 0;
    (void)ui::canvas_update(app, area, {}, now);
    state.counters["pages"] = static_cast<double>(app.canvas->layout->pages.size());
    std::vector<double> drag_ms, drop_ms;
    auto step = [&](std::vector<ui::InputEvent> events) {
        now += 16;
        const auto start = std::chrono::steady_clock::now();
        (void)ui::canvas_update(app, area, events, now);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    int n = 0;
    for (auto _ : state) {
        const auto placed = layout::find_object_placement(app.canvas->layout->pages, picture, 0);
        if (!placed) {
            state.SkipWithError("the picture is not on the page");
            return;
        }
        const float s = app.canvas->scale;
        const ui::Rect& page = app.page_screen_rects[0];
        const ui::Point2 from{page.min.x + (placed->rect.x + placed->rect.w / 2) * s,
                              page.min.y + (placed->rect.y + placed->rect.h / 2) * s};
        (void)step({ui::PointerMoved{from}, ui::PointerButtonEvent{from, ui::PointerButton::Primary, true, {}}});
        for (int f = 1; f <= 60; ++f) {
            const double t = f / 60.0 * 3.14159;
            drag_ms.push_back(step({ui::PointerMoved{{static_cast<float>(from.x + 120 * std::sin(t)),
                                                      static_cast<float>(from.y + 40 * std::sin(2 * t) + f)}}}));
        }
        const ui::Point2 to{from.x + 5.0f + static_cast<float>(n++ % 2) * 10, from.y + 60};
        (void)step({ui::PointerMoved{to}});
        drop_ms.push_back(step({ui::PointerButtonEvent{to, ui::PointerButton::Primary, false, {}}}));
    }
    report(state, drag_ms, "drag_");
    report(state, drop_ms, "drop_");
}

BENCHMARK(BM_PictureDragCanvasStep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PictureDragFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}

BENCHMARK_MAIN();
