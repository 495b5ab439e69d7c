// The comments pane's pieces that need no window: the cards' order and texts, and the comment
// drafts, which reach the document only through one command and only while the comment is exactly
// as it was when the draft began.

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/panes/comment_drafts.h"
#include "ui/panes/comments_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : json::Value();
}

TEST(CommentCards, RepliesFollowTheirThreadAndIdsFallBackToZero)
{
    const json::Value list = parse(R"([
        {"id": 1, "parent": null}, {"id": 2, "parent": null}, {"id": 3, "parent": 1},
        {"id": 4, "parent": 2}, {"id": 5, "parent": 1}, {"id": 6, "parent": 99}, {"id": -3}, {"id": 2.5},
        {"id": 4294967296}])");
    std::vector<std::pair<std::uint32_t, bool>> order;
    for (const CommentCard& card : comment_cards(list))
        order.emplace_back(card.id, card.reply);
    const std::vector<std::pair<std::uint32_t, bool>> expected = {
        {1, false}, {3, true}, {5, true}, {2, false}, {4, true},
        {6, true},  // its comment is not listed: it keeps its place
        {0, false}, {0, false}, {0, false}};  // not a whole number that fits a comment id
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(comment_cards(parse(R"({"id": 1})")).empty()) << "not a list: no cards";
    // Parents that answer each other still give every card once.
    EXPECT_EQ(comment_cards(parse(R"([{"id": 1, "parent": 2}, {"id": 2, "parent": 1}])")).size(), 2u);
}

TEST(CommentCards, TheDateShowsToTheMinute)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2026-03-04T10:15:30Z", "2026-03-04 10:15"},
        {"2026-03-04", "2026-03-04"},  // shorter: whole
        {"", ""},
        {"\u0662\u0660\u0662\u0666-\u0660\u0663-\u0660\u0664T10:15:30", "\u0662\u0660\u0662\u0666-\u0660\u0663-\u0660\u0664 10:15"},
    };
    for (const auto& [date, shown] : cases)
        EXPECT_EQ(comment_card_date(date), shown) << date;
}

class CommentDrafts : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("text.insert", json::Value::object({{"text", "Some words here"}}));
        run("select.all");
        first = id_of(run("review.newComment", json::Value::object({{"text", "First note"}})));
        reply = id_of(run("review.reply", json::Value::object({{"id", first}, {"text", "An answer"}})));
    }

    json::Value run(std::string_view id, json::Value params = json::Value::object())
    {
        auto result = engine::execute(state.session, id, params);
        EXPECT_TRUE(result) << id << ": " << (result ? "" : result.error().message());
        return result ? std::move(*result) : json::Value();
    }

    static std::uint32_t id_of(const json::Value& result)
    {
        const json::Value* id = result.get("id");
        return id && id->as_u64() ? static_cast<std::uint32_t>(*id->as_u64()) : 0;
    }

    std::string text_of(std::uint32_t id) const
    {
        const doc::Comment* comment = state.session.document.comments->get(id);
        return comment ? doc::story_plain_text(state.session.document, doc::StoryRef::part(comment->part),
                                               doc::PlainTextMode::Visible)
                       : std::string("(none)");
    }

    // A draft as the field would store it after typing `text`.
    void type_draft(std::uint32_t id, DraftMode mode, std::string text)
    {
        auto draft = make_comment_draft(state, id, mode);
        ASSERT_TRUE(draft);
        draft->text = std::move(text);
        drafts.insert_or_assign(comment_draft_key(state, id, mode), *draft);
    }

    std::vector<std::uint32_t> replies_to(std::uint32_t parent) const
    {
        std::vector<std::uint32_t> out;
        for (const auto& [id, comment] : *state.session.document.comments) {
            if (comment.parent == parent)
                out.push_back(id);
        }
        return out;
    }

    AppState state{engine::session_new(doc::new_document())};
    CommentDraftStore drafts;
    std::uint32_t first = 0;
    std::uint32_t reply = 0;
};

