// The edge cases of the paragraph properties on the three reading routes.

#include "error_cases.h"

#include "doc/lists/numbering.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/styles/style.h"
#include "doc/props/table_props.h"
#include "doc/styles/table_style.h"
#include "doc/document.h"
#include "doc/review.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Runs the paragraph properties through a long table of inputs and errors, then through inputs
// that must read to a given record. One rule runs through both: a missing key or null leaves a
// property of ParaProps unset, whereas {} or [] sets it to an empty record or list. Inside the
// nested records null is often refused. Where the routes word an error differently, the expected
// text lists all three.
TEST(ParaPropsJson, EdgeCases)
{
    // No value is converted: "36" is not a float, and 1.0 is not a u8 although it is whole. When
    // several members are missing, the first in record order is named, so an empty numbering
    // reports `num` and one with only `num` reports `level`. For a null enumeration the text route
    // says `expected value`, while the others name the type they found. A key given twice fails on
    // the text and buffered routes but reads from a tree.
    expect_errors<ParaProps>({
        {R"({"Align":"left","style":null,"align":null,"tabs":null})", "(read)"},
        {R"({"align":"both"})",
         "unknown variant `both`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
        {R"({"indentLeft":"36"})", "invalid type: string \"36\", expected f32"},
        {R"({"lineSpacing":{"rule":"exactly"}})", "missing field `value`"},
        {R"({"lineSpacing":{"value":1.5}})", "missing field `rule`"},
        {R"({"lineSpacing":{}})", "missing field `rule`"},
        {R"({"lineSpacing":{"rule":"double","value":2}})",
         "unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly`"},
        {R"({"lineSpacing":{"rule":"atLeast","value":12,"rule":"exactly"}})", "text: duplicate field `rule` | tree: "
                                                                            "(read) | buffered: duplicate field `rule`"},
        {R"({"lineSpacing":["exactly"]})", "invalid length 1, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":[]})", "invalid length 0, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":1.15})", "invalid type: floating point `1.15`, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":{"rule":"exactly","value":"12"}})", "invalid type: string \"12\", expected f32"},
        {R"({"tabs":[{"align":"decimal"}]})", "missing field `pos`"},
        {R"({"tabs":[{"pos":36,"align":null}]})", "text: expected value | tree: invalid type: null, expected string "
                                                  "or map | buffered: invalid type: null, expected string or map"},
        {R"({"tabs":[{"pos":null}]})", "invalid type: null, expected f32"},
        {R"({"tabs":[[]]})", "invalid length 0, expected struct TabStop with 3 elements"},
        {R"({"tabs":[{"pos":1,"align":"Center"}]})",
         "unknown variant `Center`, expected one of `left`, `center`, `right`, `decimal`, `bar`, `clear`"},
        {R"({"numbering":{"num":3}})", "missing field `level`"},
        {R"({"numbering":{}})", "missing field `num`"},
        {R"({"numbering":[3]})", "invalid length 1, expected struct NumRef with 2 elements"},
        {R"({"numbering":{"num":-1,"level":0}})", "invalid value: integer `-1`, expected u32"},
        {R"({"numbering":{"num":1,"level":256}})", "invalid value: integer `256`, expected u8"},
        {R"({"numbering":{"num":1,"level":1.5}})", "invalid type: floating point `1.5`, expected u8"},
        {R"({"borders":{"top":{"style":null}}})", "text: expected value | tree: invalid type: null, expected string "
                                                  "or map | buffered: invalid type: null, expected string or map"},
        {R"({"borders":{"top":{"width":null}}})", "invalid type: null, expected f32"},
        {R"({"borders":{"top":{"style":"solid"}}})",
         "unknown variant `solid`, expected one of `none`, `single`, `double`, `dotted`, `dashed`, `thick`, "
         "`triple`, `dotDash`, `wave`"},
        {R"({"borders":{"top":{"color":"0F0"}}})", "invalid value: string \"0F0\", expected `[r, g, b]`, `RRGGBB` or "
                                                   "`#RRGGBB`"},
        {R"({"borders":{"top":{"color":255}}})", "invalid type: integer `255`, expected `[r, g, b]`, `RRGGBB` or "
                                                 "`#RRGGBB`"},
        {R"({"frame":{"hAnchor":null}})", "invalid type: null, expected a string"},
        {R"({"frame":{"hExact":null}})", "invalid type: null, expected a boolean"},
        {R"({"frame":{"x":"1"}})", "invalid type: string \"1\", expected f32"},
        {R"({"frame":3})", "invalid type: integer `3`, expected struct TextFrame"},
        {R"({"outlineLevel":256})", "invalid value: integer `256`, expected u8"},
        {R"({"outlineLevel":1.0})", "invalid type: floating point `1.0`, expected u8"},
        {R"({"numChange":{"rev":null}})", "invalid type: null, expected u32"},
        {R"({"numChange":{"original":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"numChange":{"original":null}})", "invalid type: null, expected a string"},
        {R"({"fmtChange":{"rev":3,"old":null}})", "invalid type: null, expected struct ParaProps"},
        {R"({"fmtChange":{"rev":2.0,"old":{}}})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"bidi":true,"bidi":false})", "text: duplicate field `bidi` | tree: (read) | buffered: duplicate field "
                                          "`bidi`"},
    });
    // Duplicates are also caught inside a nested record, not just at the top level.
    EXPECT_EQ(error_on<ParaProps>(Route::Text, R"({"numChange":{"original":"x","original":"y"}})"),
              "duplicate field `original`");

    ParaProps tabs;
    // Set but empty, which differs from the unset tabs that null gives in the first row of the
    // table.
    tabs.tabs = std::vector<TabStop>{};
    EXPECT_TRUE(reads_as(R"({"tabs":[]})", tabs));
    // The stops keep the order of the input, 36 before 18, and are not sorted. Only `pos` is
    // required: a missing align becomes Left and a missing leader None, so [720] alone is a whole
    // tab stop.
    tabs.tabs = std::vector<TabStop>{{36, TabAlign::Left, TabLeader::None}, {18, TabAlign::Left, TabLeader::Dot},
                                     {72, TabAlign::Decimal, TabLeader::MiddleDot}, {720, TabAlign::Left, TabLeader::None}};
    EXPECT_TRUE(reads_as(R"({"tabs":[{"pos":36},{"pos":18,"leader":"dot"},[72,"decimal","middleDot"],[720]]})", tabs));

    ParaProps spacing;
    spacing.lineSpacing = LineSpacing{LineRule::Exactly, 12};
    // Rule and value may come in either order, with unknown keys between them, and the rule may
    // use its map form. In the array form the order is fixed, the rule first.
    for (const auto* text : {R"({"lineSpacing":{"rule":"exactly","value":12}})",
                             R"({"lineSpacing":{"value":12,"rule":"exactly"}})",
                             R"({"lineSpacing":{"value":12,"x":[1],"rule":{"exactly":null}}})",
                             R"({"lineSpacing":["exactly",12]})"})
        EXPECT_TRUE(reads_as(text, spacing)) << text;

    ParaProps positional;
    positional.style = "Heading1";
    positional.align = ParaAlign::Center;
    // Style and align are the first two members of the array form; everything after them stays
    // unset.
    EXPECT_TRUE(reads_as(R"(["Heading1","center"])", positional));
    ParaProps indent;
    indent.indentLeft = 12;
    // A null still takes up its position: the two here skip style and align so that 12 lands on
    // indentLeft.
    EXPECT_TRUE(reads_as(R"([null,null,12])", indent));

    ParaProps borders;
    Borders sides;
    // The key is spelled `inside_v`, unlike the camel-case keys around it. An empty object gives a
    // default Border, which is not the same as no border.
    sides.inside_v = Border{};
    borders.borders = sides;
    EXPECT_TRUE(reads_as(R"({"borders":{"top":null,"insideV":{"style":"single"},"inside_v":{}}})", borders));
    borders.borders = Borders{};
    // `insideV` is unknown and skipped, but the borders object itself was present, so the result
    // is an empty Borders and not an unset one.
    EXPECT_TRUE(reads_as(R"({"borders":{"insideV":{}}})", borders));

    ParaProps frame;
    frame.frame = TextFrame{};
    EXPECT_TRUE(reads_as(R"({"frame":{}})", frame));
    EXPECT_TRUE(reads_as(R"({"frame":[]})", frame));
    // All twelve members of a frame in order, each at its default, so the full array equals {} and
    // [].
    EXPECT_TRUE(reads_as(R"({"frame":[null,null,false,0,0,null,null,"","","",0,0]})", frame));
    // Keys are matched by case: `W` is unknown, so its 5 does not reach the width.
    EXPECT_TRUE(reads_as(R"({"frame":{"w":null,"hRule":"exact","W":5}})", frame));
    frame.frame->w = 144;
    frame.frame->h = 72;
    // The first two positions are width and height; the frame set above is reused with only these
    // changed.
    EXPECT_TRUE(reads_as(R"({"frame":[144,72]})", frame));
    // The same twelve defaults with a thirteenth value, which no member takes.
    EXPECT_EQ(error_on<TextFrame>(Route::Text, "[null,null,false,0,0,null,null,\"\",\"\",\"\",0,0,0]"),
              "trailing characters");

    ParaProps change;
    // An empty object or array still records that there is a change, with its members at their
    // defaults.
    change.numChange = NumChange{};
    EXPECT_TRUE(reads_as(R"({"numChange":{}})", change));
    EXPECT_TRUE(reads_as(R"({"numChange":[]})", change));
    // One array value fills only `rev`; the original text stays empty, although an explicit null
    // for it is refused in the table.
    change.numChange = NumChange{4, ""};
    EXPECT_TRUE(reads_as(R"({"numChange":[4]})", change));
}

}
}
