// The property records on the three reading routes: where the routes differ and where each puts
// its error.

#include "routes.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Feeds small JSON inputs to the property readers on three routes, from text, from a parsed tree
// and from buffered content, and compares each outcome with the one expected of that route. The
// first test walks a table of inputs with three expected outcomes apiece; the second checks the
// position an error reports. Messages are compared whole, so rewording one in the readers means
// changing it here.
struct RouteCase {
    std::string_view what;
    std::function<std::string(Route, std::string_view)> read;
    std::string_view input;
    std::string_view text;      // the text route's message, "(read)" when it reads
    std::string_view tree;
    std::string_view buffered;
};

// Wraps error_on for one record type in a std::function, so that cases reading different types can
// stand in one array.
template <typename T>
std::function<std::string(Route, std::string_view)> reader()
{
    return [](Route route, std::string_view input) { return error_on<T>(route, input); };
}

TEST(PropsRoutes, WhereTheRoutesDiffer)
{
    // The last three texts of a case are in the order text, tree, buffered. With `bold` given
    // twice, text and buffered report a duplicate, while the tree already holds a single value and
    // reads. A tag of 1 is refused by text and tree, but buffered takes it as a variant index and
    // reads; a tag of 3 fails there too, as the index must be below 3. With [3,1,0] for a pair,
    // text stops after two elements and finds trailing characters, while the other two routes
    // report the length of 3.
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
    // A mismatch does not stop the loop, so one run shows all the cases and routes that differ,
    // with the trace naming the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(Route::Text, c.input), c.text);
        EXPECT_EQ(c.read(Route::Tree, c.input), c.tree);
        EXPECT_EQ(c.read(Route::Buffered, c.input), c.buffered);
    }
    // The tree keeps the later of two equal keys.
    auto later = read_on<CharProps>(Route::Tree, R"({"bold":true,"bold":false})");
    // The read has to succeed before the next line dereferences the result.
    ASSERT_TRUE(later);
    EXPECT_EQ(later->bold, false);
}

TEST(PropsRoutes, ErrorPositions)
{
    // Text: where reading stood, the line counted from 1 and the column in bytes; a tree has no
    // position; buffered content read from text points past the captured value.
    const std::string text = "{\n  \"font\": \"\xd8\xb9\",\n  \"bold\": 1\n}";
    // The fault is on the third line: two blanks, six bytes for the quoted key, a colon and a
    // blank put the digit at byte 11. The two-byte letter stands on the line before and does not
    // shift the column.
    auto on_text = json::read_json<CharProps>(text);
    ASSERT_FALSE(on_text);
    EXPECT_EQ(on_text.error().message(), "invalid type: integer `1`, expected a boolean at line 3 column 11");

    auto tree = json::parse(text);
    ASSERT_TRUE(tree);
    auto on_tree = json::read_tree<CharProps>(*tree);
    ASSERT_FALSE(on_tree);
    EXPECT_FALSE(on_tree.error().position());
    EXPECT_EQ(on_tree.error().message(), "invalid type: integer `1`, expected a boolean");

    // The closing brace is at column 1 of the fourth line, so column 2 lies just past the captured
    // object. The wrapper must not put a line break ahead of the text, or the expected line would
    // change.
    auto on_buffered = json::read_json<InBlock<CharProps>>(in_block(text));
    ASSERT_FALSE(on_buffered);
    EXPECT_EQ(on_buffered.error().message(), "invalid type: integer `1`, expected a boolean at line 4 column 2");

    // White space after the record is skipped, so the error stands at the x: blank, tab, blank, x
    // makes column 4, the tab counting as one byte.
    auto late = json::read_json<CharProps>("{\"bold\":true}\n \t x");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message(), "trailing characters at line 2 column 4");
}

}
}
