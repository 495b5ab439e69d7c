// The Review tab's commands by id: comments and their threads, tracked changes accepted and
// rejected at the selection and for all, navigation, the reviewing pane, the markup options and
// the formatting changes recorded while tracking.

#include "engine/cmd/review.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

const std::string kObj = "\xEF\xBF\xBC";

json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string failure(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    return result ? std::string("succeeded") : result.error().message();
}

std::string story_text(const Session& session, std::uint32_t part)
{
    return doc::story_plain_text(session.document, doc::StoryRef::part(part), doc::PlainTextMode::Visible);
}

// Revisions 0 (insert by A), 1 (delete by A), 2 (format by A), 3 and 4 the two halves of "move1".
void add_revisions(doc::Document& d)
{
    auto& list = d.revisions.make_mut();
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Format, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", base::OptStr("move1")});
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", base::OptStr("move1")});
}

void mark_run(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b,
              std::function<void(doc::CharProps&)> edit)
{
    auto& paragraph = *doc::make_block_mut(d.body[block]).paragraph();
    ASSERT_TRUE(doc::apply_char_props(paragraph, a, b, edit).has_value());
}

void inserted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev = 0)
{
    mark_run(d, block, a, b, [rev](doc::CharProps& c) { c.ins = rev; });
}

void deleted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev = 1)
{
    mark_run(d, block, a, b, [rev](doc::CharProps& c) { c.del = rev; });
}

// Bold now, plain before.
void made_bold(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b)
{
    mark_run(d, block, a, b, [](doc::CharProps& c) {
        c.bold = true;
        c.fmtChange = doc::PropChange<doc::CharProps>{2, doc::CharProps{}};
    });
}

void mark_of(doc::Document& d, std::uint32_t block, std::function<void(doc::CharProps&)> edit)
{
    auto change = doc::make_block_mut(d.body[block]).paragraph()->edit();
    edit(change.mark());
}

const doc::CharProps& props_at(const Session& s, std::uint32_t block, std::uint64_t off)
{
    return doc::char_props_at(testing::body_paragraph(s, block), off);
}

