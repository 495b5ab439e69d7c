// Floating objects, crop mode and tables under the pointer: the handle geometry and crop arithmetic on
// their own, and the gestures on the canvas with the commands they really run.

#include "object_handles_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace object_handles_fixtures;

// A handle is named by its side on each axis: -1 for left or top, 1 for right or bottom, 0 for the
// middle. The frame is turned about its own centre before distances to the pointer are compared.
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
    // In the nearer case, (7, 7) is about 4.2 from the bottom-right corner and about 7.6 from the
    // next two. In the tie, (10, 5) is 5 from both right-hand corners, and the top one comes
    // first. The point at 109 is 9 from its corner, which is already too far.
    for (const Case& c : cases)
        EXPECT_EQ(handle_at_point(c.frame, c.angle, c.pointer), c.expected)
            << c.frame.w << "x" << c.frame.h << " at " << c.pointer.x << "," << c.pointer.y;
    // Unturned, the knob stands straight above the middle of the top edge; y grows downwards,
    // hence the negative value.
    const Point2 knob = knob_point({0, 0, 100, 50}, 0);
    EXPECT_NEAR(knob.x, 50, kNear);
    EXPECT_NEAR(knob.y, -kKnobDistance, kNear);
}

// Each nonzero part of the handle moves one side by the drag, and the side across from it stays.
// The result always has a positive size here, even when the dragged side passes the fixed one.
TEST(ObjectHandleGeometry, ResizingFollowsTheDraggedSides)
{
    const FrameRect box{0, 0, 100, 50};
    // The right edge dragged 50 points past the left one flips over to its left.
    EXPECT_EQ(resize_by_handle(box, {1, 0}, false, {-150, 0}), (FrameRect{-50, 0, 50, 50}));
    // Left and top move by 10 and 20 while the bottom-right corner stays at (100, 50), leaving 90
    // by 30.
    EXPECT_EQ(resize_by_handle(box, {-1, -1}, false, {10, 20}), (FrameRect{10, 20, 90, 30}));
    // Keeping proportions, a corner takes the larger ratio from the opposite corner.
    EXPECT_EQ(resize_by_handle(box, {1, 1}, true, {50, 0}), (FrameRect{0, 0, 150, 75}));
    // The ratios are 110/100 = 1.1 and 100/50 = 2. The larger doubles both sides, and since the
    // bottom-right corner is fixed at (100, 50), the origin goes to (-100, -50).
    EXPECT_EQ(resize_by_handle(box, {-1, -1}, true, {-10, -50}), (FrameRect{-100, -50, 200, 100}));
    // An edge handle ignores the lock.
    EXPECT_EQ(resize_by_handle(box, {0, 1}, true, {30, 10}), (FrameRect{0, 0, 100, 60}));
    // A NaN on one axis counts as no movement there; the other axis still follows the drag.
    EXPECT_EQ(resize_by_handle(box, {1, 1}, false, {NAN, 10}), (FrameRect{0, 0, 100, 60}));

    // Turned, the handle opposite the dragged one keeps its place on the page.
    for (const float angle : {30.0f, 90.0f, 200.0f}) {
        // A turned frame rotates about its centre, and resizing shifts that centre. Without a
        // correction the fixed side would drift across the page, so every handle is tried at
        // several angles.
        for (const DragHandle handle : kDragHandles) {
            const FrameRect out = resize_rotated(box, angle, handle, false, {12, -7});
            // Negating an int8_t yields an int, which braces would refuse to narrow without the
            // cast.
            const DragHandle opposite{static_cast<std::int8_t>(-handle.dx), static_cast<std::int8_t>(-handle.dy)};
            const Point2 before = handle_point(box, angle, opposite), after = handle_point(out, angle, opposite);
            EXPECT_NEAR(before.x, after.x, 0.01) << angle << " " << int(handle.dx) << "," << int(handle.dy);
            EXPECT_NEAR(before.y, after.y, 0.01) << angle << " " << int(handle.dx) << "," << int(handle.dy);
        }
    }
    // At 90 degrees a drag to the right is a drag up the object's own height.
    const FrameRect turned = resize_rotated(box, 90, {0, -1}, false, {20, 0});
    // A quarter turn clockwise makes the top edge face right, so pulling it 20 to the right adds
    // 20 to the height of 50, and the width stays as it was.
    EXPECT_NEAR(turned.h, 70, kNear);
    EXPECT_NEAR(turned.w, 100, kNear);
}

