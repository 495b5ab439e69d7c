#pragma once

// Floating objects on the canvas: a press selects the picture or shape under the pointer, its
// frame shows eight resize handles and a rotation knob, and dragging the body, a handle or the
// knob moves, resizes or turns it. Nothing changes the document while the pointer moves: the
// drag keeps its proposed bounds, the painter shows them, and the release sends one command, so
// the whole gesture is one undo step. The geometry is kept apart from the input so that it can
// be checked on its own.

#include "doc/document.h"
#include "json/value.h"
#include "layout/doc_layout.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/picture_crop.h"
#include "ui/canvas/table_handles.h"
#include "ui/canvas/table_tool.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

// Within this many screen points of a handle or the knob, the pointer is on it.
inline constexpr float kHandleReach = 8;
// Edge handles only on sides at least this long on the screen.
inline constexpr float kEdgeHandleMinSide = 40;
// The rotation knob stands this far above the middle of the top edge.
inline constexpr float kKnobDistance = 22;
// A press becomes a drag once the pointer has gone this far.
inline constexpr float kDragThreshold = 3;
// Objects are found this close to their outline, in screen points.
inline constexpr float kObjectTolerance = 5;
// A moved object snaps to a guide this close, in screen points.
inline constexpr float kSnapDistance = 6;

enum class DragMode : std::uint8_t { Move, Resize, Rotate };

// A resize handle by the side it drags on each axis: -1 the near side, 1 the far one, 0 neither.
struct DragHandle {
    std::int8_t dx = 0;
    std::int8_t dy = 0;
    friend bool operator==(const DragHandle&, const DragHandle&) = default;
};

