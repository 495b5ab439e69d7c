#include "../render/page_text.h"
#include "pdf/pdf_export.h"

#include <benchmark/benchmark.h>

using namespace calvera;

// 245 full pages of text, the size of the generated long document.
static void write_pdf_245_pages(benchmark::State& state)
{
    doc::Document doc;
    std::vector<pdf::ItemsPage> pages(245);
    const auto items = bench::page_of_text();
    for (auto& page : pages)
        page.items = items;
    for (auto _ : state) {
        auto out = pdf::write_pdf_items(doc, pages, pdf::PdfOptions{});
        benchmark::DoNotOptimize(out->bytes.data());
    }
}
BENCHMARK(write_pdf_245_pages)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
