#include "engines/engine-dalilex/engine/dictionary_engine.h"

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

bool is_true(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_bool() && *v->as_bool();
}

bool ends_with(std::string_view text, std::string_view end) { return text.size() >= end.size() && text.ends_with(end); }

// A field of a cache key: its length first, so that no two different field lists join alike.
void key_field(std::string& key, std::string_view field)
{
    key += std::to_string(field.size());
    key += ':';
    key += field;
    key += '|';
}

struct Stem {
    std::string pattern;
    std::string root_constraint;
    std::vector<TemplateContext> contexts;
};

using VariantResult = std::shared_ptr<std::vector<Stem>>;

void file_variant(std::vector<Stem>& stems, const std::string& pattern, const std::string& root_constraint,
                  const std::string& prefix, const std::string& suffix, const AffixLabels& labels)
{
    auto stem = std::find_if(stems.begin(), stems.end(),
                             [&](const Stem& s) { return s.pattern == pattern && s.root_constraint == root_constraint; });
    if (stem == stems.end())
        stem = stems.insert(stems.end(), Stem{pattern, root_constraint, {}});
    auto context = std::find_if(stem->contexts.begin(), stem->contexts.end(),
                                [&](const TemplateContext& c) { return c.prefix == prefix && c.suffix == suffix; });
    if (context == stem->contexts.end())
        context = stem->contexts.insert(stem->contexts.end(), TemplateContext{prefix, suffix, {}});
    if (std::find(context->variants.begin(), context->variants.end(), labels) == context->variants.end())
        context->variants.push_back(labels);
}

// The stems of a template without noun rules, one per distinct cut of prefix, pattern and suffix.
std::vector<Stem> verb_stems(const DictionaryEngine& engine, const Row& templ, const std::vector<std::string>& prefixes,
                             const std::vector<std::string>& suffixes)
{
    const std::int64_t tense = json_field_i64(templ, "tense_id");
    const std::int64_t group = json_field_i64(templ, "_group");
    const std::int64_t type = json_field_i64(templ, "type_id");
    const bool is_verb = json_field_str(templ, "pos") == "verb";
    const bool materialized = engine.profile == "materialized";

    std::vector<Stem> stems;
    for (const std::string& p : prefixes) {
        const bool draft_prefix = engine.draft_prefixes.contains({p, tense});
        for (const std::string& s : suffixes) {
            // A materialized data set spells out the forms these pairs would give, so they are refused here.
            if (materialized && group == 0 && !draft_prefix && is_verb && type <= 30) {
                if ((tense == 11 || tense == 21) && (s == "كن" || s == "كما"))
                    continue;
                if (tense == 21 && p == "ل")
                    continue;
                if (tense == 30 && !s.empty())
                    continue;
            }
            std::string pattern(json_field_str(templ, "template"));
            if (group != 0 && !s.empty()) {
                // Before an object suffix the final alef of the plural's waw goes, and alef maqsura turns alef.
                if (ends_with(pattern, "وا") || ends_with(pattern, "وXا"))
                    pattern.erase(pattern.size() - std::string_view("ا").size());
                else if (ends_with(pattern, "ى"))
                    pattern.replace(pattern.size() - std::string_view("ى").size(), std::string_view("ى").size(), "ا");
                if ((tense == 11 || tense == 12) && json_field_i64(templ, "person_id") == 23 && ends_with(pattern, "مX")) {
                    pattern.pop_back();
                    pattern += "Eو";
                }
            }
            std::string full = p + pattern + s;
            if (materialized && is_verb && type < 31 && json_field_str(templ, "source") == "arabize" && !draft_prefix) {
                full = p + std::string(json_field_str(templ, "template_bare")) + s;
                static const std::pair<std::string_view, std::string_view> kEndings[] = {
                    {"واه", "وه"},   {"واها", "وها"}, {"واهم", "وهم"},   {"واهن", "وهن"},  {"واك", "وك"},
                    {"واكم", "وكم"}, {"واكن", "وكن"}, {"واهما", "وهما"}, {"واكما", "وكما"},
                };
                for (const auto& [from, to] : kEndings) {
                    if (ends_with(full, from))
                        full.replace(full.size() - from.size(), from.size(), to);
                }
                if (json_field_i64(templ, "id") == 18219 && p.empty() && s == "ه")
                    std::erase_if(full, [](char c) { return c == '`' || c == '~'; });
            }
            const std::u32string f = to_chars(full);
            const std::size_t n = f.size();
            const std::size_t suffix_chars = to_chars(s).size();
            const std::size_t e = (!s.empty() && ends_with(full, s)) ? n - suffix_chars : n;
            const std::size_t c = to_chars(p).size();
            const std::string suffix_text = from_chars(f.substr(e));
            const std::string stem_pattern = e <= c ? std::string() : from_chars(f.substr(c, e - c));
            file_variant(stems, stem_pattern, "", p, suffix_text, {p, s});
        }
    }
    return stems;
}

