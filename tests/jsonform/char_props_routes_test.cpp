// The edge cases of the character properties on the three reading routes, with their text
// effects, and of borders.

#include "error_cases.h"

#include "doc/lists/numbering.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/styles/style.h"
#include "doc/props/table_props.h"
#include "doc/styles/table_style.h"
#include "doc/document.h"
#include "doc/review.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(CharPropsJson, EdgeCases)
{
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
    for (int i = 0; i < 42; ++i)
        long_array += i ? ",null" : "null";
    long_array += "]";
    EXPECT_EQ(error_on<CharProps>(Route::Text, long_array), "trailing characters");
    EXPECT_EQ(error_on<CharProps>(Route::Tree, long_array), "invalid length 42, expected fewer elements in array");
    EXPECT_EQ(error_on<CharProps>(Route::Buffered, long_array), "invalid length 42, expected 41 elements in sequence");

    CharProps red;
    red.underlineColor = Rgb{255, 0, 0};
    for (const auto* text : {R"({"underlineColor":"ff0000"})", R"({"underlineColor":" ##FF0000 "})",
                             R"({"underlineColor":[255,0,0]})", "{\"underlineColor\":\"\\t#ff0000\\n\"}"})
        EXPECT_TRUE(reads_as(text, red)) << text;
    CharProps automatic;
    automatic.color = Color::automatic();
    for (const auto* text : {R"({"color":"AUTO"})", R"({"color":"Automatic"})", R"({"color":{"Auto":null}})"})
        EXPECT_TRUE(reads_as(text, automatic)) << text;
    CharProps rgb;
    rgb.color = Color::rgb({21, 96, 130});
    for (const auto* text : {R"({"color":"#156082"})", R"({"color":{"Rgb":[21,96,130]}})",
                             R"({"color":{"Rgb":"156082"}})"})
        EXPECT_TRUE(reads_as(text, rgb)) << text;

    CharProps positional;
    positional.style = "Emphasis";
    positional.font = "Arial";
    EXPECT_TRUE(reads_as(R"(["Emphasis","Arial"])", positional));
    CharProps source;
    FontSource fs;
    fs.fontEa = "Aptos";
    source.fontSource = fs;
    EXPECT_TRUE(reads_as(R"({"fontSource":[[],null,null,"Aptos"]})", source));
    source.fontSource = FontSource{};
    EXPECT_TRUE(reads_as(R"({"fontSource":{}})", source));

    CharProps nested;
    CharProps older;
    older.fmtChange = PropChange<CharProps>{0, CharProps{}};
    nested.fmtChange = PropChange<CharProps>{1, older};
    EXPECT_TRUE(reads_as(R"({"fmtChange":{"rev":1,"old":{"fmtChange":{"rev":0,"old":{}}}}})", nested));
    EXPECT_TRUE(reads_as(R"({"fmtChange":[1,{"fmtChange":[0,{}]}]})", nested));

    CharProps size;
    size.size = 11;
    EXPECT_TRUE(reads_as(R"({"size":11})", size));
    EXPECT_TRUE(reads_as(R"({"size":11.0})", size));
}

