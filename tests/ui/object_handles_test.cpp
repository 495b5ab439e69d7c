// Floating objects, crop mode and tables under the pointer: the handle geometry and crop
// arithmetic on their own, and the gestures on the canvas with the commands they really run.

#include "canvas_fixtures.h"

#include "base/base64.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/selection.h"
#include "render/pixmap.h"
#include "ui/canvas/alignment_snap.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/canvas/picture_crop.h"
#include "ui/canvas/table_handles.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

constexpr float kNear = 0.01f;

TEST(ObjectHandleGeometry, HandlesUnderThePointer)
{
    struct Case {
        FrameRect frame;
        float angle;
        Point2 pointer;
        std::optional<DragHandle> expected;
    };
    const Case cases[] = {
        {{0, 0, 30, 30}, 0, {15, 0}, std::nullopt},          // too narrow for a top-middle handle
        {{0, 0, 40, 30}, 0, {20, 0}, DragHandle{0, -1}},     // wide enough: it is there
        {{0, 0, 40, 30}, 0, {0, 15}, std::nullopt},          // too low for a left-middle one
        {{0, 0, 10, 10}, 0, {7, 7}, DragHandle{1, 1}},       // two within reach: the nearer
        {{0, 0, 10, 10}, 0, {10, 5}, DragHandle{1, -1}},     // a tie keeps the earlier
        {{0, 0, 100, 50}, 0, {109, 50}, std::nullopt},       // beyond reach
        // Turned a quarter clockwise about (50, 25), the top-left corner stands at (75, -25).
        {{0, 0, 100, 50}, 90, {75, -25}, DragHandle{-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handle_at_point(c.frame, c.angle, c.pointer), c.expected)
            << c.frame.w << "x" << c.frame.h << " at " << c.pointer.x << "," << c.pointer.y;
    const Point2 knob = knob_point({0, 0, 100, 50}, 0);
    EXPECT_NEAR(knob.x, 50, kNear);
    EXPECT_NEAR(knob.y, -kKnobDistance, kNear);
}

TEST(ObjectHandleGeometry, ResizingFollowsTheDraggedSides)
{
    const FrameRect box{0, 0, 100, 50};
    // The right edge dragged 50 points past the left one flips over to its left.
    EXPECT_EQ(resize_by_handle(box, {1, 0}, false, {-150, 0}), (FrameRect{-50, 0, 50, 50}));
    EXPECT_EQ(resize_by_handle(box, {-1, -1}, false, {10, 20}), (FrameRect{10, 20, 90, 30}));
    // Keeping proportions, a corner takes the larger ratio from the opposite corner.
    EXPECT_EQ(resize_by_handle(box, {1, 1}, true, {50, 0}), (FrameRect{0, 0, 150, 75}));
    EXPECT_EQ(resize_by_handle(box, {-1, -1}, true, {-10, -50}), (FrameRect{-100, -50, 200, 100}));
    // An edge handle ignores the lock.
    EXPECT_EQ(resize_by_handle(box, {0, 1}, true, {30, 10}), (FrameRect{0, 0, 100, 60}));
    EXPECT_EQ(resize_by_handle(box, {1, 1}, false, {NAN, 10}), (FrameRect{0, 0, 100, 60}));

    // Turned, the handle opposite the dragged one keeps its place on the page.
    for (const float angle : {30.0f, 90.0f, 200.0f}) {
        for (const DragHandle handle : kDragHandles) {
            const FrameRect out = resize_rotated(box, angle, handle, false, {12, -7});
            const DragHandle opposite{static_cast<std::int8_t>(-handle.dx), static_cast<std::int8_t>(-handle.dy)};
            const Point2 before = handle_point(box, angle, opposite), after = handle_point(out, angle, opposite);
            EXPECT_NEAR(before.x, after.x, 0.01) << angle << " " << int(handle.dx) << "," << int(handle.dy);
            EXPECT_NEAR(before.y, after.y, 0.01) << angle << " " << int(handle.dx) << "," << int(handle.dy);
        }
    }
    // At 90 degrees a drag to the right is a drag up the object's own height.
    const FrameRect turned = resize_rotated(box, 90, {0, -1}, false, {20, 0});
    EXPECT_NEAR(turned.h, 70, kNear);
    EXPECT_NEAR(turned.w, 100, kNear);
}

TEST(ObjectHandleGeometry, TheKnobTurnsByWholeDegreesOrFifteenWithShift)
{
    const Point2 centre{100, 100};
    const float a = 52 * std::numbers::pi_v<float> / 180;
    const Point2 at52{centre.x + 80 * std::sin(a), centre.y - 80 * std::cos(a)};
    EXPECT_FLOAT_EQ(pointer_angle(centre, at52, false, 0), 52);
    EXPECT_FLOAT_EQ(pointer_angle(centre, at52, true, 0), 45);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100, 180}, false, 0), 180);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100, 20}, false, 7), 0);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {20, 100}, false, 0), 270);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100.5f, 100}, false, 33), 33) << "too near the centre to tell";
}

