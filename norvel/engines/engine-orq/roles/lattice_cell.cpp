/*
 * Builds the readings of one written Arabic word by looking it up whole and then again with typed
 * affixes cut off. lattice_cell drives this: whole-word readings come first, then those from the
 * verb, article, pronoun, support alif and sound-ending cuts. A cut leaves a host that goes back
 * through readings_as_written, the one place that searches the pack's entries, and the cutting
 * code then sets the segment, pronoun, person or number the cut proves. Constant tables hold the
 * affixes, and where it matters the mark required before them. No state is kept between calls, and
 * results stay in the order they were found.
 */
#include "engines/engine-orq/roles/lattice_cell.h"

#include "engines/dalilex-core/text/arabic_letters.h"

#include "engines/engine-orq/text/cutting.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

namespace calvera::orq::roles {

namespace {

using dalilex::text::kAlef;
using dalilex::text::kAlefWasla;
using dalilex::text::kTeh;
using dalilex::text::kTehMarbuta;
using dalilex::text::kNoon;

using text::LetterUnit;


// Sukun and the dagger alif (0x0670) count as vowels here. Tanwin and shadda do not:
// agrees_with_spelling leaves tanwin free and compares shadda by itself.
bool short_vowel(char32_t m) { return m == text::kFatha || m == text::kDamma || m == text::kKasra || m == text::kSukun || m == 0x0670; }
bool has_tanwin(const LetterUnit& u) { return u.marks.contains(0x064B) || u.marks.contains(0x064C) || u.marks.contains(0x064D); }
bool has_shadda(const LetterUnit& u) { return u.marks.contains(text::kShadda); }
// Folds only alif wasla. An alif that carries a hamza is another letter and stays different.
char32_t alif_as_alif(char32_t c) { return c == kAlefWasla ? kAlef : c; }

// The person, number and gender texts the readings carry, as the pack writes them.
struct Features {
    std::string_view person;  // "1", "2", "3"
    std::string_view number;  // "singular", "dual", "plural"
    std::string_view gender;  // "masculine", "feminine", or empty for none
};

// The text alone does not identify a row: تِ is listed twice. After a fatha, as in كَتَبَتِ, it is
// third person feminine; after a sukun, as in كَتَبْتِ, it is second person feminine.
struct PerfectSuffix {
    std::string_view text;
    std::optional<char32_t> before;
    Features features;
};

// The subject suffixes of the perfect with the mark the letter before each must carry.
constexpr std::array<PerfectSuffix, 14> kPerfectSuffixes{{
    {"", std::nullopt, {"3", "singular", "masculine"}},
    {"تْ", text::kFatha, {"3", "singular", "feminine"}},
    {"تِ", text::kFatha, {"3", "singular", "feminine"}},
    {"ا", text::kFatha, {"3", "dual", "masculine"}},
    {"تَا", text::kFatha, {"3", "dual", "feminine"}},
    {"وا", text::kDamma, {"3", "plural", "masculine"}},
    {"نَ", text::kSukun, {"3", "plural", "feminine"}},
    {"تَ", text::kSukun, {"2", "singular", "masculine"}},
    {"تِ", text::kSukun, {"2", "singular", "feminine"}},
    {"تُمَا", text::kSukun, {"2", "dual", ""}},
    {"تُمْ", text::kSukun, {"2", "plural", "masculine"}},
    {"تُنَّ", text::kSukun, {"2", "plural", "feminine"}},
    {"تُ", text::kSukun, {"1", "singular", ""}},
    {"نَا", text::kSukun, {"1", "plural", ""}},
}};

// number and gender are what the ending alone shows. For the imperfect they are only a key into
// kPersons; for the imperative they go onto the reading directly.
struct Ending {
    std::string_view text;
    std::optional<char32_t> before;
    std::string_view number;
    std::string_view gender;
};

// The endings of the imperfect and the imperative.
constexpr std::array<Ending, 8> kEndings{{
    {"", std::nullopt, "singular", ""},
    {"ين", text::kKasra, "singular", "feminine"},
    {"ي", text::kKasra, "singular", "feminine"},
    {"ان", text::kFatha, "dual", ""},
    {"ا", text::kFatha, "dual", ""},
    {"ون", text::kDamma, "plural", "masculine"},
    {"وا", text::kDamma, "plural", "masculine"},
    {"ن", text::kSukun, "plural", "feminine"},
}};

// One prefix can prove two persons: تَكْتُبُ is "you" (masculine) or "she", so a row holds up to
// two readings.
struct PersonRow {
    char32_t prefix;
    std::string_view ending_number;
    std::string_view ending_gender;
    std::array<std::pair<std::string_view, std::string_view>, 2> readings;  // (person, gender); an empty person ends the list
    // The number put on the reading. It differs from ending_number in the nun row, where نَكْتُبُ
    // has a singular ending but a plural subject.
    std::string_view number;
};

// Which persons a prefix letter and an ending prove together; a pair not listed proves none.
constexpr std::array<PersonRow, 11> kPersons{{
    {0x0623, "singular", "", {{{"1", ""}, {"", ""}}}, "singular"},
    {0x0646, "singular", "", {{{"1", ""}, {"", ""}}}, "plural"},
    {0x062A, "singular", "", {{{"2", "masculine"}, {"3", "feminine"}}}, "singular"},
    {0x062A, "singular", "feminine", {{{"2", "feminine"}, {"", ""}}}, "singular"},
    {0x062A, "dual", "", {{{"2", ""}, {"3", "feminine"}}}, "dual"},
    {0x062A, "plural", "masculine", {{{"2", "masculine"}, {"", ""}}}, "plural"},
    {0x062A, "plural", "feminine", {{{"2", "feminine"}, {"", ""}}}, "plural"},
    {0x064A, "singular", "", {{{"3", "masculine"}, {"", ""}}}, "singular"},
    {0x064A, "dual", "", {{{"3", "masculine"}, {"", ""}}}, "dual"},
    {0x064A, "plural", "masculine", {{{"3", "masculine"}, {"", ""}}}, "plural"},
    {0x064A, "plural", "feminine", {{{"3", "feminine"}, {"", ""}}}, "plural"},
}};

constexpr std::array<std::string_view, 13> kVerbObjectPronouns{"هُ", "هَا", "هُمَا", "هُمْ", "هُنَّ", "كَ", "كِ", "كُمَا", "كُمْ", "كُنَّ", "نِي", "نَا", "هِ"};
// Compared as exact text, so the vowel has to be typed. The forms with kasra (هِمْ beside هُمْ)
// are listed separately, and the bare ي belongs to nominals where verbs have نِي.
constexpr std::array<std::string_view, 16> kNominalPronouns{"هُ", "هِ", "هَا", "هُمَا", "هِمَا", "هُمْ", "هِمْ", "هُنَّ",
                                                           "هِنَّ", "كَ", "كِ", "كُمَا", "كُمْ", "كُنَّ", "نَا", "ي"};

struct SoundEnding {
    std::string_view text;
    char32_t before;
    std::string_view number;
};
// The one-letter endings are here as well as in kConstructEndings, because a noun also loses its
// nun before a following noun, with no pronoun attached.
constexpr std::array<SoundEnding, 6> kPlainEndings{{
    {"ان", text::kFatha, "dual"},
    {"ين", text::kKasra, "plural"},
    {"ون", text::kDamma, "plural"},
    {"ا", text::kFatha, "dual"},
    {"و", text::kDamma, "plural"},
    {"ي", text::kKasra, "plural"},
}};
constexpr std::array<SoundEnding, 3> kConstructEndings{{
    {"ا", text::kFatha, "dual"},
    {"و", text::kDamma, "plural"},
    {"ي", text::kKasra, "plural"},
}};

// The pack names the tenses by their Arabic terms' English glosses (past, present); both names stand.
bool is_perfect(const LatticeReading& r) { return r.tense == "perfect" || r.tense == "past"; }
bool is_imperfect(const LatticeReading& r) { return r.tense == "imperfect" || r.tense == "present"; }
bool is_imperative(const LatticeReading& r) { return r.tense == "imperative"; }

// Compares the whole reading, so set segment, pronoun and features before calling; readings that
// differ only in a later change would already have been merged.
void append_unique(std::vector<LatticeReading>& out, LatticeReading r)
{
    if (!contains_reading(out, r))
        out.push_back(std::move(r));
}

// Puts what the cut affix proves on a reading of its host. The pack keeps many inflected forms whole
// (كَتَبْتُ beside كَتَبَ), so a host may already state a person and number: where nothing was cut
// those stand, and a cut whose person or number contradicts them is no analysis.
bool apply_features(LatticeReading& r, bool cut, std::string_view person, std::string_view number, std::string_view gender)
{
    const bool stated = !r.person.empty() || !r.number.empty();
    // Nothing was cut, so the row only fills gaps: an entry stating "plural" but no person gets
    // the row's person and keeps its number. Gender is left as the pack gave it.
    if (stated && !cut) {
        if (r.person.empty())
            r.person = std::string(person);
        if (r.number.empty())
            r.number = std::string(number);
        return true;
    }
    // An empty field contradicts nothing. A stem stated as singular is refused under نَا, which
    // proves a plural.
    if (stated && ((!r.person.empty() && r.person != person) || (!r.number.empty() && r.number != number)))
        return false;
    // Gender is overwritten even by an empty text, so a first person form does not keep the
    // masculine of its dictionary entry.
    r.person = std::string(person);
    r.number = std::string(number);
    r.gender = std::string(gender);
    return true;
}

Segment verb_segment(std::string_view suffix, const std::optional<std::string>& pronoun, std::optional<char32_t> prefix)
{
    Segment s;
    s.kind = Segment::Kind::VerbAffixes;
    s.suffix = text::unvowelled(suffix);
    s.object_pronoun = pronoun;
    s.prefix = prefix;
    return s;
}

struct VerbHost {
    std::string text;
    std::optional<std::string> pronoun;
};

// Tries the word and its pronoun-less hosts as perfect, imperfect and imperative in turn. The
// stem's last letter may carry a mark forced by the suffix; that does no harm, since
// agrees_with_spelling leaves the last letter's vowel free, so كَتَبْ from كَتَبْتُ still agrees
// with كَتَبَ.
void verb_analyses(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word, std::vector<LatticeReading>& out)
{
    // The uncut word is always a host too, since a final ه or ك may belong to the verb itself.
    std::vector<VerbHost> hosts{{std::string(word), std::nullopt}};
    for (std::string_view p : kVerbObjectPronouns) {
        if (!word.ends_with(p))
            continue;
        std::string host(word.substr(0, word.size() - p.size()));
        // Three letters must remain, so لَهُ, which would leave one, gives no verb host.
        if (text::letter_count(host) >= 3)
            hosts.push_back({std::move(host), text::unvowelled(p)});
    }
    for (const VerbHost& host : hosts) {
        for (const PerfectSuffix& row : kPerfectSuffixes) {
            const auto stem = text::strip_suffix(host.text, row.before, row.text);
            if (!stem || text::letter_count(*stem) < 3)
                continue;
            for (LatticeReading r : readings_as_written(pack, valence, *stem)) {
                // apply_features comes last because it changes r. Only a subject suffix counts as
                // a cut, not the pronoun: for كَتَبْتُهُ the host كَتَبْتُ under the empty row
                // keeps the person its own pack entry states.
                if (r.klass != PosClass::Verb || !is_perfect(r) || !apply_features(r, !row.text.empty(), row.features.person, row.features.number, row.features.gender))
                    continue;
                r.segment = verb_segment(row.text, host.pronoun, std::nullopt);
                append_unique(out, std::move(r));
            }
        }
        const auto units = text::split_letters(host.text);
        // Zero matches no prefix, which also keeps the units.front() call below from running on an
        // empty list.
        const char32_t first = units.empty() ? 0 : units.front().letter;
        if ((first == 0x0623 || first == kTeh || first == kNoon || first == 0x064A) && !has_shadda(units.front())) {
            if (const auto rest = text::text_from_letter(host.text, 1)) {
                for (const Ending& e : kEndings) {
                    const auto stem = text::strip_suffix(*rest, e.before, e.text);
                    if (!stem || text::letter_count(*stem) < 3)
                        continue;
                    // No prefix, number and gender combination is listed twice, so at most one row
                    // matches. A prefix and ending that do not go together, such as أ with ون,
                    // find none and are skipped.
                    const PersonRow* row = nullptr;
                    for (const PersonRow& p : kPersons)
                        if (p.prefix == first && p.ending_number == e.number && p.ending_gender == e.gender)
                            row = &p;
                    if (!row)
                        continue;
                    for (const LatticeReading& base : readings_as_written(pack, valence, *stem)) {
                        if (base.klass != PosClass::Verb || !is_imperfect(base))
                            continue;
                        for (const auto& [person, gender] : row->readings) {
                            if (person.empty())
                                break;
                            LatticeReading r = base;
                            // The prefix itself is a cut, so this is true even for the empty
                            // ending. The number comes from the row, not from the ending, which
                            // makes نَكْتُبُ plural.
                            if (!apply_features(r, true, person, row->number, gender))
                                continue;
                            r.segment = verb_segment(e.text, host.pronoun, first);
                            append_unique(out, std::move(r));
                        }
                    }
                }
            }
        }
        for (const Ending& e : kEndings) {
            const auto stem = text::strip_suffix(host.text, e.before, e.text);
            if (!stem || text::letter_count(*stem) < 3)
                continue;
            for (LatticeReading r : readings_as_written(pack, valence, *stem)) {
                // An imperative is second person whatever its ending, and a stated person or
                // number must agree with that. An ending without gender is read as masculine:
                // اُكْتُبْ gives masculine singular, while اُكْتُبِي gets feminine from its ي
                // after a kasra.
                if (r.klass != PosClass::Verb || !is_imperative(r)
                    || !apply_features(r, true, "2", e.number, e.gender.empty() ? std::string_view("masculine") : e.gender))
                    continue;
                r.segment = verb_segment(e.text, host.pronoun, std::nullopt);
                append_unique(out, std::move(r));
            }
        }
    }
}

// The host with its last letter, a ta written open before a pronoun, turned back into ta marbuta.
std::optional<std::string> ta_marbuta_host(std::string_view host)
{
    const auto units = text::split_letters(host);
    // Works on مَدْرَسَتُ, left from مَدْرَسَتُهُ, and returns مَدْرَسَةُ. A host ending in
    // another letter has no such form.
    if (units.empty() || units.back().letter != kTeh)
        return std::nullopt;
    const auto head = text::drop_last_letters(host, 1);
    if (!head)
        return std::nullopt;
    // The marks after the ta stay: they follow its byte run.
    std::size_t at = head->size();
    const auto d = base::utf8::decode(host, at);
    return *head + base::utf8::encode(kTehMarbuta) + std::string(host.substr(at + d.length));
}

}

bool agrees_with_spelling(std::string_view typed, std::string_view spelling)
{
    const auto t = text::split_letters(typed);
    const auto s = text::split_letters(spelling);
    if (t.empty() || t.size() != s.size())
        return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Shadda is compared both ways and on the last letter too, since this test runs before the
        // break below.
        if (alif_as_alif(t[i].letter) != alif_as_alif(s[i].letter) || has_shadda(t[i]) != has_shadda(s[i]))
            return false;
        if (i + 1 == t.size())
            break;
        // The test runs one way: a vowel left untyped is no conflict. Bare كتب agrees with كَتَبَ,
        // but كُتِبَ does not, because its damma is missing from that spelling.
        for (char32_t m : t[i].marks)
            if (short_vowel(m) && !s[i].marks.contains(m))
                return false;
    }
    return true;
}

