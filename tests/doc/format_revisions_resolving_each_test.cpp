/*
 * Checks what accepting or rejecting a tracked formatting change does to runs, paragraphs,
 * sections, table rows and nested block lists. Accepting drops the record and keeps the current
 * look; rejecting brings the recorded look back. Fields that are not formatting, such as links,
 * header references and revision marks, must survive a rejection even though the old record holds
 * other values. The block walk must also stop at a fixed table depth and leave lists that share
 * its blocks untouched.
 */
#include "doc/format_revisions.h"
#include "doc/model_fields.h"

#include "format_revisions_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace format_revisions_fixtures;

TEST(FormatRevisions, ResolvingEachRecordKind)
{
    CharProps run = with_change(bold(), 0, CharProps{.italic = true});
    // The link and insertion index are set after the record was made, so the old properties lack
    // them. Rejecting must swap bold for italic yet keep both.
    run.link = OptStr("#here");
    run.ins = 3;
    CharProps accepted = run;
    resolve_char_props_change(accepted, true);
    EXPECT_EQ(accepted.bold, std::optional(true));
    EXPECT_FALSE(accepted.fmtChange);
    resolve_char_props_change(run, false);
    EXPECT_EQ(run, (CharProps{.italic = true, .link = OptStr("#here"), .ins = 3}));

    ParaProps para;
    // A numbering change is a record of its own, and accepting it has to leave nothing behind.
    para.numChange = NumChange{0, "a)"};
    resolve_para_props_change(para, true);
    EXPECT_EQ(para, ParaProps{});

    SectionProps section;
    section.pageW = 800;
    section.headers.primary = 5;
    SectionProps old_section;
    old_section.pageW = 500;
    old_section.headers.primary = 9;
    section.fmtChange = PropChange<SectionProps>{0, old_section};
    // The page width returns to 500, but the header reference stays 5 rather than going back to 9,
    // because it names content and not a look.
    resolve_section_props_change(section, false);
    EXPECT_EQ(section.pageW, 500);
    EXPECT_EQ(section.headers.primary, std::optional<std::uint32_t>(5));
    EXPECT_FALSE(section.fmtChange);
}

// Tables nested `levels` deep, the innermost with a tracked height change on its row.
BlockList nested_tables(std::size_t levels)
{
    RowProps old_row;
    old_row.height = 10;
    Table table;
    table.rows.resize(1);
    table.rows[0].props.height = 20;
    table.rows[0].props.fmtChange = PropChange<RowProps>{0, old_row};
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks.push_back(share_block(Block(paragraph_from_text("x", {}))));
    BlockList blocks{share_block(Block(std::move(table)))};
    // Starts at 1 because the innermost table already counts as a level: 17 levels mean 16
    // wrappers.
    for (std::size_t i = 1; i < levels; ++i) {
        Table outer;
        outer.rows.resize(1);
        outer.rows[0].cells.resize(1);
        outer.rows[0].cells[0].blocks = std::move(blocks);
        blocks = BlockList{share_block(Block(std::move(outer)))};
    }
    return blocks;
}

// Follows the first cell of the first row until its first block is no table, so every level must
// have one. The result points into the given blocks, which must outlive it.
const Row& innermost_row(const BlockList& blocks)
{
    const Table* table = blocks[0]->table();
    while (table->rows[0].cells[0].blocks[0]->is_table())
        table = table->rows[0].cells[0].blocks[0]->table();
    return table->rows[0];
}

TEST(FormatRevisions, RowMarksAreNoFormatting)
{
    // Rejecting a row's formatting change gives the old properties back but keeps the row's own
    // insertion and deletion marks.
    Row row;
    row.props.height = 20;
    row.props.ins = 3;
    row.props.del = 4;
    RowProps old_row;
    old_row.height = 10;
    row.props.fmtChange = PropChange<RowProps>{0, old_row};
    resolve_row_props_change(row, false);
    EXPECT_EQ(row.props.height, std::optional(10.0f));
    EXPECT_EQ(row.props.ins, std::optional<std::uint32_t>(3));
    EXPECT_EQ(row.props.del, std::optional<std::uint32_t>(4));
    EXPECT_FALSE(row.props.fmtChange);

    // The resolution of the marks themselves, row by row.
    struct Case {
        bool ins;
        bool del;
        bool accept;
        bool goes;
    };
    // A row goes when its deletion is accepted or its insertion rejected. With both marks one of
    // the two holds either way, so the row goes in both cases.
    const Case cases[] = {
        {true, false, true, false}, {true, false, false, true}, {false, true, true, true},
        {false, true, false, false}, {true, true, true, true},  {true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ins << c.del << c.accept);
        Table table;
        // The second row has no marks, so once the first is removed, index 0 still exists and the
        // check for leftover marks holds for either outcome.
        table.rows.resize(2);
        // Revision 0 is a valid index, so a mark is judged by being set and not by its value.
        if (c.ins)
            table.rows[0].props.ins = 0;
        if (c.del)
            table.rows[0].props.del = 1;
        EXPECT_EQ(resolve_row_revision(table, 0, c.accept), c.goes);
        EXPECT_EQ(table.rows.size(), c.goes ? 1U : 2U);
        EXPECT_FALSE(table.rows[0].props.ins || table.rows[0].props.del);
    }
}

TEST(FormatRevisions, BlockWalkStopsBelowSeventeenTables)
{
    // 17 and 18 sit on either side of the depth limit, counting from depth 0 at the outer list.
    // Beyond it the record and the height of 20 stay.
    for (const auto& [levels, resolved] : {std::pair{17U, true}, std::pair{18U, false}}) {
        SCOPED_TRACE(levels);
        BlockList blocks = nested_tables(levels);
        // Copying the list shares its blocks, so the walk has to copy what it changes, down to the
        // innermost row.
        const BlockList shared = blocks;
        resolve_block_prop_changes(blocks, false, 0);
        EXPECT_EQ(innermost_row(blocks).props.fmtChange.has_value(), !resolved);
        EXPECT_EQ(innermost_row(blocks).props.height, std::optional(resolved ? 10.0f : 20.0f));
        // The list shared with an undo step keeps its records.
        EXPECT_TRUE(innermost_row(shared).props.fmtChange);
    }
}

}
}