TEST(ReviewComments, NewCommentAnchorsAndStory)
{
    const CommandCase cases[] = {
        {.name = "a caret inside the second word anchors that word without its space", .text = "one two ",
         .selection = caret_at(0, 5), .id = "review.newComment", .params = json::Value::object({{"text", "note"}}),
         .paragraphs = {"one " + kObj + "two" + kObj + " "},
         .check =
             [](const Session& s) {
                 const auto* comment = s.document.comments->get(0);
                 ASSERT_NE(comment, nullptr);
                 EXPECT_EQ(comment->author, s.author);
                 EXPECT_EQ(story_text(s, comment->part), "note");
                 EXPECT_TRUE(s.view.commentsPane);
                 EXPECT_EQ(comment->date.size(), 20U);
             }},
        {.name = "an empty paragraph gets both markers at the caret", .text = "", .id = "review.newComment",
         .paragraphs = {kObj + kObj},
         .check =
             [](const Session& s) {
                 const auto* comment = s.document.comments->get(0);
                 ASSERT_NE(comment, nullptr);
                 EXPECT_EQ(story_text(s, comment->part), "");
             }},
        {.name = "a selection is the range, across paragraphs", .text = "سلام عليكم\nbye",
         .selection = {1, 2, 0, 0}, .id = "review.newComment", .params = json::Value::object({{"text", "ملاحظة"}}),
         .paragraphs = {kObj + "سلام عليكم", "by" + kObj + "e"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ReviewComments, IdsFollowTheLargestAndFillGapsAtTheTop)
{
    constexpr std::uint32_t kMax = 4294967295U;
    struct Case {
        std::vector<std::uint32_t> keys;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {{}, 0}, {{0, 1, 5}, 6}, {{kMax}, 0}, {{0, 1, kMax}, 2}, {{kMax, 0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        std::optional<std::uint32_t> largest;
        for (auto k : c.keys)
            largest = std::max(largest.value_or(0), k);
        EXPECT_EQ(next_free_id(largest, c.keys, 0), c.expected);
    }
}

TEST(ReviewComments, ThreadsRepliesEditsAndDeletes)
{
    auto session = session_new(doc::document_from_plain_text("first second\nthird"));
    session.selection = testing::body_selection({0, 0, 0, 5});
    EXPECT_EQ(*run(session, "review.newComment", json::Value::object({{"text", "top"}})).get("id"), json::Value(0));
    const auto reply = run(session, "review.reply", json::Value::object({{"id", 0}, {"text", "r1"}}));
    EXPECT_EQ(reply, json::Value::object({{"id", 1}}));
    run(session, "review.reply", json::Value::object({{"id", 1}, {"text", "r2"}}));
    run(session, "review.reply", json::Value::object({{"id", 0.9}, {"text", "r3"}}));
    EXPECT_EQ(session.document.comments->get(2)->parent, std::optional<std::uint32_t>(1));
    EXPECT_EQ(session.document.comments->get(3)->parent, std::optional<std::uint32_t>(0));

    // Replies have no markers and come after the anchored comments in the list.
    const auto list = run(session, "review.comments");
    ASSERT_EQ(list.as_array()->size(), 4U);
    EXPECT_EQ(*list.at(0)->get("id"), json::Value(0));
    EXPECT_EQ(*list.at(0)->get("text"), json::Value("top"));
    EXPECT_TRUE(list.at(1)->get("anchor")->is_null());

    run(session, "review.editComment", json::Value::object({{"id", 1}, {"text", "a\r\n\r\nb"}}));
    const auto part = session.document.comments->get(1)->part;
    EXPECT_EQ(doc::story_paragraph_paths(session.document, doc::StoryRef::part(part)).size(), 3U);
    EXPECT_EQ(story_text(session, part), "a\n\nb");

    // A second anchor in a header: deleting the thread removes every marker, there too.
    auto header = doc::add_part(session.document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(doc::paragraph_from_text("head", {})))});
    ASSERT_TRUE(header.has_value());
    ASSERT_TRUE(doc::insert_object_at(session.document, doc::Pos{doc::StoryRef::part(*header), {0}, 0},
                                      doc::InlineObject(doc::InlineObject::CommentEnd{2}), {})
                    .has_value());
    const auto parts_before = session.document.parts->size();
    const auto deleted = run(session, "review.deleteComment", json::Value::object({{"id", 0}}));
    EXPECT_EQ(deleted, json::Value::object({{"deleted", json::Value::array({0, 1, 3, 2})}}));
    EXPECT_TRUE(session.document.comments->empty());
    EXPECT_EQ(session.document.parts->size(), parts_before - 4);
    EXPECT_EQ(story_text(session, *header), "head");
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "first second");
    EXPECT_EQ(run(session, "review.deleteComment", json::Value::object({{"all", true}})),
              json::Value::object({{"deleted", json::Value::array()}}));
    EXPECT_EQ(run(session, "review.deleteComment", json::Value::object({{"id", 9}})),
              json::Value::object({{"deleted", json::Value::array({9})}}));
}

TEST(ReviewComments, ErrorsAndResolving)
{
    auto session = session_new(doc::document_from_plain_text("one two"));
    run(session, "review.newComment", json::Value::object({{"text", "x"}}));
    struct Case {
        std::string_view id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"review.reply", json::Value::object({{"text", "t"}}), "bad parameters: `id` required"},
        {"review.reply", json::Value::object({{"id", -1}, {"text", "t"}}), "bad parameters: `id` required"},
        {"review.reply", json::Value::object({{"id", 7}, {"text", "t"}}), "bad parameters: no such comment"},
        {"review.reply", json::Value::object({{"id", 0}}), "bad parameters: `text` (string) is required"},
        {"review.editComment", json::Value::object({{"id", 4294967296ULL}, {"text", "t"}}),
         "bad parameters: `id` required"},
        {"review.editComment", json::Value::object({{"id", 7}}), "bad parameters: `text` (string) is required"},
        {"review.editComment", json::Value::object({{"id", 7}, {"text", "t"}}), "bad parameters: no such comment"},
        {"review.resolveComment", json::Value::object({{"id", 7}}), "bad parameters: no such comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        const auto document = session.document;
        EXPECT_EQ(failure(session, c.id, c.params), c.message);
        EXPECT_EQ(session.document, document);
    }
    // The caret's comment: toggled twice it is as before; a value sets it.
    session.selection = selection_caret(doc::body_pos(0, 2));
    run(session, "review.resolveComment");
    EXPECT_TRUE(session.document.comments->get(0)->resolved);
    run(session, "review.resolveComment");
    EXPECT_FALSE(session.document.comments->get(0)->resolved);
    run(session, "review.resolveComment", json::Value::object({{"value", true}}));
    run(session, "review.resolveComment", json::Value::object({{"value", true}}));
    EXPECT_TRUE(session.document.comments->get(0)->resolved);

    auto plain = session_new(doc::document_from_plain_text("none"));
    EXPECT_EQ(failure(plain, "review.deleteComment", json::Value::object()), "bad parameters: no comment here");
    EXPECT_EQ(failure(plain, "review.resolveComment", json::Value::object()), "bad parameters: `id` required");
}

TEST(ReviewComments, NextAndPreviousWrapAround)
{
    auto session = session_new(doc::document_from_plain_text("aa bb cc"));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.newComment");
    session.selection = selection_caret(doc::body_pos(0, 10));
    run(session, "review.newComment");
    // Anchors stand at 0 and at 9 (after the first pair of markers).
    const auto first = doc::body_pos(0, 0);
    const auto second = doc::body_pos(0, 9);
    session.selection = selection_caret(doc::body_pos(0, 3));
    run(session, "review.nextComment");
    EXPECT_EQ(session.selection, selection_caret(second));
    run(session, "review.nextComment");
    EXPECT_EQ(session.selection, selection_caret(first));
    run(session, "review.previousComment");
    EXPECT_EQ(session.selection, selection_caret(second));

    auto none = session_new(doc::document_from_plain_text("text"));
    none.selection = selection_caret(doc::body_pos(0, 2));
    run(none, "review.nextComment");
    EXPECT_EQ(none.selection, selection_caret(doc::body_pos(0, 2)));
}

TEST(ReviewChanges, TrackChangesToggles)
{
    auto session = session_new(doc::new_document());
    EXPECT_EQ(run(session, "review.trackChanges"), json::Value::object({{"value", true}}));
    EXPECT_EQ(run(session, "review.trackChanges"), json::Value::object({{"value", false}}));
    EXPECT_EQ(run(session, "review.trackChanges", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
    EXPECT_EQ(run(session, "review.trackChanges", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
}

TEST(ReviewChanges, AcceptAndRejectAll)
{
    auto prepared = [](std::function<void(doc::Document&)> edit) {
        return [edit](doc::Document& d) {
            add_revisions(d);
            edit(d);
        };
    };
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
             inserted(d, 0, 0, 2);
             deleted(d, 0, 0, 2);
         }),
         .id = "review.acceptAll", .paragraphs = {"cdef"}},
        {.name = "text inserted and deleted goes on reject too", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
             inserted(d, 0, 0, 2);
             deleted(d, 0, 0, 2);
         }),
         .id = "review.rejectAll", .paragraphs = {"cdef"}},
        {.name = "accept an inserted mark keeps the break", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) { mark_of(d, 0, [](doc::CharProps& m) { m.ins = 0; }); }),
         .id = "review.acceptAll", .paragraphs = {"one", "two"}},
        {.name = "reject an inserted mark joins, taking the next mark", .text = "one\ntwo",
         .prepare = prepared([](doc::Document& d) {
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
             EXPECT_EQ(props_at(s, 0, 1).bold, std::optional(true));
             EXPECT_FALSE(props_at(s, 0, 1).fmtChange);
         }},
        {.name = "reject both sides of a move", .text = "moved here\nthere moved",
         .prepare = prepared([](doc::Document& d) {
             deleted(d, 0, 0, 6, 3);
             inserted(d, 1, 5, 11, 4);
         }),
         .id = "review.rejectAll", .paragraphs = {"moved here", "there"}},
        {.name = "reject a paragraph formatting change and its numbering change", .text = "one",
         .prepare = prepared([](doc::Document& d) {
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

TEST(ReviewChanges, TablesAndHeadersResolveForAll)
{
    auto document = doc::document_from_plain_text("before");
    add_revisions(document);
    // A one-cell table whose row height change is tracked, and an insertion in a header.
    doc::Table table;
    table.rows.resize(1);
    table.rows[0].props.height = 30;
    doc::RowProps old_row;
    old_row.height = 12;
    table.rows[0].props.fmtChange = doc::PropChange<doc::RowProps>{2, old_row};
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("cell", {}))));
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("after", {}))));
    doc::CharProps inserted_props;
    inserted_props.ins = 0;
    auto header = doc::add_part(document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(doc::paragraph_from_text("new head", inserted_props)))});
    ASSERT_TRUE(header.has_value());

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        auto session = session_new(document);
        // The pane lists the body's row change, never the header's insertion.
        const auto changes = run(session, "review.changes");
        ASSERT_EQ(changes.as_array()->size(), 1U);
        EXPECT_EQ(*changes.at(0)->get("description"), json::Value("Formatted: Height: 30"));
        run(session, accept ? "review.acceptAll" : "review.rejectAll");
        const auto* t = doc::table_at(session.document, doc::StoryRef::body(), {1});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows[0].props.height, std::optional(accept ? 30.0f : 12.0f));
        EXPECT_FALSE(t->rows[0].props.fmtChange);
        EXPECT_EQ(story_text(session, *header), accept ? "new head" : "");
        run(session, "edit.undo");
        EXPECT_TRUE(doc::table_at(session.document, doc::StoryRef::body(), {1})->rows[0].props.fmtChange);
    }
}

