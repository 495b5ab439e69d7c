// The comments pane in a real window, driven by pointer and keyboard events: its cards, a reply
// typed into the reply box, an edit of a comment's text, resolving, reopening, deleting, "Go to",
// and the Arabic interface's mirrored pane.

#include "chrome_window_fixtures.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Each test starts from the same two threads and finds its widgets by comment id, since the ids
// are part of the widget names. Edits are checked in the document's comments as well as on the
// cards.
class CommentsPane : public ChromeWindow {
protected:
    // Two paragraphs, a comment on each, and a reply to the first.
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before app is used.
        ChromeWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        run("text.insert", json::Value::object({{"text", "The first paragraph"}}));
        run("text.newParagraph");
        run("text.insert", json::Value::object({{"text", "The second paragraph"}}));
        // The caret decides where a new comment is placed: typing left it in the second paragraph,
        // so it is moved back to the first for this one.
        run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 4})}}));
        first = id_of(run("review.newComment", json::Value::object({{"text", "Is this the right word?"}})));
        run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {1}, 4})}}));
        second = id_of(run("review.newComment", json::Value::object({{"text", "Check the figures"}})));
        // The reply is created last, after the second comment. A pane that listed comments in
        // order of creation would put it at the bottom, and the card order test would fail.
        answer = id_of(run("review.reply", json::Value::object({{"id", first}, {"text", "Yes, it is."}})));
        run("view.commentsPane", json::Value::object({{"value", true}}));
        (void)settle();
    }

    // Returns 0 when the result has no id or the id is no unsigned number.
    static std::uint32_t id_of(const json::Value& result)
    {
        const json::Value* id = result.get("id");
        return id && id->as_u64() ? static_cast<std::uint32_t>(*id->as_u64()) : 0;
    }

    // A comment's text is a story part of its own, read here as visible plain text. A missing
    // comment gives "(none)", which keeps a deleted comment apart from an empty one.
    std::string text_of(std::uint32_t id) const
    {
        const doc::Comment* comment = app->state.session.document.comments->get(id);
        return comment ? doc::story_plain_text(app->state.session.document, doc::StoryRef::part(comment->part),
                                               doc::PlainTextMode::Visible)
                       : std::string("(none)");
    }

    // Collects direct replies by their parent id, in the order the comment store iterates. No
    // replies gives an empty list.
    std::vector<std::uint32_t> replies_to(std::uint32_t parent) const
    {
        std::vector<std::uint32_t> out;
        for (const auto& [id, comment] : *app->state.session.document.comments) {
            if (comment.parent == parent)
                out.push_back(id);
        }
        return out;
    }

    // A click in the pane's empty space below the cards, which takes the keyboard from a field.
    void click_pane_background()
    {
        // The point is worked out from the pane's current rectangle: its middle, 12 units above
        // the lower edge. The cards must end above that, or the click would land on one of them.
        // Leaving a field this way is what sends its text, so the reply and edit tests rely on it.
        const auto pane = widget("pane:comments_pane");
        ASSERT_TRUE(pane);
        control("ui.click", json::Value::object({{"x", (pane->rect.min.x + pane->rect.max.x) / 2}, {"y", pane->rect.max.y - 12}}));
        (void)settle();
    }

    std::string card(std::uint32_t id) const { return "comments.card:" + std::to_string(id); }
    std::string button(std::string_view action, std::uint32_t id) const
    {
        return "comments." + std::string(action) + ":" + std::to_string(id);
    }

    // Ids from the set-up: the comment on paragraph 0, the comment on paragraph 1, and the reply
    // to the first.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t answer = 0;
};

TEST_F(CommentsPane, ListsTheCardsWithTheReplyUnderItsThread)
{
    keep_screenshot(settle(), "panes-comments");
    const auto pane = widget("pane:comments_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x);
    EXPECT_FLOAT_EQ(pane->rect.width(), 290);
    EXPECT_TRUE(drew("Comments"));
    EXPECT_TRUE(drew("New Comment"));
    EXPECT_TRUE(drew("Is this the right word?"));
    EXPECT_TRUE(drew("Yes, it is."));
    EXPECT_TRUE(drew(app->state.session.author));
    for (std::string_view text : {"Go to", "Reply", "Resolve", "Delete"})
        EXPECT_TRUE(drew(text)) << text;
    const auto a = widget(card(first)), b = widget(card(answer)), c = widget(card(second));
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a->rect.max.y, b->rect.min.y);
    EXPECT_LT(b->rect.max.y, c->rect.min.y) << "the reply stands under its thread, before the next comment";
    EXPECT_GT(b->rect.min.x, a->rect.min.x + 4) << "indented";
    // What checked means depends on the widget: on a card it marks a reply, while on a text field
    // or reply box it marks the one that has the keyboard.
    EXPECT_TRUE(b->checked) << "recorded as a reply";
    // The card's parts in order: header, the text, then the action row from the start edge.
    const auto field = widget("comments.field:" + std::to_string(first));
    const auto go = widget(button("goto", first)), del = widget(button("delete", first));
    ASSERT_TRUE(field && go && del);
    // Half a unit of slack allows for the field and the action row touching after rounding.
    EXPECT_LT(field->rect.max.y, go->rect.min.y + 0.5f);
    EXPECT_LT(go->rect.max.x, del->rect.min.x);
}

