// The edge cases of the character properties on the three reading routes, and of borders.

#include "error_cases.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// The table of single faults comes first, then an array that is too long, then groups of texts
// that must give one and the same value.
TEST(CharPropsJson, EdgeCases)
{
    // "(read)" marks a text that is accepted. A lone message is expected on all three routes;
    // where they differ, the entry spells them out, as for the repeated font key, which the tree
    // route accepts. Limits are tried one step outside: 4294967296 is 2^32, one more than a u32
    // holds. Five shading elements are still reported as length 4, since counting stops at the
    // first one too many. Null is accepted for optional members such as color, but not for old or
    // attrs.
    expect_errors<CharProps>({
        {R"({})", "(read)"},
        {R"([])", "(read)"},
        {R"({"bold":null,"color":null,"font":null})", "(read)"},
        {R"({"bold":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"size":"11"})", "invalid type: string \"11\", expected f32"},
        {R"({"ins":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"ins":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"ins":7.0})", "invalid type: floating point `7.0`, expected u32"},
        {R"({"underline":"Double"})",
         "unknown variant `Double`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
         "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
        {R"({"underline":{"double":true}})", "invalid type: boolean `true`, expected unit"},
        {R"({"highlight":"lightGray"})",
         "unknown variant `lightGray`, expected one of `none`, `yellow`, `brightGreen`, `turquoise`, `pink`, "
         "`blue`, `red`, `darkBlue`, `teal`, `green`, `violet`, `darkRed`, `darkYellow`, `gray50`, `gray25`, "
         "`black`, `white`"},
        {R"({"underlineColor":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":"F00"})", "invalid value: string \"F00\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0,0,0]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"shading":[1,2,3,4,5]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"shading":[256,0,0]})", "invalid value: integer `256`, expected u8"},
        {R"({"shading":[1.5,0,0]})", "invalid type: floating point `1.5`, expected u8"},
        {R"({"shading":{"r":1}})", "invalid type: map, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"shading":null})", "(read)"},
        {R"({"color":" auto"})", "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"color":"#auto"})", "invalid value: string \"#auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"color":"+f+f+f"})", "invalid value: string \"+f+f+f\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"color":[21,96,130]})", "invalid type: sequence, expected string or map"},
        {R"({"color":255})", "invalid type: integer `255`, expected string or map"},
        {R"({"color":{"Auto":null,"Rgb":"000000"}})", "invalid value: map, expected map with a single key"},
        {R"({"color":{}})", "invalid value: map, expected map with a single key"},
        {R"({"color":{"auto":null}})", "unknown variant `auto`, expected `Auto` or `Rgb`"},
        {R"({"color":{"Rgb":"auto"}})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"fmtChange":{"rev":2}})", "missing field `old`"},
        {R"({"fmtChange":{"old":{}}})", "missing field `rev`"},
        {R"({"fmtChange":{"rev":2,"old":null}})", "invalid type: null, expected struct CharProps"},
        {R"({"fmtChange":"x"})", "invalid type: string \"x\", expected struct PropChange"},
        {R"({"textEffects":"x"})", "invalid type: string \"x\", expected struct TextEffects"},
        {R"({"fontSource":"x"})", "invalid type: string \"x\", expected struct FontSource"},
        {R"({"fontSource":{"attrs":null}})", "invalid type: null, expected a sequence"},
        {R"({"fontSource":{"attrs":[["a"]]}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"fontSource":{"font":"X","font":"Y"}})", "text: duplicate field `font` | tree: (read) | buffered: "
                                                       "duplicate field `font`"},
        {R"("bold")", "invalid type: string \"bold\", expected struct CharProps"},
        {R"(null)", "invalid type: null, expected struct CharProps"},
    });
    // Forty-two elements: one more than the record has fields.
    std::string long_array = "[";
    // The first element goes in without a comma, so the result is 42 nulls and no trailing comma.
    // A new field in the record means raising this count and the 41 expected below.
    for (int i = 0; i < 42; ++i)
        long_array += i ? ",null" : "null";
    long_array += "]";
    // Each route notices the surplus in its own way: the text route has its fields and finds more
    // text where the array should close, the tree route knows the full length, and the buffered
    // route names the number it takes.
    EXPECT_EQ(error_on<CharProps>(Route::Text, long_array), "trailing characters");
    EXPECT_EQ(error_on<CharProps>(Route::Tree, long_array), "invalid length 42, expected fewer elements in array");
    EXPECT_EQ(error_on<CharProps>(Route::Buffered, long_array), "invalid length 42, expected 41 elements in sequence");

    // Hex colours are read leniently: the surrounding blanks, tabs and line breaks are dropped,
    // and so is more than one leading #. The word auto gets no such trimming, as the " auto" entry
    // in the table above shows.
    CharProps red;
    red.underlineColor = Rgb{255, 0, 0};
    for (const auto* text : {R"({"underlineColor":"ff0000"})", R"({"underlineColor":" ##FF0000 "})",
                             R"({"underlineColor":[255,0,0]})", "{\"underlineColor\":\"\\t#ff0000\\n\"}"})
        EXPECT_TRUE(reads_as(text, red)) << text;
    // As a plain string the word is accepted in other letter cases and in its long form. As a map
    // key it must be exactly Auto, which is why {"auto":null} fails in the table above.
    CharProps automatic;
    automatic.color = Color::automatic();
    for (const auto* text : {R"({"color":"AUTO"})", R"({"color":"Automatic"})", R"({"color":{"Auto":null}})"})
        EXPECT_TRUE(reads_as(text, automatic)) << text;
    // The hex pairs of 156082 are 0x15 = 21, 0x60 = 96 and 0x82 = 130, so the three texts name one
    // colour. The last shows that the Rgb payload may itself be a hex string.
    CharProps rgb;
    rgb.color = Color::rgb({21, 96, 130});
    for (const auto* text : {R"({"color":"#156082"})", R"({"color":{"Rgb":[21,96,130]}})",
                             R"({"color":{"Rgb":"156082"}})"})
        EXPECT_TRUE(reads_as(text, rgb)) << text;

    // A record may also be given as an array of its fields in order. A short array is enough: the
    // fields after the last element keep their defaults.
    CharProps positional;
    positional.style = "Emphasis";
    positional.font = "Arial";
    EXPECT_TRUE(reads_as(R"(["Emphasis","Arial"])", positional));
    CharProps source;
    FontSource fs;
    fs.fontEa = "Aptos";
    source.fontSource = fs;
    // The attributes come first and must be a sequence, so the place is held by [] and not by
    // null; the optional ones after it can be skipped with null to reach fontEa.
    EXPECT_TRUE(reads_as(R"({"fontSource":[[],null,null,"Aptos"]})", source));
    source.fontSource = FontSource{};
    // Leaving attrs out is fine, although giving it as null is refused.
    EXPECT_TRUE(reads_as(R"({"fontSource":{}})", source));

    // A change holds character properties that may hold a change of their own. The outer revision
    // is 1 and the inner 0, so a mix-up of the two levels would show; the second text gives both
    // as [rev, old] pairs.
    CharProps nested;
    CharProps older;
    older.fmtChange = PropChange<CharProps>{0, CharProps{}};
    nested.fmtChange = PropChange<CharProps>{1, older};
    EXPECT_TRUE(reads_as(R"({"fmtChange":{"rev":1,"old":{"fmtChange":{"rev":0,"old":{}}}}})", nested));
    EXPECT_TRUE(reads_as(R"({"fmtChange":[1,{"fmtChange":[0,{}]}]})", nested));

    CharProps size;
    size.size = 11;
    // A floating point field takes a whole number in either spelling, unlike the integer field
    // ins, which refuses 7.0.
    EXPECT_TRUE(reads_as(R"({"size":11})", size));
    EXPECT_TRUE(reads_as(R"({"size":11.0})", size));
}