// The eight handles in the order they are tried and drawn.
inline constexpr std::array<DragHandle, 8> kDragHandles = {{
    {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
}};

// An unrotated rectangle: page points, or screen points where said.
struct FrameRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Where the handle of a frame turned by `angle` degrees (clockwise) about its centre stands.
[[nodiscard]] Point2 handle_point(const FrameRect& frame, float angle, DragHandle handle);
// The rotation knob of the frame, `kKnobDistance` above its top edge's middle, turned with it.
[[nodiscard]] Point2 knob_point(const FrameRect& frame, float angle);
// The handle within reach of the pointer, the nearest winning and the earlier on a tie; edge
// handles only on sides long enough. Screen points.
[[nodiscard]] std::optional<DragHandle> handle_at_point(const FrameRect& frame, float angle, Point2 pointer);
// The frame resized by dragging the handle by `delta` in the frame's own axes: the dragged sides
// follow, the others stay; with `keep_aspect` a corner scales both sides by the larger ratio. An
// edge dragged past the opposite one flips the rectangle over.
[[nodiscard]] FrameRect resize_by_handle(const FrameRect& frame, DragHandle handle, bool keep_aspect, Point2 delta);
// The same for a frame turned by `angle`, `delta` being on the page: the handle opposite the
// dragged one keeps its place on the page.
[[nodiscard]] FrameRect resize_rotated(const FrameRect& frame, float angle, DragHandle handle, bool keep_aspect,
                                       Point2 delta);
// The angle of the pointer about the centre, 0 straight above it, in whole degrees (15-degree
// steps with `snap`), in [0, 360); `previous` while the pointer is within a point of the centre.
[[nodiscard]] float pointer_angle(Point2 centre, Point2 pointer, bool snap, float previous);

// An object under the pointer and how it is held.
struct ObjectHit {
    doc::Pos pos;
    std::size_t page = 0;
    FrameRect rect;  // page points, unrotated
    float angle = 0;  // normalised, clockwise
    std::optional<std::uint32_t> text_box;
    doc::WrapKind wrap = doc::WrapKind::Inline;
    DragMode mode = DragMode::Move;
    DragHandle handle;
    bool editing = false;  // the caret is in the text box's own text
};

// A snap guide: a line of the page at `position` page points, across (horizontal) or down.
struct SnapGuide {
    float position = 0;
    bool horizontal = false;
    friend bool operator==(const SnapGuide&, const SnapGuide&) = default;
};

struct ObjectDrag {
    ObjectHit hit;
    FrameRect initial;
    FrameRect current;
    std::size_t initial_page = 0;
    std::size_t current_page = 0;
    Point2 press;  // screen points
    float angle = 0;
    bool moved = false;
    bool is_picture = false;
    bool copy = false;
    // A press on an object behind the text: the press goes on to the text until the pointer moves.
    bool pending_select = false;
    std::vector<SnapGuide> guides;
};

// A middle-button press starts scrolling the document up or down, faster the farther the pointer
// goes from where the button went down.
struct AutoscrollState {
    bool active = false;
    Point2 origin;
    bool fresh = false;  // the button has not yet been released since the start
    bool moved = false;  // the pointer went beyond the dead zone while fresh
    bool enabled = true;
    // The button whose release is still to be swallowed: the press that stopped the scrolling.
    std::optional<PointerButton> held_button;
    std::optional<Point2> pointer;
};

// Within this distance (points, up or down) of the origin nothing scrolls.
inline constexpr float kAutoscrollDeadZone = 15;

// The scroll of one frame of `dt` seconds with the pointer `dy` points below the origin, in the
// wheel's sense (positive toward the start): the speed grows as the distance to the power 2.2.
[[nodiscard]] float autoscroll_speed_delta(float dy, double dt);
// The state's scroll for this frame; asks for the next frame while it scrolls.
[[nodiscard]] float autoscroll_delta(AppState& state, double dt, bool& changed);

// What the object tools keep from frame to frame.
// A drag of one end of the selected connector line: where the end is now, page points on the
// connector's page; the engine decides on release what it glues to.
struct ConnectorEndDrag {
    ObjectHit hit;
    bool end = false;  // the end, else the start
    Point2 fixed;      // the other end, page points
    Point2 point;
    bool moved = false;
};

struct CanvasObjects {
    AutoscrollState autoscroll;
    std::optional<ConnectorEndDrag> connector_end;
    std::optional<ControlPopup> control_popup;
    std::optional<ObjectDrag> drag;
    CropSession crop;
    // The text box whose text is to continue in the next text box pressed on ("ui.linkTextBox").
    std::optional<doc::Pos> pending_link;
    std::optional<TableHandleDrag> table_drag;
    std::optional<TableBorderDrag> border_drag;
    TableToolState table_tool;
    Modifiers held;        // the keys as the latest event reported them
    double last_press_ms = -1e9;
    Point2 last_press_pos;
    bool double_press = false;  // the latest press came soon after the one before, close to it
};

// The selected object's placement on the pages: the object the selection spans exactly, in the
// body, a header or a footer, found on the current page first; else the text box whose text holds
// the caret, marked as being edited.
[[nodiscard]] std::optional<ObjectHit> selected_object_placement(const AppState& state);
// What a press at the pointer would take: the knob or a handle of the selected object, else the
// object under the pointer (its body).
[[nodiscard]] std::optional<ObjectHit> object_press_hit(const AppState& state, Point2 pointer);
// The new bounds of a move or resize drag at the pointer (screen points).
void drag_update_move_resize(const AppState& state, ObjectDrag& drag, Point2 pointer, bool keep_aspect);
// Moves the drag's bounds onto the page's edges, centre, margins and the other objects' edges
// within reach, and keeps the guides it met.
void snap_drag_to_guides(const layout::LayoutPage& page, ObjectDrag& drag, float zoom);

// One input event offered to the canvas's tools before the canvas's own handling: the crop marks,
// the table borders and handles and the objects, in that order. True when one of them took it.
bool canvas_objects_event(AppState& state, const Rect& area, const InputEvent& event, double now_ms);

// The pointer's shape over a tool's target, none where the canvas decides.
enum class ToolCursor : std::uint8_t { Arrow, Move, Copy, Crosshair, ResizeEW, ResizeNS, ResizeNWSE, ResizeNESW, Hidden };
[[nodiscard]] std::optional<ToolCursor> canvas_objects_cursor(const AppState& state);

// "ui.crop" and the other interface commands of the tools; none for other ids.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> canvas_objects_command(AppState& state,
                                                                                          std::string_view id,
                                                                                          const json::Value& params);

}