TEST(ReviewChanges, AcceptAndRejectAtTheSelection)
{
    auto prepared = [](std::function<void(doc::Document&)> edit) {
        return [edit](doc::Document& d) {
            add_revisions(d);
            edit(d);
        };
    };
    const CommandCase cases[] = {
        {.name = "a caret in an insertion split by a comment marker accepts the whole word",
         .text = "abcd rest",
         .prepare = prepared([](doc::Document& d) {
             ASSERT_TRUE(doc::insert_object_at(d, doc::body_pos(0, 2),
                                               doc::InlineObject(doc::InlineObject::CommentStart{0}), {})
                             .has_value());
             inserted(d, 0, 0, 2);
             inserted(d, 0, 5, 7);
         }),
         .selection = caret_at(0, 1), .id = "review.accept", .paragraphs = {"ab" + kObj + "cd rest"},
         .after = caret_at(0, 0),
         .check = [](const Session& s) {
             EXPECT_FALSE(props_at(s, 0, 0).ins);
             EXPECT_FALSE(props_at(s, 0, 6).ins);
         }},
        {.name = "reject at the caret removes just that insertion", .text = "abcdef",
         .prepare = prepared([](doc::Document& d) {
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
    inserted(document, 0, 1, 2);
    deleted(document, 1, 2, 4);
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({1, 2, 1, 4}));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.previousChange");
    EXPECT_EQ(session.selection, testing::body_selection({1, 2, 1, 4}));
    run(session, "review.previousChange");
    EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 2}));

    run(session, "review.acceptAll");
    const auto selection = session.selection;
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, selection);
}

