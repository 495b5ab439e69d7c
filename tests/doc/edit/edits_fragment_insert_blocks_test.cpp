/*
 * Inserting a fragment at offset 2 of "Hello" cuts it into "He" and "llo", and these tests check
 * where both halves end up. A paragraph at either edge of the fragment joins the half beside it,
 * while a table stays a block of its own. The returned position marks where the inserted content
 * ends and the tail begins.
 */
#include "edits_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fragment_fixtures;

TEST(InsertBlocks, TwoParagraphsSplitTheTarget)
{
    Document doc = doc_of({styled("Hello", "Quote")});
    Fragment fragment;
    fragment.blocks.emplace_back(styled("x", "Heading1"));
    fragment.blocks.emplace_back(styled("y", "Heading2"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(1, 1));
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(text_at(doc, {0}), "Hex");
    // The first half keeps the target's own style although "x" came in as Heading1, while the tail
    // takes the style of "y", the paragraph it joins.
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->props().style, OptStr("Quote"));
    EXPECT_EQ(text_at(doc, {1}), "yllo");
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {1})->props().style, OptStr("Heading2"));
}

TEST(InsertBlocks, OneTableStandsBetweenTheHalves)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(one_cell("t"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(2, 0));
    ASSERT_EQ(doc.body.size(), 3u);
    EXPECT_EQ(text_at(doc, {0}), "He");
    EXPECT_TRUE(doc.body[1]->is_table());
    EXPECT_EQ(text_at(doc, {2}), "llo");
}

TEST(InsertBlocks, EndingInATableReturnsTheTail)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(text_paragraph("x"));
    fragment.blocks.emplace_back(text_paragraph("mid"));
    fragment.blocks.emplace_back(one_cell("t"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    // The body is now "Hex", "mid", the table and "llo", so the tail starts at block 3.
    EXPECT_EQ(*result, body_pos(3, 0));
    EXPECT_EQ(text_at(doc, {0}), "Hex");
    EXPECT_EQ(text_at(doc, {1}), "mid");
    EXPECT_EQ(text_at(doc, {3}), "llo");
}

}
}
