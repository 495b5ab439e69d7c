#pragma once

// The document canvas apart from the toolkit: once a frame it turns the frame's input on the
// canvas into commands (typing, keys by the command table's shortcuts, clicks and drags through
// the layout's hit test, the wheel), places the pages and works out what the painter draws: page
// rectangles on screen, the selection and the caret. Everything it changes in the document goes
// through the executor.

#include "layout/doc_layout.h"
#include "ui/canvas_placement.h"
#include "ui/input.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::engine {
class LayoutCaretGeometry;
struct Session;
}

namespace calvera::ui {

struct AppState;

// Room kept at the right of the canvas for the vertical scroll bar.
inline constexpr float kScrollBarAllowance = 14;
// One wheel line, in screen points.
inline constexpr float kWheelLine = 48;
// One wheel notch with Ctrl zooms by this factor.
inline constexpr float kWheelZoomStep = 1.1f;
// The caret blinks hard: this long on, this long off.
inline constexpr double kCaretBlinkMs = 530;

struct CanvasCaret {
    std::size_t page = 0;
    Point2 top;          // screen points
    float length = 0;    // down the line, screen points
};

struct CanvasState {
    float scale = kPointsPerPagePoint;  // screen points per page point
    Point2 scroll_offset;
    Point2 max_scroll;
    std::optional<Rect> view_rect;
    std::uint64_t current_page = 0;
    std::uint64_t page_columns = 1;
    bool has_focus = false;
    bool reveal_caret = false;
    bool dragging = false;
    double caret_epoch_ms = 0;  // the blink restarts here after every change
    std::vector<PageBox> pages;
    PagePlacement placement;
    layout::SharedDocLayout layout;
    std::shared_ptr<engine::LayoutCaretGeometry> geometry;
    std::optional<CanvasCaret> caret;
    std::vector<Rect> selection;  // screen rectangles
};

// The command a key chord runs, from the shortcuts of the session's command table: the chord
// exactly, or for a navigation key with Shift the same chord without it, extending the selection.
struct KeyCommand {
    std::string id;
    bool extend = false;
};
[[nodiscard]] std::optional<KeyCommand> key_command(const engine::Session& session, const KeyEvent& key);

// One frame of the canvas over `area` (screen points): input first, then placement and geometry.
// Returns whether anything changed that asks for another frame soon.
bool canvas_update(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms);

// The caret line is shown at `now_ms`.
[[nodiscard]] bool caret_visible(const CanvasState& canvas, double now_ms);

// The session's layout as the canvas shows it, installed as the session's caret geometry.
void refresh_canvas_layout(AppState& state);

}
