#include "engine/cmd/objects/ink_strokes.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/paint/object_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using Points = std::vector<InkPoint>;
using doc::InlineObject;

Session ink_session()
{
    // One paragraph, so that every stroke is anchored at its start.
    Session session = session_new(doc::document_from_plain_text("The paragraph every stroke is anchored to."));
    session.selection = selection_caret(doc::body_pos(0, 4));
    return session;
}

json::Value points_json(const Points& points)
{
    json::Value out = json::Value::array();
    for (const InkPoint p : points)
        out.push(json::Value::array({json::Value(p[0]), json::Value(p[1])}));
    return out;
}

Points through(const Points& corners)
{
    Points out;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const InkPoint a = corners[i];
        const InkPoint b = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]) / 2));
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
        }
    }
    out.push_back(corners.back());
    return out;
}

json::Value stroke_params(const Points& points, json::Value params = json::Value::object())
{
    params.set("page", json::Value(0));
    params.set("points", points_json(points));
    return params;
}

std::vector<double> rect_of(const json::Value& answer)
{
    std::vector<double> out;
    for (const json::Value& v : *answer.get("rect")->as_array())
        out.push_back(v.as_f64().value_or(NAN));
    return out;
}

std::uint64_t u64_of(const json::Value& answer, std::string_view key) { return answer.get(key)->as_u64().value_or(~0ULL); }

// Where the stroke drawn as number `order` is now: later strokes go in before it.
doc::Pos stroke_pos(Session& session, std::uint32_t order)
{
    for (const auto& [page, stroke] : ink_strokes_in_drawing_order(session))
        if (stroke.freeform->order == order)
            return stroke.pos;
    throw std::runtime_error("no stroke " + std::to_string(order));
}

std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

doc::Pos pos_of(const json::Value& answer, std::string_view key = "pos")
{
    const json::Value* member = answer.get(key);
    const auto pos = member ? pos_from_json(*member) : std::nullopt;
    if (!pos)
        throw std::runtime_error("no pos in " + answer.to_compact());
    return *pos;
}

const InlineObject::Shape& shape_at(const Session& session, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    const InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    if (!object || !std::holds_alternative<InlineObject::Shape>(object->value))
        throw std::runtime_error("no shape there");
    return std::get<InlineObject::Shape>(object->value);
}

layout::Rect placed_rect(Session& session, const doc::Pos& pos)
{
    const auto placed = layout::find_object_placement(session_layout(session)->pages, pos, 0);
    if (!placed)
        throw std::runtime_error("not laid out");
    return placed->rect;
}

std::size_t ink_count(const doc::Document& document)
{
    std::size_t count = 0;
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body()))
        for (const InlineObject& object : doc::paragraph_at(document, doc::StoryRef::body(), path)->objects())
            if (const auto* shape = std::get_if<InlineObject::Shape>(&object.value))
                count += shape->freeform && shape->freeform->ink ? 1 : 0;
    return count;
}

json::Value run(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    if (!result)
        throw std::runtime_error(std::string(id) + ": " + result.error().message());
    return *result;
}

