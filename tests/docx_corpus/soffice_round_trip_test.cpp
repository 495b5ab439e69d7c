// Another word processor must accept what we save: LibreOffice opens the package written from each
// fixture and corpus file and gives the same plain text as from the original. Every file of a
// folder is converted by one LibreOffice process, so the check costs two start-ups, not two per file.

#include "fixture_files.h"

#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// LibreOffice wrote these, so it must open them; some corpus files it cannot open at all.
constexpr std::array<std::string_view, 4> kFixtures = {"lo_latin_lists_table.docx", "lo_arabic_rtl.docx",
                                                       "lo_mixed.docx", "sample.docx"};

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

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

// Converts every file of `dir` to text beside it; a file LibreOffice cannot open gives no text.
bool convert_folder(const fs::path& dir, const fs::path& profile)
{
    const std::string command = "cd '" + dir.string() + "' && HOME='" + profile.string() +
                                "' soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to txt:Text --outdir '" + (dir / "txt").string() +
                                "' *.docx >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The text LibreOffice wrote for a file, without its byte-order mark and carriage returns; none when
// it wrote nothing.
std::optional<std::string> text_of(const fs::path& dir, const std::string& file)
{
    const fs::path path = dir / "txt" / (fs::path(file).stem().string() + ".txt");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::erase(text, '\r');
    return text;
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
    if (!have_soffice())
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
    ASSERT_TRUE(convert_folder(originals, work / "profile")) << "soffice failed on the original files";
    ASSERT_TRUE(convert_folder(saved, work / "profile")) << "soffice failed on the saved files";

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto before = text_of(originals, name);
        if (!before) {
            EXPECT_EQ(std::find(kFixtures.begin(), kFixtures.end(), name), kFixtures.end())
                << "LibreOffice does not open the original";
            continue;
        }
        const auto after = text_of(saved, name);
        ASSERT_TRUE(after.has_value()) << "LibreOffice does not open the saved package";
        if (!is_known_difference(name)) {
            EXPECT_EQ(*after, *before);
        }
    }
    fs::remove_all(work);
}

}  // namespace
}
