#pragma once

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/api/dictionary_error.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include "json/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The Arabic dictionary engine: the verb lexicon, its conjugation and derivation templates and the
// affixes, read once from the dictionary's SQLite databases and compiled into the structures that
// word analysis searches (template groups with their root indexes, and a trie of stem shapes).
namespace calvera::dalilex::engine {

using Row = json::Object;

struct EngineOptions {
    std::string main_db_path;
    // The row sources accepted; "rule-draft" among them also turns on the rule-draft switch.
    std::vector<std::string> sources;
    std::optional<std::string> derived_db_path;
    std::optional<std::string> nouns_db_path;
    std::optional<std::string> user_db_path;
    std::optional<std::string> rules_db_path;
};

// Whether "rule-draft" is one of the sources, compared as whole entries.
[[nodiscard]] bool rule_draft_switch(const EngineOptions& options);

using TypeKey = std::pair<std::int64_t, std::int64_t>;                            // (type_id, present_id)
using SlotKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>; // with tense_id, person_id
using AffixLabels = std::pair<std::string, std::string>;                         // (prefix label, suffix label)

struct TemplateContext {
    std::string prefix;
    std::string suffix;
    std::vector<AffixLabels> variants;
    // The place of (prefix, suffix) in the engine's affix pairs, so that the analysis finds a
    // template's context for a pair by a number rather than by comparing both texts.
    std::size_t pair = 0;
};

// Templates whose variant keys are equal share one list of contexts, ordered by their pairs' places.
using SharedContexts = std::shared_ptr<const std::vector<TemplateContext>>;

// The members of a template row that the analysis reads for every stem the template matches,
// read from the row once when the template is compiled rather than searched for by name each time.
struct TemplateFields {
    std::int64_t group = 0;     // `_group`
    bool noun_rules = false;    // `_noun_rules`
    std::int64_t tense_id = 0;
    std::int64_t person_id = 0;
    bool candidate = false;
    std::string pos;
    std::string source;
};

struct CompiledTemplate {
    std::string pattern;           // the stem pattern in the template notation, affixes cut off
    std::u32string pattern_chars;  // its characters
    std::u32string shape_chars;    // the letters the stem trie matched, marks gone and radical places as digits
    SharedContexts contexts;
    Row attributes;                // the template row it came from
    std::size_t group = 0;
    TemplateFields fields;         // read from `attributes`
};

// The members of a verb row that the analysis reads for every reading it builds from the verb.
struct VerbFields {
    std::string root;
    std::string root_norm;
    std::string lemma_past;
    std::int64_t type_id = 0;
    std::int64_t present_id = 0;
};

struct TrieNode {
    std::optional<std::uint32_t> wildcard;  // taken by any one character: a radical place
    std::vector<std::size_t> values;        // template indices
    std::map<char32_t, std::uint32_t> children;
};

// Looked up once for every template a stem matches, by a view of the letters in the stem's slots.
using RootIndex = std::map<std::u32string, std::vector<std::size_t>, std::less<>>;

struct LoadCounts {
    std::map<std::string, std::int64_t> rows;
    std::map<std::string, std::int64_t> by_source;
};

// One reading of a word by the engine.
struct EngineReading {
    std::string pos;
    std::string root;
    std::string root_norm;
    std::string lemma;
    std::string vocalized;
    std::optional<std::int64_t> type_id;
    std::optional<std::int64_t> present_id;
    std::optional<std::int64_t> tense_id;
    std::optional<std::int64_t> person_id;
    std::string prefix;
    std::string suffix;
    std::string source;
    std::optional<std::string> mood;
    std::optional<std::string> pattern;
    std::optional<std::string> gender;
    std::optional<std::string> number;
    std::optional<std::string> case_;
    std::vector<std::string> cases;
    std::optional<std::string> state;
    std::optional<std::string> plural;
    std::vector<std::string> noun_types;
    std::optional<double> evidence_tier;
    Row facts;
    // Not part of the JSON form.
    std::string bare;
    std::string template_pattern;
};

// The compact JSON text of a reading, members in their fixed order and the facts flattened into it.
[[nodiscard]] std::string engine_reading_json_text(const EngineReading& reading);

template <typename Value>
struct LockedCache {
    mutable std::mutex lock;
    mutable std::unordered_map<std::string, Value> entries;
};

struct DictionaryEngine {
    EngineOptions options;
    std::vector<Row> verbs;
    // Beside `verbs`, one for each, filled when the templates are compiled.
    std::vector<VerbFields> verb_fields;
    std::vector<CompiledTemplate> templates;
    std::vector<RootIndex> group_root_index;
    std::vector<std::vector<unsigned>> group_slot_order;
    std::vector<TrieNode> stem_trie;
    std::string profile = "current";
    std::vector<std::pair<std::string, std::string>> affix_pairs;
    // Each pair's prefix and suffix without marks, as characters: every analysis compares all of them
    // with the word, so they are stripped once here rather than once per word.
    std::vector<std::pair<std::u32string, std::u32string>> affix_pairs_bare;
    // The pairs' places grouped by their bare prefix, ascending within a group: a pair is a prefix
    // times a suffix, so a word is tried against the few prefixes and then only the pairs of those
    // it starts with.
    struct AffixPrefixGroup {
        std::u32string prefix;
        std::vector<std::size_t> pairs;
    };
    std::vector<AffixPrefixGroup> affix_prefix_groups;
    // A bit for each pair a template has a context for, a row of words for each template. A stem
    // matches hundreds of templates and most have no context for the pair at hand: this small
    // table answers that without reading the template or its list of contexts.
    std::vector<std::uint64_t> template_pair_bits;
    std::size_t template_pair_words = 0;
    std::unique_ptr<nouns::NounDataSet> noun_data;  // only when a noun or user database is given
    std::unordered_map<std::string, std::vector<std::size_t>> verbs_by_root;
    std::unordered_map<std::string, std::vector<std::size_t>> verbs_by_root_norm;
    std::map<TypeKey, std::vector<std::size_t>> verbs_by_type;
    std::map<TypeKey, std::vector<std::size_t>> templates_by_type;
    std::map<SlotKey, std::set<std::int64_t>> template_group_keys;
    std::set<std::pair<std::string, std::int64_t>> draft_prefixes;
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::string> group_lemmas;
    LoadCounts load_counts;
    double load_seconds = 0;
    // A word's readings are shared by the cache and every caller reading them: a readings query
    // reads the same analysis several times, and copying it out was a good part of the query.
    LockedCache<std::shared_ptr<const std::vector<EngineReading>>> analysis_cache;
    LockedCache<std::vector<EngineReading>> reading_cache;
    bool has_correction_groups = false;

