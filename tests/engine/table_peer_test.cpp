// A document built by the table commands, saved as DOCX, read back by LibreOffice: its flat ODT
// gives the rows, cells and spans the commands made.

#include "doc/construct.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

void run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

TEST(TablePeer, LibreOfficeReadsTheRowsCellsAndSpans)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our tables is skipped";
    const fs::path dir = fs::temp_directory_path() / ("calvera_table_peer_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "profile");

    // A 3 x 3 table; the first row's first two cells merged; a row added below the last; the text
    // "x" typed in the merged cell.
    auto session = session_new(doc::document_from_plain_text("Before"));
    session.selection = selection_caret(doc::body_pos(0, 6));
    run(session, "insert.table", json::Value::object({{"rows", 3}, {"cols", 3}}));
    const doc::Pos first{doc::StoryRef::body(), {1, 0, 0, 0}, 0};
    session.selection = Selection{first, doc::Pos{doc::StoryRef::body(), {1, 0, 1, 0}, 0}};
    run(session, "table.merge");
    run(session, "text.insert", json::Value::object({{"text", "x"}}));
    session.selection = selection_caret(doc::Pos{doc::StoryRef::body(), {1, 2, 0, 0}, 0});
    run(session, "table.insertRowBelow");
    // Saved by the writer itself: the file commands answer to the process's automation grants.
    ASSERT_TRUE(docx::save_docx(session.document, (dir / "t.docx").string()).has_value());

    const std::string command = "cd '" + dir.string() + "' && HOME='" + (dir / "profile").string() +
                                "' TMPDIR='" + dir.string() + "' soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --convert-to fodt t.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "t.fodt", std::ios::binary);
    ASSERT_TRUE(in) << "LibreOffice wrote no flat ODT";
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    EXPECT_EQ(count_of(xml, "<table:table "), 1U);
    EXPECT_EQ(count_of(xml, "<table:table-row"), 4U);
    EXPECT_EQ(count_of(xml, "table:number-columns-spanned=\"2\""), 1U);
    // Eleven cells and the one covered by the merge.
    EXPECT_EQ(count_of(xml, "<table:table-cell"), 11U);
    EXPECT_EQ(count_of(xml, "<table:covered-table-cell"), 1U);
    EXPECT_NE(xml.find(">x</text:p>"), std::string::npos);
    fs::remove_all(dir);
}

}
}
