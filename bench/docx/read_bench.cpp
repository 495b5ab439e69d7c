// Reading a generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting,
// 50 tables) into the model, beside the floor of unzipping the package and parsing its body with
// the same parser: the reader's own work should stay within a small multiple of that floor.

#include "docx/package.h"
#include "docx/read_docx.h"

#include "generated_document.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string& document()
{
    static const std::string xml = calvera::bench::generated_document();
    return xml;
}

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

void BM_ReadDocx(benchmark::State& state)
{
    const auto& bytes = package();
    for (auto _ : state) {
        auto doc = calvera::docx::read_docx(bytes);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ReadDocx)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
