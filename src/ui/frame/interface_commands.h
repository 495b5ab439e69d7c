#pragma once

// Two fixed tables the interface reads before it runs a command: which commands stay available
// while no real document is open, and which open a dialog instead of running when they come
// without the parameters they need.

#include "json/value.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

[[nodiscard]] bool is_read_only_command(std::string_view id);

// The key of the dialog a command opens for these parameters (an object, or null when none were
// given); none when the command runs.
[[nodiscard]] std::optional<std::string_view> dialog_for_command(std::string_view id, const json::Value& params);

}
