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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace calvera::docbin;

// Times read_doc beside a hand-written walk over the same bytes. Both benchmarks take their input
// from document_bytes, which has generated HTML converted to a .doc file, loads it on the first
// call and keeps it for the process. The walk finds the piece table and the character bin table
// through the file header, then decodes the main text piece by piece. When the conversion gives no
// file, the bytes are empty and both benchmarks skip with an error instead of timing nothing.
std::string generated_html()
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    for (int i = 0; i < 3000; ++i) {
        // True at i = 0, 60, ... 2940, where i / 60 runs from 0 to 49: 50 tables. The limit of 50
        // only starts to matter if the loop goes past 3,000. The switch still runs for the same i,
        // so a heading follows each table.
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
        // Of every five blocks one is a heading, one a list and one Arabic; remainders 3 and 4
        // both reach the default, so Latin paragraphs make up two fifths.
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
    // The static runs this lambda on the first call only. Both benchmarks call it before their
    // loop, which keeps conversion and file reading out of the timings.
    static const std::vector<std::uint8_t> bytes = [] {
        const fs::path dir = fs::path(CALVERA_BINARY_DIR) / "bench-docbin";
        const fs::path doc = dir / "big.doc";
        // A big.doc already on disk is used as it is, so a change to generated_html shows only
        // after that file is deleted.
        if (!fs::exists(doc)) {
            fs::create_directories(dir);
            // The temporary stream is closed at the end of this statement, so the HTML is complete
            // on disk before the converter starts.
            std::ofstream(dir / "big.html") << generated_html();
            // The converter writes into its current folder, hence the cd; HOME points there too,
            // so it does not use the user's own profile.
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

// Each piece is decoded straight from its bytes, and the character run in force is looked up
// once per run: the least any reader walking the main text in order has to do.
// Kept out of line so that an instruction count can be taken of it alone
// (valgrind --tool=callgrind --toggle-collect='*streams_and_text_floor*').
[[gnu::noinline]] void streams_and_text_floor(const std::vector<std::uint8_t>& bytes)
{
    auto file = CompoundFile::open(bytes);
    auto main = file->read_stream("WordDocument");
    auto fib = parse_fib(main.bytes);
    // The header tells which of the two table streams is in force. The offsets of the piece table
    // and the bin table below count from the start of that stream.
    auto table = file->read_stream(fib->table_one ? "1Table" : "0Table");
    // Never decoded here: it is read so that the floor includes the cost of all three streams.
    auto data = file->read_stream("Data");
    const FcLcb clx = *fib->pair(FibPair::Clx);
    auto pieces = parse_clx(table.bytes, clx.fc, clx.lcb);
    const FcLcb chp = *fib->pair(FibPair::CharBins);
    auto bins = read_bin_table(table.bytes, chp.fc, chp.lcb);
    const ByteSpan stream(main.bytes);
    std::string text;
    std::size_t runs = 0;
    std::uint32_t run_hi = 0;
    for (std::size_t p = 0; p < pieces->pieces.size(); ++p) {
        const Pcd& pcd = pieces->pieces[p];
        const std::uint32_t first = pieces->cps[p];
        // Piece p covers cps[p] up to cps[p + 1], cut at the end of the main text. With ccp_text
        // 100, a piece from 90 to 130 gives 10 characters, and one starting at 130 gives first >=
        // last and is skipped.
        const std::uint32_t last = std::min(pieces->cps[p + 1], fib->ccp_text);
        if (first >= last)
            continue;
        const std::size_t count = last - first;
        // A compressed piece stores twice its byte offset and has one byte per character: fc 2048
        // means byte 1024. Otherwise fc is the byte offset itself, with two bytes per character.
        const std::size_t at = pcd.compressed ? pcd.fc / 2 : pcd.fc;
        const std::size_t width = pcd.compressed ? 1 : 2;
        // Testing at first keeps the subtraction from wrapping, and dividing avoids an overflow in
        // count * width. With 10 bytes left and width 2, a count of 5 passes and 6 ends the whole
        // walk.
        if (at > stream.size() || (stream.size() - at) / width < count)
            break;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t fc = static_cast<std::uint32_t>(at + width * i);
            // Offsets rise within a piece, so the run found last holds until fc reaches its end.
            if (fc >= run_hi) {
                const ChpxRun run = chpx_run_at_fc(*bins, stream, fc);
                benchmark::DoNotOptimize(run.grpprl);
                run_hi = run.hi;
                ++runs;
            }
            char32_t ch = 0;
            if (pcd.compressed) {
                ch = stream[fc];
            } else {
                ch = static_cast<char32_t>(stream[fc] | (stream[fc + 1] << 8));
                // A surrogate half has no UTF-8 form of its own, so each becomes U+FFFD and a pair
                // gives two.
                if (ch >= 0xD800 && ch <= 0xDFFF)
                    ch = 0xFFFD;
            }
            calvera::base::utf8::append(text, ch);
        }
        // The next piece may lie earlier in the stream, where a run end kept from this piece would
        // suppress the lookups it needs.
        run_hi = 0;
    }
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(runs);
    benchmark::DoNotOptimize(data);
}

void BM_StreamsAndTextFloor(benchmark::State& state)
{
    const auto& bytes = document_bytes();
    if (bytes.empty()) {
        state.SkipWithError("soffice could not make the document");
        return;
    }
    for (auto _ : state)
        streams_and_text_floor(bytes);
}
BENCHMARK(BM_StreamsAndTextFloor)->Unit(benchmark::kMillisecond);

}
BENCHMARK_MAIN();
