#pragma once

// What Outline view hides: collapsed headings, the shown level and the two display flags. Kept by
// the session, never saved, and left as it is when the view changes.

#include <cstdint>
#include <utility>
#include <vector>

namespace calvera::engine {

struct OutlineState {
    // Top-level body block indices, ascending, each with the heading key it had when recorded, so
    // that the heading is found again after edits move it.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> collapsed;
    std::uint8_t showLevel = 0;  // 0 all levels; 1-9 hides everything deeper
    bool firstLineOnly = false;
    bool hideFormatting = false;

    friend bool operator==(const OutlineState&, const OutlineState&) = default;
};

}
