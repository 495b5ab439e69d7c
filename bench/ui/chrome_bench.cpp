// The chrome's share of a frame at the window's 1440 x 920 points: the status bar and the title
// strip (quick access buttons, the name, the account, the language switch, the search box), drawn into the toolkit's lists without a window; the same
// with the command search box open over them, the Options frame on its busiest page, and the
// workspace layout's own bands over a text selection (the options bar with its typography group,
// the tool rail and the properties pane). Beside
// them the search over the whole command table for one keystroke: the first (which builds the
// table's search texts for the language) and the steady ones after it, in English and in Arabic.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/command_search.h"
#include "ui/chrome/status_bar.h"
#include "ui/chrome/title_bar.h"
#include "ui/chrome/workspace_chrome.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/properties_pane.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <string>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

const ui::InterfaceLanguage& language(std::string_view code)
{
    for (const ui::InterfaceLanguage& l : ui::interface_languages()) {
        if (l.code == code)
            return l;
    }
    return ui::interface_languages().front();
}

void chrome_frames(benchmark::State& state, bool search_open, bool options_open)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    if (search_open)
        (void)ui::chrome_command(app, "ui.commandSearch", json::Value::object({{"query", "insert"}}));
    if (options_open)
        (void)ui::chrome_command(app, "ui.options", json::Value::object({{"pane", "advanced"}}));
    auto frame = [&] {
        ImGui::NewFrame();
        app.widgets.clear();
        ui::draw_status_bar(app, 1440, 920);
        ui::draw_title_strip(app, 1440);
        ui::draw_chrome_overlays(app, 1440, 920);
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
}

void BM_ChromeFrame1440(benchmark::State& state) { chrome_frames(state, false, false); }
BENCHMARK(BM_ChromeFrame1440)->Unit(benchmark::kMicrosecond);

void BM_ChromeFrame1440SearchOpen(benchmark::State& state) { chrome_frames(state, true, false); }
BENCHMARK(BM_ChromeFrame1440SearchOpen)->Unit(benchmark::kMicrosecond);

void BM_ChromeFrame1440OptionsAdvanced(benchmark::State& state) { chrome_frames(state, false, true); }
BENCHMARK(BM_ChromeFrame1440OptionsAdvanced)->Unit(benchmark::kMicrosecond);

void BM_ChromeFrame1440Workspace(benchmark::State& state)
{
    Toolkit toolkit;
    ui::AppState app{engine::session_new(doc::new_document())};
    (void)engine::execute(app.session, "text.insert", json::Value::object({{"text", "Words of a paragraph"}}));
    (void)engine::execute(app.session, "select.all", json::Value::object());
    (void)ui::properties_pane_command(app, "ui.propertiesPane", json::Value::object({{"value", true}}));
    const ui::Rect area{{0, ui::kTitleStripHeight}, {1440, 920 - 30}};
    auto frame = [&] {
        ImGui::NewFrame();
        app.widgets.clear();
        const ui::WorkspaceRegions regions = ui::workspace_frame_regions(app, area);
        ui::draw_workspace_options_bar(app, regions);
        ui::draw_workspace_rail(app, regions);
        ui::draw_workspace_properties(app, regions);
        ui::draw_status_bar(app, 1440, 920);
        ui::draw_title_strip(app, 1440);
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["typography"] = app.widgets.end() != std::find_if(app.widgets.begin(), app.widgets.end(), [](const ui::WidgetRecord& w) {
        return w.id == "nv_typo_font";
    });
}
BENCHMARK(BM_ChromeFrame1440Workspace)->Unit(benchmark::kMicrosecond);

// One keystroke's search: every command of the table tested against the query's words.
void search_keystroke(benchmark::State& state, std::string_view code, std::string_view query)
{
    ui::set_ui_language(language(code));
    const engine::CommandTable table = engine::command_table_new();
    benchmark::DoNotOptimize(ui::command_search_results(table.specs, query, code));
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::command_search_results(table.specs, query, code));
    state.counters["commands"] = static_cast<double>(table.specs.size());
    ui::set_ui_language(language("en"));
}

void BM_CommandSearchKeystrokeEnglish(benchmark::State& state) { search_keystroke(state, "en", "insert tab"); }
BENCHMARK(BM_CommandSearchKeystrokeEnglish)->Unit(benchmark::kMicrosecond);

void BM_CommandSearchKeystrokeArabic(benchmark::State& state)
{
    search_keystroke(state, "ar", "\xD8\xA5\xD8\xAF\xD8\xB1\xD8\xA7\xD8\xAC");  // "Insert"
}
BENCHMARK(BM_CommandSearchKeystrokeArabic)->Unit(benchmark::kMicrosecond);

// The first keystroke in a language: the table's search texts are built then.
void BM_CommandSearchFirstKeystrokeArabic(benchmark::State& state)
{
    ui::set_ui_language(language("ar"));
    const engine::CommandTable table = engine::command_table_new();
    bool arabic = false;
    for (auto _ : state) {
        // Switching the language between runs drops the kept texts, as a language change does.
        arabic = !arabic;
        const std::string_view code = arabic ? "ar" : "ar-x";
        benchmark::DoNotOptimize(ui::command_search_results(table.specs, "x", code));
    }
    ui::set_ui_language(language("en"));
}
BENCHMARK(BM_CommandSearchFirstKeystrokeArabic)->Unit(benchmark::kMicrosecond);

}
BENCHMARK_MAIN();
