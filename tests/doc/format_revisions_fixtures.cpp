/*
 * Builds character properties, with or without a tracked change that remembers the earlier look.
 */
#include "format_revisions_fixtures.h"

namespace calvera::doc {
namespace format_revisions_fixtures {

CharProps bold() { return CharProps{.bold = true}; }

CharProps with_change(CharProps props, std::uint32_t rev, CharProps old)
{
    props.fmtChange = PropChange<CharProps>{rev, std::move(old)};
    return props;
}

}
}
