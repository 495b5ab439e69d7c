/*
 * Declines nouns with the rows of an inflection table, and recognises words by generating such
 * forms and comparing them with what was typed. An entry is broken into number stems, each with an
 * ending class; class, number and state select the table rows, and each row's suffix template is
 * rendered on the stem. Finished form lists are kept in a cache inside the data set, guarded by
 * its own lock. Recognition takes off a clitic prefix, proposes lemmas from the bare spelling and
 * keeps the forms that spell the word. Listed singulars and plurals can also be found without the
 * table.
 */
#include "engines/dalilex-core/nouns/declension.h"

#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/utf8.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::nouns {

using text::from_chars;
using text::to_chars;

namespace {

// The leading space belongs to the mark: appended to صحيح it gives the same class name that
// diptote_class returns.
constexpr std::string_view kDiptoteMark = " ممنوع من الصرف";

// A text shorter than the head is compared as a whole and comes out unequal, so no length check is
// needed.
bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Counts characters, not bytes, and a vowel mark is a character too. Callers therefore strip the
// final harakat first when they mean to remove letters. Asking for more than there is gives an
// empty text.
std::string without_last_chars(std::string_view text, std::size_t n)
{
    const std::size_t count = base::utf8::scalar_count(text);
    return count < n ? std::string() : text::char_substring(text, 0, count - n);
}

bool json_true(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_bool() && v->boolean();
}

// Maps a class to its diptote counterpart. The مقصور classes all collapse into one, whatever their
// length, and a class without a counterpart, such as تاء مربوطة, passes unchanged.
std::string diptote_class(const std::string& cls)
{
    if (cls == "منقوص")
        return "منقوص ممنوع من الصرف";
    if (starts_with(cls, "مقصور"))
        return "مقصور ممنوع من الصرف";
    if (cls == "صحيح")
        return "صحيح ممنوع من الصرف";
    return cls;
}

// Works out the ending class of a listed plural from its vocalised form, bare spelling and rule
// id. Matching draft patterns speak first, then two particular rules, and the final letters of the
// bare spelling override the class last.
std::string broken_plural_class(const NounDataSet& data, const Row& entry, const std::string& f, const std::string& b,
                                const std::string& r)
{
    std::string c = "صحيح";
    std::string mark;
    const std::string root(json_field_str(entry, "root"));
    // The scan does not stop at the first match: several patterns may fit, and each can add the
    // defective class or the diptote mark, but none takes them away.
    for (const auto& pattern : data.patterns) {
        if (json_field_str(pattern, "source") != "rule-draft" || !root_fits_pattern(pattern, root))
            continue;
        // The fill gets its hamza seats before it is compared: a plural of a hamzated root is listed
        // with the seat its vowels give it (رُؤَسَاء), never with the bare root letter.
        const std::string fill =
            text::place_hamza_seats(text::apply_root_to_template(json_field_str(pattern, "template"), to_chars(root)));
        // The letters must be identical before the marks are compared, so a pattern that fits the
        // root but spells another plural has no say.
        if (text::strip_diacritics(fill) != b || !text::vocalized_forms_agree(f, fill))
            continue;
        if (json_field_str(pattern, "ending_class") == "منقوص")
            c = "منقوص";
        if (json_field_str(pattern, "takes_tanween") == "diptote")
            mark = std::string(kDiptoteMark);
    }
    // For these two rules the diptote mark can also come from the rule row itself, when its
    // case_forms text begins with "diptote".
    if (r == "PL-U06g" || r == "PL-U06h") {
        if (const auto found = data.rule_index.find(r); found != data.rule_index.end()) {
            if (starts_with(json_field_str(data.plural_rules[found->second], "case_forms"), "diptote"))
                mark = std::string(kDiptoteMark);
        }
    }
    if (b.size() >= 2) {
        if (ends_with(b, "ى")) {
            // Length is counted in letters of the bare form: قتلى has four and takes the class
            // above three letters, قرى has three and takes the three-letter one.
            c = base::utf8::scalar_count(b) >= 4 ? "مقصور فوق الثلاثي" : "مقصور ثلاثي يائي";
        } else if (ends_with(b, "ة")) {
            c = "تاء مربوطة";
        } else if (ends_with(b, "اء")) {
            // Here the diptote mark chooses between two class names and is then cleared, so that
            // it is not appended a second time.
            c = mark.empty() ? "ممدود همزته منقلبة" : "ممدود همزته للتأنيث";
            mark.clear();
        }
    }
    // A diptote مقصور has a single class, so the distinction by length is dropped before the mark
    // is added.
    if (!mark.empty() && starts_with(c, "مقصور"))
        c = "مقصور";
    return c + mark;
}

// The canonical spelling in which forms leave the declension: marks in their normal order, and
// long vowels without the marks they do not carry.
std::string normalize_vocalized_form(std::string_view form)
{
    return text::normalize_arabic_marks(text::tidy_vocalized_form(form));
}

// Produces the forms as the table spells them; noun_case_forms normalises them afterwards. Rows
// are taken in stem order and then table order, which decides which of two equal forms survives.
std::vector<CaseForm> build_case_forms(const NounDataSet& data, const Row& entry, std::string_view state,
                                       std::string_view suffix)
{
    std::vector<CaseForm> out;
    // An indeclinable noun has one caseless form, given only for the plain indefinite request; any
    // other state or a suffix gives an empty list.
    if (noun_declension(data, entry) == "indeclinable") {
        if (state == "indef" && suffix.empty())
            out.push_back({noun_vocalized_singular(entry), "singular", "", std::nullopt, false});
        return out;
    }
    const bool diptote = noun_declension(data, entry) == "diptote";
    const std::string root(json_field_str(entry, "root"));
    // Holds spelling, number and case together. The first stem to produce a combination wins, and
    // its rule id and candidate flag are the ones reported.
    std::set<std::tuple<std::string, std::string, std::optional<std::string>>> seen;
    const auto emit = [&](std::string form, const std::string& number, const NumberStem& stem,
                          std::optional<std::string> case_) {
        if (!seen.insert({form, number, case_}).second)
            return;
        out.push_back({std::move(form), number, stem.rule_id, std::move(case_), stem.candidate});
    };
    for (const auto& stem : number_stems(data, entry)) {
        // The number used to search the table and the number reported can differ: a broken plural
        // takes the endings of a singular but is reported as plural. A dual keeps its own name for
        // both.
        std::string lookup = stem.kind;
        std::string output = stem.kind;
        bool singular_like = false;
        if (stem.kind == "singular") {
            singular_like = true;
        } else if (stem.kind == "broken") {
            lookup = "singular";
            output = "plural";
            singular_like = true;
        } else if (stem.kind == "sound_masc" || stem.kind == "lexical_sound_masc") {
            lookup = "sound_masc";
            output = "plural";
        } else if (stem.kind == "sound_fem") {
            output = "plural";
        }
        std::string cls = stem.ending_class;
        // Only the singular is changed here, since a broken plural's class already carries its own
        // diptote mark.
        if (stem.kind == "singular" && diptote)
            cls = diptote_class(cls);
        const std::string bare = text::strip_diacritics(stem.stem);
        std::string stem_base = text::strip_final_harakat(stem.stem);
        // In these classes the template supplies the ending, so the stem loses its last letter and
        // then the vowel before it: مَدْرَسَة becomes مَدْرَس. A defective stem is cut only when
        // it is written with its final ي; one written with tanween instead has nothing to lose.
        if (starts_with(cls, "تاء") || starts_with(cls, "مقصور") || starts_with(cls, "ممدود") ||
            (starts_with(cls, "منقوص") && ends_with(bare, "ي")))
            stem_base = text::strip_final_harakat(without_last_chars(stem_base, 1));
        const std::vector<std::size_t>* rows = nullptr;
        const auto lookup_rows = [&](const std::string& c, const std::string& n) -> const std::vector<std::size_t>* {
            const auto found = data.inflection_index.find({c, n, std::string(state)});
            return found == data.inflection_index.end() ? nullptr : &found->second;
        };
        rows = lookup_rows(cls, lookup);
        // A sound masculine plural of a مقصور noun falls back to the rows of the class above three
        // letters when its own class has none.
        if (!rows && lookup == "sound_masc" && starts_with(cls, "مقصور"))
            rows = lookup_rows("مقصور فوق الثلاثي", "sound_masc");
        // Without table rows a singular or broken plural still yields its stem, reported without a
        // case. Nothing is given when a suffix was asked for or when the stem already carries
        // tanween, and a dual or sound plural yields nothing at all.
        if (!rows) {
            const auto s = to_chars(stem.stem);
            const bool tanween = std::any_of(s.begin(), s.end(), [](char32_t c) { return c >= 0x064B && c <= 0x064D; });
            if (singular_like && state != "suffixed" && !tanween)
                emit(text::strip_final_harakat(stem.stem), output, stem, std::nullopt);
            continue;
        }
        for (std::size_t index : *rows) {
            const Row& row = data.inflection[index];
            std::string templ(json_field_str(row, "suffix_template"));
            std::vector<std::string> forms;
            // The تاء مربوطة class has no diptote name, so its ordinary rows are used and their
            // vowels are changed to the diptote ones here.
            if (stem.kind == "singular" && diptote && cls == "تاء مربوطة" && state == "indef") {
                templ = text::diptote_vowels(templ);
                forms.push_back(render_rule_form(templ, stem_base, root));
            } else if (state == "suffixed") {
                const std::string_view id = json_field_str(row, "infl_id");
                // Rows with ".suf1." in their id serve the first-person ي and the remaining rows
                // serve every other suffix, so a request takes rows of one kind only.
                const bool first_person = id.find(".suf1.") != std::string_view::npos;
                if (first_person != (suffix == "ي"))
                    continue;
                if (suffix == "ي") {
                    forms.push_back(render_rule_form(templ, stem_base, root));
                } else {
                    // The last ه of the template marks where its sample pronoun begins. The search
                    // runs before the stem is filled in, so a ه in the noun itself cannot be
                    // mistaken for it. The part before it is rendered and the requested suffix
                    // takes the pronoun's place.
                    const std::size_t heh = templ.rfind("ه");
                    if (heh == std::string::npos)
                        continue;
                    const std::string before = render_rule_form(templ.substr(0, heh), stem_base, root);
                    // The hamza is seated once the case vowel is in place, because its seat
                    // depends on the vowels around it.
                    forms.push_back(text::place_hamza_seats(before) + std::string(suffix));
                }
            } else {
                // The article is taken off the template because analyze_noun_by_table adds it with
                // the clitic prefix; leaving it would write it twice.
                if (state == "def" && starts_with(templ, "ال"))
                    templ = templ.substr(std::string_view("ال").size());
                forms.push_back(render_rule_form(templ, stem_base, root));
            }
            std::string case_(json_field_str(row, "case"));
            for (const auto& f : forms) {
                emit(f, output, stem, case_);
                // The accusative tanween is written both before and after its alef, so كتابًا also
                // yields كتاباً with the same case.
                if (ends_with(f, "ًا"))
                    emit(f.substr(0, f.size() - std::string_view("ًا").size()) + "اً", output, stem, case_);
            }
        }
    }
    return out;
}

std::string entry_key_text(const Row& entry)
{
    static constexpr std::string_view kMembers[] = {
        "lemma_vocalized", "root", "pattern_id", "plurals", "type_ids", "gender", "source", "plural_rule_ids",
        "_draft_plurals", "_lexicon_evidence", "_rule_plurals", "_lemma_diptote", "_feminine_mamdud",
    };
    std::string key;
    for (std::size_t i = 0; i < std::size(kMembers); ++i) {
        // The zero character keeps neighbouring members apart; without it "ab" followed by "c"
        // would give the same key as "a" followed by "bc".
        if (i)
            key.push_back('\0');
        const json::Value* v = entry.get(kMembers[i]);
        if (v && v->is_string())
            key += v->str();
        else if (v && v->is_bool())
            key += v->boolean() ? "true" : "false";
    }
    return key;
}

}

