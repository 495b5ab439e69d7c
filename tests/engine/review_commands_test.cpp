/*
 * Runs the review comment commands on small plain-text documents and checks the stored comments,
 * their text parts, the anchor markers in the paragraphs and the error messages. Anchoring cases
 * go through the shared case runner, while the thread and error tests keep one session alive, so
 * each step relies on the comments and ids left by the steps before it. Comments live in a table
 * keyed by id, with a parent id for replies and a separate document part for the text, and
 * deleting has to clean up all of these together with the markers.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewComments, NewCommentAnchorsAndStory)
{
    // The first caret sits at byte 5 of "one two ", between "t" and "w", so the markers enclose
    // bytes 4 to 7 and the space at 7 stays outside. The last case selects backwards, from
    // paragraph 1 offset 2 to paragraph 0 offset 0, and the markers must still come out in
    // document order.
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
    // While the largest id can still grow, the next one follows it and gaps stay unused: 0, 1, 5
    // gives 6, not 2. Once the largest is kMax, adding one would wrap, so the lowest free id is
    // taken: 0, 1, kMax gives 2. The last row shows that order and duplicates among the keys make
    // no difference.
    const Case cases[] = {
        {{}, 0}, {{0, 1, 5}, 6}, {{kMax}, 0}, {{0, 1, kMax}, 2}, {{kMax, 0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        // Stays unset for an empty key list, which keeps "no ids yet" distinct from "id 0 is
        // taken".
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
    // Replying to a reply keeps that reply as the parent instead of moving up to the top comment,
    // so threads can be more than one level deep.
    run(session, "review.reply", json::Value::object({{"id", 1}, {"text", "r2"}}));
    // A fractional id is cut down to its whole part, so 0.9 addresses comment 0.
    run(session, "review.reply", json::Value::object({{"id", 0.9}, {"text", "r3"}}));
    EXPECT_EQ(session.document.comments->get(2)->parent, std::optional<std::uint32_t>(1));
    EXPECT_EQ(session.document.comments->get(3)->parent, std::optional<std::uint32_t>(0));

    // Replies have no markers and come after the anchored comments in the list.
    const auto list = run(session, "review.comments");
    ASSERT_EQ(list.as_array()->size(), 4U);
    EXPECT_EQ(*list.at(0)->get("id"), json::Value(0));
    EXPECT_EQ(*list.at(0)->get("text"), json::Value("top"));
    EXPECT_TRUE(list.at(1)->get("anchor")->is_null());

    // Each CR LF pair counts as one break, so the text becomes three paragraphs, "a", an empty one
    // and "b".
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
    // Counted after the header was added, so the drop of four below is exactly one part for each
    // comment of the thread.
    const auto parts_before = session.document.parts->size();
    const auto deleted = run(session, "review.deleteComment", json::Value::object({{"id", 0}}));
    // The ids come back level by level: the top comment 0, its direct replies 1 and 3, then 2,
    // which hangs under 1.
    EXPECT_EQ(deleted, json::Value::object({{"deleted", json::Value::array({0, 1, 3, 2})}}));
    EXPECT_TRUE(session.document.comments->empty());
    EXPECT_EQ(session.document.parts->size(), parts_before - 4);
    EXPECT_EQ(story_text(session, *header), "head");
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "first second");
    EXPECT_EQ(run(session, "review.deleteComment", json::Value::object({{"all", true}})),
              json::Value::object({{"deleted", json::Value::array()}}));
    // Deleting an unknown id succeeds and echoes the id, unlike reply, edit and resolve, which
    // report that there is no such comment.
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
    // The id 4294967296 is one past the 32-bit range and must be refused, since wrapping would
    // turn it into 0, a comment that exists. An edit with the unknown id 7 and no text reports the
    // text, which shows that parameters are checked before the comment is looked up.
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
        // A copy taken before the call, to prove that a refused command leaves the document
        // untouched.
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
    // Sending the same value twice must leave the comment resolved, where two calls without a
    // value would cancel out.
    run(session, "review.resolveComment", json::Value::object({{"value", true}}));
    run(session, "review.resolveComment", json::Value::object({{"value", true}}));
    EXPECT_TRUE(session.document.comments->get(0)->resolved);

    auto plain = session_new(doc::document_from_plain_text("none"));
    EXPECT_EQ(failure(plain, "review.deleteComment", json::Value::object()), "bad parameters: no comment here");
    EXPECT_EQ(failure(plain, "review.resolveComment", json::Value::object()), "bad parameters: `id` required");
}

}
}
