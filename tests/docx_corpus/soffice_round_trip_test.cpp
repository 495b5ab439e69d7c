// Another word processor must accept what we save: LibreOffice opens the package written from each
// fixture and corpus file and gives the same plain text as from the original. Every file of a
// folder is converted by one LibreOffice process, so the check costs two start-ups, not two per file.
// The same conversion of the originals also checks our own plain text: `calvera-cli text` and a
// conversion to .txt must read like LibreOffice's text of the corpus files.

#include "fixture_files.h"
#include "soffice.h"
#include "word_similarity.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// LibreOffice wrote these, so it must open them; some corpus files it cannot open at all.
constexpr std::array<std::string_view, 4> kFixtures = {"lo_latin_lists_table.docx", "lo_arabic_rtl.docx",
                                                       "lo_mixed.docx", "sample.docx"};


// Files whose text LibreOffice shows differently after a save although the document keeps it, each
// with the reason. The text itself is compared by the model round trip of the corpus tests.
struct KnownDifference {
    std::string_view file;
    std::string_view why;
};
constexpr KnownDifference kKnownDifferences[] = {
    // Word reads a settings part without a compatibility mode as mode 12, and so do we; saved, the
    // mode is written out, and LibreOffice then drops trailing spaces it kept in the original.
    {"oxsdk__632399964516872542_1.docx", "compatibility mode written out"},
    {"oxsdk__BackgroundReport_-_THE_WORKING_GROUP_ON_INTERNET_GOVERNANCE.docx", "compatibility mode written out"},
    {"tika__014760.docx", "compatibility mode written out"},
    {"tika__017097.docx", "compatibility mode written out"},
    // A REF field whose result runs over three paragraphs is read as a field with an empty result
    // followed by the paragraphs; LibreOffice recomputes the field and shows its error text beside
    // them. A MACROBUTTON's text is the instruction's tail, which the saved instruction ends with a space.
    {"aspose__Various_fields.docx", "field results LibreOffice recomputes"},
    // A bookmark before the paragraph of a block-level content control makes the control inline
    // on save; LibreOffice shows the block-level one with an extra carriage return.
    {"oxpt__CU009-Chart-Embedded-Xlsx-01.docx", "content control written inline"},
};

bool is_known_difference(std::string_view file)
{
    return std::any_of(std::begin(kKnownDifferences), std::end(kKnownDifferences),
                       [&](const KnownDifference& d) { return d.file == file; });
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Files whose plain text differs from LibreOffice's by more than the threshold, each with the
// reason. The check fails for any other file below it, so a regression cannot hide in the share.
struct PlainTextDifference {
    std::string_view file;
    std::string_view why;
};
constexpr PlainTextDifference kPlainTextDifferences[] = {
    // Tracked deletions are left out of our text; LibreOffice writes deleted text beside inserted text.
    {"oxpt__RP051-Arabic.docx", "LibreOffice keeps tracked deletions"},
    {"poi__delins.docx", "LibreOffice keeps tracked deletions"},
    // Our list labels follow the level (numbers, letters, roman numerals, bullets); LibreOffice
    // writes each document's own number format, here in words and counting characters.
    {"oxpt__LIR007-ru-RU-ordinalText.docx", "labels as ordinal words"},
    {"oxpt__LIR008-zh-CH-chineseCountingThousand.docx", "labels in Chinese counting numbers"},
    {"tika__014760.docx", "labels in the document's letter format"},
    // LibreOffice writes the numbers of note references into the text, joined to the word before.
    {"mammoth__endnotes.docx", "note reference marks"},
    {"mammoth__footnotes.docx", "note reference marks"},
    // LibreOffice leaves equations out of its text; ours gives their linear form.
    {"aspose__Office_math.docx", "equations"},
    // A REF field over three paragraphs and a MACROBUTTON, whose results LibreOffice recomputes.
    {"aspose__Various_fields.docx", "field results LibreOffice recomputes"},
};

constexpr double kMinWordSimilarity = 0.90;
// The share of files that read like LibreOffice's text. The differences listed above are
// deliberate (deletions, labels, equations) or LibreOffice's own choices, and they keep the share
// at 47 of 56 corpus files; this floor catches a fall below that.
constexpr double kMinShareSimilar = 0.80;

const PlainTextDifference* plain_text_difference(std::string_view file)
{
    for (const auto& d : kPlainTextDifferences)
        if (d.file == file)
            return &d;
    return nullptr;
}

std::optional<std::string> file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Our text of a file by both routes of the command-line program; none when it fails.
struct OurText {
    std::optional<std::string> text;
    std::optional<std::string> converted;
};

OurText our_text(const fs::path& input, const fs::path& out_dir)
{
    const std::string stem = input.stem().string();
    const fs::path text_out = out_dir / (stem + ".text");
    const fs::path converted = out_dir / (stem + ".txt");
    const std::string cli = CALVERA_CLI_PATH;
    OurText out;
    if (std::system(("'" + cli + "' text '" + input.string() + "' > '" + text_out.string() + "' 2>/dev/null").c_str()) == 0)
        out.text = file_text(text_out);
    if (std::system(("'" + cli + "' convert '" + input.string() + "' '" + converted.string() + "' >/dev/null 2>&1")
                        .c_str()) == 0)
        out.converted = file_text(converted);
    return out;
}

// One program run per file and route cannot be batched, so the runs go several at a time.
std::vector<OurText> our_texts(const fs::path& dir, const std::vector<std::string>& names, const fs::path& out_dir)
{
    fs::create_directories(out_dir);
    std::vector<OurText> texts(names.size());
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < names.size(); i = next++)
                texts[i] = our_text(dir / names[i], out_dir);
        });
    }
    for (auto& thread : threads)
        thread.join();
    return texts;
}

