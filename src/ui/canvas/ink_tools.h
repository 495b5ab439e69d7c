#pragma once

// Freehand ink on the pages: the primary button draws pen, pencil and highlighter strokes, loops a
// lasso around ink or drags what the lasso chose, and erases strokes; Escape, Backspace and Delete
// act on the lasso's choice and on Ink Replay. Every finished gesture becomes one draw command in
// page points; what is being drawn is painted over the pages until the engine has the stroke.

#include "doc/props/prop_types.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace calvera::ui {

struct AppState;

// A stroke or a lasso loop keeps at most this many points; the rest of the drag adds none.
inline constexpr std::size_t kMaxInkPoints = 5000;
// A new point needs the pointer this far (screen points) from the last one: closer samples are
// the hand's tremor, and would only make the stroke heavier.
inline constexpr float kInkPenStep = 1.5f;
inline constexpr float kInkLassoStep = 3.0f;
// A press this close (page points) outside the lasso's frame still drags the chosen ink.
inline constexpr float kLassoGrabMargin = 4;

enum class InkKind : std::uint8_t { Pen, Pencil, Highlighter };

struct InkLiveStroke {
    std::vector<Point2> points;  // page points
    std::size_t page = 0;
    InkKind kind = InkKind::Pen;
};

struct InkLassoMove {
    std::size_t page = 0;
    Point2 start;
    Point2 current;
};

struct InkLassoLoop {
    std::vector<Point2> points;
    std::size_t page = 0;
};

enum class ErasePhase : std::uint8_t { Erasing, Erased, Idle };

struct InkState {
    std::optional<InkLiveStroke> live;
    std::variant<std::monostate, InkLassoMove, InkLassoLoop> lasso;
    ErasePhase erase = ErasePhase::Idle;
};

struct InkColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    friend bool operator==(const InkColour&, const InkColour&) = default;
};

// How ink of `rgb` at `alpha` shows: in the dark view its lightness mirrored with the hue kept and
// never below 51 a channel, so that black ink stays readable; premultiplied.
[[nodiscard]] InkColour ink_display_colour(bool dark, doc::Rgb rgb, std::uint8_t alpha);

// Page `page`'s scale on the screen; 0 when the page is not laid out or not placed.
[[nodiscard]] float ink_page_scale(const AppState& state, std::size_t page);

// Offered each pointer event before the canvas's own handling: true when the current drawing
// tool took it (every tool but select).
bool ink_pointer_event(AppState& state, const Rect& area, const InputEvent& event);

// Escape closes Ink Replay, else drops the lasso's choice; Backspace and Delete delete that
// choice. True when the key was used.
bool ink_key(AppState& state, const KeyEvent& key);

// Over the painted pages: the lasso loop, the frame around the chosen ink and the stroke in
// progress. `draw_list` is the toolkit's draw list.
void paint_ink_overlay(AppState& state, void* draw_list);

}