bool is_code_letter(char32_t c)
{
    switch (c) {
    case U'Q': case U'E': case U'A': case U'X': case U'W': case U'S':
    case U'q': case U'e': case U'a': case U'x': case U'w': case U's':
        return true;
    default: return false;
    }
}

// The marks a case ending is written with; shadda belongs to the stem.
bool is_ending_mark(char32_t c) { return is_code_letter(c) || (c >= 0x064B && c <= 0x0650) || c == 0x0652; }

struct NounForm {
    std::string number, case_, state, possessor;
};

// The stems of a template with noun rules: every case, number and state its affix pairs allow.
std::vector<Stem> noun_stems(const Row& templ, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes)
{
    static const std::vector<std::string_view> kPossessives = {"ي", "ك", "ه", "نا", "كِ", "كم", "كن", "ها", "هم", "هن", "كما", "هما"};
    const std::int64_t tense = json_field_i64(templ, "tense_id");
    const bool sound_plural = json_field_i64(templ, "person_id") == 1
                              && (tense == 101 || tense == 102 || tense == 103 || tense == 107 || tense == 108);
    const std::string pattern(json_field_str(templ, "template"));

    // The base characters of the pattern, its mark codes left out.
    std::u32string bases;
    for (char32_t c : to_chars(pattern)) {
        if (!is_code_letter(c) && c != U'~' && c != U'`')
            bases += c;
    }
    const bool final_hamza_after_radical = bases.size() >= 2 && bases.back() == U'ء' && bases[bases.size() - 2] >= U'1'
                                           && bases[bases.size() - 2] <= U'5';

    std::vector<Stem> stems;
    for (const std::string& p : prefixes) {
        const std::u32string pc = to_chars(p);
        const bool definite = p.size() >= 4 && (ends_with(p, "ال") || ends_with(p, "لل"));
        const std::string state = definite ? "definite" : "indefinite";
        std::u32string rest = pc;
        if (!rest.empty() && (rest.front() == U'ف' || rest.front() == U'و'))
            rest.erase(0, 1);
        const bool preposition = !rest.empty() && (rest.front() == U'ب' || rest.front() == U'ك' || rest.front() == U'ل');
        const std::vector<std::string> cases = preposition ? std::vector<std::string>{"gen"}
                                                           : std::vector<std::string>{"nom", "gen", "acc"};
        for (const std::string& s : suffixes) {
            std::vector<NounForm> forms;
            const bool possessive = std::find(kPossessives.begin(), kPossessives.end(), s) != kPossessives.end();
            if (s.empty()) {
                for (const auto& c : cases)
                    forms.push_back({"singular", c, state, ""});
            } else if (possessive && !definite) {
                for (const auto& c : cases)
                    forms.push_back({"singular", c, "possessive", s});
                if (sound_plural) {
                    for (const auto& c : cases)
                        forms.push_back({"masculine-plural", c, "possessive", s});
                }
            }
            if (s == "ًا" && !definite && !preposition)
                forms.push_back({"singular", "acc", "indefinite", ""});
            if (s == "ين")
                forms.push_back({"dual", "gen", state, ""});
            if (s == "ان" && !preposition)
                forms.push_back({"dual", "nom", state, ""});
            if (s == "ات") {
                for (const auto& c : cases)
                    forms.push_back({"feminine-plural", c, state, ""});
            }
            if (sound_plural) {
                if (s == "ين")
                    forms.push_back({"masculine-plural", "gen", state, ""});
                if (s == "ون" && !preposition)
                    forms.push_back({"masculine-plural", "nom", state, ""});
                if (!definite && s == "ي")
                    forms.push_back({"masculine-plural", "gen", "idafa", ""});
                if (!definite && s == "و" && !preposition)
                    forms.push_back({"masculine-plural", "nom", "idafa", ""});
            }

            for (const NounForm& form : forms) {
                std::vector<std::pair<std::uint8_t, std::string>> spellings;
                if (form.number == "singular" && form.case_ == "acc" && form.state == "indefinite"
                    && json_field_i64(templ, "diptote") == 0 && final_hamza_after_radical) {
                    const std::string digit = from_chars(bases.substr(bases.size() - 2, 1));
                    spellings.emplace_back(1, digit + ":joining");
                    spellings.emplace_back(0, digit + ":nonjoining");
                } else {
                    spellings.emplace_back(2, std::string(json_field_str(templ, "root_constraint")));
                }
                for (const auto& [option, constraint] : spellings) {
                    std::vector<std::string> seen;
                    for (bool final_switch : {true, false}) {
                        const std::string full = derived::inflect_derived_form(templ, form.number, form.case_, form.state,
                                                                               form.possessor, option, final_switch);
                        if (std::find(seen.begin(), seen.end(), full) != seen.end())
                            continue;
                        seen.push_back(full);
                        std::string stem_pattern;
                        std::string suffix_text;
                        if (!form.possessor.empty() && ends_with(full, form.possessor)) {
                            suffix_text = form.possessor;
                            stem_pattern = full.substr(0, full.size() - form.possessor.size());
                        } else {
                            if (form.case_ == "acc" && form.state == "indefinite" && ends_with(full, "Wا")) {
                                suffix_text = "Wا";
                                stem_pattern = full.substr(0, full.size() - std::string_view("Wا").size());
                            } else {
                                std::u32string chars = to_chars(full);
                                std::size_t cut = chars.size();
                                while (cut > 0 && is_ending_mark(chars[cut - 1]))
                                    --cut;
                                suffix_text = from_chars(chars.substr(cut));
                                stem_pattern = from_chars(chars.substr(0, cut));
                            }
                            suffix_text = text::apply_root_to_template(suffix_text, U"12345");
                        }
                        file_variant(stems, stem_pattern, constraint, p, suffix_text, {p, s});
                    }
                }
            }
        }
    }
    return stems;
}

