// A saved file: it replaces what stood at its path, and other programs read its text.

#include "write_docx_fixtures.h"

#include "docx/package/package.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

TEST(SaveDocx, ReplacesTheFileAndLeavesItWhenTheTargetIsUnreachable)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("calvera_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "out.docx").string();
    { std::ofstream(path) << "old"; }
    // A file already stands at this path, so the save has to replace it, and opening the bytes
    // below shows that a package took its place.
    ASSERT_TRUE(save_docx(doc_with({para("new")}), path).has_value());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(open_package(bytes).has_value());
    // The directory "missing" was not created, so the save has to report an error.
    EXPECT_FALSE(save_docx(doc_with({para("x")}), (dir / "missing" / "out.docx").string()).has_value());
    std::filesystem::remove_all(dir);
}

TEST(WriteDocx, OtherProgramsReadTheText)
{
    // The shell's `command -v` returns a non-zero status when the program is not found, and the
    // test is then skipped, not failed.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our packages is skipped";
    const auto dir = std::filesystem::temp_directory_path() / ("calvera_lo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(doc::share_block(para("cell")));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    CharProps bold;
    bold.bold = true;
    const doc::Document d =
        doc_with({para_runs({{"Hello ", {}}, {"world", bold}}), std::move(table), para("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")});
    ASSERT_TRUE(save_docx(d, (dir / "t.docx").string()).has_value());
    // HOME points into the scratch directory so that LibreOffice keeps its profile there, and the
    // `cd` makes t.txt land beside t.docx.
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' soffice --headless --convert-to txt:Text t.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "t.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string got = text.str();
    // A byte order mark and carriage returns are taken out first, so that one expected string fits
    // whether or not the converter writes them.
    if (got.starts_with("\xEF\xBB\xBF"))
        got.erase(0, 3);
    std::erase(got, '\r');
    // The two runs come out joined on one line, while the table cell gets a line of its own.
    EXPECT_EQ(got, "Hello world\ncell\n\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}
