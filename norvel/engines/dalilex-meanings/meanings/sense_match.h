#pragma once

#include "engines/dalilex-meanings/meanings/meanings_db.h"

#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which senses of the meanings database belong to one reading of the dictionary: by the reading's
// own lexeme id first, then for a verb by rebuilding the ids its inflection cells would give, then
// for a noun by its lemma as a headword of the same root.
namespace calvera::dalilex::meanings {

// The senses of one lexeme, with how they were found and one line saying why.
struct SenseGroup {
    std::string lexeme_id;
    std::string basis;  // "own_id", "verb_row" or "nominal_same_word"
    std::string explanation;
    std::vector<Sense> senses;
};

struct MatchedGroup {
    std::string lexeme_id;
    std::string explanation;
    std::vector<std::int64_t> sense_numbers;
    friend bool operator==(const MatchedGroup&, const MatchedGroup&) = default;
};

struct SenseMatch {
    std::optional<std::string> basis;
    std::vector<MatchedGroup> groups;
};

// The four numbers of a pattern id "cell:a:b:c:d", each one to nine ASCII digits.
[[nodiscard]] std::optional<std::array<std::uint32_t, 4>> parse_pattern_cell(std::string_view pattern_id);
// "noun", "masdar", "adjective" or "participle" for the fine parts of speech that have one.
[[nodiscard]] std::optional<std::string> pos_fine_class(std::string_view pos_fine);

struct VerbCellCandidate {
    std::uint32_t form = 0;
    std::uint32_t person = 0;
    std::string_view source;
    friend bool operator==(const VerbCellCandidate&, const VerbCellCandidate&) = default;
};
// Every (form, person) pair with both source tags, the reading's own cell first, then the base
// form's, then forms of the reading's kind, each group in rank order.
[[nodiscard]] std::vector<VerbCellCandidate> verb_cell_candidates(std::uint32_t form, std::uint32_t person);

[[nodiscard]] Result<SenseMatch> match_reading_senses(const MeaningsDb& db, const json::Value& reading);
// The matched senses in full, in the order to show them; empty when the database has no meaning
// for the reading.
[[nodiscard]] Result<std::vector<SenseGroup>> lookup_senses(const MeaningsDb& db, const json::Value& reading);

}