// The first source that speaks wins: the lemma flag, the entry's own _declension, a diptote type
// id, then the pattern's tanween member. With none of them the noun is a triptote. Text from the
// entry or the pattern is returned as it stands.
std::string noun_declension(const NounDataSet& data, const Row& entry)
{
    if (json_true(entry, "_lemma_diptote"))
        return "diptote";
    if (const auto d = json_field_str(entry, "_declension"); !d.empty())
        return std::string(d);
    for (const auto& piece : split_list(json_field_str(entry, "type_ids"))) {
        if (piece.size() >= 13 && starts_with(piece, "DECL.DIPTOTE."))
            return "diptote";
    }
    if (const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id"))) {
        if (const auto t = json_field_str(*pattern, "takes_tanween"); !t.empty())
            return std::string(t);
    }
    return "triptote";
}

// The _vocalized member takes precedence over the lemma; stems, plural rules and word lookup all
// start from this spelling.
std::string noun_vocalized_singular(const Row& entry)
{
    if (const auto v = json_field_str(entry, "_vocalized"); !v.empty())
        return std::string(v);
    return std::string(json_field_str(entry, "lemma_vocalized"));
}

// Tells a lemma written with its article from one that merely begins with the same letters. At
// least two letters must follow ال, and a root beginning with ل rules the article out: in التقاء,
// from لقي, the lam belongs to the word. An empty root cannot rule it out.
bool lemma_has_article(const Row& entry)
{
    std::string bare(json_field_str(entry, "lemma_bare"));
    if (bare.empty())
        bare = text::strip_diacritics(json_field_str(entry, "lemma_vocalized"));
    if (!starts_with(bare, "ال") || base::utf8::scalar_count(bare) < 4)
        return false;
    const std::string root = text::strip_diacritics(json_field_str(entry, "root"));
    return root.size() < 2 || !starts_with(root, "ل");
}

