/*
 * Lays out a scroll bar's thumb from view, content and offset, and turns thumb drags and track
 * presses back into offsets. Drawing and dragging both map the thumb's free travel linearly onto
 * the scroll range, so they undo each other.
 */
#include "ui/canvas/canvas_scrollbars.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

float start_of(const Rect& r, bool vertical) { return vertical ? r.min.y : r.min.x; }
float length_of(const Rect& r, bool vertical) { return vertical ? r.height() : r.width(); }

}

std::optional<ScrollBar> make_scroll_bar(bool vertical, const Rect& track, float view, float content, float offset)
{
    const float room = length_of(track, vertical);
    // The half point of slack hides a bar for mere rounding and keeps max_scroll above zero for
    // the division below.
    if (!std::isfinite(view) || !std::isfinite(content) || !std::isfinite(room) || view <= 0 || room <= 0 ||
        content <= view + 0.5f)
        return std::nullopt;
    const float max_scroll = content - view;
    // A track shorter than the minimum thumb lowers the minimum, since clamp needs ordered bounds.
    // Track 200, view 300 and content 1200 give a thumb of 50; offset 450 of 900 puts it 75 along.
    const float thumb = std::clamp(room * view / content, std::min(kScrollThumbMin, room), room);
    const float share = std::clamp(std::isfinite(offset) ? offset / max_scroll : 0.0f, 0.0f, 1.0f);
    const float at = start_of(track, vertical) + share * (room - thumb);
    ScrollBar bar;
    bar.vertical = vertical;
    bar.track = track;
    bar.max_scroll = max_scroll;
    bar.thumb = vertical ? Rect{{track.min.x, at}, {track.max.x, at + thumb}}
                         : Rect{{at, track.min.y}, {at + thumb, track.max.y}};
    return bar;
}

float offset_for_thumb(const ScrollBar& bar, float pointer, float grab)
{
    // A thumb that fills its track has no travel, and the division below would be by zero.
    const float room = length_of(bar.track, bar.vertical) - length_of(bar.thumb, bar.vertical);
    if (room <= 0 || !std::isfinite(pointer))
        return 0;
    const float share = std::clamp((pointer - grab - start_of(bar.track, bar.vertical)) / room, 0.0f, 1.0f);
    return share * bar.max_scroll;
}

float offset_for_page_press(const ScrollBar& bar, float pointer, float offset, float view)
{
    // In a short view the overlap would eat the step, so it is at least half the view: 600 moves
    // 560, but 60 moves 30 rather than 20.
    const float step = std::max(view - kScrollPageOverlap, view * 0.5f);
    const float target = pointer < start_of(bar.thumb, bar.vertical) ? offset - step : offset + step;
    return std::clamp(target, 0.0f, bar.max_scroll);
}

}
