#include "doc/edit/range_edit.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {
namespace {

using namespace calvera::doc_test;

const std::string kObj = "\xEF\xBF\xBC";

Pos at(BlockPath path, std::uint64_t off) { return Pos{StoryRef::body(), std::move(path), off}; }

TEST(DeleteRange, EqualPositionsChangeNothing)
{
    Document doc = doc_of({marked("abc")});
    const Document before = doc;
    EXPECT_EQ(*delete_range(doc, at({0}, 1), at({0}, 1)), at({0}, 1));
    EXPECT_EQ(*delete_range(doc, at({9}, 4), at({9}, 4)), at({9}, 4));
    EXPECT_EQ(doc, before);
}

TEST(DeleteRange, RefusesBadEndsWithoutChanges)
{
    Document doc = doc_of({marked("Hello"), marked("ab")});
    const Document before = doc;
    struct Case {
        Pos a;
        Pos b;
        ModelError error;
    };
    const std::vector<Case> cases{
        {at({0}, 1), Pos{StoryRef::part(1), {0}, 0}, ModelError::message_only("range spans stories")},
        {at({0}, 1), at({0}, 9), ModelError::not_char_boundary(9)},
        {at({0}, 1), at({5}, 0), ModelError::no_paragraph("5")},
        {at({3, 0, 0, 0}, 0), at({5}, 0), ModelError::no_paragraph("3/0/0/0")},
        {at({0}, 7), at({1}, 0), ModelError::not_char_boundary(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message());
        const auto result = delete_range(doc, c.a, c.b);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(doc, before);
    }
}

TEST(DeleteRange, RefusesOffsetInsideCharacter)
{
    Document doc = doc_of({marked("x"), marked("a")});
    MUST(insert_text_in_paragraph(*doc.body[0].make_mut().paragraph(), 1, "\xC3\xB1", CharProps{}));
    const auto result = delete_range(doc, at({0}, 2), at({1}, 0));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelError::not_char_boundary(2));
}

TEST(DeleteRange, JoinsTwoParagraphsInEitherOrder)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Paragraph first = marked("Hello");
        first.edit().props().style = OptStr("Heading1");
        Document doc = doc_of({std::move(first), marked("World"), marked("after")});
        const Pos a = at({0}, 3);
        const Pos b = at({1}, 2);
        const auto result = reversed ? delete_range(doc, b, a) : delete_range(doc, a, b);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, a);
        ASSERT_EQ(doc.body.size(), 2u);
        EXPECT_EQ(text_at(doc, {0}), "Helrld");
        EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->props().style, OptStr("Heading1"));
        EXPECT_EQ(text_at(doc, {1}), "after");
    }
}

TEST(DeleteRange, JoinedParagraphTakesTheTailSection)
{
    struct Case {
        bool head_section;
        bool tail_section;
        std::optional<std::uint32_t> expected_cols;
    };
    for (const Case c : {Case{true, false, 2}, Case{true, true, 3}, Case{false, false, std::nullopt}}) {
        SCOPED_TRACE(c.head_section * 2 + c.tail_section);
        Paragraph head = marked("ab");
        Paragraph tail = marked("cd");
        SectionProps two;
        two.columns.count = 2;
        SectionProps three;
        three.columns.count = 3;
        if (c.head_section)
            head.edit().section() = two;
        if (c.tail_section)
            tail.edit().section() = three;
        Document doc = doc_of({std::move(head), std::move(tail)});
        ASSERT_TRUE(delete_range(doc, at({0}, 1), at({1}, 1)).has_value());
        const SectionProps* section = paragraph_at(doc, StoryRef::body(), {0})->section();
        EXPECT_EQ(section ? std::optional(section->columns.count) : std::nullopt, c.expected_cols);
    }
}

TEST(DeleteRange, KeepsTheEndMarkerOfACutControl)
{
    Document doc = doc_of({marked("a[bc]d"), marked("ef")});
    // From inside the control to the next paragraph: the end marker moves to the join.
    ASSERT_TRUE(delete_range(doc, at({0}, 5), at({1}, 1)).has_value());
    EXPECT_EQ(text_at(doc, {0}), "a" + kObj + "b" + kObj + "f");
    EXPECT_EQ(content_controls_in_story(doc, StoryRef::body()).size(), 1u);
}

TEST(DeleteRange, CarriesKeptMarkersOfRemovedParagraphs)
{
    Document doc = doc_of({marked("x[a"), marked("b]c"), marked("yz")});
    ASSERT_TRUE(delete_range(doc, at({0}, 4), at({2}, 1)).has_value());
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(text_at(doc, {0}), "x" + kObj + kObj + "z");
    EXPECT_EQ(content_controls_in_story(doc, StoryRef::body()).size(), 1u);
}

TEST(DeleteRange, RemovesAWholeControlAndOtherObjects)
{
    Document doc = doc_of({marked("a[*b]c")});
    ASSERT_TRUE(delete_range(doc, at({0}, 1), at({0}, 11)).has_value());
    EXPECT_EQ(text_at(doc, {0}), "ac");
    EXPECT_TRUE(paragraph_at(doc, StoryRef::body(), {0})->objects().empty());
}

TEST(DeleteRange, KeepsAMarkerPairedWithATable)
{
    Table table = grid_of({{"t"}});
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
    EXPECT_TRUE(doc.body[1].shares_with(copy.body[2]));
}

}
}
