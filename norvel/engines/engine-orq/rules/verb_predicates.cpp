/*
 * Answers yes/no questions about a typed verb from the morphology stored for it, using 0 for no, 1
 * for yes and 2 for undecided. pack_evidence and attested_evidence collect the entries for a
 * token, verb_form_of turns each into a VerbForm, and verb_predicate sends it to the test with the
 * given name. The tests find the conjugation slot, derive the prefix, suffix and radicals it calls
 * for, and compare the spelling they build with the skeleton of the token. An answer counts only
 * when the collected entries all give the same one.
 */
#include "engines/engine-orq/rules/verb_predicates.h"

#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace calvera::orq::rules {

using text::PredicateOutcome;

namespace {

// An absent feature reads as an empty string, so the tests treat a missing value and an empty one
// alike, mostly as undecided.
std::string feature(const VerbForm& f, const char* name)
{
    const auto it = f.features.find(name);
    return it == f.features.end() ? std::string() : it->second;
}

std::string skel(std::string_view text) { return text::lookup_skeleton(text); }
std::string letter(char32_t c) { return base::utf8::encode(c); }

// kNoSlot is 255 and is in none of the sets used here, so a membership test also rejects an
// unknown slot.
bool in(std::uint8_t slot, std::initializer_list<std::uint8_t> set) { return std::find(set.begin(), set.end(), slot) != set.end(); }

// Steps shared by the hollow and defective tests: an active verb of form I.
std::optional<std::uint8_t> form_one_active(const VerbForm& f)
{
    // A missing voice passes as active. Another voice, or a pattern that is not clearly form I,
    // gives 2 and not 0, and an empty result tells the caller to go on.
    const std::string voice = feature(f, "voice");
    if (!voice.empty() && voice != "active")
        return 2;
    if (pattern_form_match(f, "فعل", "I") != 1)
        return 2;
    return std::nullopt;
}

// Tells whether the verb ends in its last root letter, which is so when its slot takes no suffix.
// The perfect of slot 0 has the suffix "" and gives 1; slot 2 has "ا", so كتبا gives 0. A stem
// that does not show the expected suffix is undecided.
std::uint8_t radical_final(const VerbForm& f, std::string_view stem)
{
    if (!root_radicals(f))
        return 2;
    std::optional<std::uint8_t> by_form, by_pattern;
    if (f.verb_form && !f.verb_form->empty())
        by_form = known_verb_form(*f.verb_form) ? 1 : 0;
    if (f.wazn && !f.wazn->empty()) {
        const std::string w = skel(*f.wazn);
        // The size is in bytes, and ل takes two of them in UTF-8.
        by_pattern = w.size() >= 2 && w.ends_with("ل") ? 1 : 0;
    }
    // The pattern and the form name must not contradict each other. When both are present and
    // agree either will do, and with neither the comparison with 1 below fails and the answer is
    // 2.
    if (by_form && by_pattern && *by_form != *by_pattern)
        return 2;
    const auto evidence = by_pattern ? by_pattern : by_form;
    if (evidence != 1)
        return 2;
    const auto slot = conjugation_slot(f.features);
    if (slot == kNoSlot)
        return 2;
    const auto suffix = slot_suffix(f, slot);
    if (!suffix)
        return 2;
    if (suffix->empty())
        return 1;
    const std::string t = skel(stem);
    // The perfect suffix of slot 4 is "وا", but a skeleton that ends in the waw alone is accepted
    // as the same plural.
    if (t.ends_with(*suffix) || (slot == 4 && feature(f, "tense") == "perfect" && t.ends_with("و")))
        return 0;
    return 2;
}

// Tells whether an imperfect indicative still shows the nun of its ending. A known other tense or
// mood, or a slot outside the six with such an ending, is a plain 0, while a missing feature is 2.
// For slot 4, يكتبون ends in "ون" and its last letter is an unmarked nun, so the answer is 1.
std::uint8_t final_nun(const VerbForm& f, std::string_view stem)
{
    const std::string tense = feature(f, "tense"), mood = feature(f, "mood");
    if (tense.empty())
        return 2;
    if (tense != "imperfect")
        return 0;
    if (mood.empty())
        return 2;
    if (mood != "indicative")
        return 0;
    const auto slot = conjugation_slot(f.features);
    if (slot == kNoSlot)
        return 2;
    if (!in(slot, {2, 3, 4, 7, 8, 9}))
        return 0;
    const auto suffix = slot_suffix(f, slot);
    if (!suffix || !skel(stem).ends_with(*suffix))
        return 2;
    const auto cells = text::split_cells(stem);
    if (cells.empty())
        return 2;
    const auto& last = cells.back();
    // A nun with shadda does not count as the ending's own nun. The binary search needs the marks
    // of a cell to be in sorted order.
    return last.letter == 0x0646 && !std::binary_search(last.marks.begin(), last.marks.end(), text::kShadda) ? 1 : 0;
}

// Tests a hollow verb, one whose middle radical is waw or yeh, for a long vowel left in where the
// conjugation shortens it. Any other middle radical gives 0, since there is nothing to shorten.
std::uint8_t long_vowel_kept(const VerbForm& f, std::string_view stem)
{
    if (auto early = form_one_active(f))
        return *early;
    const auto r = root_radicals(f);
    if (!r)
        return 2;
    if ((*r)[1] != 0x0648 && (*r)[1] != 0x064A)
        return 0;
    const auto slot = conjugation_slot(f.features);
    if (slot == kNoSlot)
        return 2;
    const std::string t = skel(stem);
    const std::string r1 = letter((*r)[0]), r3 = letter((*r)[2]);
    const std::string tense = feature(f, "tense");
    if (tense == "perfect") {
        // Slots 0 to 4 rightly keep the long vowel in the perfect. The same قالت is therefore 0 as
        // "she said" in slot 1, but 1 in slot 6, where root قول should give قلت.
        if (slot <= 4)
            return 0;
        const auto s = slot_suffix(f, slot);
        if (!s)
            return 2;
        if (t == r1 + "ا" + r3 + *s)
            return 1;
        if (t == r1 + r3 + *s)
            return 0;
        return 2;
    }
    if (tense == "imperfect") {
        const std::string mood = feature(f, "mood");
        if (mood.empty())
            return 2;
        if (mood != "jussive")
            return 0;
        // These are the slots whose jussive has no suffix or only a nun, and so loses the long
        // vowel. The others are left undecided.
        if (!in(slot, {0, 1, 5, 6, 10, 11, 12}))
            return 2;
        const auto s = slot_suffix(f, slot);
        if (!s)
            return 2;
        // The prefix goes through the same skeleton as the stem, so that both sides of the
        // comparison are spelled alike.
        const std::string p = skel(imperfect_prefix(slot));
        if (t == p + r1 + r3 + *s)
            return 0;
        // The long vowel of the imperfect differs from verb to verb, as in يخاف, يقول and يبيع, so
        // each of the three letters is tried. In slot 0 of root قول, يقول gives 1 and يقل gives 0.
        for (const char* v : {"ا", "و", "ي"})
            if (t == p + r1 + v + r3 + *s)
                return 1;
        return 2;
    }
    return 2;
}

// Tests a defective verb, one whose third radical is waw or yeh, for that letter surviving in the
// jussive. For root رمي in slot 0, يرمي gives 1 and يرم gives 0. Other spellings are undecided.
std::uint8_t weak_letter_kept(const VerbForm& f, std::string_view stem)
{
    if (auto early = form_one_active(f))
        return *early;
    const auto r = root_radicals(f);
    if (!r)
        return 2;
    if ((*r)[2] != 0x0648 && (*r)[2] != 0x064A)
        return 0;
    const std::string tense = feature(f, "tense");
    if (tense.empty())
        return 2;
    if (tense == "perfect")
        return 0;
    if (tense != "imperfect")
        return 2;
    const std::string mood = feature(f, "mood");
    if (mood.empty())
        return 2;
    if (mood != "jussive")
        return 0;
    const auto slot = conjugation_slot(f.features);
    // Only slots without an imperfect suffix are compared, because both spellings below are built
    // without one.
    if (!in(slot, {0, 1, 6, 11, 12}))
        return 2;
    const std::string t = skel(stem);
    const std::string p = skel(imperfect_prefix(slot));
    if (t == p + letter((*r)[0]) + letter((*r)[1]) + letter((*r)[2]))
        return 1;
    if (t == p + letter((*r)[0]) + letter((*r)[1]))
        return 0;
    return 2;
}

// Tells whether the slot's suffix begins with nun or teh. The suffix must also be visible in the
// typed word; a slot without a suffix gives 0 before the word is looked at.
std::uint8_t consonant_suffix(const VerbForm& f, std::string_view stem)
{
    const auto slot = conjugation_slot(f.features);
    if (slot == kNoSlot)
        return 2;
    const auto s = slot_suffix(f, slot);
    if (!s)
        return 2;
    if (s->empty())
        return 0;
    std::string t = skel(stem);
    // Restores the alif so that a skeleton ending in waw alone still matches the suffix "وا".
    if (slot == 4 && feature(f, "tense") == "perfect" && t.ends_with("و"))
        t += "ا";
    if (!t.ends_with(*s))
        return 2;
    return s->starts_with("ن") || s->starts_with("ت") ? 1 : 0;
}

// Applies to form VIII only; a 0 or 2 from the pattern match is passed on as the answer. The
// radical comes from the root's skeleton, so a listed letter matches only in the spelling the
// skeleton uses.
std::uint8_t first_radical_in(const VerbForm& f, std::string_view letters)
{
    const auto r = root_radicals(f);
    if (!r)
        return 2;
    const auto m = pattern_form_match(f, "افتعل", "VIII");
    if (m != 1)
        return m;
    const auto l = text::scalars(letters);
    return std::find(l.begin(), l.end(), (*r)[0]) != l.end() ? 1 : 0;
}

// Tells whether the infixed teh of form VIII is written out where it should have assimilated to
// the first radical. For root صبر in the perfect, slot 0, a is اصتبر and gives 1, while c is اصطبر
// and gives 0.
std::uint8_t infix_ta_unassimilated(const VerbForm& f, std::string_view stem)
{
    const auto m = pattern_form_match(f, "افتعل", "VIII");
    if (m != 1)
        return m;
    const auto r = root_radicals(f);
    if (!r)
        return 2;
    const std::string tense = feature(f, "tense");
    std::string lead;
    // The perfect and the imperative open with an alif. The imperfect has none, as its prefix is
    // added by imperfect_form.
    if (tense == "perfect" || tense == "imperative")
        lead = "ا";
    else if (tense != "imperfect")
        return 2;
    const std::string r1 = letter((*r)[0]), r2 = letter((*r)[1]), r3 = letter((*r)[2]);
    const std::string t = skel(stem);
    const std::string a = lead + r1 + "ت" + r2 + r3;
    const auto b = imperfect_form(f, a);
    // The form without affixes is compared too, so an entry whose slot cannot be found may still
    // be decided.
    if (t == a || (b && t == skel(*b)))
        return 1;
    std::string c;
    switch ((*r)[0]) {
    // After these four the teh merges into the radical and leaves no letter of its own, as in اطلع
    // from طلع. The next two cases turn it into ط or د instead. Any other first radical is
    // undecided.
    case 0x062F: case 0x0630: case 0x0637: case 0x0638: c = lead + r1 + r2 + r3; break;
    case 0x0635: case 0x0636: c = lead + r1 + "ط" + r2 + r3; break;
    case 0x0632: c = lead + r1 + "د" + r2 + r3; break;
    default: return 2;
    }
    const auto d = imperfect_form(f, c);
    return t == c || (d && t == skel(*d)) ? 0 : 2;
}

}

