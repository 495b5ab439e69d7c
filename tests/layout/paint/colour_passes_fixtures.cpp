#include "colour_passes_fixtures.h"

namespace calvera::layout::paint {
namespace colour_passes_fixtures {

std::vector<doc::Rgb> colours_of(const DrawList& items)
{
    std::vector<doc::Rgb> out;
    for (const DrawItem& item : items)
        if (const auto* g = item.get_if<Glyphs>())
            out.push_back(g->color);
    return out;
}

}
}
