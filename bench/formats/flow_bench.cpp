// The flow model on the generated 300-page document (3,000 paragraphs of mixed Latin and Arabic
// formatting, 50 tables): flattening it for the text writers should cost no more than reading it,
// and building it back into a document about as much.

#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/plain_text.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>

namespace {

using calvera::bench::generated_model;

BENCHMARK(calvera::bench::BM_ReadDocx)->Name("BM_ReadDocx")->Unit(benchmark::kMillisecond);

void BM_ExportBlocks(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto flow = calvera::formats::flow::export_blocks(document, calvera::formats::flow::Revisions::Drop);
        benchmark::DoNotOptimize(flow);
    }
}
BENCHMARK(BM_ExportBlocks)->Unit(benchmark::kMillisecond);

void BM_BlocksToDocument(benchmark::State& state)
{
    const auto flow = calvera::formats::flow::export_blocks(generated_model(), calvera::formats::flow::Revisions::Drop);
    for (auto _ : state) {
        auto doc = calvera::formats::flow::blocks_to_document(flow, calvera::doc::SectionProps{});
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_BlocksToDocument)->Unit(benchmark::kMillisecond);

void BM_WritePlainText(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto text = calvera::formats::write_plain_text(document);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WritePlainText)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
