#pragma once

// What the line band tests share, for the files that hold them by subject.

#include "layout/para/line_band.h"

#include "layout/para/contour.h"

#include <cstdint>
#include <memory>

namespace calvera::layout {
namespace line_band_fixtures {

Exclusion box(float left, float top, float right, float bottom, std::uint8_t side = kWrapBothSides);

// Two towers joined at the bottom: 100 wide, 50 high, with a gap from x 30 to 70 down to y 40.
std::shared_ptr<const Contour> towers(bool through, float side = 0, float top = 0, float bottom = 0);

}
}
