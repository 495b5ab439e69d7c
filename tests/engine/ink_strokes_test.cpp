/*
 * Exercises the pen, eraser and lasso commands through the session, from parameter checks to undo.
 * A stroke is stored as a freeform shape anchored at the start of the paragraph, with points
 * relative to its own box, while the commands take and answer in page points, so many checks
 * convert between the two. A later stroke is inserted before the earlier ones, so a position holds
 * until the next stroke is drawn. Lasso commands work on a selection kept in the session's view
 * state, which must be made first and lapses when something else changes the document.
 */
#include "ink_strokes_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace ink_strokes_fixtures;

TEST(InkStrokes, AStrokeLandsWhereItWasDrawnInOneUndoStep)
{
    Session session = ink_session();
    const Points points{{150, 90}, {180, 110}, {230, 100}};
    const json::Value answer =
        run(session, "draw.stroke", stroke_params(points, json::Value::object({{"color", "#3366cc"}, {"width", 4}})));
    EXPECT_EQ(last_undo_label(session), "Draw Ink");
    // Half the width of 4 goes on each side: x from 150 - 2, y from 90 - 2, 80 + 4 wide and 20 + 4
    // high.
    EXPECT_EQ(rect_of(answer), (std::vector<double>{148, 88, 84, 24}));
    EXPECT_TRUE(answer.get("shape")->is_null());
    const doc::Pos pos = pos_of(answer);
    EXPECT_EQ(pos.off, 0U);
    const auto& shape = shape_at(session, pos);
    EXPECT_EQ(shape.kind, doc::ShapeKind::Freeform);
    EXPECT_EQ(shape.stroke, (doc::Rgb{0x33, 0x66, 0xCC}));
    EXPECT_FLOAT_EQ(shape.stroke_width, 4);
    EXPECT_FALSE(shape.fill);
    EXPECT_EQ(shape.placement.wrap, doc::WrapKind::InFrontOfText);
    EXPECT_EQ(shape.placement.vRel, doc::RelFrom::Paragraph);
    ASSERT_TRUE(shape.freeform);
    EXPECT_EQ(shape.freeform->ink, doc::InkTool::Pen);
    EXPECT_EQ(shape.freeform->order, 1U);
    ASSERT_EQ(shape.freeform->paths.size(), 1U);
    // Points are stored relative to the box corner (148, 88): (180, 110) becomes (32, 22).
    EXPECT_EQ(shape.freeform->paths[0].pts, (std::vector<std::array<float, 2>>{{2, 2}, {32, 22}, {82, 12}}));
    // The stored height counts from the paragraph, so the layout has to be asked whether the
    // stroke comes out at the drawn place on the page.
    const layout::Rect rect = placed_rect(session, pos);
    EXPECT_NEAR(rect.x, 148, 0.01);
    EXPECT_NEAR(rect.y, 88, 0.01);
    EXPECT_NEAR(rect.w, 84, 0.01);
    EXPECT_NEAR(rect.h, 24, 0.01);
    // The caret after the anchor moved with the text.
    EXPECT_EQ(session.selection.focus.off, 7U);

    // The next stroke takes the next order; a highlighter goes behind the text, half opaque.
    const json::Value second =
        run(session, "draw.stroke", stroke_params({{300, 200}}, json::Value::object({{"tool", "HIGHLIGHTER"}})));
    // The tool name was given in capitals, so case does not matter.
    const auto& mark = shape_at(session, pos_of(second));
    EXPECT_EQ(mark.freeform->order, 2U);
    EXPECT_EQ(mark.freeform->ink, doc::InkTool::Highlighter);
    EXPECT_FLOAT_EQ(mark.freeform->alpha, 0.5F);
    EXPECT_EQ(mark.placement.wrap, doc::WrapKind::BehindText);
    EXPECT_EQ(mark.stroke, (doc::Rgb{255, 255, 0}));
    // One point: a square box of the width (12 pt) with the point at its centre.
    EXPECT_EQ(rect_of(second), (std::vector<double>{294, 194, 12, 12}));

    // Two undos, one for each stroke, bring back the document of a fresh session, with no trace of
    // the anchors.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(ink_count(session.document), 0U);
    EXPECT_EQ(session.document, ink_session().document);
}

