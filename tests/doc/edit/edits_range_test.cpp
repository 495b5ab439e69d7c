/*
 * Covers the ranges that delete nothing: those with equal ends and those it refuses. A refused
 * range returns an error that names the bad end and leaves the document equal to its earlier copy.
 */
#include "edits_range_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_range_fixtures;

TEST(DeleteRange, EqualPositionsChangeNothing)
{
    Document doc = doc_of({marked("abc")});
    const Document before = doc;
    EXPECT_EQ(*delete_range(doc, at({0}, 1), at({0}, 1)), at({0}, 1));
    // Block 9 does not exist, yet the call succeeds, so equal ends return without looking up the
    // paragraph.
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
    // When both paragraphs are missing, the error names the first. Offsets 9 and 7 lie beyond the
    // five bytes of "Hello".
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
    // The inserted character takes bytes 1 and 2 after "x", so offset 2 falls in its middle.
    MUST(insert_text_in_paragraph(*doc.body[0].make_mut().paragraph(), 1, "\xC3\xB1", CharProps{}));
    const auto result = delete_range(doc, at({0}, 2), at({1}, 0));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelError::not_char_boundary(2));
}

}
}
