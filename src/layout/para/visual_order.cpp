/*
 * Turns the embedding levels of a line into drawing order by starting from the identity
 * permutation and reversing runs in place, one level at a time from the highest down. One form
 * fills a buffer whose storage can be reused, the other returns a new vector.
 */
#include "layout/para/visual_order.h"

#include <algorithm>
#include <numeric>

namespace calvera::layout {

void visual_order_into(std::span<const std::uint8_t> levels, std::vector<std::size_t>& order)
{
    order.resize(levels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::uint8_t highest = 0;
    std::uint8_t lowest_odd = 0xFF;
    for (std::uint8_t level : levels) {
        highest = std::max(highest, level);
        if (level % 2 == 1)
            lowest_odd = std::min(lowest_odd, level);
    }
    // Covers an empty line too.
    if (lowest_odd == 0xFF)
        return;
    // `order` holds logical indices in the current visual order; levels[order[i]] is the level at
    // visual position i.
    for (unsigned level = highest; level >= lowest_odd; --level) {
        // For levels 0, 1, 2, 2, the pass at level 2 gives 0, 1, 3, 2 and the pass at level 1
        // gives 0, 2, 3, 1, so the level 2 pair reads forwards again.
        std::size_t i = 0;
        while (i < order.size()) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[order[end]] >= level)
                ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels)
{
    std::vector<std::size_t> order;
    visual_order_into(levels, order);
    return order;
}

}
