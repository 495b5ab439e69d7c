/*
 * Turns the reach of a line's content above and below the baseline into an advance and a baseline
 * position. On a document grid, natural heights are first rounded up to whole grid lines and then
 * given to the spacing rule; exact spacing bypasses the rounding. No state is kept, so calls may
 * come in any order.
 */
#include "layout/para/line_height.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout {

namespace {

inline constexpr float kMaxGridLines = 10000;
inline constexpr float kMaxSnappedHeight = 1000000;
inline constexpr float kDefaultBandHeight = 14;

}

// With a pitch of 18, a height of 20 gives 2 lines and 36, while 18 stays at one line. A height of
// 0 still takes one line.
float snap_to_pitch(float height, float pitch)
{
    if (!std::isfinite(height))
        return height;
    // The 0.001 keeps a height that equals a whole number of lines from taking one more.
    const float lines = std::clamp(std::ceil(height / pitch - 0.001f), 1.0f, kMaxGridLines);
    return std::min(lines * pitch, kMaxSnappedHeight);
}

LineBox line_box(const LineExtent& e, const doc::LineSpacing& spacing, std::optional<float> grid_pitch)
{
    const float a = e.ascent;
    const float d = e.descent;
    const float o = e.object_height;
    const float a2 = e.label_ascent;
    const float d2 = e.label_descent;
    const float v = spacing.value;
    // A picture taller than the text's ascent stands on the baseline and pushes the line down.
    const float x = a < o ? o + d : 0;
    const float x2 = a2 < o ? o + d2 : 0;
    const bool grid = grid_pitch.has_value() && spacing.rule != doc::LineRule::Exactly;
    const float p = grid_pitch.value_or(0);

    float height = 0;
    switch (spacing.rule) {
    case doc::LineRule::Multiple:
        // On the grid the factor stretches the text but not a picture. Without a picture x2 is 0,
        // which still snaps to one pitch, so a factor of 0.5 on one 18 pt line gives 18, not 9.
        height = grid ? std::max(snap_to_pitch(a2 + d2, p) * v, snap_to_pitch(x2, p)) : std::max((a + d) * v + e.label_extra, x);
        break;
    case doc::LineRule::AtLeast:
        height = grid ? std::max(snap_to_pitch(std::max(a2 + d2, x2), p), v) : std::max(std::max(a2 + d2, x), v);
        break;
    case doc::LineRule::Exactly:
        height = v;
        break;
    }

    float baseline = 0;
    if (grid) {
        // The content is centred in the grid lines it takes.
        const float top = std::max(a2, o);
        // A height of 36 with 12 above and 4 below leaves 20 spare: half goes on top and the
        // baseline is 22.
        baseline = std::max((height - top - d2) * 0.5f, 0.0f) + top;
    } else if (spacing.rule == doc::LineRule::Multiple) {
        // The extra room of a multiple above 1 goes below the text; below 1 the ascent shrinks.
        baseline = std::max(a2 * std::min(v, 1.0f), std::min(o, height - d2));
    } else {
        // Spare room goes above the text. An exact height of 12 with descent 3 puts the baseline
        // at 9, so an ascent of 11 reaches 2 above the line's top.
        baseline = height - d2;
    }
    return LineBox{height, baseline};
}

LineBox empty_line_box(float ascent, float descent, const doc::LineSpacing& spacing, std::optional<float> grid_pitch)
{
    const float v = spacing.value;
    const bool grid = grid_pitch.has_value();
    float natural = ascent + descent;
    if (grid && spacing.rule != doc::LineRule::Exactly)
        natural = snap_to_pitch(natural, *grid_pitch);
    float height = 0;
    switch (spacing.rule) {
    case doc::LineRule::Multiple:
        height = v * natural;
        break;
    case doc::LineRule::AtLeast:
        height = std::max(natural, v);
        break;
    case doc::LineRule::Exactly:
        height = v;
        break;
    }
    const bool from_bottom = grid || spacing.rule != doc::LineRule::Multiple;
    return LineBox{height, from_bottom ? height - descent : ascent * std::min(v, 1.0f)};
}

float band_height(std::optional<LineExtent> mark, const doc::LineSpacing& spacing)
{
    if (!mark)
        return kDefaultBandHeight;
    // The values of the other two rules are heights, not factors, and do not enter the band.
    const float f = spacing.rule == doc::LineRule::Multiple ? spacing.value : 1.0f;
    return std::max((mark->ascent + mark->descent) * f, 1.0f);
}

}
