/*
 * Checks where a Save As may write: the target worked out for a row of an open review, the clash
 * with a file open in another tab, the next free revision name, and the rule for file names. The
 * first test needs a Desk with real tabs, since the answers depend on which one is active. The
 * second needs only a folder with a few files in it.
 */
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

TEST(CloseFlow, SaveAsTargetsNeverOverwriteOrCollide)
{
    Desk desk;
    const TempFolder folder("targets");
    const std::string taken = folder.file("taken.docx");
    // Opened without the extra edit, so the document matches its file. It is there to occupy the
    // name taken.docx, both on disk and in a tab.
    const std::uint64_t other = desk.open("other", taken, false);
    (void)other;
    const std::uint64_t a = desk.open("a words");
    const std::uint64_t b = desk.open("b words");
    ASSERT_EQ(desk.run("ui.documents.closeGroup", json::Value::object({{"id", other}, {"scope", "others"}}))
                  .to_compact(),
              R"({"pending":"closeDocuments"})");
    // Closing the others of the first tab leaves rows for a and b, so row 0 is a's and a is made
    // active to match it.
    ASSERT_TRUE(activate_document_tab(desk.state, a));
    CloseRow& row = desk.state.close.review->rows[0];
    row.location = folder.path().string();
    row.name = "taken.docx";
    // The existing file is kept: the target becomes its next revision.
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt), folder.file("taken-2.docx"));
    row.name = "taken.pdf";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "Choose an editable document format for Save As.");
    row.name = "CON.docx";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "invalid filename");
    // The "./" in the path doesn't hide the clash: it still names the file held by the other tab.
    EXPECT_EQ(path_open_in_other_tab(desk.state, folder.file("./taken.docx")),
              std::optional<std::string>("This file is already open in another tab. Choose a different name."));
    ASSERT_TRUE(activate_document_tab(desk.state, other));
    EXPECT_EQ(path_open_in_other_tab(desk.state, taken), std::nullopt) << "the active document may save over itself";
    (void)b;
}

TEST(CloseFlow, RevisionNamesAndFileNameRule)
{
    const TempFolder folder("revisions");
    std::ofstream(folder.file("report.docx")) << "x";
    std::ofstream(folder.file("report-2.docx")) << "x";
    // report.docx and report-2.docx both exist, so 3 is the first free number from either name.
    EXPECT_EQ(next_revision_path(folder.file("report.docx")), folder.file("report-3.docx"));
    EXPECT_EQ(next_revision_path(folder.file("report-2.docx")), folder.file("report-3.docx"));
    // Here only a name is given: one without a number comes back as it is, and "Draft-4" moves on
    // to 5. Twenty nines are more than 64 bits can hold, which must be an error and not a wrapped
    // number.
    EXPECT_EQ(next_revision_name("Draft.docx"), "Draft.docx");
    EXPECT_EQ(next_revision_name("Draft-4.docx"), "Draft-5.docx");
    EXPECT_EQ(next_revision_name("a-99999999999999999999.docx").error().kind, RevisionErrorKind::NumberTooLarge);
    EXPECT_EQ(revision_error_text(next_revision_path(folder.file("gone/x.docx")).error()).rfind(
                  "cannot inspect the revision directory: ", 0),
              0u);
    for (const char* bad : {"", ".", "..", "a.", "a ", "CON.docx", "lpt1", "a:b.docx", "tab\t.docx"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(file_name_is_valid(bad));
    }
    for (const char* good : {"report.docx", "CONSOLE.docx", "تقرير.docx", ".hidden"})
        EXPECT_TRUE(file_name_is_valid(good)) << good;
    EXPECT_FALSE(file_name_is_valid(std::string(256, 'a')));
}

}
}
