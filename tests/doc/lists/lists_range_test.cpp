/*
 * Checks the read-only helpers over positions and blocks. ordered_range sorts two positions by
 * story, then path, then offset. for_each_paragraph walks nested cells without a depth limit,
 * whereas block_uses_style stops searching below 16 tables.
 */
#include "lists_range_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_range_fixtures;

TEST(OrderedRange, PutsPositionsInDocumentOrder)
{
    // A large path and offset in the body, which must still sort before the very start of a part
    // because the story is compared first.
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
    // Each case isolates one step of the comparison. In "a prefix first" the path {3} comes before
    // {3, 0, 0, 0} although its offset of 7 is larger than 0, so offsets count only when the paths
    // are equal.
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
        // The end must be the position that is not the start; this works because a and b differ in
        // each case.
        EXPECT_EQ(range.end, c.start == c.a ? c.b : c.a);
    }
}

TEST(OrderedRange, EqualPositionsKeepTheFirstAsStart)
{
    // The id of a body reference plays no part in order or equality, so it tells the two apart.
    const Pos a{StoryRef{StoryRef::Kind::Body, 1}, {1}, 4};
    const Pos b{StoryRef{StoryRef::Kind::Body, 2}, {1}, 4};
    const OrderedRange range = ordered_range(a, b);
    // The ids come back in argument order, so two equal positions are not swapped.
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
    // The left cell holds "a" followed by the table with "b" and "c". The walk must finish that
    // nested table before it reaches "d" in the next cell and "e" in the next row.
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
    // Joining the texts into one string checks the order and the number of visits together.
    for_each_paragraph(Block(outer), [&](const Paragraph& p) { seen += p.text(); });
    EXPECT_EQ(seen, "abcde");

    seen.clear();
    for_each_paragraph(Block(text_paragraph("z")), [&](const Paragraph& p) { seen += p.text(); });
    EXPECT_EQ(seen, "z");

    // No depth limit.
    std::size_t count = 0;
    // 300 tables lie far beyond the 16 that the style search covers, and the single innermost
    // paragraph must be visited exactly once.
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
    // A reference in any one of the three places is enough. Names must match whole and by case, so
    // "QuoteChar" and "quote" do not count as "Quote".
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

}
}