TEST(ReviewChanges, PaneItemsAndDescriptions)
{
    auto document = doc::document_from_plain_text("abcdef\nghi");
    add_revisions(document);
    inserted(document, 0, 0, 1);
    mark_run(document, 0, 1, 2, [](doc::CharProps& c) {
        c.ins = 0;
        c.italic = true;
    });
    made_bold(document, 0, 3, 4);
    made_bold(document, 0, 4, 6);
    mark_run(document, 0, 4, 6, [](doc::CharProps& c) { c.italic = true; });
    made_bold(document, 0, 2, 3);
    mark_of(document, 0, [](doc::CharProps& m) { m.ins = 4; });
    auto session = session_new(document);
    const auto items = revision_items(session);
    std::vector<std::string> kinds;
    for (const auto& item : items)
        kinds.push_back(item.kind);
    // Two insert runs stay apart; bold over 2..4 merges, bold with italic at 4..6 does not.
    EXPECT_EQ(kinds, (std::vector<std::string>{"insert", "insert", "format", "format", "moveTo"}));
    EXPECT_EQ(items[2].start, doc::body_pos(0, 2));
    EXPECT_EQ(items[2].end, doc::body_pos(0, 4));
    EXPECT_EQ(items[4].end, doc::body_pos(1, 0));

    const auto json_items = run(session, "review.changes");
    EXPECT_EQ(*json_items.at(0)->get("text"), json::Value("a"));
    EXPECT_EQ(*json_items.at(0)->get("author"), json::Value("A"));
    EXPECT_EQ(*json_items.at(2)->get("description"), json::Value("Formatted: Bold"));
    EXPECT_EQ(*json_items.at(3)->get("description"), json::Value("Formatted: Bold, Italic"));
    EXPECT_EQ(*json_items.at(4)->get("description"), json::Value("Moved to"));
    EXPECT_EQ(*json_items.at(4)->get("move"), json::Value("move1"));

    EXPECT_TRUE(body_has_plain_insertions(session.document));
    EXPECT_TRUE(body_has_format_changes(session.document));
    const auto segments = insertion_segments(session);
    ASSERT_EQ(segments.size(), 1U);
    EXPECT_EQ(segments[0].preview, "ab");
    const auto ends = move_endpoints(session);
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].name, "move1");
    EXPECT_FALSE(ends[0].from_side);

    // An item whose revision is past the list still has its text.
    RevisionItem stray{doc::body_pos(0, 0), doc::body_pos(0, 2), {}, 99, "moveTo"};
    const auto stray_json = tracked_change_to_json(session.document, stray);
    EXPECT_TRUE(stray_json.get("author")->is_null());
    EXPECT_EQ(*stray_json.get("text"), json::Value("ab"));
    EXPECT_EQ(stray_json.get("description"), nullptr);

    auto empty = session_new(doc::document_from_plain_text("plain"));
    EXPECT_EQ(run(empty, "review.changes"), json::Value::array());
}

