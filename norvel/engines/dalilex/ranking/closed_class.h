#pragma once

#include "engines/dalilex/ranking/resources.h"
#include "engines/dalilex/ranking/tiers.h"

#include "json/value.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::dalilex::ranking {

struct CliticSplit {
    std::size_t position = 0;
    std::vector<std::pair<std::string, std::string>> pieces;  // (form, id)
    friend bool operator==(const CliticSplit&, const CliticSplit&) = default;
};

// Every way the bare letters can begin with prefix clitics in strictly rising slot order, the split
// without clitics first; each split leaves at least min_stem letters.
[[nodiscard]] std::vector<CliticSplit> clitic_splits(std::u32string_view letters, std::span<const PrefixForm> slots,
                                                     std::size_t min_stem);

// The closed-class readings of a word as records, fewest affixes first.
[[nodiscard]] std::vector<json::Value> closed_class_readings(const RankingResources& resources, std::string_view word);
// The same readings in tier "held_closed", each ranked by the number of its affixes.
[[nodiscard]] std::vector<RankedReading> ranked_closed_class_readings(const RankingResources& resources,
                                                                      std::string_view word);

}
