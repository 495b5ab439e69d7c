/*
 * Deletes ranges that cut through content controls or tables and checks what must survive. A
 * control marker stays when its partner lies outside the range, even if its own paragraph goes
 * away. Offsets are in bytes, and each bracket in a marked text stands for an object character of
 * three bytes.
 */
#include "edits_range_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_range_fixtures;

TEST(DeleteRange, CarriesKeptMarkersOfRemovedParagraphs)
{
    Document doc = doc_of({marked("x[a"), marked("b]c"), marked("yz")});
    // Offset 4 is just after the start marker of "x[a". The end marker sits in the removed middle
    // paragraph and moves to the join, between "x" and "z".
    ASSERT_TRUE(delete_range(doc, at({0}, 4), at({2}, 1)).has_value());
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(text_at(doc, {0}), "x" + kObj + kObj + "z");
    EXPECT_EQ(content_controls_in_story(doc, StoryRef::body()).size(), 1u);
}

TEST(DeleteRange, RemovesAWholeControlAndOtherObjects)
{
    Document doc = doc_of({marked("a[*b]c")});
    // The range from 1 to 11 holds both markers, so nothing needs keeping and the other object
    // goes too.
    ASSERT_TRUE(delete_range(doc, at({0}, 1), at({0}, 11)).has_value());
    EXPECT_EQ(text_at(doc, {0}), "ac");
    EXPECT_TRUE(paragraph_at(doc, StoryRef::body(), {0})->objects().empty());
}

TEST(DeleteRange, KeepsAMarkerPairedWithATable)
{
    Table table = grid_of({{"t"}});
    // The table closes the control that "[" opens, so deleting bytes 0 to 4 takes only the "a".
    table.controls.close = 1;
    Document doc = doc_of({marked("a[b"), Block(std::move(table)), marked("z")});
    ASSERT_TRUE(delete_range(doc, at({0}, 0), at({0}, 4)).has_value());
    EXPECT_EQ(text_at(doc, {0}), kObj + "b");
}

TEST(DeleteRange, IntoATableCellCutsWithoutJoining)
{
    Document doc = doc_of({marked("head"), Block(grid_of({{"x"}})), marked("mid"),
                           Block(grid_of({{"c1", "c2x"}})), marked("end")});
    ASSERT_TRUE(delete_range(doc, at({0}, 2), at({3, 0, 1, 0}, 2)).has_value());
    ASSERT_EQ(doc.body.size(), 4u);
    EXPECT_EQ(text_at(doc, {0}), "he");
    // The first table goes and "mid" stays as an empty paragraph, which moves the last table from
    // block 3 to block 2. Its cells remain, emptied up to the end of the range.
    EXPECT_EQ(text_at(doc, {1}), "");
    const Table& table = *table_at(doc, StoryRef::body(), {2});
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(text_at(doc, {2, 0, 0, 0}), "");
    EXPECT_EQ(text_at(doc, {2, 0, 1, 0}), "x");
}

TEST(DeleteRange, FromTheStartOfATableRemovesItAndJoins)
{
    Document doc = doc_of({marked("before"), Block(grid_of({{"a", "b"}, {"c", "d"}})), marked("after")});
    const auto result = delete_range(doc, at({1, 0, 0, 0}, 0), at({2}, 2));
    ASSERT_TRUE(result.has_value());
    // The range covers the whole table, so "ter" takes its place at block 1, and "before" stays
    // separate.
    EXPECT_EQ(*result, at({1}, 0));
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(text_at(doc, {0}), "before");
    EXPECT_EQ(text_at(doc, {1}), "ter");
}

TEST(DeleteRange, LeavesOtherCopiesUnchanged)
{
    Document doc = doc_of({marked("one"), marked("two"), marked("three")});
    const Document copy = doc;
    ASSERT_TRUE(delete_range(doc, at({0}, 1), at({1}, 1)).has_value());
    EXPECT_EQ(text_at(copy, {0}), "one");
    EXPECT_EQ(text_at(copy, {1}), "two");
    // The block after the join is still shared with the copy, only at another index.
    EXPECT_TRUE(doc.body[1].shares_with(copy.body[2]));
}

}
}
