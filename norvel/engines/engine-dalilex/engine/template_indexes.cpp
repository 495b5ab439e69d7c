#include "engines/engine-dalilex/engine/template_compilation_internal.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The indexes compiled templates are found by, apart from the compiling loop: each is a block of
// containers of its own, and the compiler takes far longer over one function holding them all.

namespace calvera::dalilex::engine::template_detail {

using text::to_chars;

RootIndex group_root_index(const DictionaryEngine& engine, const std::vector<std::size_t>& verbs, const Row& attributes,
    bool by_norm, bool draft, const std::vector<unsigned>& slots)
{
    RootIndex index;
    for (std::size_t vi : verbs) {
        const Row& v = engine.verbs[vi];
        if (!template_applies_to_verb(engine, v, attributes))
            continue;
        std::string root(json_field_str(v, by_norm ? "root_norm" : "root"));
        if (draft) {
            std::string plain;
            for (char32_t c : to_chars(root))
                text::append_char(plain, c == U'آ' ? U'أ' : c);
            root = text::fold_hamza_seats(plain);
        }
        const std::u32string letters = to_chars(root);
        std::u32string key;
        bool fits = true;
        for (unsigned s : slots) {
            if (s >= letters.size()) {
                fits = false;
                break;
            }
            key += letters[s];
        }
        if (!fits)
            continue;
        auto& list = index[key];
        if (std::find(list.begin(), list.end(), vi) == list.end())
            list.push_back(vi);
    }
    return index;
}

void add_to_stem_trie(DictionaryEngine& engine, std::string_view pattern, std::size_t template_index)
{
    std::uint32_t node = 0;
    for (char32_t c : to_chars(text::template_bare_form(pattern))) {
        if (c >= U'1' && c <= U'5') {
            if (!engine.stem_trie[node].wildcard) {
                engine.stem_trie.emplace_back();
                engine.stem_trie[node].wildcard = static_cast<std::uint32_t>(engine.stem_trie.size() - 1);
            }
            node = *engine.stem_trie[node].wildcard;
        } else {
            auto child = engine.stem_trie[node].children.find(c);
            if (child == engine.stem_trie[node].children.end()) {
                engine.stem_trie.emplace_back();
                const auto next = static_cast<std::uint32_t>(engine.stem_trie.size() - 1);
                engine.stem_trie[node].children.emplace(c, next);
                node = next;
            } else {
                node = child->second;
            }
        }
    }
    engine.stem_trie[node].values.push_back(template_index);
}

void number_affix_pairs(DictionaryEngine& engine, const std::set<std::pair<std::string, std::string>>& pairs)
{
    // A std::set of string pairs already orders by prefix and then suffix, byte by byte.
    engine.affix_pairs.assign(pairs.begin(), pairs.end());
    engine.affix_pairs_bare.clear();
    for (const auto& [prefix, suffix] : engine.affix_pairs)
        engine.affix_pairs_bare.emplace_back(
            to_chars(text::strip_diacritics(prefix)), to_chars(text::strip_diacritics(suffix)));
    engine.affix_prefix_groups.clear();
    for (std::size_t pair = 0; pair < engine.affix_pairs_bare.size(); ++pair) {
        const std::u32string& prefix = engine.affix_pairs_bare[pair].first;
        auto group = std::find_if(engine.affix_prefix_groups.begin(), engine.affix_prefix_groups.end(),
            [&](const DictionaryEngine::AffixPrefixGroup& g) { return g.prefix == prefix; });
        if (group == engine.affix_prefix_groups.end())
            group = engine.affix_prefix_groups.insert(group, { prefix, {} });
        group->pairs.push_back(pair);
    }
    // Every context names its pair by its place; a shared list is numbered once and stays shared.
    std::map<const std::vector<TemplateContext>*, SharedContexts> numbered;
    for (CompiledTemplate& t : engine.templates) {
        SharedContexts& slot = numbered[t.contexts.get()];
        if (!slot) {
            std::vector<TemplateContext> contexts = *t.contexts;
            for (TemplateContext& c : contexts) {
                const auto at = std::lower_bound(engine.affix_pairs.begin(), engine.affix_pairs.end(),
                    std::pair<std::string, std::string>(c.prefix, c.suffix));
                c.pair = static_cast<std::size_t>(at - engine.affix_pairs.begin());
            }
            // A template is tried for every pair a word fits and a stem matches hundreds of them:
            // in the order of their pairs, its context for a pair is found by halving the list.
            std::sort(contexts.begin(), contexts.end(),
                [](const TemplateContext& a, const TemplateContext& b) { return a.pair < b.pair; });
            slot = std::make_shared<const std::vector<TemplateContext>>(std::move(contexts));
        }
        t.contexts = slot;
    }
    engine.template_pair_words = (engine.affix_pairs.size() + 63) / 64;
    engine.template_pair_bits.assign(engine.templates.size() * engine.template_pair_words, 0);
    for (std::size_t i = 0; i < engine.templates.size(); ++i) {
        for (const TemplateContext& c : *engine.templates[i].contexts)
            engine.template_pair_bits[i * engine.template_pair_words + c.pair / 64] |= std::uint64_t { 1 }
                << (c.pair % 64);
    }
}

}
