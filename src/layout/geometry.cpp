/*
 * Makes rectangles and angles finite, and grows, turns and mirrors them. Angles of any size pass
 * through normalised_degrees first, in both the identity test and the matrix, so the two agree on
 * what counts as no turn. Quarter turns only swap and negate coordinates, without trigonometry.
 * The functions share no state.
 */
#include "layout/geometry.h"

#include <cmath>

namespace calvera::layout {

namespace {

constexpr float kRadiansPerDegree = 0.017453292F;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

}

Rect sanitized_rect(Rect rect)
{
    rect.x = finite_or_zero(rect.x);
    rect.y = finite_or_zero(rect.y);
    // The finite check is needed before fmax, which would leave a width of plus infinity as it is.
    rect.w = std::fmax(finite_or_zero(rect.w), 0.0F);
    rect.h = std::fmax(finite_or_zero(rect.h), 0.0F);
    return rect;
}

float normalised_degrees(float deg)
{
    if (!std::isfinite(deg))
        return 0;
    float r = std::fmod(deg, 360.0F);
    // fmod keeps the sign of its first argument: -450 gives -90 here and 270 after the addition.
    if (r < 0)
        r += 360.0F;
    return r;
}

Rect inflate_rect(Rect rect, float margin)
{
    Rect out{rect.x - margin, rect.y - margin, rect.w + 2 * margin, rect.h + 2 * margin};
    return sanitized_rect(out);
}

bool transform_is_identity(const Spin& spin)
{
    const float r = normalised_degrees(spin.deg);
    const bool turned = r > 0 && r < 360;
    return !turned && !spin.flip_h && !spin.flip_v;
}

Affine transform_matrix_about(const Spin& spin, float px, float py)
{
    const float r = normalised_degrees(spin.deg);
    // r + 360 can round up to exactly 360 for tiny negative angles; that is no turn.
    const float theta = r >= 0 && r < 360 ? r * kRadiansPerDegree : 0.0F;
    const float sx = spin.flip_h ? -1.0F : 1.0F;
    const float sy = spin.flip_v ? -1.0F : 1.0F;
    const float cos_t = std::cos(theta);
    const float sin_t = std::sin(theta);
    const float a = cos_t * sx;
    const float b = sin_t * sx;
    const float c = -sin_t * sy;
    const float d = cos_t * sy;
    px = finite_or_zero(px);
    py = finite_or_zero(py);
    // The last two values put the pivot back where it was. A quarter turn about (10, 20) has a =
    // 0, b = 1, c = -1, d = 0, which gives offsets of 30 and 10, so (10, 20) maps to (-20 + 30, 10
    // + 10).
    return {a, b, c, d, px - (a * px + c * py), py - (b * px + d * py)};
}

Point turn_point(Point point, Turn turn, float a, float b)
{
    switch (turn) {
    case Turn::None:
        return {point.x + a, point.y + b};
    case Turn::Clockwise:
        return {a - point.y, b + point.x};
    case Turn::CounterClockwise:
        return {a + point.y, b - point.x};
    }
    return point;
}

Rect turn_rect(Rect rect, Turn turn, float a, float b)
{
    switch (turn) {
    case Turn::None:
        return {rect.x + a, rect.y + b, rect.w, rect.h};
    case Turn::Clockwise:
        // The new origin comes from the old bottom-left corner: x 1, y 2, w 10, h 4 about (0, 0)
        // becomes x -6, y 1, w 4, h 10.
        return sanitized_rect({a - rect.y - rect.h, b + rect.x, rect.h, rect.w});
    case Turn::CounterClockwise:
        return sanitized_rect({a + rect.y, b - rect.x - rect.w, rect.h, rect.w});
    }
    return rect;
}

}
