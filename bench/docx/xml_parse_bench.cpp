// How fast a body part the size of a 300-page document parses into the element tree, beside a bare
// tree parser (pugixml), so the cost of what ours does besides (canonical names, references, the
// bounds) stays in view.

#include "docx/package/package.h"
#include "docx/xml.h"

#include "generated_document.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <array>
#include <cstdio>
#include <span>
#include <string>

namespace {

using calvera::bench::document;
using calvera::bench::package;


void BM_ParseXml(benchmark::State& state)
{
    const auto& xml = document();
    for (auto _ : state) {
        auto root = calvera::docx::parse_xml(xml);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);

// The same read by one thread: long parts are otherwise read in stretches by several at once.
void BM_ParseXmlOneThread(benchmark::State& state)
{
    using namespace calvera::docx;
    const auto& xml = document();
    const std::array<std::span<const XmlNamespace>, 3> names = {kNamespaces, kExtraNamespaces, kStrictNamespaces};
    calvera::xml::ParseOptions options;
    options.threads = 1;
    for (auto _ : state) {
        calvera::xml::ParseReport report;
        auto root = calvera::xml::parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()),
                                            calvera::xml::NamespaceTables{names, names}, options, report);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ParseXmlOneThread)->Unit(benchmark::kMillisecond);

void BM_TreeParserAlone(benchmark::State& state)
{
    const auto& xml = document();
    for (auto _ : state) {
        pugi::xml_document doc;
        auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_cdata | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_TreeParserAlone)->Unit(benchmark::kMillisecond);


// The floor for reading a whole document: unzipping the package and parsing its body.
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

}

BENCHMARK_MAIN();
