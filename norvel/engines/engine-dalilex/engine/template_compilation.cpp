/*
 * Turns the template rows into the structures that word analysis searches, and looks up stems in
 * them. Each row is expanded into stem patterns; each pattern becomes a compiled template, enters
 * the stem trie under its index and joins a group whose index leads from root letters to verbs.
 * The affix pairs met on the way are numbered at the end, when all are known. The engine's verbs,
 * its lists by verb type and its group overrides are read here and have to be filled before.
 */
#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include "engines/engine-dalilex/engine/template_compilation_internal.h"

#include "engines/dalilex-core/derived/derived_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace calvera::dalilex::engine {

namespace {

using text::from_chars;
using text::to_chars;
using namespace template_detail;

}

void compile_templates(DictionaryEngine& engine, const TemplateTables& tables)
{
    const bool draft = engine.rule_draft();

    // Runs parallel to `engine.verbs`, entry for entry, so one index serves both. The analysis
    // reads these plain fields instead of searching the JSON rows.
    engine.verb_fields.clear();
    engine.verb_fields.reserve(engine.verbs.size());
    for (const Row& v : engine.verbs)
        engine.verb_fields.push_back({std::string(json_field_str(v, "root")), std::string(json_field_str(v, "root_norm")),
                                      std::string(json_field_str(v, "lemma_past")), json_field_i64(v, "type_id"),
                                      json_field_i64(v, "present_id")});

    for (const Row& t : tables.rows) {
        const std::int64_t group = json_field_i64(t, "_group");
        // One row of each type, tense 11 with person 1, supplies the lemma. Its template is
        // applied to the normalized root of the verbs in the same group, and the analysis later
        // finds the result by root, type and present.
        if (group == 0 || json_field_i64(t, "tense_id") != 11 || json_field_i64(t, "person_id") != 1)
            continue;
        const auto verbs = engine.verbs_by_type.find({json_field_i64(t, "type_id"), json_field_i64(t, "present_id")});
        if (verbs == engine.verbs_by_type.end())
            continue;
        for (std::size_t index : verbs->second) {
            const Row& v = engine.verbs[index];
            if (json_field_i64(v, "_group") != group)
                continue;
            // If several rows give a lemma for the same key, the last one stays.
            engine.group_lemmas[{std::string(json_field_str(v, "root")), json_field_i64(v, "type_id"),
                                 json_field_i64(v, "present_id")}] =
                text::apply_root_to_template(json_field_str(t, "template"), to_chars(json_field_str(v, "root_norm")));
        }
    }

    // The rows grouped by verb type, the groups in order of first appearance.
    std::vector<TypeKey> type_order;
    // Holds pointers into `tables.rows`, which must not change while the templates are compiled.
    std::map<TypeKey, std::vector<const Row*>> by_type;
    for (const Row& t : tables.rows) {
        const TypeKey key{json_field_i64(t, "type_id"), json_field_i64(t, "present_id")};
        auto& list = by_type[key];
        // An empty list means that the line above has just created it, so the type is noted once,
        // at its first row.
        if (list.empty())
            type_order.push_back(key);
        list.push_back(&t);
    }

    // Rows with the same key share their stems and also the context lists themselves, so each is
    // worked out and stored once.
    std::unordered_map<std::string, std::pair<VariantResult, std::vector<SharedContexts>>> variant_cache;
    std::map<std::string, std::size_t> group_numbers;
    // Remembers lists by address, which is enough because templates from the same cache entry
    // point to the same list.
    std::set<const std::vector<TemplateContext>*> contexts_seen;
    std::set<std::pair<std::string, std::string>> pairs;
    static const std::vector<std::size_t> kNoVerbs;

    for (const TypeKey& type_key : type_order) {
        const auto found = engine.verbs_by_type.find(type_key);
        const std::vector<std::size_t>& verbs = found == engine.verbs_by_type.end() ? kNoVerbs : found->second;
        for (const Row* row : by_type[type_key]) {
            const Row& t = *row;
            const bool noun_rules = is_true(t, "_noun_rules");
            // Verb rows and noun rule rows are dropped when no verb of their type can take them,
            // which includes a type without verbs. Other rows are compiled without this test.
            if (json_field_str(t, "pos") == "verb" || noun_rules) {
                const bool any = std::any_of(verbs.begin(), verbs.end(), [&](std::size_t i) {
                    return template_applies_to_verb(engine, engine.verbs[i], t);
                });
                if (!any)
                    continue;
            }
            const std::int64_t tense = json_field_i64(t, "tense_id");
            const auto prefixes = tables.prefixes.find(tense);
            const auto suffixes = tables.suffixes.find(tense);
            static const std::vector<std::string> kNone;
            // A tense without an entry in the table has no affixes of that side; the shared empty
            // list stands in, so that the reference has something lasting to refer to.
            const auto& prefix_list = prefixes == tables.prefixes.end() ? kNone : prefixes->second;
            const auto& suffix_list = suffixes == tables.suffixes.end() ? kNone : suffixes->second;
            const std::string key = noun_rules ? noun_variant_key(t, prefix_list, suffix_list) : plain_variant_key(t);
            auto cached = variant_cache.find(key);
            if (cached == variant_cache.end()) {
                auto stems = std::make_shared<std::vector<Stem>>(noun_rules ? noun_stems(t, prefix_list, suffix_list)
                                                                            : verb_stems(engine, t, prefix_list, suffix_list));
                std::vector<SharedContexts> shared;
                for (const Stem& s : *stems)
                    shared.push_back(std::make_shared<const std::vector<TemplateContext>>(s.contexts));
                cached = variant_cache.emplace(key, std::pair{std::move(stems), std::move(shared)}).first;
            }
            const auto& [stems, shared] = cached->second;
            for (std::size_t si = 0; si < stems->size(); ++si) {
                const Stem& stem = (*stems)[si];
                CompiledTemplate compiled;
                compiled.pattern = stem.pattern;
                compiled.pattern_chars = to_chars(stem.pattern);
                compiled.shape_chars = to_chars(text::template_bare_form(stem.pattern));
                compiled.contexts = shared[si];
                compiled.attributes = t;
                // One noun row can give stems with different root constraints. The stem's own has
                // to be set before the group key is built below, because the key reads it from the
                // attributes.
                if (noun_rules)
                    compiled.attributes.set("root_constraint", json::Value(stem.root_constraint));
                const Row& a = compiled.attributes;
                const std::vector<unsigned> slots = slot_order_of(stem.pattern);

                // Templates with the same key share one root index. The key therefore has to name
                // everything that decides which verbs are in the index or how their roots are
                // spelt; a condition missing here would let a template find verbs meant for
                // another.
                std::string group_key;
                key_field(group_key, std::to_string(json_field_i64(a, "type_id")));
                key_field(group_key, std::to_string(json_field_i64(a, "present_id")));
                std::string slot_text;
                for (unsigned s : slots)
                    slot_text += static_cast<char>('0' + s);
                key_field(group_key, slot_text);
                key_field(group_key, std::to_string(json_field_i64(a, "_group")));
                key_field(group_key, json_field_str(a, "pos"));
                key_field(group_key, json_field_str(a, "first_radicals"));
                key_field(group_key, json_field_str(a, "root_constraint"));
                key_field(group_key, is_true(a, "_noun_rules") ? "1" : "0");
                const SlotKey sk{json_field_i64(a, "type_id"), json_field_i64(a, "present_id"), json_field_i64(a, "tense_id"),
                                 json_field_i64(a, "person_id")};
                if (const auto overrides = engine.template_group_keys.find(sk); overrides != engine.template_group_keys.end()) {
                    // An override without groups gives "set" and a missing one "absent", so the
                    // two never share an index. Groups 2 and 5 give "set,2,5".
                    std::string set_text = "set";
                    for (std::int64_t g : overrides->second)
                        set_text += "," + std::to_string(g);
                    key_field(group_key, set_text);
                } else {
                    key_field(group_key, "absent");
                }

                // The number offered is the position the next index will take. It is used only if
                // the key is new, and the index and the slot order are then added together, so
                // both lists answer to the same number.
                auto [number, fresh] = group_numbers.try_emplace(group_key, engine.group_root_index.size());
                if (fresh) {
                    // The analysis builds the form from the normalized root under the same
                    // condition; the two must change together.
                    const bool by_norm = json_field_i64(t, "_group") != 0 || noun_rules;
                    engine.group_root_index.push_back(group_root_index(engine, verbs, a, by_norm, draft, slots));
                    engine.group_slot_order.push_back(slots);
                }
                compiled.group = number->second;

                // The index is taken before the template is stored, so no other template may be
                // added between here and the push at the end of the loop.
                const std::size_t template_index = engine.templates.size();
                engine.templates_by_type[type_key].push_back(template_index);

                add_to_stem_trie(engine, stem.pattern, template_index);

                if (contexts_seen.insert(compiled.contexts.get()).second) {
                    for (const TemplateContext& context : *compiled.contexts)
                        pairs.emplace(context.prefix, context.suffix);
                }
                const Row& row = compiled.attributes;
                const json::Value* noun_rules = row.get("_noun_rules");
                // Plain copies for the inner loop of the analysis. The values are given by
                // position and must keep the order of the struct's members.
                compiled.fields = {json_field_i64(row, "_group"),
                                   noun_rules && noun_rules->is_bool() && *noun_rules->as_bool(),
                                   json_field_i64(row, "tense_id"),
                                   json_field_i64(row, "person_id"),
                                   json_field_i64(row, "candidate") != 0,
                                   std::string(json_field_str(row, "pos")),
                                   std::string(json_field_str(row, "source"))};
                engine.templates.push_back(std::move(compiled));
            }
        }
    }
    // Must come after the loop, since only then is the set of pairs complete; the set has sorted
    // them and dropped repeats.
    number_affix_pairs(engine, pairs);
}