std::string noun_variant_key(const Row& t, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes)
{
    const std::int64_t tense = json_field_i64(t, "tense_id");
    const std::int64_t type = json_field_i64(t, "type_id");
    std::string key = "noun|";
    key_field(key, json_field_str(t, "template"));
    key_field(key, json_field_str(t, "stem_class"));
    key_field(key, json_field_str(t, "context"));
    key_field(key, std::to_string(json_field_i64(t, "diptote")));
    key_field(key, json_field_str(t, "root_constraint"));
    key_field(key, json_field_i64(t, "person_id") == 1
                           && (tense == 101 || tense == 102 || tense == 103 || tense == 107 || tense == 108)
                       ? "1" : "0");
    key_field(key, (type == 21 || type == 22 || type == 23 || (type == 24 && json_field_i64(t, "present_id") == 1)) ? "1" : "0");
    for (const auto* list : {&prefixes, &suffixes}) {
        key_field(key, std::to_string(list->size()));
        for (const std::string& a : *list)
            key_field(key, a);
    }
    return key;
}

std::string plain_variant_key(const Row& t)
{
    std::string key = "plain|";
    key_field(key, json_field_str(t, "template"));
    key_field(key, json_field_str(t, "template_bare"));
    key_field(key, json_field_i64(t, "_group") != 0 ? "1" : "0");
    key_field(key, std::to_string(json_field_i64(t, "tense_id")));
    key_field(key, json_field_i64(t, "person_id") == 23 ? "1" : "0");
    key_field(key, json_field_i64(t, "type_id") < 31 ? "1" : "0");
    key_field(key, json_field_str(t, "source"));
    key_field(key, json_field_str(t, "pos"));
    key_field(key, json_field_i64(t, "id") == 18219 ? "1" : "0");
    return key;
}

