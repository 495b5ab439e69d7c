/*
 * Checks how the canvas answers a selection, an accessibility listener and pointer gestures. The
 * first two tests run canvas_update frame by frame with a rising time and read the outcome from
 * state.canvas. The pointer tests go through a PointerRecorder, whose sent list holds the commands
 * a gesture caused, in order. Expected places come from hit tests and line starts of the laid-out
 * page, so the tests do not depend on fixed document positions.
 */
#include "ui/canvas/canvas.h"

#include "canvas_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

TEST(CanvasSelection, MiniToolbarAnchorIsTheTopmostVisibleRectangle)
{
    AppState state = state_with_paragraphs(3);
    canvas_update(state, kArea, {}, 0);
    EXPECT_FALSE(state.canvas->mini_toolbar_anchor);
    // Extending to the document's end gives a selection of several rectangles; the frame before it
    // had a bare caret and so no anchor.
    ASSERT_TRUE(engine::execute(state.session, "caret.docEnd", json::Value::object({{"extend", true}})));
    canvas_update(state, kArea, {}, 16);
    // With a single rectangle the comparison below would hold trivially, so the test insists on at
    // least three.
    ASSERT_GT(state.canvas->selection.size(), 2u);
    ASSERT_TRUE(state.canvas->mini_toolbar_anchor);
    for (const Rect& r : state.canvas->selection)
        EXPECT_LE(state.canvas->mini_toolbar_anchor->min.y, r.min.y);
    EXPECT_FALSE(state.canvas->editing_part);
}

TEST(CanvasAccessibility, TheDocumentIsDescribedOnlyForAListenerAndOnlyAfterAChange)
{
    AppState state = state_with_paragraphs(30);
    // Spelling answers arriving on their own time would lay the page out again and build the tree
    // anew with nothing changed that this test makes; without marks only its own steps count.
    state.session.view.proofing = false;
    canvas_update(state, kArea, {}, 0);
    EXPECT_FALSE(state.canvas->access.tree) << "nobody listens";
    state.canvas->accessibility_active = true;
    // The listener flag takes effect in the next frame, so each change of state here is followed
    // by a canvas_update with a later time.
    canvas_update(state, kArea, {}, 16);
    ASSERT_TRUE(state.canvas->access.tree);
    EXPECT_EQ(state.canvas->access.builds, 1u);
    EXPECT_EQ(state.canvas->access.first_page, 0u);
    // The tree covers a range of pages that excludes end_page: with two or more pages it is 0 to
    // 2, with a single page 0 to 1.
    EXPECT_EQ(state.canvas->access.end_page, std::min<std::size_t>(state.page_screen_rects.size(), 2));
    // Same input and same state as the frame before: the build counter has to stay at 1, which
    // shows that the tree is kept and not made again in every frame.
    canvas_update(state, kArea, {}, 32);
    EXPECT_EQ(state.canvas->access.builds, 1u) << "nothing changed";
    const std::uint64_t first_paragraph = state.canvas->access.tree->top_level.at(0);

    // A scroll of one point moves every rectangle; the nodes keep their ids.
    state.canvas->scroll_request = Point2{0, 1};
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas->access.builds, 2u);
    EXPECT_EQ(state.canvas->access.tree->top_level.at(0), first_paragraph);
    // So does a caret move, which the text selection follows.
    const auto caret = state.canvas->access.tree->selection;
    ASSERT_TRUE(engine::execute(state.session, "caret.right", json::Value::object()));
    canvas_update(state, kArea, {}, 64);
    EXPECT_EQ(state.canvas->access.builds, 3u);
    ASSERT_TRUE(caret && state.canvas->access.tree->selection);
    EXPECT_EQ(state.canvas->access.tree->selection->focus.character, caret->focus.character + 1);

    state.canvas->accessibility_active = false;
    canvas_update(state, kArea, {}, 80);
    EXPECT_FALSE(state.canvas->access.tree) << "the listener went away";
}

