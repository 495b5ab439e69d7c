#pragma once

#include "engines/dalilex-core/api/database.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

namespace calvera::dalilex::nouns {

// One row of the nisba base table: which tail a base noun ends in, and how its relative adjective
// is spelt before the nisba ending.
struct NisbaBaseRule {
    std::string id;
    std::string kind;
    std::string base_tail;
    std::string nisba_tail;
    std::string insert_vocalized;
    std::size_t min_base_len = 0;
    friend bool operator==(const NisbaBaseRule&, const NisbaBaseRule&) = default;
};

struct CliticPrefix {
    std::string text;
    std::string vocalized;
    bool has_article = false;
    bool has_preposition = false;
};

// One form of a noun (see the declension service).
struct CaseForm {
    std::string form;
    std::string number;
    std::string rule_id;
    std::optional<std::string> case_;
    bool candidate = false;
    friend bool operator==(const CaseForm&, const CaseForm&) = default;
};

using PositionIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

// A plural rule's template, with its stem placeholder filled for one singular pattern.
struct PluralTemplateCandidate {
    std::string template_;
    std::size_t rule = 0;                 // position in plural_rules
    std::vector<std::string> pattern_ids; // the singular patterns it applies to
};

// One draft form of a rule-draft pattern, with the known roots that can fill it.
struct RuleDraftForm {
    std::string bare;                 // letters without marks, hamza seats folded, "1".."5" for root letters
    std::vector<unsigned> radicals;   // distinct root positions the form uses, ascending
    // The root's letters at the radical positions → indexes into root_list, ascending.
    std::map<std::u32string, std::vector<std::size_t>> roots_by_letters;
    std::size_t pattern = 0;          // position in patterns
};

// An inflected arabized-noun template as one chain of letters.
struct ArabizeTemplate {
    std::u32string letters;           // without marks, hamza seats folded, "1".."5" for root letters
    std::vector<unsigned> radicals;
    std::size_t row = 0;              // position in arabize_rows
    std::size_t group = 0;            // position in arabize_root_groups
};

struct TemplateTrieNode {
    std::optional<std::size_t> radical_child;  // every root digit leads here: digits are not told apart
    std::vector<std::size_t> accepts;          // templates ending here, in insertion order
    std::map<char32_t, std::size_t> children;
};

// The letters of each admissible root at a template's radical positions.
using RootLetterSet = std::set<std::u32string>;

// A nisba held back because a listed verbal noun covers the same word.
struct HeldNisba {
    std::string nisba_base;
    std::string nisba_rule;
    bool base_only_derived = false;
    friend bool operator==(const HeldNisba&, const HeldNisba&) = default;
    friend auto operator<=>(const HeldNisba& a, const HeldNisba& b)
    {
        return std::tie(a.base_only_derived, a.nisba_base, a.nisba_rule) <=>
               std::tie(b.base_only_derived, b.nisba_base, b.nisba_rule);
    }
};

// Everything the engine knows about nouns, built once by the loader and read by any number of
// threads afterwards; only the caches change, each under its own lock.
struct NounDataSet {
    std::vector<Row> entries;
    std::vector<Row> patterns;
    std::vector<Row> types;
    std::vector<Row> plural_rules;
    std::vector<Row> inflection;
    std::vector<Row> arabize_rows;
    std::vector<NisbaBaseRule> nisba_base_rules;
    std::vector<std::pair<std::string, std::string>> hamza_rules;
    std::vector<CliticPrefix> clitic_prefixes;
    std::vector<PluralTemplateCandidate> plural_template_candidates;
    // Bare template length → the patterns of that length with the known roots keyed by the letters
    // at the template's root slots.
    struct PatternMatcher {
        std::string templ;                     // bare template, "1".."5" for root letters
        std::vector<unsigned> key_slots;
        std::map<std::u32string, std::vector<std::size_t>> roots_by_letters;  // → root_list positions
        std::size_t pattern = 0;
    };
    std::unordered_map<std::size_t, std::vector<PatternMatcher>> pattern_matchers_by_length;
    std::vector<std::string> root_list;
    std::vector<ArabizeTemplate> arabize_templates;
    std::vector<TemplateTrieNode> arabize_trie = std::vector<TemplateTrieNode>(1);
    std::vector<RootLetterSet> arabize_root_groups;
    // Beside each group: its letters at the radical positions → the roots, as written, that carry them.
    std::vector<std::map<std::u32string, std::vector<std::string>>> arabize_root_maps;

    PositionIndex lemma_bare_index;
    PositionIndex vocalized_bare_index;
    PositionIndex folded_lemma_index;
    std::unordered_map<std::string, std::size_t> pattern_index;
    std::unordered_map<std::string, std::size_t> type_index;
    std::unordered_map<std::string, std::vector<std::string>> type_ids_by_value_ar;
    PositionIndex rules_by_applies_to;
    PositionIndex rules_by_lexical_singular;
    std::unordered_map<std::string, std::size_t> rule_index;
    PositionIndex rules_by_example_singular;
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::size_t>> inflection_index;
    // Bare spelling of a listed plural → the entries that list it, so a plural finds its singulars.
    PositionIndex plural_index;
    std::unordered_map<std::string, std::vector<Row>> samai_gender;
    std::unordered_map<std::string, Row> idh_compounds;
    // Form length in characters → the draft forms of that length, in the order they were made.
    std::unordered_map<std::size_t, std::vector<RuleDraftForm>> rule_draft_forms;
    std::map<std::string, std::vector<std::int64_t>> root_types;
    std::set<std::string> root_set;
    std::size_t arabize_max_letters = 0;
    std::size_t arabize_max_variable = 0;

    bool rule_draft = false;
    bool arabize_only = false;

    // The memo of the declension service: key text → forms.
    mutable std::mutex case_forms_lock;
    mutable std::unordered_map<std::string, std::vector<CaseForm>> case_forms_cache;
    // Word as written → every noun entry it can be; bare word → the singulars it is a plural of.
    mutable std::mutex word_entries_lock;
    mutable std::unordered_map<std::string, std::vector<Row>> word_entries_cache;
    mutable std::mutex plural_singulars_lock;
    mutable std::unordered_map<std::string, std::vector<Row>> plural_singulars_cache;
    // (word, masdar key) → the nisbas held back for that verbal noun.
    mutable std::mutex held_nisbas_lock;
    mutable std::map<std::pair<std::string, std::string>, std::set<HeldNisba>> held_nisbas;
};

[[nodiscard]] const Row* find_pattern(const NounDataSet& data, std::string_view pattern_id);

// A member as text for the nisba base rules: strings as they are, numbers in decimal, a lone "-"
// (an empty cell) and every other value as the empty text.
[[nodiscard]] std::string json_text_field(const Row& row, std::string_view key);
void nisba_base_rules_from_rows(const std::vector<Row>& rows, std::vector<NisbaBaseRule>& rules);

// The rows whose "source" is one of the enabled names.
[[nodiscard]] std::vector<Row> keep_rows_of_sources(const std::vector<Row>& rows, const std::vector<std::string>& sources);

// Splits a "|" list, keeping empty pieces.
[[nodiscard]] std::vector<std::string> split_list(std::string_view text);

}