TEST(AlignmentSnap, NearestGuideWinsEachAxisAndTheGuidesMetAreListedOnce)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    using G = AlignmentGuide;
    constexpr GuideAxis V = GuideAxis::Vertical, H = GuideAxis::Horizontal;
    struct Case {
        const char* what;
        SnapRect rect;
        std::vector<G> guides;
        float tolerance;
        SnapResult expected;
    };
    const SnapRect box{10, 100, 20, 40};  // left 10, centre 20, right 30; top 100, middle 120, bottom 140
    const Case cases[] = {
        {"the centre's -0.5 beats the right edge's 1, and only the guide it meets is kept", box,
         {{31, V}, {19.5f, V}}, 2, {{{19.5f, V}}, -0.5f, 0}},
        {"equally near on both sides: the guide earlier in the list", box, {{11, V}, {9, V}}, 2, {{{11, V}}, 1, 0}},
        {"equally near for one guide: the earlier edge (left before centre)", SnapRect{0, 0, 2, 0}, {{0.5f, V}}, 1,
         {{{0.5f, V}}, 0.5f, 0}},
        {"guides that are not finite are passed over", box, {{kInf, V}, {kNaN, V}, {-kInf, H}, {29, V}}, 2,
         {{{29, V}}, -1, 0}},
        {"a second guide lined up with another edge is listed too", box, {{11, V}, {31, V}, {50, V}}, 2,
         {{{11, V}, {31, V}}, 1, 0}},
        {"duplicate guides appear once", box, {{30, V}, {30, V}}, 2, {{{30, V}}, 0, 0}},
        {"tolerance 0 takes only guides already on an edge", box, {{30.5f, V}, {120, H}}, 0, {{{120, H}}, 0, 0}},
        {"negative zero is a tolerance of zero", box, {{30, V}}, -0.0f, {{{30, V}}, 0, 0}},
        {"both axes: vertical guides first, then horizontal", box, {{139, H}, {12, V}, {100.5f, H}}, 3,
         {{{12, V}, {100.5f, H}}, 2, 0.5f}},
        {"out of reach", box, {{40, V}, {200, H}}, 2, {}},
        {"a NaN tolerance snaps nothing", box, {{30, V}}, kNaN, {}},
        {"an infinite tolerance snaps nothing", box, {{30, V}}, kInf, {}},
        {"a negative tolerance snaps nothing", box, {{30, V}}, -1, {}},
        {"no guides", box, {}, 5, {}},
        {"edges that are not finite are passed over", SnapRect{kNaN, 0, 10, 10}, {{5, V}, {10, H}}, 1,
         {{{10, H}}, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SnapResult got = alignment_snap(c.rect, c.guides, c.tolerance);
        EXPECT_FLOAT_EQ(got.dx, c.expected.dx);
        EXPECT_FLOAT_EQ(got.dy, c.expected.dy);
        ASSERT_EQ(got.guides.size(), c.expected.guides.size());
        for (std::size_t i = 0; i < got.guides.size(); ++i) {
            EXPECT_EQ(got.guides[i].axis, c.expected.guides[i].axis) << i;
            EXPECT_FLOAT_EQ(got.guides[i].position, c.expected.guides[i].position) << i;
        }
    }
}

TEST(PictureCropGeometry, DraggingAnEdgeCutsThePictureAndKeepsTheOtherEdge)
{
    struct Case {
        const char* what;
        std::array<float, 4> crop;
        bool mirror_x;
        std::int8_t hx, hy;
        std::array<float, 2> size;
        float dx, dy;
        std::array<float, 4> crop_out;
        float width, height, shift_x, shift_y;
    };
    const Case cases[] = {
        {"right edge in", {0, 0, 0, 0}, false, 1, 0, {400, 200}, -100, 0, {0, 0, 0.25f, 0}, 300, 200, 0, 0},
        {"left edge in", {0, 0, 0, 0}, false, -1, 0, {400, 200}, 100, 0, {0.25f, 0, 0, 0}, 300, 200, 100, 0},
        {"stops at 45 %", {0, 0, 0, 0}, false, 1, 0, {400, 200}, -300, 0, {0, 0, 0.45f, 0}, 220, 200, 0, 0},
        {"bottom edge in", {0, 0, 0, 0}, false, 0, 1, {400, 200}, 0, -50, {0, 0, 0, 0.25f}, 400, 150, 0, 0},
        // 5 points in full, 2.75 shown: the right side can take only what leaves a point.
        {"a point stays", {0.45f, 0, 0, 0}, false, 1, 0, {2.75f, 10}, -100, 0, {0.45f, 0, 0.35f, 0}, 1, 10, 0, 0},
        // Mirrored, the edge shown at the right is the picture's left.
        {"mirrored", {0, 0, 0, 0}, true, 1, 0, {400, 200}, -100, 0, {0.25f, 0, 0, 0}, 300, 200, 0, 0},
        {"no movement", {0.1f, 0, 0, 0}, false, 1, 0, {400, 200}, 0, 0, {0.1f, 0, 0, 0}, 400, 200, 0, 0},
        {"nothing shown", {0, 0, 0, 0}, false, 1, 0, {0, 200}, -10, 0, {0, 0, 0, 0}, 0, 200, 0, 0},
    };
    for (const Case& c : cases) {
        const CropGeometry out = crop_drag_geometry(c.crop, c.mirror_x, false, c.hx, c.hy, c.size, c.dx, c.dy);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(out.crop[i], c.crop_out[i], 1e-4) << c.what << " side " << i;
        EXPECT_NEAR(out.width, c.width, 1e-3) << c.what;
        EXPECT_NEAR(out.height, c.height, 1e-3) << c.what;
        EXPECT_NEAR(out.shift_x, c.shift_x, 1e-3) << c.what;
        EXPECT_NEAR(out.shift_y, c.shift_y, 1e-3) << c.what;
    }
}

std::string png_base64(int width, int height)
{
    render::Pixmap pixmap;
    pixmap.width = static_cast<std::uint32_t>(width);
    pixmap.height = static_cast<std::uint32_t>(height);
    pixmap.data.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < pixmap.data.size(); i += 4) {
        pixmap.data[i] = 40;
        pixmap.data[i + 1] = 110;
        pixmap.data[i + 2] = 200;
        pixmap.data[i + 3] = 255;
    }
    return base::base64_encode(render::encode_png(pixmap));
}

