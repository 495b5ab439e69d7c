#pragma once

// What the style resolution tests share, for the files that hold them by subject.

#include "doc/props/resolve.h"

#include "doc/styles/builtin_styles.h"
#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include <string>
#include <vector>

namespace calvera::doc {
namespace styles_resolve_fixtures {

Style para_style(std::string id, std::optional<std::string> based_on = std::nullopt);

Style with_kind(Style s, StyleKind kind);

ParaProps styled(std::string_view id);

CharProps run_style(std::string_view id);

std::vector<float> positions(const std::vector<TabStop>& stops);

std::vector<TabStop> stops(std::initializer_list<float> at);

}
}
