// The property records on the three reading routes: where the routes differ, the edge cases of
// each record, and every enumeration's names.

#include "routes.h"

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

struct RouteCase {
    std::string_view what;
    std::function<std::string(Route, std::string_view)> read;
    std::string_view input;
    std::string_view text;      // the text route's message, "(read)" when it reads
    std::string_view tree;
    std::string_view buffered;
};

template <typename T>
std::function<std::string(Route, std::string_view)> reader()
{
    return [](Route route, std::string_view input) { return error_on<T>(route, input); };
}

TEST(PropsRoutes, WhereTheRoutesDiffer)
{
    const RouteCase cases[] = {
        {"enumeration given as a number", reader<ParaProps>(), R"({"align":5})", "expected value",
         "invalid type: integer `5`, expected string or map", "invalid type: integer `5`, expected string or map"},
        {"enumeration object without a key", reader<ParaProps>(), R"({"align":{}})", "expected value",
         "invalid value: map, expected map with a single key", "invalid value: map, expected map with a single key"},
        {"enumeration object with two keys", reader<ParaProps>(), R"({"align":{"left":null,"right":null}})",
         "expected value", "invalid value: map, expected map with a single key",
         "invalid value: map, expected map with a single key"},
        {"unit payload given as {}", reader<CharProps>(), R"({"underline":{"double":{}}})",
         "invalid type: map, expected unit", "invalid type: map, expected unit", "(read)"},
        {"unit payload given as null", reader<CharProps>(), R"({"underline":{"double":null}})", "(read)", "(read)",
         "(read)"},
        {"tag given as a number", reader<CharProps>(), R"({"textEffects":{"fill":{"type":1,"color":"00B050"}}})",
         "invalid type: integer `1`, expected variant identifier",
         "invalid type: integer `1`, expected variant identifier", "(read)"},
        {"tag index out of range", reader<CharProps>(), R"({"textEffects":{"fill":{"type":3,"color":"00B050"}}})",
         "invalid type: integer `3`, expected variant identifier",
         "invalid type: integer `3`, expected variant identifier",
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"array one element too long", reader<ParaProps>(), R"({"numbering":[3,1,0]})", "trailing characters",
         "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
        {"record array too long", reader<PropChange<CharProps>>(), R"([3,{},0])", "trailing characters",
         "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
        {"duplicate key", reader<CharProps>(), R"({"bold":true,"bold":false})", "duplicate field `bold`", "(read)",
         "duplicate field `bold`"},
        {"duplicate key, the first null", reader<ParaProps>(), R"({"style":null,"style":"Title"})",
         "duplicate field `style`", "(read)", "duplicate field `style`"},
        {"f32 beyond its range", reader<CharProps>(), R"({"size":1e39})", "number out of range",
         "number out of range", "number out of range"},
        {"f32 beyond its range, required", reader<TabStop>(), R"({"pos":-3.5e38})", "number out of range",
         "number out of range", "number out of range"},
        {"unknown and miscased keys", reader<CharProps>(), R"({"Bold":{"x":[1,{}]},"sizes":[null]})", "(read)",
         "(read)", "(read)"},
        {"line spacing rule as a one-key object", reader<ParaProps>(),
         R"({"lineSpacing":{"rule":{"exactly":null},"value":12}})", "(read)", "(read)", "(read)"},
        {"line spacing array tag as a number", reader<ParaProps>(), R"({"lineSpacing":[2,12]})",
         "invalid type: integer `2`, expected variant identifier",
         "invalid type: integer `2`, expected variant identifier",
         "invalid type: integer `2`, expected variant identifier"},
        {"colour object", reader<CharProps>(), R"({"color":{"Auto":{}}})", "invalid type: map, expected unit",
         "invalid type: map, expected unit", "invalid type: map, expected unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(Route::Text, c.input), c.text);
        EXPECT_EQ(c.read(Route::Tree, c.input), c.tree);
        EXPECT_EQ(c.read(Route::Buffered, c.input), c.buffered);
    }
    // The tree keeps the later of two equal keys.
    auto later = read_on<CharProps>(Route::Tree, R"({"bold":true,"bold":false})");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->bold, false);
}

TEST(PropsRoutes, ErrorPositions)
{
    // Text: where reading stood, the line counted from 1 and the column in bytes; a tree has no
    // position; buffered content read from text points past the captured value.
    const std::string text = "{\n  \"font\": \"\xd8\xb9\",\n  \"bold\": 1\n}";
    auto on_text = json::read_json<CharProps>(text);
    ASSERT_FALSE(on_text);
    EXPECT_EQ(on_text.error().message(), "invalid type: integer `1`, expected a boolean at line 3 column 11");

    auto tree = json::parse(text);
    ASSERT_TRUE(tree);
    auto on_tree = json::read_tree<CharProps>(*tree);
    ASSERT_FALSE(on_tree);
    EXPECT_FALSE(on_tree.error().position());
    EXPECT_EQ(on_tree.error().message(), "invalid type: integer `1`, expected a boolean");

    auto on_buffered = json::read_json<InBlock<CharProps>>(in_block(text));
    ASSERT_FALSE(on_buffered);
    EXPECT_EQ(on_buffered.error().message(), "invalid type: integer `1`, expected a boolean at line 4 column 2");

    auto late = json::read_json<CharProps>("{\"bold\":true}\n \t x");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message(), "trailing characters at line 2 column 4");
}

struct Case {
    std::string_view input;
    std::string_view error;  // "(read)" when it reads, on every route
};

template <typename T>
void expect_errors(std::initializer_list<Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(error_of<T>(c.input), c.error);
    }
}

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

