// Another word processor must read the ODT we write: LibreOffice opens our ODT of every DOCX
// fixture, every corpus DOCX and every corpus ODT file and gives the text it gives for the
// original. The folders are converted in parallel batches, one LibreOffice process (with its own
// profile) per batch.

#include "fixture_files.h"
#include "soffice.h"
#include "word_similarity.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"
#include "formats/plain_text.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace calvera::docx::corpus {
namespace {

namespace fs = std::filesystem;

// The lowest score that still counts as alike; a score of exactly 0.90 passes.
constexpr double kMinWordSimilarity = 0.90;
constexpr std::size_t kBatches = 4;
constexpr std::size_t kDocxStride = 16;

// Corpus files whose text LibreOffice gives differently for our ODT, each with the reason.
struct KnownDifference {
    std::string_view file;
    std::string_view why;
};
// An entry only keeps its file out of the failure message: the file is still converted, compared
// and counted, and it may read alike without failing the test. Names are matched whole, extension
// included, against the original's file name.
constexpr KnownDifference kKnownDifferences[] = {
    {"aspose__Office_math.docx", "equations are written as their linear text"},
    {"aspose__Various_fields.docx", "fields are written as their last results"},
    {"tika__014760.docx", "fields are written as their last results"},
    {"mammoth__endnotes.docx", "notes are neither read nor written"},
    {"mammoth__footnotes.docx", "notes are neither read nor written"},
    {"pandoc__endnote.odt", "notes are neither read nor written"},
    {"pandoc__footnote.odt", "notes are neither read nor written"},
    {"oxpt__LIR007-ru-RU-ordinalText.docx", "list levels are numbered 1, a, i rather than in their own format"},
    {"oxpt__LIR008-zh-CH-chineseCountingThousand.docx", "list levels are numbered 1, a, i rather than in their own format"},
    {"odftoolkit__groupshape.odt", "shapes are not read"},
    {"odftoolkit__nestedFrames.odt", "embedded formula objects are not read"},
};
// Book-length documents take LibreOffice minutes; our own round trip covers them.
constexpr std::size_t kMaxTextBytes = 100000;

bool known_difference(std::string_view file)
{
    return std::any_of(std::begin(kKnownDifferences), std::end(kKnownDifferences),
                       [&](const KnownDifference& d) { return d.file == file; });
}

void write_bytes(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double similarity(const std::string& a, const std::string& b)
{
    return word_similarity(words_of(base::to_ascii_lower(a)), words_of(base::to_ascii_lower(b)), kMinWordSimilarity);
}

// Ties a source to our ODT of it. Both carry the same batch number, which names the two folders
// where their texts are looked up later.
struct Pair {
    std::string original;  // file name in its batch folder
    std::string ours;      // our ODT's file name
    std::size_t batch = 0;
    bool from_odt = false;
};

// Works in three stages: write each original and our ODT of it into batch folders, convert all
// folders at once, then compare the texts pair by pair. The texts exist only once the conversions
// are over, so the stages cannot overlap.
TEST(LibreOffice, ReadsOurOdtWithTheTextOfTheOriginal)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our ODT is skipped";
    std::vector<fs::path> sources;
    for (const char* fixture : {"sample.docx", "lo_arabic_rtl.docx", "lo_latin_lists_table.docx", "lo_mixed.docx"})
        sources.push_back(fixture_path(fixture));
    // Every sixteenth corpus DOCX: the whole folder takes LibreOffice minutes on a busy machine, and
    // our own round trip covers every file.
    if (const auto dir = corpus_docx_dir()) {
        std::size_t n = 0;
        // The counter moves only for .docx files, because && stops before it for others. Of 40
        // such files, those at 0, 16 and 32 are taken.
        for (const fs::path& path : corpus_docx_files(*dir))
            if (path.extension() == ".docx" && n++ % kDocxStride == 0)
                sources.push_back(path);
    }
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty range instead of an
    // exception, and the test goes on with the DOCX files.
    for (const auto& entry : fs::directory_iterator(fs::path(CALVERA_CORPUS_DIR) / "odt", ec))
        if (entry.path().extension() == ".odt")
            sources.push_back(entry.path());
    // Directory order is unspecified, and a file's place here decides its batch, so the corpus
    // files are sorted. The 4 is the number of fixtures pushed first, which keep their place; it
    // has to change with that list.
    std::sort(sources.begin() + 4, sources.end());

    const fs::path work = fs::temp_directory_path() / ("calvera_lo_odt_" + std::to_string(::getpid()));
    fs::remove_all(work);
    // Four batches of two kinds make eight folders, in the order originals0, ours0, originals1 and
    // so on. The same index later picks a folder's profile and its result flag.
    std::vector<fs::path> folders;
    for (std::size_t b = 0; b < kBatches; ++b) {
        for (const char* kind : {"originals", "ours"}) {
            folders.push_back(work / (std::string(kind) + std::to_string(b)));
            fs::create_directories(folders.back());
        }
    }
    std::vector<Pair> pairs;
    for (const fs::path& path : sources) {
        const auto bytes = read_file(path);
        if (!bytes)
            continue;
        const bool from_odt = path.extension() == ".odt";
        // Both branches must have one type, so the DOCX reader's error is turned into the error
        // type of the ODT reader.
        auto document = from_odt ? formats::odt::read_odt(*bytes)
                                 : docx::read_docx(*bytes).map_error([](const auto& e) {
                                       return formats::FormatError{e.message()};
                                   });
        if (!document || formats::write_plain_text(*document).size() > kMaxTextBytes)
            continue;
        const auto odt = formats::odt::write_odt(*document, 0);
        ASSERT_TRUE(odt.has_value());
        // Counting accepted pairs rather than sources keeps the batches even when files are
        // skipped: with 5 pairs stored, the next goes to batch 1.
        const std::size_t batch = pairs.size() % kBatches;
        Pair pair{path.filename().string(), "ours_" + path.stem().string() + ".odt", batch, from_odt};
        write_bytes(work / ("originals" + std::to_string(batch)) / pair.original, *bytes);
        write_bytes(work / ("ours" + std::to_string(batch)) / pair.ours, *odt);
        pairs.push_back(std::move(pair));
    }
    std::vector<std::thread> workers;
    // One char per folder lets each thread write its own element; vector<bool> packs its flags
    // into shared words, where such writes would race.
    std::vector<char> converted(folders.size(), 0);
    for (std::size_t i = 0; i < folders.size(); ++i)
        workers.emplace_back([&, i] {
            // The originals folders hold both .docx and .odt files, so the pattern takes any name
            // with a dot. The index is captured by value because the loop goes on changing it.
            converted[i] = convert_folder_to_text(folders[i], work / ("profile" + std::to_string(i)), "*.*") ? 1 : 0;
        });
    for (auto& worker : workers)
        worker.join();
    // Checked only after every join: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    for (std::size_t i = 0; i < folders.size(); ++i)
        ASSERT_TRUE(converted[i]) << folders[i].filename();

    std::size_t checked = 0;
    std::size_t alike = 0;
    std::string unlike;
    for (const Pair& pair : pairs) {
        const auto before = converted_text(work / ("originals" + std::to_string(pair.batch)), pair.original);
        // An original that LibreOffice gives no text for has nothing to compare with, so it is
        // left out of the count.
        if (!before)
            continue;
        const auto after = converted_text(work / ("ours" + std::to_string(pair.batch)), pair.ours);
        ++checked;
        // No text for our ODT counts as unlike, and similarity is then not called.
        const bool same = after && similarity(*after, *before) >= kMinWordSimilarity;
        if (same)
            ++alike;
        else if (!known_difference(pair.original))
            unlike += " " + pair.original + (after ? "" : " (not opened)");
    }
    // EXPECT rather than ASSERT, so the work folder is removed after a failure here too.
    EXPECT_TRUE(unlike.empty()) << alike << " of " << checked << " files read alike through our ODT; unlike:" << unlike;
    fs::remove_all(work);
}

}
}