// `calvera-cli text` against LibreOffice's text of the same originals, and the .txt conversion
// against `text` (which ends with a line feed and has no carriage returns).
void check_plain_text(const fs::path& originals, const std::vector<std::string>& names, const fs::path& work)
{
    std::vector<std::string> checked;
    std::vector<std::string> theirs;
    for (const std::string& name : names) {
        if (std::find(kFixtures.begin(), kFixtures.end(), name) != kFixtures.end())
            continue;
        if (auto text = corpus::converted_text(originals, name)) {
            checked.push_back(name);
            theirs.push_back(std::move(*text));
        }
    }
    const auto ours = our_texts(originals, checked, work / "ours");
    std::size_t similar = 0;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        SCOPED_TRACE(checked[i]);
        if (!ours[i].text || !ours[i].converted) {
            ADD_FAILURE() << "calvera-cli text or convert to .txt failed";
            continue;
        }
        std::string converted = *ours[i].converted;
        std::erase(converted, '\r');
        EXPECT_EQ(converted + "\n", *ours[i].text) << "convert and text disagree";
        const double similarity =
            corpus::word_similarity(corpus::words_of(*ours[i].text), corpus::words_of(theirs[i]), kMinWordSimilarity);
        if (similarity >= kMinWordSimilarity)
            ++similar;
        else if (!plain_text_difference(checked[i]))
            ADD_FAILURE() << "word similarity with LibreOffice's text is below " << kMinWordSimilarity;
    }
    if (checked.empty())
        return;
    const double share = static_cast<double>(similar) / static_cast<double>(checked.size());
    EXPECT_GE(share, kMinShareSimilar) << similar << " of " << checked.size() << " files read like LibreOffice's text";
}

std::vector<fs::path> files_to_check()
{
    std::vector<fs::path> files;
    for (std::string_view name : kFixtures)
        files.push_back(corpus::fixture_path(name));
    if (auto dir = corpus::corpus_docx_dir()) {
        // LibreOffice is asked for *.docx only; the other flavours are checked by the round trip.
        for (const fs::path& path : corpus::corpus_docx_files(*dir))
            if (path.extension() == ".docx")
                files.push_back(path);
    }
    return files;
}

TEST(LibreOffice, ReadsWhatWeSaveWithTheTextOfTheOriginal)
{
    if (!corpus::have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our packages is skipped";
    const fs::path work = fs::temp_directory_path() / ("calvera_lo_round_trip_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path originals = work / "original";
    const fs::path saved = work / "saved";
    fs::create_directories(originals);
    fs::create_directories(saved);

    std::vector<std::string> names;
    for (const fs::path& path : files_to_check()) {
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;
        auto doc = read_docx(*bytes);
        if (!doc)
            continue;  // refused on reading: the opening test decides whether that is allowed
        auto written = write_docx(*doc);
        if (!written) {
            ADD_FAILURE() << path.filename() << ": writing failed: " << written.error().message();
            continue;
        }
        const std::string name = path.filename().string();
        write_bytes(originals / name, *bytes);
        write_bytes(saved / name, *written);
        names.push_back(name);
    }
    ASSERT_TRUE(corpus::convert_folder_to_text(originals, work / "profile", "*.docx"))
        << "soffice failed on the original files";
    ASSERT_TRUE(corpus::convert_folder_to_text(saved, work / "profile", "*.docx")) << "soffice failed on the saved files";

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto before = corpus::converted_text(originals, name);
        if (!before) {
            EXPECT_EQ(std::find(kFixtures.begin(), kFixtures.end(), name), kFixtures.end())
                << "LibreOffice does not open the original";
            continue;
        }
        const auto after = corpus::converted_text(saved, name);
        ASSERT_TRUE(after.has_value()) << "LibreOffice does not open the saved package";
        if (!is_known_difference(name)) {
            EXPECT_EQ(*after, *before);
        }
    }
    check_plain_text(originals, names, work);
    fs::remove_all(work);
}

}  // namespace
}
