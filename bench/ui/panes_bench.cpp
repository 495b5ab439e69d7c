// The navigation pane on a document of about 300 pages: building its outline from the document,
// and the pane's share of a frame once the outline is kept (the toolkit drawing the header, the
// search field, the tabs and the visible heading rows).

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_pane.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

// About twenty paragraphs a page: a heading, a subheading every third page, and body text of a
// report's length.
constexpr int kPages = 300;
constexpr int kParagraphsPerPage = 20;

ui::AppState long_report()
{
    ui::AppState app{engine::session_new(doc::new_document())};
    const std::string body = "The findings of this part are set out in the paragraphs that follow, with the "
                             "figures of each year beside those of the year before and a note on the sources.";
    for (int page = 0; page < kPages; ++page) {
        for (int i = 0; i < kParagraphsPerPage; ++i) {
            const bool heading = i == 0;
            const bool subheading = i == 5 && page % 3 == 0;
            const std::string text = heading      ? "Chapter " + std::to_string(page + 1)
                                     : subheading ? "Section " + std::to_string(page + 1) + ".1"
                                                  : body;
            (void)engine::execute(app.session, "text.insert", json::Value::object({{"text", text}}));
            (void)engine::execute(app.session, "para.style",
                                  json::Value::object({{"style", heading      ? "Heading1"
                                                                 : subheading ? "Heading2"
                                                                              : "Normal"}}));
            (void)engine::execute(app.session, "text.newParagraph", json::Value::object());
        }
    }
    return app;
}

void BM_NavigationOutlineBuild(benchmark::State& state)
{
    const ui::AppState app = long_report();
    std::size_t headings = 0;
    for (auto _ : state) {
        const std::vector<ui::HeadingEntry> built = ui::navigation_headings(app.session.document);
        headings = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    state.counters["headings"] = static_cast<double>(headings);
    state.counters["paragraphs"] = static_cast<double>(app.session.document.body.size());
}
BENCHMARK(BM_NavigationOutlineBuild)->Unit(benchmark::kMillisecond);

void BM_NavigationPaneFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app = long_report();
    app.session.view.navPane = true;
    const auto frame = [&] {
        app.widgets.clear();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(1180, 120));
        ImGui::SetNextWindowSize(ImVec2(260, 760));
        ImGui::Begin("nav", nullptr, ImGuiWindowFlags_NoDecoration);
        ui::navigation_pane(app);
        ImGui::End();
        ImGui::Render();
    };
    frame();  // the outline is built once, outside the measurement
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_NavigationPaneFrame)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
