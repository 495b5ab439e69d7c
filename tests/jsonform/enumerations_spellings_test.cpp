// The other spellings an enumeration reads, and the map form on the text route.

#include "enumerations.h"

#include "doc/review.h"
#include "doc/section.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::jsonform::test {
namespace {

// Covers what the plain name lists leave out. PageVAlign reads three spellings as Justify but
// writes one, so a document that said `both` comes back as `justify`. RevisionKind then shows how
// the text route parses the map form, and which error wins when several things are wrong.
TEST(EnumerationsJson, PageAlignmentReadsTheOtherSpellings)
{
    for (const auto* name : {"\"both\"", "\"justified\"", "\"justify\"", R"({"both":null})"}) {
        for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
            auto read = read_on<PageVAlign>(route, name);
            ASSERT_TRUE(read) << name << " on " << route_name(route);
            EXPECT_EQ(*read, PageVAlign::Justify);
        }
    }
    EXPECT_EQ(json::to_compact_string(PageVAlign::Justify), "\"justify\"");
    EXPECT_EQ(json::to_compact_string(PageVAlign::Bottom), "\"bottom\"");
    EXPECT_EQ(*read_on<PageVAlign>(Route::Text, "\"bottom\""), PageVAlign::Bottom);
    // The error lists the spellings that are read, not the members: `bottom` comes sixth, after
    // three names for Justify.
    EXPECT_EQ(error_of<PageVAlign>("\"middle\""),
              "unknown variant `middle`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`");
    // Names are matched by case, so a capital letter makes an unknown variant.
    EXPECT_EQ(error_of<PageVAlign>("\"Top\""),
              "unknown variant `Top`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`");
}

TEST(EnumerationsJson, TextReadingOfTheMapForm)
{
    // The text route takes the map form's name before its value, allows white space anywhere and
    // decodes escapes in the name.
    EXPECT_EQ(*read_on<RevisionKind>(Route::Text, " { \"insert\" :\tnull } "), RevisionKind::Insert);
    // The raw string passes the escape on to the reader, which turns it into the `i` of `insert`
    // before matching.
    EXPECT_EQ(*read_on<RevisionKind>(Route::Text, R"("\u0069nsert")"), RevisionKind::Insert);
    // Both name and value are wrong here; the name is reported because it is checked first.
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"({"Insert":5})"),
              "unknown variant `Insert`, expected one of `insert`, `delete`, `format`");
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"({"insert":0})"), "invalid type: integer `0`, expected unit");
    // White space is skipped around tokens only; inside the quotes it belongs to the name.
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"(" insert")"),
              "unknown variant ` insert`, expected one of `insert`, `delete`, `format`");
    // A value that opens with neither a quote nor a brace is refused before any name is looked at.
    for (const auto* value : {"1", "true", "[]", "null"})
        EXPECT_EQ(error_on<RevisionKind>(Route::Text, value), "expected value") << value;
}

}
}
