// The style sheet, its styles and table style parts on the three reading routes.

#include "members_support.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "jsonform/members_json.h"
#include "jsonform/props_json.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(StyleSheetJson, AbsentKeysAreTheBuiltInSheets)
{
    const StyleSheet builtin = builtin_style_sheet();
    ASSERT_FALSE(builtin.styles.empty());
    EXPECT_TRUE(reads_as("{}", builtin));
    EXPECT_TRUE(reads_as("[]", builtin));
    EXPECT_TRUE(reads_as(R"({"Styles":[],"x":[[{}]]})", builtin));

    StyleSheet empty = builtin;
    empty.styles.clear();
    EXPECT_TRUE(reads_as(R"({"styles":[]})", empty));
    StyleSheet no_para = builtin;
    no_para.defaultParaPresent = false;
    EXPECT_TRUE(reads_as(R"({"defaultParaPresent":false})", no_para));
    StyleSheet first_three = builtin;
    first_three.defaultChr = CharProps{};
    first_three.defaultPara = ParaProps{};
    first_three.defaultParaPresent = false;
    EXPECT_TRUE(reads_as("[{},{},false]", first_three));
    StyleSheet latent = builtin;
    latent.latentStyles = "<w:latentStyles/>";
    EXPECT_TRUE(reads_as(R"({"latentStyles":"<w:latentStyles/>"})", latent));
    EXPECT_TRUE(reads_as(R"({"latentStyles":null})", builtin));

    // A sheet that gives every key builds nothing and keeps what it says.
    StyleSheet whole;
    whole.styles.push_back(Style{});
    whole.styles.push_back(Style{});
    whole.styles[1].basedOn = "Missing";
    EXPECT_TRUE(reads_as(R"({"defaultChr":{},"defaultPara":{},"defaultParaPresent":true,"styles":[{},{"basedOn":"Missing"}],"latentStyles":null})",
                         whole));

    expect_errors<StyleSheet>({
        {R"({"styles":null})", "invalid type: null, expected a sequence"},
        {R"({"defaultChr":null})", "invalid type: null, expected struct CharProps"},
        {R"(null)", "invalid type: null, expected struct StyleSheet"},
        {R"({"styles":[],"styles":[]})", duplicate("styles")},
    });
    EXPECT_EQ(error_on<StyleSheet>(Route::Text, "[{},{},true,[],null,null]"), "trailing characters");
}

TEST(StyleSheetJson, StyleEdgeCases)
{
    EXPECT_TRUE(reads_as("{}", Style{}));
    EXPECT_TRUE(reads_as("[]", Style{}));
    EXPECT_TRUE(reads_as(R"({"basedOn":null,"next":null,"linked":null,"priority":null,"table":null,"Id":"x"})",
                         Style{}));
    Style heading;
    heading.id = "Heading1";
    heading.name = "Heading 1";
    EXPECT_TRUE(reads_as(R"(["Heading1","Heading 1"])", heading));
    heading.basedOn = "Normal";
    heading.next = "Normal";
    heading.priority = 9;
    heading.quick = true;
    EXPECT_TRUE(reads_as(R"({"id":"Heading1","name":"Heading 1","basedOn":"Normal","next":"Normal","priority":9,"quick":true})",
                         heading));
    Style table;
    table.kind = StyleKind::Table;
    EXPECT_TRUE(reads_as(R"({"kind":{"table":null}})", table));
    EXPECT_TRUE(reads_as(R"({"kind":"table"})", table));
    Style zero;
    zero.priority = 0;
    EXPECT_TRUE(reads_as(R"({"priority":0})", zero));
    Style centred;
    centred.id = "Normal";
    centred.para.align = ParaAlign::Center;
    EXPECT_TRUE(reads_as(R"({"id":"Normal","para":{"align":"center"},"chr":{}})", centred));

    const std::string kinds = "one of `paragraph`, `character`, `table`, `numbering`";
    expect_errors<Style>({
        {R"({"kind":"list"})", "unknown variant `list`, expected " + kinds},
        {R"({"kind":"linked"})", "unknown variant `linked`, expected " + kinds},
        {R"({"kind":"Table"})", "unknown variant `Table`, expected " + kinds},
        {R"({"id":null})", "invalid type: null, expected a string"},
        {R"({"hidden":null})", "invalid type: null, expected a boolean"},
        {R"({"para":null})", "invalid type: null, expected struct ParaProps"},
        {R"({"priority":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"priority":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"id":"x","id":"y"})", duplicate("id")},
    });
    EXPECT_EQ(error_on<Style>(Route::Text, R"({"kind":null})"), "expected value");
    std::string sixteen = "[";
    for (int i = 0; i < 16; ++i)
        sixteen += i ? ",null" : "\"\"";
    sixteen += "]";
    EXPECT_EQ(error_on<Style>(Route::Text, "[\"\",\"\",\"paragraph\",null,null,null,{},{},null,false,false,false,false,"
                                           "false,null,null]"),
              "trailing characters");

    // `locked` and `default` only when true; `table` null when unset.
    const std::string written = json::to_compact_string(Style{});
    EXPECT_EQ(written.find("locked"), std::string::npos);
    EXPECT_EQ(written.find("default"), std::string::npos);
    EXPECT_NE(written.find(R"("table":null)"), std::string::npos) << written;
}

TEST(StyleSheetJson, TableStyleParts)
{
    EXPECT_TRUE(reads_as("{}", TableStyleParts{}));
    EXPECT_TRUE(reads_as("[]", TableStyleParts{}));
    EXPECT_TRUE(reads_as(R"({"uiPriority":[{"a":1}],"headerFill":null})", TableStyleParts{}));
    TableStyleParts margins;
    margins.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    EXPECT_TRUE(reads_as(R"({"cellMargins":[0,5.4,0,5.4]})", margins));
    TableStyleParts fill;
    fill.fill = Rgb{255, 0, 0};
    for (const auto* text : {R"({"fill":"#FF0000"})", R"({"fill":"FF0000"})", R"({"fill":[255,0,0]})"})
        EXPECT_TRUE(reads_as(text, fill)) << text;
    TableStyleParts top;
    top.totalBorderTop = Border{};
    EXPECT_TRUE(reads_as(R"({"totalBorderTop":{"top":{"style":"single"}}})", top));
    TableStyleParts band;
    band.bandSize = 1;
    EXPECT_TRUE(reads_as(R"({"bandSize":1})", band));

    TableStyleParts regions;
    PartFormat green;
    green.fill = Rgb{0, 255, 0};
    regions.regions.insert_or_assign(TableRegion::FirstRow, green);
    EXPECT_TRUE(reads_as(R"({"regions":{"firstRow":{"fill":"FF0000"},"firstRow":{"fill":"00FF00"}}})", regions));
    TableStyleParts both;
    both.regions.insert_or_assign(TableRegion::SwCell, PartFormat{});
    both.regions.insert_or_assign(TableRegion::WholeTable, PartFormat{});
    EXPECT_TRUE(reads_as(R"({"regions":{"swCell":{},"wholeTable":{}}})", both));
    const std::string written = json::to_compact_string(both);
    EXPECT_LT(written.find("wholeTable"), written.find("swCell")) << written;

    const std::string thirteen =
        "one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, `band1Vert`, `band2Vert`, `band1Horz`, "
        "`band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell`";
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
    EXPECT_EQ(keys.size(), 23u);
    EXPECT_EQ(keys.front(), "borders");
    EXPECT_EQ(keys.back(), "colBandBorders");
    EXPECT_NE(json::to_compact_string(TableStyleParts{}).find(R"("headerFill":null)"), std::string::npos);
}

}
}
