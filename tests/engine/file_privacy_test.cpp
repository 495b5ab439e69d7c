/*
 * Checks the two privacy settings of a document, removePersonalInfo and removeDateTime, first as
 * commands change them and then as they shape a saved docx file. The first test sends a list of
 * requests to one session, so each request starts from the settings that the accepted ones before
 * it left. The second writes a commented document to bytes, reads those back and compares the
 * comment in memory with the one from the file.
 */
#include "doc/construct.h"
#include "doc/review.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

// Puts both settings into one value, so that a test can compare them together with an earlier
// snapshot or with a command's answer. The compact text lists removeDateTime first, whatever the
// order here.
json::Value privacy(const Session& session)
{
    return json::Value::object({{"removePersonalInfo", session.document.settings->removePersonalInfo},
                                {"removeDateTime", session.document.settings->removeDateTime}});
}

TEST(PrivacyOptions, EachSettingIsKeptUntilGivenAndUndoTakesItBack)
{
    Session session = session_new(doc::document_from_plain_text("ab"));
    struct Step {
        const char* params;
        const char* answer;  // empty: refused
    };
    // A setting changes only when its value is a boolean. In the fourth request removePersonalInfo
    // becomes true, while "no" leaves removeDateTime at the true that the first request set. A
    // request with no usable value, such as 1 or an array, is refused.
    const Step steps[] = {
        {R"({"removeDateTime": true})", R"({"removeDateTime":true,"removePersonalInfo":false})"},
        {R"({"removePersonalInfo": 1})", ""},
        {R"([true])", ""},
        {R"({"removePersonalInfo": true, "removeDateTime": "no"})",
         R"({"removeDateTime":true,"removePersonalInfo":true})"},
        {R"({"removeDateTime": false})", R"({"removeDateTime":false,"removePersonalInfo":true})"},
    };
    std::size_t undo_steps = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        const json::Value before = privacy(session);
        const auto answer = execute(session, "file.privacyOptions", *json::parse(step.params));
        if (std::string_view(step.answer).empty()) {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().message(),
                      "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
            EXPECT_EQ(privacy(session), before);
            continue;
        }
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->to_compact(), step.answer);
        EXPECT_EQ(execute(session, "file.privacy", json::Value::object())->to_compact(), step.answer);
        // Refused requests never get here, so the stack size checked next also shows that they
        // left no undo step.
        ++undo_steps;
        ASSERT_EQ(session.undo_stack.size(), undo_steps);
        EXPECT_EQ(session.undo_stack.back()->label, "Privacy Options");
    }
    // Three requests were accepted. One undo takes back the last, so removeDateTime is true again;
    // two more reach the initial state with both false.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(privacy(session).to_compact(), R"({"removeDateTime":true,"removePersonalInfo":true})");
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(privacy(session).to_compact(), R"({"removeDateTime":false,"removePersonalInfo":false})");
}

// The open document keeps who wrote its comments and when; only the saved file leaves them out.
TEST(PrivacyOptions, TheSavedFileLeavesOutNamesAndDatesAndRemembersTheSettings)
{
    Session session = session_new(doc::document_from_plain_text("a commented word"));
    session.author = "Layla Haddad";
    // Offsets 2 to 11 cover the word "commented".
    session.selection = Selection{doc::body_pos(0, 2), doc::body_pos(0, 11)};
    ASSERT_TRUE(execute(session, "review.newComment", json::Value::object({{"text", "check this"}})));
    ASSERT_TRUE(execute(session, "file.privacyOptions",
                        json::Value::object({{"removePersonalInfo", true}, {"removeDateTime", true}})));
    ASSERT_EQ(session.document.comments->size(), 1U);
    EXPECT_EQ(session.document.comments->begin()->second.author, "Layla Haddad");
    EXPECT_FALSE(session.document.comments->begin()->second.date.empty());

    const auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_TRUE(read->settings->removePersonalInfo);
    EXPECT_TRUE(read->settings->removeDateTime);
    ASSERT_EQ(read->comments->size(), 1U);
    EXPECT_EQ(read->comments->begin()->second.author, "Author");
    EXPECT_TRUE(read->comments->begin()->second.date.empty());
    EXPECT_EQ(read->core->creator, "");
}

}
}