TEST(ReviewFormat, DescriptionsAndLabels)
{
    struct Case {
        json::Value entry;
        std::string text;
    };
    const Case cases[] = {
        {json::Value::object({{"prop", "bold"}, {"value", true}}), "Bold"},
        {json::Value::object({{"prop", "italic"}, {"value", false}}), "Not italic"},
        {json::Value::object({{"prop", "size"}, {"value", 11.0}}), "Size: 11"},
        {json::Value::object({{"prop", "size"}, {"value", 2.25}}), "Size: 2.25"},
        {json::Value::object({{"prop", "spaceBefore"}, {"value", 0.5}}), "Space before: 0.5"},
        {json::Value::object({{"prop", "underlineColor"}, {"value", json::Value()}}), "Underline color: (default)"},
        {json::Value::object({{"prop", "font"}, {"value", "Amiri"}}), "Font: Amiri"},
        {json::Value::object({{"value", json::Value()}}), ": (default)"},
        {json::Value::object({{"prop", "tabs"}, {"value", json::Value::array({1})}}), "Tabs: [1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_prop_change(c.entry), c.text) << c.entry.to_compact();
    EXPECT_EQ(prop_label("pageW"), "Page w");
    EXPECT_EQ(prop_label("fontCs"), "Font cs");
    EXPECT_EQ(prop_label(std::string(70, 'a') + "B"), "A" + std::string(63, 'a'));
    EXPECT_EQ(format_change_description({}), "Formatted");

    doc::CharProps now;
    now.size = 14;
    now.ins = 3;
    doc::CharProps old;
    old.size = 11;
    old.bold = true;
    old.link = base::OptStr("x");
    now.fmtChange = doc::PropChange<doc::CharProps>{0, old};
    const auto list = char_props_change_list(now);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0], json::Value::object({{"prop", "size"}, {"value", 14.0}}));
    EXPECT_EQ(list[1], json::Value::object({{"prop", "bold"}, {"value", false}}));
    EXPECT_EQ(format_change_description(list), "Formatted: Size: 14, Not bold");
    EXPECT_TRUE(char_props_change_list(doc::CharProps{}).empty());
}

