// PDF export of the generated long document with and without structure tags: the tags may cost
// at most a fifth more than the plain file.

#include "pdf/pdf_export.h"

#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include "../docx/generated_model.h"

#include <benchmark/benchmark.h>

using namespace calvera;

namespace {

const layout::DocLayout& generated_layout()
{
    static const layout::DocLayout laid_out = [] {
        layout::LayoutContext context;
        layout::DocLayout out;
        layout::layout_document(out, bench::generated_model(), context,
                                layout::print_layout_options(layout::NumeralMode::Arabic));
        return out;
    }();
    return laid_out;
}

}

static void export_generated_document(benchmark::State& state)
{
    const auto& laid_out = generated_layout();
    pdf::PdfOptions options;
    options.tagged = state.range(0) != 0;
    options.writers = 1;
    for (auto _ : state) {
        auto out = pdf::write_pdf(bench::generated_model(), laid_out, options);
        benchmark::DoNotOptimize(out->bytes.data());
    }
    state.counters["pages"] = double(laid_out.pages.size());
}
BENCHMARK(export_generated_document)->ArgName("tagged")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
