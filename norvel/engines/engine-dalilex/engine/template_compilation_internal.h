#pragma once

// What the compiling of templates shares with the making of their stems: the stems, and the keys
// and slots compiled templates are grouped by. Only the template compiler's units include it.

#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::dalilex::engine::template_detail {

struct Stem {
    std::string pattern;
    std::string root_constraint;
    std::vector<TemplateContext> contexts;
};

using VariantResult = std::shared_ptr<std::vector<Stem>>;

[[nodiscard]] bool is_true(const Row& row, std::string_view key);
// A field of a cache key: its length first, so that no two different field lists join alike.
void key_field(std::string& key, std::string_view field);
// The stems of a template without noun rules, one per distinct cut of prefix, pattern and suffix.
[[nodiscard]] std::vector<Stem> verb_stems(const DictionaryEngine& engine, const Row& templ,
    const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes);
// The stems of a template with noun rules: every case, number and state its affix pairs allow.
[[nodiscard]] std::vector<Stem> noun_stems(
    const Row& templ, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes);
[[nodiscard]] std::string noun_variant_key(
    const Row& t, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes);
[[nodiscard]] std::string plain_variant_key(const Row& t);
[[nodiscard]] std::vector<unsigned> slot_order_of(std::string_view pattern);

// The verbs of `verbs` the template's attributes apply to, by the root letters in its slots' order.
[[nodiscard]] RootIndex group_root_index(const DictionaryEngine& engine, const std::vector<std::size_t>& verbs,
    const Row& attributes, bool by_norm, bool draft, const std::vector<unsigned>& slots);
// Files the template under the letters of its pattern's bare form, slots as wildcards.
void add_to_stem_trie(DictionaryEngine& engine, std::string_view pattern, std::size_t template_index);
// The engine's affix pairs in order, grouped by bare prefix, every template's contexts numbered by
// their pair and each template's bit row of the pairs it has a context for.
void number_affix_pairs(DictionaryEngine& engine, const std::set<std::pair<std::string, std::string>>& pairs);

}