VerbForm verb_form_of(const provider::PackEntry& e)
{
    // The fields are filled by position, and the first four have the same type, so the order must
    // stay that of VerbForm.
    VerbForm f{e.pos, e.root, e.wazn, e.verb_form, e.features};
    if (auto it = f.features.find("tense"); it != f.features.end()) {
        if (it->second == "past")
            it->second = "perfect";
        else if (it->second == "present")
            it->second = "imperfect";
    }
    return f;
}

// Numbers the slots 0 to 5 for the third person, 6 to 10 for the second and 11 to 12 for the
// first. Third person pairs masculine and feminine for each number, so the feminine dual is 2 + 1
// = 3. Gender is not needed for the second person dual or the first person, and a first person
// dual has no slot.
std::uint8_t conjugation_slot(const std::map<std::string, std::string>& features)
{
    auto get = [&](const char* n) {
        const auto it = features.find(n);
        return it == features.end() ? std::string() : it->second;
    };
    const std::string person = get("person"), number = get("number"), gender = get("gender");
    if (person.size() != 1 || number.empty())
        return kNoSlot;
    const bool m = gender == "masculine", f = gender == "feminine";
    if (person == "3") {
        const std::uint8_t base = number == "singular" ? 0 : number == "dual" ? 2 : number == "plural" ? 4 : kNoSlot;
        if (base == kNoSlot || (!m && !f))
            return kNoSlot;
        return static_cast<std::uint8_t>(base + (f ? 1 : 0));
    }
    if (person == "2") {
        if (number == "dual")
            return 8;
        if (!m && !f)
            return kNoSlot;
        if (number == "singular")
            return f ? 7 : 6;
        if (number == "plural")
            return f ? 10 : 9;
        return kNoSlot;
    }
    if (person == "1")
        return number == "singular" ? 11 : number == "plural" ? 12 : kNoSlot;
    return kNoSlot;
}

