// Tracked formatting changes in the model: the rule for one record, the walk over two block lists,
// and accepting or rejecting each kind of property record.

#include "doc/format_revisions.h"

#include "doc/construct.h"
#include "doc/document.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

CharProps bold() { return CharProps{.bold = true}; }
CharProps bold_italic() { return CharProps{.bold = true, .italic = true}; }

CharProps with_change(CharProps props, std::uint32_t rev, CharProps old)
{
    props.fmtChange = PropChange<CharProps>{rev, std::move(old)};
    return props;
}

TEST(FormatRevisions, OneRecordsRule)
{
    // Revision 0 is the current author's, 1 another's.
    const std::vector<Revision> prior = {{RevisionKind::Format, "me", "d0", {}}, {RevisionKind::Format, "you", "d0", {}}};
    struct Case {
        std::string name;
        CharProps before;
        CharProps after;
        bool update;
        std::optional<PropChange<CharProps>> record;
        std::size_t new_revisions;
    };
    const Case cases[] = {
        {"a first change gets a new revision", {}, bold(), true, PropChange<CharProps>{2, {}}, 1},
        {"the same change again in the pass changes nothing", {}, with_change(bold(), 2, {}), false, std::nullopt, 1},
        {"a second change by the same author keeps the first baseline", with_change(bold(), 0, {}),
         with_change(bold_italic(), 0, {}), false, std::nullopt, 0},
        {"back at the baseline the record goes", with_change(bold(), 0, {}), with_change({}, 0, {}), true,
         std::nullopt, 0},
        {"another author's record is the new baseline", with_change(bold(), 1, {}), with_change(bold_italic(), 1, {}),
         true, PropChange<CharProps>{2, bold()}, 1},
        {"a copy that lost its record gets it back", with_change(bold(), 1, {}), bold(), true,
         PropChange<CharProps>{1, {}}, 0},
        {"bookkeeping is not formatting", CharProps{}, CharProps{.ins = 4}, false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Revision> revisions = prior;
        FormatRevisionContext context{"me", "d1", std::nullopt, &prior, &revisions};
        const auto decision = char_props_change_for(context, c.before, c.after);
        EXPECT_EQ(decision.update, c.update);
        EXPECT_EQ(decision.record, c.record);
        EXPECT_EQ(revisions.size(), prior.size() + c.new_revisions);
    }
}

TEST(FormatRevisions, OneRevisionPerAuthorAndSecond)
{
    std::vector<Revision> revisions = {{RevisionKind::Format, "me", "d1", {}}, {RevisionKind::Insert, "me", "d1", {}}};
    FormatRevisionContext first{"me", "d1", std::nullopt, nullptr, &revisions};
    EXPECT_EQ(format_revision_index(first), 0U);
    FormatRevisionContext later{"me", "d2", std::nullopt, nullptr, &revisions};
    EXPECT_EQ(format_revision_index(later), 2U);
    EXPECT_EQ(format_revision_index(later), 2U);
    EXPECT_EQ(revisions.size(), 3U);
}

Paragraph bold_from(const Paragraph& plain, std::uint64_t a, std::uint64_t b)
{
    Paragraph out = plain;
    EXPECT_TRUE(apply_char_props(out, a, b, [](CharProps& c) { c.bold = true; }).has_value());
    return out;
}

TEST(FormatRevisions, WalkComparesOnlyEqualShapes)
{
    const Paragraph plain = paragraph_from_text("alpha beta", {});
    BlockList old_list{share_block(Block(plain)), share_block(Block(plain))};
    BlockList new_list{old_list[0], share_block(Block(bold_from(plain, 6, 10)))};
    std::vector<Revision> revisions;
    FormatRevisionContext context{"me", "d", std::nullopt, &revisions, &revisions};
    record_story_prop_changes(context, old_list, new_list, 0);
    EXPECT_TRUE(new_list[0].shares_with(old_list[0]));
    const auto& runs = new_list[1]->paragraph()->runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_FALSE(runs[0].props->fmtChange);
    ASSERT_TRUE(runs[1].props->fmtChange);
    EXPECT_EQ(runs[1].props->fmtChange->old, CharProps{});

    // A list whose length changed, or a paragraph whose text changed, is left alone.
    BlockList longer{share_block(Block(bold_from(plain, 0, 5))), old_list[1], old_list[1]};
    record_story_prop_changes(context, old_list, longer, 0);
    EXPECT_FALSE(longer[0]->paragraph()->runs()[0].props->fmtChange);
    Paragraph edited = bold_from(paragraph_from_text("alpha beta!", {}), 0, 5);
    BlockList other{old_list[0], share_block(Block(edited))};
    record_story_prop_changes(context, old_list, other, 0);
    EXPECT_FALSE(other[1]->paragraph()->runs()[0].props->fmtChange);

    // Comparing documents records against the old side whatever it carries.
    Paragraph now = bold_from(plain, 0, 5);
    std::vector<Revision> result_revisions;
    record_paragraph_format_changes(plain, now, result_revisions, "cmp", "d");
    ASSERT_EQ(result_revisions.size(), 1U);
    EXPECT_EQ(result_revisions[0].kind, RevisionKind::Format);
    EXPECT_TRUE(now.runs()[0].props->fmtChange);
}

TEST(FormatRevisions, ResolvingEachRecordKind)
{
    CharProps run = with_change(bold(), 0, CharProps{.italic = true});
    run.link = OptStr("#here");
    run.ins = 3;
    CharProps accepted = run;
    resolve_char_props_change(accepted, true);
    EXPECT_EQ(accepted.bold, std::optional(true));
    EXPECT_FALSE(accepted.fmtChange);
    resolve_char_props_change(run, false);
    EXPECT_EQ(run, (CharProps{.italic = true, .link = OptStr("#here"), .ins = 3}));

    ParaProps para;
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
    for (std::size_t i = 1; i < levels; ++i) {
        Table outer;
        outer.rows.resize(1);
        outer.rows[0].cells.resize(1);
        outer.rows[0].cells[0].blocks = std::move(blocks);
        blocks = BlockList{share_block(Block(std::move(outer)))};
    }
    return blocks;
}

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
    const Case cases[] = {
        {true, false, true, false}, {true, false, false, true}, {false, true, true, true},
        {false, true, false, false}, {true, true, true, true},  {true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ins << c.del << c.accept);
        Table table;
        table.rows.resize(2);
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
    for (const auto& [levels, resolved] : {std::pair{17U, true}, std::pair{18U, false}}) {
        SCOPED_TRACE(levels);
        BlockList blocks = nested_tables(levels);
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
