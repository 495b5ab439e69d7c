/*
 * Builds float rectangles and a U-shaped outline, open at the top, for the line band tests.
 */
#include "line_band_fixtures.h"

namespace calvera::layout {
namespace line_band_fixtures {

Exclusion box(float left, float top, float right, float bottom, std::uint8_t side)
{
    Exclusion e;
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    e.side = side;
    return e;
}

std::shared_ptr<const Contour> towers(bool through, float side, float top, float bottom)
{
    // The through flag comes last here, after the three distances.
    return make_contour({{0, 0}, {30, 0}, {30, 40}, {70, 40}, {70, 0}, {100, 0}, {100, 50}, {0, 50}}, side, top,
                        bottom, through);
}

}
}
