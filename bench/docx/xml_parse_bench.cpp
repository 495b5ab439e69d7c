// How fast a body part the size of a 300-page document parses into the element tree, beside the
// bare tree parser underneath it, so the cost of our own layer (canonical names, references, the
// bounds) stays in view.

#include "docx/package.h"
#include "docx/xml_parse.h"

#include "generated_document.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>

#include <string>

namespace {

const std::string& document()
{
    static const std::string xml = calvera::bench::generated_document();
    return xml;
}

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

// The generated body in a package, deflated as word processors store it.
const std::vector<std::uint8_t>& package()
{
    static const std::vector<std::uint8_t> bytes = [] {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
        zip_source_keep(buffer);
        const auto& xml = document();
        zip_file_add(archive, "word/document.xml", zip_source_buffer(archive, xml.data(), xml.size(), 0), 0);
        zip_close(archive);
        std::vector<std::uint8_t> out;
        zip_source_open(buffer);
        zip_source_seek(buffer, 0, SEEK_END);
        out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, out.data(), out.size());
        zip_source_close(buffer);
        zip_source_free(buffer);
        return out;
    }();
    return bytes;
}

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