// --- Recording ---------------------------------------------------------------------------------------

Session tracking_session(std::string_view text)
{
    auto session = session_new(doc::document_from_plain_text(text));
    session.document.settings.make_mut().trackChanges = true;
    return session;
}

TEST(ReviewFormat, RecordsFormattingWhileTracking)
{
    auto session = tracking_session("one two three");
    session.selection = testing::body_selection({0, 4, 0, 7});
    run(session, "format.bold");
    const auto& paragraph = testing::body_paragraph(session, 0);
    ASSERT_EQ(paragraph.runs().size(), 3U);
    const auto& bold = *paragraph.runs()[1].props;
    ASSERT_TRUE(bold.fmtChange);
    EXPECT_EQ(bold.fmtChange->old, doc::CharProps{});
    ASSERT_EQ(session.document.revisions->size(), 1U);
    const auto& revision = (*session.document.revisions)[bold.fmtChange->rev];
    EXPECT_EQ(revision.kind, doc::RevisionKind::Format);
    EXPECT_EQ(revision.author, session.author);
    EXPECT_FALSE(paragraph.runs()[0].props->fmtChange);

    // Italic by the same author keeps the first baseline and revision.
    run(session, "format.italic");
    const auto& both = props_at(session, 0, 5);
    ASSERT_TRUE(both.fmtChange);
    EXPECT_EQ(both.fmtChange->old, doc::CharProps{});
    EXPECT_EQ(session.document.revisions->size(), 1U);

    // Another author's change measures from what the first left.
    session.author = "Other";
    run(session, "format.underline");
    const auto& other = props_at(session, 0, 5);
    ASSERT_TRUE(other.fmtChange);
    EXPECT_EQ(other.fmtChange->old.bold, std::optional(true));
    EXPECT_EQ(other.fmtChange->old.italic, std::optional(true));
    EXPECT_EQ((*session.document.revisions)[other.fmtChange->rev].author, "Other");

    // Undo brings back exactly the state before, and records nothing itself.
    run(session, "edit.undo");
    EXPECT_EQ(props_at(session, 0, 5).fmtChange->old, doc::CharProps{});
    EXPECT_FALSE(props_at(session, 0, 5).underline.has_value());
}

TEST(ReviewFormat, WhatIsNeverRecorded)
{
    struct Case {
        std::string name;
        bool track;
        bool track_formatting;
        std::string author_of_insertion;
    };
    const Case cases[] = {
        {"tracking off", false, true, ""},
        {"formatting not tracked", true, false, ""},
        {"the author's own insertion", true, true, "Norvel User"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text("one two"));
        session.document.settings.make_mut().trackChanges = c.track;
        session.options.markup.trackFormatting = c.track_formatting;
        if (!c.author_of_insertion.empty()) {
            session.document.revisions.make_mut().push_back(
                {doc::RevisionKind::Insert, c.author_of_insertion, "2026-01-01T00:00:00Z", {}});
            inserted(session.document, 0, 0, 7, 0);
        }
        session.selection = testing::body_selection({0, 0, 0, 3});
        run(session, "format.bold");
        EXPECT_FALSE(props_at(session, 0, 1).fmtChange);
        EXPECT_EQ(props_at(session, 0, 1).bold, std::optional(true));
    }
    // Another author's insertion is formatted as a tracked change.
    auto session = tracking_session("one two");
    session.document.revisions.make_mut().push_back({doc::RevisionKind::Insert, "Else", "2026-01-01T00:00:00Z", {}});
    inserted(session.document, 0, 0, 7, 0);
    session.selection = testing::body_selection({0, 0, 0, 3});
    run(session, "format.bold");
    EXPECT_TRUE(props_at(session, 0, 1).fmtChange);
}

