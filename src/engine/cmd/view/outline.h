#pragma once

// Outline view: the heading levels of the body's blocks, which blocks the view hides, the
// Outlining tab's commands, and the upkeep that finds collapsed headings again after edits.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/selection.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::uint8_t kBodyTextLevel = 10;

// The identity of a heading by its text: SipHash-1-3 with zero keys over the text and one 0xFF.
[[nodiscard]] std::uint64_t heading_key(std::string_view text);

// One level per top-level body block: 1-9 for a heading, 10 for body text and tables.
[[nodiscard]] std::vector<std::uint8_t> outline_levels(const Session& session);

struct OutlineFilter {
    std::vector<std::uint32_t> collapsed;  // ascending block indices
    std::uint8_t showLevel = 0;
    bool firstLineOnly = false;
    bool hideFormatting = false;
};
[[nodiscard]] OutlineFilter outline_filter(const Session& session);
// Which blocks Outline view hides under the filter, one flag per level.
[[nodiscard]] std::vector<bool> outline_hidden(const std::vector<std::uint8_t>& levels, const OutlineFilter& filter);

// In Outline view, a move of the selected blocks together with what they hide; none when the
// ordinary paragraph move applies.
[[nodiscard]] std::optional<Result<json::Value>> outline_move(Session& session, int direction);
// (block index, heading level) of the headings hidden inside collapsed headings of the selection.
[[nodiscard]] std::vector<std::pair<std::uint32_t, std::uint8_t>> hidden_headings_in_selection(const Session& session);

// Run after every successful command: collapsed headings are found again by their keys.
void outline_after_command(Session& session, const Selection& before);

[[nodiscard]] std::span<const CommandSpec> outline_commands();

}
