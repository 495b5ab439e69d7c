/*
 * Crosses a template with its prefixes and suffixes and cuts each resulting spelling into prefix,
 * stem pattern and suffix, so that pairs giving the same stem are filed once. verb_stems joins the
 * texts and adjusts the spelling where they meet, while noun_stems works out which cases, numbers
 * and states a pair can stand for and has each one inflected. Both pass their cuts to
 * file_variant, which merges them into the list being built. The two key functions condense the
 * row fields those results depend on, so a field newly read by a stem function has to enter its
 * key as well.
 */
#include "engines/engine-dalilex/engine/template_compilation_internal.h"

#include "engines/dalilex-core/derived/derived_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace calvera::dalilex::engine::template_detail {

using text::from_chars;
using text::to_chars;

namespace {

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.ends_with(end);
}

// Three nested find-or-append searches: the stem by pattern and root constraint, its context by
// prefix and suffix, then the labels in that context. The order of first meeting is kept, and a
// repeated call changes nothing. The position is taken again from insert because growing a vector
// invalidates the old iterator.
void file_variant(std::vector<Stem>& stems, const std::string& pattern, const std::string& root_constraint,
    const std::string& prefix, const std::string& suffix, const AffixLabels& labels)
{
    auto stem = std::find_if(stems.begin(), stems.end(),
        [&](const Stem& s) { return s.pattern == pattern && s.root_constraint == root_constraint; });
    if (stem == stems.end())
        stem = stems.insert(stems.end(), Stem { pattern, root_constraint, {} });
    auto context = std::find_if(stem->contexts.begin(), stem->contexts.end(),
        [&](const TemplateContext& c) { return c.prefix == prefix && c.suffix == suffix; });
    if (context == stem->contexts.end())
        context = stem->contexts.insert(stem->contexts.end(), TemplateContext { prefix, suffix, {} });
    if (std::find(context->variants.begin(), context->variants.end(), labels) == context->variants.end())
        context->variants.push_back(labels);
}

// Twelve ASCII letters that stand among the Arabic text of a template as mark codes. noun_stems
// leaves them out when it looks for base characters and cuts them off when they trail a form.
bool is_code_letter(char32_t c)
{
    switch (c) {
    case U'Q':
    case U'E':
    case U'A':
    case U'X':
    case U'W':
    case U'S':
    case U'q':
    case U'e':
    case U'a':
    case U'x':
    case U'w':
    case U's':
        return true;
    default:
        return false;
    }
}

// The marks a case ending is written with; shadda belongs to the stem.
bool is_ending_mark(char32_t c)
{
    // 0x064B to 0x0650 are the three tanween marks and the three short vowels, and 0x0652 is
    // sukun; the gap at 0x0651 is shadda.
    return is_code_letter(c) || (c >= 0x064B && c <= 0x0650) || c == 0x0652;
}

// One grammatical reading of an affix pair, waiting to be inflected. The possessor holds the
// suffix text in the possessive state and is empty otherwise.
struct NounForm {
    std::string number, case_, state, possessor;
};

}

// A missing key and a value that is not a boolean both count as false, so a number 1 or a text
// "true" does not pass.
bool is_true(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_bool() && *v->as_bool();
}

