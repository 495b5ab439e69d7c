#pragma once

// The diagrams the tests of SmartArt build.

#include "doc/inline_object.h"

#include <cstdint>
#include <vector>

namespace calvera::docx {
namespace smart_art_fixtures {

// A diagram of that layout with one item a level, each item's text holding markup characters.
doc::SmartArtSpec spec_of(doc::SmartArtLayout layout, std::vector<std::uint8_t> levels,
                          doc::SmartArtColors colors = doc::SmartArtColors::Accent1);

}
}
