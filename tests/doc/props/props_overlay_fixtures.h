#pragma once

// What the property overlay tests share, for the files that hold them by subject.

#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace props_overlay_fixtures {

using Attrs = std::vector<std::pair<std::string, std::string>>;

FontSource theme_source(Attrs attrs);

CharProps with_change(std::uint32_t rev, bool old_bold);

}
}
