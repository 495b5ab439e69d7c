/*
 * Checks the parts of the close dialog that work on plain values, with no frame drawn and no flow
 * running: the header boxes over a list of rows, the folder shown for a row, the column order, and
 * the entries of a tab's close menu. The helpers get rows or tab ids directly, so each result can
 * be compared with a fixed one.
 */
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

// The header boxes: a choice column's box only ticks, and clears Don't Save on the way; the Don't
// Save box shows a mixed state and discards every row from it.
TEST(CloseDialog, TheHeaderBoxesSetEveryRowAtOnce)
{
    // Rows start with Save chosen and Don't Save off, which is why the Save box is ticked before
    // anything is set.
    std::vector<CloseRow> rows(2);
    EXPECT_FALSE(close_rows_all_chose({}, RowChoice::Save)) << "no rows, no tick";
    EXPECT_TRUE(close_rows_all_chose(rows, RowChoice::Save));
    rows[0].dont_save = true;
    EXPECT_FALSE(close_rows_all_chose(rows, RowChoice::Save)) << "a discarded row unticks the choice boxes";
    EXPECT_EQ(close_rows_discarded(rows), DiscardedRows::Some);
    rows[1].dont_save = true;
    EXPECT_EQ(close_rows_discarded(rows), DiscardedRows::All);
    close_rows_choose(rows, RowChoice::Later);
    for (const CloseRow& row : rows) {
        EXPECT_EQ(row.row_choice, RowChoice::Later);
        EXPECT_FALSE(row.dont_save);
    }
    EXPECT_TRUE(close_rows_all_chose(rows, RowChoice::Later));
    EXPECT_FALSE(close_rows_all_chose(rows, RowChoice::Save));
    EXPECT_EQ(close_rows_discarded(rows), DiscardedRows::None);
}

TEST(CloseDialog, DestinationsColumnsAndMenuEntries)
{
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> location;
        std::string shown;
    };
    // A chosen location wins over the folder of the path. A file at a root shows the root itself,
    // so "/report.docx" gives "/" and not an empty text, and a bare file name counts as having no
    // folder.
    const std::vector<Case> cases = {
        {"docs/report.docx", std::nullopt, "docs"},
        {"/report.docx", std::nullopt, "/"},
        {"C:\\report.docx", std::nullopt, "C:\\"},
        {"report.docx", std::nullopt, "Choose a folder when saving"},
        {std::nullopt, std::nullopt, "Choose a folder when saving"},
        {"docs/report.docx", "/chosen", "/chosen"},
    };
    for (const Case& c : cases) {
        CloseRow row;
        row.path = c.path;
        row.location = c.location;
        EXPECT_EQ(destination_label(row), c.shown);
    }
    // With true the five columns come in reverse, the last one first.
    EXPECT_EQ(close_column_order(true), (std::array<std::size_t, 5>{4, 3, 2, 1, 0}));
    EXPECT_NE(close_grid_scroll_id(true), close_grid_scroll_id(false));

    // The arguments name tab 2 of {1, 2}, the last one. Entry 2 closes the others and entry 3 the
    // tabs that follow, so only entry 3 is disabled here; with a single tab entry 2 is disabled as
    // well.
    const auto last = tab_close_actions({1, 2}, 2, false, false);
    EXPECT_EQ(last[3].label, "Close tabs to the right");
    EXPECT_FALSE(last[3].enabled) << "nothing follows the last tab";
    EXPECT_TRUE(last[2].enabled);
    const auto only = tab_close_actions({1}, 1, true, false);
    EXPECT_FALSE(only[2].enabled) << "no other document to close";
    EXPECT_EQ(only[3].label, "Close tabs below");
    EXPECT_EQ(tab_close_actions({1, 2}, 1, false, true)[3].label, "Close following tabs");
    const TabCloseCommand others = tab_close_command(last[2]);
    EXPECT_EQ(others.id, "ui.documents.closeGroup");
    EXPECT_EQ(others.params.to_compact(), R"({"id":2,"scope":"others"})");
}

}
}
