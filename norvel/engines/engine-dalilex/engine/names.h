#pragma once

#include "engines/dalilex-core/api/dictionary_error.h"

#include "engines/dalilex/ranking/resources.h"
#include "engines/dalilex/ranking/tiers.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Proper names from the optional names file, a tab-separated table of Arabic names with their
// vocalisation, gender and provenance, loaded once per file into a process-wide index.
namespace calvera::dalilex::engine {

struct NameIndexEntry {
    std::string id, name, vocalized, gender, votes, basis;
};

// Keyed by the bare name, tatweel and marks removed; entries in file order.
using NamesIndex = std::map<std::string, std::vector<NameIndexEntry>>;

[[nodiscard]] bool is_letter(char32_t c);
[[nodiscard]] NamesIndex parse_names_index(std::string_view text);
// The names file in force: none when disabled; else the explicit path when not empty, else the
// environment's DALILEX_NAMES_TSV; only an existing regular file counts, made canonical.
[[nodiscard]] std::optional<std::string> names_tsv_path(const std::optional<std::string>& explicit_path, bool disabled);
[[nodiscard]] Result<std::shared_ptr<const NamesIndex>> shared_names_index(const std::string& names_path);

// The proper-name readings of a word, also after noun prefixes, in tier "name_tier".
[[nodiscard]] Result<std::vector<ranking::RankedReading>> proper_name_readings(const ranking::RankingResources& resources,
                                                                               std::string_view word,
                                                                               const std::string& names_path);

}
