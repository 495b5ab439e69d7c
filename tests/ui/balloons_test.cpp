// The balloons' placement apart from the window: when the margin shows, how balloons stack down it,
// which tracked changes get a balloon and what it says, the authors' colours and the font size; and
// what Read Mode's navigation bar shows.

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/paint/paragraph_painter.h"
#include "ui/canvas/balloons.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/read_mode.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace calvera::ui {
namespace {

// Starts from a session whose margin is open, then changes one setting at a time to show that each
// alone closes it.
TEST(MarkupBalloons, TheMarginShowsOnlyForCommentsInPrintLayoutWithThePaneClosed)
{
    engine::Session session = engine::session_new(doc::new_document());
    EXPECT_EQ(markup_margin_width(session), 0) << "no comments";
    ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "A word"}})));
    ASSERT_TRUE(engine::execute(session, "review.newComment", json::Value::object({{"text", "Why?"}})));
    // An open comments pane closes the margin, as the first case shows, so it is shut before the
    // starting width is taken.
    session.view.commentsPane = false;
    EXPECT_EQ(markup_margin_width(session), 216);

    struct Case {
        const char* what;
        void (*change)(engine::Session&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // `Case`.
    const Case cases[] = {
        {"the comments pane", [](engine::Session& s) { s.view.commentsPane = true; }},
        {"Read Mode", [](engine::Session& s) { s.view.readMode = true; }},
        {"markup hidden", [](engine::Session& s) { s.view.showMarkup = false; }},
        {"several pages", [](engine::Session& s) { s.view.multiPage = true; }},
        {"web layout", [](engine::Session& s) { s.view.mode = engine::ViewMode::Web; }},
        {"inline balloons", [](engine::Session& s) { s.options.markup.balloons = engine::BalloonMode::Inline; }},
        {"comments hidden", [](engine::Session& s) { s.options.markup.comments = false; }},
        {"the selected comment only",
         [](engine::Session& s) { s.options.markup.commentDisplay = engine::CommentDisplay::Selected; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes its own copy. On a shared session the first change would keep the
        // margin closed for all the later ones.
        engine::Session copy = session;
        c.change(copy);
        EXPECT_EQ(markup_margin_width(copy), 0);
        // The case's text also picks the expected answer here, so rewording that entry means
        // changing this comparison too.
        EXPECT_EQ(markup_balloons_float(copy), std::string_view(c.what) == "the selected comment only")
            << "only the selected comment floats, and only where a margin could show";
    }
    EXPECT_FALSE(markup_balloons_float(session)) << "with the margin there is nothing to float";
}

TEST(MarkupBalloons, StackDownTheMarginWithoutOverlapping)
{
    struct Case {
        std::vector<float> anchors, heights;
        float page_top;
        std::vector<float> tops;
    };
    // A top is the largest of three heights: the anchor less 12, the page's top, and the previous
    // balloon's bottom plus 6. In the last case the second balloon wants 108 but the first ends at
    // 88 + 200, so it goes to 294. The third wants 388, below 294 + 20 + 6 = 320, and keeps its
    // own place.
    const Case cases[] = {
        // Far apart: each 12 above its anchor.
        {{100, 300}, {40, 40}, 0, {88, 288}},
        // On one line: the second 6 below the first.
        {{100, 100}, {40, 30}, 0, {88, 134}},
        // Near the page's top: not above the page.
        {{5}, {20}, 0, {0}},
        // A tall first balloon pushes the rest down.
        {{100, 120, 400}, {200, 20, 20}, 50, {88, 294, 388}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchors.size());
        // Exact comparison works because these are small whole numbers, which a float holds
        // without rounding.
        EXPECT_EQ(stack_balloon_tops(c.anchors, c.heights, c.page_top), c.tops);
    }
}

TEST(MarkupBalloons, AuthorsTakeTheColoursOfTheirMarksOnThePageAndTheFontFollowsTheScale)
{
    // The page numbers revision authors from 0 in order of first appearance; a balloon of the
    // author at that index must be in the same colour as the author's marks.
    for (std::uint32_t i = 0; i < 12; ++i) {
        // The balloon's colour is one number, 0xRRGGBB, while the page's has three fields, so the
        // page's is packed before comparing. Twelve authors go past the six that must differ
        // below, so later indices have to agree with the page as well.
        const doc::Rgb page = layout::paint::author_palette_colour(i);
        EXPECT_EQ(balloon_author_colour(i), (std::uint32_t{page.r} << 16) | (std::uint32_t{page.g} << 8) | page.b) << i;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        for (std::size_t j = i + 1; j < 6; ++j)
            EXPECT_NE(balloon_author_colour(i), balloon_author_colour(j)) << i << " " << j;
    }
    // The size follows the scale only between 8 and 16: a scale of 0.1 stops at the lower end and
    // 10 at the upper.
    EXPECT_FLOAT_EQ(balloon_font_size(4.0f / 3.0f), 11);
    EXPECT_FLOAT_EQ(balloon_font_size(0.1f), 8);
    EXPECT_FLOAT_EQ(balloon_font_size(10), 16);
}

// "Alpha Beta Gamma Delta" with tracking on: "Beta " deleted (its two halves differently
// formatted) and "Delta" made bold, by the author given.
engine::Session tracked_session(std::string_view author)
{
    engine::Session session = engine::session_new(doc::new_document());
    // Set before any edit, since the tracked changes carry the session's author.
    session.author = std::string(author);
    // Uses EXPECT because a failing ASSERT returns without a value, which a function that returns
    // a session cannot do.
    auto run = [&](std::string_view command, json::Value params = json::Value::object()) {
        EXPECT_TRUE(engine::execute(session, command, std::move(params))) << command;
    };
    run("text.insert", json::Value::object({{"text", "Alpha Beta Gamma Delta"}}));
    // Offsets 6 to 8 are "Be". Italic splits "Beta " into two runs, and as tracking is still off,
    // it leaves no tracked change of its own.
    session.selection = engine::Selection{doc::body_pos(0, 6), doc::body_pos(0, 8)};
    run("format.italic");
    run("review.trackChanges", json::Value::object({{"value", true}}));
    // Offsets 17 to 22 are "Delta", the last word.
    session.selection = engine::Selection{doc::body_pos(0, 17), doc::body_pos(0, 22)};
    run("format.bold");
    // Offsets 6 to 11 are "Beta " with its trailing space. A tracked deletion keeps the text in
    // the document, so a balloon can still quote it.
    session.selection = engine::Selection{doc::body_pos(0, 6), doc::body_pos(0, 11)};
    run("text.delete");
    return session;
}

TEST(MarkupBalloons, TrackedChangesGetBalloonsThatSayWhatWasDone)
{
    engine::Session session = tracked_session("Rana");
    const std::vector<ChangeNote> notes = change_notes(session);
    // The notes come in document order, not in the order of editing: bold was applied first, but
    // the deletion at offset 6 precedes it.
    ASSERT_EQ(notes.size(), 2u);
    const ChangeNote& deleted = notes[0];
    EXPECT_EQ(deleted.kind, ChangeNoteKind::Deleted);
    EXPECT_EQ(deleted.author, "Rana");
    EXPECT_EQ(deleted.pos, doc::body_pos(0, 6));
    EXPECT_EQ(deleted.deleted, "Beta ") << "the runs of one deletion make one balloon";
    EXPECT_EQ(change_note_label(deleted), "Deleted: Beta ");
    const ChangeNote& formatted = notes[1];
    EXPECT_EQ(formatted.kind, ChangeNoteKind::Formatted);
    EXPECT_EQ(change_note_label(formatted), "Formatted: Bold, Bold cs") << "Bold sets the complex-script bold too";

    // Only the kind is set; a move's label needs neither author nor text.
    ChangeNote moved;
    moved.kind = ChangeNoteKind::MovedFrom;
    EXPECT_EQ(change_note_label(moved), "Moved from");
    moved.kind = ChangeNoteKind::MovedTo;
    EXPECT_EQ(change_note_label(moved), "Moved to");
    EXPECT_EQ(change_note_label(ChangeNote{}), "Formatted") << "no properties: the word alone";

    // A balloon takes the colour of its change on the page: the author's, a move's green, a fixed
    // deletion colour.
    engine::MarkupOptions markup;
    // Default options fix no colour for deletions, so the author's colour passed in comes back
    // unchanged.
    EXPECT_EQ(change_note_colour(deleted, 0x123456, markup), 0x123456u);
    // `moved` is a MovedTo by now, and its green wins over the author's colour.
    EXPECT_EQ(change_note_colour(moved, 0x123456, markup), 0x1A7F37u);
    markup.deleteColor = doc::Rgb{0xFF, 0, 0};
    EXPECT_EQ(change_note_colour(deleted, 0x123456, markup), 0xFF0000u);
    // The fixed deletion colour leaves formatting changes in the author's colour.
    EXPECT_EQ(change_note_colour(formatted, 0x123456, markup), 0x123456u);
}

TEST(MarkupBalloons, ALongDeletionIsCutAndParagraphMarksShow)
{
    engine::Session session = engine::session_new(doc::new_document());
    // Fifty characters over the limit, so the deletion is cut inside this text whatever stands
    // before it.
    std::string text(kMaxDeletedTextInBalloon + 50, 'x');
    ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "Keep"}})));
    ASSERT_TRUE(engine::execute(session, "text.newParagraph", json::Value::object()));
    ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", text}})));
    ASSERT_TRUE(engine::execute(session, "review.trackChanges", json::Value::object({{"value", true}})));
    // From the middle of "Keep" to the end of the second paragraph, so the deletion takes "ep",
    // the paragraph mark and all the x's. The text is plain ASCII, so its byte size is also its
    // last offset.
    session.selection = engine::Selection{doc::body_pos(0, 2), doc::body_pos(1, text.size())};
    ASSERT_TRUE(engine::execute(session, "text.delete", json::Value::object()));
    const std::vector<ChangeNote> notes = change_notes(session);
    ASSERT_EQ(notes.size(), 1u) << "the text, the mark and the next paragraph's text are one deletion";
    // The limit counts characters, not bytes: "ep" and the paragraph mark are three, though the
    // mark takes two bytes in UTF-8, which leaves the limit less 3 for the x's. The ellipsis comes
    // on top of the limit.
    const std::string expected = "ep\u00B6" + std::string(kMaxDeletedTextInBalloon - 3, 'x') + "\u2026";
    EXPECT_EQ(notes[0].deleted, expected);
}

