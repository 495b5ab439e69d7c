/*
 * Builds a run of glyphs by hand, without a font, so that tests of vertical text know the
 * positions and byte offsets in advance.
 */
#include "vertical_text_fixtures.h"

#include "base/utf8.h"

#include <string>
#include <utility>

namespace calvera::layout::paint {
namespace vertical_text_fixtures {

Glyphs run_of(std::string_view text, float step)
{
    Glyphs run;
    run.size = 10;
    run.text = std::string(text);
    run.color = {1, 2, 3};
    SourceLink link;
    link.path = {4};
    float x = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        auto start = static_cast<std::uint32_t>(i);
        auto end = static_cast<std::uint32_t>(i + d.length);
        // The character code doubles as the glyph number, while cluster and source ranges count
        // bytes, so a leading 漢 spans 0 to 3.
        run.glyphs.push_back({static_cast<std::uint32_t>(d.scalar), x, 50});
        run.clusters.push_back({start, end, x, x + step});
        link.glyphs.push_back({start, end});
        x += step;
        i += d.length;
    }
    run.source = std::move(link);
    return run;
}

}
}
