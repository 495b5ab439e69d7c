// The edge cases of the text effects on the three reading routes.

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

// Checks how shadow, glow, reflection, outline and fill are read from JSON, alone and inside
// TextEffects. Absent members take the defaults of their own effect, and an effect that is absent
// or null stays unset. The fill is a tagged choice whose `type` decides which other members are
// needed. Errors are compared word for word, and where the routes word one fault differently each
// route is asked separately.
TEST(TextEffectsJson, DefaultsAndErrors)
{
    EXPECT_TRUE(reads_as("{}", Shadow{}));
    EXPECT_TRUE(reads_as("[]", Shadow{}));
    // Neither key is `blur`, one by case and one by spelling, so both are skipped and the default
    // blur stays.
    EXPECT_TRUE(reads_as(R"({"Blur":5,"blux":1})", Shadow{}));
    EXPECT_TRUE(reads_as(R"(["#FF0000"])", Shadow{{255, 0, 0}}));
    // Numbers are kept as given, not clamped: a blur of -1 and a transparency of 150 both arrive,
    // and the 3 is a default the text does not touch.
    EXPECT_TRUE(reads_as(R"({"angle":90,"blur":-1,"transparency":150})", Shadow{{0, 0, 0}, 150, -1, 3, 90}));
    EXPECT_TRUE(reads_as("{}", Glow{}));
    EXPECT_TRUE(reads_as(R"({"size":10})", Glow{{21, 96, 130}, 10, 60}));
    EXPECT_TRUE(reads_as(R"(["00ff00"])", Glow{{0, 255, 0}}));
    EXPECT_TRUE(reads_as("{}", Reflection{}));
    EXPECT_TRUE(reads_as("[20,80]", Reflection{20, 80, 0, 0.5f}));
    EXPECT_TRUE(reads_as("{}", TextOutline{}));
    // An outline's colour may be null, meaning none; the colour of a shadow or glow may not, as
    // the errors below show.
    EXPECT_TRUE(reads_as(R"({"color":null})", TextOutline{std::nullopt, 0.75f, 0}));
    EXPECT_TRUE(reads_as("{}", TextEffects{}));
    EXPECT_TRUE(reads_as("[]", TextEffects{}));
    TextEffects two;
    two.outline = TextOutline{};
    // By position, null leaves the first effect unset, while the empty object sets the outline
    // with its defaults.
    EXPECT_TRUE(reads_as("[null,{}]", two));
    TextEffects blurred;
    blurred.shadow = Shadow{};
    blurred.shadow->blur = 6;
    EXPECT_TRUE(reads_as(R"({"glow":null,"shadow":{"blur":6},"Outline":{}})", blurred));
    TextEffects hollow;
    hollow.fill = TextFill{NoFill{}};
    // The `none` fill ignores other members, so even a 5 that is no colour does no harm.
    EXPECT_TRUE(reads_as(R"({"fill":{"type":"none","color":5}})", hollow));
    TextEffects solid;
    solid.fill = TextFill{SolidFill{{0, 176, 80}, 0}};
    // The tag may come first, last or as the first array element, so a reader must not rely on
    // seeing `type` before the colour.
    for (const auto* text : {R"({"fill":{"type":"solid","color":"00B050"}})", R"({"fill":["solid","00B050"]})",
                             R"({"fill":{"color":[0,176,80],"type":"solid"}})"})
        EXPECT_TRUE(reads_as(text, solid)) << text;
    solid.fill = TextFill{SolidFill{{0, 176, 80}, 0.5f}};
    EXPECT_TRUE(reads_as(R"({"fill":["solid","00B050",0.5]})", solid));
    TextEffects gradient;
    gradient.fill = TextFill{GradientFill{}};
    // The stops must be given, but the list may be empty.
    EXPECT_TRUE(reads_as(R"({"fill":{"type":"gradient","stops":[]}})", gradient));

    const std::string_view rgb = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    // A colour of the wrong length gets the same message for two and four numbers, and short hex
    // such as `#fff` is not expanded.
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
    // Seven elements for six members: the text route stops at the surplus comma, while the other
    // two count all seven and differ in how they name the limit.
    EXPECT_EQ(error_on<Shadow>(Route::Text, "[[0,0,0],1,2,3,4,true,5]"), "trailing characters");
    EXPECT_EQ(error_on<Shadow>(Route::Tree, "[[0,0,0],1,2,3,4,true,5]"),
              "invalid length 7, expected fewer elements in array");
    EXPECT_EQ(error_on<Shadow>(Route::Buffered, "[[0,0,0],1,2,3,4,true,5]"),
              "invalid length 7, expected 6 elements in sequence");
    EXPECT_EQ(error_on<TextOutline>(Route::Text, R"({"width":null})"), "invalid type: null, expected f32");
    // The first value being null does not matter: the key itself counts as seen.
    EXPECT_EQ(error_on<TextEffects>(Route::Text, R"({"glow":null,"glow":{}})"), "duplicate field `glow`");
    EXPECT_EQ(error_on<TextEffects>(Route::Text, "[null,null,null,null,null,null]"), "trailing characters");
    // The tag is taken off before the elements are counted, so `["solid"]` has length 0, not 1. A
    // gradient stop has no tag, so `[0]` has length 1.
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