TEST(BorderJson, EdgeCases)
{
    // 0.5 has an exact binary form, so the width can be compared for equality. The array form
    // fixes the field order as style, width, color, space.
    const Border half_red{BorderStyle::Single, 0.5f, Rgb{255, 0, 0}, 4};
    for (const auto* text : {R"({"style":"single","width":0.5,"color":"FF0000","space":4})",
                             R"({"style":"single","width":0.5,"color":"#ff0000","space":4})",
                             R"(["single",0.5,[255,0,0],4])"})
        EXPECT_TRUE(reads_as(text, half_red)) << text;
    EXPECT_TRUE(reads_as(R"({"color":null})", Border{}));
    EXPECT_TRUE(reads_as(R"({"style":"double"})", Border{BorderStyle::Double, 0, std::nullopt, 0}));
    Borders bottom_only;
    bottom_only.bottom = Border{BorderStyle::Wave, 0, std::nullopt, 0};
    // A null side counts as unset, the same as the sides that are not named at all.
    EXPECT_TRUE(reads_as(R"({"top":null,"bottom":{"style":"wave"}})", bottom_only));
    // An empty object is a valid border, so the only fault here is the repeated key.
    EXPECT_EQ(error_on<Borders>(Route::Text, R"({"top":{},"top":{}})"), "duplicate field `top`");
    EXPECT_EQ(error_on<Borders>(Route::Buffered, "[null,null,null,null,null,null,null]"),
              "invalid length 7, expected 6 elements in sequence");
}

}
}