bool contains_reading(const std::vector<LatticeReading>& readings, const LatticeReading& reading)
{
    return std::find(readings.begin(), readings.end(), reading) != readings.end();
}

std::vector<LatticeReading> readings_as_written(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word)
{
    std::vector<LatticeReading> out;
    if (text::split_letters(word).empty())
        return out;
    // The skeleton may lead to several entries with different vowels, so it only proposes
    // candidates; the spelling check below decides.
    const auto it = pack.entries.find(text::lookup_skeleton(text::normalize_token(word)));
    if (it == pack.entries.end())
        return out;
    for (const provider::PackEntry& e : it->second) {
        // One agreeing spelling is enough, and an entry without any of the three can never be
        // found here.
        const bool agrees = (e.surface && agrees_with_spelling(word, *e.surface)) || (e.vocalized && agrees_with_spelling(word, *e.vocalized))
            || (e.stem_vocalized && agrees_with_spelling(word, *e.stem_vocalized));
        if (!agrees || !e.pos)
            continue;
        LatticeReading r = pack_reading(e, valence);
        // Only these four parts of speech are kept from the unclassified rest, as particles; other
        // unclassified entries give no reading.
        if (r.klass == PosClass::Other) {
            if (*e.pos != "adverb" && *e.pos != "preposition" && *e.pos != "conjunction" && *e.pos != "interjection")
                continue;
            r.klass = PosClass::Particle;
        }
        // Cleared before the duplicate check, so callers start from a whole word and add only the
        // cut they made themselves.
        r.segment = Segment{};
        r.pronoun.reset();
        append_unique(out, std::move(r));
    }
    return out;
}

