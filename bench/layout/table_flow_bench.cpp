// Tables through the whole page driver: about 50 pages of a three-column table laid out cold by
// layout_document, the same text as body paragraphs laid out cold, and the relayout of the
// document after one cell's text changed, with the context's caches warm.

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr int kRows = 700;  // two lines per cell: about 50 pages of rows

std::string cell_text(int i)
{
    static const std::string words[] = {"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ",
                                        "Sed do eiusmod tempor incididunt ut labore. ",
                                        "Ut enim ad minim veniam, quis nostrud exercitation. "};
    return words[i % 3] + std::to_string(i);
}

doc::SharedBlock text_block(const std::string& text)
{
    return doc::share_block(doc::Block(doc::paragraph_from_text(text, {})));
}

doc::Document table_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    doc::Table table;
    table.grid = {156, 156, 156};
    for (int r = 0; r < kRows; ++r) {
        doc::Row row;
        for (int c = 0; c < 3; ++c) {
            doc::Cell cell;
            cell.blocks.push_back(text_block(cell_text(r * 3 + c)));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    return document;
}

doc::Document paragraph_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    for (int i = 0; i < kRows * 3; ++i)
        document.body.push_back(text_block(cell_text(i)));
    return document;
}

void lay_out(const doc::Document& document, LayoutContext& context, benchmark::State& bench)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    bench.counters["pages"] = static_cast<double>(layout.pages.size());
    benchmark::DoNotOptimize(layout);
}

void BM_TablePagesCold(benchmark::State& bench)
{
    const doc::Document document = table_document();
    for (auto _ : bench) {
        LayoutContext context;
        lay_out(document, context, bench);
    }
}
BENCHMARK(BM_TablePagesCold)->Unit(benchmark::kMillisecond);

void BM_SameTextAsParagraphsCold(benchmark::State& bench)
{
    const doc::Document document = paragraph_document();
    for (auto _ : bench) {
        LayoutContext context;
        lay_out(document, context, bench);
    }
}
BENCHMARK(BM_SameTextAsParagraphsCold)->Unit(benchmark::kMillisecond);

// One cell of the middle row edited and the document laid out again, in a context that keeps its
// laid-out rows or, for comparison, keeps none (every row laid out again from the cached cell
// paragraphs).
void cell_edits(benchmark::State& bench, bool keep_rows)
{
    doc::Document document = table_document();
    LayoutContext context;
    context.table_rows.keep = keep_rows;
    lay_out(document, context, bench);
    int edit = 0;
    const auto misses_before = context.cache_misses;
    for (auto _ : bench) {
        bench.PauseTiming();
        doc::Table& table = *document.body[0].make_mut().table();
        table.rows[kRows / 2].cells[1].blocks[0] = text_block(++edit % 2 ? "edited" : "edited again");
        bench.ResumeTiming();
        lay_out(document, context, bench);
    }
    bench.counters["misses_per_edit"] =
        static_cast<double>(context.cache_misses - misses_before) / static_cast<double>(std::max(edit, 1));
}

void BM_TablePagesCellEdit(benchmark::State& bench) { cell_edits(bench, true); }
BENCHMARK(BM_TablePagesCellEdit)->Unit(benchmark::kMillisecond);

void BM_TablePagesCellEditWithoutKeptRows(benchmark::State& bench) { cell_edits(bench, false); }
BENCHMARK(BM_TablePagesCellEditWithoutKeptRows)->Unit(benchmark::kMillisecond);

}
}
BENCHMARK_MAIN();
