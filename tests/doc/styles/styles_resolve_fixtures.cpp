/*
 * Builds the small styles, properties and tab lists that the style resolution tests feed in and
 * compare.
 */
#include "styles_resolve_fixtures.h"

namespace calvera::doc {
namespace styles_resolve_fixtures {

Style para_style(std::string id, std::optional<std::string> based_on)
{
    Style s;
    s.id = std::move(id);
    // The name is copied from s.id because id has just been moved from.
    s.name = s.id;
    if (based_on)
        s.basedOn = *based_on;
    return s;
}

Style with_kind(Style s, StyleKind kind)
{
    s.kind = kind;
    return s;
}

ParaProps styled(std::string_view id)
{
    ParaProps p;
    p.style = id;
    return p;
}

CharProps run_style(std::string_view id)
{
    CharProps c;
    c.style = id;
    return c;
}

std::vector<float> positions(const std::vector<TabStop>& stops)
{
    std::vector<float> out;
    for (const TabStop& s : stops)
        out.push_back(s.pos);
    return out;
}

// The stops differ in position alone, which is what positions() reads back.
std::vector<TabStop> stops(std::initializer_list<float> at)
{
    std::vector<TabStop> out;
    for (float pos : at)
        out.push_back(TabStop{pos, TabAlign::Left, TabLeader::None});
    return out;
}

}
}