std::vector<PluralCandidate> noun_plural_candidates(const NounDataSet&, const Row& entry)
{
    std::vector<PluralCandidate> out;
    const auto plurals = split_list(json_field_str(entry, "plurals"));
    const auto rules = split_list(json_field_str(entry, "plural_rule_ids"));
    // Plurals and rule ids are paired by position, and an empty piece still uses up its place:
    // "a||b" with "r1||r3" pairs b with r3. A rule list that is too short leaves the id empty.
    for (std::size_t i = 0; i < plurals.size(); ++i) {
        if (plurals[i].empty())
            continue;
        out.push_back({plurals[i], i < rules.size() ? rules[i] : std::string(), false, false});
    }
    return out;
}

// Proposes plurals from the rules that apply to the entry's pattern. They are flagged as
// unconfirmed and are not part of noun_plural_candidates, so number_stems does not decline them.
std::vector<PluralCandidate> rule_plural_candidates(const NounDataSet& data, const Row& entry)
{
    std::vector<PluralCandidate> out;
    const auto listed = noun_plural_candidates(data, entry);
    // Starts with the bare spellings of the listed plurals, so a rule form with the same letters
    // is dropped even if its vowels differ. Among the rules, the first to give a spelling keeps
    // it.
    std::set<std::string> seen;
    for (const auto& c : listed)
        seen.insert(text::strip_diacritics(c.form));
    const auto found = data.rules_by_applies_to.find(std::string(json_field_str(entry, "pattern_id")));
    if (found == data.rules_by_applies_to.end())
        return out;
    const std::string root(json_field_str(entry, "root"));
    const std::string singular = noun_vocalized_singular(entry);
    for (std::size_t index : found->second) {
        const Row& rule = data.plural_rules[index];
        const std::string form = render_rule_form(json_field_str(rule, "plural_template"), singular, root);
        if (form.empty() || !seen.insert(text::strip_diacritics(form)).second)
            continue;
        out.push_back({normalize_vocalized_form(form), std::string(json_field_str(rule, "rule_id")), true, true});
    }
    return out;
}