TEST(MarkupBalloons, WhichChangesGetABalloonUnderEachBalloonSetting)
{
    struct Case {
        engine::BalloonMode balloons;
        bool insertions_deletions, formatting;
        bool formatted, moved, deleted;
    };
    // Formatting balloons follow the formatting option and move balloons the insertions and
    // deletions option. Deletions need that option and also the Revisions setting, so in the
    // second row they alone lose their balloon.
    const Case cases[] = {
        {engine::BalloonMode::Revisions, true, true, true, true, true},
        {engine::BalloonMode::CommentsAndFormatting, true, true, true, true, false},
        {engine::BalloonMode::Revisions, false, true, true, false, false},
        {engine::BalloonMode::Revisions, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        // Packs the three settings into one number for the failure message: insertions and
        // deletions off with formatting on ends in 01, both on in 11.
        SCOPED_TRACE(static_cast<int>(c.balloons) * 100 + c.insertions_deletions * 10 + c.formatting);
        engine::MarkupOptions markup;
        markup.balloons = c.balloons;
        markup.insertionsDeletions = c.insertions_deletions;
        markup.formatting = c.formatting;
        EXPECT_EQ(change_note_shown(markup, ChangeNoteKind::Formatted), c.formatted);
        // Both ends of a move share one expected value, so neither can show without the other.
        EXPECT_EQ(change_note_shown(markup, ChangeNoteKind::MovedFrom), c.moved);
        EXPECT_EQ(change_note_shown(markup, ChangeNoteKind::MovedTo), c.moved);
        EXPECT_EQ(change_note_shown(markup, ChangeNoteKind::Deleted), c.deleted);
    }
}

TEST(MarkupBalloons, TrackedChangesOpenTheMarginAsTheirOptionsSay)
{
    engine::Session session = tracked_session("Rana");
    // With no comments in the document, any margin measured below comes from the tracked changes
    // alone.
    ASSERT_TRUE(session.document.comments->empty());
    EXPECT_EQ(markup_margin_width(session), 216) << "a deletion and a formatting change";

    struct Case {
        const char* what;
        void (*change)(engine::Session&);
        float width;
    };
    const Case cases[] = {
        {"formatting hidden: the deletion still counts",
         [](engine::Session& s) { s.options.markup.formatting = false; }, 216},
        {"insertions and deletions hidden: the formatting still counts",
         [](engine::Session& s) { s.options.markup.insertionsDeletions = false; }, 216},
        {"both hidden",
         [](engine::Session& s) {
             // Both have to go. The two cases above show that either kind left visible keeps the
             // margin at 216.
             s.options.markup.formatting = false;
             s.options.markup.insertionsDeletions = false;
         },
         0},
        {"markup not shown", [](engine::Session& s) { s.view.showMarkup = false; }, 0},
        {"inline", [](engine::Session& s) { s.options.markup.balloons = engine::BalloonMode::Inline; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Session copy = session;
        c.change(copy);
        EXPECT_EQ(markup_margin_width(copy), c.width);
    }
}

TEST(ReadModeNavigation, CountsThePageInViewAndKnowsTheEnds)
{
    CanvasState canvas;
    // Four pages in a row, each 600 wide with a gap of 18, so the left edges are 618 apart.
    for (int i = 0; i < 4; ++i)
        canvas.placement.rects.push_back(Rect{{18 + i * 618.0f, 18}, {618 + i * 618.0f, 800}});
    // Three steps of 618 bring the fourth page to where the first one stood, which is the end of
    // the scrolling.
    canvas.max_scroll = Point2{3 * 618.0f, 0};
    ReadModeNav nav = read_mode_nav(canvas);
    // The bar counts pages from 1.
    EXPECT_EQ(nav.page, 1u);
    EXPECT_EQ(nav.count, 4u);
    EXPECT_FALSE(nav.previous);
    EXPECT_TRUE(nav.next);

    // The offset is 1336. The third page is reached at 1236 and the fourth at 1854, so the third
    // stays nearest until 1545.
    canvas.scroll_offset.x = 2 * 618.0f + 100;  // nearer the third page than the fourth
    nav = read_mode_nav(canvas);
    EXPECT_EQ(nav.page, 3u);
    EXPECT_TRUE(nav.previous && nav.next);

    // The target counts from 0, so 3 is the fourth page. It outranks the scroll offset, which is
    // still at the third.
    canvas.read_target_page = 3;  // a turn asked for and not yet scrolled to
    EXPECT_EQ(read_mode_nav(canvas).page, 4u);
    canvas.read_target_page = 9;
    EXPECT_EQ(read_mode_nav(canvas).page, 4u) << "never past the last page";

    // While a target is set it decides the page, so it is cleared to let the scroll offset alone
    // show the end.
    canvas.read_target_page.reset();
    canvas.scroll_offset.x = canvas.max_scroll.x;
    EXPECT_FALSE(read_mode_nav(canvas).next);
}

}
}