// A field of a cache key: its length first, so that no two different field lists join alike.
void key_field(std::string& key, std::string_view field)
{
    // The size is in bytes. The fields "ab" and "c" give "2:ab|1:c|", while "a" and "bc" give
    // "1:a|2:bc|".
    key += std::to_string(field.size());
    key += ':';
    key += field;
    key += '|';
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
        // Being a draft prefix depends on the tense as well as the text, and it exempts the pair
        // from both materialized rules below.
        const bool draft_prefix = engine.draft_prefixes.contains({ p, tense });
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
            // A fresh copy for each pair, since the changes below depend on the suffix and must
            // not reach the next one.
            std::string pattern(json_field_str(templ, "template"));
            // Joined to ه, a pattern ending in وا comes out ending in وه, and one ending in ى
            // comes out ending in اه. Without a suffix the pattern keeps its own final letters.
            if (group != 0 && !s.empty()) {
                // Before an object suffix the final alef of the plural's waw goes, and alef maqsura turns alef.
                if (ends_with(pattern, "وا") || ends_with(pattern, "وXا"))
                    pattern.erase(pattern.size() - std::string_view("ا").size());
                else if (ends_with(pattern, "ى"))
                    pattern.replace(pattern.size() - std::string_view("ى").size(), std::string_view("ى").size(), "ا");
                if ((tense == 11 || tense == 12) && json_field_i64(templ, "person_id") == 23
                    && ends_with(pattern, "مX")) {
                    // X is a single ASCII byte, so pop_back removes exactly that code. A pattern
                    // ending in مX joined to ه then ends in مEوه.
                    pattern.pop_back();
                    pattern += "Eو";
                }
            }
            std::string full = p + pattern + s;
            // Here the text is built anew from the bare template, so the changes made to the
            // pattern above do not count. The meeting of وا with an object suffix is settled on
            // the joined text instead.
            if (materialized && is_verb && type < 31 && json_field_str(templ, "source") == "arabize" && !draft_prefix) {
                full = p + std::string(json_field_str(templ, "template_bare")) + s;
                static const std::pair<std::string_view, std::string_view> kEndings[] = {
                    { "واه", "وه" },
                    { "واها", "وها" },
                    { "واهم", "وهم" },
                    { "واهن", "وهن" },
                    { "واك", "وك" },
                    { "واكم", "وكم" },
                    { "واكن", "وكن" },
                    { "واهما", "وهما" },
                    { "واكما", "وكما" },
                };
                // A text ending in واهم comes to end in وهم. No result ends in another entry's
                // left side, so at most one entry applies although the loop does not stop at a
                // hit.
                for (const auto& [from, to] : kEndings) {
                    if (ends_with(full, from))
                        full.replace(full.size() - from.size(), from.size(), to);
                }
                // Both erased characters are ASCII and cannot equal a byte of a multi-byte UTF-8
                // letter, so erasing byte by byte leaves the Arabic letters whole.
                if (json_field_i64(templ, "id") == 18219 && p.empty() && s == "ه")
                    std::erase_if(full, [](char c) { return c == '`' || c == '~'; });
            }
            // The cut is counted in characters because an Arabic letter takes two bytes. With a
            // prefix of 1 character, a middle of 5 and a suffix of 1, n is 7, e is 6 and c is 1,
            // so the stem is the 5 characters from position 1.
            const std::u32string f = to_chars(full);
            const std::size_t n = f.size();
            const std::size_t suffix_chars = to_chars(s).size();
            const std::size_t e = (!s.empty() && ends_with(full, s)) ? n - suffix_chars : n;
            const std::size_t c = to_chars(p).size();
            const std::string suffix_text = from_chars(f.substr(e));
            // When nothing is left between prefix and suffix the stem is empty; the test also
            // keeps the unsigned e - c from wrapping.
            const std::string stem_pattern = e <= c ? std::string() : from_chars(f.substr(c, e - c));
            file_variant(stems, stem_pattern, "", p, suffix_text, { p, s });
        }
    }
    return stems;
}