TEST(InkStrokes, AStrokeLandsWhereItWasDrawnInOneUndoStep)
{
    Session session = ink_session();
    const Points points{{150, 90}, {180, 110}, {230, 100}};
    const json::Value answer =
        run(session, "draw.stroke", stroke_params(points, json::Value::object({{"color", "#3366cc"}, {"width", 4}})));
    EXPECT_EQ(last_undo_label(session), "Draw Ink");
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
    EXPECT_EQ(shape.freeform->paths[0].pts, (std::vector<std::array<float, 2>>{{2, 2}, {32, 22}, {82, 12}}));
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
    const auto& mark = shape_at(session, pos_of(second));
    EXPECT_EQ(mark.freeform->order, 2U);
    EXPECT_EQ(mark.freeform->ink, doc::InkTool::Highlighter);
    EXPECT_FLOAT_EQ(mark.freeform->alpha, 0.5F);
    EXPECT_EQ(mark.placement.wrap, doc::WrapKind::BehindText);
    EXPECT_EQ(mark.stroke, (doc::Rgb{255, 255, 0}));
    // One point: a square box of the width (12 pt) with the point at its centre.
    EXPECT_EQ(rect_of(second), (std::vector<double>{294, 194, 12, 12}));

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
    const json::Value good = points_json({{100, 100}});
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
    EXPECT_EQ(shape_at(session, pos_of(answer)).freeform->paths[0].pts.size(), 2U);
    EXPECT_EQ(rect_of(answer), (std::vector<double>{100, 101, 5, 5}));

    // Points off the page are pulled onto its edges, not refused; widths are clamped.
    const float page_w = session_layout(session)->pages[0].width;
    const json::Value outside = run(session, "draw.stroke",
                                    stroke_params({{-50, 100}, {1e6F, 120}}, json::Value::object({{"width", 500}})));
    EXPECT_EQ(rect_of(outside), (std::vector<double>{-36, 64, page_w + 72.0F, 92}));
    EXPECT_FLOAT_EQ(shape_at(session, pos_of(outside)).stroke_width, 72);

    // A pen reports at most 5000 points a stroke; the rest are not read.
    Points many;
    for (int i = 0; i < 6000; ++i)
        many.push_back({100 + 0.05F * static_cast<float>(i), 300});
    const json::Value long_stroke = run(session, "draw.stroke", stroke_params(many));
    EXPECT_EQ(shape_at(session, pos_of(long_stroke)).freeform->paths[0].pts.size(), 5000U);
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
    ASSERT_FALSE(missed);
    EXPECT_EQ(missed.error().text(), "no ink stroke there");
    EXPECT_EQ(ink_stroke_at(session, 0, 150, 203.2F), thin_pos);

    // Where two strokes cross, the later one in page order goes.
    run(session, "draw.stroke", stroke_params({{150, 150}, {150, 250}}));
    const auto on_page = page_ink_strokes(session.document, *session_layout(session), 0);
    ASSERT_EQ(on_page.size(), 2U);
    const auto erased = run(session, "draw.eraser", json::Value::object({{"page", 0}, {"x", 150}, {"y", 200}}));
    EXPECT_EQ(last_undo_label(session), "Erase Ink");
    EXPECT_EQ(ink_count(session.document), 1U);
    EXPECT_EQ(pos_of(erased, "erased"), on_page.back().pos);

    // Hidden ink is out of the eraser's reach.
    ASSERT_TRUE(execute(session, "review.hideInk", json::Value::object({{"value", true}})));
    EXPECT_FALSE(ink_stroke_at(session, 0, 150, 200));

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
    const doc::Pos left = stroke_pos(session, 1);
    const doc::Pos right = stroke_pos(session, 2);
    const json::Value loop = points_json({{90, 290}, {160, 290}, {160, 310}, {90, 310}});
    const json::Value chosen = run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", loop}}));
    EXPECT_EQ(u64_of(chosen, "count"), 1U);
    EXPECT_EQ(session.view.draw.mode, "select") << "choosing does not change the tool";
    const auto bounds = lasso_selection_bounds(session);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->second[0], 99.25, 0.01);
    EXPECT_NEAR(bounds->second[2], 51.5, 0.01);

    const float x_before = shape_at(session, left).placement.x;
    ASSERT_TRUE(execute(session, "draw.lassoMove", json::Value::object({{"dx", 10}, {"dy", -5}})));
    EXPECT_EQ(last_undo_label(session), "Move Selected Ink");
    EXPECT_FLOAT_EQ(shape_at(session, left).placement.x, x_before + 10);
    EXPECT_NEAR(placed_rect(session, left).x, 109.25, 0.01);
    // The selection stays live after its own edits.
    const json::Value recoloured = run(session, "draw.lassoColor", json::Value::object({{"color", "#ff0000"}}));
    EXPECT_EQ(*recoloured.get("color"), json::Value("FF0000"));
    EXPECT_EQ(last_undo_label(session), "Recolor Selected Ink");
    EXPECT_EQ(shape_at(session, left).stroke, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(shape_at(session, right).stroke, (doc::Rgb{0, 0, 0}));
    ASSERT_TRUE(execute(session, "draw.lassoMove", json::Value::object({{"dx", 50000}, {"dy", 0}})));
    EXPECT_FLOAT_EQ(shape_at(session, left).placement.x, x_before + 10010);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));

    // Any other change makes it stale.
    run(session, "draw.stroke", stroke_params({{400, 500}}));
    EXPECT_TRUE(session.view.draw.lasso);
    const auto stale = execute(session, "draw.lassoMove", json::Value::object({{"dx", 1}, {"dy", 1}}));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().text(), "nothing is selected with the lasso");

    // Both strokes of the paragraph go, the later offset first.
    const json::Value wide = points_json({{90, 280}, {500, 280}, {500, 320}, {90, 320}});
    EXPECT_EQ(*run(session, "draw.lasso", json::Value::object({{"page", 0}, {"points", wide}})).get("count")->as_u64(),
              2U);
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
        session.view.draw.mode = "select";
        EXPECT_EQ(*run(session, "draw.lasso", params).get("mode"), json::Value("lasso"));
    }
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
        const auto refused = execute(session, id, json::Value::object({{"dx", 1}, {"dy", 1}, {"color", "000000"}}));
        ASSERT_FALSE(refused) << id;
        EXPECT_EQ(refused.error().text(), "nothing is selected with the lasso");
    }
}

