/*
 * Checks the I'rab view's four settings through two commands, view.irab to change them and
 * view.irabState to read them. A call may set some of the members and answers with the full state
 * after it, or it is refused as a whole and the state stays as it was.
 */
#include "engine/cmd/view/irab_view.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Returns a refusal as "error: " plus the message, so the tables below can hold answers and errors
// in the same form.
std::string run(Session& session, std::string_view id, std::string_view params)
{
    auto parsed = json::parse(params);
    EXPECT_TRUE(parsed.has_value()) << params;
    auto result = execute(session, id, parsed ? *parsed : json::Value::object());
    if (!result)
        return "error: " + result.error().message();
    return result->to_compact();
}

TEST(IrabView, SettingsChangeTogetherAndAnswerTheStateAfter)
{
    Session session = session_new(doc::document_from_plain_text("كتب الطالب الدرس"));
    struct Step {
        std::string_view params;
        std::string_view answer;
    };
    // The steps share one session and build on each other: a member left out keeps its value. The
    // legend switched off in the third step is still off in the fourth, which does not name it.
    const Step steps[] = {
        {"{}", R"({"layer":"parts","legend":true,"on":false,"panel":true})"},
        {R"({"on":true})", R"({"layer":"parts","legend":true,"on":true,"panel":true})"},
        {R"({"layer":"both","legend":false})", R"({"layer":"both","legend":false,"on":true,"panel":true})"},
        {R"({"panel":false,"on":false,"layer":"roles"})", R"({"layer":"roles","legend":false,"on":false,"panel":false})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.params);
        EXPECT_EQ(run(session, "view.irab", step.params), step.answer);
        // Reading the state back shows that the answer was stored and not just echoed.
        EXPECT_EQ(run(session, "view.irabState", "{}"), step.answer);
    }
    EXPECT_FALSE(session.modified) << "the view's switches are not part of the document";
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(IrabView, ABadMemberChangesNothing)
{
    struct Case {
        std::string_view params;
        std::string_view error;
    };
    const Case cases[] = {
        // The good member before the bad one is not kept either.
        {R"({"layer":"roles","on":1})", "error: bad parameters: `on` must be a bool"},
        {R"({"legend":"yes"})", "error: bad parameters: `legend` must be a bool"},
        {R"({"layer":"Parts"})", "error: bad parameters: `layer` must be parts, roles or both"},
        {R"({"layer":2})", "error: bad parameters: `layer` must be parts, roles or both"},
        {R"({"colour":"red","on":true})", "error: bad parameters: unknown I'rab setting `colour`"},
        {"null", "error: bad parameters: I'rab settings must be an object"},
        {"[true]", "error: bad parameters: I'rab settings must be an object"},
    };
    // One session serves all the cases, so each one is compared with the same untouched state, and
    // a setting that slipped through would also show in the cases after it.
    Session session = session_new(doc::document_from_plain_text("x"));
    const std::string before = run(session, "view.irabState", "{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(run(session, "view.irab", c.params), c.error);
        EXPECT_EQ(run(session, "view.irabState", "{}"), before);
    }
}

}
}
