// ODT on the generated 300-page document saved by our writer. Targets: reading it within four
// times the cost of inflating content.xml and styles.xml and running expat once over each with
// empty handlers (the reader runs its style, page-layout and body passes over them, in one parse
// of each part when content.xml has its styles before its body, and builds the document), and
// writing no slower than reading. With a corpus beside the checkout, also the reading of a real book-length file, to
// set beside `soffice --headless --convert-to txt` of the same file.

#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"
#include "formats/odt/odt_xml.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using calvera::bench::generated_model;
namespace odt = calvera::formats::odt;

const std::vector<std::uint8_t>& odt_package()
{
    static const std::vector<std::uint8_t> bytes = *odt::write_odt(generated_model(), 0);
    return bytes;
}

class EmptyHandler final : public odt::OdtEventHandler {
public:
    void on_event(const odt::OdtEvent&) override {}
};

void BM_InflateAndParseOdtParts(benchmark::State& state)
{
    const auto& bytes = odt_package();
    for (auto _ : state) {
        std::string error;
        const auto archive = odt::OdtArchive::open(bytes, error);
        EmptyHandler handler;
        for (const char* part : {"content.xml", "styles.xml"}) {
            const auto xml = archive->read(part);
            benchmark::DoNotOptimize(odt::pump_odt_events(*xml, handler));
        }
    }
}
BENCHMARK(BM_InflateAndParseOdtParts)->Unit(benchmark::kMillisecond);

void BM_ReadOdt(benchmark::State& state)
{
    const auto& bytes = odt_package();
    for (auto _ : state) {
        auto document = odt::read_odt(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadOdt)->Unit(benchmark::kMillisecond);

// The reader's own passes, without the flow builder that makes the document.
void BM_ReadOdtPackage(benchmark::State& state)
{
    const auto& bytes = odt_package();
    for (auto _ : state) {
        auto result = odt::read_odt_package(bytes);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadOdtPackage)->Unit(benchmark::kMillisecond);

void BM_WriteOdt(benchmark::State& state)
{
    const auto& document = generated_model();
    for (auto _ : state) {
        auto bytes = odt::write_odt(document, 0);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteOdt)->Unit(benchmark::kMillisecond);

// odftoolkit's Text1.odt, about 2 MB of text.
void BM_ReadOdtCorpusText1(benchmark::State& state)
{
    const auto path = std::filesystem::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "odt" /
                      "odftoolkit__Text1.odt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        state.SkipWithError("no corpus beside the checkout");
        return;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        auto document = odt::read_odt(bytes);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ReadOdtCorpusText1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