std::vector<LatticeReading> host_readings(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view host,
                                          const Segment& segment)
{
    std::vector<LatticeReading> out;
    for (LatticeReading r : readings_as_written(pack, valence, host)) {
        if (!is_nominal(r.klass))
            continue;
        r.segment = segment;
        append_unique(out, std::move(r));
    }
    return out;
}

std::vector<LatticeReading> sound_ending_readings(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word,
                                                  bool construct)
{
    std::vector<LatticeReading> out;
    // The article is taken off first so that endings are matched on the noun alone. The segment
    // set below records only the ending, not the article.
    const auto rest = text::strip_article(word);
    const std::string base = rest ? *rest : std::string(word);
    const auto units = text::split_letters(base);
    std::vector<char32_t> letters;
    // One letter per unit, so an index into letters is also valid in units.
    for (const auto& u : units)
        letters.push_back(alif_as_alif(u.letter));
    const std::span<const SoundEnding> endings = construct ? std::span<const SoundEnding>(kConstructEndings) : std::span<const SoundEnding>(kPlainEndings);
    for (const SoundEnding& e : endings) {
        const auto ending_units = text::split_letters(e.text);
        const std::size_t n = ending_units.size();
        // Leaves at least two letters for the stem, which also keeps the units index below in
        // range.
        if (letters.size() < n + 2)
            continue;
        bool ends = true;
        for (std::size_t i = 0; i < n; ++i)
            ends = ends && letters[letters.size() - n + i] == ending_units[i].letter;
        if (!ends)
            continue;
        const auto stem = text::drop_last_letters(base, n);
        // In مُعَلِّمُونَ there are six letters and n is 2, so index 3, the second م, must carry
        // the damma. Without that typed mark the ending is not cut.
        if (!stem || !units[units.size() - n - 1].marks.contains(e.before))
            continue;
        // A tanwin or shadda on the final nun shows it belongs to the word: بُسْتَانٌ is not a
        // dual.
        if (n == 2 && (has_tanwin(units.back()) || has_shadda(units.back())))
            continue;
        for (LatticeReading r : readings_as_written(pack, valence, *stem)) {
            if (r.klass != PosClass::Noun && r.klass != PosClass::Adjective && r.klass != PosClass::ProperNoun)
                continue;
            // Dual and plural are formed on a singular, so an entry already stated as another
            // number is passed over. An unstated number is accepted.
            if (!r.number.empty() && r.number != "singular")
                continue;
            r.segment = Segment{};
            r.segment.kind = Segment::Kind::SoundEnding;
            r.segment.ending = std::string(e.text);
            r.number = std::string(e.number);
            append_unique(out, std::move(r));
        }
    }
    return out;
}