TEST(ParaPropsJson, EdgeCases)
{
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
    EXPECT_EQ(error_on<ParaProps>(Route::Text, R"({"numChange":{"original":"x","original":"y"}})"),
              "duplicate field `original`");

    ParaProps tabs;
    tabs.tabs = std::vector<TabStop>{};
    EXPECT_TRUE(reads_as(R"({"tabs":[]})", tabs));
    tabs.tabs = std::vector<TabStop>{{36, TabAlign::Left, TabLeader::None}, {18, TabAlign::Left, TabLeader::Dot},
                                     {72, TabAlign::Decimal, TabLeader::MiddleDot}, {720, TabAlign::Left, TabLeader::None}};
    EXPECT_TRUE(reads_as(R"({"tabs":[{"pos":36},{"pos":18,"leader":"dot"},[72,"decimal","middleDot"],[720]]})", tabs));

    ParaProps spacing;
    spacing.lineSpacing = LineSpacing{LineRule::Exactly, 12};
    for (const auto* text : {R"({"lineSpacing":{"rule":"exactly","value":12}})",
                             R"({"lineSpacing":{"value":12,"rule":"exactly"}})",
                             R"({"lineSpacing":{"value":12,"x":[1],"rule":{"exactly":null}}})",
                             R"({"lineSpacing":["exactly",12]})"})
        EXPECT_TRUE(reads_as(text, spacing)) << text;

    ParaProps positional;
    positional.style = "Heading1";
    positional.align = ParaAlign::Center;
    EXPECT_TRUE(reads_as(R"(["Heading1","center"])", positional));
    ParaProps indent;
    indent.indentLeft = 12;
    EXPECT_TRUE(reads_as(R"([null,null,12])", indent));

    ParaProps borders;
    Borders sides;
    sides.inside_v = Border{};
    borders.borders = sides;
    EXPECT_TRUE(reads_as(R"({"borders":{"top":null,"insideV":{"style":"single"},"inside_v":{}}})", borders));
    borders.borders = Borders{};
    EXPECT_TRUE(reads_as(R"({"borders":{"insideV":{}}})", borders));

    ParaProps frame;
    frame.frame = TextFrame{};
    EXPECT_TRUE(reads_as(R"({"frame":{}})", frame));
    EXPECT_TRUE(reads_as(R"({"frame":[]})", frame));
    EXPECT_TRUE(reads_as(R"({"frame":[null,null,false,0,0,null,null,"","","",0,0]})", frame));
    EXPECT_TRUE(reads_as(R"({"frame":{"w":null,"hRule":"exact","W":5}})", frame));
    frame.frame->w = 144;
    frame.frame->h = 72;
    EXPECT_TRUE(reads_as(R"({"frame":[144,72]})", frame));
    EXPECT_EQ(error_on<TextFrame>(Route::Text, "[null,null,false,0,0,null,null,\"\",\"\",\"\",0,0,0]"),
              "trailing characters");

    ParaProps change;
    change.numChange = NumChange{};
    EXPECT_TRUE(reads_as(R"({"numChange":{}})", change));
    EXPECT_TRUE(reads_as(R"({"numChange":[]})", change));
    change.numChange = NumChange{4, ""};
    EXPECT_TRUE(reads_as(R"({"numChange":[4]})", change));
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

TEST(PropChangeJson, EdgeCases)
{
    expect_errors<PropChange<CharProps>>({
        {R"({"rev":3,"old":{}})", "(read)"},
        {R"({"old":{},"rev":3,"author":"x"})", "(read)"},
        {R"([3,{}])", "(read)"},
        {R"({})", "missing field `rev`"},
        {R"({"old":{}})", "missing field `rev`"},
        {R"({"rev":3})", "missing field `old`"},
        {R"([3])", "invalid length 1, expected struct PropChange with 2 elements"},
        {R"({"rev":-1,"old":{}})", "invalid value: integer `-1`, expected u32"},
        {R"({"rev":4294967296,"old":{}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"rev":"3","old":{}})", "invalid type: string \"3\", expected u32"},
    });
    EXPECT_EQ(error_on<PropChange<CharProps>>(Route::Text, R"({"rev":3,"rev":4,"old":{}})"), "duplicate field `rev`");
    EXPECT_TRUE(reads_as(R"({"rev":3,"old":{}})", PropChange<SectionProps>{3, SectionProps{}}));
    EXPECT_TRUE(reads_as(R"([7,{}])", PropChange<ParaProps>{7, ParaProps{}}));
}

TEST(TablePropsJson, EdgeCases)
{
    EXPECT_TRUE(reads_as("{}", TableProps{}));
    EXPECT_TRUE(reads_as("[]", TableProps{}));
    EXPECT_TRUE(reads_as("{}", RowProps{}));
    EXPECT_TRUE(reads_as("{}", CellProps{}));
    EXPECT_EQ(error_of<TableProps>(R"({"cellMargins":[1,2,3]})"), "invalid length 3, expected an array of length 4");
    EXPECT_EQ(error_of<TableProps>(R"({"cellMargins":null})"), "(read)");
    EXPECT_EQ(error_of<RowProps>(R"({"heightRule":"exactly"})"),
              "unknown variant `exactly`, expected one of `auto`, `atLeast`, `exact`");
    EXPECT_EQ(error_of<CellProps>(R"({"textDirectionSet":true,"hideMark":true})"), "(read)");
    EXPECT_EQ(error_of<TableProps>(R"({"look":{}})"), "(read)");
}

// Each enumeration reads every one of its names (both forms, every route) to its member, writes
// the member as that name, and lists all its names for one it does not hold.
template <typename E>
void check_enumeration(std::initializer_list<std::string_view> expected)
{
    constexpr auto& names = json::Enum<E>::names;
    ASSERT_EQ(names.size(), expected.size());
    std::size_t i = 0;
    std::string listed = expected.size() == 2 ? "" : "one of ";
    for (const std::string_view name : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(names[i], name);
        const std::string plain = "\"" + std::string(name) + "\"";
        for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
            auto read = read_on<E>(route, plain);
            ASSERT_TRUE(read) << read.error().message();
            EXPECT_EQ(static_cast<std::size_t>(*read), i);
            auto mapped = read_on<E>(route, "{" + plain + " : null}");
            ASSERT_TRUE(mapped) << mapped.error().message();
            EXPECT_EQ(static_cast<std::size_t>(*mapped), i);
        }
        EXPECT_EQ(json::to_compact_string(static_cast<E>(i)), plain);
        if (i)
            listed += expected.size() == 2 ? " or " : ", ";
        listed += "`" + std::string(name) + "`";
        ++i;
    }
    EXPECT_EQ(error_of<E>("\"?\""), "unknown variant `?`, expected " + listed);
}

