#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// One plural a noun may take: attested ones come from the lexicon (candidate false), rule-made
// ones from the plural rules that apply to the noun's pattern (candidate true).
struct PluralCandidate {
    std::string form;
    std::string rule_id;
    bool candidate = false;
    bool requires_lexical_confirmation = false;
    friend bool operator==(const PluralCandidate&, const PluralCandidate&) = default;
};

struct NumberStem {
    std::string stem;
    std::string ending_class;
    std::string kind;  // singular, dual, sound_masc, lexical_sound_masc, sound_fem, broken
    bool candidate = false;
    std::string rule_id;
};

// "diptote", "triptote" or "indeclinable".
[[nodiscard]] std::string noun_declension(const NounDataSet& data, const Row& entry);
[[nodiscard]] std::string noun_vocalized_singular(const Row& entry);
[[nodiscard]] bool lemma_has_article(const Row& entry);

// The plurals the lexicon lists for the entry, in its order.
[[nodiscard]] std::vector<PluralCandidate> noun_plural_candidates(const NounDataSet& data, const Row& entry);
// The plurals the plural rules of the entry's pattern would make, other than the listed ones.
[[nodiscard]] std::vector<PluralCandidate> rule_plural_candidates(const NounDataSet& data, const Row& entry);

[[nodiscard]] std::vector<NumberStem> number_stems(const NounDataSet& data, const Row& entry);
// The forms of a noun in one state ("indef", "def", "idafa", "suffixed") before a pronoun suffix,
// memoised in the data set. Definite forms are written without the article, which is a proclitic.
[[nodiscard]] std::vector<CaseForm> noun_case_forms(const NounDataSet& data, const Row& entry, std::string_view state,
                                                    std::string_view suffix);

struct PluralParent {
    std::size_t entry = 0;  // position in the data set's entries
    std::string plural;     // the listed plural the word matched
};
// The singulars of which a word (marks optional) is a listed broken or sound plural.
[[nodiscard]] std::vector<PluralParent> plural_singulars(const NounDataSet& data, std::string_view word);

// One reading of a word as a noun.
struct NounReading {
    std::size_t entry = 0;
    std::string prefix;  // the bare proclitics in front of the stem
    std::string number;  // "singular" or "plural"
    std::string form;    // the vocalised stem that matched
    friend bool operator==(const NounReading&, const NounReading&) = default;
};
// The nouns a written word can be: with or without marks, after one of the proclitic
// combinations, as a listed singular or plural.
[[nodiscard]] std::vector<NounReading> noun_readings(const NounDataSet& data, std::string_view word);
[[nodiscard]] bool is_known_noun(const NounDataSet& data, std::string_view word);

// One reading of the table-driven analysis: a declined form of an entry that, with its proclitics,
// spells the word and agrees with its marks.
struct TableReading {
    std::size_t entry = 0;
    std::string prefix;  // bare proclitics
    std::string state;   // "indef" or "def"
    CaseForm form;
    bool confirmed = true;  // false for candidate forms: duals and sound plurals made from the singular
};
// The stems tried are exactly the entries whose bare lemma is the stem; pronoun suffixes are not
// split off yet.
[[nodiscard]] std::vector<TableReading> analyze_noun_by_table(const NounDataSet& data, std::string_view word);
// Whether the word, as written, is a declined form of a lexicon noun that is not a mere candidate.
[[nodiscard]] bool is_known_inflected_noun(const NounDataSet& data, std::string_view word);

}
