#include "layout/para/tab_stops.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout {

float default_tab_interval(float default_tab)
{
    // Also catches NaN: a comparison with it is false.
    return default_tab > 1 ? default_tab : kDefaultTabInterval;
}

doc::TabStop next_tab_stop(std::span<const doc::TabStop> stops, float x, float indent_left, float indent_first,
                           float interval)
{
    const doc::TabStop* found = nullptr;
    for (const auto& stop : stops) {
        if (stop.pos > x + kTabStopSlack && (!found || stop.pos < found->pos))
            found = &stop;
    }
    // A hanging indent makes the left indent a stop, so the text after a list label or a run-in
    // heading lines up with the paragraph's other lines.
    if (indent_first < 0 && indent_left > x + kTabStopSlack && (!found || found->pos > indent_left))
        return doc::TabStop{indent_left, doc::TabAlign::Left, doc::TabLeader::None};
    if (found)
        return *found;
    float pos = 0;
    if (x < -kTabStopSlack)
        pos = std::ceil((x - kTabStopSlack) / interval) * interval;
    else
        pos = (std::floor((x + kTabStopSlack) / interval) + 1) * interval;
    return doc::TabStop{std::min(pos, kMaxTabStop), doc::TabAlign::Left, doc::TabLeader::None};
}

}