// The stems of a template with noun rules: every case, number and state its affix pairs allow.
std::vector<Stem> noun_stems(
    const Row& templ, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes)
{
    // Matched against the whole suffix byte for byte, so ك and كِ are separate entries.
    static const std::vector<std::string_view> kPossessives
        = { "ي", "ك", "ه", "نا", "كِ", "كم", "كن", "ها", "هم", "هن", "كما", "هما" };
    const std::int64_t tense = json_field_i64(templ, "tense_id");
    // Templates that also take masculine plural endings. noun_variant_key repeats this condition
    // and has to change along with it.
    const bool sound_plural = json_field_i64(templ, "person_id") == 1
        && (tense == 101 || tense == 102 || tense == 103 || tense == 107 || tense == 108);
    const std::string pattern(json_field_str(templ, "template"));

    // The base characters of the pattern, its mark codes left out.
    std::u32string bases;
    for (char32_t c : to_chars(pattern)) {
        if (!is_code_letter(c) && c != U'~' && c != U'`')
            bases += c;
    }
    // With the bases 123ء the hamza follows slot 3 and this holds; with 12اء an alef stands
    // between and it does not.
    const bool final_hamza_after_radical = bases.size() >= 2 && bases.back() == U'ء' && bases[bases.size() - 2] >= U'1'
        && bases[bases.size() - 2] <= U'5';

    std::vector<Stem> stems;
    for (const std::string& p : prefixes) {
        const std::u32string pc = to_chars(p);
        const bool definite = p.size() >= 4 && (ends_with(p, "ال") || ends_with(p, "لل"));
        const std::string state = definite ? "definite" : "indefinite";
        // One leading ف or و is stepped over before a preposition is looked for. The prefix وبال
        // leaves بال, whose ب limits the cases to the genitive, while its ending ال makes the
        // state definite. The prefix و alone leaves nothing and sets no limit.
        std::u32string rest = pc;
        if (!rest.empty() && (rest.front() == U'ف' || rest.front() == U'و'))
            rest.erase(0, 1);
        const bool preposition
            = !rest.empty() && (rest.front() == U'ب' || rest.front() == U'ك' || rest.front() == U'ل');
        const std::vector<std::string> cases
            = preposition ? std::vector<std::string> { "gen" } : std::vector<std::string> { "nom", "gen", "acc" };
        for (const std::string& s : suffixes) {
            // One suffix can stand for several forms, so the tests below do not exclude each
            // other: on a sound plural ين gives a dual and a masculine plural, and ي gives both
            // possessive and idafa forms.
            std::vector<NounForm> forms;
            const bool possessive = std::find(kPossessives.begin(), kPossessives.end(), s) != kPossessives.end();
            if (s.empty()) {
                for (const auto& c : cases)
                    forms.push_back({ "singular", c, state, "" });
            } else if (possessive && !definite) {
                for (const auto& c : cases)
                    forms.push_back({ "singular", c, "possessive", s });
                if (sound_plural) {
                    for (const auto& c : cases)
                        forms.push_back({ "masculine-plural", c, "possessive", s });
                }
            }
            if (s == "ًا" && !definite && !preposition)
                forms.push_back({ "singular", "acc", "indefinite", "" });
            // This ending is filed under the genitive, which any prefix allows, so it needs no
            // preposition test; the nominative ان does.
            if (s == "ين")
                forms.push_back({ "dual", "gen", state, "" });
            if (s == "ان" && !preposition)
                forms.push_back({ "dual", "nom", state, "" });
            if (s == "ات") {
                for (const auto& c : cases)
                    forms.push_back({ "feminine-plural", c, state, "" });
            }
            if (sound_plural) {
                if (s == "ين")
                    forms.push_back({ "masculine-plural", "gen", state, "" });
                if (s == "ون" && !preposition)
                    forms.push_back({ "masculine-plural", "nom", state, "" });
                if (!definite && s == "ي")
                    forms.push_back({ "masculine-plural", "gen", "idafa", "" });
                if (!definite && s == "و" && !preposition)
                    forms.push_back({ "masculine-plural", "nom", "idafa", "" });
            }

            for (const NounForm& form : forms) {
                // Each entry pairs the option given to the inflection with the root constraint its
                // result holds under. For an indefinite accusative singular whose hamza follows
                // slot 3, option 1 goes with "3:joining" and option 0 with "3:nonjoining". Other
                // forms get option 2 and the template's own constraint.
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
                    // Where both settings of final_switch give the same text, the second is
                    // dropped. The list starts empty for each spelling because equal texts under
                    // different constraints are separate stems.
                    std::vector<std::string> seen;
                    for (bool final_switch : { true, false }) {
                        const std::string full = derived::inflect_derived_form(
                            templ, form.number, form.case_, form.state, form.possessor, option, final_switch);
                        if (std::find(seen.begin(), seen.end(), full) != seen.end())
                            continue;
                        seen.push_back(full);
                        std::string stem_pattern;
                        std::string suffix_text;
                        // A possessor is cut off as it stands, so that its own vowel is not taken
                        // for the case ending.
                        if (!form.possessor.empty() && ends_with(full, form.possessor)) {
                            suffix_text = form.possessor;
                            stem_pattern = full.substr(0, full.size() - form.possessor.size());
                        } else {
                            // W and the alef after it leave as one unit. The walk in the other
                            // branch would stop at once on the alef, which is no ending mark, and
                            // leave both in the stem.
                            if (form.case_ == "acc" && form.state == "indefinite" && ends_with(full, "Wا")) {
                                suffix_text = "Wا";
                                stem_pattern = full.substr(0, full.size() - std::string_view("Wا").size());
                            } else {
                                std::u32string chars = to_chars(full);
                                std::size_t cut = chars.size();
                                // Only marks are walked over, so letters that the inflection added
                                // for a number stay in the stem, and the suffix may come out
                                // empty.
                                while (cut > 0 && is_ending_mark(chars[cut - 1]))
                                    --cut;
                                suffix_text = from_chars(chars.substr(cut));
                                stem_pattern = from_chars(chars.substr(0, cut));
                            }
                            // No root is known at this point, so the slot digits are passed in
                            // place of root letters.
                            suffix_text = text::apply_root_to_template(suffix_text, U"12345");
                        }
                        // The context goes by the suffix as cut, while the labels keep the pair
                        // that was asked for; the two can differ, as when s is ات and the cut
                        // suffix is just a mark.
                        file_variant(stems, stem_pattern, constraint, p, suffix_text, { p, s });
                    }
                }
            }
        }
    }
    return stems;
}

