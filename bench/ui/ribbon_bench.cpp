// The ribbon's share of a frame at the window's 1440 px: planning the row from the catalogue's
// widths, laying the groups out and drawing them into the toolkit's lists, without a window (the
// toolkit's lists are built but not rasterised). Beside it the same frame with a dropdown's menu
// open, and the planner alone.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/fit_planner.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cfloat>
#include <vector>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

float toolkit_measure(float size, std::string_view text, bool)
{
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

void BM_RibbonPlanHome(benchmark::State& state)
{
    Toolkit toolkit;
    const auto groups = ui::catalogue_groups("Home");
    for (auto _ : state) {
        std::vector<ui::GroupWidths> widths;
        std::vector<std::string> keys;
        for (const ui::CatalogueGroup& group : groups) {
            widths.push_back(ui::catalogue_group_widths(group, toolkit_measure));
            keys.push_back(widths.back().key);
        }
        const ui::RibbonFitPlan plan =
            ui::plan_ribbon_fit(widths, ui::collapse_order("Home", keys), std::nullopt, 1424, ui::kRibbonHysteresis);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_RibbonPlanHome)->Unit(benchmark::kMicrosecond);

void run_frames(benchmark::State& state, bool menu_open)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    // The first frames fill the caches the steady ribbon keeps (font lists, popups' sizes).
    for (int i = 0; i < 3; ++i) {
        if (menu_open && i == 1)
            app.keytips.open_menu = "edit.paste";
        frame();
    }
    for (auto _ : state)
        frame();
}

void BM_RibbonFrameHome1440(benchmark::State& state) { run_frames(state, false); }
BENCHMARK(BM_RibbonFrameHome1440)->Unit(benchmark::kMicrosecond);

void BM_RibbonFrameHome1440MenuOpen(benchmark::State& state) { run_frames(state, true); }
BENCHMARK(BM_RibbonFrameHome1440MenuOpen)->Unit(benchmark::kMicrosecond);

// A click on the next tab: the frame that shows a tab's groups after another's, measuring, planning,
// laying out and drawing them afresh. The tabs are taken in turn, so each frame is a switch.
void BM_RibbonTabSwitch1440(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    const std::vector<std::string_view> tabs = {"Home",       "Insert",   "Draw",   "Design", "Layout",
                                                "References", "Mailings", "Review", "View",   "Language",
                                                "Developer",  "Zotero",   "Help"};
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    for (std::string_view tab : tabs) {
        app.ribbon_tab = std::string(tab);
        frame();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        app.ribbon_tab = std::string(tabs[next]);
        next = (next + 1) % tabs.size();
        frame();
    }
}
BENCHMARK(BM_RibbonTabSwitch1440)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
