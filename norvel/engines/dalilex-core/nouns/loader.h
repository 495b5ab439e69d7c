#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::dalilex::nouns {

// What the engine's compile step hands to the noun loader.
struct EngineLoadOptions {
    std::string main_db;               // its folder holds "bases.db" and, at "../data", the data folder
    std::vector<std::string> sources;  // enabled source names
    std::optional<std::string> nouns_db;
    std::optional<std::string> user_lexicon_db;
};

inline constexpr std::string_view kDataDirVar = "DALILEX_DATA_DIR";

// The noun data set from the nouns database, the user lexicon, "bases.db" beside the main database
// and, with the rule-draft source, the lists of the data folder. `verb_rows` are the engine's
// compiled verb rows; their "root_norm" texts join the root set.
[[nodiscard]] Result<std::unique_ptr<NounDataSet>> load_noun_data_set(const std::optional<std::string>& nouns_db,
                                                                      const EngineLoadOptions& options,
                                                                      const std::vector<Row>& verb_rows);

// The meta values the loader reads; a value of any other shape gives the empty result.
[[nodiscard]] std::map<std::string, std::vector<std::int64_t>> parse_root_types(std::string_view value);
[[nodiscard]] std::vector<std::pair<std::string, std::string>> parse_hamza_rules(std::string_view value);

// The folder itself when it exists, else the seed data folder fixed at build time.
[[nodiscard]] std::string noun_data_folder(const std::string& folder);
// Where the data-folder lists are looked for.
[[nodiscard]] std::string resolve_data_folder(const EngineLoadOptions& options);

}
