/*
 * Runs review commands by id on small in-memory sessions and compares the caret, the returned
 * value or the document left behind. The accept and reject cases form a table: each gives a
 * starting text, a step that writes revision marks straight into the document, the command id and
 * the paragraphs expected afterwards. Marks name a revision by its index, so the list has to be
 * filled before a case marks anything. testing::run_command_case takes each row in turn.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewComments, NextAndPreviousWrapAround)
{
    auto session = session_new(doc::document_from_plain_text("aa bb cc"));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.newComment");
    // Offset 10 exists only because the first comment has already put markers into the paragraph;
    // the plain text has just eight characters. The two comments must therefore be made in this
    // order.
    session.selection = selection_caret(doc::body_pos(0, 10));
    run(session, "review.newComment");
    // Anchors stand at 0 and at 9 (after the first pair of markers).
    const auto first = doc::body_pos(0, 0);
    const auto second = doc::body_pos(0, 9);
    // Offset 3 lies between the anchors at 0 and 9, so the first step forward lands on 9. The next
    // has nothing ahead and wraps to 0, and going back from 0 wraps to 9.
    session.selection = selection_caret(doc::body_pos(0, 3));
    run(session, "review.nextComment");
    EXPECT_EQ(session.selection, selection_caret(second));
    run(session, "review.nextComment");
    EXPECT_EQ(session.selection, selection_caret(first));
    run(session, "review.previousComment");
    EXPECT_EQ(session.selection, selection_caret(second));

    // With no comment to go to, the command still succeeds, since run expects success, and the
    // caret stays where it was.
    auto none = session_new(doc::document_from_plain_text("text"));
    none.selection = selection_caret(doc::body_pos(0, 2));
    run(none, "review.nextComment");
    EXPECT_EQ(none.selection, selection_caret(doc::body_pos(0, 2)));
}

TEST(ReviewChanges, TrackChangesToggles)
{
    auto session = session_new(doc::new_document());
    // Without a value the command flips the setting, so a new document goes from off to on and
    // then back to off.
    EXPECT_EQ(run(session, "review.trackChanges"), json::Value::object({{"value", true}}));
    EXPECT_EQ(run(session, "review.trackChanges"), json::Value::object({{"value", false}}));
    // An explicit value sets the state instead of flipping it, so sending true twice leaves
    // tracking on both times.
    EXPECT_EQ(run(session, "review.trackChanges", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
    EXPECT_EQ(run(session, "review.trackChanges", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
}

TEST(ReviewChanges, AcceptAndRejectAll)
{
    // Wraps a case's edit so that the five shared revisions are in place first; the marks below
    // use indices 0 to 4 into that list. The edit is captured by value because the returned
    // function outlives this call.
    auto prepared = [](std::function<void(doc::Document&)> edit) {
        return [edit](doc::Document& d) {
            add_revisions(d);
            edit(d);
        };
    };
    // Resolving everything must empty the whole list, including entries that no text refers to:
    // the insertion cases use only revision 0 of the five.
    auto no_revisions = [](const Session& s) { EXPECT_TRUE(s.document.revisions->empty()); };
    const CommandCase cases[] = {
        {.name = "accept an insertion keeps its text", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { inserted(d, 0, 2, 4); }), .id = "review.acceptAll",
         .paragraphs = {"abcdef"},
         .check = [&](const Session& s) {
             no_revisions(s);
             EXPECT_FALSE(props_at(s, 0, 2).ins.has_value());
         }},
        {.name = "reject an insertion removes it", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { inserted(d, 0, 2, 4); }), .id = "review.rejectAll",
         .paragraphs = {"abef"}, .check = no_revisions},
        {.name = "accept a deletion removes it", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { deleted(d, 0, 1, 3); }), .id = "review.acceptAll",
         .paragraphs = {"adef"}},
        {.name = "reject a deletion keeps it", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { deleted(d, 0, 1, 3); }), .id = "review.rejectAll",
         .paragraphs = {"abcdef"}, .check = [](const Session& s) { EXPECT_FALSE(props_at(s, 0, 1).del); }},
        {.name = "text inserted and deleted goes either way", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
             // Each helper sets one field of the run, so "ab" ends up with both marks. Accepting
             // carries out the deletion, and "abcdef" becomes "cdef".
             inserted(d, 0, 0, 2);
             deleted(d, 0, 0, 2);
         }),
         .id = "review.acceptAll", .paragraphs = {"cdef"}},
        {.name = "text inserted and deleted goes on reject too", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
             // Rejecting undoes the insertion, and that outweighs restoring the deleted text: "ab"
             // was not there before either change, so "cdef" is left again.
             inserted(d, 0, 0, 2);
             deleted(d, 0, 0, 2);
         }),
         .id = "review.rejectAll", .paragraphs = {"cdef"}},
        {.name = "accept an inserted mark keeps the break", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 0, [](doc::CharProps& m) { m.ins = 0; }); }),
         .id = "review.acceptAll", .paragraphs = {"one", "two"}},
        {.name = "reject an inserted mark joins, taking the next mark", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) {
             // The break between two paragraphs belongs to the mark of the first. Rejecting it as
             // inserted joins "one" and "two", and the joined paragraph keeps the second mark,
             // which is made bold here so that the check can tell the two apart.
             mark_of(d, 0, [](doc::CharProps& m) { m.ins = 0; });
             mark_of(d, 1, [](doc::CharProps& m) { m.bold = true; });
         }),
         .id = "review.rejectAll", .paragraphs = {"onetwo"},
         .check = [](const Session& s) { EXPECT_EQ(testing::body_paragraph(s, 0).mark().bold, std::optional(true)); }},
        {.name = "reject an empty inserted paragraph removes it", .text = "one\n\ntwo",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 1, [](doc::CharProps& m) { m.ins = 0; }); }),
         .id = "review.rejectAll", .paragraphs = {"one", "two"}},
        {.name = "accept a deleted mark joins", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 0, [](doc::CharProps& m) { m.del = 1; }); }),
         .id = "review.acceptAll", .paragraphs = {"onetwo"}},
        {.name = "an inserted mark of the last paragraph is only cleared", .text = "one",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 0, [](doc::CharProps& m) { m.ins = 0; }); }),
         .id = "review.rejectAll", .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(testing::body_paragraph(s, 0).mark().ins); }},
        {.name = "reject a formatting change restores it, keeping the link", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
             // The recorded baseline is empty and the link is added after it, so a plain restore
             // of the old properties would drop the link. The check needs bold to be unset and the
             // link still present.
             made_bold(d, 0, 0, 3);
             mark_run(d, 0, 0, 3, [](doc::CharProps& c) { c.link = base::OptStr("https://x.example"); });
         }),
         .id = "review.rejectAll", .paragraphs = {"abcdef"},
         .check = [](const Session& s) {
             const auto& p = props_at(s, 0, 1);
             EXPECT_FALSE(p.bold.has_value());
             EXPECT_FALSE(p.fmtChange);
             EXPECT_EQ(p.link, base::OptStr("https://x.example"));
         }},
        {.name = "accept a formatting change keeps it", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) { made_bold(d, 0, 0, 3); }), .id = "review.acceptAll",
         .paragraphs = {"abcdef"},
         .check = [](const Session& s) {
             // Accepting removes only the record of the change; the bold itself stays on the run.
             EXPECT_EQ(props_at(s, 0, 1).bold, std::optional(true));
             EXPECT_FALSE(props_at(s, 0, 1).fmtChange);
         }},
        {.name = "reject both sides of a move", .text = "moved here\nthere moved",
         .prepare = prepared([](doc::Document& d) {
             // Revisions 3 and 4 are the two halves of one move. Characters 0 to 6 of the first
             // paragraph are "moved " and 5 to 11 of the second are " moved", so rejecting keeps
             // the source and removes the copy, leaving "there".
             deleted(d, 0, 0, 6, 3);
             inserted(d, 1, 5, 11, 4);
         }),
         .id = "review.rejectAll", .paragraphs = {"moved here", "there"}},
        {.name = "reject a paragraph formatting change and its numbering change", .text = "one",
         .prepare = prepared([](doc::Document& d) {
             // Sets up an indent that is 40 now and was 10 before, plus a numbering record under
             // the same revision. Rejecting has to bring back 10 and clear both records, not just
             // the formatting one.
             auto edit = doc::make_block_mut(d.body[0]).paragraph()->edit();
             doc::ParaProps old;
             old.indentLeft = 10;
             edit.props().indentLeft = 40;
             edit.props().fmtChange = doc::PropChange<doc::ParaProps>{2, old};
             edit.props().numChange = doc::NumChange{2, "1."};
         }),
         .id = "review.rejectAll", .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& p = testing::body_paragraph(s, 0).props();
             EXPECT_EQ(p.indentLeft, std::optional(10.0f));
             EXPECT_FALSE(p.fmtChange);
             EXPECT_FALSE(p.numChange);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
