/*
 * Builds a diagram spec from a layout, a colour scheme and a list of levels, numbering the item
 * texts so that tests can tell them apart.
 */
#include "smart_art_fixtures.h"

#include <string>

namespace calvera::docx {
namespace smart_art_fixtures {

using doc::SmartArtColors;
using doc::SmartArtLayout;
using doc::SmartArtSpec;

SmartArtSpec spec_of(SmartArtLayout layout, std::vector<std::uint8_t> levels,
                     SmartArtColors colors)
{
    SmartArtSpec spec;
    spec.layout = layout;
    spec.colors = colors;
    for (std::size_t i = 0; i < levels.size(); ++i)
        spec.items.push_back({"Item " + std::to_string(i) + " & <more>", levels[i]});
    return spec;
}

}
}