std::vector<unsigned> slot_order_of(std::string_view pattern)
{
    std::vector<unsigned> slots;
    for (char c : text::template_bare_form(pattern)) {
        if (c >= '1' && c <= '5')
            slots.push_back(static_cast<unsigned>(c - '1'));
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

}

void compile_templates(DictionaryEngine& engine, const TemplateTables& tables)
{
    const bool draft = engine.rule_draft();

    engine.verb_fields.clear();
    engine.verb_fields.reserve(engine.verbs.size());
    for (const Row& v : engine.verbs)
        engine.verb_fields.push_back({std::string(json_field_str(v, "root")), std::string(json_field_str(v, "root_norm")),
                                      std::string(json_field_str(v, "lemma_past")), json_field_i64(v, "type_id"),
                                      json_field_i64(v, "present_id")});

    for (const Row& t : tables.rows) {
        const std::int64_t group = json_field_i64(t, "_group");
        if (group == 0 || json_field_i64(t, "tense_id") != 11 || json_field_i64(t, "person_id") != 1)
            continue;
        const auto verbs = engine.verbs_by_type.find({json_field_i64(t, "type_id"), json_field_i64(t, "present_id")});
        if (verbs == engine.verbs_by_type.end())
            continue;
        for (std::size_t index : verbs->second) {
            const Row& v = engine.verbs[index];
            if (json_field_i64(v, "_group") != group)
                continue;
            engine.group_lemmas[{std::string(json_field_str(v, "root")), json_field_i64(v, "type_id"),
                                 json_field_i64(v, "present_id")}] =
                text::apply_root_to_template(json_field_str(t, "template"), to_chars(json_field_str(v, "root_norm")));
        }
    }

    // The rows grouped by verb type, the groups in order of first appearance.
    std::vector<TypeKey> type_order;
    std::map<TypeKey, std::vector<const Row*>> by_type;
    for (const Row& t : tables.rows) {
        const TypeKey key{json_field_i64(t, "type_id"), json_field_i64(t, "present_id")};
        auto& list = by_type[key];
        if (list.empty())
            type_order.push_back(key);
        list.push_back(&t);
    }

    std::unordered_map<std::string, std::pair<VariantResult, std::vector<SharedContexts>>> variant_cache;
    std::map<std::string, std::size_t> group_numbers;
    std::set<const std::vector<TemplateContext>*> contexts_seen;
    std::set<std::pair<std::string, std::string>> pairs;
    static const std::vector<std::size_t> kNoVerbs;

    for (const TypeKey& type_key : type_order) {
        const auto found = engine.verbs_by_type.find(type_key);
        const std::vector<std::size_t>& verbs = found == engine.verbs_by_type.end() ? kNoVerbs : found->second;
        for (const Row* row : by_type[type_key]) {
            const Row& t = *row;
            const bool noun_rules = is_true(t, "_noun_rules");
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
                if (noun_rules)
                    compiled.attributes.set("root_constraint", json::Value(stem.root_constraint));
                const Row& a = compiled.attributes;
                const std::vector<unsigned> slots = slot_order_of(stem.pattern);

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
                    std::string set_text = "set";
                    for (std::int64_t g : overrides->second)
                        set_text += "," + std::to_string(g);
                    key_field(group_key, set_text);
                } else {
                    key_field(group_key, "absent");
                }

                auto [number, fresh] = group_numbers.try_emplace(group_key, engine.group_root_index.size());
                if (fresh) {
                    RootIndex index;
                    for (std::size_t vi : verbs) {
                        const Row& v = engine.verbs[vi];
                        if (!template_applies_to_verb(engine, v, a))
                            continue;
                        std::string root(json_field_str(v, json_field_i64(t, "_group") != 0 || noun_rules ? "root_norm" : "root"));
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
                    engine.group_root_index.push_back(std::move(index));
                    engine.group_slot_order.push_back(slots);
                }
                compiled.group = number->second;

                const std::size_t template_index = engine.templates.size();
                engine.templates_by_type[type_key].push_back(template_index);

                std::uint32_t node = 0;
                for (char32_t c : to_chars(text::template_bare_form(stem.pattern))) {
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

                if (contexts_seen.insert(compiled.contexts.get()).second) {
                    for (const TemplateContext& context : *compiled.contexts)
                        pairs.emplace(context.prefix, context.suffix);
                }
                const Row& row = compiled.attributes;
                const json::Value* noun_rules = row.get("_noun_rules");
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
    // A std::set of string pairs already orders by prefix and then suffix, byte by byte.
    engine.affix_pairs.assign(pairs.begin(), pairs.end());
    engine.affix_pairs_bare.clear();
    for (const auto& [prefix, suffix] : engine.affix_pairs)
        engine.affix_pairs_bare.emplace_back(to_chars(text::strip_diacritics(prefix)), to_chars(text::strip_diacritics(suffix)));
    engine.affix_prefix_groups.clear();
    for (std::size_t pair = 0; pair < engine.affix_pairs_bare.size(); ++pair) {
        const std::u32string& prefix = engine.affix_pairs_bare[pair].first;
        auto group = std::find_if(engine.affix_prefix_groups.begin(), engine.affix_prefix_groups.end(),
                                  [&](const DictionaryEngine::AffixPrefixGroup& g) { return g.prefix == prefix; });
        if (group == engine.affix_prefix_groups.end())
            group = engine.affix_prefix_groups.insert(group, {prefix, {}});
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
            engine.template_pair_bits[i * engine.template_pair_words + c.pair / 64] |= std::uint64_t{1} << (c.pair % 64);
    }
}

std::vector<std::size_t> match_stem_trie(const DictionaryEngine& engine, std::string_view stem)
{
    static constexpr char32_t kHamzas[] = {U'ء', U'أ', U'إ', U'ؤ', U'ئ'};
    const bool draft = engine.rule_draft();
    // The two state lists are swapped letter by letter rather than made anew for each letter.
    std::vector<std::uint32_t> states{0};
    std::vector<std::uint32_t> next;
    for (char32_t c : to_chars(stem)) {
        next.clear();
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
            if (node.wildcard)
                next.push_back(*node.wildcard);
        }
        states.swap(next);
        if (states.empty())
            break;
    }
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
