#pragma once

// `inspect <file>`: the document's structure as the engine's inspection command reports it.

#include "cli.h"

#include <optional>
#include <span>
#include <string>

namespace calvera::cli {

// `raw_path` holds the document path's bytes when they are not valid UTF-8.
[[nodiscard]] CliOutcome run_inspect(std::span<const std::string> args, const std::optional<std::string>& raw_path);

}
