// RTF on the generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting, 50
// tables) saved as RTF: reading it should cost no more than reading the same document as DOCX, and
// writing it at most three times flattening the document for the writer.

#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>

namespace {

using calvera::bench::generated_model;

const std::string& rtf_text()
{
    static const std::string text = calvera::formats::rtf::write_rtf(generated_model());
    return text;
}

BENCHMARK(calvera::bench::BM_ReadDocx)->Name("BM_ReadDocx")->Unit(benchmark::kMillisecond);

void BM_ReadRtf(benchmark::State& state)
{
    const std::string& text = rtf_text();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (auto _ : state) {
        auto doc = calvera::formats::rtf::read_rtf(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_ExportBlocksWithRevisions(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto flow = calvera::formats::flow::export_blocks(document, calvera::formats::flow::Revisions::Keep);
        benchmark::DoNotOptimize(flow);
    }
}
BENCHMARK(BM_ExportBlocksWithRevisions)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto text = calvera::formats::rtf::write_rtf(document);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
