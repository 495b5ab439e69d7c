/*
 * Defines a list from JSON levels and reads it back, showing which values survive unchanged and
 * which are normalised on the way. The caret's paragraph links the two commands: `list.define`
 * puts it in the new list, and `list.get` without a number reads the list it is in.
 */
#include "engine/cmd/para/para_lists.h"

#include "lists_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace lists_fixtures;

// The JSON form of a level reads back what was defined.
TEST(Lists, DefinitionRoundTrip)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    const auto level = [](json::Value entry) { return entry; };
    const auto defined = execute(
        session, "list.define",
        json::Value::object({{"levels", json::Value::array({
                                            level(json::Value::object({{"indentAt", 54}})),
                                            level(json::Value::object({{"restartAfter", 0}})),
                                            level(json::Value::object({{"restartAfter", 2}, {"alignedAt", 0},
                                                                       {"indentAt", 18}})),
                                            level(json::Value::object()),
                                            level(json::Value::object({{"restartAfter", 12}, {"color", "#00ff80"},
                                                                       {"font", "  "}, {"bold", true}})),
                                        })},
                             {"name", "Outline"}}));
    ASSERT_TRUE(defined.has_value()) << defined.error().message();
    const auto num = defined->get("num");
    ASSERT_NE(num, nullptr);
    const auto got = execute(session, "list.get", json::Value::object());
    ASSERT_TRUE(got.has_value()) << got.error().message();
    // Equal numbers show that the definition was also applied to the paragraph at the caret.
    EXPECT_EQ(*got->get("num"), *num);
    const auto& levels = *got->get("levels")->as_array();
    // Five levels were given; the list is filled up to nine.
    ASSERT_EQ(levels.size(), 9U);
    // The number keeps its place when only the text indent moves.
    EXPECT_EQ(*levels[0].get("alignedAt"), json::Value(18.0));
    EXPECT_EQ(*levels[0].get("indentAt"), json::Value(54.0));
    EXPECT_EQ(*levels[1].get("restartAfter"), json::Value(0));
    // At index 2 a `restartAfter` of 2 reads back as null, whereas the 0 at index 1 is kept.
    EXPECT_TRUE(levels[2].get("restartAfter")->is_null());
    EXPECT_EQ(*levels[2].get("indentAt"), json::Value(18.0));
    EXPECT_EQ(*levels[2].get("alignedAt"), json::Value(0.0));
    // The 12 given is capped at 8.
    EXPECT_EQ(*levels[4].get("restartAfter"), json::Value(8));
    // The colour loses its # and comes back in upper case.
    EXPECT_EQ(*levels[4].get("color"), json::Value("00FF80"));
    // A font name of blanks alone counts as no font.
    EXPECT_TRUE(levels[4].get("font")->is_null());
    EXPECT_EQ(*levels[4].get("bold"), json::Value(true));
    EXPECT_EQ(session.document.numbering->abstracts.back().name.view(), "Outline");
}

}
}