TEST(InkStrokes, StrokeParametersAreCheckedInOrder)
{
    struct Case {
        json::Value params;
        const char* error;
    };
    // Valid points for the rows about other parameters, so that a refusal can come from the named
    // one alone.
    const json::Value good = points_json({{100, 100}});
    // A page of the wrong type or below 0 counts as missing, while 99 is a number with no page
    // behind it. In the last row `points` is present, but neither member is a pair of numbers.
    const Case cases[] = {
        {json::Value::object({{"points", good}}), "`page` (0-based) is required"},
        {json::Value::object({{"page", -1}, {"points", good}}), "`page` (0-based) is required"},
        {json::Value::object({{"page", "0"}, {"points", good}}), "`page` (0-based) is required"},
        {json::Value::object({{"page", 99}, {"points", good}}), "no page 99"},
        {json::Value::object({{"page", 0}, {"tool", "brush"}, {"points", good}}), "`tool` is pen, pencil or highlighter"},
        {json::Value::object({{"page", 0}, {"color", "red"}, {"points", good}}), "`color` is RRGGBB"},
        {json::Value::object({{"page", 0}}), "`points` ([[x, y], …]) is required"},
        {json::Value::object({{"page", 0}, {"points", json::Value::array({json::Value("x"), json::Value::array({1})})}}),
         "`points` has no usable point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        // A new session for each row; a refusal must leave neither ink nor an undo step.
        Session session = ink_session();
        const auto refused = execute(session, "draw.stroke", c.params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), c.error);
        EXPECT_EQ(ink_count(session.document), 0U);
        EXPECT_TRUE(session.undo_stack.empty());
    }
}

TEST(InkStrokes, PointsAreReadLenientlyAndClampedOntoThePage)
{
    Session session = ink_session();
    const json::Value points = json::Value::array(
        {json::Value::array({101, 102}), json::Value("x"), json::Value::array({3}), json::Value::array({104, 105, 6})});
    const json::Value answer = run(session, "draw.stroke",
                                   json::Value::object({{"page", 0}, {"points", points}, {"width", 2}}));
    // The string and the one-number array are skipped, and the third number of the last member is
    // ignored, which leaves (101, 102) and (104, 105).
    EXPECT_EQ(shape_at(session, pos_of(answer)).freeform->paths[0].pts.size(), 2U);
    EXPECT_EQ(rect_of(answer), (std::vector<double>{100, 101, 5, 5}));

    // Points off the page are pulled onto its edges, not refused; widths are clamped.
    const float page_w = session_layout(session)->pages[0].width;
    const json::Value outside = run(session, "draw.stroke",
                                    stroke_params({{-50, 100}, {1e6F, 120}}, json::Value::object({{"width", 500}})));
    // x is clamped to 0 and the page width, and the line width of 500 to 72. Half of that, 36, is
    // added around the points, so the box itself may reach past the page edge: it starts at -36
    // and is 72 wider than the page.
    EXPECT_EQ(rect_of(outside), (std::vector<double>{-36, 64, page_w + 72.0F, 92}));
    EXPECT_FLOAT_EQ(shape_at(session, pos_of(outside)).stroke_width, 72);

    // A pen reports at most 5000 points a stroke; the rest are not read.
    Points many;
    for (int i = 0; i < 6000; ++i)
        many.push_back({100 + 0.05F * static_cast<float>(i), 300});
    const json::Value long_stroke = run(session, "draw.stroke", stroke_params(many));
    EXPECT_EQ(shape_at(session, pos_of(long_stroke)).freeform->paths[0].pts.size(), 5000U);
    // The last point read is number 5000, 0.05 * 4999 = 249.95 pt from the first; the box adds the
    // pen's 1.5 pt.
    EXPECT_NEAR(rect_of(long_stroke)[2], 0.05 * 4999 + 1.5, 0.01);
}

