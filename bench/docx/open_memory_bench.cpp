// Peak memory of opening the generated 300-page document: each iteration reads the package into the
// model in a child process and reports the child's peak resident set, so the figure is the read's
// own and not what earlier iterations left in this process's heap.

#include "docx/read/read_docx.h"

#include "generated_document.h"

#include "../child_peak.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using calvera::bench::child_peak_kib;

using calvera::bench::package;


// The peak of opening the package in a child, and a child's own peak at its start; none when the
// package did not open.
struct OpenPeak {
    long peak = 0;
    long above_start = 0;
};

std::optional<OpenPeak> open_peak_kib(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    long baseline = 0;
    long peak = 0;
    for (auto _ : state) {
        baseline = child_peak_kib([] { return true; });
        peak = child_peak_kib([&] { return calvera::docx::read_docx(bytes).has_value(); });
        if (peak < 0) {
            state.SkipWithError("the package did not open");
            return std::nullopt;
        }
    }
    state.counters["above_start_kib"] = static_cast<double>(peak - baseline);
    return OpenPeak{peak, peak - baseline};
}

void BM_OpenPeakMemory(benchmark::State& state)
{
    const auto& bytes = package();
    if (const auto measured = open_peak_kib(state, bytes)) {
        state.counters["peak_kib"] = static_cast<double>(measured->peak);
        state.counters["package_kib"] = static_cast<double>(bytes.size()) / 1024.0;
    }
}
BENCHMARK(BM_OpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same for a package of nothing but empty paragraphs, half a million of them: what one
// paragraph costs the model when it has no properties of its own.
constexpr std::size_t kEmptyParagraphs = 500'000;

const std::vector<std::uint8_t>& empty_paragraphs_package()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        for (std::size_t i = 0; i < kEmptyParagraphs; ++i)
            xml += "<w:p/>";
        xml += "</w:body></w:document>";
        return calvera::bench::zip_of("word/document.xml", xml);
    }();
    return bytes;
}

void BM_OpenEmptyParagraphsPeakMemory(benchmark::State& state)
{
    if (const auto measured = open_peak_kib(state, empty_paragraphs_package()))
        state.counters["bytes_per_paragraph"] = static_cast<double>(measured->above_start) * 1024.0 / static_cast<double>(kEmptyParagraphs);
}
BENCHMARK(BM_OpenEmptyParagraphsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap bytes in use, the small blocks and the mapped ones together.
std::size_t heap_in_use()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the model itself keeps of the same package once the read is over, apart from the parse's
// peak: the heap held while the document lives, over that before the read.
void BM_EmptyParagraphsModelBytes(benchmark::State& state)
{
    const auto& bytes = empty_paragraphs_package();
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        const auto document = calvera::docx::read_docx(bytes);
        if (!document || document->body.size() != kEmptyParagraphs) {
            state.SkipWithError("the package did not open to its paragraphs");
            return;
        }
        held = heap_in_use() - before;
    }
    state.counters["model_bytes_per_paragraph"] = static_cast<double>(held) / static_cast<double>(kEmptyParagraphs);
}
BENCHMARK(BM_EmptyParagraphsModelBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

// One text part near the part and text bounds: a single run of 200 MB of words. The figure to
// watch is the peak over the text's size, which counts every copy the read holds at once.
constexpr std::size_t kLargeTextBytes = 200'000'000;

// A part whose one run holds words up to about kLargeTextBytes, between `open` and `close`.
std::string large_text_part(std::string_view open, std::string_view close)
{
    std::string xml(open);
    const std::string_view words = "lorem ipsum dolor sit amet ";
    xml.reserve(xml.size() + kLargeTextBytes + close.size() + words.size());
    while (xml.size() < kLargeTextBytes)
        xml += words;
    xml += close;
    return xml;
}

const std::vector<std::uint8_t>& large_text_package()
{
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string xml =
            large_text_part("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:body><w:p><w:r><w:t>",
                            "</w:t></w:r></w:p></w:body></w:document>");
        return calvera::bench::zip_of("word/document.xml", xml);
    }();
    return bytes;
}

void BM_OpenLargeTextPartPeakMemory(benchmark::State& state)
{
    if (const auto measured = open_peak_kib(state, large_text_package()))
        state.counters["peak_per_text_byte"] = static_cast<double>(measured->above_start) * 1024.0 / kLargeTextBytes;
}
BENCHMARK(BM_OpenLargeTextPartPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same text in a header: story parts are parsed apart from the main part, so this shows whether
// a header's inflated bytes are let go once its tree holds them.
const std::vector<std::uint8_t>& large_header_package()
{
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string main = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<w:body><w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
                                 "</w:sectPr></w:body></w:document>";
        const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Target=\"header1.xml\" Type=\"http://schemas.openxmlformats.org/"
                                 "officeDocument/2006/relationships/header\"/></Relationships>";
        const std::string header =
            large_text_part("<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:p><w:r><w:t>",
                            "</w:t></w:r></w:p></w:hdr>");
        return calvera::bench::zip_of({{"word/document.xml", main},
                                       {"word/_rels/document.xml.rels", rels},
                                       {"word/header1.xml", header}});
    }();
    return bytes;
}

void BM_OpenLargeHeaderPeakMemory(benchmark::State& state)
{
    // A header the reader skipped would measure nothing.
    if (const auto doc = calvera::docx::read_docx(large_header_package()); !doc || !doc->lastSection.headers.primary) {
        state.SkipWithError("the header was not read");
        return;
    }
    if (const auto measured = open_peak_kib(state, large_header_package()))
        state.counters["peak_per_text_byte"] = static_cast<double>(measured->above_start) * 1024.0 / kLargeTextBytes;
}
BENCHMARK(BM_OpenLargeHeaderPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}

BENCHMARK_MAIN();
