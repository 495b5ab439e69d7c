#pragma once

// The one catalogue of commands: the specs in table order and an index from id to position. A
// table never changes once built; it is shared, and replaced whole when commands are added.

#include "engine/command_spec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::engine {

// A keyed string hash with its own seed per map, so that ids cannot be chosen to collide.
struct SeededHash {
    std::uint64_t seed = 0;
    std::size_t operator()(std::string_view text) const;
};

struct CommandTable {
    std::vector<CommandSpec> specs;
    std::unordered_map<std::string_view, std::size_t, SeededHash> index;
};

// The full built-in table: every module list present, in the fixed order.
[[nodiscard]] CommandTable command_table_new();
// Keeps the sequence as given and indexes it; a later duplicate id wins.
[[nodiscard]] CommandTable build_command_index(std::vector<CommandSpec> specs);
// Exact, case-sensitive lookup.
[[nodiscard]] const CommandSpec* command_spec_by_id(const CommandTable& table, std::string_view id);

}
