/*
 * Checks which page, note and bookmark values enter the paragraph layout key, and how keys and
 * exclusions compare. A value should count only for paragraphs that depend on it: leaving out a
 * needed one would reuse a wrong layout, and adding an unneeded one would lay text out again for
 * nothing. Tests key the same paragraph before and after changing the state, so its change stamp
 * stays constant and any difference comes from the state.
 */
#include "layout/paragraph_layout_key.h"

#include "paragraph_layout_key_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_fingerprint.h"
#include "layout/layout_state.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_key_fixtures;

// The paragraph holds no fields or notes, so none of the four values changed below may reach its
// key.
TEST_F(ParagraphLayoutKeyTest, PlainParagraphIgnoresPagesNotesAndBookmarks)
{
    const doc::Paragraph plain = paragraph_with({});
    const ParagraphLayoutKey first = key(plain);
    state.page_fields.page_number = 7;
    state.page_fields.page_count = 12;
    state.bookmark_pages_digest = 99;
    state.note_digest = 1234;
    EXPECT_EQ(key(plain), first);
    EXPECT_EQ(first.change_stamp, plain.stamp());
    EXPECT_FALSE(first.page_fields);
    EXPECT_EQ(first.note_numbers_hash, 0u);

    // Another paragraph of the same text has its own stamp.
    EXPECT_NE(key(paragraph_with({})), first);
}

// The keyword is matched as a whole, after any leading space or equals sign and before any
// switches, so PAGES does not pass for PAGE.
TEST_F(ParagraphLayoutKeyTest, PageFieldsEnterTheKey)
{
    struct Case {
        std::string instruction;
        bool page_dependent;
    };
    const Case cases[] = {
        {"PAGE", true},     {" page \\* roman", true}, {"=PAGE", true}, {"NUMPAGES", true},
        {"SECTIONPAGES", true}, {"PAGEREF _Toc1 \\h", true}, {"SECTION", true},
        {"PAGES", false},   {"DATE", false},          {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        const doc::Paragraph paragraph = paragraph_with({field(c.instruction)});
        state.page_fields.page_number = 3;
        const ParagraphLayoutKey on_three = key(paragraph);
        state.page_fields.page_number = 4;
        const ParagraphLayoutKey on_four = key(paragraph);
        // Only the page number moves, yet the NUMPAGES case must differ too: the key takes the
        // page values together, not just the one a field shows.
        EXPECT_EQ(on_three != on_four, c.page_dependent);
        EXPECT_EQ(on_four.page_fields.has_value(), c.page_dependent);
    }
}

// Building a key also raises a flag in the state when the paragraph shows the total page count,
// but only while watching is on. A PAGE field must not raise it.
TEST_F(ParagraphLayoutKeyTest, PageCountFieldsAreNotedOnlyWhileWatched)
{
    const doc::Paragraph total = paragraph_with({field("NUMPAGES")});
    state.watch_total_page_fields = false;
    (void)key(total);
    EXPECT_FALSE(state.total_page_field_seen);
    state.watch_total_page_fields = true;
    (void)key(paragraph_with({field("PAGE")}));
    EXPECT_FALSE(state.total_page_field_seen);
    const ParagraphLayoutKey before = key(total);
    EXPECT_TRUE(state.total_page_field_seen);
    state.page_fields.page_count = 3;
    // The flag does not replace the key's own dependence: a new page count still gives a new key.
    EXPECT_NE(key(total), before);
}

TEST_F(ParagraphLayoutKeyTest, OverridesCountOnlyForPageDependentParagraphs)
{
    state.page_field_overrides = {{10, 4}};
    // Without a page field the override is ignored and the hash stays 0, so pages can be
    // overridden without touching plain text.
    EXPECT_EQ(key(paragraph_with({})).overrides_hash, 0u);
    const doc::Paragraph page = paragraph_with({field("PAGE")});
    const auto with_override = key(page).overrides_hash;
    EXPECT_NE(with_override, 0u);
    state.page_field_overrides = {{10, 5}};
    EXPECT_NE(key(page).overrides_hash, with_override);
}

// Equal keys must hash alike, or lookups would miss stored entries. Unequal keys may collide in
// general, but these pairs are expected to hash apart.
TEST(ParagraphLayoutKeyHash, AgreesWithEquality)
{
    ParagraphLayoutKey a;
    a.change_stamp = 5;
    ParagraphLayoutKey b = a;
    const ParagraphLayoutKeyHash hash;
    EXPECT_EQ(hash(a), hash(b));
    // Default page values are not the same as none: being set counts in both equality and hash.
    b.page_fields = PageFieldValues{};
    EXPECT_NE(a, b);
    EXPECT_NE(hash(a), hash(b));
    b = a;
    // Likewise a spacing set to 0 must not hash like a spacing left unset.
    b.read_line_spacing = 0;
    EXPECT_NE(hash(a), hash(b));
}

}
}

namespace calvera::layout {
namespace {

// Equality and fingerprint can disagree in both directions: equality compares numbers as floats
// do, while the fingerprint tells zero from negative zero and gives copies of a NaN the same
// value. Neither can stand in for the other.
TEST(ExclusionsEqual, NumbersByValueContoursPointByPoint)
{
    std::vector<Exclusion> a(1);
    a[0].right = 50;
    std::vector<Exclusion> b = a;
    EXPECT_TRUE(exclusions_equal(a, b));
    b[0].top = -0.0F;
    EXPECT_TRUE(exclusions_equal(a, b));  // while the fingerprints differ
    EXPECT_NE(exclusions_fingerprint(a), exclusions_fingerprint(b));
    b[0].top = std::numeric_limits<float>::quiet_NaN();
    std::vector<Exclusion> c = b;
    EXPECT_FALSE(exclusions_equal(b, c));  // a NaN equals nothing
    EXPECT_EQ(exclusions_fingerprint(b), exclusions_fingerprint(c));

    std::vector<Exclusion> shaped = a;
    shaped[0].contour = make_contour({{0, 0}, {10, 0}, {5, 10}}, 1, 0, 0, false);
    // Its contour is built separately from the same points, so equality has to compare the points
    // and not the objects' identity.
    std::vector<Exclusion> same_shape = a;
    same_shape[0].contour = make_contour({{0, 0}, {10, 0}, {5, 10}}, 1, 0, 0, false);
    // One coordinate of the last point differs, 11 against 10, which is enough to make the shapes
    // unequal.
    std::vector<Exclusion> other_shape = a;
    other_shape[0].contour = make_contour({{0, 0}, {10, 0}, {5, 11}}, 1, 0, 0, false);
    EXPECT_TRUE(exclusions_equal(shaped, same_shape));
    EXPECT_FALSE(exclusions_equal(shaped, other_shape));
    // A contour on one side only is unequal even though the boxes match, and so are lists of
    // different lengths.
    EXPECT_FALSE(exclusions_equal(shaped, a));
    EXPECT_FALSE(exclusions_equal(a, std::vector<Exclusion>(2)));
}

}
}
