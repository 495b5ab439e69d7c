/*
 * Checks how the outline reports levels, hidden paragraphs and collapsed headings, and how
 * collapsing and expanding move through the levels. The tests drive commands or set the session's
 * outline fields, then read the result back through the state command, which answers with
 * paragraph indexes as JSON arrays. Two small helpers build the expected arrays and fetch that
 * answer.
 */
#include "engine/cmd/view/outline.h"

#include "outline_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace outline_fixtures;

json::Value numbers(std::vector<std::uint64_t> values)
{
    auto out = json::Value::array();
    for (const auto v : values)
        out.push(json::Value(v));
    return out;
}

// A failed command is recorded with EXPECT, because ASSERT returns without a value and cannot be
// used in a function that returns one. The caller then gets a default JSON value.
json::Value state(Session& session)
{
    auto answer = execute(session, "outline.state", json::Value::object());
    EXPECT_TRUE(answer.has_value());
    return answer ? *answer : json::Value();
}

TEST(Outline, LevelsAndHiding)
{
    auto session = outline_session();
    session.view.mode = ViewMode::Print;
    auto report = state(session);
    // Body paragraphs report level 10, one past the deepest heading level.
    EXPECT_EQ(*report.get("levels"), numbers({1, 2, 10, 3, 10, 2, 10, 1}));
    EXPECT_EQ(*report.get("shown"), numbers({0, 1, 2, 3, 4, 5, 6, 7}));
    // Outside Outline view the view commands are refused; the state still answers.
    const auto refused = execute(session, "outline.expand", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), CommandErrorKind::NotAvailable);

    struct Case {
        std::vector<std::uint32_t> collapsed;
        std::uint8_t level;
        std::vector<std::uint64_t> shown;
    };
    // A collapsed heading hides what follows up to the next heading of its level or higher: with
    // block 1 collapsed, blocks 2 to 4 go and block 5 stays. A shown level of 2 keeps headings of
    // levels 1 and 2 and hides body text; 0 sets no limit.
    const Case cases[] = {
        {{1}, 0, {0, 1, 5, 6, 7}},
        {{3}, 0, {0, 1, 2, 3, 5, 6, 7}},
        {{}, 2, {0, 1, 5, 7}},
        {{}, 1, {0, 7}},
        // A collapsed heading hidden below the shown level hides nothing of its own.
        {{3}, 2, {0, 1, 5, 7}},
        {{0, 1}, 0, {0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.size());
        collapse_blocks(session, c.collapsed);
        // Both inputs are set on every pass, since the cases share one session and would otherwise
        // inherit the previous level.
        session.outline.showLevel = c.level;
        EXPECT_EQ(*state(session).get("shown"), numbers(c.shown));
    }
}

TEST(Outline, CollapseAndExpandStepByLevel)
{
    auto session = outline_session();
    session.selection = testing::body_selection(caret_at(0, 0));
    // With the caret on Intro, each run collapses the deepest level still open: Deep at level 3,
    // then both level 2 headings, then Intro itself. The fourth run finds nothing left and still
    // succeeds. End at block 7 lies outside Intro and is not touched.
    const std::vector<std::vector<std::uint64_t>> collapsing = {{3}, {1, 3, 5}, {0, 1, 3, 5}, {0, 1, 3, 5}};
    for (const auto& expected : collapsing) {
        ASSERT_TRUE(execute(session, "outline.collapse", json::Value::object()).has_value());
        EXPECT_EQ(*state(session).get("collapsed"), numbers(expected));
    }
    ASSERT_TRUE(execute(session, "outline.expand", json::Value::object()).has_value());
    EXPECT_EQ(*state(session).get("collapsed"), numbers({1, 3, 5}));
    // Expanding goes the other way, from the outermost level in. Intro is already open, so this
    // run opens blocks 1 and 5 and leaves Deep collapsed.
    ASSERT_TRUE(execute(session, "outline.expand", json::Value::object({{"block", 0}})).has_value());
    EXPECT_EQ(*state(session).get("collapsed"), numbers({3}));

    // Toggling a collapsed heading opens it and every collapsed heading inside it.
    collapse_blocks(session, {0, 3});
    ASSERT_TRUE(execute(session, "outline.toggle", json::Value::object()).has_value());
    EXPECT_EQ(*state(session).get("collapsed"), numbers({}));

    // A shown level turns into collapsed headings first, then one level opens.
    ASSERT_TRUE(execute(session, "outline.showLevel2", json::Value::object()).has_value());
    ASSERT_TRUE(execute(session, "outline.expand", json::Value::object()).has_value());
    auto report = state(session);
    EXPECT_EQ(*report.get("showLevel"), json::Value(0));
    EXPECT_EQ(*report.get("collapsed"), numbers({}));

    // A body paragraph or a block past the end is no target.
    for (const auto block : {2, 40}) {
        // Such a target is not an error: the command succeeds and leaves the list as it was.
        ASSERT_TRUE(execute(session, "outline.collapse", json::Value::object({{"block", block}})).has_value());
        EXPECT_EQ(*state(session).get("collapsed"), numbers({}));
    }
}

}
}