// Follows all matching paths at once, one letter per step, and returns the templates at the nodes
// reached after the last letter. A pattern shorter or longer than the stem is therefore not found.
// An empty stem gives the templates stored at the root.
std::vector<std::size_t> match_stem_trie(const DictionaryEngine& engine, std::string_view stem)
{
    static constexpr char32_t kHamzas[] = {U'ء', U'أ', U'إ', U'ؤ', U'ئ'};
    const bool draft = engine.rule_draft();
    // The two state lists are swapped letter by letter rather than made anew for each letter.
    std::vector<std::uint32_t> states{0};
    std::vector<std::uint32_t> next;
    for (char32_t c : to_chars(stem)) {
        next.clear();
        // In draft mode a hamza on any of the five seats follows the branches of all five, so a
        // stem with أ also reaches a template that writes ئ.
        const bool hamza = draft && std::find(std::begin(kHamzas), std::end(kHamzas), c) != std::end(kHamzas);
        for (std::uint32_t s : states) {
            const TrieNode& node = engine.stem_trie[s];
            if (hamza) {
                for (char32_t h : kHamzas) {
                    if (auto child = node.children.find(h); child != node.children.end())
                        next.push_back(child->second);
                }
            } else if (auto child = node.children.find(c); child != node.children.end()) {
                next.push_back(child->second);
            }
            // The wildcard is followed in addition to the exact letter, so one state can lead to
            // several. Whether a letter may really fill its slot is settled later, by the root
            // lookup.
            if (node.wildcard)
                next.push_back(*node.wildcard);
        }
        states.swap(next);
        if (states.empty())
            break;
    }
    // Counted first so that the result, often hundreds of templates, is allocated once.
    std::size_t count = 0;
    for (std::uint32_t s : states)
        count += engine.stem_trie[s].values.size();
    std::vector<std::size_t> result;
    result.reserve(count);
    for (std::uint32_t s : states) {
        const auto& values = engine.stem_trie[s].values;
        result.insert(result.end(), values.begin(), values.end());
    }
    return result;
}

}
