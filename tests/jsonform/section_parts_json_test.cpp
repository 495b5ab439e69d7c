// The parts of sections on the three reading routes.

#include "members_support.h"

#include "doc/section.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Reads the small records inside a section on all three routes, checks how some of them are
// written, and pins their error messages. Each block builds the expected record by hand from
// defaults, then compares it with the JSON in object or array form.
TEST(SectionJson, SubRecordEdgeCases)
{
    NoteProps roman;
    roman.numFmt = NumFormat::LowerRoman;
    roman.numStart = 1;
    EXPECT_TRUE(reads_as(R"({"numFmt":"lowerRoman","numStart":1})", roman));
    NoteProps start;
    start.numStart = 3;
    EXPECT_TRUE(reads_as(R"({"pos":null,"numStart":3})", start));
    // Unset members are left out here, so an empty record is written as `{}`; HeaderSet below
    // writes its unset members as null instead.
    EXPECT_EQ(json::to_compact_string(start), R"({"numStart":3})");
    EXPECT_EQ(json::to_compact_string(NoteProps{}), "{}");

    HeaderSet five;
    five.primary = 5;
    EXPECT_TRUE(reads_as("[5]", five));
    EXPECT_TRUE(reads_as(R"({"first":null})", HeaderSet{}));
    // In an array, null holds the place of an unset member: the 3 lands in the second field,
    // `first`.
    HeaderSet first;
    first.first = 3;
    EXPECT_TRUE(reads_as("[null,3,null]", first));
    EXPECT_EQ(json::to_compact_string(first), R"({"default":null,"first":3,"even":null})");

    Columns two;
    two.count = 2;
    two.space = 18;
    EXPECT_TRUE(reads_as("[2,18]", two));
    // Each entry of widths is a pair and must have exactly two elements; the errors below refuse a
    // bare number and a triple.
    Columns widths;
    widths.count = 2;
    widths.widths = {{200, 36}, {250, 0}};
    EXPECT_TRUE(reads_as(R"({"count":2,"widths":[[200,36],[250,0]]})", widths));
    EXPECT_EQ(json::to_compact_string(Columns{}), R"({"count":1,"space":36.0,"separator":false,"widths":[]})");

    EXPECT_TRUE(reads_as(R"({"restart":"continuous"})", LineNumbers{1, 1, 0, LineNumberRestart::Continuous}));
    EXPECT_TRUE(reads_as(R"({"charSpace":-40})", DocGrid{DocGridType::Default, 18, -40}));

    // "(read)" is what error_on returns for success, so this row states that a null numFmt is
    // accepted.
    expect_errors<NoteProps>({
        {R"({"numFmt":null})", "(read)"},
        {R"({"numStart":1,"numStart":1})", duplicate("numStart")},
    });
    // rfind with position 0 matches only at the start, so the test fixes the beginning of the
    // message and not the full list of formats.
    const std::string roman_error = error_of<NoteProps>(R"({"numFmt":"roman"})");
    EXPECT_EQ(roman_error.rfind("unknown variant `roman`, expected one of `decimal`, ", 0), 0u) << roman_error;
    expect_errors<HeaderSet>({{R"({"default":4294967296})", "invalid value: integer `4294967296`, expected u32"}});
    expect_errors<Columns>({
        {R"({"widths":[200]})", "invalid type: integer `200`, expected a tuple of size 2"},
        {R"({"widths":[[1,2,3]]})", "text: trailing characters | tree: invalid length 3, expected fewer elements "
                                    "in array | buffered: invalid length 3, expected 2 elements in sequence"},
        {R"({"count":2,"count":3})", duplicate("count")},
    });
    expect_errors<LineNumbers>({
        {R"({"restart":"newPage"})", "unknown variant `newPage`, expected one of `page`, `section`, `continuous`"},
        {R"({"restart":"Page"})", "unknown variant `Page`, expected one of `page`, `section`, `continuous`"},
    });
    // 3000000000 would fit a u32 but is above the i32 maximum of 2147483647.
    expect_errors<DocGrid>({
        {R"({"charSpace":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"charSpace":3000000000})", "invalid value: integer `3000000000`, expected i32"},
    });
    // Columns has four fields, so the 5 is one element too many. The text route sees leftover
    // input, while the tree route knows the array's length.
    EXPECT_EQ(error_on<Columns>(Route::Text, "[1,2,false,[],5]"), "trailing characters");
    EXPECT_EQ(error_on<Columns>(Route::Tree, "[1,2,false,[],5]"), "invalid length 5, expected fewer elements in array");
}

}
}
