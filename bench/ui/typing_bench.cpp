// Typing into the desktop window: one character a frame into a ten-page document of Arabic and
// Latin paragraphs, at the window's 1440 x 920, beside frames in the same window with nothing to
// do. Each frame is timed on its own; the median and the 95th percentile are reported as counters.
// Set DISPLAY (a virtual display such as `Xvfb :9 -screen 0 1920x1080x24 -noreset` will do).

#include "base/env.h"
#include "doc/construct.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "layout/paint/display_list.h"
#include "render/render_page.h"
#include "ui/canvas/canvas.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/control_server.h"
#include "ui/shell/frame_host.h"
#include "ui/canvas/page_tiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace calvera;

constexpr int kParagraphs = 72;  // about ten Letter pages at the default size

// The paragraphs typed before the measured frames, in the session's document.
void fill_document(engine::Session& session)
{
    const std::string arabic =
        "هذه فقرة عربية طويلة تكتب لقياس سرعة الكتابة في نافذة البرنامج وتحتوي على كلمات كثيرة تملأ السطر ";
    const std::string latin = "This Latin paragraph is long enough to fill several lines of the page at the default size. ";
    for (int i = 0; i < kParagraphs; ++i) {
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += i % 2 ? latin : arabic;
        (void)engine::execute(session, "text.insert", json::Value::object({{"text", text}}));
        (void)engine::execute(session, "text.newParagraph", json::Value::object());
    }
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

    // The document, typed in through the engine so only the benchmark's own typing is measured.
    void fill()
    {
        fill_document(app->state.session);
        control("ui.focus");
        for (int i = 0; i < 5; ++i)
            host->run_frame(*app);
    }
};

void report(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void run_frames(benchmark::State& state, bool typing, std::string_view language = "en")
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
    window.app->state.interface_language = std::string(language);
    window.fill();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        if (typing)
            window.control("ui.text", json::Value::object({{"text", n++ % 2 ? "a" : "ب"}}));
        const auto start = std::chrono::steady_clock::now();
        window.host->run_frame(*window.app);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000);
    }
    report(state, ms);
}

// The main thread's work of a typing frame without the window, for instruction counts: the
// canvas step (the typed character, the layout, the caret and the placement), then the caret's
// page drawn again where it changed, as the frame host does it.
void BM_TypingCanvasStep(benchmark::State& state)
{
    ui::AppState app{engine::session_new(doc::new_document())};
    fill_document(app.session);
    app.canvas_focus_request = true;
    const ui::Rect area{{0, 150}, {1440, 920}};
    (void)ui::canvas_update(app, area, {}, 0);
    const render::RenderOptions options = engine::picture_render_options(false);
    auto page_items = [&] {
        const layout::LayoutPage& page = app.canvas->layout->pages[app.canvas->current_page];
        return layout::paint::page_overlay_items(app.session.document, page, options.draw);
    };
    layout::paint::DrawList before = page_items();
    double now = 0;
    int n = 0;
    std::uint64_t rows = 0;
    for (auto _ : state) {
        const std::vector<ui::InputEvent> typed = {ui::TextEvent{n++ % 2 ? "a" : "ب"}};
        now += 16;
        (void)ui::canvas_update(app, area, typed, now);
        layout::paint::DrawList after = page_items();
        const layout::LayoutPage& page = app.canvas->layout->pages[app.canvas->current_page];
        const float s = app.canvas->scale;
        const engine::PixelSize size = engine::page_pixel_size(page.width, page.height, s);
        if (const auto band = ui::changed_band(before, after)) {
            const ui::RowSpan span = ui::band_rows(*band, s, size.height);
            if (!span.empty()) {
                const render::PageTransform transform{s, 0, 0, s, 0, -static_cast<double>(span.first)};
                benchmark::DoNotOptimize(render::render_page_items(app.session.document, page, after, size.width,
                                                                   span.end - span.first, transform, options));
                rows += span.end - span.first;
            }
        }
        before = std::move(after);
    }
    state.counters["rows_drawn"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void BM_TypingFrame(benchmark::State& state) { run_frames(state, true); }
void BM_EmptyFrame(benchmark::State& state) { run_frames(state, false); }
// The same frame in the Arabic interface: every ribbon text translated, shaped and mirrored.
void BM_EmptyFrameArabic(benchmark::State& state) { run_frames(state, false, "ar"); }

BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_EmptyFrameArabic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_TypingCanvasStep)->Unit(benchmark::kMillisecond)->Iterations(300);

}

BENCHMARK_MAIN();
