// The comment balloons beside the pages in the window's own frames, under real pointer events: a
// balloon for each thread beside its anchor, stacked when two share a line; a click opens it as a
// card at its comment, the card's Reply box turns into a reply, a click on the page closes the card;
// a right-to-left section puts the balloons at the page's left, Arabic comments wrapping in their
// own direction; tracked deletions and formatting changes stand in the margin as balloons of their
// authors, deletions only while all revisions go to balloons.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "ui/canvas/balloons.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/shell/frame_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class Balloons : public RibbonInProcess {
protected:
    engine::Session& session() { return app->state.session; }
    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        auto got = engine::execute(session(), command, params);
        EXPECT_TRUE(got) << command;
        return got ? *got : json::Value();
    }
    std::uint32_t comment_at(std::uint32_t paragraph, std::uint64_t offset, std::string_view text)
    {
        run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::body_pos(paragraph, offset))}}));
        const json::Value made = run("review.newComment", json::Value::object({{"text", std::string(text)}}));
        // A new comment opens the pane, which takes the comments from the margin.
        run("view.commentsPane", json::Value::object({{"value", false}}));
        const json::Value* id = made.get("id");
        return id && id->as_u64() ? static_cast<std::uint32_t>(*id->as_u64()) : 0;
    }
    void click(Point2 at)
    {
        control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}}));
        last = settle();
    }
    std::optional<Rect> balloon(std::uint32_t id) const
    {
        const auto found = widget("balloon:" + std::to_string(id));
        return found ? std::optional<Rect>(found->rect) : std::nullopt;
    }
    const Rect& page() const { return app->state.page_screen_rects.at(0); }
    static Point2 centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

    CapturedFrame last;
};

TEST_F(Balloons, EachThreadHasABalloonBesideItsAnchorAndAClickOpensItsCard)
{
    control("ui.focus");
    run("text.insert", json::Value::object({{"text", "The first paragraph of the letter"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "The second paragraph"}}));
    const std::uint32_t first = comment_at(0, 4, "Is this the right word?");
    const std::uint32_t same_line = comment_at(0, 10, "A second thought on the same line");
    const std::uint32_t second = comment_at(1, 4, "Check the figures");
    run("review.reply", json::Value::object({{"id", first}, {"text", "Yes, it is."}}));
    run("caret.docEnd");
    last = settle();
    keep_screenshot(last, "balloons-margin.png");

    EXPECT_NEAR(markup_margin_width(session()), 216, 0.01f);
    const auto a = balloon(first), b = balloon(same_line), c = balloon(second);
    ASSERT_TRUE(a && b && c);
    EXPECT_GT(a->min.x, page().max.x) << "the balloons stand in the margin right of the page";
    EXPECT_NEAR(b->min.y, a->max.y + kBalloonGap, 0.5f) << "two anchors on one line stack";
    EXPECT_GE(c->min.y, b->max.y + kBalloonGap - 0.5f);
    const std::vector<std::string> texts = last_drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Yes, it is."), texts.end())
        << "the reply stands in its thread's balloon";
    std::size_t shown = 0;
    for (const WidgetRecord& record : app->state.widgets)
        shown += record.id.starts_with("balloon:");
    EXPECT_EQ(shown, 3u) << "a reply has no balloon of its own";

    // The click opens the card and puts the caret at the comment's start, without moving it under
    // the balloon.
    click(centre(*c));
    EXPECT_EQ(app->state.canvas->balloons.active_comment, second);
    const doc::Pos& caret = session().selection.focus;
    EXPECT_EQ(caret.path, doc::BlockPath{1});
    ASSERT_TRUE(widget("balloon.card:" + std::to_string(second)));
    keep_screenshot(last, "balloons-card.png");

    // Reply, type, and a click on the page sends the reply and closes the card.
    const auto reply = widget("comments.reply:" + std::to_string(second));
    ASSERT_TRUE(reply);
    click(centre(reply->rect));
    last = settle();
    control("ui.text", json::Value::object({{"text", "Done"}}));
    last = settle();
    keep_screenshot(last, "balloons-card-reply.png");
    click({page().min.x + 100, page().min.y + 300});
    EXPECT_FALSE(app->state.canvas->balloons.active_comment);
    std::vector<std::string> replies;
    for (const auto& [id, comment] : *session().document.comments) {
        if (comment.parent == second)
            replies.push_back(doc::story_plain_text(session().document, doc::StoryRef::part(comment.part),
                                                    doc::PlainTextMode::Visible));
    }
    EXPECT_EQ(replies, std::vector<std::string>{"Done"});

    // Resolve on the card, then the margin goes away with the comments pane open.
    click(centre(*balloon(first)));
    const auto resolve = widget("comments.resolve:" + std::to_string(first));
    ASSERT_TRUE(resolve);
    click(centre(resolve->rect));
    EXPECT_TRUE(session().document.comments->get(first)->resolved);
    run("view.commentsPane", json::Value::object({{"value", true}}));
    last = settle();
    EXPECT_FALSE(balloon(first)) << "the pane shows the comments instead";
}