// Angles run clockwise from straight up, in the range from 0 up to 360. The last argument is the
// angle to keep when the pointer gives no usable direction.
TEST(ObjectHandleGeometry, TheKnobTurnsByWholeDegreesOrFifteenWithShift)
{
    const Point2 centre{100, 100};
    const float a = 52 * std::numbers::pi_v<float> / 180;
    // A point 80 from the centre at 52 degrees; the cosine is subtracted because y grows
    // downwards.
    const Point2 at52{centre.x + 80 * std::sin(a), centre.y - 80 * std::cos(a)};
    EXPECT_FLOAT_EQ(pointer_angle(centre, at52, false, 0), 52);
    // 52 / 15 is about 3.47, which rounds to 3 steps, or 45 degrees.
    EXPECT_FLOAT_EQ(pointer_angle(centre, at52, true, 0), 45);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100, 180}, false, 0), 180);
    // Straight up is a true 0 and must not be mistaken for "no direction", which would return the
    // 7.
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100, 20}, false, 7), 0);
    // Left of the centre comes out as 270, not as -90.
    EXPECT_FLOAT_EQ(pointer_angle(centre, {20, 100}, false, 0), 270);
    EXPECT_FLOAT_EQ(pointer_angle(centre, {100.5f, 100}, false, 33), 33) << "too near the centre to tell";
}

// A vertical guide is compared with the left, centre and right of the box, a horizontal one with
// its top, middle and bottom. The shift on an axis is guide minus edge for the closest pair within
// the tolerance, or 0 if there is none. The guides returned are those that an edge touches after
// the shift, not all that were within reach.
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
    // In the first case the centre moves from 20 to 19.5, which puts the right edge at 29.5, so
    // the guide at 31 is no longer met and is dropped. With guides at 11 and 31 the shift is 1,
    // which brings left to 11 and right to 31, so both are listed. In the case with both axes,
    // 100.5 is 0.5 from the top and beats 139, which is 1 from the bottom.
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
        // Names the case in every failure below, including those inside the inner loop.
        SCOPED_TRACE(c.what);
        const SnapResult got = alignment_snap(c.rect, c.guides, c.tolerance);
        EXPECT_FLOAT_EQ(got.dx, c.expected.dx);
        EXPECT_FLOAT_EQ(got.dy, c.expected.dy);
        // The sizes must agree before the loop indexes both lists by the same i.
        ASSERT_EQ(got.guides.size(), c.expected.guides.size());
        for (std::size_t i = 0; i < got.guides.size(); ++i) {
            EXPECT_EQ(got.guides[i].axis, c.expected.guides[i].axis) << i;
            EXPECT_FLOAT_EQ(got.guides[i].position, c.expected.guides[i].position) << i;
        }
    }
}