TEST(InkStrokes, TheEraserTakesTheTopmostStrokeWithinItsReach)
{
    Session session = ink_session();
    const json::Value thin = run(session, "draw.stroke",
                                 stroke_params({{100, 200}, {200, 200}}, json::Value::object({{"width", 0.5}})));
    const doc::Pos thin_pos = pos_of(thin);
    // Reach is half the width plus 3 pt: 3.25 pt.
    const auto missed = execute(session, "draw.erase", json::Value::object({{"page", 0}, {"x", 150}, {"y", 203.4}}));
    // 203.4 is 3.4 pt from the line and out of reach; 203.2 below is 3.2 pt away and within it.
    ASSERT_FALSE(missed);
    EXPECT_EQ(missed.error().text(), "no ink stroke there");
    EXPECT_EQ(ink_stroke_at(session, 0, 150, 203.2F), thin_pos);

    // Where two strokes cross, the later one in page order goes.
    run(session, "draw.stroke", stroke_params({{150, 150}, {150, 250}}));
    // Read before erasing, since the answer gives the position the stroke had then.
    const auto on_page = page_ink_strokes(session.document, *session_layout(session), 0);
    ASSERT_EQ(on_page.size(), 2U);
    const auto erased = run(session, "draw.eraser", json::Value::object({{"page", 0}, {"x", 150}, {"y", 200}}));
    EXPECT_EQ(last_undo_label(session), "Erase Ink");
    EXPECT_EQ(ink_count(session.document), 1U);
    EXPECT_EQ(pos_of(erased, "erased"), on_page.back().pos);

    // Hidden ink is out of the eraser's reach.
    ASSERT_TRUE(execute(session, "review.hideInk", json::Value::object({{"value", true}})));
    // Both strokes pass through (150, 200), so whichever is left would be found if it were shown.
    EXPECT_FALSE(ink_stroke_at(session, 0, 150, 200));

    // The last row lacks the page and has no usable x; the page is checked first.
    for (const auto& [params, error] : std::vector<std::pair<json::Value, std::string>>{
             {json::Value::object({{"page", 0}, {"y", 1}}), "`x` (number) is required"},
             {json::Value::object({{"page", 0}, {"x", 1}}), "`y` (number) is required"},
             {json::Value::object({{"x", nullptr}}), "`page` (0-based) is required"},
         }) {
        const auto refused = execute(session, "draw.eraser", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), error);
    }
}

TEST(InkStrokes, TheLassoChoosesMovesRecoloursAndDeletes)
{
    Session session = ink_session();
    run(session, "draw.stroke", stroke_params({{100, 300}, {150, 300}}));
    run(session, "draw.stroke", stroke_params({{400, 300}, {450, 300}}));
    // Looked up after both strokes are drawn, because the second went in before the first and
    // moved it. Moving and recolouring insert nothing, so both positions hold until the next
    // stroke.
    const doc::Pos left = stroke_pos(session, 1);
    const doc::Pos right = stroke_pos(session, 2);
    const json::Value loop = points_json({{90, 290}, {160, 290}, {160, 310}, {90, 310}});
    const json::Value chosen = run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", loop}}));
    EXPECT_EQ(u64_of(chosen, "count"), 1U);
    EXPECT_EQ(session.view.draw.mode, "select") << "choosing does not change the tool";
    const auto bounds = lasso_selection_bounds(session);
    ASSERT_TRUE(bounds);
    // The bounds include the line: 100 - 0.75 at the left, and 50 + 1.5 wide.
    EXPECT_NEAR(bounds->second[0], 99.25, 0.01);
    EXPECT_NEAR(bounds->second[2], 51.5, 0.01);

    const float x_before = shape_at(session, left).placement.x;
    ASSERT_TRUE(execute(session, "draw.lassoMove", json::Value::object({{"dx", 10}, {"dy", -5}})));
    EXPECT_EQ(last_undo_label(session), "Move Selected Ink");
    EXPECT_FLOAT_EQ(shape_at(session, left).placement.x, x_before + 10);
    EXPECT_NEAR(placed_rect(session, left).x, 109.25, 0.01);
    // The selection stays live after its own edits.
    const json::Value recoloured = run(session, "draw.lassoColor", json::Value::object({{"color", "#ff0000"}}));
    // The colour was sent as #ff0000 and comes back without the # and in capitals.
    EXPECT_EQ(*recoloured.get("color"), json::Value("FF0000"));
    EXPECT_EQ(last_undo_label(session), "Recolor Selected Ink");
    EXPECT_EQ(shape_at(session, left).stroke, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(shape_at(session, right).stroke, (doc::Rgb{0, 0, 0}));
    ASSERT_TRUE(execute(session, "draw.lassoMove", json::Value::object({{"dx", 50000}, {"dy", 0}})));
    // One move is held to 10000 pt: 10 from the first move plus 10000 from this one, not 50000.
    EXPECT_FLOAT_EQ(shape_at(session, left).placement.x, x_before + 10010);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));

    // Any other change makes it stale.
    run(session, "draw.stroke", stroke_params({{400, 500}}));
    // The old selection is still stored; its staleness is found when a command tries to use it.
    EXPECT_TRUE(session.view.draw.lasso);
    const auto stale = execute(session, "draw.lassoMove", json::Value::object({{"dx", 1}, {"dy", 1}}));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().text(), "nothing is selected with the lasso");

    // Both strokes of the paragraph go, the later offset first.
    const json::Value wide = points_json({{90, 280}, {500, 280}, {500, 320}, {90, 320}});
    // After the undo the first stroke is back near x = 110, so this loop takes in both, but not
    // the stroke at (400, 500).
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", wide}})).get("count")->as_u64(),
              2U);
    // Starting with the later offset keeps the earlier one valid, as removing an anchor shifts
    // just the text after it.
    const json::Value deleted = run(session, "draw.lassoDelete", json::Value::object());
    EXPECT_EQ(u64_of(deleted, "deleted"), 2U);
    EXPECT_EQ(last_undo_label(session), "Delete Selected Ink");
    EXPECT_EQ(ink_count(session.document), 1U);
    EXPECT_FALSE(session.view.draw.lasso);
}

