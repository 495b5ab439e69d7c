#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The entry's own type ids, "|", then those of its pattern: what the type labels are looked for in.
// Each id that names a row of the types table is followed by that row's Arabic label, since the
// data writes types as short ids whose labels are what the grammar tests name.
[[nodiscard]] std::string combined_type_text(const NounDataSet& data, const Row& entry);

// The entry's vocalised lemma agrees with the word as typed.
[[nodiscard]] bool entry_form_agrees(std::string_view target, const NounDataSet& data, const Row& entry);
// A plain noun: no participle, intensive form or nisba, and no article in its lemma.
[[nodiscard]] bool is_base_noun_entry(const NounDataSet& data, const Row& entry);
// Not one of the excluded entries, not a nisba, no article.
[[nodiscard]] bool is_non_nisba_entry(const std::vector<Row>& excluded, const NounDataSet& data, const Row& entry);

// "decidable_from", "source" and "type_id" of a noun type, or nothing for an unknown id.
[[nodiscard]] std::optional<Row> noun_type_summary(const NounDataSet& data, std::string_view type_id);

// A word longer than `min_length` characters with the required letters (compared with hamza seats
// folded) at the given 0-based positions.
[[nodiscard]] bool letters_at_positions_match(std::size_t min_length, const std::map<std::size_t, char32_t>& required,
                                              std::string_view word);

}
