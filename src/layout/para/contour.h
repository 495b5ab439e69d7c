#pragma once

// The wrap outline of a floating object whose text follows its shape (tight and through wrapping),
// shared by reference between the page driver's exclusions and the rows it cuts.

#include "layout/para/para_layout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace calvera::layout {

struct ContourPoint {
    float x = 0;
    float y = 0;

    friend bool operator==(const ContourPoint&, const ContourPoint&) = default;
};

struct Contour {
    std::vector<ContourPoint> points;  // points, relative to the wrap area's top-left corner
    std::uint64_t fingerprint = 0;
    float side_distance = 0;  // applied horizontally on both sides
    float top_distance = 0;
    float bottom_distance = 0;
    bool through = false;  // text may flow into the outline's gaps

    friend bool operator==(const Contour&, const Contour&) = default;
};

// Computes the fingerprint: SipHash-1-3 over each point's x and y as stored, the side, top and
// bottom distances and the through flag, so equal outlines share cache entries.
[[nodiscard]] std::shared_ptr<const Contour> make_contour(std::vector<ContourPoint> points, float side_distance,
                                                          float top_distance, float bottom_distance, bool through);

// The horizontal spans of the band [y0, y1] (relative to the outline's origin) that the outline,
// widened by its distances, covers: one span from its leftmost to its rightmost point, or for a
// `through` outline each covered piece apart. Empty when the band misses it.
[[nodiscard]] std::vector<Span> outline_spans(const Contour& outline, float y0, float y1);

}
