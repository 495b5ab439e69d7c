// Ink strokes: drawn shapes converted, replay in drawing order, polylines mirrored, strokes through
// DOCX, painting along the path and the bound on strokes a page holds.

#include "ink_strokes_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace ink_strokes_fixtures;

// The same recognition is reached in two ways: on ink already chosen with the lasso, and on a
// stroke at the moment it is drawn, once the switch is on.
TEST(InkStrokes, DrawnShapesAreConvertedWithTheLassoOrAsTheyAreDrawn)
{
    Session session = ink_session();
    Points circle;
    // 73 points on a radius of 40 about (200, 300); the loop below spans 140 to 260 and 240 to
    // 360, so it takes in the whole stroke.
    for (int i = 0; i <= 72; ++i) {
        const float a = 6.2831853F * static_cast<float>(i) / 72;
        circle.push_back({200 + 40 * std::cos(a), 300 + 40 * std::sin(a)});
    }
    const doc::Pos round = pos_of(run(session, "draw.stroke", stroke_params(circle)));
    EXPECT_EQ(round, stroke_pos(session, 1));
    const json::Value loop = points_json({{140, 240}, {260, 240}, {260, 360}, {140, 360}});
    run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", loop}}));
    // Without a value, Ink to Shape converts the lasso's ink rather than turning the switch.
    const json::Value converted = run(session, "draw.inkToShape", json::Value::object());
    EXPECT_EQ(last_undo_label(session), "Convert to Shapes");
    EXPECT_FALSE(session.view.draw.inkToShape);
    EXPECT_EQ(u64_of(converted, "count"), 1U);
    EXPECT_EQ(*converted.get("converted")->as_array()->at(0).get("shape"), json::Value("circle"));
    // The shape replaces the stroke at the same position, so `round` still finds it.
    const auto& ellipse = shape_at(session, round);
    EXPECT_EQ(ellipse.kind, doc::ShapeKind::Ellipse);
    // A preset ellipse needs no path, so the freeform is gone, and with it the ink tool and the
    // drawing order.
    EXPECT_FALSE(ellipse.freeform);
    EXPECT_FLOAT_EQ(ellipse.w, ellipse.h);
    const layout::Rect placed = placed_rect(session, round);
    EXPECT_NEAR(placed.x + placed.w / 2, 200, 0.5);
    EXPECT_NEAR(placed.y + placed.h / 2, 300, 0.5);
    // A converted stroke is ink no longer.
    const auto again = execute(session, "draw.convertInk", json::Value::object());
    // The lasso selection survived the conversion: otherwise the refusal would say that nothing is
    // selected with the lasso.
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "none of the selected strokes looks like a shape");

    // With a value the same command sets the switch, and from here on strokes are recognised as
    // they are drawn.
    run(session, "draw.inkToShape", json::Value::object({{"value", true}}));
    const json::Value box = run(session, "draw.stroke", stroke_params(through({{300, 400}, {420, 400}, {420, 460},
                                                                                {300, 460}, {300, 400}})));
    EXPECT_EQ(*box.get("shape"), json::Value("rectangle"));
    // The corners span 300 to 420 and 400 to 460; the pen's 1.5 pt adds 0.75 on each side.
    EXPECT_EQ(rect_of(box), (std::vector<double>{299.25, 399.25, 121.5, 61.5})) << "the drawn box";
    EXPECT_EQ(shape_at(session, pos_of(box)).kind, doc::ShapeKind::Rectangle);
    const json::Value triangle =
        run(session, "draw.stroke", stroke_params(through({{100, 500}, {200, 500}, {150, 580}, {100, 500}})));
    EXPECT_EQ(*triangle.get("shape"), json::Value("triangle"));
    const auto& three = shape_at(session, pos_of(triangle));
    // The triangle becomes a freeform whose ink is empty, which is what tells it from a stroke.
    EXPECT_EQ(three.kind, doc::ShapeKind::Freeform);
    ASSERT_TRUE(three.freeform);
    EXPECT_FALSE(three.freeform->ink);
    EXPECT_TRUE(three.freeform->paths[0].closed);
    // The closed flag joins the last point to the first, so the returning fourth point is not
    // stored.
    EXPECT_EQ(three.freeform->paths[0].pts.size(), 3U);
    // The same circle as above, with the switch still on, so the tool alone makes the difference.
    const json::Value marker = run(session, "draw.stroke",
                                   stroke_params(circle, json::Value::object({{"tool", "highlighter"}})));
    EXPECT_TRUE(marker.get("shape")->is_null()) << "a highlighter stroke is never converted";
}

