// The body of the generated 300-page document in the JSON form: reading it into the model against
// the floor of tokenizing the same bytes (the reader should stay within twice that), and writing it
// (which should cost no more than reading it).

#include "docx/read/read_docx.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "jsonform/story_json.h"

#include "../docx/generated_document.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const calvera::doc::BlockList& body()
{
    static const calvera::doc::BlockList blocks = [] {
        auto document = calvera::docx::read_docx(calvera::bench::package());
        if (!document)
            std::abort();
        return document->body;
    }();
    return blocks;
}

const std::string& body_text()
{
    static const std::string text = [] {
        calvera::json::StringSink sink;
        if (!calvera::jsonform::write_blocks_compact(body(), sink))
            std::abort();
        return sink.take();
    }();
    return text;
}

void BM_TokenizeBody(benchmark::State& state)
{
    const std::string& text = body_text();
    for (auto _ : state) {
        calvera::json::TextReader reader(text);
        auto skipped = reader.skip_value();
        if (!skipped || !reader.finish())
            state.SkipWithError("the body does not tokenize");
        benchmark::DoNotOptimize(reader.offset());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenizeBody)->Unit(benchmark::kMillisecond);

// Reading the body, with the previous result freed inside the timing (as a reader's caller pays
// for it) or outside it: freeing the model is a tenth or more of the time and no part of reading.
void read_body(benchmark::State& state, bool time_the_free)
{
    const std::string& text = body_text();
    for (auto _ : state) {
        auto blocks = calvera::jsonform::read_blocks_json(text);
        if (!blocks)
            state.SkipWithError("the body does not read");
        benchmark::DoNotOptimize(blocks);
        if (!time_the_free) {
            state.PauseTiming();
            blocks = calvera::doc::BlockList();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadBody(benchmark::State& state) { read_body(state, true); }
BENCHMARK(BM_ReadBody)->Unit(benchmark::kMillisecond);

void BM_ReadBodyUntimedFree(benchmark::State& state) { read_body(state, false); }
BENCHMARK(BM_ReadBodyUntimedFree)->Unit(benchmark::kMillisecond);

void BM_WriteBody(benchmark::State& state)
{
    const auto& blocks = body();
    const std::size_t size = body_text().size();
    for (auto _ : state) {
        calvera::json::StringSink sink;
        if (!calvera::jsonform::write_blocks_compact(blocks, sink))
            state.SkipWithError("the body does not write");
        benchmark::DoNotOptimize(sink.text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteBody)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
