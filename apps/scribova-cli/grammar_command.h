#pragma once

// `calvera-cli grammar <file> [--pack P] [--json]`: the Arabic grammar checker over every Arabic
// sentence of a document, with the time each step took, as a text or a JSON report.

#include "cli.h"

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::cli {

// `raw_path` holds the document path's bytes when they are not valid UTF-8.
[[nodiscard]] CliOutcome run_grammar(std::span<const std::string> args, const std::optional<std::string>& raw_path);

// The sum of the lengths of the "flags" arrays of the entries that are objects holding one.
[[nodiscard]] std::uint64_t count_flags(const std::vector<json::Value>& entries);
// The duration at rank ceil(n * p / 100) of the sorted list (the first for rank 0); 0 for none.
[[nodiscard]] unsigned __int128 percentile_micros(std::span<const unsigned __int128> durations, double p);

}
