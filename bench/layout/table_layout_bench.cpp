// Table layout against plain paragraphs of the same text, with real shaping and line breaking:
// a three-column auto-fit table of about 50 pages laid out cold, the same text as body
// paragraphs laid out cold, and the relayout of the table after one cell's text changed. Cell
// content is stacked paragraph by paragraph through the paragraph cache, as the block flow does
// for cells of plain paragraphs. The edit keeps the column widths, as most edits of auto-fit tables
// do; one that changes them lays out the changed columns again.

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/table/table_layout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr int kRows = 700;  // two lines per cell: about 50 pages of rows
constexpr float kBodyWidth = 468;

std::string cell_text(int i)
{
    static const std::string words[] = {"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ",
                                        "Sed do eiusmod tempor incididunt ut labore. ",
                                        "Ut enim ad minim veniam, quis nostrud exercitation. "};
    return words[i % 3] + std::to_string(i);
}

doc::Table big_table()
{
    doc::Table table;
    table.grid = {156, 156, 156};
    for (int r = 0; r < kRows; ++r) {
        doc::Row row;
        for (int c = 0; c < 3; ++c) {
            doc::Cell cell;
            cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(cell_text(r * 3 + c), {}))));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

CellFlow stacked_cell(LayoutState& state, const CellFlowRequest& request)
{
    CellFlow flow;
    float y = 0;
    for (std::size_t i = 0; i < request.cell->blocks.size(); ++i) {
        const auto& block = request.cell->blocks[i];
        if (!block->paragraph())
            continue;
        flow.last_top = y;
        LineRun run;
        run.path.assign(request.path.begin(), request.path.end());
        run.path.push_back(static_cast<std::uint32_t>(i));
        run.para = layout_paragraph_cached(state, block, request.cell_text, {}, std::nullopt, request.width);
        run.end_line = run.para->lines.size();
        run.origin = {0, y};
        y += run.para->height;
        flow.items.push_back(std::move(run));
    }
    flow.height = y;
    return flow;
}

struct Run {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    TableEnv env;

    Run()
    {
        state.document = &document;
        state.context = &context;
        state.options = &options;
        env.lay_out_cell = stacked_cell;
    }

    TableLayout lay_out(const doc::Table& table)
    {
        const std::vector<std::uint32_t> path{0};
        return layout_table(state, env, doc::StoryRef::body(), table, path, kBodyWidth, 1);
    }
};

void BM_TableCold(benchmark::State& bench)
{
    const doc::Table table = big_table();
    for (auto _ : bench) {
        Run run;
        benchmark::DoNotOptimize(run.lay_out(table));
    }
}
BENCHMARK(BM_TableCold)->Unit(benchmark::kMillisecond);

void BM_PlainParagraphsCold(benchmark::State& bench)
{
    const doc::Table table = big_table();
    for (auto _ : bench) {
        Run run;
        for (const auto& row : table.rows) {
            for (const auto& cell : row.cells)
                benchmark::DoNotOptimize(
                    layout_paragraph_cached(run.state, cell.blocks[0], nullptr, {}, std::nullopt, kBodyWidth));
        }
    }
}
BENCHMARK(BM_PlainParagraphsCold)->Unit(benchmark::kMillisecond);

void BM_TableCellEdit(benchmark::State& bench)
{
    doc::Table table = big_table();
    Run run;
    benchmark::DoNotOptimize(run.lay_out(table));
    int edit = 0;
    for (auto _ : bench) {
        table.rows[kRows / 2].cells[1].blocks[0] =
            doc::share_block(doc::Block(doc::paragraph_from_text(++edit % 2 ? "edited" : "edited again", {})));
        benchmark::DoNotOptimize(run.lay_out(table));
    }
    bench.counters["misses"] = static_cast<double>(run.context.cache_misses);
}
BENCHMARK(BM_TableCellEdit)->Unit(benchmark::kMillisecond);

}
}
BENCHMARK_MAIN();