TEST(InkStrokes, LassoModesLoopsAndTheSixtyPerCentRule)
{
    Session session = ink_session();
    Points line;
    for (int i = 0; i < 10; ++i)
        line.push_back({100.0F + 10.0F * static_cast<float>(i), 300});
    run(session, "draw.stroke", stroke_params(line));
    // The right edge alone varies, and it decides how many points fall inside: 145 leaves out the
    // one at 150.
    const auto loop_to = [](float right) {
        return points_json({{80, 280}, {right, 280}, {right, 320}, {80, 320}});
    };
    // Six of ten points inside (100 … 150) choose it; five do not.
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", loop_to(155)}}))
                   .get("count")
                   ->as_u64(),
              1U);
    EXPECT_TRUE(session.view.draw.lasso);
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", loop_to(145)}}))
                   .get("count")
                   ->as_u64(),
              0U);
    EXPECT_FALSE(session.view.draw.lasso) << "an empty result removes the selection";

    // Without points the lasso is only picked up; three collinear points choose nothing.
    for (const json::Value& params : {json::Value::object(), json::Value::object({{"clear", false}})}) {
        // Put back to another mode each time, so that the answer shows the call itself picked up
        // the lasso.
        session.view.draw.mode = "select";
        EXPECT_EQ(*run(session, "draw.lasso", params).get("mode"), json::Value("lasso"));
    }
    // Three points are enough to be accepted, but on one line they enclose no area, even though
    // they run along the stroke.
    const json::Value collinear = points_json({{80, 300}, {120, 300}, {200, 300}});
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", collinear}}))
                   .get("count")
                   ->as_u64(),
              0U);
    const auto two = execute(session, "draw.lasso",
                             json::Value::object({{"page", 0}, {"points", points_json({{1, 1}, {2, 2}})}}));
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().text(), "a lasso loop needs at least three points");
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"clear", true}})).get("count")->as_u64(), 0U);
    for (const char* id : {"draw.lassoMove", "draw.lassoDelete", "draw.lassoColor", "draw.convertInk"}) {
        // The parameters suit all four commands, so the missing selection is the one thing left to
        // refuse.
        const auto refused = execute(session, id, json::Value::object({{"dx", 1}, {"dy", 1}, {"color", "000000"}}));
        ASSERT_FALSE(refused) << id;
        EXPECT_EQ(refused.error().text(), "nothing is selected with the lasso");
    }
}

}
}
