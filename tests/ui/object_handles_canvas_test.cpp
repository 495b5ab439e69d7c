// Floating objects, content controls, autoscroll and tables under the pointer on the canvas, with the
// commands the gestures really run.

#include "object_handles_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace object_handles_fixtures;

// The tests feed pointer, key and text events to a canvas fixture and check both the commands it
// sent and the state they left in the document, the selection or the scroll offset. Places are
// worked out in document units and turned into screen points, and drag lengths are multiplied by
// the zoom, so the expected changes can be written in document units. Most gestures need an
// earlier step, such as a click that selects the object. The list of sent commands is cleared
// before the gesture under test, since it keeps what earlier steps sent.
TEST(CanvasObjects, ArrowKeysNudgeTheSelectedPicture)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90);
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    // Drops what the selecting click sent, so the exact comparison below sees the three key
    // presses alone.
    canvas.sent.clear();
    canvas.key("ArrowRight");
    // The second flag cuts the step from 6 to 1; the first, on the next key, leaves it at 6.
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
    // Cropping works on the selected picture, so the click above has to come first.
    EXPECT_TRUE(crop_command_enabled(canvas.state));
    const auto started = dispatch_command(canvas.state, "ui.crop", json::Value::object());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, json::Value::object({{"crop", true}}));
    ASSERT_TRUE(crop_target(canvas.state));

    const float z = canvas.zoom();
    // The two numbers are shares of the width and the height: 1 and 0.5 give the middle of the
    // right edge.
    const Point2 right = canvas.corner_of(picture, 1, 0.5f);
    canvas.move(right);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeEW);
    canvas.sent.clear();
    // A press and release without moving crops nothing.
    canvas.press(right);
    canvas.release(right);
    EXPECT_TRUE(canvas.sent.empty());
    // The right edge goes 50 units inwards on a picture 200 wide. That crops 50 / 200 = 0.25 from
    // the right and leaves a width of 150.
    canvas.drag(right, {right.x - 50 * z, right.y});
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("picture.crop ")) << canvas.sent[0];
    EXPECT_NEAR(canvas.image(picture).crop[2], 0.25, 1e-3);
    EXPECT_NEAR(canvas.image(picture).w, 150, 0.5);
    EXPECT_TRUE(crop_target(canvas.state)) << "crop mode stays on for more";

    // Escape leaves crop mode but keeps the picture selected, which the rotation and the second
    // ui.crop below rely on.
    canvas.key("Escape");
    EXPECT_FALSE(crop_target(canvas.state));
    // A turned picture is refused with the notice.
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.rotation", json::Value::object({{"degrees", 90}})));
    const auto refused = dispatch_command(canvas.state, "ui.crop", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes");
    // The refusal reaches the user as a status notice as well as the caller as an error.
    EXPECT_EQ(canvas.state.status_notice, refused.error());
}

TEST(CanvasObjects, APictureBehindTheTextIsTakenOnlyOnceThePointerMoves)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90, "behindText");
    const Point2 middle = canvas.centre_of(picture);
    canvas.press(middle);
    canvas.release(middle);
    // The click may send other commands, such as one that places the caret, but none that selects
    // a range.
    for (const std::string& s : canvas.sent)
        EXPECT_FALSE(s.starts_with("select.range")) << "a click goes to the text above it: " << s;
    EXPECT_FALSE(engine::selected_inline_object(canvas.state.session));

    canvas.sent.clear();
    const float z = canvas.zoom();
    // Read before the drag, because the picture's placement is looked up again afterwards and
    // compared with this one.
    const layout::Rect before = canvas.placed(picture).rect;
    canvas.drag(middle, {middle.x + 30 * z, middle.y + 30 * z});
    // The drag first selects the picture, which the click did not do, and then sends its new
    // bounds once.
    ASSERT_FALSE(canvas.sent_with("select.range").empty());
    ASSERT_EQ(canvas.sent_with("arrange.bounds").size(), 1u);
    EXPECT_NEAR(canvas.placed(picture).rect.x, before.x + 30, 1);
}