// The crop holds the fractions cut from left, top, right and bottom, measured against the full
// picture, while size is only the part shown. The full width is therefore the shown width divided
// by 1 - left - right, and a drag is turned into a fraction of that. The shift says how far the
// frame's top-left corner moved, so it is nonzero only when the left or top edge shown was
// dragged.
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
    // Right edge in: 100 of 400 is 0.25, leaving 300. Dragging by 300 would ask for 0.75, but a
    // side stops at 0.45, leaving 400 * 0.55 = 220. In the case where a point stays, the full
    // width is 2.75 / 0.55 = 5 and one point is 0.2 of it, so the right side gets at most 1 - 0.45
    // - 0.2 = 0.35. With nothing shown there is no width to divide by, and the geometry comes back
    // unchanged.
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
// Both ends are read in page points and turned into screen points for the gestures. The
// connector_end state tells whether a press took hold of an end, and it must be gone again after
// the release.
TEST(CanvasObjects, AConnectorsEndIsDraggedOnItsOwnAndTheOtherEndStays)
{
    ObjectCanvas canvas;
    const doc::Pos at = doc::body_pos(1, 0);
    canvas.state.session.selection = engine::selection_caret(at);
    ASSERT_TRUE(engine::execute(canvas.state.session, "insert.shape",
                                json::Value::object({{"kind", "straightConnector"}, {"width", 120}, {"height", 60}})));
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    // The commands ran on the session directly, so the canvas needs a frame before the ends can be
    // read from its layout.
    canvas.frame({});
    const auto ends = selected_connector_ends(canvas.state);
    ASSERT_TRUE(ends) << "the new connector is selected";
    const float z = canvas.zoom();

    // A press on the line's middle is the connector's own move, not an end's.
    const Point2 middle = canvas.screen({(ends->start.x + ends->end.x) / 2, (ends->start.y + ends->end.y) / 2});
    canvas.press(middle);
    EXPECT_FALSE(canvas.state.canvas->objects.connector_end);
    canvas.release(middle);
    // Drops whatever the click dispatched, so that the counts below cover the drag alone.
    canvas.sent.clear();

    const auto now = selected_connector_ends(canvas.state);
    ASSERT_TRUE(now);
    const Point2 grip = canvas.screen(now->end);
    // The press lands 3 and 2 pixels off the end, still within its grip, while the target is
    // counted from the end itself. Multiplying by the zoom makes the movement 40 by 30 points on
    // the page.
    canvas.drag({grip.x + 3, grip.y - 2}, {grip.x + 40 * z, grip.y + 30 * z});
    const auto sent = canvas.sent_with("shape.connect");
    ASSERT_EQ(sent.size(), 1u) << "the release sends the end's new place";
    // Only the beginning is compared, since the coordinates that follow depend on the layout.
    EXPECT_TRUE(sent[0].starts_with(R"(shape.connect {"end":{"page":0,)")) << sent[0];
    EXPECT_TRUE(canvas.sent_with("arrange.").empty()) << "the connector itself did not move";
    const auto after = selected_connector_ends(canvas.state);
    ASSERT_TRUE(after) << "the connector stays selected";
    // The start may move by at most half a point, which shows that the line was not carried along
    // as a whole.
    EXPECT_NEAR(after->start.x, now->start.x, 0.5f);
    EXPECT_NEAR(after->start.y, now->start.y, 0.5f);
    EXPECT_NEAR(after->end.x, now->end.x + 40, 1);
    EXPECT_NEAR(after->end.y, now->end.y + 30, 1);

    // A press on an end and a release without a move sends nothing.
    canvas.sent.clear();
    const Point2 start = canvas.screen(after->start);
    canvas.press(start);
    // The press does take hold of the end, so the empty list below comes from the missing movement
    // and not from a missed grip.
    EXPECT_TRUE(canvas.state.canvas->objects.connector_end);
    canvas.release(start);
    EXPECT_TRUE(canvas.sent_with("shape.connect").empty());
    EXPECT_FALSE(canvas.state.canvas->objects.connector_end);
}

// Follows one picture through click, drag and undo. The drag has to reach the session as a single
// command, because each command would otherwise need its own undo.
TEST(CanvasObjects, AClickSelectsAFloatingPictureAndADragMovesItInOneStep)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const layout::Rect before = canvas.placed(picture).rect;
    const Point2 middle = canvas.centre_of(picture);

    canvas.press(middle);
    canvas.release(middle);
    ASSERT_EQ(canvas.sent.size(), 1u);
    // The range runs from offset 0 to 3 of the second paragraph, which is the picture itself; the
    // JSON keys come in alphabetical order.
    EXPECT_EQ(canvas.sent[0], R"(select.range {"anchor":{"off":0,"path":[1],"story":"body"},"focus":{"off":3,"path":[1],"story":"body"}})");
    ASSERT_TRUE(selected_object_placement(canvas.state)) << "the selected picture shows its frame";
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);

    canvas.sent.clear();
    const std::size_t undo_before = canvas.state.session.undo_stack.size();
    const float z = canvas.zoom();
    // Distances are given in points times zoom, so 60 * z pixels on the screen are 60 points in
    // the layout.
    canvas.drag(middle, {middle.x + 60 * z, middle.y + 40 * z});
    const auto moves = canvas.sent_with("arrange.bounds");
    ASSERT_EQ(moves.size(), 1u) << "the whole drag is one command";
    // Counts the whole family, to show that no other arrange command came along with the bounds.
    EXPECT_EQ(canvas.sent_with("arrange.").size(), 1u);
    const layout::Rect after = canvas.placed(picture).rect;
    EXPECT_NEAR(after.x, before.x + 60, 1) << moves[0];
    EXPECT_NEAR(after.y, before.y + 40, 1) << moves[0];
    EXPECT_NEAR(after.w, before.w, kNear);
    EXPECT_EQ(canvas.state.session.undo_stack.size(), undo_before + 1);
    ASSERT_TRUE(engine::execute(canvas.state.session, "edit.undo", json::Value::object()));
    // The undo bypassed the canvas, so the layout would still show the moved picture without this
    // frame.
    canvas.frame({});
    EXPECT_NEAR(canvas.placed(picture).rect.x, before.x, kNear) << "one undo puts it back";
}

