#pragma once

// How tall a line is and where its baseline lies, by the paragraph's line spacing rule and the
// section's document grid.

#include "doc/props/props.h"

#include <optional>

namespace calvera::layout {

// What the clusters of a line reach above and below the baseline.
struct LineExtent {
    float ascent = 0;         // A
    float descent = 0;        // D
    float object_height = 0;  // O: the tallest inline object of the line (not an equation)
    // On the first line of a list item, the ascent and descent with the label taken in (A', D')
    // and the extra room the label asks above a `multiple` line (e); else the same as A and D, and 0.
    float label_ascent = 0;
    float label_descent = 0;
    float label_extra = 0;
};

// The extent of a line without a list label.
[[nodiscard]] inline LineExtent plain_extent(float ascent, float descent, float object_height = 0)
{
    return LineExtent{ascent, descent, object_height, ascent, descent, 0};
}

struct LineBox {
    float height = 0;    // the advance to the next line
    float baseline = 0;  // from the line's top

    friend bool operator==(const LineBox&, const LineBox&) = default;
};

// The grid's line pitch applies when the paragraph snaps to the grid and the section has one.
[[nodiscard]] float snap_to_pitch(float height, float pitch);

[[nodiscard]] LineBox line_box(const LineExtent& extent, const doc::LineSpacing& spacing,
                               std::optional<float> grid_pitch);

// The empty line after a final break character, sized by the paragraph mark alone.
[[nodiscard]] LineBox empty_line_box(float ascent, float descent, const doc::LineSpacing& spacing,
                                     std::optional<float> grid_pitch);

// The height of the band in which floats are looked for: the paragraph mark's line, or 14 pt when
// the paragraph has no mark run.
[[nodiscard]] float band_height(std::optional<LineExtent> mark, const doc::LineSpacing& spacing);

}
