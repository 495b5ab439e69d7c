/*
 * Works out ahead of time which known roots fill which noun templates, so that a word can be
 * matched by its length and by the letters at its root slots. The digits 1 to 5 in a template mark
 * the places of root letters; a root's letters at those places form the key it is filed under. The
 * three builders write into one NounDataSet. The draft index has to come first, since it fills
 * `root_list`, which the pattern matchers read. Both store positions in `patterns` and
 * `root_list`, so those lists must keep their order afterwards. The arabize index reads
 * `root_types` instead.
 */
#include "engines/dalilex-core/nouns/template_indexes.h"

#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <set>

namespace calvera::dalilex::nouns {

namespace {

bool starts_with(std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

bool is_slot_digit(char32_t c) { return c >= U'1' && c <= U'5'; }

// Zero-based root positions named by the slot digits, ascending and without repeats: digits 1, 2,
// 2, 3 give 0, 1, 2. Callers rely on `back()` being the highest slot and on the order for building
// keys.
std::vector<unsigned> radicals_of(std::u32string_view letters)
{
    std::set<unsigned> slots;
    for (char32_t c : letters) {
        if (is_slot_digit(c))
            slots.insert(static_cast<unsigned>(c - U'1'));
    }
    return {slots.begin(), slots.end()};
}

// The search goes on behind the inserted text, so a replacement containing `from` is not replaced
// again. `from` must not be empty, or the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The three-radical feminine pattern فَعَلَة, whose hollow roots also give the contracted فَالَة.
constexpr std::string_view kFaalaTemplate = "1Q2Q3Q\u0629";
constexpr std::string_view kFaalaHollow = "1\u06273\u0629";

}

// Rebuilds `root_list` from `root_set` and clears the old drafts, so a repeated call starts
// afresh.
void build_rule_draft_index(NounDataSet& data)
{
    data.root_list.assign(data.root_set.begin(), data.root_set.end());
    data.rule_draft_forms.clear();
    std::vector<std::u32string> root_letters;
    root_letters.reserve(data.root_list.size());
    // Parallel to `root_list`: index r means the same root in both. Folding lets a hamza match
    // whatever seat it is written on.
    for (const auto& root : data.root_list)
        root_letters.push_back(text::to_chars(text::fold_hamza_seats(root)));

    for (std::size_t p = 0; p < data.patterns.size(); ++p) {
        const Row& row = data.patterns[p];
        if (row.empty())
            continue;
        const std::string_view id = json_field_str(row, "pattern_id");
        if (json_field_str(row, "source") != "rule-draft")
            continue;
        const std::string_view templ = json_field_str(row, "template");
        // Form VIII participles assimilate their infixed teh after emphatic and dental radicals.
        const bool form_eight = starts_with(id, "DER_AP8") || starts_with(id, "DER_PP8");
        const bool faala = templ == kFaalaTemplate;
        if (!(starts_with(id, "TAS_") || starts_with(id, "NIS_") || form_eight || faala))
            continue;
        const std::string bare = text::template_bare_form(templ);
        const std::vector<unsigned> slots = radicals_of(text::to_chars(bare));
        if (slots.empty())
            continue;
        const std::string_view example = json_field_str(row, "example_root");
        // The example root fixes how many letters a root must have; without one the highest slot
        // does, so slots 0, 1, 2 ask for three letters.
        const std::size_t root_length = !example.empty() ? text::to_chars(example).size() : slots.back() + 1;

        std::set<std::string> forms{bare};
        if (faala)
            forms.insert(std::string(kFaalaHollow));
        if (form_eight) {
            // A form without slot 1 followed by teh comes back unchanged, and the set then drops
            // the duplicate.
            forms.insert(replace_all(bare, "1\u062A", "1\u0637"));
            forms.insert(replace_all(bare, "1\u062A", "1\u062F"));
        }
        for (const auto& form : forms) {
            const std::u32string form_chars = text::to_chars(form);
            RuleDraftForm draft;
            // Read anew for each form, because the contracted form has no slot 2 and its keys hold
            // only the first and third radicals.
            draft.radicals = radicals_of(form_chars);
            for (std::size_t r = 0; r < data.root_list.size(); ++r) {
                const std::u32string& letters = root_letters[r];
                if (letters.size() != root_length || !root_fits_pattern(row, data.root_list[r]))
                    continue;
                // An example root may be shorter than the highest slot, so the length test alone
                // does not keep `letters[s]` in range.
                if (std::any_of(draft.radicals.begin(), draft.radicals.end(),
                                [&](unsigned s) { return s >= letters.size(); }))
                    continue;
                // The contracted form is open only to roots with waw or yeh in the middle.
                if (form == kFaalaHollow && (letters.size() < 2 || (letters[1] != U'\u0648' && letters[1] != U'\u064A')))
                    continue;
                // Several roots can share a key: in the contracted form q-w-l and q-y-l both give
                // q-l, and both positions are kept.
                std::u32string key;
                for (unsigned s : draft.radicals)
                    key.push_back(letters[s]);
                draft.roots_by_letters[key].push_back(r);
            }
            // Folding swaps one letter for one, so the length of the unfolded form is still the
            // right one to file under.
            draft.bare = text::fold_hamza_seats(form);
            draft.pattern = p;
            data.rule_draft_forms[form_chars.size()].push_back(std::move(draft));
        }
    }
}

// Unlike the draft index this looks at neither source nor id, and it appends to the lists by
// length without clearing them.
void build_pattern_matchers(NounDataSet& data)
{
    std::vector<std::u32string> root_letters;
    for (const auto& root : data.root_list)
        root_letters.push_back(text::to_chars(text::fold_hamza_seats(root)));
    for (std::size_t p = 0; p < data.patterns.size(); ++p) {
        NounDataSet::PatternMatcher m;
        m.templ = text::fold_hamza_seats(text::template_bare_form(json_field_str(data.patterns[p], "template")));
        const std::u32string chars = text::to_chars(m.templ);
        m.key_slots = radicals_of(chars);
        if (m.key_slots.empty())
            continue;
        m.pattern = p;
        for (std::size_t r = 0; r < root_letters.size(); ++r) {
            // With slots 0, 1, 2 a root needs at least three letters; whether a longer one is
            // acceptable is left to root_fits_pattern.
            if (root_letters[r].size() <= m.key_slots.back() || !root_fits_pattern(data.patterns[p], data.root_list[r]))
                continue;
            std::u32string key;
            for (unsigned s : m.key_slots)
                key.push_back(root_letters[r][s]);
            m.roots_by_letters[key].push_back(r);
        }
        data.pattern_matchers_by_length[chars.size()].push_back(std::move(m));
    }
}

// Expects node 0, the start of the trie, to be there already, as each walk begins at it.
void build_arabize_template_index(NounDataSet& data)
{
    std::map<std::pair<std::int64_t, std::vector<unsigned>>, std::size_t> groups;
    for (std::size_t i = 0; i < data.arabize_rows.size(); ++i) {
        const Row& row = data.arabize_rows[i];
        std::string joined(json_field_str(row, "prefix"));
        joined += attach_suffix(json_field_str(row, "original_template"), json_field_str(row, "suffix"),
                                json_field_str(row, "orth_rule"));
        ArabizeTemplate templ;
        templ.letters = text::to_chars(text::fold_hamza_seats(text::strip_diacritics(joined)));
        data.arabize_max_letters = std::max(data.arabize_max_letters, templ.letters.size());
        templ.radicals = radicals_of(templ.letters);
        // Seated hamzas have been folded to U+0621 by now, so they count here along with the slot
        // digits and alef madda.
        const auto variable = static_cast<std::size_t>(std::count_if(templ.letters.begin(), templ.letters.end(), [](char32_t c) {
            return is_slot_digit(c) || c == U'\u0621' || c == U'\u0622';
        }));
        data.arabize_max_variable = std::max(data.arabize_max_variable, variable);

        const std::int64_t type_id = json_field_i64(row, "type_id");
        // Rows of one noun type that use the same slots admit the same roots, so they share one
        // group and the scan over `root_types` runs once for them.
        const auto key = std::make_pair(type_id, templ.radicals);
        if (const auto found = groups.find(key); found != groups.end()) {
            templ.group = found->second;
        } else {
            RootLetterSet set;
            std::map<std::u32string, std::vector<std::string>> roots;
            for (const auto& [root, types] : data.root_types) {
                if (std::find(types.begin(), types.end(), type_id) == types.end())
                    continue;
                const std::u32string letters = text::to_chars(text::fold_hamza_seats(root));
                if (std::any_of(templ.radicals.begin(), templ.radicals.end(),
                                [&](unsigned s) { return s >= letters.size(); }))
                    continue;
                std::u32string at_slots;
                for (unsigned s : templ.radicals)
                    at_slots.push_back(letters[s]);
                // The map must be filled before the set, which takes the key by move.
                roots[at_slots].push_back(root);
                set.insert(std::move(at_slots));
            }
            // One index serves both the letter sets and the root maps, so the two lists must grow
            // together.
            templ.group = data.arabize_root_groups.size();
            data.arabize_root_groups.push_back(std::move(set));
            data.arabize_root_maps.push_back(std::move(roots));
            groups.emplace(key, templ.group);
        }

        std::size_t node = 0;
        for (char32_t c : templ.letters) {
            // All slot digits follow the same edge, so templates that differ only in their digits
            // end at one node; the template's own letters tell which radical stands where.
            std::optional<std::size_t> next;
            if (is_slot_digit(c))
                next = data.arabize_trie[node].radical_child;
            else if (const auto found = data.arabize_trie[node].children.find(c); found != data.arabize_trie[node].children.end())
                next = found->second;
            if (!next) {
                // Nodes are linked by index, since adding one may move the whole vector and leave
                // references dangling.
                next = data.arabize_trie.size();
                data.arabize_trie.emplace_back();
                if (is_slot_digit(c))
                    data.arabize_trie[node].radical_child = next;
                else
                    data.arabize_trie[node].children.emplace(c, *next);
            }
            node = *next;
        }
        templ.row = i;
        data.arabize_trie[node].accepts.push_back(data.arabize_templates.size());
        data.arabize_templates.push_back(std::move(templ));
    }
}

}
