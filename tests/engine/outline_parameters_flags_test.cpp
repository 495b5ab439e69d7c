/*
 * Checks what the outline commands refuse, what they answer, and how the keys that identify
 * collapsed headings behave. The first test uses one session throughout, so its steps build on
 * each other: the refusals come first, then the view settings, then an edit with its undo, and
 * last the command that leaves the view. The second test calls the key function directly.
 */
#include "engine/cmd/view/outline.h"

#include "outline_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace outline_fixtures;

TEST(Outline, ParametersAndFlags)
{
    auto session = outline_session();
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    // Levels run from 1 to 9, so 0 and 10 fall just outside. 2.0 is refused although it equals a
    // whole number: the level has to be an integer in the JSON.
    const Case refusals[] = {
        {"outline.level", json::Value::object({{"level", 0}}),
         "bad parameters: `level` must be 1–9 or \"body\": {\"level\": 1-9 | \"body\"}"},
        {"outline.level", json::Value::object({{"level", 2.0}}),
         "bad parameters: `level` must be 1–9 or \"body\": {\"level\": 1-9 | \"body\"}"},
        {"outline.level", json::Value::object(), "bad parameters: `level` is required: {\"level\": 1-9 | \"body\"}"},
        {"outline.showLevel", json::Value::object(), "bad parameters: `level` is required: 1–9 or \"all\""},
        {"outline.showLevel", json::Value::object({{"level", 10}}), "bad parameters: `level` must be 1–9 or \"all\""},
        {"outline.moveUp", json::Value::object(), "already at the top"},
    };
    for (const auto& c : refusals)
        testing::expect_refused(session, c.id, c.params, c.message);
    session.selection = testing::body_selection(caret_at(0, 0));
    // The word is accepted in mixed case, and the answer reports "all" as level 0.
    auto shown = execute(session, "outline.showLevel", json::Value::object({{"level", "All"}}));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, json::Value::object({{"showLevel", 0}}));
    // Without parameters the command toggles. The setting starts on, so the first run answers
    // false and the second true.
    for (const bool expected : {false, true}) {
        const auto answer = execute(session, "outline.showFormatting", json::Value::object());
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, json::Value::object({{"value", expected}}));
    }
    // One undo takes back a promotion run through the outline command.
    const auto document = session.document;
    ASSERT_TRUE(execute(session, "outline.demote", json::Value::object()).has_value());
    // Without this check the undo below could pass on a command that changed nothing.
    EXPECT_NE(session.document, document);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    EXPECT_EQ(session.document, document);
    ASSERT_TRUE(execute(session, "outline.close", json::Value::object()).has_value());
    EXPECT_EQ(session.view.mode, ViewMode::Print);
}

// Equal text must give equal keys whatever string type holds it, while one trailing space or one
// byte that is not valid UTF-8 must change the key. The two Arabic words have the same length in
// bytes, so length alone cannot tell them apart. "Chapter one" and "Chapter two" share their first
// eight bytes, so the difference lies in the three bytes left over.
TEST(Outline, HeadingKeysFollowTheText)
{
    EXPECT_EQ(heading_key("Intro"), heading_key(std::string("Intro")));
    EXPECT_NE(heading_key("Intro"), heading_key("Intro "));
    EXPECT_NE(heading_key(""), heading_key("\xFF"));
    EXPECT_NE(heading_key("مقدمة"), heading_key("خاتمة"));
    // Texts of eight bytes and more take the word loop.
    EXPECT_NE(heading_key("Chapter one"), heading_key("Chapter two"));
}

}
}
