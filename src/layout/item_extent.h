#pragma once

// How far page items reach down a page, and cutting a list of items at a height so that nothing
// shows below it (text-box content at its box, comment balloons at the room left for them).

#include "layout/page_item.h"

#include <vector>

namespace calvera::layout {

struct VerticalExtent {
    float top = 0;
    float bottom = 0;

    friend bool operator==(const VerticalExtent&, const VerticalExtent&) = default;
};

[[nodiscard]] VerticalExtent item_vertical_extent(const PageItem& item);

// The items that show above `height` (with half a point of slack), in order, shortened where they
// cross it; the first line run always keeps its first line.
[[nodiscard]] std::vector<PageItem> clip_items_to_height(std::vector<PageItem> items, float height);

}
