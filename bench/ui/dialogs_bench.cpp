// Opening a dialog to its first frame: "ui.dialog" builds the form from the document and the
// selection, then one frame of the toolkit draws the dialog. The document is a long one with the
// whole of it selected, so the openers that read every selected paragraph or run see the most.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/dialogs/colors/colors_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

// Sets how much the openers that read every selected paragraph have to go through. Raising it also
// lengthens the untimed set-up, which is repeated for each run of a benchmark.
constexpr int kParagraphs = 400;

// Types the document through engine commands on a single session, so the order matters: each
// command acts where the one before left the caret or selection. The results are discarded, so a
// command that fails leaves a smaller or plainer document and no error.
ui::AppState long_document()
{
    ui::AppState app{engine::session_new(doc::new_document())};
    // Each pass ends by opening a new paragraph for the next pass to type into, so the last pass
    // leaves an empty paragraph at the end.
    for (int i = 0; i < kParagraphs; ++i) {
        (void)engine::execute(app.session, "text.insert",
                              json::Value::object({{"text", "A paragraph of ordinary text, number " + std::to_string(i) +
                                                                ", with bold words here and there."}}));
        // Runs for i = 0, 3, 6 up to 399, which is 134 of the 400 passes, and before the new
        // paragraph is made, while the caret is still in the text just typed.
        if (i % 3 == 0)
            (void)engine::execute(app.session, "para.alignCenter", json::Value::object());
        (void)engine::execute(app.session, "text.newParagraph", json::Value::object());
    }
    (void)engine::execute(app.session, "select.all", json::Value::object());
    (void)engine::execute(app.session, "format.bold", json::Value::object());
    (void)engine::execute(app.session, "select.text", json::Value::object({{"text", "ordinary"}}));
    (void)engine::execute(app.session, "select.all", json::Value::object());
    // The second select.all has by now replaced the one-word selection of select.text, so callers
    // receive the whole document selected.
    return app;
}

// The table dialogs read the table at the caret: the long document ends in a table of 20 rows in a
// table style, with the caret in its first cell.
ui::AppState document_ending_in_table()
{
    // This arrives with everything selected, so the caret is sent to the end before the table goes
    // in. The result has a caret in place of the full selection.
    ui::AppState app = long_document();
    (void)engine::execute(app.session, "caret.docEnd", json::Value::object());
    (void)engine::execute(app.session, "insert.table",
                          json::Value::object({{"rows", 20}, {"cols", 6}, {"style", "GridTable4AccentBlue"}}));
    return app;
}

// Times the command and one drawn frame for the dialog called name. The document comes from make,
// and building it stays outside the timed loop.
void open_to_first_frame(benchmark::State& state, std::string_view name, ui::AppState (*make)() = long_document)
{
    // ImGui needs a context before NewFrame, so the toolkit comes first. Being declared before the
    // app, it is also destroyed after it.
    Toolkit toolkit;
    ui::AppState app = make();
    // Built once, so that making the parameters is not counted in the passes.
    const json::Value params = json::Value::object({{"name", name}});
    for (auto _ : state) {
        const ui::TabResult opened = ui::dispatch_command(app, "ui.dialog", params);
        // The command can report success and still leave no dialog, so both are checked. Otherwise
        // the frame below would be timed with nothing to draw.
        if (!opened || !app.dialog) {
            state.SkipWithError("the dialog did not open");
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            break;
        }
        ImGui::NewFrame();
        ui::dialog_host_show(app);
        ImGui::Render();
        // Closing the dialog is kept off the clock, so only the opening and the first frame count.
        state.PauseTiming();
        app.dialog.reset();
        // A frame without the dialog. ImGui treats a window as newly appearing only if the
        // previous frame did not have it, so without this frame later passes would not measure a
        // first appearance.
        ImGui::NewFrame();
        ui::dialog_host_show(app);
        ImGui::Render();
        state.ResumeTiming();
    }
}

void BM_OpenFontDialog(benchmark::State& state) { open_to_first_frame(state, "font"); }
BENCHMARK(BM_OpenFontDialog)->Unit(benchmark::kMillisecond);
void BM_OpenParagraphDialog(benchmark::State& state) { open_to_first_frame(state, "paragraph"); }
BENCHMARK(BM_OpenParagraphDialog)->Unit(benchmark::kMillisecond);
void BM_OpenReplaceDialog(benchmark::State& state) { open_to_first_frame(state, "replace"); }
BENCHMARK(BM_OpenReplaceDialog)->Unit(benchmark::kMillisecond);
void BM_OpenGoToDialog(benchmark::State& state) { open_to_first_frame(state, "goto"); }
BENCHMARK(BM_OpenGoToDialog)->Unit(benchmark::kMillisecond);
void BM_OpenTabsDialog(benchmark::State& state) { open_to_first_frame(state, "tabs"); }
BENCHMARK(BM_OpenTabsDialog)->Unit(benchmark::kMillisecond);
void BM_OpenPageSetupDialog(benchmark::State& state) { open_to_first_frame(state, "pageSetup"); }
BENCHMARK(BM_OpenPageSetupDialog)->Unit(benchmark::kMillisecond);
void BM_OpenBordersDialog(benchmark::State& state) { open_to_first_frame(state, "borders"); }
BENCHMARK(BM_OpenBordersDialog)->Unit(benchmark::kMillisecond);
void BM_OpenBookmarkDialog(benchmark::State& state) { open_to_first_frame(state, "bookmark"); }
BENCHMARK(BM_OpenBookmarkDialog)->Unit(benchmark::kMillisecond);
void BM_OpenColumnsDialog(benchmark::State& state) { open_to_first_frame(state, "columns"); }
BENCHMARK(BM_OpenColumnsDialog)->Unit(benchmark::kMillisecond);
void BM_OpenAboutDialog(benchmark::State& state) { open_to_first_frame(state, "about"); }
BENCHMARK(BM_OpenAboutDialog)->Unit(benchmark::kMillisecond);

