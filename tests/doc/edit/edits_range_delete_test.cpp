/*
 * Deletes across a paragraph boundary and checks the single paragraph that results. The head keeps
 * its style and takes the rest of the tail, while the section comes from the tail if it has one.
 * The order in which the two ends are given makes no difference, and the result is the earlier
 * position.
 */
#include "edits_range_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_range_fixtures;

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
        // "Hel" is left before offset 3 and "rld" after offset 2, and the paragraph that followed
        // moves up to block 1.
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
    // The head's section has two columns and the tail's has three. The tail's wins when both
    // exist, the head's stays when the tail has none, and without either the joined paragraph has
    // no section.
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
    // The start marker fills bytes 1 to 3 and the end marker bytes 6 to 8, so offset 5 lies
    // between "b" and "c". Dropping the end marker with "c" and "d" would leave the control open.
    Document doc = doc_of({marked("a[bc]d"), marked("ef")});
    // From inside the control to the next paragraph: the end marker moves to the join.
    ASSERT_TRUE(delete_range(doc, at({0}, 5), at({1}, 1)).has_value());
    EXPECT_EQ(text_at(doc, {0}), "a" + kObj + "b" + kObj + "f");
    EXPECT_EQ(content_controls_in_story(doc, StoryRef::body()).size(), 1u);
}

}
}
