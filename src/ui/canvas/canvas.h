#pragma once

// The document canvas apart from the toolkit: once a frame it turns the frame's input on the
// canvas into commands (typing, keys by the command table's shortcuts, clicks and drags through
// the layout's hit test, the wheel), places the pages and works out what the painter draws: page
// rectangles on screen, the selection and the caret. Everything it changes in the document goes
// through the executor.

#include "json/value.h"
#include "layout/doc_layout.h"
#include "ui/access/access_tree.h"
#include "ui/canvas/balloons.h"
#include "ui/canvas/caret_glide.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/canvas_pointer.h"
#include "ui/canvas/canvas_scrollbars.h"
#include "ui/canvas/ink_replay.h"
#include "ui/canvas/ink_tools.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/plain_view.h"
#include "ui/chrome/wheel_input.h"
#include "ui/shell/input.h"
#include "ui/canvas/keyboard_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace calvera::engine {
class LayoutCaretGeometry;
struct Session;
}

namespace calvera::ui {

struct AppState;

// The canvas's own accessibility id, the root of the document's nodes.
inline constexpr std::uint64_t kCanvasAccessId = 0x63616e766173;  // "canvas"
// Room kept at the right of the canvas for the vertical scroll bar.
inline constexpr float kScrollBarAllowance = 14;
// One wheel line at 100 %, in screen points; it grows and shrinks with the square root of the zoom,
// within kWheelLineMinFactor..kWheelLineMaxFactor of this.
inline constexpr float kWheelLine = 56;
inline constexpr float kWheelLineMinFactor = 0.75f;
inline constexpr float kWheelLineMaxFactor = 2;
// Room kept around the caret when it is brought into view: across, and above and below.
inline constexpr float kRevealRoomX = 40;
inline constexpr float kRevealRoomY = 60;
// A jump to the caret puts its page this far from the left and its line this far below the top.
inline constexpr float kJumpPageRoom = 18;
inline constexpr float kJumpLineRoom = 40;
// While a selection is dragged, the pointer this close to an edge of the view scrolls it, from
// the slow speed at the band's inner side to the fast one at the edge (points per second).
inline constexpr float kEdgeScrollBand = 32;
inline constexpr float kEdgeScrollSlow = 45;
inline constexpr float kEdgeScrollFast = 720;
// Presses this close in time (ms) and place (points) count as one double or triple press.
inline constexpr double kDoublePressMs = 300;
inline constexpr float kDoublePressDistance = 6;
// The caret blinks hard: this long on, this long off.
inline constexpr double kCaretBlinkMs = 530;

// The pointer's shapes the canvas asks for.
enum class PointerShape : std::uint8_t {
    Arrow, Text, Crosshair, Grab, Move, Copy, ResizeEW, ResizeNS, ResizeNWSE, ResizeNESW, Hidden
};

struct CanvasCaret {
    std::size_t page = 0;
    Point2 top;          // screen points
    float length = 0;    // down the line, screen points
};

// Where a zoom gesture was made: the page point under the pointer stays under it.
struct ZoomAnchor {
    std::size_t page = 0;
    Point2 point;    // page points
    Point2 pointer;  // screen points
};

struct PressRecord {
    double ms = 0;
    Point2 pos;
    std::uint8_t count = 1;  // 1 to 3
};

struct CanvasState {
    float scale = kPointsPerPagePoint;  // screen points per page point
    Point2 scroll_offset;
    Point2 max_scroll;
    std::optional<Rect> view_rect;
    std::uint64_t current_page = 0;
    std::uint64_t page_columns = 1;
    bool has_focus = false;
    // A text field or another widget of the interface holds the keyboard: no shortcut runs.
    bool widget_has_keyboard = false;
    bool reveal_caret = false;
    // Spelling answers were still due at the last frame (engine::session_proofing_unsettled).
    bool proofing_unsettled = false;
    bool jump_to_caret = false;           // the caret's page at the left, its line near the top
    std::optional<Point2> scroll_request;  // the offset for the next frame, taken there
    std::optional<Point2> pointer;         // where the pointer was last seen
    std::optional<PressRecord> last_press;
    // The drag the last press started by whole units or as a column, if any.
    std::optional<UnitDrag> unit_drag;
    ColumnDrag column_drag;
    // Where the pointer's commands go, answering whether they succeeded; empty sends them through
    // the interface's dispatch, as keys do.
    std::function<bool(AppState&, std::string_view, const json::Value&)> pointer_dispatch;
    bool rtl_start_done = false;
    std::optional<std::uint64_t> read_target_page;  // the Read Mode page this frame turns to  // an Arabic interface starts wide content at its right end once
    double last_frame_ms = 0;
    // The wheel's glide and the touchpad's coasting, and the zoom steps' remainder.
    ScrollState wheel_scroll;
    ZoomState wheel_zoom;
    KeyboardState keyboard;
    std::optional<TypingCaret> typing_caret;
    ClipboardHooks clipboard = system_clipboard_hooks();
    // Shift+F10 asks for the context menu at the caret; the frame turns the request into the
    // point where the menu opens, just below the caret (none when the caret is off screen).
    bool context_menu_request = false;
    std::optional<Point2> context_menu_anchor;
    // The pointer's shape over the canvas, as this frame leaves it.
    PointerShape cursor = PointerShape::Arrow;
    bool dragging = false;
    // The scroll bars as this frame leaves them, and the thumb being dragged.
    std::optional<ScrollBar> vertical_bar;
    std::optional<ScrollBar> horizontal_bar;
    std::optional<ScrollBarDrag> bar_drag;
    // The object, crop and table tools' drags and sessions.
    CanvasObjects objects;
    // The comment balloons beside the pages and the card open among them.
    BalloonState balloons;
    // Plain view's column, as the last frames measured it.
    PlainViewMemory plain;
    // The stroke, lasso or erasing drag of the drawing tools.
    InkState ink;
    // Ink Replay's timeline while the replay is shown.
    std::optional<InkReplay> ink_replay;
    double caret_epoch_ms = 0;  // the blink restarts here after every change
    // Keys or text, and pointer buttons, came in this frame: the caret's glide asks.
    bool keyboard_input = false;
    bool pointer_input = false;
    CaretGlideState glide;
    // The caret as drawn this frame asks for the next frame this soon (ms).
    std::optional<double> caret_repaint_ms;
    std::vector<PageBox> pages;
    PagePlacement placement;
    layout::SharedDocLayout layout;
    std::shared_ptr<engine::LayoutCaretGeometry> geometry;
    std::optional<CanvasCaret> caret;
    std::vector<Rect> selection;  // screen rectangles
    std::vector<Rect> spoken;     // the range Read Aloud speaks, as screen rectangles
    // The topmost selection rectangle in the view, where the mini toolbar belongs.
    std::optional<Rect> mini_toolbar_anchor;
    // A header, footer or note is being edited: the body is drawn dimmed.
    bool editing_part = false;
    // An assistive technology listens, as the platform's accessibility bridge reports; only then
    // is the document described, in `access`.
    bool accessibility_active = false;
    AccessTreeCache access;
};

// One frame of the canvas over `area` (screen points): input first, then placement and geometry.
// Returns whether anything changed that asks for another frame soon.
bool canvas_update(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms);

// Turns Read Mode one page back (direction < 0) or forward, within the first and the last page;
// true when it asked to scroll.
bool read_mode_step(AppState& state, int direction);

// The wheel's line step at `scale` screen points per page point.
[[nodiscard]] float wheel_line_step(float scale);

// A press at `pointer` falls between two pages of `rects` (screen rectangles, page order) whose
// visible parts `bands` gives (hidden top and visible end from the page's top edge, as the
// placement gives them).
[[nodiscard]] bool between_pages(std::span<const Rect> rects, std::span<const std::pair<float, float>> bands,
                                 Point2 pointer);

// The caret's story is a part drawn in a header, footer or note area, so the body is dimmed: a
// part of the document's parts other than a text box (which sits in the body it is anchored in).
[[nodiscard]] bool editing_part(const engine::Session& session);

// The caret line is shown at `now_ms`.
[[nodiscard]] bool caret_visible(const CanvasState& canvas, double now_ms);

// The session's layout as the canvas shows it, installed as the session's caret geometry.
void refresh_canvas_layout(AppState& state);

}