TEST(EnumerationsJson, NamesInMemberOrder)
{
    check_enumeration<RevisionKind>({"insert", "delete", "format"});
    check_enumeration<ZoomFit>({"onePage", "pageWidth", "textWidth"});
    check_enumeration<MathBreakBin>({"before", "after", "repeat"});
    check_enumeration<MathBreakBinSub>({"minusMinus", "minusPlus", "plusMinus"});
    check_enumeration<UnderlineKind>({"none", "single", "words", "double", "thick", "dotted", "dash", "dotDash",
                                      "dotDotDash", "wave", "doubleWave"});
    check_enumeration<VertAlign>({"baseline", "superscript", "subscript"});
    check_enumeration<HighlightColor>({"none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red",
                                       "darkBlue", "teal", "green", "violet", "darkRed", "darkYellow", "gray50",
                                       "gray25", "black", "white"});
    check_enumeration<ContentVAlign>({"top", "center", "bottom"});
    check_enumeration<TextDirection>({"horizontal", "down", "up"});
    check_enumeration<TextBodyVert>({"horz", "vert", "vert270", "stacked"});
    check_enumeration<TextBodyAnchor>({"top", "center", "bottom"});
    check_enumeration<ParaAlign>({"left", "center", "right", "justify", "distribute"});
    check_enumeration<LineRule>({"multiple", "atLeast", "exactly"});
    check_enumeration<TabAlign>({"left", "center", "right", "decimal", "bar", "clear"});
    check_enumeration<TabLeader>({"none", "dot", "hyphen", "underscore", "middleDot"});
    check_enumeration<BorderStyle>({"none", "single", "double", "dotted", "dashed", "thick", "triple", "dotDash",
                                    "wave"});
    check_enumeration<TableRegion>({"wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert",
                                    "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell", "seCell", "swCell"});
    check_enumeration<StyleKind>({"paragraph", "character", "table", "numbering"});
    check_enumeration<SectionStart>({"nextPage", "continuous", "evenPage", "oddPage", "nextColumn"});
    check_enumeration<NotePos>({"pageBottom", "beneathText", "sectEnd", "docEnd"});
    check_enumeration<NoteRestart>({"continuous", "eachSect", "eachPage"});
    check_enumeration<LineNumberRestart>({"page", "section", "continuous"});
    check_enumeration<DocGridType>({"default", "lines", "linesAndChars", "snapToChars"});
    check_enumeration<PageBorderOffset>({"text", "page"});
    check_enumeration<PageBorderDisplay>({"allPages", "firstPage", "notFirstPage"});
    check_enumeration<PageBorderZOrder>({"front", "back"});
    check_enumeration<LevelSuffix>({"tab", "space", "nothing"});
    check_enumeration<PartKind>({"header", "footer", "footnote", "endnote", "comment", "textBox"});
    check_enumeration<HeightRule>({"auto", "atLeast", "exact"});
    check_enumeration<VMerge>({"none", "restart", "continue"});

    // The long list of number formats, by its ends.
    constexpr auto& formats = json::Enum<NumFormat>::names;
    ASSERT_EQ(formats.size(), 62u);
    EXPECT_EQ(formats.front(), "decimal");
    EXPECT_EQ(formats[1], "upperRoman");
    EXPECT_EQ(*read_on<NumFormat>(Route::Text, "\"dollarText\""), static_cast<NumFormat>(61));
    const std::string error = error_of<NumFormat>("\"roman\"");
    EXPECT_EQ(error.rfind("unknown variant `roman`, expected one of `decimal`, `upperRoman`, ", 0), 0u) << error;
    EXPECT_EQ(error.substr(error.size() - 12), "`dollarText`");
    EXPECT_EQ(std::count(error.begin(), error.end(), '`'), 2 * 63);
}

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
    EXPECT_EQ(error_of<PageVAlign>("\"middle\""),
              "unknown variant `middle`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`");
    EXPECT_EQ(error_of<PageVAlign>("\"Top\""),
              "unknown variant `Top`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`");
}

TEST(EnumerationsJson, TextReadingOfTheMapForm)
{
    // The text route takes the map form's name before its value, allows white space anywhere and
    // decodes escapes in the name.
    EXPECT_EQ(*read_on<RevisionKind>(Route::Text, " { \"insert\" :\tnull } "), RevisionKind::Insert);
    EXPECT_EQ(*read_on<RevisionKind>(Route::Text, R"("\u0069nsert")"), RevisionKind::Insert);
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"({"Insert":5})"),
              "unknown variant `Insert`, expected one of `insert`, `delete`, `format`");
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"({"insert":0})"), "invalid type: integer `0`, expected unit");
    EXPECT_EQ(error_on<RevisionKind>(Route::Text, R"(" insert")"),
              "unknown variant ` insert`, expected one of `insert`, `delete`, `format`");
    for (const auto* value : {"1", "true", "[]", "null"})
        EXPECT_EQ(error_on<RevisionKind>(Route::Text, value), "expected value") << value;
}

}
}