// The three drags build on each other, so each expectation starts from the size the previous one
// left.
TEST(CanvasObjects, ACornerResizesAPictureInProportionUnlessShiftIsHeld)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    const float z = canvas.zoom();

    const Point2 corner = canvas.corner_of(picture, 1, 1);
    // The pointer still rests on the middle after the click; the cursor changes only once it
    // hovers over the corner.
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);
    canvas.move(corner);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeNWSE);
    canvas.sent.clear();
    canvas.drag(corner, {corner.x + 60 * z, corner.y + 10 * z});
    ASSERT_EQ(canvas.sent_with("arrange.bounds").size(), 1u);
    // Width grows by 60/120, a ratio of 1.5, and height by 10/90, about 1.11. The larger applies
    // to both: 120 * 1.5 = 180 and 90 * 1.5 = 135.
    EXPECT_NEAR(canvas.image(picture).w, 180, 0.5);
    EXPECT_NEAR(canvas.image(picture).h, 135, 0.5) << "a picture keeps its proportions";

    const Point2 corner2 = canvas.corner_of(picture, 1, 1);
    Modifiers shift;
    shift.shift = true;
    canvas.drag(corner2, {corner2.x - 30 * z, corner2.y + 20 * z}, shift);
    // With Shift the sides are independent: 180 - 30 = 150 and 135 + 20 = 155.
    EXPECT_NEAR(canvas.image(picture).w, 150, 0.5);
    EXPECT_NEAR(canvas.image(picture).h, 155, 0.5) << "with Shift each side follows";

    // The left-middle handle moves the left edge only; the right edge stays on the page.
    const layout::Rect was = canvas.placed(picture).rect;
    const Point2 left = canvas.corner_of(picture, 0, 0.5f);
    // The 15 points downwards must have no effect, as this handle moves no horizontal side; the 20
    // to the right come off the width.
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
    // The same movement without the key would send arrange.bounds; here one copy command is sent
    // in its place.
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
    // The button is still down after Escape, so the release must not finish the drag that was
    // cancelled.
    canvas.release({again.x + 50, again.y + 50});
    for (const std::string& s : canvas.sent)
        EXPECT_FALSE(s.starts_with("arrange.")) << s;

    // The knob, dragged round to the right of the centre, turns the picture a quarter.
    const layout::Rect r = canvas.placed(picture).rect;
    // The knob's distance is in screen pixels. Dividing by the zoom turns it into points, which
    // the conversion multiplies back.
    const Point2 knob = canvas.screen({r.x + r.w / 2, r.y - kKnobDistance / z});
    canvas.move(knob);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Crosshair);
    const Point2 centre = canvas.centre_of(picture);
    canvas.sent.clear();
    // Ending level with the centre and to its right gives 90 degrees, counted clockwise from
    // straight up; how far out the pointer is does not matter.
    canvas.drag(knob, {centre.x + 100, centre.y});
    // Comparing the whole list also proves that the turn sent neither a move nor a resize.
    EXPECT_EQ(canvas.sent_with("arrange."), std::vector<std::string>{R"(arrange.rotation {"degrees":90.0})"});
}

}
}
