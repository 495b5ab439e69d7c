/*
 * Checks listing, accepting, rejecting and stepping through tracked changes. A document gets its
 * revisions first, then marks on text, paragraph marks or table rows that refer to them by number,
 * and a review command runs on a session made from it. What is checked is the text left, the marks
 * that remain and the selection. The scopes differ: the list of changes leaves out headers,
 * resolving for all reaches them, and accept or reject work from the caret or selection.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewChanges, TablesAndHeadersResolveForAll)
{
    auto document = doc::document_from_plain_text("before");
    add_revisions(document);
    // A one-cell table whose row height change is tracked, and an insertion in a header.
    doc::Table table;
    table.rows.resize(1);
    table.rows[0].props.height = 30;
    // The change keeps the row's former properties while the row already has the new ones.
    // Accepting therefore leaves the height at 30 and rejecting brings back 12.
    doc::RowProps old_row;
    old_row.height = 12;
    table.rows[0].props.fmtChange = doc::PropChange<doc::RowProps>{2, old_row};
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("cell", {}))));
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("after", {}))));
    doc::CharProps inserted_props;
    // Zero is a revision number here, not "off": text that is not inserted has no value at all.
    inserted_props.ins = 0;
    auto header = doc::add_part(document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(doc::paragraph_from_text("new head", inserted_props)))});
    ASSERT_TRUE(header.has_value());

    // Each round starts a new session from the same document, so the rejection still finds the
    // changes the first round accepted.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        auto session = session_new(document);
        // The pane lists the body's row change, never the header's insertion.
        const auto changes = run(session, "review.changes");
        ASSERT_EQ(changes.as_array()->size(), 1U);
        EXPECT_EQ(*changes.at(0)->get("description"), json::Value("Formatted: Height: 30"));
        run(session, accept ? "review.acceptAll" : "review.rejectAll");
        // The table is block 1, between "before" and "after".
        const auto* t = doc::table_at(session.document, doc::StoryRef::body(), {1});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows[0].props.height, std::optional(accept ? 30.0f : 12.0f));
        EXPECT_FALSE(t->rows[0].props.fmtChange);
        EXPECT_EQ(story_text(session, *header), accept ? "new head" : "");
        // A single undo must bring the tracked row change back.
        run(session, "edit.undo");
        EXPECT_TRUE(doc::table_at(session.document, doc::StoryRef::body(), {1})->rows[0].props.fmtChange);
    }
}

TEST(ReviewChanges, AcceptAndRejectAtTheSelection)
{
    // Adds the revisions before the row's own edit, whose marks refer to them. The edit is
    // captured by value because the returned function runs later, when the command table is worked
    // through.
    auto prepared = [](std::function<void(doc::Document&)> edit) {
        return [edit](doc::Document& d) {
            add_revisions(d);
            edit(d);
        };
    };
    // From plain text the first accept only selects the next change, 3 to 5, and resolves nothing
    // yet. A selection of 1 to 3 inside a deletion of six letters removes just "bc" and leaves
    // "adef". Rejecting an inserted paragraph mark takes the break away and joins "one" and "two".
    const CommandCase cases[] = {
        {.name = "a caret in an insertion split by a comment marker accepts the whole word",
         .text = "abcd rest",
         .prepare = prepared([](doc::Document& d) {
             // The marker takes three bytes at offset 2, so "cd" moves to 5 to 7 and the word's
             // insertion is marked in two pieces.
             ASSERT_TRUE(doc::insert_object_at(d, doc::body_pos(0, 2),
                                               doc::InlineObject(doc::InlineObject::CommentStart{0}), {})
                             .has_value());
             inserted(d, 0, 0, 2);
             inserted(d, 0, 5, 7);
         }),
         .selection = caret_at(0, 1), .id = "review.accept", .paragraphs = {"ab" + kObj + "cd rest"},
         .after = caret_at(0, 0),
         .check = [](const Session& s) {
             // One offset on each side of the marker: the caret was in the first piece, yet the
             // second is accepted with it.
             EXPECT_FALSE(props_at(s, 0, 0).ins);
             EXPECT_FALSE(props_at(s, 0, 6).ins);
         }},
        {.name = "reject at the caret removes just that insertion", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
             // Two separate insertions; the caret at 5 is in the second, so "ab" has to stay.
             inserted(d, 0, 0, 2);
             inserted(d, 0, 4, 6);
         }),
         .selection = caret_at(0, 5), .id = "review.reject", .paragraphs = {"abcd"}},
        {.name = "a caret in plain text selects the next change", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { deleted(d, 0, 3, 5); }), .selection = caret_at(0, 1),
         .id = "review.accept", .paragraphs = {"abcdef"}, .after = testing::BodyRange{0, 3, 0, 5}},
        {.name = "a selection resolves what it covers only", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { deleted(d, 0, 0, 6); }), .selection = {0, 1, 0, 3},
         .id = "review.accept", .paragraphs = {"adef"}},
        {.name = "accepting the deleted side of a move accepts the other side", .text = "moved here\nthere moved",
         .prepare = prepared([](doc::Document& d) {
             // The two sides of the move carry different numbers, 3 and 4. Accepting the first
             // takes "moved " out of the first line, and the mark on the second line must go with
             // it.
             deleted(d, 0, 0, 6, 3);
             inserted(d, 1, 5, 11, 4);
         }),
         .selection = caret_at(0, 2), .id = "review.accept", .paragraphs = {"here", "there moved"},
         .check = [](const Session& s) { EXPECT_FALSE(props_at(s, 1, 7).ins); }},
        {.name = "a caret at the end with an inserted mark rejects the break", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 0, [](doc::CharProps& m) { m.ins = 0; }); }),
         .selection = caret_at(0, 3), .id = "review.reject", .paragraphs = {"onetwo"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ReviewChanges, NavigationWalksTheBody)
{
    auto document = doc::document_from_plain_text("abcdef\nghij");
    add_revisions(document);
    // One change in each paragraph, so a step has to cross from one block to the next.
    inserted(document, 0, 1, 2);
    deleted(document, 1, 2, 4);
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({1, 2, 1, 4}));
    // Past the last change the walk starts again at the first; going back from the start below
    // leads to the last.
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.previousChange");
    EXPECT_EQ(session.selection, testing::body_selection({1, 2, 1, 4}));
    run(session, "review.previousChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));

    run(session, "review.acceptAll");
    // Taken after everything is accepted, since that may itself move the selection. With no change
    // left to find, the next step must leave it alone.
    const auto selection = session.selection;
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, selection);
}

}
}
