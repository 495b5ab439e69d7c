#include "doc/range.h"

#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

Paragraph text_paragraph(std::string_view text) { return paragraph_from_text(text, CharProps{}); }

// A one-cell table holding `inner` blocks.
Table table_around(BlockList inner)
{
    Table table;
    table.grid = {72};
    Row row;
    Cell cell;
    cell.blocks = std::move(inner);
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return table;
}

// `levels` tables, one inside the other, with a paragraph of `innermost` in the deepest cell.
Block nested_tables(std::size_t levels, Paragraph innermost)
{
    Block block(std::move(innermost));
    for (std::size_t i = 0; i < levels; ++i)
        block = Block(table_around({share_block(std::move(block))}));
    return block;
}

Paragraph styled_paragraph(const char* para_style, const char* mark_style, std::vector<const char*> run_styles)
{
    Paragraph paragraph = text_paragraph(std::string(run_styles.size(), 'x'));
    {
        ParagraphEdit edit = paragraph.edit();
        if (para_style)
            edit.props().style = OptStr(para_style);
        if (mark_style)
            edit.mark().style = OptStr(mark_style);
        edit.runs().clear();
        for (const char* style : run_styles) {
            Run run{1, CharProps{}};
            if (style)
                run.props.make_mut().style = OptStr(style);
            edit.runs().push_back(run);
        }
    }
    return paragraph;
}

TEST(OrderedRange, PutsPositionsInDocumentOrder)
{
    const Pos body_late{StoryRef::body(), {9, 0, 0, 4}, 500};
    const Pos header{StoryRef::part(1), {0}, 0};
    const Pos header_later{StoryRef::part(2), {0}, 0};
    const Pos table{StoryRef::body(), {3}, 7};
    const Pos in_table{StoryRef::body(), {3, 0, 0, 0}, 0};
    const Pos early{StoryRef::body(), {3, 0, 0, 0}, 2};

    struct Case {
        const char* name;
        Pos a;
        Pos b;
        Pos start;
    };
    const Case cases[] = {
        {"a part orders after the body", header, body_late, body_late},
        {"parts by id", header_later, header, header},
        {"a prefix first", in_table, table, table},
        {"offsets last", early, in_table, in_table},
        {"already in order", table, in_table, table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderedRange range = ordered_range(c.a, c.b);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.start == c.a ? c.b : c.a);
    }
}

TEST(OrderedRange, EqualPositionsKeepTheFirstAsStart)
{
    // The id of a body reference plays no part in order or equality, so it tells the two apart.
    const Pos a{StoryRef{StoryRef::Kind::Body, 1}, {1}, 4};
    const Pos b{StoryRef{StoryRef::Kind::Body, 2}, {1}, 4};
    const OrderedRange range = ordered_range(a, b);
    EXPECT_EQ(range.start.story.id, 1u);
    EXPECT_EQ(range.end.story.id, 2u);
}

TEST(ForEachParagraph, VisitsCellsInReadingOrderAtAnyDepth)
{
    Table inner = table_around({share_block(Block(text_paragraph("b"))), share_block(Block(text_paragraph("c")))});
    Table outer;
    outer.grid = {72, 72};
    Row first;
    Cell left;
    left.blocks = {share_block(Block(text_paragraph("a"))), share_block(Block(inner))};
    Cell right;
    right.blocks = {share_block(Block(text_paragraph("d")))};
    first.cells = {left, right};
    Row second;
    Cell below;
    below.blocks = {share_block(Block(text_paragraph("e")))};
    second.cells = {below};
    outer.rows = {first, second};

    std::string seen;
    for_each_paragraph(Block(outer), [&](const Paragraph& p) { seen += p.text(); });
    EXPECT_EQ(seen, "abcde");

    seen.clear();
    for_each_paragraph(Block(text_paragraph("z")), [&](const Paragraph& p) { seen += p.text(); });
    EXPECT_EQ(seen, "z");

    // No depth limit.
    std::size_t count = 0;
    for_each_paragraph(nested_tables(300, text_paragraph("deep")), [&](const Paragraph&) { ++count; });
    EXPECT_EQ(count, 1u);
}

TEST(BlockUsesStyle, FindsEveryKindOfReference)
{
    struct Case {
        const char* name;
        Block block;
        bool expected;
    };
    const Case cases[] = {
        {"paragraph style", Block(styled_paragraph("Quote", nullptr, {})), true},
        {"mark style", Block(styled_paragraph(nullptr, "Quote", {})), true},
        {"run style", Block(styled_paragraph(nullptr, nullptr, {nullptr, "Quote"})), true},
        {"other styles", Block(styled_paragraph("Normal", "Strong", {"QuoteChar"})), false},
        {"case matters", Block(styled_paragraph("quote", nullptr, {})), false},
        {"inside a table", nested_tables(1, styled_paragraph(nullptr, nullptr, {"Quote"})), true},
        {"at the deepest level searched", nested_tables(16, styled_paragraph("Quote", nullptr, {})), true},
        {"below level 16", nested_tables(17, styled_paragraph("Quote", nullptr, {})), false},
        {"twenty levels down", nested_tables(20, styled_paragraph("Quote", nullptr, {})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_uses_style(c.block, "Quote", 0), c.expected);
    }
}

TEST(RenameStyleReferences, RenamesAllThreeReferences)
{
    Block block(styled_paragraph("Old", "Old", {"Old", "Other", "Old"}));
    const std::uint64_t stamp = block.paragraph()->stamp();
    EXPECT_EQ(rename_style_references(block, "Old", "New", 0), 1u);
    const Paragraph& p = *block.paragraph();
    EXPECT_EQ(p.props().style, "New");
    EXPECT_EQ(p.mark().style, "New");
    ASSERT_EQ(p.runs().size(), 3u);
    EXPECT_EQ(p.runs()[0].props->style, "New");
    EXPECT_EQ(p.runs()[1].props->style, "Other");
    EXPECT_NE(p.stamp(), stamp);

    const std::uint64_t after = p.stamp();
    EXPECT_EQ(rename_style_references(block, "Missing", "New", 0), 0u);
    EXPECT_EQ(block.paragraph()->stamp(), after);
}

TEST(RenameStyleReferences, RemovingAStyleMergesTheRunsItSeparated)
{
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
    EXPECT_EQ(after.off, 9u);
}

}
}
