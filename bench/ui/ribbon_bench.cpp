// The ribbon's share of a frame at the window's 1440 px: planning the row from the catalogue's
// widths, laying the groups out and drawing them into the toolkit's lists, without a window (the
// toolkit's lists are built but not rasterised). Beside it the same frame with a dropdown's menu
// open, the planner alone, the galleries' pictures, and a hovered entry shown on the document.

#include "toolkit.h"

#include "doc/construct.h"
#include "doc/math_parse.h"
#include "engine/cmd/equations/gallery.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/fit_planner.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/equation_gallery.h"
#include "ui/ribbon/equation_preview.h"
#include "ui/ribbon/document_preview.h"
#include "ui/ribbon/style_gallery.h"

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

// The Home tab's frame as the quick-style gallery first opens: every visible tile lays out and
// rasterises its picture (at most the per-frame budget). The gallery's memory is dropped before
// each frame, so every frame is a first one.
void BM_StyleGalleryOpens1440(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    frame();
    std::uint64_t pictures = 0;
    for (auto _ : state) {
        app.style_gallery.reset();
        frame();
        pictures += app.style_gallery ? app.style_gallery->renders : 0;
    }
    state.counters["pictures/frame"] =
        benchmark::Counter(static_cast<double>(pictures) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StyleGalleryOpens1440)->Unit(benchmark::kMillisecond);

// The Design tab's frame as its style-set row first opens: seven sets applied to blank documents
// and drawn, within the per-frame budget.
void BM_StyleSetRowOpens1440(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    app.ribbon_tab = "Design";
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    frame();
    std::uint64_t pictures = 0;
    for (auto _ : state) {
        app.style_gallery.reset();
        frame();
        pictures += app.style_gallery ? app.style_gallery->renders : 0;
    }
    state.counters["pictures/frame"] =
        benchmark::Counter(static_cast<double>(pictures) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StyleSetRowOpens1440)->Unit(benchmark::kMillisecond);

// A frame after an edit that left the styles alone, as while typing: the revision moved, so the
// style sheet's fingerprint is computed again, and every picture is still found under its key.
void BM_StyleGalleryAfterEdit1440(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    frame();
    const std::uint64_t made = app.style_gallery->renders;
    for (auto _ : state) {
        ++app.session.revision;
        frame();
    }
    if (app.style_gallery->renders != made)
        state.SkipWithError("a picture was made again");
}
BENCHMARK(BM_StyleGalleryAfterEdit1440)->Unit(benchmark::kMicrosecond);

// The most a frame can spend on pictures: the budget's nine, made one after another as the
// gallery makes them.
void BM_StyleGalleryNinePictures(benchmark::State& state)
{
    const doc::Document document = doc::new_document();
    const std::vector<ui::StyleGalleryEntry> entries = ui::quick_style_entries(*document.styles);
    for (auto _ : state) {
        for (std::size_t i = 0; i < ui::kPreviewsPerFrame; ++i) {
            auto picture = ui::render_quick_style_preview(document, entries[i % entries.size()].id, "AaBbCcDd", false, 1);
            benchmark::DoNotOptimize(picture);
        }
    }
}
BENCHMARK(BM_StyleGalleryNinePictures)->Unit(benchmark::kMillisecond);

// The Equation tab's frame while its pictures are made: without a window the atlas keeps no
// texture, so every frame makes the budget's pictures again, the most a frame can spend on them.
void BM_EquationTabPictures1440(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    if (!engine::execute(app.session, "insert.equation", json::Value::object())) {
        state.SkipWithError("no equation to edit");
        return;
    }
    app.ribbon_tab = "Equation";
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    frame();
    const std::uint64_t before = app.style_gallery ? app.style_gallery->equation_renders : 0;
    for (auto _ : state)
        frame();
    const std::uint64_t made = (app.style_gallery ? app.style_gallery->equation_renders : 0) - before;
    state.counters["pictures/frame"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EquationTabPictures1440)->Unit(benchmark::kMillisecond);

// Nine of the largest pictures the galleries make, the built-in equations' 346 x 60.
void BM_EquationNineBuiltinPictures(benchmark::State& state)
{
    const auto builtins = engine::equation_builtins();
    std::vector<doc::MList> nodes;
    for (const engine::BuiltinEquation& b : builtins)
        nodes.push_back(doc::parse_linear_math(b.linear));
    std::size_t next = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < ui::kPreviewsPerFrame; ++i) {
            auto picture = ui::render_equation_coverage(nodes[next], ui::kBuiltinPreviewSize,
                                                        ui::kBuiltinTile.width - 4, ui::kBuiltinTile.height - 4, true, 1);
            benchmark::DoNotOptimize(picture);
            next = (next + 1) % nodes.size();
        }
    }
}
BENCHMARK(BM_EquationNineBuiltinPictures)->Unit(benchmark::kMillisecond);

}

// The frame in which the pointer moves onto another style tile: the copy of a ten-page document is
// made, the style applied to it, and the copy laid out for the page; the preview of the tile left
// is dropped. Two tiles are taken in turn, so every frame shows a new one. With the argument 0 the
// style goes to the caret's paragraph, with 1 to every paragraph (the whole document selected).
void BM_HoverPreviewTenPages(benchmark::State& state)
{
    const bool everything = state.range(0) != 0;
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    engine::Session& session = app.session;
    const std::string line = "The quick brown fox jumps over the lazy dog, and the page fills line by line. ";
    for (int i = 0; i < 120; ++i) {
        (void)engine::execute(session, "text.insert", json::Value::object({{"text", line + line + line}}));
        (void)engine::execute(session, "text.newParagraph", json::Value::object());
    }
    if (everything)
        (void)engine::execute(session, "select.all", json::Value::object());
    const std::size_t pages = engine::session_layout(session)->pages.size();
    const char* styles[] = {"Heading1", "Title"};
    std::size_t next = 0;
    for (auto _ : state) {
        ui::preview_on_document(app, "para.style", json::Value::object({{"style", styles[next]}}));
        next = 1 - next;
        engine::Session* copy = ui::document_preview(app);
        if (copy)
            benchmark::DoNotOptimize(engine::session_layout(*copy));
        ui::settle_document_preview(app);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_HoverPreviewTenPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
