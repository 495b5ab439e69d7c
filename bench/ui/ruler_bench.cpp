// The rulers' share of a frame at the window's 1440 x 920 points: both rulers drawn into the
// toolkit's lists for the page at the caret, in a plain paragraph with eight tab stops and in a
// cell of a 6 x 8 table (column and row grips); beside them the canvas step of the same frame
// without input, which every frame pays anyway, and the mini toolbar over a selection.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/mini_toolbar.h"
#include "ui/canvas/ruler.h"
#include "ui/frame/app_state.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

const ui::Rect kArea{{0, 150}, {1440, 900}};

void prepare(ui::AppState& app, bool table, int paragraphs = 1)
{
    engine::Session& session = app.session;
    // A long document before the caret's paragraph: the rulers must not walk it every frame.
    for (int i = 1; i < paragraphs; ++i) {
        (void)engine::execute(session, "text.insert",
                              json::Value::object({{"text", "A paragraph of the long document, long enough to wrap "
                                                            "over two lines of the page at its size."}}));
        (void)engine::execute(session, "text.newParagraph", json::Value::object());
    }
    if (table)
        (void)engine::execute(session, "insert.table", json::Value::object({{"rows", 6}, {"cols", 8}}));
    (void)engine::execute(session, "text.insert", json::Value::object({{"text", "Ruler benchmark text"}}));
    json::Value stops = json::Value::array();
    for (int i = 1; i <= 8; ++i)
        stops.push(json::Value::object({{"pos", 36.0 * i}, {"align", "left"}, {"leader", "none"}}));
    (void)engine::execute(session, "para.tabs", json::Value::object({{"set", std::move(stops)}}));
    app.canvas_focus_request = true;
    (void)ui::canvas_update(app, ui::canvas_area_beside_rulers(app, kArea), {}, 0);
}

void ruler_frames(benchmark::State& state, bool table, int paragraphs = 1)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    prepare(app, table, paragraphs);
    auto frame = [&] {
        ImGui::NewFrame();
        app.widgets.clear();
        ui::draw_canvas_rulers(app, kArea, {});
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["pages"] = static_cast<double>(app.canvas->layout ? app.canvas->layout->pages.size() : 0);
}

void BM_RulersFrame(benchmark::State& state) { ruler_frames(state, false); }
BENCHMARK(BM_RulersFrame)->Unit(benchmark::kMicrosecond);

void BM_RulersFrameInTable(benchmark::State& state) { ruler_frames(state, true); }
BENCHMARK(BM_RulersFrameInTable)->Unit(benchmark::kMicrosecond);

// About 50 pages of text before the caret.
void BM_RulersFrameLongDocument(benchmark::State& state) { ruler_frames(state, false, 1200); }
BENCHMARK(BM_RulersFrameLongDocument)->Unit(benchmark::kMicrosecond);

// What the same frame's canvas step costs without input: the yardstick for the rulers' share.
void BM_CanvasStepBesideRulers(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    prepare(app, false);
    double now = 0;
    for (auto _ : state) {
        now += 16;
        benchmark::DoNotOptimize(ui::canvas_update(app, ui::canvas_area_beside_rulers(app, kArea), {}, now));
    }
}
BENCHMARK(BM_CanvasStepBesideRulers)->Unit(benchmark::kMicrosecond);

void BM_MiniToolbarFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    prepare(app, false);
    (void)engine::execute(app.session, "select.all", json::Value::object());
    (void)ui::canvas_update(app, ui::canvas_area_beside_rulers(app, kArea), {}, 16);
    auto frame = [&] {
        ImGui::NewFrame();
        app.widgets.clear();
        ui::draw_mini_toolbar(app, {});
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    if (!app.mini_toolbar.shown) {
        state.SkipWithError("the mini toolbar did not show");
        return;
    }
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_MiniToolbarFrame)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