TEST(CanvasObjects, APictureInLineWithTheTextIsSelectedAndResizedToo)
{
    ObjectCanvas canvas;
    const doc::Pos picture = canvas.add_picture(120, 90, "inline");
    // Selects the picture just long enough to read its placement, then moves the caret to the
    // start of the document. Without that last step the picture would still be selected, and the
    // click below would prove nothing.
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
    // Half of 120 by 90, the middle of the picture.
    const Point2 middle = canvas.screen({before->rect.x + 60, before->rect.y + 45});
    canvas.sent.clear();
    canvas.press(middle);
    canvas.release(middle);
    ASSERT_EQ(engine::selected_inline_object(canvas.state.session), picture) << "the click selected it";
    const float z = canvas.zoom();
    const Point2 corner = canvas.screen({before->rect.x + 120, before->rect.y + 90});
    // The corner moves sideways only, yet the height changes too, because the proportions are
    // kept: a width of 120 + 40 = 160 gives a height of 160 * 90 / 120 = 120.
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
    // The range that covers the text box as an object, as opposed to a caret inside its text.
    const engine::Selection box{at, doc::body_pos(1, 3)};
    canvas.state.session.selection = box;
    ASSERT_TRUE(engine::execute(canvas.state.session, "arrange.wrap", json::Value::object({{"wrap", "square"}})));
    canvas.state.canvas->has_focus = true;
    canvas.frame({});
    auto placement = selected_object_placement(canvas.state);
    ASSERT_TRUE(placement);
    EXPECT_FALSE(placement->editing);

    canvas.key("Enter");
    // Positions name the story they lie in, so a story other than the body shows that the caret
    // has entered the box.
    const doc::StoryRef story = canvas.state.session.selection.focus.story;
    ASSERT_FALSE(story.is_body()) << "the caret went into the text box";
    EXPECT_EQ(canvas.state.session.selection.focus, doc::story_end_pos(canvas.state.session.document, story));
    placement = selected_object_placement(canvas.state);
    ASSERT_TRUE(placement);
    EXPECT_TRUE(placement->editing) << "while typing in it, its frame is dashed";
    // The selection is now inside the box's own story, but the placement still names the box by
    // its position in the body.
    EXPECT_EQ(placement->pos, at);

    // Selected again, typed text lands at the end of its text.
    canvas.state.session.selection = box;
    // The box is selected as a range here, and typing over a range would normally replace it. The
    // text must go into the box instead.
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
    // Reads the document afresh on each call, so it sees the result of the latest click. Without a
    // check box it records a failure and returns false, which keeps the test from passing on a
    // missing control.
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
    // The caret is still at the new control, so it is outlined although design mode is off.
    const auto painted = painted_content_controls(canvas.state);
    ASSERT_EQ(painted.size(), 1u) << "the control at the caret";
    EXPECT_TRUE(painted[0].current);
    EXPECT_EQ(painted[0].entry.control.title, "Agreed");
    ASSERT_EQ(painted[0].rects.size(), 1u);
    EXPECT_FALSE(control_button_rect(painted[0])) << "a check box has no drop-down button";

    const auto hits = check_box_hits(canvas.state);
    ASSERT_EQ(hits.size(), 1u);
    // The middle of the box's hit area, used for both clicks below.
    const Point2 at{(hits[0].first.min.x + hits[0].first.max.x) / 2, (hits[0].first.min.y + hits[0].first.max.y) / 2};
    canvas.sent.clear();
    canvas.press(at);
    canvas.release(at);
    ASSERT_FALSE(canvas.sent.empty());
    EXPECT_TRUE(canvas.sent[0].starts_with("developer.toggleCheckBox {\"at\":")) << canvas.sent[0];
    EXPECT_TRUE(checked());
    // Moves the clock on by a second so that the next press counts as a new click and not as the
    // second half of a double click.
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
    // 15 is the last distance that stands still and 16 the first that moves.
    EXPECT_EQ(autoscroll_speed_delta(15, 0.016), 0) << "the dead zone";
    // A positive distance gives a negative change. For 16 units and a 16 ms frame, 16 to the power
    // 2.2 is about 446, times 0.04 is about 17.8 a second, so about 0.285 for the frame.
    EXPECT_NEAR(autoscroll_speed_delta(16, 0.016), -(std::pow(16.0, 2.2) * 0.04 * 0.016), 1e-5);
    EXPECT_NEAR(autoscroll_speed_delta(-16, 0.016), std::pow(16.0, 2.2) * 0.04 * 0.016, 1e-5) << "above: upwards";
    EXPECT_EQ(autoscroll_speed_delta(100, 0.2), autoscroll_speed_delta(100, 0.05)) << "a long frame counts as 50 ms";
    EXPECT_EQ(autoscroll_speed_delta(100, 0), 0);
    // A distance that is not a number must give 0, since adding NaN to a scroll offset would make
    // the offset NaN as well.
    EXPECT_EQ(autoscroll_speed_delta(NAN, 0.016), 0);
}