TEST(CanvasPointer, GesturesSendTheirCommands)
{
    // Serves only to work out expected places. Being const, it takes no gestures, and each case
    // below runs on a recorder of its own.
    const PointerRecorder probe;
    const layout::Rect body = probe.page().body_rect;
    // Points are derived from the text block: 30 to its left is the margin, 20 above or below it
    // the header or footer band. The line number picks the height, counted from 0.
    const Point2 margin1{body.x - 30, probe.line_y(0)};
    const Point2 margin2{body.x - 30, probe.line_y(1)};
    const Point2 margin3{body.x - 30, probe.line_y(2)};
    const Point2 text1{body.x + 60, probe.line_y(0)};
    const Point2 text2{body.x + 200, probe.line_y(1)};
    const Point2 header{body.x + 60, body.y - 20};
    const Point2 footer{body.x + 60, body.y + body.h + 20};
    const json::Value start = probe.line_start(0);
    const json::Value at1 = probe.hit(text1), at2 = probe.hit(text2);
    // The column command takes page coordinates and not document positions, so its corners are
    // built from the converted point.
    auto point = [&](Point2 p) {
        const Point2 l = probe.local(p);
        return json::Value::object({{"page", 0}, {"x", l.x}, {"y", l.y}});
    };
    // Builds the same text as an entry of the recorder's list: the id, a space, then the
    // parameters as JSON.
    auto sent = [](std::string_view id, const json::Value& params) { return std::string(id) + " " + json_text(params); };
    // Without a value for extend the key is left out altogether, which differs from false. Presses
    // in the margin and Alt presses send no key, plain presses on text send false, and Shift on
    // text sends true.
    auto set = [&](const json::Value& pos, std::optional<bool> extend = std::nullopt) {
        json::Value params = json::Value::object({{"pos", pos}});
        if (extend)
            params.set("extend", *extend);
        return sent("caret.set", params);
    };
    // start and end are the span the drag grows from, pos the place now under the pointer. In the
    // cases below the span is a single position, so both get the same value.
    auto drag = [&](std::string unit, const json::Value& from, const json::Value& to, const json::Value& pos) {
        return sent("select.dragUnit", json::Value::object({{"unit", unit}, {"start", from}, {"end", to}, {"pos", pos}}));
    };
    struct Case {
        std::string name;
        std::function<void(PointerRecorder&)> gesture;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a press in the margin selects the line",
         [&](PointerRecorder& r) { r.click(margin1); },
         {set(start), "select.line {}"}},
        {"a double press there the paragraph, and its click adds nothing",
         [&](PointerRecorder& r) {
             r.click(margin1);
             r.click(margin1);
         },
         {set(start), "select.line {}", set(start), "select.paragraph {}"}},
        {"a triple press there everything, and dragging after it sends nothing",
         [&](PointerRecorder& r) {
             r.click(margin1);
             r.click(margin1);
             // The third press happens at the start of this drag. The move to the third line must
             // add nothing, since the list ends with select.all.
             r.drag(margin1, {margin3});
         },
         {set(start), "select.line {}", set(start), "select.paragraph {}", set(start),
          "select.all {\"whole\":true}"}},
        {"Ctrl in the margin selects everything at once",
         [&](PointerRecorder& r) { r.click(margin1, with(false, true, false)); },
         {set(start), "select.all {\"whole\":true}"}},
        {"Shift in the margin extends line by line from the anchor",
         [&](PointerRecorder& r) { r.drag(margin2, {margin3, margin3}, with(true, false, false)); },
         {drag("line", start, start, probe.line_start(1)), drag("line", start, start, probe.line_start(2))}},
        {"a double press on text selects the word and dragging extends by words",
         [&](PointerRecorder& r) {
             r.click(text1);
             // The press that begins this drag is the second one, so it selects the word. Of the
             // two moves to the same point only the first sends select.dragUnit; a move that
             // changes nothing is not repeated.
             r.drag(text1, {text2, text2});
         },
         {set(at1, false), set(at1, false), "select.word {}", drag("word", at1, at1, at2)}},
        {"a triple press on text selects the paragraph",
         [&](PointerRecorder& r) {
             r.click(text1);
             r.click(text1);
             r.click(text1);
         },
         {set(at1, false), set(at1, false), "select.word {}", set(at1, false), "select.paragraph {}"}},
        {"Ctrl and a press select the sentence",
         [&](PointerRecorder& r) { r.click(text1, with(false, true, false)); },
         {set(at1, false), "select.sentence {}"}},
        {"Shift extends to the press without units, however often",
         [&](PointerRecorder& r) {
             r.click(text1, with(true, false, false));
             // Without Shift this second press would count as a double press and add select.word,
             // as in the word case above.
             r.click(text1, with(true, false, false));
         },
         {set(at1, true), set(at1, true)}},
        {"an Alt drag selects a column once it moves",
         [&](PointerRecorder& r) { r.drag(text1, {text1, text2}, with(false, false, true)); },
         {set(at1), sent("select.column",
                         json::Value::object({{"from", point(text1)}, {"to", point(text2)}, {"story", "body"}}))}},
        {"a double click in the header band opens the page's header",
         [&](PointerRecorder& r) {
             r.click(header);
             r.click(header);
         },
         {set(probe.hit(header), false), set(probe.hit(header), false), "insert.editHeader {\"page\":0}"}},
        {"and in the footer band its footer",
         [&](PointerRecorder& r) {
             // The footer band has to be in view before it can be pressed. The expected position
             // still comes from the unscrolled probe, since a hit names a place in the document
             // and not on the screen.
             r.scroll_to_end();
             r.click(footer);
             r.click(footer);
         },
         {set(probe.hit(footer), false), set(probe.hit(footer), false), "insert.editFooter {\"page\":0}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case keeps presses, selection and drag state of one gesture
        // from leaking into the next, where a leftover press could turn a single click into a
        // double one.
        PointerRecorder r;
        c.gesture(r);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_FALSE(r.state.canvas->dragging);
        EXPECT_FALSE(r.state.canvas->unit_drag) << "a release ends every drag";
        EXPECT_FALSE(r.state.canvas->column_drag.active);
    }
}

// Shift in the margin extends the selection line by line: from the anchor it reaches the end of the
// line beside the press, the same end that selecting that line gives.
TEST(CanvasPointer, ShiftInTheMarginExtendsToTheEndOfTheLine)
{
    PointerRecorder r;
    // Replaces the recorder's dispatch so that commands really run and the selection can be
    // checked afterwards. Only ids are stored. The lambda holds a reference to r and lives inside
    // r's own state, so r must stay where it is while the lambda is in use.
    r.state.canvas->pointer_dispatch = [&r](AppState& app, std::string_view id, const json::Value& params) {
        r.sent.push_back(std::string(id));
        return dispatch_command(app, id, params).has_value();
    };
    const json::Value anchor = engine::pos_value(r.state.session.selection.anchor);
    const layout::Rect body = r.page().body_rect;

    // A second recorder selects the third line outright and supplies the expected end, leaving the
    // selection of r untouched.
    PointerRecorder line_probe;
    ASSERT_TRUE(dispatch_command(line_probe.state, "select.line",
                                 json::Value::object({{"pos", line_probe.line_start(2)}})).has_value());
    const json::Value line_end = engine::pos_value(line_probe.state.session.selection.focus);

    r.click(Point2{body.x - 30, r.line_y(2)}, with(true, false, false));
    // Exactly one command: a caret.set before it would move the anchor that the last check wants
    // unchanged.
    EXPECT_EQ(r.sent, (std::vector<std::string>{"select.dragUnit"}));
    EXPECT_EQ(engine::pos_value(r.state.session.selection.focus), line_end);
    EXPECT_EQ(engine::pos_value(r.state.session.selection.anchor), anchor);
}

TEST(CanvasPointer, WhileAHeaderIsEditedAPressInTheBodyStaysInItAndADoubleClickLeavesIt)
{
    doc::Document document = doc::new_document();
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("A header of a few words", {}))));
    const std::uint32_t id = doc::add_part_or_zero(document, doc::PartKind::Header, std::move(blocks));
    // Zero is the failure value of add_part_or_zero, so the id must be checked before the section
    // refers to it.
    ASSERT_NE(id, 0u);
    document.lastSection.headers.primary = id;
    PointerRecorder r(std::move(document));
    ASSERT_EQ(r.page().header_part, id);
    const doc::Pos in_header{doc::StoryRef::part(id), {0}, 0};
    // Both ends at one place make a caret inside the header's story, which is what puts the canvas
    // into header editing.
    r.state.session.selection = engine::Selection{in_header, in_header};
    // A frame without input lets the canvas take in the new selection before the first press
    // arrives.
    r.frame({});

    const layout::Rect body = r.page().body_rect;
    const Point2 text{body.x + 60, r.line_y(1)};
    const Point2 local = r.local(text);
    // The point lies over the body, but the hit test is asked for the header's story and so
    // answers with a place there.
    const auto header_hit = r.state.canvas->geometry->hit_test_page(0, doc::StoryRef::part(id), local.x, local.y);
    ASSERT_TRUE(header_hit);
    const std::string set_in_header =
        "caret.set " + json_text(json::Value::object({{"pos", engine::pos_value(*header_hit)}, {"extend", false}}));
    r.click(text);
    EXPECT_EQ(r.sent, (std::vector<std::string>{set_in_header})) << "the nearest place in the header";
    // The second press first sets the caret in the header again, like any press, and only then
    // closes the header.
    r.click(text);
    EXPECT_EQ(r.sent, (std::vector<std::string>{set_in_header, set_in_header, "insert.closeHeader {}"}));
    const auto body_hit = r.state.canvas->geometry->hit_test_page(0, doc::StoryRef::body(), local.x, local.y);
    ASSERT_TRUE(body_hit);
    // insert.closeHeader carries no position and no caret.set for the body is in the list, so the
    // move to the clicked point shows only in the selection.
    EXPECT_EQ(r.state.session.selection, (engine::Selection{*body_hit, *body_hit})) << "the caret at the point";
}

}
}
