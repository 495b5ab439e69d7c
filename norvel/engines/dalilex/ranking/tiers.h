#pragma once

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The evidence tiers of readings, best first, and the decision drawn from a ranked list.
namespace calvera::dalilex::ranking {

struct RankedReading {
    std::string pos;
    std::string tier;
    std::optional<std::string> nasikh_ids;
    std::optional<std::string> nasikh_families;
    std::optional<std::string> via_variant;
    std::optional<std::string> variant_form;
    std::optional<std::string> pos_fine;
    json::Value cells = json::Value::object();
    std::uint64_t tier_rank = 5;
    std::uint64_t sub_rank = 0;
};

struct NameReading {
    std::string pos, source, id, name, vocalized, sex, votes, basis;
    std::vector<std::string> prefix;
    std::string gender;
    std::optional<bool> diptote;
    std::string declension, grammar_basis;
};

struct RankSummary {
    std::vector<std::string> top_pos;
    std::optional<std::string> tier;
    bool unique = false;
    bool ambiguous = false;
    std::optional<std::string> contest;
    std::optional<std::string> name_sex, name_votes, name_basis, name_id;
    std::optional<std::string> via_variant;
};

// 1 "held_closed", 2 "held_lexical", 3 "name_tier", 4 "generated"; anything else 5.
[[nodiscard]] std::uint64_t tier_rank(std::string_view tier);
[[nodiscard]] std::string_view tier_name(std::uint64_t rank);
[[nodiscard]] RankedReading new_ranked_reading(std::string pos, std::string tier, std::uint64_t sub_rank, json::Value cells);
[[nodiscard]] std::optional<std::string> pos_fine_for_reading(std::string_view pos, const json::Value& cells);
[[nodiscard]] RankSummary rank_summary(std::span<const RankedReading> readings);
[[nodiscard]] bool json_truthy(const json::Value& value);

[[nodiscard]] json::Value name_reading_to_json(const NameReading& name);
// Every key is required but "diptote"; a missing key or one of the wrong type gives none.
[[nodiscard]] std::optional<NameReading> name_reading_from_json(const json::Value& value);

}
