// Table styles that refer to one another, applying one by name, and the table commands outside a table.

#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableStyles, ReferencesAndRepointing)
{
    doc::StyleSheet sheet = doc::empty_style_sheet();
    doc::Style paragraph;
    paragraph.id = "Plain";
    paragraph.name = "Plain";
    doc::upsert_style(sheet, paragraph);
    // Other is the id of one table style and the name of the next, and Plain is a paragraph style
    // as well as the name of Other, so both lookups below have two candidates.
    doc::upsert_style(sheet, table_style("Other", "Plain"));
    doc::upsert_style(sheet, table_style("Grid2", "Other"));
    EXPECT_EQ(table_style_by_ref(sheet, "Other"), "Other");  // the id wins over another style's name
    EXPECT_EQ(table_style_by_ref(sheet, "plain"), "Other");  // a paragraph style is never taken
    EXPECT_FALSE(table_style_by_ref(sheet, "Nothing"));

    // An outer table whose cell holds a table using the style, beside a table that does not.
    doc::Table inner = make_table({{"i"}});
    inner.props.style = doc::OptStr("Grid2");
    doc::Table outer = make_table({{"o"}});
    outer.props.style = doc::OptStr("Keep");
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    doc::BlockList blocks = {doc::share_block(doc::Block(std::move(outer))),
                             doc::share_block(doc::Block(make_table({{"s"}})))};
    // Copying the list shares its blocks, so it acts like an undo snapshot that the change mustn't
    // touch.
    const doc::BlockList undo_copy = blocks;
    EXPECT_EQ(replace_table_style_refs(blocks, "Grid2", std::string("Other"), 0), 1U);
    // Replacing the style of the nested table detaches the block around it, though the outer
    // table's own style, Keep, isn't the one replaced. The block without a match stays shared.
    EXPECT_FALSE(blocks[0].shares_with(undo_copy[0]));
    EXPECT_TRUE(blocks[1].shares_with(undo_copy[1]));
    const auto& moved = *blocks[0]->table()->rows[0].cells[0].blocks[1]->table();
    EXPECT_EQ(std::string_view(*moved.props.style), "Other");
    EXPECT_EQ(std::string_view(*undo_copy[0]->table()->rows[0].cells[0].blocks[1]->table()->props.style), "Grid2");

    // Below 32 levels a table is judged by its own style only.
    doc::Table deep = make_table({{"d"}});
    deep.props.style = doc::OptStr("Grid2");
    // Every pass wraps the table in a new one, which leaves the Grid2 table 33 levels down, past
    // where the search stops.
    for (int level = 0; level < 33; ++level) {
        doc::Table wrap = make_table({{""}});
        wrap.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(deep))));
        deep = std::move(wrap);
    }
    EXPECT_FALSE(table_uses_style(deep, "Grid2", 0));
}

TEST(TableStyles, ApplyingAStyleByNameOrId)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    doc::upsert_style(session.document.styles.make_mut(), table_style("Fancy1", "Fancy"));
    // The name matches in any case, and the table stores the id.
    ASSERT_TRUE(execute(session, "table.style", obj({{"style", "fancy"}})));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "Fancy1");
    EXPECT_EQ(execute(session, "table.style", obj({{"style", "Normal"}})).error().message(),
              "bad parameters: no table style `Normal`");
}

TEST(TableCommands, OutsideATableOnlyInsertionRuns)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    for (const auto& spec : table_commands()) {
        SCOPED_TRACE(std::string(spec.id));
        // Commands with another availability check are passed over and not run here.
        if (spec.availability == need_table_at_caret) {
            auto refused = execute(session, spec.id, obj({}));
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().message(), "not available: " + std::string(spec.id) + ": the cursor isn't in a table");
        }
    }
    // Counts the commands that leave the document alone; adding one of that kind means raising the
    // 4.
    std::size_t selecting = 0;
    for (const auto& spec : table_commands())
        selecting += spec.changes_document ? 0 : 1;
    EXPECT_EQ(selecting, 4U);
}

TEST(TableAccess, GridSpanComputations)
{
    doc::Table table = make_table({{"a", "b", "c"}, {"d", "e"}});
    table.rows[0].cells[1].props.span = 2;
    table.rows[1].cells[0].props.span = 2;
    table.rows[1].cells[1].props.span = 2;
    // Row 0 starts its cells at grid columns 0, 1 and 3, row 1 at 0 and 2. Of the two cells asked
    // for, the leftmost start is 2, and both end at 4: 3 + 1 and 2 + 2.
    EXPECT_EQ(cells_grid_start(table, {{0, 2}, {1, 1}}, 99), 2U);
    EXPECT_EQ(cells_grid_end(table, table, {{0, 2}, {1, 1}}, 0), 4U);
    EXPECT_EQ(cells_grid_start(table, {{1, 0}}, 99), 0U);
    table.rows[0].cells[0].props.span = 200;
    // The end is capped at 63, the column limit, however wide the span says the cell is.
    EXPECT_EQ(cells_grid_end(table, table, {{0, 0}}, 0), 63U);
    // The result is sorted, and the repeated 3 appears once.
    EXPECT_EQ(prefixed_paths({3, 1, 3}, {7}), (std::vector<doc::BlockPath>{{1, 7}, {3, 7}}));
}

}
}
