#pragma once

// Applying styles to the selection and keeping the style sheet: creating, changing, showing,
// listing and deleting styles, and the Styles pane.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <span>
#include <vector>

namespace calvera::engine {

struct Session;

[[nodiscard]] Result<json::Value> para_style(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_normal(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_heading1(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_heading2(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_heading3(Session& session, const json::Value& params);

// The styles as the style-management dialog lists them, in recommended or alphabetical order.
enum class StyleOrder : std::uint8_t { Recommended, Alphabetical };
[[nodiscard]] std::vector<json::Value> style_manager_entries(const Session& session, StyleOrder order);

// "styles.create" to "styles.addToGallery", in table order.
[[nodiscard]] std::span<const CommandSpec> style_commands();

}
