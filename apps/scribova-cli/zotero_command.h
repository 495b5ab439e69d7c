#pragma once

// The `zotero` sub-command: one command of the running reference manager served against a
// document in a session of its own, without a window.

#include "cli.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::cli {

// `raw_path` holds the document path's bytes when they are not valid UTF-8.
[[nodiscard]] CliOutcome run_zotero(std::span<const std::string> args, const std::optional<std::string>& raw_path);

// A text of more than 200 characters as its first 200 and "…"; shorter ones unchanged.
[[nodiscard]] std::string trace_text(std::string_view text);

}
