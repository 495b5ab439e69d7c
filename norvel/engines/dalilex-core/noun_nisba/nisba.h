#pragma once

#include "engines/dalilex-core/noun_methods/entry_filters.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

[[nodiscard]] std::vector<Row> entries_by_lemma_bare(const NounDataSet& data, std::string_view bare);

using BaseLookup = std::function<std::vector<Row>(std::string_view base)>;

// The nisba readings of a word ending in yeh: its base nouns found through the base rules, each
// with the nisba rebuilt from the base's vocalised lemma and checked against the typed marks.
[[nodiscard]] std::vector<Row> nisba_readings(const NounDataSet& data, std::string_view word,
                                              const BaseLookup& entries_for_base, std::string_view evidence);

// The nisba a base rule writes for an entry, or none when the rule does not fit the entry.
[[nodiscard]] std::optional<std::string> rebuild_nisba(const NounDataSet& data, const Row& entry,
                                                       const NisbaBaseRule& rule);
// Whether an entry is a masculine nisba (by its recorded base, its NIS pattern, its منسوب type, or
// a final kasra + yeh with shadda that the base rules explain).
[[nodiscard]] bool is_nisba_entry(const NounDataSet& data, const Row& entry);
// The feminine nisba (مِصْرِيّ → مِصْرِيَّة) as a reading of its own.
[[nodiscard]] Row feminine_nisba_record(const NounDataSet& data, const Row& entry);
// The abstract noun of the same spelling (مصدر صناعي), with its sound plural in "_rule_plurals".
[[nodiscard]] Row abstract_noun_record(const Row& feminine);

// The relative adjective of a noun: the first base rule whose nisba, analysed again, leads back to
// the noun. Empty when none does.
[[nodiscard]] std::string nisba_form(const NounDataSet& data, const Row& entry);

}