TEST(ReviewFormat, MarksParagraphsAndParts)
{
    auto session = tracking_session("one\ntwo");
    session.selection = testing::body_selection({0, 0, 1, 3});
    run(session, "para.alignCenter");
    for (std::uint32_t block : {0U, 1U}) {
        const auto& props = testing::body_paragraph(session, block).props();
        ASSERT_TRUE(props.fmtChange);
        EXPECT_FALSE(props.fmtChange->old.align.has_value());
    }
    EXPECT_EQ(session.document.revisions->size(), 1U);
    // Rejecting puts the alignment back and leaves no record.
    run(session, "review.rejectAll");
    EXPECT_FALSE(testing::body_paragraph(session, 0).props().align.has_value());
    EXPECT_FALSE(testing::body_paragraph(session, 0).props().fmtChange);

    // A new paragraph changes the block count: nothing recorded in the body.
    session.selection = selection_caret(doc::body_pos(0, 3));
    run(session, "text.newParagraph");
    EXPECT_FALSE(body_has_format_changes(session.document));

    // A header present before and after the command is compared like the body.
    auto header = doc::add_part(session.document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(doc::paragraph_from_text("head", {})))});
    ASSERT_TRUE(header.has_value());
    session.selection = Selection{doc::Pos{doc::StoryRef::part(*header), {0}, 0},
                                  doc::Pos{doc::StoryRef::part(*header), {0}, 4}};
    run(session, "format.bold");
    const auto* head = doc::paragraph_at(session.document, doc::StoryRef::part(*header), {0});
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->runs()[0].props->fmtChange);
}

TEST(ReviewOptions, TrackingOptionsAndMarkup)
{
    auto session = session_new(doc::new_document());
    const auto defaults = run(session, "review.trackingOptions");
    EXPECT_EQ(defaults.as_object()->size(), 13U);
    EXPECT_EQ(*defaults.get("insertColor"), json::Value("byAuthor"));

    const auto options = session.options.markup;
    EXPECT_EQ(failure(session, "review.trackingOptions",
                      json::Value::object({{"comments", false}, {"balloons", "Inline"}})),
              "bad parameters: `balloons`: revisions|inline|commentsAndFormatting");
    EXPECT_EQ(session.options.markup, options);
    struct Bad {
        json::Value params;
        std::string message;
    };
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
    EXPECT_EQ(session.view.showMarkup, !shown);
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
    const Case cases[] = {
        {"Hello world.", true}, {"Done.", false}, {"He said \"go now.\"  ", true}, {"one, two,", false},
        {"two\nlines.", false}, {"انتهى الأمر؟", false}, {"Well then\u2026\u00A0", true}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_finished_sentence(c.text), c.finished) << c.text;

    auto session = tracking_session("Hello world. Rest");
    session.selection = testing::body_selection({0, 0, 0, 13});
    auto cut = cut_as_tracked_move(session, "Hello world. ");
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(*cut);
    EXPECT_TRUE(session.pending_move.has_value());
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "Hello world. Rest");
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
    ASSERT_TRUE(doc::insert_text_at(session.document, doc::body_pos(0, 17), " Hello world.", props).has_value());
    const auto names = move_names_in_range(session, doc::body_pos(0, 2), doc::body_pos(0, 2), std::nullopt);
    EXPECT_EQ(names, (std::set<std::string>{"move1"}));
    EXPECT_TRUE(has_tracked_moves(session.document));
    auto rejected = session;
    ASSERT_TRUE(resolve_moves_by_name(rejected, names, false).has_value());
    EXPECT_EQ(testing::body_paragraph(rejected, 0).text(), "Hello world. Rest");
    EXPECT_FALSE(props_at(rejected, 0, 2).del);
    ASSERT_TRUE(resolve_moves_by_name(session, names, true).has_value());
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "Rest Hello world.");
    EXPECT_FALSE(props_at(session, 0, 8).ins);
}

}
}