// The colour and triple spellings that writers give are read straight from the text; everything
// else must still read, and fail, exactly as through the value: same message on every route, and
// on the text route the position just past the value (past the captured block when buffered).
TEST(CharPropsJson, ColoursReadFromTheTextAsThroughTheValue)
{
    CharProps red;
    red.color = Color::rgb({255, 0, 0});
    red.underlineColor = Rgb{0, 0, 255};
    for (const auto* text : {R"({"color":{"Rgb":[255,0,0]},"underlineColor":[0,0,255]})",
                             "{\"color\" : {\n  \"Rgb\" : [\n    255 ,\n    0,0\t]\n } ,\"underlineColor\":[ 0 , 0 , 255 ] }",
                             R"({"color":{"R\u0067b":[255,0,0]},"underlineColor":"0000FF"})",
                             R"({"color":"#FF0000","underlineColor":"#0000ff"})",
                             // A key given twice is one member of the value.
                             R"({"color":{"Rgb":[255,0,0],"Rgb":[255,0,0]},"underlineColor":[0,0,255]})"})
        EXPECT_TRUE(reads_as(text, red)) << text;
    CharProps automatic;
    automatic.color = Color::automatic();
    for (const auto* text : {R"({"color":{"Auto":null}})", R"({"color":{ "Auto" : null }})", R"({"color":"Auto"})"})
        EXPECT_TRUE(reads_as(text, automatic)) << text;

    struct Case {
        std::string_view value;  // of "color", or of "underlineColor" when it starts with 'u'
        std::string_view error;
    };
    const Case cases[] = {
        {R"({"Rgb":[255,0,0,1]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"Rgb":[255,0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"Rgb":[]})", "invalid length 0, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"Rgb":[256,0,0]})", "invalid value: integer `256`, expected u8"},
        {R"({"Rgb":[1000,0,0]})", "invalid value: integer `1000`, expected u8"},
        {R"({"Rgb":[0,0,-1]})", "invalid value: integer `-1`, expected u8"},
        {R"({"Rgb":[-0,0,0]})", "invalid type: floating point `-0.0`, expected u8"},
        {R"({"Rgb":[1,2,3.0]})", "invalid type: floating point `3.0`, expected u8"},
        {R"({"Rgb":[1,2,3e0]})", "invalid type: floating point `3.0`, expected u8"},
        {R"({"Rgb":[1,null,3]})", "invalid type: null, expected u8"},
        {R"({"Rgb":[1,2,3],"Auto":null})", "invalid value: map, expected map with a single key"},
        {R"({"Auto":null,"Rgb":[1,2,3]})", "invalid value: map, expected map with a single key"},
        {R"({"Auto":false})", "invalid type: boolean `false`, expected unit"},
        {R"({"Auto":{}})", "invalid type: map, expected unit"},
        {R"({"rgb":[1,2,3]})", "unknown variant `rgb`, expected `Auto` or `Rgb`"},
        {R"({"Rgb":"F00"})", "invalid value: string \"F00\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"("#F00")", "invalid value: string \"#F00\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"(true)", "invalid type: boolean `true`, expected string or map"},
        {R"(u[1,2,3,4])", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"(u[1,2,300])", "invalid value: integer `300`, expected u8"},
        {R"(u"auto")", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"(u{"Rgb":[1,2,3]})", "invalid type: map, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    for (const auto& c : cases) {
        const bool underline = c.value.starts_with('u');
        const std::string text = std::string(underline ? R"({"underlineColor":)" : R"({"color":)")
                                     .append(underline ? c.value.substr(1) : c.value)
                                     .append("}");
        SCOPED_TRACE(text);
        EXPECT_EQ(error_of<CharProps>(text), c.error);
        const auto on_text = read_on<CharProps>(Route::Text, text);
        ASSERT_FALSE(on_text.has_value());
        EXPECT_EQ(on_text.error().message(),
                  std::string(c.error) + " at line 1 column " + std::to_string(text.size() - 1));
        const auto buffered = read_on<CharProps>(Route::Buffered, text);
        ASSERT_FALSE(buffered.has_value());
        EXPECT_EQ(buffered.error().message(),
                  std::string(c.error) + " at line 1 column " + std::to_string(in_block(text).size()));
    }
}

TEST(BorderJson, EdgeCases)
{
    const Border half_red{BorderStyle::Single, 0.5f, Rgb{255, 0, 0}, 4};
    for (const auto* text : {R"({"style":"single","width":0.5,"color":"FF0000","space":4})",
                             R"({"style":"single","width":0.5,"color":"#ff0000","space":4})",
                             R"(["single",0.5,[255,0,0],4])"})
        EXPECT_TRUE(reads_as(text, half_red)) << text;
    EXPECT_TRUE(reads_as(R"({"color":null})", Border{}));
    EXPECT_TRUE(reads_as(R"({"style":"double"})", Border{BorderStyle::Double, 0, std::nullopt, 0}));
    Borders bottom_only;
    bottom_only.bottom = Border{BorderStyle::Wave, 0, std::nullopt, 0};
    EXPECT_TRUE(reads_as(R"({"top":null,"bottom":{"style":"wave"}})", bottom_only));
    EXPECT_EQ(error_on<Borders>(Route::Text, R"({"top":{},"top":{}})"), "duplicate field `top`");
    EXPECT_EQ(error_on<Borders>(Route::Buffered, "[null,null,null,null,null,null,null]"),
              "invalid length 7, expected 6 elements in sequence");
}

TEST(TextEffectsJson, DefaultsAndErrors)
{
    EXPECT_TRUE(reads_as("{}", Shadow{}));
    EXPECT_TRUE(reads_as("[]", Shadow{}));
    EXPECT_TRUE(reads_as(R"({"Blur":5,"blux":1})", Shadow{}));
    EXPECT_TRUE(reads_as(R"(["#FF0000"])", Shadow{{255, 0, 0}}));
    EXPECT_TRUE(reads_as(R"({"angle":90,"blur":-1,"transparency":150})", Shadow{{0, 0, 0}, 150, -1, 3, 90}));
    EXPECT_TRUE(reads_as("{}", Glow{}));
    EXPECT_TRUE(reads_as(R"({"size":10})", Glow{{21, 96, 130}, 10, 60}));
    EXPECT_TRUE(reads_as(R"(["00ff00"])", Glow{{0, 255, 0}}));
    EXPECT_TRUE(reads_as("{}", Reflection{}));
    EXPECT_TRUE(reads_as("[20,80]", Reflection{20, 80, 0, 0.5f}));
    EXPECT_TRUE(reads_as("{}", TextOutline{}));
    EXPECT_TRUE(reads_as(R"({"color":null})", TextOutline{std::nullopt, 0.75f, 0}));
    EXPECT_TRUE(reads_as("{}", TextEffects{}));
    EXPECT_TRUE(reads_as("[]", TextEffects{}));
    TextEffects two;
    two.outline = TextOutline{};
    EXPECT_TRUE(reads_as("[null,{}]", two));
    TextEffects blurred;
    blurred.shadow = Shadow{};
    blurred.shadow->blur = 6;
    EXPECT_TRUE(reads_as(R"({"glow":null,"shadow":{"blur":6},"Outline":{}})", blurred));
    TextEffects hollow;
    hollow.fill = TextFill{NoFill{}};
    EXPECT_TRUE(reads_as(R"({"fill":{"type":"none","color":5}})", hollow));
    TextEffects solid;
    solid.fill = TextFill{SolidFill{{0, 176, 80}, 0}};
    for (const auto* text : {R"({"fill":{"type":"solid","color":"00B050"}})", R"({"fill":["solid","00B050"]})",
                             R"({"fill":{"color":[0,176,80],"type":"solid"}})"})
        EXPECT_TRUE(reads_as(text, solid)) << text;
    solid.fill = TextFill{SolidFill{{0, 176, 80}, 0.5f}};
    EXPECT_TRUE(reads_as(R"({"fill":["solid","00B050",0.5]})", solid));
    TextEffects gradient;
    gradient.fill = TextFill{GradientFill{}};
    EXPECT_TRUE(reads_as(R"({"fill":{"type":"gradient","stops":[]}})", gradient));

    const std::string_view rgb = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    expect_errors<Shadow>({
        {R"({"color":null})", std::string("invalid type: null, expected ").append(rgb)},
        {R"({"blur":"4"})", "invalid type: string \"4\", expected f32"},
        {R"({"rotWithShape":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"color":[1,2]})", std::string("invalid length 2, expected ").append(rgb)},
        {R"({"color":[1,2,3,4]})", std::string("invalid length 4, expected ").append(rgb)},
        {R"({"color":"#fff"})", std::string("invalid value: string \"#fff\", expected ").append(rgb)},
        {R"({"color":{}})", std::string("invalid type: map, expected ").append(rgb)},
        {R"("x")", "invalid type: string \"x\", expected struct Shadow"},
    });
    expect_errors<Glow>({{R"({"color":null})", std::string("invalid type: null, expected ").append(rgb)}});
    EXPECT_EQ(error_on<Shadow>(Route::Text, "[[0,0,0],1,2,3,4,true,5]"), "trailing characters");
    EXPECT_EQ(error_on<Shadow>(Route::Tree, "[[0,0,0],1,2,3,4,true,5]"),
              "invalid length 7, expected fewer elements in array");
    EXPECT_EQ(error_on<Shadow>(Route::Buffered, "[[0,0,0],1,2,3,4,true,5]"),
              "invalid length 7, expected 6 elements in sequence");
    EXPECT_EQ(error_on<TextOutline>(Route::Text, R"({"width":null})"), "invalid type: null, expected f32");
    EXPECT_EQ(error_on<TextEffects>(Route::Text, R"({"glow":null,"glow":{}})"), "duplicate field `glow`");
    EXPECT_EQ(error_on<TextEffects>(Route::Text, "[null,null,null,null,null,null]"), "trailing characters");
    expect_errors<TextEffects>({
        {R"({"fill":{}})", "missing field `type`"},
        {R"({"fill":[]})", "missing field `type`"},
        {R"({"fill":{"color":"00B050"}})", "missing field `type`"},
        {R"({"fill":{"type":"solid"}})", "missing field `color`"},
        {R"({"fill":{"type":"Solid"}})", "unknown variant `Solid`, expected one of `none`, `solid`, `gradient`"},
        {R"({"fill":{"type":"pattern"}})", "unknown variant `pattern`, expected one of `none`, `solid`, `gradient`"},
        {R"({"fill":{"type":"gradient","angle":90}})", "missing field `stops`"},
        {R"({"fill":["solid"]})", "invalid length 0, expected struct variant TextFill::Solid with 2 elements"},
        {R"({"fill":{"type":"gradient","stops":[{"color":"FF0000"}]}})", "missing field `pos`"},
        {R"({"fill":{"type":"gradient","stops":[[0]]}})", "invalid length 1, expected struct GradStop with 3 elements"},
    });
}

}
}
