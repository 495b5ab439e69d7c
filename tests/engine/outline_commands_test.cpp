/*
 * Runs outline commands on one eight-paragraph document and checks the text, caret or selection,
 * styles and collapsed headings they leave. Each table row pairs a command with its input and
 * expected result, and the loop at the end hands the rows to the shared runner. Rows that need the
 * Outline view or a collapsed heading set it on the session, because neither is part of the
 * document.
 */
#include "engine/cmd/view/outline.h"

#include "outline_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace outline_fixtures;

using testing::CommandCase;

// Part (block 1, level 2) owns blocks 1 to 4, because Part two at block 5 is the next heading at
// its level. Selecting its subtree therefore ends at 4, 6, the end of "body b".
TEST(Outline, Commands)
{
    const auto in_outline = [](Session& s) { s.view.mode = ViewMode::Outline; };
    // Collapsing stores a key made from the paragraph's text, so it needs a session that already
    // holds the document.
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
             // The selection touches blocks 2 to 4, so the two body paragraphs become headings
             // along with Deep.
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
             // Part steps over the single paragraph "Part two" and not over "body c" as well, so
             // its index goes from 1 to 2.
             EXPECT_EQ(s.outline.collapsed[0].first, 2U);
         },
         .prepare_session = collapsed_part},
        {.name = "promoting takes the hidden headings along", .text = std::string(kOutlineText),
         .prepare = with_headings, .selection = caret_at(1, 0), .id = "outline.promote", .paragraphs = paragraphs,
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 1).props().style.view(), "Heading1");
             // Deep is hidden inside Part, yet it goes from level 3 to 2 as Part goes from 2 to 1,
             // which keeps their nesting.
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

}
}
