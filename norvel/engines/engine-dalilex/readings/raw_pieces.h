#pragma once

#include "engines/engine-dalilex/dataset/data_set.h"

#include "json/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The query word as written, cut into the byte ranges of its prefixes, stem, endings and attached
// pronouns for one reading; the pieces always cover the whole word, and a stem whose affixes could
// not all be found says so with "unlocated".
namespace calvera::dalilex::readings {

struct RawCluster {
    std::size_t start = 0;
    std::string key;  // the letter without marks, spaces or tatweel
};

struct RawPiece {
    std::string kind;
    std::size_t from = 0;
    std::size_t to = 0;
    std::optional<std::string> affix_id;
};

[[nodiscard]] std::vector<RawCluster> raw_clusters(std::string_view word);
[[nodiscard]] std::vector<std::string> subject_suffixes(std::string_view tense, std::string_view person);
[[nodiscard]] json::Value located_piece_objects(std::string_view word, const std::vector<RawCluster>& clusters, bool unlocated,
                                                const std::vector<RawPiece>& pieces);
[[nodiscard]] json::Value build_raw_pieces(std::string_view word, const json::Value& reading,
                                           const std::vector<dataset::TableRow>& affix_rows);
// The same with the word's clusters already cut, for the readings of one word.
[[nodiscard]] json::Value build_raw_pieces(std::string_view word, const std::vector<RawCluster>& clusters, const json::Value& reading,
                                           const std::vector<dataset::TableRow>& affix_rows);

}
