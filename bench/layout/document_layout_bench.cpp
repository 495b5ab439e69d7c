// Whole-document layout of the generated 300-page body: cold (a fresh context), cold with body
// paragraphs laid out ahead on worker threads as exports do, and after a one-paragraph edit with a
// warm context, with the cache misses and peak memory as counters.

#include "../docx/generated_document.h"
#include "doc/paragraph.h"
#include "docx/read/read_docx.h"
#include "layout/page_driver.h"
#include "layout/paragraph_prefill.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace calvera::layout {
namespace {

// Read once and shared as const by the benchmarks; the one that has to edit takes a copy. With no
// document there is nothing to time, so a failed read ends the process.
const doc::Document& generated()
{
    static const doc::Document document = [] {
        auto read = docx::read_docx(bench::package());
        if (!read) {
            std::fprintf(stderr, "the generated document does not read: %s\n", read.error().message().c_str());
            std::abort();
        }
        return std::move(*read);
    }();
    return document;
}

// Peak resident memory of the process in MiB, from the kernel's status file.
double peak_rss_mib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads like "VmHWM: 204800 kB"; stod skips the blanks and stops before the unit,
        // and the division gives 200. Without the file or the line the result is 0.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_ColdDocumentLayout(benchmark::State& state)
{
    const doc::Document& document = generated();
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    std::size_t pages = 0;
    for (auto _ : state) {
        // Both are made anew in each iteration, so nothing cached in them carries over; building
        // and destroying them is timed too.
        LayoutContext context;
        DocLayout layout;
        layout_document(layout, document, context, options);
        pages = layout.pages.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["pages"] = static_cast<double>(pages);
    // A high-water mark of the process, so it includes whatever ran before in it, not this
    // benchmark alone.
    state.counters["peak_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_ColdDocumentLayout)->Unit(benchmark::kMillisecond);

// The argument is the number of workers; wall time, as the workers' time is not this thread's.
void BM_ColdDocumentLayoutAhead(benchmark::State& state)
{
    const doc::Document& document = generated();
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t pages = 0;
    std::uint64_t taken = 0;
    for (auto _ : state) {
        LayoutContext context;
        // Created inside the timing, so the cost of setting it up counts against what it saves.
        context.prefill = std::make_shared<ParagraphPrefill>(document, options, threads);
        DocLayout layout;
        layout_document(layout, document, context, options);
        // Read before the reset, which empties the pointer. It is assigned and not summed, so the
        // counter shows the last iteration.
        taken = context.prefill->taken();
        context.prefill.reset();
        pages = layout.pages.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["taken"] = static_cast<double>(taken);
}
BENCHMARK(BM_ColdDocumentLayoutAhead)->Arg(1)->Arg(3)->Arg(6)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterOneEdit(benchmark::State& state)
{
    // A copy, since the edits below change it and generated() is shared.
    doc::Document document = generated();
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    LayoutContext context;
    DocLayout layout;
    // Fills the context before the loop, so each timed layout starts from a warm one.
    layout_document(layout, document, context, options);
    const std::size_t target = document.body.size() / 2;
    std::uint64_t misses = 0;
    std::uint64_t edits = 0;
    for (auto _ : state) {
        // Keeps the edit and the reading of the counter out of the time. Each iteration goes back
        // to the same block, so the edits pile up in one paragraph.
        state.PauseTiming();
        if (auto* paragraph = doc::make_block_mut(document.body[target]).paragraph()) {
            // Typed in the formatting of the text around it, as a keystroke is.
            const doc::CharProps props =
                paragraph->runs().empty() ? doc::CharProps{} : *paragraph->runs().front().props;
            (void)doc::insert_text_in_paragraph(*paragraph, 0, "x", props);
        }
        // cache_misses runs on across layouts, so the misses of this one are the difference around
        // it.
        const std::uint64_t before = context.cache_misses;
        state.ResumeTiming();
        layout_document(layout, document, context, options);
        misses += context.cache_misses - before;
        ++edits;
    }
    state.counters["misses_per_edit"] = edits ? static_cast<double>(misses) / static_cast<double>(edits) : 0;
    state.counters["peak_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_RelayoutAfterOneEdit)->Unit(benchmark::kMillisecond);

// The baseline for BM_RelayoutAfterOneEdit: a warm context and layout in the same way, but with
// nothing changed between runs, so it shows what a relayout costs before any edit.
void BM_RelayoutUnchanged(benchmark::State& state)
{
    const doc::Document& document = generated();
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, options);
    // Taken after the warm-up, so the misses of the first layout do not count.
    const std::uint64_t misses = context.cache_misses;
    std::uint64_t runs = 0;
    for (auto _ : state) {
        layout_document(layout, document, context, options);
        ++runs;
    }
    state.counters["misses_per_run"] =
        runs ? static_cast<double>(context.cache_misses - misses) / static_cast<double>(runs) : 0;
}
BENCHMARK(BM_RelayoutUnchanged)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