// The canvas with its commands really run, and each one recorded.
struct ObjectCanvas {
    AppState state;
    std::vector<std::string> sent;
    double ms = 0;

    ObjectCanvas() : state(state_with_paragraphs(6))
    {
        state.canvas.pointer_dispatch = [this](AppState& app, std::string_view id, const json::Value& params) {
            sent.push_back(std::string(id) + " " + json_text(params));
            return dispatch_command(app, id, params).has_value();
        };
        canvas_update(state, kArea, {}, ms);
    }

    // A picture floating with square wrapping in the second paragraph, selected by the commands.
    doc::Pos add_picture(float width, float height, std::string wrap = "square")
    {
        const doc::Pos at = doc::body_pos(1, 0);
        state.session.selection = engine::selection_caret(at);
        EXPECT_TRUE(engine::execute(state.session, "insert.picture",
                                    json::Value::object({{"data", png_base64(40, 30)}, {"width", 90}})));
        state.session.selection = engine::Selection{at, doc::body_pos(1, 3)};
        EXPECT_TRUE(engine::execute(state.session, "picture.size",
                                    json::Value::object({{"width", width}, {"height", height}, {"lockAspect", false}})));
        EXPECT_TRUE(engine::execute(state.session, "arrange.wrap", json::Value::object({{"wrap", wrap}})));
        EXPECT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
        frame({});
        return at;
    }
    layout::ObjectPlacement placed(const doc::Pos& pos) const
    {
        const auto found = layout::find_object_placement(state.canvas.layout->pages, pos, 0);
        EXPECT_TRUE(found);
        return found.value_or(layout::ObjectPlacement{});
    }
    const doc::InlineObject::Image& image(const doc::Pos& pos) const
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, pos.story, pos.path);
        const doc::InlineObject* object = doc::object_at(*paragraph, pos.off);
        return std::get<doc::InlineObject::Image>(object->value);
    }
    float zoom() const { return page_screen_scale(state.page_screen_rects, state.canvas.pages, 0, state.canvas.scale); }
    Point2 screen(Point2 local) const
    {
        const float s = zoom();
        return {state.page_screen_rects.at(0).min.x + local.x * s, state.page_screen_rects.at(0).min.y + local.y * s};
    }
    Point2 centre_of(const doc::Pos& pos) const
    {
        const layout::Rect r = placed(pos).rect;
        return screen({r.x + r.w / 2, r.y + r.h / 2});
    }
    Point2 corner_of(const doc::Pos& pos, float fx, float fy) const
    {
        const layout::Rect r = placed(pos).rect;
        return screen({r.x + r.w * fx, r.y + r.h * fy});
    }
    void frame(std::vector<InputEvent> events)
    {
        ms += 100;
        canvas_update(state, kArea, events, ms);
    }
    void press(Point2 at, Modifiers keys = {})
    {
        frame({PointerMoved{at}, PointerButtonEvent{at, PointerButton::Primary, true, keys}});
    }
    void move(Point2 at) { frame({PointerMoved{at}}); }
    void release(Point2 at, Modifiers keys = {}) { frame({PointerButtonEvent{at, PointerButton::Primary, false, keys}}); }
    void drag(Point2 from, Point2 to, Modifiers keys = {})
    {
        press(from, keys);
        for (int i = 1; i <= 4; ++i)
            move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        release(to, keys);
    }
    void key(std::string name, Modifiers keys = {})
    {
        frame({KeyEvent{Key{std::move(name)}, true, false, keys}});
    }
    std::vector<std::string> sent_with(std::string_view prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : sent) {
            if (s.starts_with(prefix))
                out.push_back(s);
        }
        return out;
    }
};

