// The table style parts of a style sheet on the three reading routes.

#include "members_support.h"

#include "doc/styles/style.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Checks the JSON of TableStyleParts and of the PartFormat held for each table region, in both
// directions. Reading compares texts with values built in code and refused texts with their exact
// messages; writing is checked for the order of regions and for which keys appear. Struct members
// and the entries of the regions map follow different rules on repeated keys.
TEST(StyleSheetJson, TableStyleParts)
{
    EXPECT_TRUE(reads_as("{}", TableStyleParts{}));
    EXPECT_TRUE(reads_as("[]", TableStyleParts{}));
    // An unknown key is skipped with everything nested in it, and null leaves the fill unset.
    EXPECT_TRUE(reads_as(R"({"uiPriority":[{"a":1}],"headerFill":null})", TableStyleParts{}));
    TableStyleParts margins;
    margins.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    EXPECT_TRUE(reads_as(R"({"cellMargins":[0,5.4,0,5.4]})", margins));
    TableStyleParts fill;
    fill.fill = Rgb{255, 0, 0};
    // One colour has three spellings: hex digits with or without the hash, or an array of three
    // numbers.
    for (const auto* text : {R"({"fill":"#FF0000"})", R"({"fill":"FF0000"})", R"({"fill":[255,0,0]})"})
        EXPECT_TRUE(reads_as(text, fill)) << text;
    TableStyleParts top;
    top.totalBorderTop = Border{};
    // The inner `top` is no member of a single Border and is skipped, yet the object being there
    // still sets the border, with its defaults.
    EXPECT_TRUE(reads_as(R"({"totalBorderTop":{"top":{"style":"single"}}})", top));
    TableStyleParts band;
    band.bandSize = 1;
    EXPECT_TRUE(reads_as(R"({"bandSize":1})", band));

    TableStyleParts regions;
    PartFormat green;
    green.fill = Rgb{0, 255, 0};
    regions.regions.insert_or_assign(TableRegion::FirstRow, green);
    // A repeated region is no error: the later entry replaces the earlier, so green wins over red.
    // A repeated struct member is refused, as `fill` is below.
    EXPECT_TRUE(reads_as(R"({"regions":{"firstRow":{"fill":"FF0000"},"firstRow":{"fill":"00FF00"}}})", regions));
    TableStyleParts both;
    both.regions.insert_or_assign(TableRegion::SwCell, PartFormat{});
    both.regions.insert_or_assign(TableRegion::WholeTable, PartFormat{});
    EXPECT_TRUE(reads_as(R"({"regions":{"swCell":{},"wholeTable":{}}})", both));
    const std::string written = json::to_compact_string(both);
    // The writer puts wholeTable first although swCell was inserted first, so the output does not
    // depend on insertion order.
    EXPECT_LT(written.find("wholeTable"), written.find("swCell")) << written;

    const std::string thirteen =
        "one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, `band1Vert`, `band2Vert`, `band1Horz`, "
        "`band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell`";
    // A fractional band size is refused, not rounded, and a fill given twice is a duplicate even
    // when the two spellings differ.
    expect_errors<TableStyleParts>({
        {R"({"regions":{"header":{}}})", "unknown variant `header`, expected " + thirteen},
        {R"({"regions":{"FirstRow":{}}})", "unknown variant `FirstRow`, expected " + thirteen},
        {R"({"regions":null})", "invalid type: null, expected a map"},
        {R"({"regions":[]})", "invalid type: sequence, expected a map"},
        {R"({"headerChr":null})", "invalid type: null, expected struct CharProps"},
        {R"({"cellMargins":[1,2,3]})", "invalid length 3, expected an array of length 4"},
        {R"({"bandSize":2.5})", "invalid type: floating point `2.5`, expected u32"},
        {R"({"bandSize":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"fill":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"fill":"FF0000","fill":[0,0,0]})", duplicate("fill")},
    });
    // Too many margins fail differently from too few: after the fourth number the text route
    // expects the closing bracket and finds a comma.
    EXPECT_EQ(error_on<TableStyleParts>(Route::Text, R"({"cellMargins":[1,2,3,4,5]})"), "trailing characters");
    expect_errors<PartFormat>({
        {R"({"vAlign":"middle"})", "unknown variant `middle`, expected one of `top`, `center`, `bottom`"},
        {R"({"align":"Center"})",
         "unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
        {R"({"chr":{},"chr":{}})", duplicate("chr")},
    });
    EXPECT_TRUE(reads_as(R"({"fill":null,"x":{}})", PartFormat{}));

    // Without regions: the 23 other keys, unset ones as null.
    const auto keys = keys_of(TableStyleParts{});
    // Empty regions are left out entirely, unlike the unset members, which are written as null.
    // The first and last key pin both ends of the writing order.
    EXPECT_EQ(keys.size(), 23u);
    EXPECT_EQ(keys.front(), "borders");
    EXPECT_EQ(keys.back(), "colBandBorders");
    EXPECT_NE(json::to_compact_string(TableStyleParts{}).find(R"("headerFill":null)"), std::string::npos);
}

}
}