// noun_stems hands the whole row to the inflection, so the key also holds fields it does not read
// itself, such as stem_class and context.
std::string noun_variant_key(
    const Row& t, const std::vector<std::string>& prefixes, const std::vector<std::string>& suffixes)
{
    const std::int64_t tense = json_field_i64(t, "tense_id");
    const std::int64_t type = json_field_i64(t, "type_id");
    std::string key = "noun|";
    key_field(key, json_field_str(t, "template"));
    key_field(key, json_field_str(t, "stem_class"));
    key_field(key, json_field_str(t, "context"));
    key_field(key, std::to_string(json_field_i64(t, "diptote")));
    key_field(key, json_field_str(t, "root_constraint"));
    key_field(key,
        json_field_i64(t, "person_id") == 1
                && (tense == 101 || tense == 102 || tense == 103 || tense == 107 || tense == 108)
            ? "1"
            : "0");
    key_field(key,
        (type == 21 || type == 22 || type == 23 || (type == 24 && json_field_i64(t, "present_id") == 1)) ? "1" : "0");
    // Each list's length comes before its members, so moving an affix from the end of the prefixes
    // to the start of the suffixes changes the key.
    for (const auto* list : { &prefixes, &suffixes }) {
        key_field(key, std::to_string(list->size()));
        for (const std::string& a : *list)
            key_field(key, a);
    }
    return key;
}

// Fields that verb_stems puts to a single yes-or-no test are stored as the answer, so templates
// with type_id 5 and 9 can still share a key. The affix lists are not in it: equal keys mean equal
// stems only under the same lists.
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

// Gives the slots zero-based, ascending and without repeats, whatever their order in the pattern:
// digits 3, 1, 1 give 0, 2.
std::vector<unsigned> slot_order_of(std::string_view pattern)
{
    std::vector<unsigned> slots;
    // Going byte by byte is enough, since an ASCII digit never occurs inside a multi-byte
    // character.
    for (char c : text::template_bare_form(pattern)) {
        if (c >= '1' && c <= '5')
            slots.push_back(static_cast<unsigned>(c - '1'));
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

}