TEST(CanvasObjects, AConnectorsEndIsDraggedOnItsOwnAndTheOtherEndStays)
{
    ObjectCanvas canvas;
    const doc::Pos at = doc::body_pos(1, 0);
    canvas.state.session.selection = engine::selection_caret(at);
    ASSERT_TRUE(engine::execute(canvas.state.session, "insert.shape",
                                json::Value::object({{"kind", "straightConnector"}, {"width", 120}, {"height", 60}})));
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    canvas.frame({});
    const auto ends = selected_connector_ends(canvas.state);
    ASSERT_TRUE(ends) << "the new connector is selected";
    const float z = canvas.zoom();

    // A press on the line's middle is the connector's own move, not an end's.
    const Point2 middle = canvas.screen({(ends->start.x + ends->end.x) / 2, (ends->start.y + ends->end.y) / 2});
    canvas.press(middle);
    EXPECT_FALSE(canvas.state.canvas.objects.connector_end);
    canvas.release(middle);
    canvas.sent.clear();

    const auto now = selected_connector_ends(canvas.state);
    ASSERT_TRUE(now);
    const Point2 grip = canvas.screen(now->end);
    canvas.drag({grip.x + 3, grip.y - 2}, {grip.x + 40 * z, grip.y + 30 * z});
    const auto sent = canvas.sent_with("shape.connect");
    ASSERT_EQ(sent.size(), 1u) << "the release sends the end's new place";
    EXPECT_TRUE(sent[0].starts_with(R"(shape.connect {"end":{"page":0,)")) << sent[0];
    EXPECT_TRUE(canvas.sent_with("arrange.").empty()) << "the connector itself did not move";
    const auto after = selected_connector_ends(canvas.state);
    ASSERT_TRUE(after) << "the connector stays selected";
    EXPECT_NEAR(after->start.x, now->start.x, 0.5f);
    EXPECT_NEAR(after->start.y, now->start.y, 0.5f);
    EXPECT_NEAR(after->end.x, now->end.x + 40, 1);
    EXPECT_NEAR(after->end.y, now->end.y + 30, 1);

    // A press on an end and a release without a move sends nothing.
    canvas.sent.clear();
    const Point2 start = canvas.screen(after->start);
    canvas.press(start);
    EXPECT_TRUE(canvas.state.canvas.objects.connector_end);
    canvas.release(start);
    EXPECT_TRUE(canvas.sent_with("shape.connect").empty());
    EXPECT_FALSE(canvas.state.canvas.objects.connector_end);
}

