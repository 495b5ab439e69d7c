#pragma once

// The frame around a group of widgets that make one card of a list: the content sits 6 points
// inside it on every side, and the outline is the hairline and corner radius of widgets that do
// nothing themselves, so a card reads as a block without looking clickable. Between the two calls
// the content's available width is the frame's inner width, so wrapped text stays inside it.

#include "ui/shell/window_fit.h"

#include <cstdint>

namespace calvera::ui {

inline constexpr float kGroupFrameMargin = 6;  // points, on every side
inline constexpr float kGroupFrameStroke = 1;

// What the frame keeps between its two calls; nothing to fill in by hand.
struct GroupFrame {
    Point2 top;
    float width = 0;
    float saved_content_right = 0;
    float saved_work_right = 0;
};

// Starts the frame at the cursor of the current window, as wide as the room left in the row.
[[nodiscard]] GroupFrame begin_group_frame();
// Draws the outline in `outline` (the palette's hairline colour), leaves the cursor under the
// frame and returns the frame's rectangle.
Rect end_group_frame(const GroupFrame& frame, std::uint32_t outline);

}
