// The navigation pane on a document of about 300 pages: building its outline from the document,
// and the pane's share of a frame once the outline is kept (the toolkit drawing the header, the
// search field, the tabs and the visible heading rows); the Pages tab's first frame (its first
// pictures made) and its frames after, with the pictures kept; one page's picture.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_pane.h"
#include "ui/panes/navigation_thumbnails.h"
#include "ui/panes/pane_memory.h"
#include "engine/layout_caret_geometry.h"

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

// One frame of the navigation pane in a window of its own at the window's right.
void pane_frame(ui::AppState& app)
{
    app.widgets.clear();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(1180, 120));
    ImGui::SetNextWindowSize(ImVec2(260, 760));
    ImGui::Begin("nav", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::navigation_pane(app);
    ImGui::End();
    ImGui::Render();
}

void BM_NavigationPaneFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app = long_report();
    app.session.view.navPane = true;
    pane_frame(app);  // the outline is built once, outside the measurement
    for (auto _ : state)
        pane_frame(app);
}
BENCHMARK(BM_NavigationPaneFrame)->Unit(benchmark::kMicrosecond);

ui::AppState laid_out_report()
{
    ui::AppState app = long_report();
    app.session.view.navPane = true;
    app.canvas->layout = engine::session_layout(app.session);
    ui::pane_memory(app).nav_tab = "pages";
    return app;
}

// Opening the Pages tab: the page list and this frame's share of pictures.
void BM_NavigationPagesFirstFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app = laid_out_report();
    for (auto _ : state) {
        state.PauseTiming();
        ui::pane_memory(app).nav_thumbnails.reset();
        state.ResumeTiming();
        pane_frame(app);
    }
    state.counters["pages"] = static_cast<double>(app.canvas->layout->pages.size());
}
BENCHMARK(BM_NavigationPagesFirstFrame)->Unit(benchmark::kMillisecond);

// The Pages tab once the pictures in view are made.
void BM_NavigationPagesFrame(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app = laid_out_report();
    for (int i = 0; i < 8; ++i)
        pane_frame(app);
    for (auto _ : state)
        pane_frame(app);
    state.counters["renders"] = static_cast<double>(ui::pane_memory(app).nav_thumbnails->renders());
}
BENCHMARK(BM_NavigationPagesFrame)->Unit(benchmark::kMicrosecond);

void BM_NavigationThumbnailRender(benchmark::State& state)
{
    const ui::AppState app = laid_out_report();
    const layout::LayoutPage& page = app.canvas->layout->pages[1];
    const auto size = ui::nav_thumbnail_size(page.width, page.height, ui::kNavThumbnailWidth);
    for (auto _ : state) {
        const render::Pixmap pixels = ui::render_nav_thumbnail(app.session.document, page, *size);
        benchmark::DoNotOptimize(pixels.data.data());
    }
}
BENCHMARK(BM_NavigationThumbnailRender)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