// Gives the suffix as bare letters without vowels, which is why slots 1, 6, 7 and 11 share "ت" in
// the perfect.
std::optional<std::string> slot_suffix(const VerbForm& form, std::uint8_t slot)
{
    const std::string tense = feature(form, "tense"), mood = feature(form, "mood");
    if (slot == kNoSlot)
        return std::nullopt;
    if (tense == "perfect") {
        switch (slot) {
        case 0: return "";
        case 2: return "ا";
        case 3: return "تا";
        case 4: return "وا";
        case 5: return "ن";
        case 8: return "تما";
        case 9: return "تم";
        case 10: return "تن";
        case 12: return "نا";
        default: return "ت";
        }
    }
    if (tense == "imperfect") {
        const bool indicative = mood == "indicative", short_mood = mood == "subjunctive" || mood == "jussive";
        if (in(slot, {2, 3, 8}) || in(slot, {4, 9}) || slot == 7) {
            // The endings of these slots change with the mood, so an unknown mood gives no suffix
            // at all. The remaining slots do not need the mood.
            if (!indicative && !short_mood)
                return std::nullopt;
            if (in(slot, {2, 3, 8}))
                return indicative ? "ان" : "ا";
            if (in(slot, {4, 9}))
                return indicative ? "ون" : "و";
            return indicative ? "ين" : "ي";
        }
        if (in(slot, {5, 10}))
            return "ن";
        return "";
    }
    if (tense == "imperative") {
        switch (slot) {
        case 6: return "";
        case 7: return "ي";
        case 8: return "ا";
        case 9: return "وا";
        case 10: return "ن";
        // Only the second person slots have an imperative.
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string imperfect_prefix(std::uint8_t slot)
{
    if (in(slot, {0, 2, 3, 4, 5}))
        return "ي";
    if (slot == 11)
        return "أ";
    if (slot == 12)
        return "ن";
    // This also catches kNoSlot, so callers must rule that out first, as those here do.
    return "ت";
}

// Adds the prefix only when the tense is imperfect; for other tenses the result is the stem plus
// the suffix. In slot 4 of the indicative, صتبر becomes يصتبرون.
std::optional<std::string> imperfect_form(const VerbForm& form, std::string_view stem)
{
    const auto slot = conjugation_slot(form.features);
    if (slot == kNoSlot)
        return std::nullopt;
    const auto suffix = slot_suffix(form, slot);
    if (!suffix)
        return std::nullopt;
    const std::string prefix = feature(form, "tense") == "imperfect" ? imperfect_prefix(slot) : std::string();
    return prefix + std::string(stem) + *suffix;
}

std::optional<std::array<char32_t, 3>> root_radicals(const VerbForm& form)
{
    if (!form.root || form.root->empty())
        return std::nullopt;
    const auto r = text::scalars(skel(*form.root));
    // Roots of four letters give nothing here, and the tests that need three radicals then answer
    // 2.
    if (r.size() != 3)
        return std::nullopt;
    return std::array<char32_t, 3>{r[0], r[1], r[2]};
}

// Uses whichever of the pattern and the form name is present and demands agreement when both are.
// Asked for افتعل and "VIII", a form with the pattern فعل and the name "VIII" gives 0 against 1,
// hence 2. The pattern argument must be written without vowels, as it is compared with a skeleton.
std::uint8_t pattern_form_match(const VerbForm& form, std::string_view pattern, std::string_view form_name)
{
    std::optional<std::uint8_t> by_pattern, by_form;
    if (form.wazn && !form.wazn->empty())
        by_pattern = skel(*form.wazn) == pattern ? 1 : 0;
    if (form.verb_form && !form.verb_form->empty())
        by_form = *form.verb_form == form_name ? 1 : 0;
    if (by_pattern && by_form)
        return *by_pattern == *by_form ? *by_pattern : 2;
    if (by_pattern)
        return *by_pattern;
    if (by_form)
        return *by_form;
    return 2;
}

bool known_verb_form(std::string_view form)
{
    // The size must follow the list: a larger one would leave empty entries, which match an empty
    // name.
    static constexpr std::array<std::string_view, 16> kForms{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII",
                                                             "Iq", "IIq", "IIIq", "IVq"};
    return std::find(kForms.begin(), kForms.end(), form) != kForms.end();
}

std::uint8_t verb_predicate(std::string_view name, std::string_view argument, const VerbForm& form, std::string_view stem)
{
    // This comes before the checks on pos because its answer for a known non-verb is 2, where the
    // other names give 0.
    if (name == "radical-final")
        return form.pos == "verb" ? radical_final(form, stem) : 2;
    if (!form.pos)
        return 2;
    if (*form.pos != "verb")
        return 0;
    if (name == "final-nun")
        return final_nun(form, stem);
    if (name == "singular-slot" || name == "singular-or-feminine-plural-slot") {
        const auto slot = conjugation_slot(form.features);
        if (slot == kNoSlot)
            return 2;
        // The first set is the slots without an imperfect suffix, so it includes 12, the first
        // person plural, and leaves out 7. The second adds 5 and 10, whose suffix is a nun.
        return name == "singular-slot" ? (in(slot, {0, 1, 6, 11, 12}) ? 1 : 0) : (in(slot, {0, 1, 5, 6, 10, 11, 12}) ? 1 : 0);
    }
    if (name == "long-vowel-kept")
        return long_vowel_kept(form, stem);
    if (name == "weak-letter-kept")
        return weak_letter_kept(form, stem);
    if (name == "consonant-suffix")
        return consonant_suffix(form, stem);
    if (name == "first-radical-in")
        return first_radical_in(form, argument);
    if (name == "infix-ta-unassimilated")
        return infix_ta_unassimilated(form, stem);
    return 2;
}

// Together with is_slot_predicate this covers the names verb_predicate answers, so a new name must
// be added in both places.
bool is_verb_predicate(std::string_view name)
{
    return name == "radical-final" || name == "final-nun" || name == "long-vowel-kept" || name == "weak-letter-kept" || name == "consonant-suffix"
        || name == "first-radical-in" || name == "infix-ta-unassimilated";
}

bool is_slot_predicate(std::string_view name) { return name == "singular-slot" || name == "singular-or-feminine-plural-slot"; }

PredicateOutcome pack_evidence(const provider::OrqPack& pack, std::string_view token, std::string_view name, std::string_view argument)
{
    // The lookup uses the normalized token, but the tests get the token as typed, since final_nun
    // has to see its marks.
    const auto forms = provider::compatible_entries(pack, text::normalize_token(token));
    if (forms.empty())
        return PredicateOutcome::unknown("no compatible pack form or reading supplies morphology");
    const std::uint8_t first = verb_predicate(name, argument, verb_form_of(*forms.front()), token);
    for (const auto* f : forms)
        if (verb_predicate(name, argument, verb_form_of(*f), token) != first)
            return PredicateOutcome::unknown("compatible pack rows disagree or lack unanimous morphology");
    if (first == 2)
        return PredicateOutcome::unknown(fmt::format("pack evidence is incomplete for `{}`", name));
    return PredicateOutcome::of(first == 1, "unanimous pack root/pattern/form and explicit segments");
}

PredicateOutcome attested_evidence(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view token, std::string_view name)
{
    // The pack's forms are used only when the switch is off. With it on, a word without attested
    // finite readings is unknown.
    if (!provider::switch_on(switches, "attested-finite"))
        return pack_evidence(pack, token, name, "");
    std::vector<provider::PackEntry> finite;
    for (auto& r : provider::attested_readings(pack, token, switches))
        if (r.attested_finite)
            finite.push_back(std::move(r));
    if (finite.empty())
        return PredicateOutcome::unknown("no attested finite reading supplies a slot");
    const std::uint8_t first = verb_predicate(name, "", verb_form_of(finite.front()), token);
    if (first == 2)
        return PredicateOutcome::unknown("attested slot features are incomplete");
    for (const auto& r : finite)
        if (verb_predicate(name, "", verb_form_of(r), token) != first)
            return PredicateOutcome::unknown("attested readings disagree or lack slot features");
    return PredicateOutcome::of(first == 1, "unanimous attested person, number and gender slot");
}

}