TEST(InkStrokes, ReplayFollowsTheDrawingOrder)
{
    Session session = ink_session();
    const auto refused = execute(session, "draw.replay", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "there is no ink to replay");
    EXPECT_FALSE(session.view.draw.replaying);
    // Drawn low on the page first, then high: the replay keeps the drawing order, not page order.
    run(session, "draw.stroke", stroke_params({{100, 400}, {120, 400}, {130, 410}}));
    run(session, "draw.stroke", stroke_params({{100, 100}, {120, 100}}, json::Value::object({{"tool", "pencil"}})));
    // Without a value the command toggles: this call starts the replay, and the next one below
    // ends it.
    const json::Value started = run(session, "draw.replay", json::Value::object());
    EXPECT_EQ(*started.get("replaying"), json::Value(true));
    const json::Array& strokes = *started.get("strokes")->as_array();
    ASSERT_EQ(strokes.size(), 2U);
    EXPECT_EQ(u64_of(strokes[0], "order"), 1U);
    EXPECT_EQ(u64_of(strokes[0], "points"), 3U);
    EXPECT_EQ(*strokes[0].get("tool"), json::Value("pen"));
    EXPECT_EQ(*strokes[1].get("tool"), json::Value("pencil"));
    EXPECT_EQ(u64_of(strokes[1], "page"), 0U);
    EXPECT_EQ(*run(session, "draw.replay", json::Value::object()).get("replaying"), json::Value(false));
    // The two steps are the two strokes; starting and ending the replay added none.
    EXPECT_EQ(session.undo_stack.size(), 2U) << "replay changes no document";
    // The polylines of a stroke are its page points.
    const auto ordered = ink_strokes_in_drawing_order(session);
    const auto lines = ink_stroke_polylines(ordered[0].second);
    ASSERT_EQ(lines.size(), 1U);
    ASSERT_EQ(lines[0].size(), 3U);
    EXPECT_NEAR(lines[0][2][0], 130, 0.01);
    EXPECT_NEAR(lines[0][2][1], 410, 0.01);
    ASSERT_TRUE(execute(session, "review.hideInk", json::Value::object()));
    // Asking for the replay with an explicit true does not get past hidden ink.
    EXPECT_FALSE(execute(session, "draw.replay", json::Value::object({{"value", true}})));
}

TEST(InkStrokes, PolylinesMirrorBeforeTheyTurn)
{
    doc::Freeform freeform;
    freeform.w = 100;
    freeform.h = 50;
    freeform.paths.push_back({{{0, 0}, {100, 50}}, false});
    // A reference filled by hand is enough, as the polylines follow from the path, the rectangle,
    // the turn and the flip without a session.
    InkStrokeRef stroke;
    stroke.freeform = freeform;
    stroke.rect = {10, 20, 200, 50};
    // The path is 100 by 50 and the rectangle 200 by 50, so x is scaled by 2 and y by 1: (100, 50)
    // lands on (10 + 200, 20 + 50).
    EXPECT_EQ(ink_stroke_polylines(stroke)[0], (Points{{10, 20}, {210, 70}})) << "x offsets doubled";
    stroke.rot = 720;
    EXPECT_EQ(ink_stroke_polylines(stroke)[0], (Points{{10, 20}, {210, 70}}));
    stroke.rot = 0;
    stroke.flipH = true;
    // The centre is at x = 110, so the left end at 10 is mirrored to 210 while y stays.
    const Points mirrored = ink_stroke_polylines(stroke)[0];
    EXPECT_NEAR(mirrored[0][0], 210, 1e-3);
    EXPECT_NEAR(mirrored[0][1], 20, 1e-3);
    stroke.flipH = false;
    stroke.rot = -90;  // 270: (dx, dy) → (dy, −dx)
    // About the centre (110, 45) the point (10, 20) has the offset (-100, -25), which becomes
    // (-25, 100), so it lands on (85, 145).
    const Points turned = ink_stroke_polylines(stroke)[0];
    EXPECT_NEAR(turned[0][0], 110 - 25, 1e-3);
    EXPECT_NEAR(turned[0][1], 45 + 100, 1e-3);
    doc::Freeform many;
    // 300 paths of 6000 points exceed both bounds: 256 polylines a stroke and 5000 points a
    // polyline are kept.
    many.paths.assign(300, doc::FreePath{std::vector<std::array<float, 2>>(6000, {1, 1}), false});
    stroke.freeform = many;
    const auto lines = ink_stroke_polylines(stroke);
    EXPECT_EQ(lines.size(), 256U);
    EXPECT_EQ(lines[0].size(), 5000U);
}

