/*
 * Checks that rename_style_references replaces or removes a style name wherever a block refers to
 * it, copies only what it changes, and stops at a fixed table depth. Styled paragraphs, alone or
 * in nested tables, are edited and then read back. A short test of pos_after_object closes the
 * file.
 */
#include "lists_range_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_range_fixtures;

TEST(RenameStyleReferences, RenamesAllThreeReferences)
{
    Block block(styled_paragraph("Old", "Old", {"Old", "Other", "Old"}));
    const std::uint64_t stamp = block.paragraph()->stamp();
    // The paragraph holds four matching references, on itself, its mark and two runs, yet the
    // result is 1, so references are not counted singly.
    EXPECT_EQ(rename_style_references(block, "Old", "New", 0), 1u);
    const Paragraph& p = *block.paragraph();
    EXPECT_EQ(p.props().style, "New");
    EXPECT_EQ(p.mark().style, "New");
    ASSERT_EQ(p.runs().size(), 3u);
    EXPECT_EQ(p.runs()[0].props->style, "New");
    EXPECT_EQ(p.runs()[1].props->style, "Other");
    EXPECT_NE(p.stamp(), stamp);

    const std::uint64_t after = p.stamp();
    // A name that is not found must leave the stamp as it was; the rename above had to change it.
    EXPECT_EQ(rename_style_references(block, "Missing", "New", 0), 0u);
    EXPECT_EQ(block.paragraph()->stamp(), after);
}

TEST(RenameStyleReferences, RemovingAStyleMergesTheRunsItSeparated)
{
    // Two runs of one character differ only by the style. Once it is removed their properties are
    // equal, so they must join into one run of length 2.
    Block block(styled_paragraph(nullptr, nullptr, {nullptr, "Gone"}));
    EXPECT_EQ(rename_style_references(block, "Gone", std::nullopt, 0), 1u);
    ASSERT_EQ(block.paragraph()->runs().size(), 1u);
    EXPECT_EQ(block.paragraph()->runs()[0].len, 2u);
    EXPECT_FALSE(block.paragraph()->runs()[0].props->style);
}

TEST(RenameStyleReferences, CopiesOnlyTheTablesThatHoldTheStyle)
{
    // Cell 0 holds a plain paragraph, cell 1 a nested table whose run uses the style.
    SharedBlock plain = share_block(Block(text_paragraph("plain")));
    // The run sits two tables below the outer one, so every block on the way down must be copied
    // before it can change.
    SharedBlock nested = share_block(nested_tables(2, styled_paragraph(nullptr, nullptr, {"Old"})));
    Table outer;
    outer.grid = {72, 72};
    Row row;
    Cell a;
    a.blocks = {plain};
    Cell b;
    b.blocks = {nested};
    row.cells = {a, b};
    outer.rows = {row};
    SharedBlock untouched = share_block(Block(text_paragraph("elsewhere")));
    const BlockList document = {share_block(Block(outer)), untouched};
    // Copying the list shares its blocks, so make_block_mut has to separate edited[0] from the
    // kept list before the rename writes to it.
    BlockList edited = document;  // what an undo step keeps is `document`

    EXPECT_EQ(rename_style_references(make_block_mut(edited[0]), "Old", "New", 0), 1u);
    EXPECT_TRUE(edited[1].shares_with(untouched));
    EXPECT_FALSE(edited[0].shares_with(document[0]));
    const Table& copy = *edited[0]->table();
    EXPECT_TRUE(copy.rows[0].cells[0].blocks[0].shares_with(plain));
    EXPECT_FALSE(copy.rows[0].cells[1].blocks[0].shares_with(nested));

    // The kept copy still sees the old style, the edited one the new.
    EXPECT_TRUE(block_uses_style(*document[0], "Old", 0));
    EXPECT_FALSE(block_uses_style(*edited[0], "Old", 0));
    EXPECT_TRUE(block_uses_style(*edited[0], "New", 0));
}

TEST(RenameStyleReferences, LeavesTablesBelowLevelSixteenAlone)
{
    struct Case {
        std::size_t levels;
        std::size_t expected;
    };
    // Cases on both sides of the limit: a paragraph inside 16 tables is still renamed, and one
    // inside 17 is not. block_uses_style has the same limit.
    for (const Case c : {Case{1, 1}, Case{16, 1}, Case{17, 0}, Case{20, 0}}) {
        SCOPED_TRACE(c.levels);
        Block block = nested_tables(c.levels, styled_paragraph("Old", nullptr, {}));
        EXPECT_EQ(rename_style_references(block, "Old", "New", 0), c.expected);
    }
}

TEST(PosAfterObject, StepsOverTheObjectCharacter)
{
    const Pos at{StoryRef::part(4), {2, 1, 0, 3}, 6};
    const Pos after = pos_after_object(at);
    EXPECT_EQ(after.story, at.story);
    EXPECT_EQ(after.path, at.path);
    // The offset grows from 6 to 9 because the object character takes three bytes in UTF-8.
    EXPECT_EQ(after.off, 9u);
}

}
}
