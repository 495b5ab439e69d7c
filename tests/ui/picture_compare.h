#pragma once

// Comparing what the window drew with a picture made another way (a PDF page rasterised by
// another program): text edges are smoothed a little differently by two rasterisers, so a pixel
// may match any of its neighbours within one pixel before it counts as different.

#include "render/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace calvera::ui::testing_pictures {

struct Difference {
    std::size_t off = 0;    // pixels that differ by more than the tolerance from every neighbour
    std::size_t total = 0;  // pixels compared: those of the smaller common size
};

inline Difference compare_within_a_pixel(const render::DecodedPicture& a, const render::DecodedPicture& b,
                                         int tolerance)
{
    Difference d;
    const auto w = static_cast<int>(std::min(a.width, b.width)), h = static_cast<int>(std::min(a.height, b.height));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ++d.total;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    if (bx < 0 || by < 0 || bx >= static_cast<int>(b.width) || by >= static_cast<int>(b.height))
                        continue;
                    int worst = 0;
                    for (int c = 0; c < 3; ++c) {
                        const int va = a.rgba[(static_cast<std::size_t>(y) * a.width + x) * 4 + c];
                        const int vb = b.rgba[(static_cast<std::size_t>(by) * b.width + bx) * 4 + c];
                        worst = std::max(worst, std::abs(va - vb));
                    }
                    near = worst <= tolerance;
                }
            }
            d.off += !near;
        }
    }
    return d;
}

}
