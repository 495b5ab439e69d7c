#pragma once

// What the window tests share, for the files that hold them by subject.

#include "ui/frame_host.h"

#include <array>

namespace calvera::ui {
namespace display_fixtures {

// The pixel at (x, y) of the frame is `rgb`, each channel within `tolerance`.
void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance);

}
}
