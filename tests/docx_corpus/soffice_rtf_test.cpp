// Another word processor must read the RTF we write: LibreOffice opens our RTF of every corpus DOCX
// and every corpus RTF file and gives the text it gives for the original. Our reading of the RTF
// corpus must also read like LibreOffice's. One LibreOffice process converts each folder.

#include "fixture_files.h"
#include "soffice.h"
#include "word_similarity.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/plain_text.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::docx::corpus {
namespace {

namespace fs = std::filesystem;

constexpr double kMinWordSimilarity = 0.90;
// Our RTF of the DOCX corpus must read like the original for at least this many files. The files
// below it lose what RTF as we write it does not carry: footnotes and comments are not written,
// text boxes and drawings come out as their text or not at all, and fields keep their results.
constexpr std::size_t kMinDocxFilesAlike = 48;

// RTF corpus files whose text we read unlike LibreOffice, each with the reason.
struct KnownDifference {
    std::string_view file;
    std::string_view why;
};
constexpr KnownDifference kRtfReadingDifferences[] = {
    // Hidden text is dropped on reading; LibreOffice writes it into its text.
    {"pandoc__formatting.rtf", "hidden text is dropped"},
    // Our list labels follow the level (numbers, letters, roman numerals, bullets); LibreOffice
    // writes each level's own number format and continues numbering across the lists.
    {"pandoc__list_complex.rtf", "list labels by level"},
};

const KnownDifference* reading_difference(std::string_view file)
{
    for (const auto& d : kRtfReadingDifferences)
        if (d.file == file)
            return &d;
    return nullptr;
}

void write_bytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

double similarity(const std::string& a, const std::string& b)
{
    return word_similarity(words_of(base::to_ascii_lower(a)), words_of(base::to_ascii_lower(b)), kMinWordSimilarity);
}

std::vector<fs::path> rtf_corpus_files()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(CALVERA_CORPUS_DIR) / "rtf", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".rtf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(LibreOffice, ReadsOurRtfWithTheTextOfTheOriginal)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our RTF is skipped";
    const auto docx_dir = corpus_docx_dir();
    const auto rtf_files = rtf_corpus_files();
    if (!docx_dir && rtf_files.empty())
        GTEST_SKIP() << "no corpus beside the checkout";

    const fs::path work = fs::temp_directory_path() / ("calvera_lo_rtf_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path docx_originals = work / "docx";
    const fs::path docx_saved = work / "docx_rtf";
    const fs::path rtf_originals = work / "rtf";
    const fs::path rtf_saved = work / "rtf_ours";
    for (const auto& dir : {docx_originals, docx_saved, rtf_originals, rtf_saved})
        fs::create_directories(dir);

    std::vector<std::string> docx_names;
    if (docx_dir) {
        for (const fs::path& path : corpus_docx_files(*docx_dir)) {
            if (path.extension() != ".docx")
                continue;
            const auto bytes = read_file(path);
            if (!bytes)
                continue;
            const auto document = docx::read_docx(*bytes);
            if (!document)
                continue;
            const std::string name = path.filename().string();
            write_bytes(docx_originals / name, as_text(*bytes));
            write_bytes(docx_saved / (path.stem().string() + ".rtf"), formats::rtf::write_rtf(*document));
            docx_names.push_back(name);
        }
    }
    struct RtfFile {
        std::string name;
        std::string ours;
    };
    std::vector<RtfFile> rtf_names;
    for (const fs::path& path : rtf_files) {
        const auto bytes = read_file(path);
        if (!bytes)
            continue;
        const auto document = formats::rtf::read_rtf(*bytes);
        if (!document)
            continue;
        const std::string name = path.filename().string();
        write_bytes(rtf_originals / name, as_text(*bytes));
        write_bytes(rtf_saved / name, formats::rtf::write_rtf(*document));
        rtf_names.push_back({name, formats::write_plain_text(*document)});
    }
    const fs::path profile = work / "profile";
    ASSERT_TRUE(convert_folder_to_text(docx_originals, profile, "*.docx"));
    ASSERT_TRUE(convert_folder_to_text(docx_saved, profile, "*.rtf"));
    ASSERT_TRUE(convert_folder_to_text(rtf_originals, profile, "*.rtf"));
    ASSERT_TRUE(convert_folder_to_text(rtf_saved, profile, "*.rtf"));

    std::size_t alike = 0;
    std::size_t checked = 0;
    std::string unlike;
    for (const std::string& name : docx_names) {
        const auto before = converted_text(docx_originals, name);
        if (!before)
            continue;
        ++checked;
        const auto after = converted_text(docx_saved, name);
        if (after && similarity(*after, *before) >= kMinWordSimilarity)
            ++alike;
        else
            unlike += " " + name;
    }
    if (checked > 0) {
        EXPECT_GE(alike, std::min(kMinDocxFilesAlike, checked))
            << alike << " of " << checked << " DOCX files read alike through our RTF; unlike:" << unlike;
    }

    for (const RtfFile& file : rtf_names) {
        SCOPED_TRACE(file.name);
        const auto theirs = converted_text(rtf_originals, file.name);
        if (!theirs)
            continue;
        const auto after = converted_text(rtf_saved, file.name);
        ASSERT_TRUE(after.has_value()) << "LibreOffice does not open our RTF";
        const double read_alike = similarity(file.ours, *theirs);
        if (!reading_difference(file.name)) {
            EXPECT_GE(read_alike, kMinWordSimilarity) << "our reading differs from LibreOffice's";
            EXPECT_GE(similarity(*after, *theirs), kMinWordSimilarity) << "LibreOffice reads our RTF differently";
        }
    }
    fs::remove_all(work);
}

}
}
