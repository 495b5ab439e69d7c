#pragma once

#include "ui/canvas/canvas.h"

// The page navigation bar laid over the foot of Read Mode: the previous page, "page / count", the
// next page and "Edit Document", which leaves Read Mode. Records "read_mode.previous",
// "read_mode.page", "read_mode.next" and "read_mode.edit".

#include <cstdint>

namespace calvera::ui {

struct AppState;
struct CanvasState;

inline constexpr float kReadModeBarHeight = 34;

struct ReadModeNav {
    bool previous = false;  // the view is not at the first page
    bool next = false;      // nor at the last
    std::uint64_t page = 1;  // 1-based, within 1..count
    std::uint64_t count = 0;
};

// What the bar shows for the canvas as the last frame left it: a turn asked for and not yet
// scrolled to counts as done.
[[nodiscard]] ReadModeNav read_mode_nav(const CanvasState& canvas);

// Once a frame in Read Mode, after the pages.
void draw_read_mode_bar(AppState& state);

}
