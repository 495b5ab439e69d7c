// HTML on the generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting,
// 50 tables) written by write_html: reading it should cost at most twice what libxml2's HTML parser
// takes to parse the same file without building anything (`xmllint --html --noout`, measured here
// as a whole process), and writing it at most that once.

#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using calvera::bench::generated_model;

const std::string& html_text()
{
    static const std::string text = calvera::formats::html::write_html(generated_model());
    return text;
}

void BM_ReadHtml(benchmark::State& state)
{
    const std::string& text = html_text();
    for (auto _ : state) {
        auto doc = calvera::formats::html::read_html(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadHtml)->Unit(benchmark::kMillisecond);

void BM_WriteHtml(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto text = calvera::formats::html::write_html(document);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteHtml)->Unit(benchmark::kMillisecond);

// The yardstick: one run of xmllint over the same file, process start included.
void BM_XmllintHtml(benchmark::State& state)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        state.SkipWithError("xmllint is not installed (libxml2-utils)");
        return;
    }
    const auto path = std::filesystem::temp_directory_path() / ("calvera_html_bench_" + std::to_string(getpid()) + ".html");
    {
        std::ofstream out(path, std::ios::binary);
        out << html_text();
    }
    const std::string command = "xmllint --html --noout '" + path.string() + "' 2>/dev/null";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        benchmark::DoNotOptimize(status);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_XmllintHtml)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