// Lists the stems to decline: the singular, the listed plurals, the dual and then the regular
// plurals built on the singular. The order matters because build_case_forms keeps the first of two
// equal forms, so a listed plural goes ahead of the same form derived by rule.
std::vector<NumberStem> number_stems(const NounDataSet& data, const Row& entry)
{
    std::vector<NumberStem> stems;
    const std::string v = noun_vocalized_singular(entry);
    const std::string e = weak_ending_class(data, entry);
    const std::string lemma(json_field_str(entry, "lemma_bare"));
    stems.push_back({v, e, "singular", false, ""});
    const auto candidates = noun_plural_candidates(data, entry);
    // Recognises the lemma's own sound masculine plural: for معلم these are معلمون and معلمين, and
    // معلمو and معلمي, which have lost their nun.
    const auto is_sound_of_singular = [&](const std::string& b) {
        return b == lemma + "ون" || b == lemma + "ين" || b == lemma + "و" || b == lemma + "ي";
    };
    for (const auto& c : candidates) {
        const std::string b = text::strip_diacritics(c.form);
        // Has to be tested before the shorter "PL-SM", which these ids also begin with. The ending
        // and the vowel before it are removed, so سِنُون leaves the stem سِن for the table's
        // endings.
        if (starts_with(c.rule_id, "PL-SM-L") && ends_with(b, "ون")) {
            stems.push_back({text::strip_final_harakat(without_last_chars(text::strip_final_harakat(c.form), 2)), "صحيح",
                             "lexical_sound_masc", c.candidate, c.rule_id});
            continue;
        }
        // A regular masculine plural gets no stem of its own here; the loop further down adds a
        // single one built on the singular.
        if (starts_with(c.rule_id, "PL-SM") || is_sound_of_singular(b))
            continue;
        if (ends_with(b, "ات")) {
            // Cutting the two letters of ات leaves the vowel before them, so مُعَلِّمَات gives
            // مُعَلِّمَ; build_case_forms removes that vowel when it forms its stem base.
            stems.push_back({without_last_chars(text::strip_final_harakat(c.form), 2), "صحيح", "sound_fem", c.candidate,
                             c.rule_id});
            continue;
        }
        stems.push_back({c.form, broken_plural_class(data, entry, c.form, b, c.rule_id), "broken", c.candidate, c.rule_id});
    }
    // An entry that is itself a plural gets no dual.
    if (!json_true(entry, "_is_plural"))
        stems.push_back({v, e, "dual", true, ""});
    for (const auto& c : candidates) {
        if (c.requires_lexical_confirmation)
            continue;
        const std::string b = text::strip_diacritics(c.form);
        if ((starts_with(c.rule_id, "PL-SM") && !starts_with(c.rule_id, "PL-SM-L")) || is_sound_of_singular(b)) {
            stems.push_back({v, e, "sound_masc", true, ""});
            // One stem is enough, since it is built on the singular whichever listed plural called
            // for it.
            break;
        }
    }
    // A noun in تاء مربوطة is given a regular feminine plural even when none is listed, flagged as
    // a candidate.
    if (e == "تاء مربوطة")
        stems.push_back({v, e, "sound_fem", true, ""});
    return stems;
}

