// Another word processor must see the formatting we save, not only the text: LibreOffice opens each
// original DOCX and what we write of it as DOCX, ODT and RTF, and saves all of them as ODT; read
// back, every copy must show the original's bold, italic, sizes, list levels and table shapes.
// Reading all four through LibreOffice and then through one reader leaves only what our writers
// changed: the reader's own choices fall on both sides alike.

#include "fixture_files.h"
#include "formatting_signature.h"
#include "soffice.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"
#include "formats/rtf/rtf_writer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::docx::corpus {
namespace {

namespace fs = std::filesystem;

// Book-length documents take LibreOffice minutes; the model round trip covers them.
constexpr std::uintmax_t kMaxFileBytes = 400000;

struct Route {
    std::string_view folder;
    std::string_view extension;
};
constexpr std::array<Route, 3> kRoutes = {Route{"docx", ".docx"}, Route{"odt", ".odt"}, Route{"rtf", ".rtf"}};

// How many of the compared files each route must keep alike. Each floor is what the route keeps
// today, so a writer that starts losing formatting fails here; the message names the files that
// differ and where. DOCX keeps all but a handful. ODT and RTF are written from the export flow,
// which carries direct and character-style formatting but not what paragraph styles give (a
// custom title's size and weight, a heading's own look): those files differ until it does.
struct Floor {
    std::string_view route;
    std::size_t alike;
};
constexpr std::array<Floor, 3> kFloors = {Floor{"docx", 50}, Floor{"odt", 17}, Floor{"rtf", 14}};

std::size_t floor_of(std::string_view route)
{
    for (const Floor& floor : kFloors)
        if (floor.route == route)
            return floor.alike;
    return 0;
}

void write_bytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::optional<std::vector<std::string>> signature_of_converted(const fs::path& dir, const std::string& stem)
{
    const auto bytes = read_file(dir / "odt" / (stem + ".odt"));
    if (!bytes)
        return std::nullopt;
    const auto document = formats::odt::read_odt(*bytes);
    if (!document)
        return std::nullopt;
    return formatting_signature(*document);
}

std::string first_difference(const std::vector<std::string>& theirs, const std::vector<std::string>& ours)
{
    const std::size_t n = std::min(theirs.size(), ours.size());
    for (std::size_t i = 0; i < n; ++i)
        if (theirs[i] != ours[i])
            return "line " + std::to_string(i + 1) + ": original \"" + theirs[i] + "\", ours \"" + ours[i] + "\"";
    return "original has " + std::to_string(theirs.size()) + " lines, ours " + std::to_string(ours.size());
}

std::vector<fs::path> files_to_check()
{
    std::vector<fs::path> files;
    for (std::string_view name : {"lo_latin_lists_table.docx", "lo_arabic_rtl.docx", "lo_mixed.docx", "sample.docx"})
        files.push_back(fixture_path(name));
    if (auto dir = corpus_docx_dir()) {
        for (const fs::path& path : corpus_docx_files(*dir)) {
            std::error_code ec;
            if (path.extension() == ".docx" && fs::file_size(path, ec) <= kMaxFileBytes && !ec)
                files.push_back(path);
        }
    }
    return files;
}

TEST(LibreOffice, SeesTheFormattingOfWhatWeSave)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice sees our formatting is skipped";
    const fs::path work = fs::temp_directory_path() / ("calvera_lo_formatting_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path originals = work / "original";
    fs::create_directories(originals);
    for (const Route& route : kRoutes)
        fs::create_directories(work / route.folder);

    std::vector<std::string> stems;
    for (const fs::path& path : files_to_check()) {
        const auto bytes = read_file(path);
        if (!bytes)
            continue;
        const auto document = read_docx(*bytes);
        if (!document)
            continue;
        const auto docx = write_docx(*document);
        const auto odt = formats::odt::write_odt(*document);
        ASSERT_TRUE(docx.has_value()) << path.filename();
        ASSERT_TRUE(odt.has_value()) << path.filename();
        const std::string stem = path.stem().string();
        write_bytes(originals / path.filename(), as_text(*bytes));
        write_bytes(work / "docx" / (stem + ".docx"), as_text(*docx));
        write_bytes(work / "odt" / (stem + ".odt"), as_text(*odt));
        write_bytes(work / "rtf" / (stem + ".rtf"), formats::rtf::write_rtf(*document));
        stems.push_back(stem);
    }

    // One LibreOffice process per folder, each with its own profile, side by side.
    std::array<fs::path, kRoutes.size() + 1> folders = {originals};
    std::array<std::string, kRoutes.size() + 1> patterns = {"*.docx"};
    for (std::size_t i = 0; i < kRoutes.size(); ++i) {
        folders[i + 1] = work / kRoutes[i].folder;
        patterns[i + 1] = "*" + std::string(kRoutes[i].extension);
    }
    std::array<char, kRoutes.size() + 1> converted{};
    {
        std::vector<std::jthread> runs;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            runs.emplace_back([&, i] {
                converted[i] = convert_folder_to_odt(folders[i], work / ("profile" + std::to_string(i)), patterns[i]);
            });
        }
    }
    // A LibreOffice process that starts beside others on a fresh profile now and then ends before it
    // has written every file; such a folder is converted once more, alone.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const bool complete = std::all_of(stems.begin(), stems.end(), [&](const std::string& stem) {
            return fs::exists(folders[i] / "odt" / (stem + ".odt"));
        });
        if (!converted[i] || !complete)
            converted[i] = convert_folder_to_odt(folders[i], work / ("profile" + std::to_string(i)), patterns[i]);
        ASSERT_TRUE(converted[i]) << "soffice failed on " << folders[i].filename();
    }

    std::array<std::size_t, kRoutes.size()> alike{};
    std::array<std::size_t, kRoutes.size()> compared{};
    std::array<std::string, kRoutes.size()> unlike;
    for (const std::string& stem : stems) {
        const auto theirs = signature_of_converted(originals, stem);
        if (!theirs)
            continue;  // LibreOffice cannot open every corpus file
        for (std::size_t r = 0; r < kRoutes.size(); ++r) {
            const auto ours = signature_of_converted(work / kRoutes[r].folder, stem);
            ++compared[r];
            if (!ours)
                unlike[r] += "\n  " + stem + ": LibreOffice does not open it";
            else if (*ours != *theirs)
                unlike[r] += "\n  " + stem + ": " + first_difference(*theirs, *ours);
            else
                ++alike[r];
        }
    }
    for (std::size_t r = 0; r < kRoutes.size(); ++r) {
        SCOPED_TRACE(kRoutes[r].folder);
        EXPECT_GT(compared[r], 0U);
        EXPECT_GE(alike[r], std::min(floor_of(kRoutes[r].folder), compared[r]))
            << alike[r] << " of " << compared[r] << " files keep their formatting through our " << kRoutes[r].folder
            << "; these differ:" << unlike[r];
    }
    fs::remove_all(work);
}

}  // namespace
}
