/*
 * Covers the review options and the handling of cut and paste as a tracked move. The options test
 * sends parameters through the commands and checks both the answers and the session fields behind
 * them. The move test calls the hooks directly: a cut leaves a pending move in the session, a
 * paste of the same text turns it into an insertion revision, and the move is then accepted or
 * rejected by name.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewOptions, TrackingOptionsAndMarkup)
{
    auto session = session_new(doc::new_document());
    // With no parameters the command changes nothing and returns the current options.
    const auto defaults = run(session, "review.trackingOptions");
    EXPECT_EQ(defaults.as_object()->size(), 13U);
    EXPECT_EQ(*defaults.get("insertColor"), json::Value("byAuthor"));

    // Kept for comparison: the next call mixes a valid "comments" with a "balloons" value that is
    // wrong only in its capital letter. The whole call must be refused, with the valid part not
    // applied either.
    const auto options = session.options.markup;
    EXPECT_EQ(failure(session, "review.trackingOptions",
                      json::Value::object({{"comments", false}, {"balloons", "Inline"}})),
              "bad parameters: `balloons`: revisions|inline|commentsAndFormatting");
    EXPECT_EQ(session.options.markup, options);
    struct Bad {
        json::Value params;
        std::string message;
    };
    // Each entry has a single wrong value. The last one shows that the colour options differ:
    // "byAuthor" is accepted for insertions but not for changed lines.
    const Bad bad[] = {
        {json::Value::object({{"commentDisplay", "x"}}), "bad parameters: `commentDisplay`: margin|selected"},
        {json::Value::object({{"insertMark", "x"}}), "bad parameters: unknown `insertMark`"},
        {json::Value::object({{"deleteMark", "x"}}), "bad parameters: unknown `deleteMark`"},
        {json::Value::object({{"changedLines", "x"}}), "bad parameters: unknown `changedLines`"},
        {json::Value::object({{"deleteColor", "red"}}), "bad parameters: `deleteColor`: \"byAuthor\" or RRGGBB"},
        {json::Value::object({{"changedLinesColor", "byAuthor"}}),
         "bad parameters: `changedLinesColor`: \"auto\" or RRGGBB"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(failure(session, "review.trackingOptions", b.params), b.message);

    const auto set = run(session, "review.trackingOptions",
                         json::Value::object({{"insertColor", "#a0b1c2"}, {"comments", "no"}, {"trackFormatting", false}}));
    // Colours are stored without the leading "#" and in capitals. The text "no" is not a boolean,
    // so "comments" keeps its value of true.
    EXPECT_EQ(*set.get("insertColor"), json::Value("A0B1C2"));
    EXPECT_EQ(*set.get("comments"), json::Value(true));
    EXPECT_FALSE(session.options.markup.trackFormatting);
    EXPECT_EQ(*run(session, "review.trackingOptions", json::Value::object({{"insertColor", "byAuthor"}}))
                   .get("insertColor"),
              json::Value("byAuthor"));

    const bool shown = session.view.showMarkup;
    EXPECT_EQ(run(session, "review.markup", json::Value::object({{"value", "original"}})),
              json::Value::object({{"showMarkup", false}}));
    EXPECT_EQ(run(session, "review.markup", json::Value::object({{"value", "all"}})),
              json::Value::object({{"showMarkup", true}}));
    run(session, "review.markup", json::Value::object({{"value", 3}}));
    // Compares with the state read before the first markup call, not with the one just before this
    // call.
    EXPECT_EQ(session.view.showMarkup, !shown);
    // Fixes the starting state, so the results below do not depend on the calls above.
    session.view.showMarkup = true;
    EXPECT_EQ(run(session, "review.showMarkup", json::Value::object({{"value", "no"}})),
              json::Value::object({{"value", false}}));
    EXPECT_EQ(run(session, "review.showMarkup", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
}

TEST(ReviewMoves, SentencesAndTheCutPasteHooks)
{
    struct Case {
        std::string text;
        bool finished;
    };
    // "Hello world." counts while "Done.", a single word, does not. Spaces after the end, a
    // no-break space included, and a closing quote do not matter, but a line break inside the text
    // rules it out.
    const Case cases[] = {
        {"Hello world.", true}, {"Done.", false}, {"He said \"go now.\"  ", true}, {"one, two,", false},
        {"two\nlines.", false}, {"انتهى الأمر؟", false}, {"Well then\u2026\u00A0", true}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_finished_sentence(c.text), c.finished) << c.text;

    auto session = tracking_session("Hello world. Rest");
    session.selection = testing::body_selection({0, 0, 0, 13});
    auto cut = cut_as_tracked_move(session, "Hello world. ");
    // The outer check is for an error, the inner value tells whether the cut was taken as a move.
    // The text stays in the paragraph, since a tracked cut only marks it as deleted.
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(*cut);
    EXPECT_TRUE(session.pending_move.has_value());
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "Hello world. Rest");
    // Pasting other text is not a move, and it also discards the pending one, so the next part
    // needs a new session.
    EXPECT_FALSE(paste_as_tracked_move(session, "something else").has_value());
    EXPECT_FALSE(session.pending_move.has_value());

    session = tracking_session("Hello world. Rest");
    session.selection = testing::body_selection({0, 0, 0, 13});
    ASSERT_TRUE(*cut_as_tracked_move(session, "Hello world. "));
    const auto insert = paste_as_tracked_move(session, "Hello world. ");
    ASSERT_TRUE(insert.has_value());
    EXPECT_EQ((*session.document.revisions)[*insert].move_name, base::OptStr("move1"));
    // The paste itself belongs to the caller; here it is written by hand.
    doc::CharProps props;
    props.ins = *insert;
    // Offset 17 is the end of "Hello world. Rest". The properties carry the returned revision
    // index, which ties the new text to the move.
    ASSERT_TRUE(doc::insert_text_at(session.document, doc::body_pos(0, 17), " Hello world.", props).has_value());
    // The range is empty, but offset 2 lies inside the cut text, and that is enough to find the
    // move.
    const auto names = move_names_in_range(session, doc::body_pos(0, 2), doc::body_pos(0, 2), std::nullopt);
    EXPECT_EQ(names, (std::set<std::string>{"move1"}));
    EXPECT_TRUE(has_tracked_moves(session.document));
    // Rejecting works on a copy, so that accepting can start from the same state.
    auto rejected = session;
    ASSERT_TRUE(resolve_moves_by_name(rejected, names, false).has_value());
    EXPECT_EQ(testing::body_paragraph(rejected, 0).text(), "Hello world. Rest");
    EXPECT_FALSE(props_at(rejected, 0, 2).del);
    ASSERT_TRUE(resolve_moves_by_name(session, names, true).has_value());
    // Accepting removes the 13 cut characters, which leaves "Rest" followed by the pasted " Hello
    // world."; offset 8 is inside that pasted part.
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "Rest Hello world.");
    EXPECT_FALSE(props_at(session, 0, 8).ins);
}

}
}