// Returns the declined forms from the cache or builds and stores them. The caller gets its own
// copy, so changing the result does not touch the cache.
std::vector<CaseForm> noun_case_forms(const NounDataSet& data, const Row& entry, std::string_view state,
                                      std::string_view suffix)
{
    std::string key = entry_key_text(entry);
    key.push_back('\0');
    key += json_field_str(entry, "_declension");
    key.push_back('\0');
    key += state;
    key.push_back('\0');
    key += suffix;
    {
        // The lock is held only for the lookup, not while the forms are built. Two threads may
        // therefore build the same list at once; the later one simply stores it again.
        std::lock_guard lock(data.case_forms_lock);
        if (const auto found = data.case_forms_cache.find(key); found != data.case_forms_cache.end())
            return found->second;
    }
    std::vector<CaseForm> forms;
    // A lemma that already carries its article is declined with the definite rows, but offered
    // only for the plain indefinite request. A definite state or a suffix gives no forms, so a
    // second article is never put before it.
    if (lemma_has_article(entry)) {
        if (state == "indef" && suffix.empty())
            forms = build_case_forms(data, entry, "def", "");
    } else {
        forms = build_case_forms(data, entry, state, suffix);
    }
    std::set<std::string> keep;
    // For arabize entries the listed lemma and plurals keep their spelling exactly; only their
    // other forms are normalised.
    if (json_field_str(entry, "source") == "arabize") {
        keep.insert(std::string(json_field_str(entry, "lemma_vocalized")));
        for (auto& p : split_list(json_field_str(entry, "plurals")))
            keep.insert(std::move(p));
    }
    for (auto& f : forms) {
        if (!keep.count(f.form))
            f.form = normalize_vocalized_form(f.form);
    }
    std::lock_guard lock(data.case_forms_lock);
    data.case_forms_cache[key] = forms;
    return forms;
}