TEST(InkStrokes, StrokesSurviveDocx)
{
    Session session = ink_session();
    run(session, "draw.stroke", stroke_params({{100, 100}, {140, 130}, {180, 100}}));
    run(session, "draw.stroke",
        stroke_params({{100, 300}, {300, 300}}, json::Value::object({{"tool", "highlighter"}, {"color", "00ff00"}})));
    const auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read) << read.error().message();
    // The document read back goes into a fresh session, so what follows can rest only on what the
    // file carried.
    Session reopened = session_new(std::move(*read));
    const auto strokes = ink_strokes_in_drawing_order(reopened);
    const auto before = ink_strokes_in_drawing_order(session);
    ASSERT_EQ(strokes.size(), 2U);
    // Both lists are in drawing order, so index i is the same stroke in each. The tool, order and
    // colour must match exactly; widths, boxes and points may differ by a small rounding.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strokes[i].second.freeform->ink, before[i].second.freeform->ink);
        EXPECT_EQ(strokes[i].second.freeform->order, before[i].second.freeform->order);
        EXPECT_EQ(strokes[i].second.stroke, before[i].second.stroke);
        EXPECT_NEAR(strokes[i].second.stroke_width, before[i].second.stroke_width, 0.01);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(strokes[i].second.rect[k], before[i].second.rect[k], 0.1) << k;
        const auto a = ink_stroke_polylines(strokes[i].second);
        const auto b = ink_stroke_polylines(before[i].second);
        ASSERT_EQ(a[0].size(), b[0].size());
        for (std::size_t k = 0; k < a[0].size(); ++k) {
            EXPECT_NEAR(a[0][k][0], b[0][k][0], 0.1);
            EXPECT_NEAR(a[0][k][1], b[0][k][1], 0.1);
        }
    }
    // The reopened strokes are ink to every command: the eraser finds them and the order goes on.
    EXPECT_TRUE(ink_stroke_at(reopened, 0, 140, 130));
    EXPECT_EQ(next_ink_order(reopened.document), 3U);
}


// A stroke is drawn along its points in its tool's opacity, not as its box.
TEST(InkStrokes, AStrokeIsPaintedAlongItsPath)
{
    Session session = ink_session();
    const doc::Pos pos = pos_of(run(session, "draw.stroke", stroke_params({{100, 100}, {140, 130}, {180, 100}},
                                                                           json::Value::object({{"tool", "pencil"}}))));
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    layout::paint::DrawList items;
    // The rectangle is the stroke's box: x from 100 to 180 and y from 100 to 130, widened by half
    // of the 1 pt pencil line on each side.
    layout::paint::paint_object(session.document, *doc::object_at(*paragraph, pos.off), {99.5F, 99.5F, 81, 31}, 1,
                                items);
    ASSERT_EQ(items.size(), 1U);
    const auto* path = std::get_if<layout::paint::Path>(&items[0].value);
    ASSERT_TRUE(path);
    // One segment for each of the three points; the last ends at the stroke's last point in page
    // points.
    ASSERT_EQ(path->segments.size(), 3U);
    const auto* last = std::get_if<doc::PathSeg::Line>(&path->segments[2].value);
    ASSERT_TRUE(last);
    EXPECT_FLOAT_EQ(last->x, 180);
    EXPECT_FLOAT_EQ(last->y, 100);
    EXPECT_EQ(path->outline, (doc::Rgb{0x59, 0x59, 0x59}));
    EXPECT_FALSE(path->fill);
    EXPECT_FLOAT_EQ(path->opacity, 0.85F);
    EXPECT_FLOAT_EQ(path->width, 1);
}


// A page takes at most 2000 strokes; the next is refused before anything changes.
TEST(InkStrokes, APageHoldsAtMostTwoThousandStrokes)
{
    Session session = ink_session();
    run(session, "draw.stroke", stroke_params({{100, 100}, {120, 110}}));
    const doc::Pos first = stroke_pos(session, 1);
    const InlineObject stroke = *doc::object_at(*doc::paragraph_at(session.document, first.story, first.path), 0);
    doc::Document many = session.document;
    // Starts at 1 because the drawn stroke is the first: 1999 copies bring the page to 2000. They
    // go straight into the document, with no command per stroke.
    for (int i = 1; i < 2000; ++i)
        ASSERT_TRUE(doc::insert_object_at(many, doc::body_pos(0, 0), stroke, doc::CharProps{}));
    replace_document(session, std::move(many));
    // Confirms that the layout puts the whole lot on page 0, so the refusal below comes from the
    // bound.
    ASSERT_EQ(page_ink_strokes(session.document, *session_layout(session), 0).size(), 2000U);
    const doc::Document before = session.document;
    const auto refused = execute(session, "draw.stroke", stroke_params({{300, 300}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "page 0 already has 2000 ink strokes");
    EXPECT_EQ(session.document, before);
}

}
}
