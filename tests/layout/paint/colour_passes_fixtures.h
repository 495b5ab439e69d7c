#pragma once

// What the colour pass tests share, for the files that hold them by subject.

#include "layout/paint/colour_passes.h"

#include "doc/props/prop_types.h"

#include <vector>

namespace calvera::layout::paint {
namespace colour_passes_fixtures {

inline constexpr doc::Rgb kBlack{0, 0, 0};

// The colours of the glyph runs, in order.
std::vector<doc::Rgb> colours_of(const DrawList& items);

}
}
