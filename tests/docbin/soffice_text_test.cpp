/*
 * Measures how well the body text read from a folder of real files matches LibreOffice's own text
 * export. Files that read_doc() accepts are copied into batch folders, the batches are converted
 * in parallel, and each pair of texts is scored by word similarity. The test passes if enough
 * files score high enough, and is skipped where the corpus or soffice is not there.
 */
#include "../docx_corpus/soffice.h"
#include "../docx_corpus/word_similarity.h"

#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace calvera::docbin {
namespace {

namespace fs = std::filesystem;
using docx::corpus::converted_text;
using docx::corpus::convert_folder_to_text;
using docx::corpus::have_soffice;
using docx::corpus::word_similarity;
using docx::corpus::words_of;

constexpr double kMinSimilarity = 0.90;
// The share of the files read that must reach kMinSimilarity: of 50 files, 40.
constexpr double kMinShare = 0.80;
constexpr std::size_t kBatches = 3;

std::vector<std::uint8_t> read_file(const fs::path& path)
{
    // Stream buffer iterators hand over the raw bytes, where formatted input would skip
    // whitespace.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tables are walked row by row and cell by cell, and nested ones through the recursion. The
// newline after each paragraph keeps the last word of one from joining the first of the next.
void append_blocks(const doc::BlockList& blocks, std::string& out)
{
    for (const auto& block : blocks) {
        if (const auto* p = block->paragraph()) {
            out += doc::visible_text(*p);
            out += '\n';
        } else if (const auto* t = block->table()) {
            for (const auto& row : t->rows) {
                for (const auto& cell : row.cells)
                    append_blocks(cell.blocks, out);
            }
        }
    }
}

// The body text of the Word 97 files of the corpus against LibreOffice's text export of them.
TEST(DocPeer, BodyTextAgreesWithLibreOffice)
{
    const fs::path corpus = fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "doc";
    if (!fs::exists(corpus))
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    struct Entry {
        std::string name;
        std::string ours;
        std::size_t batch = 0;
    };
    std::vector<Entry> entries;
    const fs::path work = fs::path(CALVERA_BINARY_DIR) / "docbin-peer";
    // Output of an earlier run would otherwise be taken for this run's conversions.
    fs::remove_all(work);
    for (const auto& file : fs::directory_iterator(corpus)) {
        const auto bytes = read_file(file.path());
        auto read = read_doc(bytes, std::nullopt);
        // Files that can't be read are left out, so the score is about text and not about how many
        // files open.
        if (!read)
            continue;
        Entry entry;
        entry.name = file.path().filename().string();
        append_blocks(read->body, entry.ours);
        // Taken before the entry is added, so files go to batches 0, 1, 2, 0 and so on.
        entry.batch = entries.size() % kBatches;
        const fs::path dir = work / std::to_string(entry.batch);
        fs::create_directories(dir);
        // One extension for the glob; the file keeps its stem.
        fs::copy_file(file.path(), dir / (file.path().stem().string() + ".doc"));
        entries.push_back(std::move(entry));
    }
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < kBatches; ++i) {
        workers.emplace_back([&work, i] {
            const fs::path dir = work / std::to_string(i);
            (void)convert_folder_to_text(dir, work / ("profile" + std::to_string(i)), "*.doc");
        });
    }
    for (auto& w : workers)
        w.join();
    std::size_t good = 0;
    std::string report;
    for (const auto& entry : entries) {
        const auto theirs = converted_text(work / std::to_string(entry.batch), fs::path(entry.name).stem().string() + ".doc");
        const double score = theirs ? word_similarity(words_of(entry.ours), words_of(*theirs), 0.0) : 0.0;
        if (score >= kMinSimilarity)
            ++good;
        else
            report += entry.name + ": " + std::to_string(score) + "\n";
    }
    // Has to stop the test here, since the share below divides by the number of entries.
    ASSERT_FALSE(entries.empty());
    const double share = static_cast<double>(good) / static_cast<double>(entries.size());
    std::cout << good << " of " << entries.size() << " files agree; below " << kMinSimilarity << ":\n" << report;
    EXPECT_GE(share, kMinShare) << report;
}

}
}
