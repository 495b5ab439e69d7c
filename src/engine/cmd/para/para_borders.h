#pragma once

// The paragraph commands whose parameters carry structure: borders, tab stops, the East Asian
// line-breaking flags and the general setter of direct paragraph properties.

#include "doc/props/prop_types.h"
#include "engine/command_error.h"
#include "json/value.h"

namespace calvera::engine {

struct Session;

// An explicit set of sides: "top", "left", "bottom", "right" and "between", each an object or
// off; `space` is the distance to the text of top, bottom and between, `side_space` of left and
// right. BadParams when the value is no object.
[[nodiscard]] Result<doc::Borders> read_border_sides(const json::Value& sides, float space, float side_space);

[[nodiscard]] Result<json::Value> para_borders(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_asian_typography(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_tabs(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_set(Session& session, const json::Value& params);

}