std::vector<LatticeReading> lattice_cell(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word)
{
    std::vector<LatticeReading> out = readings_as_written(pack, valence, word);
    const auto units = text::split_letters(word);
    const auto article_rest = text::strip_article(word);
    // A word with an article cannot be a verb, and under three letters no stem could pass the
    // checks in verb_analyses.
    if (!article_rest && units.size() >= 3)
        verb_analyses(pack, valence, word, out);
    if (article_rest)
        for (auto& r : host_readings(pack, valence, *article_rest, Segment{Segment::Kind::Article, {}, std::nullopt, std::nullopt, {}}))
            append_unique(out, std::move(r));
    // A noun takes either the article or an attached pronoun, never both.
    if (!article_rest) {
        const Segment noun_pronoun{Segment::Kind::NounPronoun, {}, std::nullopt, std::nullopt, {}};
        for (std::string_view p : kNominalPronouns) {
            if (!word.ends_with(p))
                continue;
            const std::string host(word.substr(0, word.size() - p.size()));
            // Two letters are enough here, unlike for verbs, so أَخِي can leave أَخِ.
            if (text::letter_count(host) < 2)
                continue;
            std::vector<LatticeReading> found = host_readings(pack, valence, host, noun_pronoun);
            // Both spellings are tried, since the ت may be the word's own, as in بَيْتُهُ, or a ta
            // marbuta written open.
            if (const auto marbuta = ta_marbuta_host(host))
                for (auto& r : host_readings(pack, valence, *marbuta, noun_pronoun))
                    found.push_back(std::move(r));
            // Covers a plural before a pronoun: مُعَلِّمُوهُمْ leaves مُعَلِّمُو, whose و after a
            // damma is cut in turn.
            for (auto& r : sound_ending_readings(pack, valence, host, true))
                found.push_back(std::move(r));
            const std::string pronoun = text::unvowelled(p);
            for (auto& r : found) {
                r.pronoun = pronoun;
                append_unique(out, std::move(r));
            }
        }
    }
    // كِتَابًا becomes كِتَابً. The tanwin may stay, because marks on the last letter are not
    // compared. The ends_with test makes sure that the bytes removed are exactly that alif.
    if (units.size() >= 3 && units.back().letter == kAlef && units.back().marks.empty() && has_tanwin(units[units.size() - 2])
        && word.ends_with("ا"))
        for (auto& r : host_readings(pack, valence, word.substr(0, word.size() - std::string_view("ا").size()),
                                     Segment{Segment::Kind::SupportAlif, {}, std::nullopt, std::nullopt, {}}))
            append_unique(out, std::move(r));
    // Runs with or without an article, since the function strips it itself.
    for (auto& r : sound_ending_readings(pack, valence, word, false))
        append_unique(out, std::move(r));
    return out;
}

}
