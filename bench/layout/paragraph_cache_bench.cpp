// A relayout after one edit must cost little more than one paragraph layout: every other
// paragraph is a key construction and a cache hit, and the formatting fingerprint is a pointer
// comparison while the style sheet and numbering are unchanged.

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_fingerprint.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace calvera::layout {
namespace {

constexpr int kParagraphs = 3000;  // about 245 pages of body text

doc::Document long_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    const std::string words = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor. ";
    for (int i = 0; i < kParagraphs; ++i)
        document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(words + words + words, {}))));
    return document;
}

// Stands in for paragraph layout, which the benchmark does not measure.
std::shared_ptr<ParaLayout> one_line(const doc::Paragraph& paragraph, const ParagraphLayoutRequest&)
{
    auto para = std::make_shared<ParaLayout>();
    para->text_len = paragraph.text().size();
    para->lines.resize(1);
    return para;
}

void BM_CachedRelayout(benchmark::State& bench)
{
    const doc::Document document = long_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    state.paragraph_layouter = one_line;
    for (const auto& block : document.body)
        benchmark::DoNotOptimize(layout_paragraph_cached(state, block, nullptr, {}, std::nullopt, 468));
    for (auto _ : bench) {
        for (const auto& block : document.body)
            benchmark::DoNotOptimize(layout_paragraph_cached(state, block, nullptr, {}, std::nullopt, 468));
    }
    bench.counters["misses"] = static_cast<double>(context.cache_misses);
    bench.SetItemsProcessed(bench.iterations() * kParagraphs);
}
BENCHMARK(BM_CachedRelayout)->Unit(benchmark::kMillisecond);

void BM_FormattingFingerprint(benchmark::State& bench)
{
    const doc::Document document = long_document();
    const LayoutOptions options;
    const bool memoised = bench.range(0) != 0;
    std::optional<FormattingMemo> memo;
    for (auto _ : bench) {
        if (!memoised)
            memo.reset();
        benchmark::DoNotOptimize(formatting_fingerprint(document, options, memo));
    }
}
BENCHMARK(BM_FormattingFingerprint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}
}

// The benchmarks of the layout module share one executable; a weak main lets another file of it
// bring the main instead without a clash.
__attribute__((weak)) int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