TEST(CanvasObjects, AClickSelectsAFloatingPictureAndADragMovesItInOneStep)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const layout::Rect before = canvas.placed(picture).rect;
    const Point2 middle = canvas.centre_of(picture);

    canvas.press(middle);
    canvas.release(middle);
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_EQ(canvas.sent[0], R"(select.range {"anchor":{"off":0,"path":[1],"story":"body"},"focus":{"off":3,"path":[1],"story":"body"}})");
    ASSERT_TRUE(selected_object_placement(canvas.state)) << "the selected picture shows its frame";
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);

    canvas.sent.clear();
    const std::size_t undo_before = canvas.state.session.undo_stack.size();
    const float z = canvas.zoom();
    canvas.drag(middle, {middle.x + 60 * z, middle.y + 40 * z});
    const auto moves = canvas.sent_with("arrange.bounds");
    ASSERT_EQ(moves.size(), 1u) << "the whole drag is one command";
    EXPECT_EQ(canvas.sent_with("arrange.").size(), 1u);
    const layout::Rect after = canvas.placed(picture).rect;
    EXPECT_NEAR(after.x, before.x + 60, 1) << moves[0];
    EXPECT_NEAR(after.y, before.y + 40, 1) << moves[0];
    EXPECT_NEAR(after.w, before.w, kNear);
    EXPECT_EQ(canvas.state.session.undo_stack.size(), undo_before + 1);
    ASSERT_TRUE(engine::execute(canvas.state.session, "edit.undo", json::Value::object()));
    canvas.frame({});
    EXPECT_NEAR(canvas.placed(picture).rect.x, before.x, kNear) << "one undo puts it back";
}

TEST(CanvasObjects, ACornerResizesAPictureInProportionUnlessShiftIsHeld)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    const float z = canvas.zoom();

    const Point2 corner = canvas.corner_of(picture, 1, 1);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);
    canvas.move(corner);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeNWSE);
    canvas.sent.clear();
    canvas.drag(corner, {corner.x + 60 * z, corner.y + 10 * z});
    ASSERT_EQ(canvas.sent_with("arrange.bounds").size(), 1u);
    EXPECT_NEAR(canvas.image(picture).w, 180, 0.5);
    EXPECT_NEAR(canvas.image(picture).h, 135, 0.5) << "a picture keeps its proportions";

    const Point2 corner2 = canvas.corner_of(picture, 1, 1);
    Modifiers shift;
    shift.shift = true;
    canvas.drag(corner2, {corner2.x - 30 * z, corner2.y + 20 * z}, shift);
    EXPECT_NEAR(canvas.image(picture).w, 150, 0.5);
    EXPECT_NEAR(canvas.image(picture).h, 155, 0.5) << "with Shift each side follows";

    // The left-middle handle moves the left edge only; the right edge stays on the page.
    const layout::Rect was = canvas.placed(picture).rect;
    const Point2 left = canvas.corner_of(picture, 0, 0.5f);
    canvas.drag(left, {left.x + 20 * z, left.y + 15 * z});
    const layout::Rect now = canvas.placed(picture).rect;
    EXPECT_NEAR(now.w, was.w - 20, 0.5);
    EXPECT_NEAR(now.x + now.w, was.x + was.w, 0.5);
    EXPECT_NEAR(now.h, was.h, kNear);
}

TEST(CanvasObjects, CtrlCopiesEscapeCancelsAndTheKnobTurns)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    const float z = canvas.zoom();

    canvas.sent.clear();
    canvas.drag(middle, {middle.x + 80 * z, middle.y}, with(false, true, false));
    const auto copies = canvas.sent_with("arrange.");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].starts_with("arrange.copyTo {\"page\":0,")) << copies[0];

    // Escape during a drag leaves everything where it was.
    canvas.sent.clear();
    const Point2 again = canvas.centre_of(picture);
    canvas.press(again);
    canvas.move({again.x + 50, again.y + 50});
    canvas.key("Escape");
    canvas.release({again.x + 50, again.y + 50});
    for (const std::string& s : canvas.sent)
        EXPECT_FALSE(s.starts_with("arrange.")) << s;

    // The knob, dragged round to the right of the centre, turns the picture a quarter.
    const layout::Rect r = canvas.placed(picture).rect;
    const Point2 knob = canvas.screen({r.x + r.w / 2, r.y - kKnobDistance / z});
    canvas.move(knob);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Crosshair);
    const Point2 centre = canvas.centre_of(picture);
    canvas.sent.clear();
    canvas.drag(knob, {centre.x + 100, centre.y});
    EXPECT_EQ(canvas.sent_with("arrange."), std::vector<std::string>{R"(arrange.rotation {"degrees":90.0})"});
}

TEST(CanvasObjects, ArrowKeysNudgeTheSelectedPicture)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    canvas.sent.clear();
    canvas.key("ArrowRight");
    canvas.key("ArrowRight", with(false, true, false));
    canvas.key("ArrowDown", with(true, false, false));
    const std::vector<std::string> expected = {R"(arrange.nudge {"dx":6.0,"dy":0.0})",
                                               R"(arrange.nudge {"dx":1.0,"dy":0.0})",
                                               R"(arrange.nudge {"dx":0.0,"dy":6.0})"};
    EXPECT_EQ(canvas.sent, expected);
}

