// The edge cases of property changes on the three reading routes.

#include "error_cases.h"

#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Feeds property changes through the reading helpers and compares either success or the exact
// error text. The table uses character properties; the checks after it cover the repeated key and
// the section and paragraph variants.
TEST(PropChangeJson, EdgeCases)
{
    // `(read)` marks a text that must be accepted: members may come in either order, unknown ones
    // are skipped, and a list gives `rev` and `old` by position. With both missing, `rev` is
    // reported first. 4294967296 is 2 to the power 32, one more than a u32 holds.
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
    // A second `rev` is an error and does not overwrite the first; this is checked on the text
    // route alone.
    EXPECT_EQ(error_on<PropChange<CharProps>>(Route::Text, R"({"rev":3,"rev":4,"old":{}})"), "duplicate field `rev`");
    EXPECT_TRUE(reads_as(R"({"rev":3,"old":{}})", PropChange<SectionProps>{3, SectionProps{}}));
    EXPECT_TRUE(reads_as(R"([7,{}])", PropChange<ParaProps>{7, ParaProps{}}));
}

}
}
