#pragma once

// What the units of the style commands share: "styles.updateToMatch", which reads the selection's
// formatting back as records, has its own unit (styles_match.cpp) beside the other commands
// (styles.cpp).

#include "doc/styles/style_sheet.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <string_view>

namespace calvera::engine {

struct Session;

inline constexpr char kNormal[] = "Normal";

doc::Style* style_mut(Session& session, std::string_view id);
[[nodiscard]] const doc::Style* by_exact_id(const Session& session, std::string_view id);

// "styles.updateToMatch": the style takes the look of the selection.
[[nodiscard]] Result<json::Value> styles_update_to_match(Session& session, const json::Value& params);

}
