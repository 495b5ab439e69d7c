#pragma once

// Where a dragged object snaps: given its rectangle, the alignment guides (page and margin edges,
// the edges and middles of other objects) and a tolerance, the offset on each axis that lines its
// nearest edge or middle up with a guide, and the guides it then meets, to be drawn. Pure: it
// touches no state.

#include <cstdint>
#include <span>
#include <vector>

namespace calvera::ui {

struct SnapRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

enum class GuideAxis : std::uint8_t {
    Vertical,    // a line at x = position
    Horizontal,  // a line at y = position
};

struct AlignmentGuide {
    float position = 0;
    GuideAxis axis = GuideAxis::Vertical;
    friend bool operator==(const AlignmentGuide&, const AlignmentGuide&) = default;
};

struct SnapResult {
    std::vector<AlignmentGuide> guides;  // the vertical ones met, then the horizontal ones; each once
    float dx = 0;                        // 0 when that axis does not snap
    float dy = 0;
    friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

// A guide within `tolerance` of the rectangle's left, centre or right (top, middle or bottom for
// horizontal guides) pulls it over; the nearest wins, and of equally near ones the guide earlier
// in the list, then the earlier edge. Guides and edges that are not finite are passed over; a
// tolerance that is not finite or below zero snaps nothing.
[[nodiscard]] SnapResult alignment_snap(const SnapRect& rect, std::span<const AlignmentGuide> guides, float tolerance);

}