// Finds the entries whose listed plurals spell the word. The index works on letters alone, so the
// marks are compared afterwards, and each entry position found is reported at most once.
std::vector<PluralParent> plural_singulars(const NounDataSet& data, std::string_view word)
{
    std::vector<PluralParent> out;
    const std::string typed = text::normalize_input_word(word);
    const std::string bare = text::strip_diacritics(typed);
    const auto found = data.plural_index.find(bare);
    if (found == data.plural_index.end())
        return out;
    for (std::size_t index : found->second) {
        // The index names only the entry, so its list is split again to find which plural was
        // meant.
        for (const auto& plural : split_list(json_field_str(data.entries[index], "plurals"))) {
            // A typed case ending is no mark of the listed plural, which is written without one.
            const std::string listed = text::normalize_arabic_marks(plural);
            if (text::strip_diacritics(plural) == bare &&
                (text::vocalized_forms_agree(typed, listed) ||
                 text::vocalized_forms_agree(text::strip_final_harakat(typed), listed))) {
                out.push_back({index, plural});
                break;
            }
        }
    }
    return out;
}

// Reads the word as a listed singular or plural behind each clitic prefix that fits. Readings from
// all prefixes are collected, since a first letter can be a clitic in one reading and part of the
// noun in another.
std::vector<NounReading> noun_readings(const NounDataSet& data, std::string_view word)
{
    std::vector<NounReading> out;
    const std::string typed = text::normalize_input_word(word);
    const std::string bare = text::strip_diacritics(typed);
    const auto typed_clusters = text::letter_clusters(typed);
    for (const auto& prefix : data.clitic_prefixes) {
        // A word that consists of the prefix alone is skipped, as nothing would be left for the
        // noun.
        if (!starts_with(bare, prefix.text) || bare.size() == prefix.text.size())
            continue;
        const std::string stem_bare = bare.substr(prefix.text.size());
        // The typed stem: the clusters after as many letters as the prefix has.
        const std::size_t skip = base::utf8::scalar_count(prefix.text);
        // The bare word can be cut by bytes, but the typed one has marks between its letters, so
        // its stem is rebuilt letter by letter. Behind ال two lettered clusters are passed over,
        // and the rest keeps its marks.
        std::string typed_stem;
        std::size_t letters = 0;
        for (const auto& c : typed_clusters) {
            if (c.base == 0)
                continue;
            if (letters++ < skip)
                continue;
            text::append_char(typed_stem, c.base);
            typed_stem += c.marks;
        }
        if (const auto found = data.lemma_bare_index.find(stem_bare); found != data.lemma_bare_index.end()) {
            for (std::size_t index : found->second) {
                const std::string vocalized = noun_vocalized_singular(data.entries[index]);
                // The second comparison lets a typed case vowel through: كِتابُ still finds the
                // listed كِتاب.
                if (text::vocalized_forms_agree(typed_stem, vocalized) ||
                    text::vocalized_forms_agree(text::strip_final_harakat(typed_stem), vocalized))
                    out.push_back({index, prefix.text, "singular", vocalized});
            }
        }
        for (const auto& parent : plural_singulars(data, typed_stem))
            out.push_back({parent.entry, prefix.text, "plural", parent.plural});
    }
    return out;
}

bool is_known_noun(const NounDataSet& data, std::string_view word) { return !noun_readings(data, word).empty(); }