TEST(CanvasAutoscroll, AMiddleClickScrollsUntilTheNextClickAndAPressThatStopsItDoesNothingElse)
{
    ObjectCanvas canvas;
    const Point2 at{500, 400};
    // Press and release go into frames of their own, as separate input from the user would.
    auto middle = [&](bool pressed, Point2 where) {
        canvas.frame({PointerButtonEvent{where, PointerButton::Middle, pressed, {}}});
    };
    middle(true, at);
    middle(false, at);
    EXPECT_TRUE(canvas.state.canvas->objects.autoscroll.active) << "a click leaves it running";
    const float top = canvas.state.canvas->scroll_offset.y;
    // 80 below the point of the click is well past the dead zone, so the page has to move.
    canvas.move({at.x, at.y + 80});
    // A frame without events: the scrolling runs on from the pointer's last place and needs no
    // further movement.
    canvas.frame({});
    EXPECT_GT(canvas.state.canvas->scroll_offset.y, top) << "the pointer below the origin scrolls down";
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeNS);
    // A primary press ends it; neither the press nor its release moves the caret.
    const doc::Pos caret = canvas.state.session.selection.focus;
    // Cleared so that the empty list below shows that the press and the release were both
    // swallowed.
    canvas.sent.clear();
    canvas.press({at.x, at.y + 80});
    canvas.release({at.x, at.y + 80});
    EXPECT_FALSE(canvas.state.canvas->objects.autoscroll.active);
    EXPECT_TRUE(canvas.sent.empty());
    EXPECT_EQ(canvas.state.session.selection.focus, caret);
    // One more frame must leave the offset as it is; the flag alone would not show that the
    // movement has stopped.
    const float stopped = canvas.state.canvas->scroll_offset.y;
    canvas.frame({});
    EXPECT_EQ(canvas.state.canvas->scroll_offset.y, stopped);

    // Pressed, dragged beyond the dead zone and released: it ends with the release.
    middle(true, at);
    // 40 is past the dead zone, so this release ends a drag, while the release at the starting
    // point above left the scrolling on.
    canvas.move({at.x, at.y - 40});
    middle(false, {at.x, at.y - 40});
    EXPECT_FALSE(canvas.state.canvas->objects.autoscroll.active);
}
TEST(CanvasTables, DraggingAColumnBorderChangesTheWidthsInOneStep)
{
    TableCanvas canvas;
    // These are edges, not columns: four of them bound three columns, and the edge at index 1 lies
    // between the first and the second.
    ASSERT_EQ(canvas.table.columns.size(), 4u);
    const std::vector<float> before = canvas.widths();
    // The middle of the first row, well away from the row borders, so that the pointer meets the
    // column border alone.
    const float y = (canvas.table.rows.at(0).top + canvas.table.rows.at(0).bottom) / 2;
    const Point2 border = canvas.screen({canvas.table.columns[1], y});
    canvas.move(border);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::ResizeEW);
    canvas.sent.clear();
    const std::size_t undo_before = canvas.state.session.undo_stack.size();
    const float z = canvas.zoom();
    canvas.drag(border, {border.x + 40 * z, border.y});
    // The whole drag sends one command, which is why it makes a single undo step below.
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("table.resizeDrag ")) << canvas.sent[0];
    EXPECT_NE(canvas.sent[0].find("\"shift\":false"), std::string::npos);
    const std::vector<float> after = canvas.widths();
    ASSERT_EQ(after.size(), 3u);
    // With shift false the border moves between its two neighbours: the first column gains 40 and
    // the second loses 40, so the table keeps its total width.
    EXPECT_NEAR(after[0], before[0] + 40, 0.5);
    EXPECT_NEAR(after[1], before[1] - 40, 0.5) << "the column to the right gives the difference";
    EXPECT_EQ(canvas.state.session.undo_stack.size(), undo_before + 1);

    // Escape while dragging leaves the table as it is; so does a click.
    canvas.sent.clear();
    // The border is taken 40 further right, where the drag above left it.
    const Point2 moved_border = canvas.screen({canvas.table.columns[1] + 40, y});
    canvas.press(moved_border);
    canvas.move({moved_border.x + 30, moved_border.y});
    // Escape comes while the button is still down, so the release after it has no drag left to
    // finish.
    canvas.key("Escape");
    canvas.release({moved_border.x + 30, moved_border.y});
    // Keeps the following click apart from the press just made, so the two are not taken as a
    // double click.
    canvas.ms += 1000;
    canvas.press(moved_border);
    canvas.release(moved_border);
    EXPECT_TRUE(canvas.sent.empty()) << canvas.sent.front();
}

TEST(CanvasTables, TheMoveHandleSelectsTheTableAndAColumnZoneSelectsTheColumn)
{
    TableCanvas canvas;
    const float left = canvas.table.columns.front(), top = canvas.table.rows.at(0).top;
    // The handle lies outside the table, up and to the left of its top left corner.
    const Point2 handle = canvas.screen({left - 6, top - 6});
    canvas.move(handle);
    EXPECT_EQ(canvas_objects_cursor(canvas.state), ToolCursor::Move);
    canvas.sent.clear();
    canvas.press(handle);
    canvas.release(handle);
    ASSERT_EQ(canvas.sent.size(), 1u);
    EXPECT_TRUE(canvas.sent[0].starts_with("table.selectAt ")) << canvas.sent[0];
    // The column zone below sends table.selectAt too, so the command's name does not tell what was
    // selected; the shape of the selection does.
    EXPECT_EQ(table_selection_shape(canvas.state.session), TableSelectionShape::WholeTable);

    // Just above the second column.
    canvas.sent.clear();
    // Halfway between the edges at index 1 and 2, and 3 units above the first row: over the second
    // column but outside its cells.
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
