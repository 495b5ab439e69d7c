// Reading a generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting,
// 50 tables) into the model, beside two floors: unzipping the package and parsing its body into our
// element tree, and the bare minimum of inflating every part and parsing its XML with the tree
// parser alone. The reader's own work should stay within a small multiple of the bare floor.

#include "docx/package/package.h"
#include "docx/read/read_docx.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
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

void BM_InflateAndParsePartsBare(benchmark::State& state)
{
    const auto& bytes = package();
    for (auto _ : state) {
        auto table = calvera::docx::open_package(bytes);
        for (const auto& [name, part] : *table) {
            if (!name.ends_with(".xml") && !name.ends_with(".rels"))
                continue;
            pugi::xml_document doc;
            auto result = doc.load_buffer(part->data(), part->size(), pugi::parse_cdata | pugi::parse_ws_pcdata,
                                          pugi::encoding_utf8);
            benchmark::DoNotOptimize(result);
        }
    }
}
BENCHMARK(BM_InflateAndParsePartsBare)->Unit(benchmark::kMillisecond);

BENCHMARK(calvera::bench::BM_ReadDocx)->Name("BM_ReadDocx")->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
