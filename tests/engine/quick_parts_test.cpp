/*
 * Drives the Quick Parts and command search commands through execute and reads their JSON answers.
 * The Quick Parts test is one sequence on a single session: it saves a selection under a name,
 * inserts it elsewhere through a second command, then saves again and deletes, so each step relies
 * on the parts left by the earlier ones. The search test checks which commands match and what
 * happens without a query.
 */
#include "engine/cmd/tools/quick_parts.h"

#include "command_cases.h"
#include "base/case_map.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// Keeps the order of the answer, so a comparison with the result checks the order of the matches
// too.
std::vector<std::string> ids_of(const json::Value& answer)
{
    std::vector<std::string> out;
    for (const json::Value& match : *answer.get("matches")->as_array())
        out.push_back(std::string(match.get("id")->str()));
    return out;
}

TEST(QuickParts, SavedContentIsInsertedAgainAndListed)
{
    auto session = session_new(doc::document_from_plain_text("Yours sincerely,\nSalma Haddad\nbody"));
    testing::expect_refused(session, "insert.quickParts", params_of(R"({"save": "closing"})"),
                            "select the content to save");
    // Offset 12 is the end of "Salma Haddad", so the saved part covers two whole paragraphs.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(1, 12)};
    auto saved = execute(session, "insert.quickParts", params_of(R"({"save": "closing"})"));
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, params_of(R"({"parts": ["closing"]})"));

    // The caret stands at the end of "body". The first saved paragraph joins that text and the
    // second becomes a paragraph of its own, which is why the caret ends up in paragraph 3.
    session.selection = selection_caret(doc::body_pos(2, 4));
    auto inserted = execute(session, "insert.autoText", params_of(R"({"insert": "closing"})"));
    ASSERT_TRUE(inserted) << inserted.error().message();
    EXPECT_EQ(testing::body_paragraphs(session),
              (std::vector<std::string>{"Yours sincerely,", "Salma Haddad", "bodyYours sincerely,", "Salma Haddad"}));
    EXPECT_EQ(session.selection.focus, doc::body_pos(3, 12)) << "the caret ends the inserted content";

    // A failing insert after a save keeps the save.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 5)};
    const auto failed = execute(session, "insert.quickParts", params_of(R"({"save": "yours", "insert": "missing"})"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "no Quick Part `missing`");
    // The answer lists the parts that remain, so it shows two things at once: "closing" is gone,
    // and "yours" was kept by the command that failed.
    EXPECT_EQ(*execute(session, "insert.quickParts", params_of(R"({"delete": "closing"})")),
              params_of(R"({"parts": ["yours"]})"));
}

TEST(CommandSearch, EveryWordInTheLabelPlaceOrId)
{
    auto session = session_new(doc::document_from_plain_text(""));
    const auto macro = ids_of(*execute(session, "tools.search", params_of(R"({"query": "  HEADER  remove "})")));
    // "remove" in the id, "header" in the label or the ribbon place; lower case either way.
    EXPECT_EQ(macro, (std::vector<std::string>{"insert.removeEmptyHeaders", "insert.removeHeader", "insert.removeFooter"}));
    const json::Value footer = *execute(session, "tools.search", params_of(R"({"query": "footer"})"));
    EXPECT_GT(footer.get("matches")->as_array()->size(), 3U);
    for (const json::Value& match : *footer.get("matches")->as_array()) {
        // The word may sit in the label, the place or the id, so the three are joined before the
        // search, and lowered because the query is compared without regard to case.
        const std::string text = base::unicode_lower(std::string(match.get("label")->str()) + " " +
                                                     std::string(match.get("location")->str()) + " " +
                                                     std::string(match.get("id")->str()));
        EXPECT_NE(text.find("footer"), std::string::npos) << text;
    }
    // A query of blanks holds no word and finds nothing, rather than matching each command.
    EXPECT_TRUE(ids_of(*execute(session, "tools.search", params_of(R"({"query": "   "})"))).empty());

    // Cleared so that the count below covers just the next call. Without a query it returns no
    // matches and asks the interface to open the command list instead.
    session.interface_requests.clear();
    EXPECT_TRUE(ids_of(*execute(session, "tools.search", json::Value::object())).empty());
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0], params_of(R"({"open": "commands"})"));
}

}
}
