#pragma once

// The fixed table the interface reads before it runs a command: which commands open a dialog
// instead of running when they come without the parameters they need.

#include "json/value.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

// The key of the dialog a command opens for these parameters (an object, or null when none were
// given); none when the command runs.
[[nodiscard]] std::optional<std::string_view> dialog_for_command(std::string_view id, const json::Value& params);
// The interface request that opens `dialog` for command `id`: {"open": dialog}, and "command": id
// when the dialog runs whichever of its commands asked for it.
[[nodiscard]] json::Value dialog_request(std::string_view id, std::string_view dialog);

}