    [[nodiscard]] bool rule_draft() const { return rule_draft_switch(options); }
    [[nodiscard]] bool template_has_pair(std::size_t template_index, std::size_t pair) const
    {
        return (template_pair_bits[template_index * template_pair_words + pair / 64] >> (pair % 64)) & 1;
    }
};

// Loading state that lives only until the templates are compiled.
struct TemplateTables {
    std::vector<Row> rows;
    std::map<std::int64_t, std::vector<std::string>> prefixes;  // tense_id → letters, first seen first
    std::map<std::int64_t, std::vector<std::string>> suffixes;
};

enum class TemplatePass { Main, Derived };

// The databases are opened read-only and closed again before this returns; the engine holds none.
[[nodiscard]] Result<std::unique_ptr<DictionaryEngine>> load_dictionary_engine(EngineOptions options);

[[nodiscard]] Result<void> load_template_tables(DictionaryEngine& engine, const Database& db, TemplatePass pass,
                                                TemplateTables& tables);
// The weak quadriliteral verbs, their conjugation rows and the feminine object suffix (rule-draft only).
void complete_draft_rules(DictionaryEngine& engine, TemplateTables& tables);
[[nodiscard]] bool template_applies_to_verb(const DictionaryEngine& engine, const Row& verb, const Row& templ);

void compile_templates(DictionaryEngine& engine, const TemplateTables& tables);
[[nodiscard]] std::vector<std::size_t> match_stem_trie(const DictionaryEngine& engine, std::string_view stem);

// Counts every table of a database (and its rows by source) under "{label}.{table}".
[[nodiscard]] Result<void> count_table_presence(const Database& db, std::string_view label, LoadCounts& counts);

// The readings of one written word built from the conjugation templates and the verb lexicon, in
// discovery order and without duplicates. Never fails: a word nothing explains has none.
[[nodiscard]] std::vector<EngineReading> template_readings(const DictionaryEngine& engine, std::string_view word);
// The same readings as the cache keeps them, for a caller that only reads them.
[[nodiscard]] std::shared_ptr<const std::vector<EngineReading>> shared_template_readings(const DictionaryEngine& engine,
                                                                                        std::string_view word);

// The vocalised form of a suffix after a vocalised stem (the pronoun heh takes the stem's vowel).
[[nodiscard]] std::string attach_suffix(std::string_view suffix, std::string_view vocalized_stem);
[[nodiscard]] std::string vocalize_verb_prefix(std::string_view prefix);
[[nodiscard]] std::string vocalize_noun_prefix(std::string_view prefix);

}