TEST_F(Balloons, TrackedChangesStandInTheMarginWithTheirAuthorsAndWhatWasDone)
{
    control("ui.focus");
    run("text.insert", json::Value::object({{"text", "The quick brown fox jumps over the lazy dog"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "A second paragraph with a word to lose"}}));
    run("review.trackChanges", json::Value::object({{"value", true}}));
    session().author = "Rana";
    session().selection = engine::Selection{doc::body_pos(0, 4), doc::body_pos(0, 10)};
    run("text.delete");
    session().author = "Omar";
    session().selection = engine::Selection{doc::body_pos(1, 2), doc::body_pos(1, 8)};
    run("format.bold");
    session().selection = engine::Selection{doc::body_pos(1, 34), doc::body_pos(1, 38)};
    run("text.delete");
    const std::uint32_t comment = comment_at(0, 20, "Is the fox right?");
    run("review.trackingOptions", json::Value::object({{"balloons", "revisions"}}));
    run("caret.docEnd");
    last = settle();
    keep_screenshot(last, "balloons-changes.png");

    const std::vector<ChangeNote> notes = change_notes(session());
    ASSERT_EQ(notes.size(), 3u);
    std::vector<Rect> shown;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const auto found = widget("balloon.change:" + std::to_string(k));
        ASSERT_TRUE(found) << k;
        shown.push_back(found->rect);
        EXPECT_GT(found->rect.min.x, page().max.x) << "in the margin right of the page";
    }
    EXPECT_LT(shown[0].max.y, shown[1].min.y) << "down the margin in the order of the text";
    const auto thread = balloon(comment);
    ASSERT_TRUE(thread);
    EXPECT_TRUE(thread->max.y <= shown[1].min.y || thread->min.y >= shown[1].max.y) << "no overlap";
    const std::vector<std::string> texts = last_drawn_texts();
    for (const std::string_view text : {"Rana", "Omar", "Deleted: quick", "Formatted: Bold", "Deleted: lose"}) {
        const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(text); });
        EXPECT_TRUE(drawn) << text;
    }

    // A click on a change's balloon puts the caret at the change; the balloon itself stays as it is.
    click(centre(shown[2]));
    EXPECT_EQ(session().selection.focus, doc::body_pos(1, 34));
    EXPECT_TRUE(session().selection.collapsed());
    EXPECT_FALSE(app->state.canvas->balloons.active_comment);

    // Only comments and formatting in balloons: the deletions leave the margin, the formatting stays.
    run("review.trackingOptions", json::Value::object({{"balloons", "commentsAndFormatting"}}));
    last = settle();
    keep_screenshot(last, "balloons-changes-formatting-only.png");
    EXPECT_FALSE(widget("balloon.change:0"));
    EXPECT_TRUE(widget("balloon.change:1"));
    EXPECT_FALSE(widget("balloon.change:2"));

    // No markup: no margin at all.
    run("review.markup", json::Value::object({{"value", "noMarkup"}}));
    last = settle();
    EXPECT_FALSE(widget("balloon.change:1"));
    EXPECT_EQ(markup_margin_width(app->state), 0);
}

TEST_F(Balloons, ShownForTheSelectedCommentOnlyTheBalloonFloatsInsideTheCanvas)
{
    control("ui.focus");
    run("text.insert", json::Value::object({{"text", "A line that carries two comments"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "A paragraph without any"}}));
    const std::uint32_t first = comment_at(0, 2, "On the second word");
    const std::uint32_t second = comment_at(0, 20, "On a later word");
    run("review.trackingOptions", json::Value::object({{"commentDisplay", "selected"}}));
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::body_pos(0, 4))}}));
    last = settle();
    EXPECT_EQ(markup_margin_width(session()), 0);
    const auto shown = balloon(first);
    ASSERT_TRUE(shown) << "the comment at the caret";
    EXPECT_FALSE(balloon(second));
    const Rect view = *app->state.canvas->view_rect;
    EXPECT_LE(shown->max.x, view.max.x - kBalloonCanvasInset + 0.5f) << "inside the canvas";
    keep_screenshot(last, "balloons-floating.png");
    run("caret.docEnd");
    last = settle();
    EXPECT_FALSE(balloon(first)) << "in a paragraph without comments nothing shows";
}

TEST_F(Balloons, ARightToLeftSectionPutsThemLeftOfThePage)
{
    app->state.interface_language = "ar";
    control("ui.focus");
    run("layout.sectionRtl", json::Value::object({{"value", true}}));
    run("para.rtl");
    run("text.insert", json::Value::object({{"text", "هذه فقرة عربية قصيرة في أول الصفحة"}}));
    const std::uint32_t id = comment_at(0, 0,
                                        "هل هذه الكلمة هي الصحيحة هنا؟ ينبغي أن نراجع النص كله قبل إرساله إلى المطبعة");
    run("caret.docEnd");
    last = settle();
    keep_screenshot(last, "balloons-arabic.png");
    const auto rect = balloon(id);
    ASSERT_TRUE(rect);
    EXPECT_LT(rect->max.x, page().min.x) << "the balloon stands left of the page";
    EXPECT_GE(rect->min.x, app->state.canvas->view_rect->min.x - 0.5f) << "and on the canvas";
    // The long comment wraps into more than one line of the balloon.
    EXPECT_GT(rect->height(), 3 * balloon_font_size(app->state.canvas->scale));
    click(centre(*rect));
    EXPECT_EQ(app->state.canvas->balloons.active_comment, id);
    keep_screenshot(last, "balloons-arabic-card.png");
}

}
}
