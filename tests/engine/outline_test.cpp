#include "engine/cmd/outline.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

// Levels 1, 2, body, 3, body, 2, body, 1.
constexpr std::string_view kOutlineText = "Intro\nPart\nbody a\nDeep\nbody b\nPart two\nbody c\nEnd";

void with_headings(doc::Document& d)
{
    const std::vector<std::pair<std::uint32_t, const char*>> styles = {
        {0, "Heading1"}, {1, "Heading2"}, {3, "Heading3"}, {5, "Heading2"}, {7, "Heading1"}};
    for (const auto& [block, style] : styles)
        doc::make_block_mut(d.body[block]).paragraph()->edit().props().style = style;
}

Session outline_session()
{
    auto document = doc::document_from_plain_text(kOutlineText);
    with_headings(document);
    auto session = session_new(std::move(document));
    session.view.mode = ViewMode::Outline;
    return session;
}

void collapse_blocks(Session& session, std::vector<std::uint32_t> blocks)
{
    session.outline.collapsed.clear();
    for (const auto block : blocks)
        session.outline.collapsed.emplace_back(block, heading_key(testing::body_paragraph(session, block).text()));
}

json::Value numbers(std::vector<std::uint64_t> values)
{
    auto out = json::Value::array();
    for (const auto v : values)
        out.push(json::Value(v));
    return out;
}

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
        session.outline.showLevel = c.level;
        EXPECT_EQ(*state(session).get("shown"), numbers(c.shown));
    }
}

TEST(Outline, CollapseAndExpandStepByLevel)
{
    auto session = outline_session();
    session.selection = testing::body_selection(caret_at(0, 0));
    const std::vector<std::vector<std::uint64_t>> collapsing = {{3}, {1, 3, 5}, {0, 1, 3, 5}, {0, 1, 3, 5}};
    for (const auto& expected : collapsing) {
        ASSERT_TRUE(execute(session, "outline.collapse", json::Value::object()).has_value());
        EXPECT_EQ(*state(session).get("collapsed"), numbers(expected));
    }
    ASSERT_TRUE(execute(session, "outline.expand", json::Value::object()).has_value());
    EXPECT_EQ(*state(session).get("collapsed"), numbers({1, 3, 5}));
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
        ASSERT_TRUE(execute(session, "outline.collapse", json::Value::object({{"block", block}})).has_value());
        EXPECT_EQ(*state(session).get("collapsed"), numbers({}));
    }
}

TEST(Outline, Commands)
{
    const auto in_outline = [](Session& s) { s.view.mode = ViewMode::Outline; };
    const auto collapsed_part = [](Session& s) {
        s.view.mode = ViewMode::Outline;
        collapse_blocks(s, {1});
    };
    const std::vector<std::string> paragraphs{"Intro", "Part", "body a", "Deep", "body b", "Part two", "body c", "End"};
    const CommandCase cases[] = {
        {.name = "a heading and its content are selected", .text = std::string(kOutlineText), .prepare = with_headings,
         .selection = caret_at(1, 2), .id = "outline.selectSubtree", .paragraphs = paragraphs,
         .after = testing::BodyRange{1, 0, 4, 6}, .prepare_session = in_outline},
        {.name = "the level in any case of body", .text = std::string(kOutlineText), .prepare = with_headings,
         .id = "outline.level", .params = json::Value::object({{"level", "BODY"}}), .paragraphs = paragraphs,
         .check = [](const Session& s) { EXPECT_FALSE(testing::body_paragraph(s, 0).props().style); }},
        {.name = "promote to the first level", .text = std::string(kOutlineText), .prepare = with_headings,
         .selection = {2, 0, 4, 1}, .id = "outline.promoteToHeading1", .paragraphs = paragraphs,
         .check = [](const Session& s) {
             for (std::uint32_t block : {2, 3, 4})
                 EXPECT_EQ(testing::body_paragraph(s, block).props().style.view(), "Heading1");
         }},
        {.name = "a collapsed heading moves down with its content", .text = std::string(kOutlineText),
         .prepare = with_headings, .selection = caret_at(1, 0), .id = "outline.moveDown",
         .paragraphs = {"Intro", "Part two", "Part", "body a", "Deep", "body b", "body c", "End"},
         .after = caret_at(2, 0),
         .check = [](const Session& s) {
             // Found again by its text at its new place.
             ASSERT_EQ(s.outline.collapsed.size(), 1U);
             EXPECT_EQ(s.outline.collapsed[0].first, 2U);
         },
         .prepare_session = collapsed_part},
        {.name = "promoting takes the hidden headings along", .text = std::string(kOutlineText),
         .prepare = with_headings, .selection = caret_at(1, 0), .id = "outline.promote", .paragraphs = paragraphs,
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 1).props().style.view(), "Heading1");
             EXPECT_EQ(testing::body_paragraph(s, 3).props().style.view(), "Heading2");
         },
         .prepare_session = collapsed_part},
        {.name = "outside Outline view the move is the paragraph's own", .text = std::string(kOutlineText),
         .prepare = with_headings, .selection = caret_at(1, 0), .id = "para.moveDown",
         .paragraphs = {"Intro", "body a", "Part", "Deep", "body b", "Part two", "body c", "End"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Outline, ParametersAndFlags)
{
    auto session = outline_session();
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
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
    auto shown = execute(session, "outline.showLevel", json::Value::object({{"level", "All"}}));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, json::Value::object({{"showLevel", 0}}));
    for (const bool expected : {false, true}) {
        const auto answer = execute(session, "outline.showFormatting", json::Value::object());
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, json::Value::object({{"value", expected}}));
    }
    // One undo takes back a promotion run through the outline command.
    const auto document = session.document;
    ASSERT_TRUE(execute(session, "outline.demote", json::Value::object()).has_value());
    EXPECT_NE(session.document, document);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    EXPECT_EQ(session.document, document);
    ASSERT_TRUE(execute(session, "outline.close", json::Value::object()).has_value());
    EXPECT_EQ(session.view.mode, ViewMode::Print);
}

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
