#pragma once

// Reordering of one line for display (UAX #9 rule L2) over levels already known per cluster.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace calvera::layout {

// The logical indices in the order they are drawn from left to right: from the highest level down
// to the lowest odd one, every maximal run at that level or higher is reversed. Without an odd
// level the order stays logical.
[[nodiscard]] std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

// The same into a buffer the caller keeps between lines.
void visual_order_into(std::span<const std::uint8_t> levels, std::vector<std::size_t>& order);

}