TEST_F(CommentsPane, AReplyTypedInItsBoxJoinsTheThreadAndTheBoxCloses)
{
    click(button("reply", second));
    const std::string box = "comments.replyField:" + std::to_string(second);
    ASSERT_TRUE(widget(box));
    // Typing follows without a click into the box, so the Reply button itself must have moved the
    // keyboard there.
    EXPECT_TRUE(widget(box)->checked) << "the reply box took the keyboard";
    type("Figures checked.  ");
    keep_screenshot(settle(), "panes-comments-reply");
    EXPECT_TRUE(replies_to(second).empty()) << "nothing is sent while typing";
    click_pane_background();
    const std::vector<std::uint32_t> replies = replies_to(second);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(text_of(replies[0]), "Figures checked.") << "trailing spaces dropped";
    (void)settle();
    EXPECT_FALSE(widget(box)) << "the box closed";
    ASSERT_TRUE(widget(card(replies[0])));
    EXPECT_TRUE(widget(card(replies[0]))->checked);

    // A box opened and left without typing sends nothing.
    click(button("reply", first));
    ASSERT_TRUE(widget("comments.replyField:" + std::to_string(first)));
    click_pane_background();
    // The one reply is the answer made in the set-up; an empty reply sent by mistake would make it
    // two.
    EXPECT_EQ(replies_to(first).size(), 1u);
    EXPECT_FALSE(widget("comments.replyField:" + std::to_string(first)));
}

TEST_F(CommentsPane, EditingACommentsTextIsOneCommandWhenTheFieldIsLeft)
{
    const std::string field = "comments.field:" + std::to_string(second);
    click(field);
    (void)settle();
    ASSERT_TRUE(widget(field));
    EXPECT_TRUE(widget(field)->checked) << "the field is being edited";
    // The click may put the caret anywhere in the text; End makes sure the new word is appended.
    key("End");
    type(" twice");
    // The typed text stays in the field while it has the keyboard, so the document still holds the
    // old words. Leaving the field commits the six typed characters together, and that is why a
    // single undo below restores the whole text.
    EXPECT_EQ(text_of(second), "Check the figures");
    click_pane_background();
    EXPECT_EQ(text_of(second), "Check the figures twice");
    (void)settle();
    EXPECT_TRUE(drew("Check the figures twice"));
    run("edit.undo");
    EXPECT_EQ(text_of(second), "Check the figures") << "one undo step";
}

TEST_F(CommentsPane, ResolveReopenDeleteAndGoTo)
{
    click(button("resolve", first));
    ASSERT_TRUE(app->state.session.document.comments->get(first));
    EXPECT_TRUE(app->state.session.document.comments->get(first)->resolved);
    (void)settle();
    EXPECT_TRUE(drew("Resolved"));
    EXPECT_TRUE(drew("Reopen"));
    keep_screenshot(settle(), "panes-comments-resolved");
    // The button keeps the name "resolve" after its caption has changed to Reopen, so the same
    // lookup serves both directions.
    click(button("resolve", first));
    EXPECT_FALSE(app->state.session.document.comments->get(first)->resolved) << "the same button reopens it";

    // The caret is first put in the second paragraph, so ending up in paragraph 0 proves that the
    // button moved it.
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {1}, 10})}}));
    click(button("goto", first));
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0}) << "the caret went to the comment";
    const doc::BlockPath before = app->state.session.selection.focus.path;
    click(button("goto", answer));
    EXPECT_EQ(app->state.session.selection.focus.path, before) << "a reply without a place of its own goes nowhere";

    // Deleting a thread's first comment removes its reply too. Of the three comments just the
    // second remains, so the new comment below brings the count to 2.
    click(button("delete", first));
    EXPECT_FALSE(app->state.session.document.comments->get(first));
    EXPECT_FALSE(app->state.session.document.comments->get(answer)) << "the thread goes with it";
    (void)settle();
    EXPECT_FALSE(widget(card(first)));
    EXPECT_TRUE(widget(card(second)));

    click("comments.new");
    EXPECT_EQ(app->state.session.document.comments->size(), 2u);
    (void)settle();
    EXPECT_TRUE(drew("Add a comment")) << "the new comment's empty field shows its hint";

    click("pane:comments_pane.close");
    EXPECT_FALSE(app->state.session.view.commentsPane);
    EXPECT_FALSE(widget("pane:comments_pane"));
}

TEST_F(CommentsPane, InTheArabicInterfaceThePaneMirrors)
{
    run("review.reply", json::Value::object({{"id", second}, {"text", "\u062a\u0645\u062a \u0627\u0644\u0645\u0631\u0627\u062c\u0639\u0629"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    keep_screenshot(settle(), "panes-comments-arabic");
    const auto pane = widget("pane:comments_pane");
    ASSERT_TRUE(pane);
    // Mirrored, the pane stands against the left edge of the window instead of the right.
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    EXPECT_TRUE(drew("\u062a\u0639\u0644\u064a\u0642\u0627\u062a")) << "the title in Arabic";
    const auto go = widget(button("goto", first)), del = widget(button("delete", first));
    const auto a = widget(card(first)), b = widget(card(answer));
    ASSERT_TRUE(go && del && a && b);
    // Go to is the first action and Delete the last. Either both share a row with Go to on the
    // right, or the row wrapped and Go to stands above Delete.
    EXPECT_TRUE(go->rect.min.x > del->rect.max.x || go->rect.max.y <= del->rect.min.y)
        << "the actions run from the right, on in a row below when the pane is narrow";
    EXPECT_GT(go->rect.max.x, a->rect.max.x - 40) << "the first action at the right";
    EXPECT_GE(del->rect.min.x, a->rect.min.x) << "every action inside its card";
    EXPECT_LE(del->rect.max.y, a->rect.max.y);
    // In English the indent moves a reply's left edge; here it is the right edge that must move
    // in, by more than 4 units.
    EXPECT_LT(b->rect.max.x, a->rect.max.x - 4) << "a reply is indented from the right";
    EXPECT_TRUE(drew("\u062a\u0645\u062a \u0627\u0644\u0645\u0631\u0627\u062c\u0639\u0629"));
}

}
}
