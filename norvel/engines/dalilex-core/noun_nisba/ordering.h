#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::dalilex::nouns {

// The position of the first base rule with that id; 99 when there is none.
[[nodiscard]] std::size_t rule_position(const NounDataSet& data, std::string_view id);

struct NisbaCandidateKey {
    std::size_t letters = 0;
    std::size_t position = 0;
    std::string base;
    friend auto operator<=>(const NisbaCandidateKey&, const NisbaCandidateKey&) = default;
};
[[nodiscard]] NisbaCandidateKey nisba_candidate_key(const NounDataSet& data, const Row& row);
// Shortest bare base first, then the earlier base rule, then the smaller base text.
[[nodiscard]] bool nisba_candidate_less(const NounDataSet& data, const Row& a, const Row& b);

struct ProductivityRank {
    std::int32_t rank = 3;
    std::string rule_id;
    friend auto operator<=>(const ProductivityRank&, const ProductivityRank&) = default;
};
[[nodiscard]] ProductivityRank productivity_rank(const Row& row);
// Attested rules first, then regular, common, lexical and the rest; rule ids ascending within.
[[nodiscard]] bool plural_candidate_less(const Row& a, const Row& b);

[[nodiscard]] std::size_t harakat_count(std::string_view text);
// Lower evidence tier first (none counts as 2.0); among tier-zero analyses the attested root, then
// the more fully vocalised lemma.
[[nodiscard]] bool analysis_order_less(const WordAnalysis& x, const WordAnalysis& y);

}
