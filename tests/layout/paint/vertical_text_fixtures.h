#pragma once

// What the vertical text tests share, for the files that hold them by subject.

#include "layout/paint/draw_item.h"

#include <string_view>

namespace calvera::layout::paint {
namespace vertical_text_fixtures {

// One glyph per character at x = 0, 10, 20, ... on the baseline 50, size 10.
Glyphs run_of(std::string_view text, float step = 10);

}
}
