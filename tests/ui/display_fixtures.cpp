#include "display_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace display_fixtures {

void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    ASSERT_LT(at + 2, frame.rgba.size());
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(frame.rgba[at + static_cast<std::size_t>(c)], rgb[static_cast<std::size_t>(c)], tolerance)
            << "pixel (" << x << ", " << y << ") channel " << c;
}

}
}