TEST(CanvasObjects, CropModeCropsByDraggingAMarkAndEndsOnEscape)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(200, 100);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    EXPECT_TRUE(crop_command_enabled(canvas.state));
    const auto started = dispatch_command(canvas.state, "ui.crop", json::Value::object());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, json::Value::object({{"crop", true}}));
    ASSERT_TRUE(crop_target(canvas.state));

    const float z = canvas.zoom();
    const Point2 right = canvas.corner_of(picture, 1, 0.5f);
    canvas.move(right);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeEW);
    canvas.sent.clear();
    // A press and release without moving crops nothing.
    canvas.press(right);
    canvas.release(right);
    EXPECT_TRUE(canvas.sent.empty());
    canvas.drag(right, {right.x - 50 * z, right.y});
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("picture.crop ")) << canvas.sent[0];
    EXPECT_NEAR(canvas.image(picture).crop[2], 0.25, 1e-3);
    EXPECT_NEAR(canvas.image(picture).w, 150, 0.5);
    EXPECT_TRUE(crop_target(canvas.state)) << "crop mode stays on for more";

    canvas.key("Escape");
    EXPECT_FALSE(crop_target(canvas.state));
    // A turned picture is refused with the notice.
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.rotation", json::Value::object({{"degrees", 90}})));
    const auto refused = dispatch_command(canvas.state, "ui.crop", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes");
    EXPECT_EQ(canvas.state.status_notice, refused.error());
}

TEST(CanvasObjects, APictureBehindTheTextIsTakenOnlyOnceThePointerMoves)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90, "behindText");
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    for (const std::string& s : canvas.sent)
        EXPECT_FALSE(s.starts_with("select.range")) << "a click goes to the text above it: " << s;
    EXPECT_FALSE(engine::selected_inline_object(canvas.state.session));

    canvas.sent.clear();
    const float z = canvas.zoom();
    const layout::Rect before = canvas.placed(picture).rect;
    canvas.drag(middle, {middle.x + 30 * z, middle.y + 30 * z});
    ASSERT_FALSE(canvas.sent_with("select.range").empty());
    ASSERT_EQ(canvas.sent_with("arrange.bounds").size(), 1u);
    EXPECT_NEAR(canvas.placed(picture).rect.x, before.x + 30, 1);
}

TEST(CanvasObjects, APictureInLineWithTheTextIsSelectedAndResizedToo)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90, "inline");
    const auto placement = [&] {
        canvas.state.session.selection = engine::Selection{picture, doc::body_pos(1, 3)};
        const auto found = selected_object_placement(canvas.state);
        EXPECT_TRUE(engine::execute(canvas.state.session, "caret.docStart", json::Value::object()));
        return found;
    };
    const auto before = placement();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->wrap, doc::WrapKind::Inline);
    EXPECT_NEAR(before->rect.w, 120, kNear);
    const Point2 middle = canvas.screen({before->rect.x + 60, before->rect.y + 45});
    canvas.sent.clear();
    canvas.press(middle);
    canvas.release(middle);
    ASSERT_EQ(engine::selected_inline_object(canvas.state.session), picture) << "the click selected it";
    const float z = canvas.zoom();
    const Point2 corner = canvas.screen({before->rect.x + 120, before->rect.y + 90});
    canvas.drag(corner, {corner.x + 40 * z, corner.y});
    const auto resizes = canvas.sent_with("arrange.bounds");
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0], R"(arrange.bounds {"height":120.0,"width":160.0})") << "in line, the size alone";
    EXPECT_NEAR(canvas.image(picture).w, 160, 0.5);
}

TEST(CanvasObjects, EnterAndTypingGoIntoASelectedTextBoxWhoseFrameIsThenDashed)
{
    ObjectCanvas canvas;
    const doc::Pos at = doc::body_pos(1, 0);
    canvas.state.session.selection = engine::selection_caret(at);
    ASSERT_TRUE(engine::execute(canvas.state.session, "insert.textBox", json::Value::object({{"text", "boxed"}})));
    const engine::Selection box{at, doc::body_pos(1, 3)};
    canvas.state.session.selection = box;
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.wrap", json::Value::object({{"wrap", "square"}})));
    canvas.state.canvas.has_focus = true;
    canvas.frame({});
    auto placement = selected_object_placement(canvas.state);
    ASSERT_TRUE(placement);
    EXPECT_FALSE(placement->editing);

    canvas.key("Enter");
    const doc::StoryRef story = canvas.state.session.selection.focus.story;
    ASSERT_FALSE(story.is_body()) << "the caret went into the text box";
    EXPECT_EQ(canvas.state.session.selection.focus, doc::story_end_pos(canvas.state.session.document, story));
    placement = selected_object_placement(canvas.state);
    ASSERT_TRUE(placement);
    EXPECT_TRUE(placement->editing) << "while typing in it, its frame is dashed";
    EXPECT_EQ(placement->pos, at);

    // Selected again, typed text lands at the end of its text.
    canvas.state.session.selection = box;
    canvas.frame({TextEvent{"!"}});
    const auto text = engine::execute(canvas.state.session, "document.text", json::Value::object({{"story", engine::story_value(story)}}));
    ASSERT_TRUE(text);
    // (The sentence's first letter is capitalised as it is typed.)
    EXPECT_EQ(std::string(*text->get("text")->as_string()).substr(1), "oxed!");
}

