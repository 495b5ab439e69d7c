#pragma once

// The canvas's scroll bars: a vertical one in the room kept at the right of the pages, and a
// horizontal one under them while the pages are wider than the view. Each has a track and a thumb
// whose length is the view's share of the content; dragging the thumb scrolls in proportion, and a
// press on the track beside the thumb scrolls one view's length toward the press.

#include "ui/shell/window_fit.h"

#include <optional>

namespace calvera::ui {

// The thumb is never shorter than this (points), so that it stays easy to take.
inline constexpr float kScrollThumbMin = 24;
// How far a page press leaves the old view in the new one (points): the lines read last stay.
inline constexpr float kScrollPageOverlap = 40;

struct ScrollBar {
    bool vertical = true;
    Rect track;
    Rect thumb;
    float max_scroll = 0;  // the furthest offset, points

    friend bool operator==(const ScrollBar&, const ScrollBar&) = default;
};

// A thumb being dragged: on which bar, and where along the thumb it was taken.
struct ScrollBarDrag {
    bool vertical = true;
    float grab = 0;  // pointer minus the thumb's start, along the bar

    friend bool operator==(const ScrollBarDrag&, const ScrollBarDrag&) = default;
};

// The bar over `track` for a view of `view` points of `content` points scrolled to `offset`; none
// when everything is in view.
[[nodiscard]] std::optional<ScrollBar> make_scroll_bar(bool vertical, const Rect& track, float view, float content,
                                                       float offset);

// The offset that puts the thumb's start at `pointer` less the grab, within 0..max.
[[nodiscard]] float offset_for_thumb(const ScrollBar& bar, float pointer, float grab);

// A press on the track beside the thumb: the offset one view further toward the press, within
// 0..max; `view` is the view's length along the bar.
[[nodiscard]] float offset_for_page_press(const ScrollBar& bar, float pointer, float offset, float view);

[[nodiscard]] inline float along(const ScrollBar& bar, Point2 p) { return bar.vertical ? p.y : p.x; }

}