void BM_OpenTablePropertiesDialog(benchmark::State& state)
{
    // Needs the caret in a table, which the default document does not have.
    open_to_first_frame(state, "tableProperties", document_ending_in_table);
}
BENCHMARK(BM_OpenTablePropertiesDialog)->Unit(benchmark::kMillisecond);
// Creates a table and does not read one, so the default document serves.
void BM_OpenInsertTableDialog(benchmark::State& state) { open_to_first_frame(state, "insertTable"); }
BENCHMARK(BM_OpenInsertTableDialog)->Unit(benchmark::kMillisecond);
void BM_OpenNewTableStyleDialog(benchmark::State& state)
{
    open_to_first_frame(state, "newTableStyle", document_ending_in_table);
}
BENCHMARK(BM_OpenNewTableStyleDialog)->Unit(benchmark::kMillisecond);
void BM_OpenModifyTableStyleDialog(benchmark::State& state)
{
    open_to_first_frame(state, "modifyTableStyle", document_ending_in_table);
}
BENCHMARK(BM_OpenModifyTableStyleDialog)->Unit(benchmark::kMillisecond);
void BM_OpenManageStylesDialog(benchmark::State& state) { open_to_first_frame(state, "manageStyles"); }
BENCHMARK(BM_OpenManageStylesDialog)->Unit(benchmark::kMillisecond);
void BM_OpenModifyStyleDialog(benchmark::State& state) { open_to_first_frame(state, "modifyStyle"); }
BENCHMARK(BM_OpenModifyStyleDialog)->Unit(benchmark::kMillisecond);
void BM_OpenNewStyleDialog(benchmark::State& state) { open_to_first_frame(state, "newStyle"); }
BENCHMARK(BM_OpenNewStyleDialog)->Unit(benchmark::kMillisecond);

}

// The Colors dialog opens on top of the ribbon or a dialog, outside the host; its custom page
// draws the most: the hue and saturation mesh and the lightness strip.
void BM_OpenColorsDialogCustomPage(benchmark::State& state)
{
    // The loop below is written out because this dialog lives in app.colors_dialog, while
    // open_to_first_frame checks and resets app.dialog.
    Toolkit toolkit;
    ui::AppState app = long_document();
    for (auto _ : state) {
        ui::open_colors_dialog(app, ui::ColourTarget{"format.color"}, calvera::doc::Rgb{0x70, 0x30, 0xA0});
        // Chosen again on every pass, because the reset below discards the dialog together with
        // its page. It has to come before the frame that draws it.
        app.colors_dialog->page = ui::ColorsPage::Custom;
        ImGui::NewFrame();
        (void)ui::draw_colors_dialog(app);
        ImGui::Render();
        state.PauseTiming();
        app.colors_dialog.reset();
        // Empties what the frame left in the widget list, so that each pass starts from the same
        // state.
        app.widgets.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenColorsDialogCustomPage)->Unit(benchmark::kMillisecond);

void BM_OpenSymbolDialog(benchmark::State& state) { open_to_first_frame(state, "symbol"); }
BENCHMARK(BM_OpenSymbolDialog)->Unit(benchmark::kMillisecond);
void BM_OpenSpecialCharactersDialog(benchmark::State& state) { open_to_first_frame(state, "specialCharacters"); }
BENCHMARK(BM_OpenSpecialCharactersDialog)->Unit(benchmark::kMillisecond);
void BM_OpenFieldDialog(benchmark::State& state) { open_to_first_frame(state, "field"); }
BENCHMARK(BM_OpenFieldDialog)->Unit(benchmark::kMillisecond);
void BM_OpenMultilevelListDialog(benchmark::State& state) { open_to_first_frame(state, "defineList"); }
BENCHMARK(BM_OpenMultilevelListDialog)->Unit(benchmark::kMillisecond);

// The glyph images a first frame of the Symbol dialog may make (nine at most), which the toolkit
// frame above, without a GL context, leaves out.
void BM_SymbolGlyphImagesOfOneFrame(benchmark::State& state)
{
    // One pass makes nine masks, for the letters A to I, so the reported time is for all nine and
    // not for a single glyph.
    for (auto _ : state)
        for (char32_t c = U'A'; c < U'A' + 9; ++c)
            benchmark::DoNotOptimize(ui::symbol_glyph_mask("Aptos", c, 28));
}
BENCHMARK(BM_SymbolGlyphImagesOfOneFrame)->Unit(benchmark::kMillisecond);

// Supplies main, which runs the benchmarks registered above. With --benchmark_filter=Symbol, for
// example, only the Symbol dialog and its glyph images run.
BENCHMARK_MAIN();