TEST(CanvasContentControls, ACheckBoxTogglesOnAClickAndTheControlAtTheCaretIsOutlined)
{
    ObjectCanvas canvas;
    canvas.state.session.selection = engine::selection_caret(doc::body_pos(1, 0));
    ASSERT_TRUE(engine::execute(canvas.state.session, "developer.checkBox", json::Value::object({{"title", "Agreed"}})));
    canvas.frame({});
    const auto checked = [&] {
        const auto controls = doc::content_controls_in_story(canvas.state.session.document, doc::StoryRef::body());
        for (const doc::ControlEntry& entry : controls) {
            if (const auto* box = std::get_if<doc::ControlKind::CheckBox>(&entry.control.kind.value))
                return box->checked;
        }
        ADD_FAILURE() << "no check box";
        return false;
    };
    EXPECT_FALSE(checked());
    const auto painted = painted_content_controls(canvas.state);
    ASSERT_EQ(painted.size(), 1u) << "the control at the caret";
    EXPECT_TRUE(painted[0].current);
    EXPECT_EQ(painted[0].entry.control.title, "Agreed");
    ASSERT_EQ(painted[0].rects.size(), 1u);
    EXPECT_FALSE(control_button_rect(painted[0])) << "a check box has no drop-down button";

    const auto hits = check_box_hits(canvas.state);
    ASSERT_EQ(hits.size(), 1u);
    const Point2 at{(hits[0].first.min.x + hits[0].first.max.x) / 2, (hits[0].first.min.y + hits[0].first.max.y) / 2};
    canvas.sent.clear();
    canvas.press(at);
    canvas.release(at);
    ASSERT_FALSE(canvas.sent.empty());
    EXPECT_TRUE(canvas.sent[0].starts_with("developer.toggleCheckBox {\"at\":")) << canvas.sent[0];
    EXPECT_TRUE(checked());
    canvas.ms += 1000;
    canvas.press(at);
    canvas.release(at);
    EXPECT_FALSE(checked()) << "a second click clears it";

    // Away from the control, nothing is outlined outside design mode.
    ASSERT_TRUE(engine::execute(canvas.state.session, "caret.docEnd", json::Value::object()));
    EXPECT_TRUE(painted_content_controls(canvas.state).empty());
    canvas.state.session.design_mode = true;
    EXPECT_EQ(painted_content_controls(canvas.state).size(), 1u) << "design mode shows every control";
}

TEST(CanvasAutoscroll, TheSpeedGrowsWithTheDistanceBeyondTheDeadZone)
{
    EXPECT_EQ(autoscroll_speed_delta(15, 0.016), 0) << "the dead zone";
    EXPECT_NEAR(autoscroll_speed_delta(16, 0.016), -(std::pow(16.0, 2.2) * 0.04 * 0.016), 1e-5);
    EXPECT_NEAR(autoscroll_speed_delta(-16, 0.016), std::pow(16.0, 2.2) * 0.04 * 0.016, 1e-5) << "above: upwards";
    EXPECT_EQ(autoscroll_speed_delta(100, 0.2), autoscroll_speed_delta(100, 0.05)) << "a long frame counts as 50 ms";
    EXPECT_EQ(autoscroll_speed_delta(100, 0), 0);
    EXPECT_EQ(autoscroll_speed_delta(NAN, 0.016), 0);
}

