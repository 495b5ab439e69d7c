/*
 * Checks who may edit a region, where the regions of a document lie and which edits count as
 * staying inside them. Positions are byte offsets in which each marker takes kMarker bytes, so
 * expected offsets add that for each marker standing before them. The tests on edits change a copy
 * and compare it with the original, since the check is given just the two states and a user's
 * name.
 */
#include "engine/protection.h"

#include "protection_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace protection_fixtures;

constexpr std::size_t kMarker = 3;  // U+FFFC in UTF-8

TEST(Protection, RegionsOpenToEveryoneOrTheNamedUser)
{
    struct Case {
        std::string_view group;
        std::string_view editor;
        std::string_view author;
        bool expected;
    };
    // The group is compared without regard to case. The author is also trimmed, so "  AMIRA "
    // matches the editor "amira", while the blank in the editor " amira" counts and keeps "amira"
    // out. An empty editor doesn't match an empty author.
    const Case cases[] = {
        {"everyone", "", "Anyone", true},
        {"EveryOne", "", "Anyone", true},
        {"editors", "", "Anyone", false},
        {"", "amira", "  AMIRA ", true},
        {"", " amira", "amira", false},  // the editor is taken as written
        {"", "amira", "amir", false},
        {"", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + std::string(c.editor) + "/" + std::string(c.author));
        const PermissionRange range{std::string(c.group), std::string(c.editor), {}, {}, 1};
        EXPECT_EQ(user_may_edit(range, c.author), c.expected);
    }
}

TEST(Protection, RangesFollowTheirMarkers)
{
    auto document = doc::document_from_plain_text("abcdef\nxyz");
    // An end with no start, a range that closes, and one that never does.
    put_object(document, doc::body_pos(1, 1), Object{Object::PermStart{9, "", "sam"}});
    // In the first paragraph the markers go in from right to left, so that the offsets 4, 2 and 0
    // still count plain letters.
    put_object(document, doc::body_pos(0, 4), Object{Object::PermEnd{2}});
    put_object(document, doc::body_pos(0, 2), Object{Object::PermStart{2, "everyone", ""}});
    put_object(document, doc::body_pos(0, 0), Object{Object::PermEnd{5}});

    const auto ranges = permission_ranges(document);
    // The first paragraph now holds an end marker, "ab", a start marker, "cd" and an end marker.
    // The range therefore runs from 3 + 2 + 3 = 8, just after its start marker, to 3 + 4 + 3 = 10,
    // just before its end marker. The range that never closes is empty and ends where it starts,
    // and the end marker 5 gives no range.
    const std::vector<PermissionRange> expected = {
        {"everyone", "", doc::body_pos(0, kMarker + 2 + kMarker), doc::body_pos(0, kMarker + 4 + kMarker), 2},
        {"", "sam", doc::body_pos(1, 1 + kMarker), doc::body_pos(1, 1 + kMarker), 9},
    };
    EXPECT_EQ(ranges, expected);
}

TEST(Protection, RegionCheckComparesOnlyLockedContent)
{
    const auto before = with_region("everyone", "");
    struct Case {
        std::string_view label;
        doc::Pos at;
        std::string_view text;
        bool within;
    };
    // The region's text begins at offset 5, after "ab" and the three bytes of the start marker; 6
    // is between "c" and "d".
    const Case cases[] = {
        {"inside the region", doc::body_pos(0, 6), "Z", true},
        {"at the region's start", doc::body_pos(0, 5), "Z", true},
        {"before the region", doc::body_pos(0, 1), "Z", false},
        {"in the locked paragraph", doc::body_pos(1, 2), "Z", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto after = before;
        ASSERT_TRUE(doc::insert_text_at(after, c.at, c.text, {}).has_value());
        EXPECT_EQ(edits_within_editable_regions(before, after, "someone"), c.within);
    }
    // A region open to another user leaves everything locked.
    const auto others = with_region("", "sam");
    auto after = others;
    ASSERT_TRUE(doc::insert_text_at(after, doc::body_pos(0, 6), "Z", {}).has_value());
    EXPECT_FALSE(edits_within_editable_regions(others, after, "someone"));
    EXPECT_TRUE(edits_within_editable_regions(others, after, " SAM"));
}

TEST(Protection, ParagraphMarksInsideARegionMayChange)
{
    // The region runs from the first paragraph into the second, so the first paragraph's mark is
    // inside it; the second paragraph's mark is locked.
    auto before = doc::document_from_plain_text("abcd\nefgh\nijkl");
    put_object(before, doc::body_pos(1, 2), Object{Object::PermEnd{1}});
    put_object(before, doc::body_pos(0, 2), Object{Object::PermStart{1, "everyone", ""}});

    // Offset kMarker + 3 is 6, between "c" and "d", so the new paragraph mark lands inside the
    // region.
    auto split = before;
    ASSERT_TRUE(doc::split_paragraph_at(split, doc::body_pos(0, kMarker + 3)).has_value());
    EXPECT_TRUE(edits_within_editable_regions(before, split, "someone"));

    // The second paragraph is four letters and the end marker long, so kMarker + 4 is its end and
    // the deletion takes nothing but the mark.
    auto joined = before;
    // Deleting the locked mark of the second paragraph joins the third to it.
    ASSERT_TRUE(doc::delete_range(joined, doc::body_pos(1, kMarker + 4), doc::body_pos(2, 0)).has_value());
    EXPECT_FALSE(edits_within_editable_regions(before, joined, "someone"));
}

}
}
