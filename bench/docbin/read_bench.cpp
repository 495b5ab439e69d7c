// Reading a large Word 97-2003 document against the floor of any reader: opening the compound
// file, reading its three streams and decoding the main text through the piece table.
//
// The document (about 350 pages: 3,000 mixed paragraphs, 50 tables, lists and Arabic text) is
// made once by LibreOffice from generated HTML and kept in the build folder.

#include "docbin/compound.h"
#include "docbin/fib.h"
#include "docbin/pieces.h"
#include "docbin/read_doc.h"
#include "docbin/sprm.h"
#include "base/utf8.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace calvera::docbin;

std::string generated_html()
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    for (int i = 0; i < 3000; ++i) {
        if (i % 60 == 0 && i / 60 < 50) {
            html += "<table border=\"1\">";
            for (int r = 0; r < 4; ++r) {
                html += "<tr>";
                for (int c = 0; c < 3; ++c)
                    html += "<td>cell " + std::to_string(r) + "," + std::to_string(c) + "</td>";
                html += "</tr>";
            }
            html += "</table>\n";
        }
        switch (i % 5) {
        case 0: html += "<h2>Section heading " + std::to_string(i) + "</h2>\n"; break;
        case 1: html += "<ul><li>first item of a list</li><li>second <b>bold</b> item</li></ul>\n"; break;
        case 2:
            html += "<p dir=\"rtl\">\u0647\u0630\u0627 \u0646\u0635 \u0639\u0631\u0628\u064A \u0641\u064A "
                    "\u0641\u0642\u0631\u0629 \u0637\u0648\u064A\u0644\u0629 \u0644\u0644\u0642\u064A\u0627\u0633</p>\n";
            break;
        default:
            html += "<p>The quick brown fox jumps over the lazy dog, <i>paragraph</i> " + std::to_string(i) +
                    ", with enough words to wrap onto a second line of the page.</p>\n";
            break;
        }
    }
    return html + "</body></html>\n";
}

const std::vector<std::uint8_t>& document_bytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        const fs::path dir = fs::path(CALVERA_BINARY_DIR) / "bench-docbin";
        const fs::path doc = dir / "big.doc";
        if (!fs::exists(doc)) {
            fs::create_directories(dir);
            std::ofstream(dir / "big.html") << generated_html();
            const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                        "' soffice --headless --convert-to 'doc:MS Word 97' big.html >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                return std::vector<std::uint8_t>{};
        }
        std::ifstream in(doc, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

void BM_ReadDoc(benchmark::State& state)
{
    const auto& bytes = document_bytes();
    if (bytes.empty()) {
        state.SkipWithError("soffice could not make the document");
        return;
    }
    for (auto _ : state) {
        auto read = read_doc(bytes, std::nullopt);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadDoc)->Unit(benchmark::kMillisecond);

void BM_StreamsAndTextFloor(benchmark::State& state)
{
    const auto& bytes = document_bytes();
    if (bytes.empty()) {
        state.SkipWithError("soffice could not make the document");
        return;
    }
    for (auto _ : state) {
        auto file = CompoundFile::open(bytes);
        auto main = file->read_stream("WordDocument");
        auto fib = parse_fib(main.bytes);
        auto table = file->read_stream(fib->table_one ? "1Table" : "0Table");
        auto data = file->read_stream("Data");
        const FcLcb clx = *fib->pair(FibPair::Clx);
        auto pieces = parse_clx(table.bytes, clx.fc, clx.lcb);
        std::string text;
        // One piece at a time, as a reader that caches its current piece would.
        for (std::size_t p = 0; p < pieces->pieces.size(); ++p) {
            for (std::uint32_t cp = pieces->cps[p]; cp < pieces->cps[p + 1] && cp < fib->ccp_text;) {
                const auto found = char_at_cp(*pieces, main.bytes, cp);
                if (!found.found)
                    break;
                calvera::base::utf8::append(text, found.found->ch);
                cp += found.found->cps;
            }
        }
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_StreamsAndTextFloor)->Unit(benchmark::kMillisecond);

}
BENCHMARK_MAIN();