TEST(CanvasAutoscroll, AMiddleClickScrollsUntilTheNextClickAndAPressThatStopsItDoesNothingElse)
{
    ObjectCanvas canvas;
    const Point2 at{500, 400};
    auto middle = [&](bool pressed, Point2 where) {
        canvas.frame({PointerButtonEvent{where, PointerButton::Middle, pressed, {}}});
    };
    middle(true, at);
    middle(false, at);
    EXPECT_TRUE(canvas.state.canvas.objects.autoscroll.active) << "a click leaves it running";
    const float top = canvas.state.canvas.scroll_offset.y;
    canvas.move({at.x, at.y + 80});
    canvas.frame({});
    EXPECT_GT(canvas.state.canvas.scroll_offset.y, top) << "the pointer below the origin scrolls down";
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeNS);
    // A primary press ends it; neither the press nor its release moves the caret.
    const doc::Pos caret = canvas.state.session.selection.focus;
    canvas.sent.clear();
    canvas.press({at.x, at.y + 80});
    canvas.release({at.x, at.y + 80});
    EXPECT_FALSE(canvas.state.canvas.objects.autoscroll.active);
    EXPECT_TRUE(canvas.sent.empty());
    EXPECT_EQ(canvas.state.session.selection.focus, caret);
    const float stopped = canvas.state.canvas.scroll_offset.y;
    canvas.frame({});
    EXPECT_EQ(canvas.state.canvas.scroll_offset.y, stopped);

    // Pressed, dragged beyond the dead zone and released: it ends with the release.
    middle(true, at);
    canvas.move({at.x, at.y - 40});
    middle(false, {at.x, at.y - 40});
    EXPECT_FALSE(canvas.state.canvas.objects.autoscroll.active);
}

// A table of three columns at the start of the body.
struct TableCanvas : ObjectCanvas {
    TableCanvas()
    {
        EXPECT_TRUE(engine::execute(state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}})));
        frame({});
        const auto tables = engine::tables_on_page(state.canvas.layout->pages.at(0), state.session.document);
        EXPECT_FALSE(tables.empty());
        if (!tables.empty())
            table = tables.front();
    }
    std::vector<float> widths() const
    {
        const auto tables = engine::tables_on_page(state.canvas.layout->pages.at(0), state.session.document);
        std::vector<float> out;
        for (std::size_t i = 1; !tables.empty() && i < tables.front().columns.size(); ++i)
            out.push_back(tables.front().columns[i] - tables.front().columns[i - 1]);
        return out;
    }
    engine::TableDragGeometry table;
};

TEST(CanvasTables, DraggingAColumnBorderChangesTheWidthsInOneStep)
{
    TableCanvas canvas;
    ASSERT_EQ(canvas.table.columns.size(), 4u);
    const std::vector<float> before = canvas.widths();
    const float y = (canvas.table.rows.at(0).top + canvas.table.rows.at(0).bottom) / 2;
    const Point2 border = canvas.screen({canvas.table.columns[1], y});
    canvas.move(border);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeEW);
    canvas.sent.clear();
    const std::size_t undo_before = canvas.state.session.undo_stack.size();
    const float z = canvas.zoom();
    canvas.drag(border, {border.x + 40 * z, border.y});
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("table.resizeDrag ")) << canvas.sent[0];
    EXPECT_NE(canvas.sent[0].find("\"shift\":false"), std::string::npos);
    const std::vector<float> after = canvas.widths();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[0], before[0] + 40, 0.5);
    EXPECT_NEAR(after[1], before[1] - 40, 0.5) << "the column to the right gives the difference";
    EXPECT_EQ(canvas.state.session.undo_stack.size(), undo_before + 1);

    // Escape while dragging leaves the table as it is; so does a click.
    canvas.sent.clear();
    const Point2 moved_border = canvas.screen({canvas.table.columns[1] + 40, y});
    canvas.press(moved_border);
    canvas.move({moved_border.x + 30, moved_border.y});
    canvas.key("Escape");
    canvas.release({moved_border.x + 30, moved_border.y});
    canvas.ms += 1000;
    canvas.press(moved_border);
    canvas.release(moved_border);
    EXPECT_TRUE(canvas.sent.empty()) << canvas.sent.front();
}

TEST(CanvasTables, TheMoveHandleSelectsTheTableAndAColumnZoneSelectsTheColumn)
{
    TableCanvas canvas;
    const float left = canvas.table.columns.front(), top = canvas.table.rows.at(0).top;
    const Point2 handle = canvas.screen({left - 6, top - 6});
    canvas.move(handle);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);
    canvas.sent.clear();
    canvas.press(handle);
    canvas.release(handle);
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("table.selectAt ")) << canvas.sent[0];
    EXPECT_EQ(table_selection_shape(canvas.state.session), TableSelectionShape::WholeTable);

    // Just above the second column.
    canvas.sent.clear();
    const Point2 above = canvas.screen({(canvas.table.columns[1] + canvas.table.columns[2]) / 2, top - 3});
    canvas.move(above);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Hidden);
    canvas.press(above);
    canvas.release(above);
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("table.selectAt ")) << canvas.sent[0];
}

}
}
