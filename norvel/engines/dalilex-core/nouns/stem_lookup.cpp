/*
 * Works back from a stem found in text to the dictionary words that may lie behind it. One
 * function undoes endings and spelling changes, one reads a spelling as a productive pattern
 * filled by a known root, and one takes a plural apart with a rule's template to rebuild its
 * singular. The last two bind template digits to letters and can read a root straight from them
 * when no slot is missing. The data set is only read, and the results are candidates, not
 * confirmed words.
 */
#include "engines/dalilex-core/nouns/stem_lookup.h"

#include "engines/dalilex-core/nouns/plural_rules.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <unicode/uchar.h>

#include <charconv>

namespace calvera::dalilex::nouns {

namespace {

using text::from_chars;
using text::to_chars;

bool ends_with(std::u32string_view text, std::u32string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::u32string drop_last(std::u32string_view text, std::size_t n)
{
    return std::u32string(text.substr(0, text.size() > n ? text.size() - n : 0));
}

// Takes plain alef and leaves out alef maksura, unlike the function of the same name in
// rule_forms.cpp.
bool is_weak(char32_t c) { return c == U'\u0627' || c == U'\u0648' || c == U'\u064A'; }

// Full Unicode lower case, as the data may spell the flag in any case.
std::string lower(std::string_view text)
{
    std::u32string chars = to_chars(text);
    for (auto& c : chars)
        c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return from_chars(chars);
}

bool is_productive(const Row& pattern)
{
    const std::string flag = lower(json_field_str(pattern, "productive"));
    return flag == "1" || flag == "yes" || flag == "true" || flag == "regular" || flag == "productive";
}

// Bindings of slots 0 up to the highest one, none missing.
bool contiguous(const std::map<unsigned, char32_t>& slots)
{
    // The keys are unique, so the highest can equal the size less one just when there is no gap:
    // slots 0, 1, 2 pass, and 0, 2 fail.
    return !slots.empty() && slots.rbegin()->first + 1 == slots.size();
}

std::u32string letters_in_slot_order(const std::map<unsigned, char32_t>& slots)
{
    std::u32string root;
    for (const auto& [slot, letter] : slots)
        root.push_back(letter);
    return root;
}

// "r" and a slot number 1 to 5, an optional "+" before the digits.
std::optional<unsigned> slot_reference(std::string_view text)
{
    if (text.size() < 2 || text.front() != 'r')
        return std::nullopt;
    text.remove_prefix(1);
    if (text.front() == '+')
        text.remove_prefix(1);
    unsigned n = 0;
    // The number must use up the whole text, so "r2" and "r+2" give 2 while "r0", "r6" and "r2x"
    // give nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || n < 1 || n > 5)
        return std::nullopt;
    return n;
}

constexpr std::string_view kGeminateRule = "PL-U06g";

}

std::set<std::string> stem_spelling_variants(std::string_view stem)
{
    const std::u32string w = to_chars(stem);
    // The first round removes an ending and keeps the stem itself: معلمات also gives معلم and
    // معلمة.
    std::set<std::string> first{std::string(stem)};
    if (ends_with(w, U"\u0627"))
        first.insert(from_chars(drop_last(w, 1)));
    if (ends_with(w, U"\u0627\u0646") || ends_with(w, U"\u064A\u0646") || ends_with(w, U"\u0648\u0646"))
        first.insert(from_chars(drop_last(w, 2)));
    if (ends_with(w, U"\u0627\u062A")) {
        first.insert(from_chars(drop_last(w, 2)));
        first.insert(from_chars(drop_last(w, 2) + U"\u0629"));
    }
    if (!w.empty() && is_weak(w.back()))
        first.insert(from_chars(drop_last(w, 1)));

    // The second round changes or adds a final letter on every first-round result. It writes to a
    // separate set, so its own results aren't expanded again.
    std::set<std::string> out = first;
    for (const auto& s : first) {
        const std::u32string c = to_chars(s);
        // Undoes the opening of ة before a suffix: مدرست gives مدرسة.
        if (ends_with(c, U"\u062A"))
            out.insert(from_chars(drop_last(c, 1) + U"\u0629"));
        // A final alef may stand for an alef maksura that a suffix opened, so فتا leads back to
        // فتى.
        if (!c.empty() && is_weak(c.back())) {
            out.insert(from_chars(drop_last(c, 1) + U"\u0649"));
            out.insert(from_chars(drop_last(c, 1) + U"\u0627"));
        }
        // Restores a final yeh that the text may have dropped, as in قاض for قاضي.
        out.insert(s + "\u064A");
        out.insert(s + "\u0649");
    }
    return out;
}

std::vector<Row> productive_pattern_fills(const NounDataSet& data, std::string_view variant)
{
    std::vector<Row> out;
    for (const auto& pattern : data.patterns) {
        if (!is_productive(pattern))
            continue;
        const std::string_view templ = json_field_str(pattern, "template");
        const auto slots = text::match_template(text::template_bare_form(templ), variant);
        // With a slot missing, the letters would close up and read as a different, shorter root.
        if (!slots || !contiguous(*slots))
            continue;
        const std::u32string root = letters_in_slot_order(*slots);
        const std::string root_text = from_chars(root);
        // Many words fit a pattern by chance, so the letters found must also be a listed root.
        if (!data.root_types.contains(root_text))
            continue;
        Row fill;
        fill.set("lemma_vocalized", json::Value(text::apply_root_to_template(templ, root)));
        fill.set("lemma_bare", json::Value(std::string(variant)));
        fill.set("root", json::Value(root_text));
        for (std::string_view key : {"pattern_id", "type_ids", "gender", "source"})
            fill.set(std::string(key), json::Value(std::string(json_field_str(pattern, key))));
        fill.set("plurals", json::Value(""));
        out.push_back(std::move(fill));
    }
    return out;
}

std::vector<std::string> rule_template_singulars(const NounDataSet& data, const PluralTemplateCandidate& candidate,
                                                 std::string_view word)
{
    std::vector<std::string> out;
    if (candidate.rule >= data.plural_rules.size())
        return out;
    const Row& rule = data.plural_rules[candidate.rule];
    const std::string_view rule_id = json_field_str(rule, "rule_id");
    const std::string_view templ = candidate.template_;

    // A rule with one fixed singular has no letters to recover: its whole plural is compared with
    // the word, and a match gives that singular as the sole answer.
    if (const std::string fixed = lexical_fixed_singular(rule); !fixed.empty()) {
        if (text::strip_diacritics(text::apply_root_to_template(templ, {})) == word)
            return {fixed};
    }
    if (templ.find_first_of("12345") == std::string_view::npos)
        return out;
    // Both sides are folded so that a hamza on another seat still matches. The bound letters are
    // therefore folded ones, and the singular gets its seats back further down.
    auto slots = text::match_template(text::fold_hamza_seats(text::template_bare_form(templ)), text::fold_hamza_seats(word));
    if (!slots)
        return out;
    // The geminate rule names root letters that the plural writes once for two slots.
    if (rule_id == kGeminateRule) {
        for (const auto& clause : parse_bracket_conditions(json_field_str(rule, "condition"))) {
            if (clause.op != '=' || clause.negated)
                continue;
            const auto n = slot_reference(clause.key);
            const auto m = slot_reference(clause.value);
            if (!n || !m)
                continue;
            // A clause such as "[r2=r3]" copies the bound letter into the other slot, numbered
            // from zero here. If slots 0 and 1 are bound, slot 2 takes the letter of slot 1 and
            // the root is complete. When both are bound, the key's letter wins.
            if (const auto from = slots->find(*n - 1); from != slots->end())
                (*slots)[*m - 1] = from->second;
            else if (const auto back = slots->find(*m - 1); back != slots->end())
                (*slots)[*n - 1] = back->second;
        }
    }
    if (slots->empty())
        return out;

    std::vector<std::u32string> roots;
    const unsigned last = slots->rbegin()->first;
    if (contiguous(*slots)) {
        roots.push_back(letters_in_slot_order(*slots));
    } else {
        // With gaps left, the listed roots are searched for those that agree in the bound slots.
        // They are compared folded but kept in their own spelling.
        for (const auto& [root, types] : data.root_types) {
            const std::u32string folded = to_chars(text::fold_hamza_seats(root));
            // A root must reach the highest bound slot, or the index below would run past its end.
            if (folded.size() <= last)
                continue;
            bool fits = true;
            for (const auto& [slot, letter] : *slots)
                fits = fits && folded[slot] == letter;
            if (fits)
                roots.push_back(to_chars(root));
        }
    }
    if (data.pattern_index.empty())
        return out;
    const bool adds_feminine = rule_id == "PL-U06" || rule_id == kGeminateRule || rule_id == "PL-U06h";
    for (const auto& root : roots) {
        // Several roots and patterns may lead to the same singular, and repeats stay in the list.
        for (const auto& id : candidate.pattern_ids) {
            const Row* pattern = find_pattern(data, id);
            if (!pattern)
                continue;
            const std::string singular =
                text::place_hamza_seats(text::apply_root_to_template(json_field_str(*pattern, "template"), root));
            out.push_back(text::strip_diacritics(singular));
            // For these rules the singular may also be the feminine, so a second form with ة
            // follows the plain one unless it already ends that way.
            if (adds_feminine && !singular.ends_with("\u0629"))
                out.push_back(text::strip_diacritics(text::strip_final_harakat(singular) + "\u064E\u0629"));
        }
    }
    return out;
}

}