namespace {

// The letters that take the article's lam into themselves, written with shadda after it.
bool is_sun_letter(char32_t c) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(c) != std::u32string_view::npos; }

}

// Recognises declined forms by proposing lemmas, declining each one and comparing the results with
// the word. Forms are requested without a pronoun suffix, so a word with one attached is not
// resolved here.
std::vector<TableReading> analyze_noun_by_table(const NounDataSet& data, std::string_view word)
{
    std::vector<TableReading> out;
    const std::string typed = text::normalize_input_word(word);
    const std::string bare = text::strip_diacritics(typed);
    if (bare.empty())
        return out;
    for (const auto& prefix : data.clitic_prefixes) {
        if (!starts_with(bare, prefix.text) || bare.size() == prefix.text.size())
            continue;
        // The lemmas the rest may be a declined form of: the rest itself, or the rest without an
        // ending written in letters, with the ta marbuta, alef maqsura or hamza the ending replaced.
        // Over-generating is safe: only a declined form that spells the word is kept.
        const std::string rest = bare.substr(prefix.text.size());
        static constexpr std::string_view kEndings[] = {"ا", "ان", "ين", "ون", "ات", "تان", "تين", "يان", "يين",
                                                        "يات", "ي", "يا", "وان", "وين", "وات", "ءان", "ءين"};
        static constexpr std::string_view kRestored[] = {"", "ة", "ى", "اء", "ء"};
        // Different endings can lead back to the same lemma, so positions are kept once and in the
        // order found.
        std::vector<std::size_t> indexes;
        const auto add_stem = [&](const std::string& stem) {
            const auto found = data.lemma_bare_index.find(stem);
            if (found == data.lemma_bare_index.end())
                return;
            for (std::size_t i : found->second) {
                if (std::find(indexes.begin(), indexes.end(), i) == indexes.end())
                    indexes.push_back(i);
            }
        };
        add_stem(rest);
        for (std::string_view ending : kEndings) {
            // Something must remain before the ending. For مدرستان the ending تان leaves مدرس, and
            // restoring ة gives the lemma مدرسة.
            if (rest.size() <= ending.size() || !ends_with(rest, ending))
                continue;
            const std::string base = rest.substr(0, rest.size() - ending.size());
            for (std::string_view restored : kRestored)
                add_stem(base + std::string(restored));
        }
        const char* state = prefix.has_article ? "def" : "indef";
        for (std::size_t index : indexes) {
            for (const auto& form : noun_case_forms(data, data.entries[index], state, "")) {
                std::string candidate = prefix.vocalized;
                const auto clusters = text::letter_clusters(form.form);
                // Two bytes are one Arabic character in UTF-8, so the cut below takes off the last
                // character of the vocalised prefix, for instance the sukun of الْ. A prefix with
                // an article must therefore not have an empty vocalised text.
                if (prefix.has_article && !clusters.empty() && is_sun_letter(clusters.front().base)) {
                    // The article's lam goes silent before a sun letter, which doubles instead.
                    candidate = attach_prefix_doubled(candidate.substr(0, candidate.size() - 2), form.form);
                } else {
                    candidate += form.form;
                }
                // The letters must be identical and the typed marks must agree as well; this is
                // what discards the wrongly proposed lemmas.
                if (text::strip_diacritics(candidate) != bare || !text::vocalized_forms_agree(typed, candidate))
                    continue;
                // A form built from a candidate stem, such as a dual, is reported but not
                // confirmed.
                out.push_back({index, prefix.text, state, form, !form.candidate});
            }
        }
    }
    return out;
}

// Answers true only for a confirmed reading, so a word that can be read solely as a dual or as a
// regular plural derived from the singular does not count. The lookup of one basic table key
// guards against running without the inflection rows.
bool is_known_inflected_noun(const NounDataSet& data, std::string_view word)
{
    if (data.arabize_only || !data.inflection_index.count({"صحيح", "singular", "indef"}))
        return false;
    const auto readings = analyze_noun_by_table(data, word);
    return std::any_of(readings.begin(), readings.end(), [](const TableReading& r) { return r.confirmed; });
}

}
