#pragma once

// Layout geometry: points as 32-bit floats, page coordinates with the origin at the paper's
// top-left corner and y growing downwards. A rectangle is its origin and size.

#include <array>
#include <cstdint>

namespace calvera::layout {

struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// How a picture or shape is drawn: turned about its frame's centre, then mirrored. The frame of an
// item that carries a Spin is the unturned one.
struct Spin {
    float deg = 0;  // as stored, any value; reduce with normalised_degrees before use
    bool flip_h = false;
    bool flip_v = false;

    friend bool operator==(const Spin&, const Spin&) = default;
};

// The quarter turn of text in vertical cells and frames. About a pivot (a, b), Clockwise maps a
// point (x, y) to (a - y, b + x): text runs downwards and lines stack right to left.
// CounterClockwise maps it to (a + y, b - x): text runs upwards, lines stack left to right.
enum class Turn : std::uint8_t { None, Clockwise, CounterClockwise };

// Six values a, b, c, d, e, f mapping (x, y) to (a·x + c·y + e, b·x + d·y + f), as a PDF matrix does.
using Affine = std::array<float, 6>;

// Each non-finite component becomes 0, then each negative size 0: what every recorded rectangle goes
// through, since geometry from documents is never trusted to be finite.
[[nodiscard]] Rect sanitized_rect(Rect rect);
// 0 when not finite; otherwise the remainder of the division by 360, moved into [0, 360).
[[nodiscard]] float normalised_degrees(float deg);

// Grown by the margin on every side (shrunk for a negative one), sizes kept at 0 or more.
[[nodiscard]] Rect inflate_rect(Rect rect, float margin);
[[nodiscard]] bool transform_is_identity(const Spin& spin);
// Mirroring first, then the turn, about the pivot, which maps onto itself.
[[nodiscard]] Affine transform_matrix_about(const Spin& spin, float px, float py);

// The quarter turns about a pivot; the turned rectangle's width and height change places and the
// result is sanitised. Turn::None offsets by the pivot.
[[nodiscard]] Point turn_point(Point point, Turn turn, float a, float b);
[[nodiscard]] Rect turn_rect(Rect rect, Turn turn, float a, float b);

}
