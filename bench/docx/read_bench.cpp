// Reading a generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting,
// 50 tables) into the model, beside the floor of unzipping the package and parsing its body with
// the same parser: the reader's own work should stay within a small multiple of that floor.

#include "docx/package.h"
#include "docx/read_docx.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using calvera::bench::document;
using calvera::bench::package;

void BM_UnzipAndParseBody(benchmark::State& state)
{
    const auto& bytes = package();
    for (auto _ : state) {
        auto table = calvera::docx::open_package(bytes);
        auto root = calvera::docx::read_xml_part(*table, "word/document.xml");
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_UnzipAndParseBody)->Unit(benchmark::kMillisecond);

BENCHMARK(calvera::bench::BM_ReadDocx)->Name("BM_ReadDocx")->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