TEST_F(CommentDrafts, AnEditIsSentOnlyWhenTheTextChanged)
{
    const std::uint64_t revision = state.session.revision;
    commit_comment_draft(state, drafts, first, DraftMode::Comment);  // nothing was typed
    type_draft(first, DraftMode::Comment, "First note");               // typed and put back exactly
    commit_comment_draft(state, drafts, first, DraftMode::Comment);
    EXPECT_EQ(state.session.revision, revision) << "no command ran";
    EXPECT_TRUE(drafts.empty()) << "the draft is taken out either way";

    type_draft(first, DraftMode::Comment, "First note, longer\nand a second line");
    commit_comment_draft(state, drafts, first, DraftMode::Comment);
    EXPECT_EQ(text_of(first), "First note, longer\nand a second line");
    run("edit.undo");
    EXPECT_EQ(text_of(first), "First note") << "one undo step";
}

TEST_F(CommentDrafts, ARepliesTextLosesItsTrailingSpaceAndJoinsTheThread)
{
    struct Case {
        std::string typed;
        std::optional<std::string> sent;
    };
    const Case cases[] = {
        {"  \n\t ", std::nullopt},
        {"", std::nullopt},
        {"Agreed  \n", "Agreed"},
        {"  indented\u00A0", "  indented"},  // leading space stays; a no-break space is white space too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = replies_to(first).size();
        // Typed in the reply box of the reply: it goes to the comment that opened the thread.
        type_draft(reply, DraftMode::Reply, c.typed);
        commit_comment_draft(state, drafts, reply, DraftMode::Reply);
        const std::vector<std::uint32_t> now = replies_to(first);
        if (!c.sent) {
            EXPECT_EQ(now.size(), before);
            continue;
        }
        ASSERT_EQ(now.size(), before + 1);
        EXPECT_EQ(text_of(now.back()), *c.sent);
        EXPECT_TRUE(replies_to(reply).empty());
    }
}

TEST_F(CommentDrafts, AReplyToAReplyWhoseThreadIsGoneGoesToTheReplyItself)
{
    type_draft(reply, DraftMode::Reply, "Still here");
    // The thread's first comment goes, but not by a command: the draft's revision stays current,
    // so only the parent rule decides where the reply goes.
    state.session.document.comments.make_mut().erase(first);
    commit_comment_draft(state, drafts, reply, DraftMode::Reply);
    ASSERT_EQ(replies_to(reply).size(), 1u);
    EXPECT_EQ(text_of(replies_to(reply).front()), "Still here");
}

TEST_F(CommentDrafts, ADraftOfAChangedCommentIsDroppedNotSent)
{
    // Any command after the first keystroke: the draft belongs to an older revision.
    type_draft(first, DraftMode::Comment, "Stale words");
    run("text.insert", json::Value::object({{"text", "x"}}));
    commit_comment_draft(state, drafts, first, DraftMode::Comment);
    EXPECT_EQ(text_of(first), "First note");

    // The comment's story changed under the draft without the revision moving (an undo restores
    // other blocks): the handles and stamps differ, so nothing is sent.
    type_draft(first, DraftMode::Comment, "Stale again");
    const auto key = comment_draft_key(state, first, DraftMode::Comment);
    const doc::Comment record = *state.session.document.comments->get(first);
    doc::Part& part = *state.session.document.parts.make_mut().get(record.part);
    part.blocks = doc::document_from_plain_text("First note").body;
    EXPECT_FALSE(comment_draft_valid(drafts.at(key), state, first));
    commit_comment_draft(state, drafts, first, DraftMode::Comment);
    EXPECT_EQ(text_of(first), "First note");

    // Resolving the comment changes its record: a draft made before does not survive either.
    type_draft(first, DraftMode::Comment, "Before resolving");
    CommentDraft kept = drafts.at(key);
    state.session.document.comments.make_mut().get(first)->resolved = true;
    EXPECT_FALSE(comment_draft_valid(kept, state, first));

    EXPECT_FALSE(make_comment_draft(state, 999, DraftMode::Comment)) << "no such comment";
    state.session.document.parts.make_mut().erase(record.part);
    EXPECT_FALSE(make_comment_draft(state, first, DraftMode::Comment)) << "its story is missing";
}

TEST_F(CommentDrafts, StaleDraftsAreForgotten)
{
    type_draft(first, DraftMode::Comment, "One");
    type_draft(first, DraftMode::Reply, "Two");
    forget_stale_drafts(state, drafts);
    EXPECT_EQ(drafts.size(), 2u) << "a comment has one draft of its own text and one of a reply";
    run("text.insert", json::Value::object({{"text", "x"}}));
    forget_stale_drafts(state, drafts);
    EXPECT_TRUE(drafts.empty());
}

}
}
