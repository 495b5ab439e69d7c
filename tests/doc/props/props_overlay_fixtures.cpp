/*
 * Builds font sources whose three recorded names are the same whatever the attributes, and
 * properties that hold a change record and nothing else.
 */
#include "props_overlay_fixtures.h"

namespace calvera::doc {
namespace props_overlay_fixtures {

FontSource theme_source(Attrs attrs)
{
    FontSource source;
    source.attrs = std::move(attrs);
    source.font = "Aptos";
    source.fontCs = "Arial";
    source.fontEa = "MS Mincho";
    return source;
}

CharProps with_change(std::uint32_t rev, bool old_bold)
{
    CharProps old;
    old.bold = old_bold;
    CharProps props;
    props.fmtChange = PropChange<CharProps>{rev, old};
    return props;
}

}
}
