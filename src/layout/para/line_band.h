#pragma once

// The line breaker's work per band of a row: which floats meet it, which horizontal segments stay
// free around them, and which spaces of a line take part in justification.

#include "layout/para/para_layout.h"

#include <cstddef>
#include <span>
#include <vector>

namespace calvera::layout {

// Wrap sides of an exclusion: on which sides of it text may flow.
inline constexpr std::uint8_t kWrapBothSides = 0;
inline constexpr std::uint8_t kWrapLeft = 1;
inline constexpr std::uint8_t kWrapRight = 2;
inline constexpr std::uint8_t kWrapLargest = 3;

// The exclusions that meet the band [y, y + band_height) x (x_start, x_end), in list order.
// Touching edges do not meet, and an exclusion with a NaN edge meets nothing.
[[nodiscard]] std::vector<const Exclusion*> intersecting_exclusions(std::span<const Exclusion> exclusions, float y,
                                                                    float band_height, float x_start, float x_end);

// Every segment the interval [x0, x1] overlaps is replaced by its parts before and after the
// interval, in that order; the others are kept. The parts may be empty or inverted: callers drop
// what is too narrow.
[[nodiscard]] std::vector<Span> subtract_interval(std::span<const Span> segments, float x0, float x1);

// The Space clusters of [from, to) whose x (xs[i - first]; past the end of xs, never) lies more
// than 0.01 before limit_x, ascending: the spaces inside a line's content, not those that hang.
[[nodiscard]] std::vector<std::size_t> justify_spaces_list(std::span<const Cluster> clusters, std::span<const float> xs,
                                                           std::size_t first, float limit_x, std::size_t from,
                                                           std::size_t to);

struct SpaceWidth {
    std::size_t cluster = 0;
    float width = 0;

    friend bool operator==(const SpaceWidth&, const SpaceWidth&) = default;
};

// The same selection with each cluster's advance.
[[nodiscard]] std::vector<SpaceWidth> space_widths_list(std::span<const Cluster> clusters, std::span<const float> xs,
                                                        std::size_t first, float limit_x, std::size_t from,
                                                        std::size_t to);

// For a right-to-left paragraph, whose lines are laid out from the right edge: every exclusion
// mirrored within the width, left and right wrap sides exchanged, outlines mirrored inside their area.
[[nodiscard]] std::vector<Exclusion> mirror_exclusions(std::span<const Exclusion> exclusions, float width);

// The free segments of one row of a paragraph.
struct RowSegments {
    float y = 0;  // the row's top, moved below floats that leave no room
    std::vector<Span> segments;
    bool narrowed = false;  // floats cut the row: more than one segment, or one short of either limit
};

inline constexpr float kMinSegmentWidth = 20;
inline constexpr float kMinFirstSegmentWidth = 12;
inline constexpr int kMaxRowAttempts = 50;

// The segments of the row at y between row_start and text_limit, moving the row down past floats
// that leave no segment at least 20 pt wide, at most 50 times.
[[nodiscard]] RowSegments row_segments(std::span<const Exclusion> exclusions, float y, float band_height,
                                       float row_start, float text_limit);

}