TEST(InkStrokes, DrawnShapesAreConvertedWithTheLassoOrAsTheyAreDrawn)
{
    Session session = ink_session();
    Points circle;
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
    const auto& ellipse = shape_at(session, round);
    EXPECT_EQ(ellipse.kind, doc::ShapeKind::Ellipse);
    EXPECT_FALSE(ellipse.freeform);
    EXPECT_FLOAT_EQ(ellipse.w, ellipse.h);
    const layout::Rect placed = placed_rect(session, round);
    EXPECT_NEAR(placed.x + placed.w / 2, 200, 0.5);
    EXPECT_NEAR(placed.y + placed.h / 2, 300, 0.5);
    // A converted stroke is ink no longer.
    const auto again = execute(session, "draw.convertInk", json::Value::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "none of the selected strokes looks like a shape");

    run(session, "draw.inkToShape", json::Value::object({{"value", true}}));
    const json::Value box = run(session, "draw.stroke", stroke_params(through({{300, 400}, {420, 400}, {420, 460},
                                                                                {300, 460}, {300, 400}})));
    EXPECT_EQ(*box.get("shape"), json::Value("rectangle"));
    EXPECT_EQ(rect_of(box), (std::vector<double>{299.25, 399.25, 121.5, 61.5})) << "the drawn box";
    EXPECT_EQ(shape_at(session, pos_of(box)).kind, doc::ShapeKind::Rectangle);
    const json::Value triangle =
        run(session, "draw.stroke", stroke_params(through({{100, 500}, {200, 500}, {150, 580}, {100, 500}})));
    EXPECT_EQ(*triangle.get("shape"), json::Value("triangle"));
    const auto& three = shape_at(session, pos_of(triangle));
    EXPECT_EQ(three.kind, doc::ShapeKind::Freeform);
    ASSERT_TRUE(three.freeform);
    EXPECT_FALSE(three.freeform->ink);
    EXPECT_TRUE(three.freeform->paths[0].closed);
    EXPECT_EQ(three.freeform->paths[0].pts.size(), 3U);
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
    EXPECT_EQ(session.undo_stack.size(), 2U) << "replay changes no document";
    // The polylines of a stroke are its page points.
    const auto ordered = ink_strokes_in_drawing_order(session);
    const auto lines = ink_stroke_polylines(ordered[0].second);
    ASSERT_EQ(lines.size(), 1U);
    ASSERT_EQ(lines[0].size(), 3U);
    EXPECT_NEAR(lines[0][2][0], 130, 0.01);
    EXPECT_NEAR(lines[0][2][1], 410, 0.01);
    ASSERT_TRUE(execute(session, "review.hideInk", json::Value::object()));
    EXPECT_FALSE(execute(session, "draw.replay", json::Value::object({{"value", true}})));
}

TEST(InkStrokes, PolylinesMirrorBeforeTheyTurn)
{
    doc::Freeform freeform;
    freeform.w = 100;
    freeform.h = 50;
    freeform.paths.push_back({{{0, 0}, {100, 50}}, false});
    InkStrokeRef stroke;
    stroke.freeform = freeform;
    stroke.rect = {10, 20, 200, 50};
    EXPECT_EQ(ink_stroke_polylines(stroke)[0], (Points{{10, 20}, {210, 70}})) << "x offsets doubled";
    stroke.rot = 720;
    EXPECT_EQ(ink_stroke_polylines(stroke)[0], (Points{{10, 20}, {210, 70}}));
    stroke.rot = 0;
    stroke.flipH = true;
    const Points mirrored = ink_stroke_polylines(stroke)[0];
    EXPECT_NEAR(mirrored[0][0], 210, 1e-3);
    EXPECT_NEAR(mirrored[0][1], 20, 1e-3);
    stroke.flipH = false;
    stroke.rot = -90;  // 270: (dx, dy) → (dy, −dx)
    const Points turned = ink_stroke_polylines(stroke)[0];
    EXPECT_NEAR(turned[0][0], 110 - 25, 1e-3);
    EXPECT_NEAR(turned[0][1], 45 + 100, 1e-3);
    doc::Freeform many;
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
    Session reopened = session_new(std::move(*read));
    const auto strokes = ink_strokes_in_drawing_order(reopened);
    const auto before = ink_strokes_in_drawing_order(session);
    ASSERT_EQ(strokes.size(), 2U);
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
    layout::paint::paint_object(session.document, *doc::object_at(*paragraph, pos.off), {99.5F, 99.5F, 81, 31}, 1,
                                items);
    ASSERT_EQ(items.size(), 1U);
    const auto* path = std::get_if<layout::paint::Path>(&items[0].value);
    ASSERT_TRUE(path);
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
    for (int i = 1; i < 2000; ++i)
        ASSERT_TRUE(doc::insert_object_at(many, doc::body_pos(0, 0), stroke, doc::CharProps{}));
    replace_document(session, std::move(many));
    ASSERT_EQ(page_ink_strokes(session.document, *session_layout(session), 0).size(), 2000U);
    const doc::Document before = session.document;
    const auto refused = execute(session, "draw.stroke", stroke_params({{300, 300}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "page 0 already has 2000 ink strokes");
    EXPECT_EQ(session.document, before);
}

}
}
