// The colours of the character properties, read from the text as through the value.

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

// The colour and triple spellings that writers give are read straight from the text; everything
// else must still read, and fail, exactly as through the value: same message on every route, and
// on the text route the position just past the value (past the captured block when buffered).
TEST(CharPropsJson, ColoursReadFromTheTextAsThroughTheValue)
{
    // The single value that the five texts below must give: each spells the same red colour and
    // the same blue underline colour.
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
    // In the map form the variant carries null; the plain string names the same value with no
    // payload.
    for (const auto* text : {R"({"color":{"Auto":null}})", R"({"color":{ "Auto" : null }})", R"({"color":"Auto"})"})
        EXPECT_TRUE(reads_as(text, automatic)) << text;

    struct Case {
        std::string_view value;  // of "color", or of "underlineColor" when it starts with 'u'
        // The message without its position, which depends on the route and is worked out in the
        // loop below.
        std::string_view error;
    };
    // A -0 is reported as the floating point -0.0, so it fails on its type and not on its range,
    // and 3e0 is shown as 3.0. A map with two keys is refused in either order, though each member
    // would be valid alone.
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
        // The mark is cut off before the value goes in: u[1,2,300] becomes
        // {"underlineColor":[1,2,300]}.
        const std::string text = std::string(underline ? R"({"underlineColor":)" : R"({"color":)")
                                     .append(underline ? c.value.substr(1) : c.value)
                                     .append("}");
        SCOPED_TRACE(text);
        EXPECT_EQ(error_of<CharProps>(text), c.error);
        const auto on_text = read_on<CharProps>(Route::Text, text);
        ASSERT_FALSE(on_text.has_value());
        // The value ends just before the closing brace, so the column is one less than the length:
        // {"color":true} has 14 characters and fails at column 13. This holds only while the
        // values in the table contain no line break and stand last in the object.
        EXPECT_EQ(on_text.error().message(),
                  std::string(c.error) + " at line 1 column " + std::to_string(text.size() - 1));
        const auto buffered = read_on<CharProps>(Route::Buffered, text);
        ASSERT_FALSE(buffered.has_value());
        // Here the column is the whole length of in_block(text), so it does not depend on where
        // inside the value the fault lies.
        EXPECT_EQ(buffered.error().message(),
                  std::string(c.error) + " at line 1 column " + std::to_string(in_block(text).size()));
    }
}

}
}
