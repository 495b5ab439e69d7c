// Copying a 50-page selection to the system clipboard: what the interface thread spends (the copy
// command, its HTML, RTF and model forms, and the hand-over to the clipboard worker, which serves
// other programs on its own thread). Run under an X display (an Xvfb will do) so the worker takes
// the selection; without one only the conversions are measured.

#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace calvera;

void BM_CopyFiftyPagesToTheSystemClipboard(benchmark::State& st)
{
    ui::AppState state{engine::session_with_commands(
        doc::new_document(), std::make_shared<const engine::CommandTable>(engine::command_table_new()))};
    const std::string latin = "The quick brown fox jumps over the lazy dog while the editor keeps every run of text. ";
    const std::string arabic = "النص العربي في الفقرة يبقى مع تنسيقه كما هو. ";
    // About 50 pages: 12 paragraphs of some 80 words on each.
    for (int page = 0; page < 50; ++page) {
        for (int paragraph = 0; paragraph < 12; ++paragraph) {
            std::string text;
            for (int i = 0; i < 5; ++i)
                text += (paragraph % 3 == 0 ? arabic : latin);
            (void)engine::execute(state.session, "text.insert", json::Value::object({{"text", text}}));
            if (paragraph % 4 == 1)
                (void)engine::execute(state.session, "format.bold", json::Value::object());
            (void)engine::execute(state.session, "text.newParagraph", json::Value::object());
        }
        (void)engine::execute(state.session, "text.pageBreak", json::Value::object());
    }
    (void)engine::execute(state.session, "select.all", json::Value::object());
    std::size_t bytes = 0;
    for (auto _ : st) {
        auto copied = ui::dispatch_command(state, "edit.copy", json::Value::object());
        bytes = copied && copied->get("text") ? copied->get("text")->str().size() : 0;
        benchmark::DoNotOptimize(copied);
    }
    st.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyFiftyPagesToTheSystemClipboard)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}

BENCHMARK_MAIN();
