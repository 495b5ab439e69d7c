// The File tab's share of a frame at 1440 px with 50 recent documents: the frame that opens it
// (the recent record read from the settings, the page built for the first time) and the steady
// frames after it, on Home, on Open (which lists all 50 rows) and on Recent work. The toolkit's lists are built
// but not rasterised; previews are not part of these frames.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/control_dispatch.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

constexpr std::size_t kRecentDocuments = 50;

ui::AppState app_with_recent_documents()
{
    ui::AppState app{engine::session_new(doc::new_document())};
    ui::init_document_tabs(app, 1'700'000'000'000);
    (void)ui::dispatch_command(app, "file.new", json::Value::object({{"template", "letter"}}));
    ui::filetab::RecentWorkPrefs prefs;
    for (std::size_t i = 0; i < kRecentDocuments; ++i)
        ui::filetab::record_opened(prefs, "/home/user/Documents/Reports/quarterly-report-" + std::to_string(i) + ".docx",
                                   1'700'000'000 + static_cast<std::int64_t>(i));
    ui::filetab::set_recent_prefs(app.ui, prefs);
    return app;
}

void frame(ui::AppState& app)
{
    ImGui::NewFrame();
    benchmark::DoNotOptimize(ui::filetab::draw_file_tab(app, 1440, 920, {}, false, 0));
    ImGui::Render();
}

void BM_FileTabOpenFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app = app_with_recent_documents();
    for (auto _ : state) {
        state.PauseTiming();
        app.file_tab.reset();
        app.backstage = true;
        ui::filetab::set_file_tab_page(app, "home");
        state.ResumeTiming();
        frame(app);
    }
}
BENCHMARK(BM_FileTabOpenFrame)->Unit(benchmark::kMicrosecond);

void steady(benchmark::State& state, std::string_view page)
{
    Toolkit toolkit;
    ui::AppState app = app_with_recent_documents();
    app.backstage = true;
    ui::filetab::set_file_tab_page(app, page);
    for (int i = 0; i < 3; ++i)
        frame(app);
    for (auto _ : state)
        frame(app);
}

void BM_FileTabHomeFrame(benchmark::State& state) { steady(state, "home"); }
BENCHMARK(BM_FileTabHomeFrame)->Unit(benchmark::kMicrosecond);

void BM_FileTabOpenPageFrame(benchmark::State& state) { steady(state, "open"); }
BENCHMARK(BM_FileTabOpenPageFrame)->Unit(benchmark::kMicrosecond);

// The Recent work page with its 50 rows as tiles beside the inspector; the files are not there, so
// every tile shows its placeholder and no picture is asked for.
void BM_FileTabRecentWorkFrame(benchmark::State& state) { steady(state, "recover"); }
BENCHMARK(BM_FileTabRecentWorkFrame)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
