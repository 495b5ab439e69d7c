#pragma once

// The tab stop search that tabs and the list label share. x is measured from the start edge of the
// text area in the paragraph's own direction.

#include "doc/props/props.h"

#include <span>

namespace calvera::layout {

// Stops must lie more than this beyond x, so a tab just short of a stop does not jump to it.
inline constexpr float kTabStopSlack = 0.01f;
inline constexpr float kDefaultTabInterval = 36;
inline constexpr float kMaxTabStop = 1000000;

// The document's `defaultTab` when it is greater than 1 pt, else 36 pt.
[[nodiscard]] float default_tab_interval(float default_tab);

// The next stop after x: the nearest custom stop (ties to the first listed), the left indent of a
// hanging indent when that comes first, else the next multiple of the default interval. The stops
// may come in any order.
[[nodiscard]] doc::TabStop next_tab_stop(std::span<const doc::TabStop> stops, float x, float indent_left,
                                         float indent_first, float interval);

}
