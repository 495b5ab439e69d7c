// Reading the property records: colours, line spacing and the defaults of nested records.

#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Reads small property texts and compares either the resulting fields or the exact error text.
// Colours come first, in accepted and refused forms, then line spacing with both outcomes in one
// table, and last the defaults that nested records fill in. Together the cases show which
// spellings the reader tolerates, and that a missing member and a null one can mean different
// things.
TEST(PropsJson, ReadsTheColourForms)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
        std::optional<Rgb> shading;
    };
    // The automatic colour is accepted in any letter case as a plain string. In hexadecimal, 15 60
    // 82 is 21, 96, 130. The shading case with blanks and two number signs shows that both are
    // stripped before the digits are read.
    const Case cases[] = {
        {R"({"color":"AUTO"})", Color::automatic(), std::nullopt},
        {R"({"color":"Automatic"})", Color::automatic(), std::nullopt},
        {R"({"color":{"Auto":null}})", Color::automatic(), std::nullopt},
        {R"({"color":"#156082"})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":{"Rgb":[21,96,130]}})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":{"Rgb":"156082"}})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":null})", std::nullopt, std::nullopt},
        {R"({"shading":"ff0000"})", std::nullopt, Rgb{255, 0, 0}},
        {R"({"shading":" ##FF0000 "})", std::nullopt, Rgb{255, 0, 0}},
        {R"({"shading":[255,0,0]})", std::nullopt, Rgb{255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        ASSERT_TRUE(props.has_value()) << props.error().message();
        // Both fields are compared in every case, so a colour that landed in the wrong field would
        // show up.
        EXPECT_EQ(props->color, c.color);
        EXPECT_EQ(props->shading, c.shading);
    }
}

TEST(PropsJson, RefusesBadColoursWithTheirTexts)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Tolerance has limits: a blank before `auto` is refused, the key `Auto` must match in case,
    // and three-digit colours are not expanded. A bare list is valid for the underline colour but
    // not for `color`, and `auto` only the other way round. The list of five reports length 4, the
    // three channels plus the first surplus element.
    const Case cases[] = {
        {R"({"color":" auto"})", "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"color":[21,96,130]})", "invalid type: sequence, expected string or map"},
        {R"({"color":{"Auto":null,"Rgb":"000000"}})", "invalid value: map, expected map with a single key"},
        {R"({"color":{"auto":null}})", "unknown variant `auto`, expected `Auto` or `Rgb`"},
        {R"({"color":{"Auto":{}}})", "invalid type: map, expected unit"},
        {R"({"underlineColor":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":"F00"})", "invalid value: string \"F00\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0,0,0,0]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":true})", "invalid type: boolean `true`, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        ASSERT_FALSE(props.has_value());
        // text() must match in full, so a change in the wording of an error fails this test.
        EXPECT_EQ(props.error().text(), c.message);
    }
}

TEST(PropsJson, ReadsLineSpacingInEveryForm)
{
    struct Case {
        const char* text;
        std::optional<LineSpacing> expected;
        const char* message;
    };
    // Rule and value may come in either order, as a two-element list, or with the rule as an
    // object holding null. The unknown `x` has a list as its value, which must be skipped whole.
    // An empty object reports `rule` first, and a repeated member is refused even when both
    // members have already been read.
    const Case cases[] = {
        {R"({"lineSpacing":{"rule":"exactly","value":12}})", LineSpacing{LineRule::Exactly, 12}, ""},
        {R"({"lineSpacing":{"value":12,"rule":"exactly"}})", LineSpacing{LineRule::Exactly, 12}, ""},
        {R"({"lineSpacing":{"x":[1],"rule":{"atLeast":null},"value":14}})", LineSpacing{LineRule::AtLeast, 14}, ""},
        {R"({"lineSpacing":["atLeast",14]})", LineSpacing{LineRule::AtLeast, 14}, ""},
        {R"({"lineSpacing":{"rule":"exactly"}})", std::nullopt, "missing field `value`"},
        {R"({"lineSpacing":{"value":12}})", std::nullopt, "missing field `rule`"},
        {R"({"lineSpacing":{}})", std::nullopt, "missing field `rule`"},
        {R"({"lineSpacing":{"value":1,"value":2,"rule":"multiple"}})", std::nullopt, "duplicate field `value`"},
        {R"({"lineSpacing":{"rule":"multiple","value":1,"rule":"exactly"}})", std::nullopt, "duplicate field `rule`"},
        {R"({"lineSpacing":{"rule":"double","value":2}})", std::nullopt,
         "unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly`"},
        {R"({"lineSpacing":[]})", std::nullopt, "invalid length 0, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":["exactly"]})", std::nullopt, "invalid length 1, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":12})", std::nullopt, "invalid type: integer `12`, expected adjacently tagged enum LineSpacing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_para_props_json(c.text);
        // An empty expectation marks a text that must be refused; only then is the message column
        // used.
        if (c.expected) {
            ASSERT_TRUE(props.has_value()) << props.error().message();
            EXPECT_EQ(props->lineSpacing, c.expected);
        } else {
            ASSERT_FALSE(props.has_value());
            EXPECT_EQ(props.error().text(), c.message);
        }
    }
}

TEST(PropsJson, ReadsNestedRecordDefaults)
{
    // The tab is given in list form with its position alone, so alignment and leader take their
    // defaults. The two spellings `inside_v` and `insideV` are not treated as a repeat of one
    // field, and only inside_v is set in the result. The empty frame object yields a default
    // frame, not an unset one.
    auto para = read_para_props_json(R"({"tabs":[[72]],"borders":{"inside_v":{},"insideV":{}},"frame":{}})");
    ASSERT_TRUE(para.has_value()) << para.error().message();
    // The outer parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(*para->tabs, (std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None}}));
    Borders borders;
    borders.inside_v = Border{};
    EXPECT_EQ(*para->borders, borders);
    EXPECT_EQ(*para->frame, TextFrame{});

    // The glow names only its size, so its colour 21, 96, 130 and its last value 60 are defaults.
    // In the fill the colour comes before `type`, so the reader must not depend on seeing the kind
    // first.
    auto chars = read_char_props_json(R"({"textEffects":{"outline":{},"glow":{"size":10},"fill":{"color":[1,2,3],"type":"solid"}}})");
    ASSERT_TRUE(chars.has_value()) << chars.error().message();
    EXPECT_EQ(chars->textEffects->outline, TextOutline{});  // black, 0.75, 0
    EXPECT_EQ(chars->textEffects->glow, (Glow{{21, 96, 130}, 10, 60}));
    EXPECT_EQ(chars->textEffects->fill, (TextFill{SolidFill{{1, 2, 3}, 0}}));

    // An explicit null removes the outline's colour, while leaving the member out, as in the text
    // before, gives the default black.
    auto no_colour = read_char_props_json(R"({"textEffects":{"outline":{"color":null}}})");
    ASSERT_TRUE(no_colour.has_value()) << no_colour.error().message();
    EXPECT_FALSE(no_colour->textEffects->outline->color.has_value());
}

}
}
