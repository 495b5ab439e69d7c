/*
 * Answers the calls a rule makes about the words of one sentence, each with a truth value and a
 * reason, where Unknown means the evidence does not settle the matter. `call` first runs `staged`,
 * which lets its refusal stages speak before the direct answers. A refusal marks itself as early
 * and is returned untouched, while an ordinary Unknown may still be settled by a fallback chosen
 * by call name and switch. Evidence comes from the token's readings, its typed marks, the closed
 * lists and the pack. Answers that depend on a word and not on the focus are kept per token index
 * when the context holds a readings store. `action` works apart from this path and tests a
 * requirement against the pack value.
 */
#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/endings.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/rules/selection.h"
#include "engines/engine-orq/rules/numerals.h"
#include "engines/engine-orq/rules/tanwin.h"
#include "engines/engine-orq/rules/verb_predicates.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace calvera::orq::rules {

using roles::LatticeReading;
using roles::RoleToken;

namespace {

// The word a call is about (its first argument when that is a word selector, else the focus) and
// the literal values after it.
struct Target {
    // Signed, so that a selector reaching back past the first word gives a negative index that
    // `inside` can reject, where an unsigned one would wrap round.
    std::ptrdiff_t index = 0;
    // Must be true before `index` is used to fetch a token; a call may name a word before or after
    // the sentence.
    bool inside = false;
    // Views into the call's arguments, which outlive the target.
    std::optional<std::string_view> value1;
    std::optional<std::string_view> value2;
    // Position in the arguments where literal values begin: 1 when a word selector takes the first
    // place, otherwise 0.
    std::size_t first_value = 0;
};

// With the focus at 4 and the arguments (selector -1, "case", "genitive"), the index becomes 3,
// `first_value` becomes 1, and the two values are "case" and "genitive". With no leading selector
// the index stays 4 and the values are read from argument 0. Missing values stay empty optionals,
// so callers can tell them from typed ones.
Target target_of(const SentenceContext& ctx, const RuleCall& c)
{
    Target t;
    t.index = static_cast<std::ptrdiff_t>(ctx.focus);
    if (!c.args.empty())
        if (auto off = word_offset(c.args[0])) {
            t.index += *off;
            t.first_value = 1;
        }
    t.inside = t.index >= 0 && t.index < static_cast<std::ptrdiff_t>(ctx.analysis.tokens.size());
    if (t.first_value < c.args.size())
        t.value1 = arg_view(c.args[t.first_value]);
    if (t.first_value + 1 < c.args.size())
        t.value2 = arg_view(c.args[t.first_value + 1]);
    return t;
}

// There is no range check here: a negative index would turn into a huge unsigned one. Callers test
// `Target::inside` or compare the index with the sentence length first.
const RoleToken& token(const SentenceContext& ctx, std::ptrdiff_t i) { return ctx.analysis.tokens[static_cast<std::size_t>(i)]; }

// The parts of speech that the noun superclass covers and that can bear a case mark. An empty part
// of speech is not among them, so a reading without one breaks any test that wants every reading
// to be nominal.
bool nominal_pos(std::string_view pos)
{
    return pos == "noun" || pos == "numeral" || pos == "pronoun" || pos == "relative" || pos == "adjective" || pos == "proper-noun"
        || pos == "demonstrative";
}

// A feature name not handled here gives the empty string, the same as a reading with nothing
// recorded. `unanimous_feature_value` takes empty as "no value", so a rule that asks for an
// unhandled feature ends in Unknown and not in a false mismatch.
std::string field_of(const LatticeReading& r, std::string_view feature)
{
    if (feature == "pos")
        return r.pos;
    if (feature == "lemma")
        return r.lemma;
    if (feature == "declension")
        return r.declension;
    if (feature == "case")
        return r.case_;
    if (feature == "state")
        return r.state;
    if (feature == "number")
        return r.number;
    if (feature == "gender")
        return r.gender;
    if (feature == "person")
        return r.person;
    if (feature == "tense")
        return r.tense;
    if (feature == "mood")
        return r.mood;
    if (feature == "voice")
        return r.voice;
    return {};
}

// The letter of the first cell: marks before any letter and tatweels belong to no cell.
bool first_letter_in(std::string_view text, std::initializer_list<char32_t> letters)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (d.scalar == text::kTatweel || text::is_mark(d.scalar))
            continue;
        // The first real letter decides, whatever follows it. The typed letter is folded but the
        // list is not, so callers must pass letters in their folded form.
        return std::find(letters.begin(), letters.end(), text::fold_letter(d.scalar)) != letters.end();
    }
    return false;
}

// The folded letters of the word's mark clusters, as `mark_clusters` would give them, for the many
// closed-list words compared by their letters alone.
std::u32string cluster_letters(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (d.scalar != text::kTatweel && !text::is_mark(d.scalar))
            out.push_back(text::fold_letter(d.scalar));
    }
    return out;
}

// Segments the writer typed explicitly. The sentence's tokens come from the lattice, whose proclitic
// split is the engine's own reading, not the writer's: no token carries explicit segments yet.
bool has_explicit_segments(const RoleToken&) { return false; }

constexpr std::string_view kA29 = "A29 proclitic-unproven: typed vowel or independent article/segmentation evidence is missing";
constexpr std::string_view kA27 = "A27 non-short-case-ending: fixed or letter/estimated case needs independent analysis";

// Reads a bound as decimal digits with one optional plus sign: "10" and "+10" both give 10. An
// absent value, "", "+", "-3" and "3a" give nothing, which `numeral-range` reports as Unknown.
std::optional<std::uint64_t> plain_bound(const std::optional<std::string_view>& s)
{
    if (!s)
        return std::nullopt;
    std::string_view v = *s;
    if (v.starts_with('+'))
        v.remove_prefix(1);
    if (v.empty())
        return std::nullopt;
    std::uint64_t out = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication, because unsigned overflow would wrap silently to a
        // small bound. With `out` at 1844674407370955161, a next digit of 5 still fits and gives
        // the largest 64-bit value, while a 6 lowers the limit by one and is refused.
        if (out > (UINT64_MAX - d) / 10)
            return std::nullopt;
        out = out * 10 + d;
    }
    return out;
}

// True when the first n cells are nothing but an optional waw or fa followed by an optional ba,
// kaf or lam, in that order. Waw then lam with n = 2 passes; lam then waw stops after one cell and
// fails. No n above 2 can pass. The caller must keep n within the number of cells.
bool proclitic_sequence(const std::vector<text::LetterCell>& cells, std::size_t n)
{
    std::size_t i = 0;
    if (i < n && (cells[i].letter == 0x0648 || cells[i].letter == 0x0641))
        ++i;
    if (i < n && (cells[i].letter == 0x0628 || cells[i].letter == 0x0643 || cells[i].letter == 0x0644))
        ++i;
    return i == n && n > 0;
}

// Accepts an optional waw or fa followed by exactly one of ba, seen, kaf or lam. Seen counts here
// although `proclitic_sequence` does not take it.
bool bare_proclitic_value(std::string_view value)
{
    const auto cells = text::split_cells(value);
    std::size_t i = 0;
    if (i < cells.size() && (cells[i].letter == 0x0648 || cells[i].letter == 0x0641))
        ++i;
    // Exactly one cell must remain. This also turns away an empty value (1 against 0) and a lone
    // waw or fa (2 against 1), so the access to `cells[i]` below stays in range.
    if (i + 1 != cells.size())
        return false;
    const char32_t l = cells[i].letter;
    return l == 0x0628 || l == 0x0633 || l == 0x0643 || l == 0x0644;
}

// The typed text after its first n letters, with the marks and tatweel that belong to them.
std::string after_letters(std::string_view text, std::size_t n)
{
    std::size_t seen = 0;
    std::size_t i = 0;
    for (; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const bool letter = !text::is_mark(d.scalar) && d.scalar != text::kTatweel;
        // The loop stops at letter n + 1 and not right after letter n, so the marks that follow
        // letter n are dropped along with it. A text of n letters or fewer runs to its end, where
        // `substr` gives an empty string.
        if (letter) {
            if (seen == n)
                break;
            ++seen;
        }
        i += d.length;
    }
    return std::string(text.substr(i));
}

// Any name other than the first two falls through to the ending comparison, so callers must pass
// one of the three word predicates.
text::MatchMode mode_of(std::string_view name)
{
    return name == "word-is" ? text::MatchMode::WordIs : name == "word-starts" ? text::MatchMode::WordStarts : text::MatchMode::WordEnds;
}

}

// One differing reading is enough to give no value, and so is one with the feature unrecorded:
// "genitive" with "genitive" gives "genitive", but "genitive" with an empty case gives nothing.
// Callers turn that into Unknown. A returned value is never empty.
std::optional<std::string> unanimous_feature_value(const RoleToken& t, std::string_view feature)
{
    if (t.readings.empty())
        return std::nullopt;
    const std::string first = field_of(t.readings.front(), feature);
    if (first.empty())
        return std::nullopt;
    for (const auto& r : t.readings)
        if (field_of(r, feature) != first)
            return std::nullopt;
    return first;
}

// Looks at what the writer typed and not at the readings. For "case" a tanwin or a short vowel
// counts; any other kind is treated as mood. A word without cells has no ending.
bool has_typed_ending(std::string_view word, std::string_view kind)
{
    const auto cells = text::split_cells(word);
    if (cells.empty())
        return false;
    if (kind == "case") {
        // Asked of the whole word, since fathatan is commonly written on the letter before a final
        // alif, where a look at the last cell alone would miss it.
        if (text::typed_tanwin(word))
            return true;
        const auto& m = cells.back().marks;
        return std::any_of(m.begin(), m.end(), [](char32_t c) { return c == text::kFatha || c == text::kDamma || c == text::kKasra; });
    }
    // Mood endings swap kasra for sukun: an Arabic imperfect shows its mood with damma, fatha or
    // sukun, and a kasra there is no mood sign.
    const auto& m = cells.back().marks;
    return std::any_of(m.begin(), m.end(), [](char32_t c) { return c == text::kFatha || c == text::kDamma || c == text::kSukun; });
}

// Gathers the class of each alternation row that fits at least one reading and whose ending is
// seen on the typed word. An empty result is returned as no value, so a returned set has at least
// one class. The caller accepts a set of exactly one and treats more as ambiguous.
std::optional<std::set<std::string>> alternation_classes(const provider::OrqPack& pack, const RoleToken& token)
{
    std::set<std::string> out;
    const auto clusters = text::mark_clusters(token.text);
    for (const auto& r : token.readings) {
        // Rows keep case and mood in one column, so a reading offers its case, or its mood when it
        // has no case. A reading with neither can fit only rows marked "n/a".
        const std::string case_mood = !r.case_.empty() ? r.case_ : r.mood;
        for (const auto& row : pack.alternations) {
            if (row.case_mood != "n/a" && (case_mood.empty() || row.case_mood != case_mood))
                continue;
            if (row.state != "n/a" && row.state != r.state)
                continue;
            if (row.number && *row.number != r.number)
                continue;
            // A row without an ending would fit any word by its spelling, so it proves nothing
            // about the class.
            if (row.ending.empty())
                continue;
            const auto ending = text::scalars(row.ending);
            const bool has_letter = std::any_of(ending.begin(), ending.end(), [](char32_t c) { return !text::is_mark(c) && c != text::kTatweel; });
            bool ends = false;
            if (has_letter) {
                ends = text::word_matches(token.text, row.ending, text::MatchMode::WordEnds);
            } else if (!clusters.empty() && std::any_of(ending.begin(), ending.end(), text::is_mark)) {
                // An ending made of marks alone is sought on the last letter, in whatever order
                // the marks were typed, and the tatweel that carries them is ignored. A tatweel
                // followed by damma thus fits a word whose last letter has a damma among its
                // marks. The branch asks for at least one mark, since a lone tatweel would
                // otherwise fit everything.
                const auto& last = clusters.back().marks;
                ends = std::all_of(ending.begin(), ending.end(), [&](char32_t c) {
                    return c == text::kTatweel || std::find(last.begin(), last.end(), c) != last.end();
                });
            }
            if (ends)
                out.insert(row.klass);
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// Asks whether any letter of the word, at any position, belongs to the named class. Arabic letter
// classes are tested on the skeleton, Latin letters and digits on the typed scalars, and tanwin on
// the marks of each cell.
std::optional<bool> word_has_letter_class(std::string_view text, std::string_view klass)
{
    auto in_skeleton = [&](std::u32string_view letters) {
        const auto k = text::scalars(text::lookup_skeleton(text));
        return std::any_of(k.begin(), k.end(), [&](char32_t c) { return letters.find(c) != std::u32string_view::npos; });
    };
    const auto typed = text::scalars(text);
    if (klass == "SUN")
        return in_skeleton(U"تثدذرزسشصضطظلن");
    if (klass == "MOON")
        return in_skeleton(U"ابجحخعغفقكمهويء");
    if (klass == "MADD")
        return in_skeleton(U"اوي");
    if (klass == "GLIDE")
        return in_skeleton(U"وي");
    if (klass == "LATIN")
        return std::any_of(typed.begin(), typed.end(), [](char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); });
    if (klass == "DIGIT")
        return std::any_of(typed.begin(), typed.end(), [](char32_t c) {
            // Covers ASCII digits, Arabic-Indic digits and the extended Arabic-Indic digits, which
            // are three separate Unicode blocks of ten.
            return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
        });
    if (klass == "TANWIN") {
        const auto cells = text::split_cells(text);
        return std::any_of(cells.begin(), cells.end(), [](const text::LetterCell& c) {
            return std::any_of(c.marks.begin(), c.marks.end(), [](char32_t m) { return m >= 0x064B && m <= 0x064D; });
        });
    }
    // An unlisted class name gives no value instead of false, so that `word-has` answers Unknown
    // for it and not Fails.
    return std::nullopt;
}

// Tells whether a failed comparison could be due to a proclitic written joined to a word. The
// caller uses it to weaken a Fails to Unknown, so a true result means "possible", not "found". A
// "word-ends" test is left out because a prefix does not change how a word ends.
bool proclitic_may_hide_word(const std::vector<RoleToken>& tokens, std::size_t index, std::string_view value, std::string_view kind)
{
    if (index >= tokens.size() || kind == "word-ends" || has_explicit_segments(tokens[index]))
        return false;
    const std::string& word = tokens[index].text;
    const auto cells = text::split_cells(word);
    // Starting at one and stopping below the cell count leaves at least one letter after the
    // supposed proclitic. For a word that begins with waw and lam, the rest is compared once
    // without the waw and once without both.
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (proclitic_sequence(cells, i) && text::word_matches(after_letters(word, i), value, mode_of(kind)))
            return true;
    if (kind == "word-is" && index + 1 < tokens.size() && !has_explicit_segments(tokens[index + 1])) {
        const std::string& next = tokens[index + 1].text;
        // Here the rule looks for the proclitic itself, which may be stuck to the front of the
        // next token. That token must have more cells than the value, so that a word remains after
        // the proclitic.
        return bare_proclitic_value(value) && text::split_cells(next).size() > text::split_cells(value).size()
            && text::word_matches(next, value, text::MatchMode::WordStarts);
    }
    return false;
}

// Proves a sound masculine plural or a dual from a whole form the pack lists. It can only confirm:
// each doubt returns no value and leaves the caller's Unknown standing. `entries` saves a search
// when the caller already has the compatible entries; a null pointer makes the function look them
// up.
std::optional<PredicateOutcome> class_fallback(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view word,
                                              std::string_view value, const std::vector<const provider::PackEntry*>* entries)
{
    if (!provider::switch_on(switches, "fc-listed-class") || !text::is_arabic_word(word))
        return std::nullopt;
    const auto r = entries ? *entries : provider::compatible_entries(pack, word);
    if (r.empty() || !r.front()->lexeme_id)
        return std::nullopt;
    const auto lexeme = *r.front()->lexeme_id;
    for (const auto* e : r) {
        // A single entry that is verbal, indeclinable, of another lexeme or at odds with the typed
        // marks spoils the proof, since the word could then be read as something other than this
        // noun or adjective.
        if (e->lexeme_id != lexeme || e->attested_finite || !(e->pos == "noun" || e->pos == "adjective") || e->declension == "indeclinable"
            || !provider::spelling_compatible(*e, word))
            return std::nullopt;
        const std::string number = e->feature("number");
        if (value == "sound-m-plural" && !(number == "plural" && e->number_class == "sound-m"))
            return std::nullopt;
        if (value == "dual" && number != "dual")
            return std::nullopt;
        if (value != "sound-m-plural" && value != "dual")
            return std::nullopt;
    }
    const std::string s = text::lookup_skeleton(word);
    const bool article = s.size() > 3 && s.starts_with("ال");
    const std::string stem = article ? s.substr(std::string_view("ال").size()) : s;
    // The entries above were filtered by compatibility with the typed word. Here everything listed
    // under the same skeleton, in both maps, must belong to the one lexeme, and an entry without a
    // lexeme id counts as a different one.
    for (const provider::EntryMap* map : {&pack.entries, &pack.definite_entries})
        if (auto it = map->find(s); it != map->end())
            for (const auto& e : it->second)
                if (e.lexeme_id != lexeme)
                    return std::nullopt;
    if (!provider::spelling_owned_by_lexeme(pack, stem, lexeme))
        return std::nullopt;
    const bool plural = value == "sound-m-plural";
    const bool ends = plural ? (stem.ends_with("ون") || stem.ends_with("ين")) : (stem.ends_with("ان") || stem.ends_with("ين"));
    if (!ends)
        return std::nullopt;
    auto clusters = text::mark_clusters(word);
    // Removes the two letters of the article, so that the count and positions below refer to the
    // stem and its ending alone.
    if (article)
        clusters.erase(clusters.begin(), clusters.begin() + 2);
    // The ending takes two letters, so at least one stem letter must stand before it for the vowel
    // test to read.
    if (clusters.size() < 3)
        return std::nullopt;
    // The spelling with ya and nun is shared by both classes, and the vowel before it tells them
    // apart: kasra for the plural, fatha for the dual. The plural with waw needs damma. For a
    // plural of six letters ending in waw and nun, the vowel is read at index 3, the last letter
    // of the stem. If it was not typed, nothing is proved.
    const char32_t vowel = plural ? (stem.ends_with("ون") ? text::kDamma : text::kKasra) : text::kFatha;
    const auto& last_stem = clusters[clusters.size() - 3].marks;
    if (std::find(last_stem.begin(), last_stem.end(), vowel) == last_stem.end())
        return std::nullopt;
    // With the two ending letters cut off, what is left must itself pass as a declinable nominal
    // stem; otherwise the final letters may belong to the word and not be an ending.
    if (!provider::declinable_nominal_stem(pack, std::vector<text::MarkCluster>(clusters.begin(), clusters.end() - 2), switches, article))
        return std::nullopt;
    return PredicateOutcome::holds("class from the listed whole form of one nominal lexeme");
}

// `governed_by` asks this before it cuts a one-letter governor off a word, so that an ordinary
// listed word which happens to begin with such a letter is not split. Proper nouns do not count as
// such a word.
bool attested_common_spelling(const provider::OrqPack& pack, std::string_view word)
{
    auto s = text::scalars(word);
    const auto clusters = text::mark_clusters(word);
    if (clusters.size() > 1 && clusters.back().text == "ا") {
        const auto& before = clusters[clusters.size() - 2].marks;
        if (std::any_of(before.begin(), before.end(), [](char32_t m) { return m >= 0x064B && m <= 0x064D; }))
            s.pop_back();
    }
    if (s.size() <= 1)
        return false;
    const std::string rest = text::from_scalars(s);
    // The skeleton only finds candidates. Whether one of them really is the word is decided
    // further down on the listed spelling.
    const auto it = pack.entries.find(text::lookup_skeleton(rest));
    if (it == pack.entries.end())
        return false;
    auto plain = [](const std::string& spelling) {
        std::string out;
        for (char32_t c : text::scalars(spelling))
            if (!text::is_mark(c) && c != text::kTatweel)
                out += base::utf8::encode(c);
        return out;
    };
    return std::any_of(it->second.begin(), it->second.end(), [&](const provider::PackEntry& e) {
        if (e.pos == "proper-noun")
            return false;
        return (e.vocalized && plain(*e.vocalized) == rest) || (e.surface && plain(*e.surface) == rest);
    });
}

namespace {

// The place of a kind in this array is also its slot in the kept answers, so adding or reordering
// kinds affects `check_governed_by` and the storage it indexes.
constexpr std::array<std::string_view, 3> kGovernorKinds{"prep-simple", "sub", "jus"};

// Looks for governors of all the kinds and not just the one asked for, so that a word standing in
// two lists shows up as ambiguous. The search runs from a governor joined to the word, through the
// preceding token in the closed lists, to the wider `governing_classes`. Only when these find
// nothing does it try to prove that there is none.
PredicateOutcome governed_by(const SentenceContext& ctx, std::size_t index, std::string_view kind)
{
    const auto& kKinds = kGovernorKinds;
    // `list` returns a reference, and this gives it something lasting to refer to when the closed
    // lists or the requested class are absent. A missing list then behaves like an empty one.
    static const std::set<std::string> kEmpty;
    auto list = [&](std::string_view k) -> const std::set<std::string>& {
        if (!ctx.analysis.closed)
            return kEmpty;
        const auto it = ctx.analysis.closed->classes.find(std::string(k));
        return it == ctx.analysis.closed->classes.end() ? kEmpty : it->second;
    };
    const auto& tokens = ctx.analysis.tokens;
    const RoleToken& tok = tokens[index];
    std::set<std::string> found;
    // With a pack, the question is whether the context could read the whole word, not whether the
    // token has readings; those may come from a split form.
    const bool no_readings = ctx.pack ? !context_readings(ctx, index)->whole_word_read : tok.readings.empty();
    // A one-letter governor written joined to the word: only when the pack does not know the whole word.
    if (ctx.pack && no_readings && !attested_common_spelling(*ctx.pack, tok.text)) {
        for (std::string_view k : kKinds)
            for (const auto& w : list(k)) {
                if (!std::string_view(tok.text).starts_with(w) || text::mark_clusters(w).size() != 1 || !text::is_arabic_word(w))
                    continue;
                const std::string rest = tok.text.substr(w.size());
                // A remainder that begins with a mark means the cut fell between a letter and its
                // marks: the list has the bare letter while the writer typed it with a vowel. Such
                // a cut is no match for the listed form.
                if (rest.empty() || text::is_mark(text::scalars(rest).front()))
                    continue;
                if (text::mark_clusters(rest).size() < 2 || !text::is_arabic_word(rest))
                    continue;
                // The split is believed when the remainder starts with the article's letters or
                // has a compatible entry in the pack. A chance first letter before unknown letters
                // is not enough.
                if (text::lookup_skeleton(rest).starts_with("ال") || !provider::compatible_entries(*ctx.pack, text::normalize_token(rest)).empty())
                    found.insert(std::string(k));
            }
    }
    const RoleToken* prev = index >= 1 && index < tokens.size() ? &tokens[index - 1] : nullptr;
    // Nothing found means Unknown, not Fails, as does more than one kind. With just "sub" found, a
    // question about "sub" holds and one about "jus" fails; with both found the answer is Unknown
    // for either.
    auto verdict = [&]() {
        if (found.empty())
            return PredicateOutcome::unknown("A29 proclitic-unproven: no unambiguous governor token or attached proclitic immediately precedes the word");
        if (found.size() > 1)
            return PredicateOutcome::unknown("immediate governor has ambiguous closed-list tags");
        return PredicateOutcome::of(*found.begin() == kind, "unique immediate closed-list governor");
    };
    // Comes before the list lookup and overrides even a joined governor found above, because a
    // preceding word with several functions leaves the government open whatever the lists say.
    if (prev && switch_on(ctx, HotSwitch::FcRefuse) && is_multifunction_governor(prev->text))
        return PredicateOutcome::unknown("A28 multifunction-governor: the preceding lexeme may start a clause or take a nominative");
    // Adds to what the joined governor gave. A governor before the word and one of another kind
    // inside it therefore end as ambiguous.
    if (prev)
        for (std::string_view k : kKinds)
            if (list(k).contains(text::normalize_token(prev->text)))
                found.insert(std::string(k));
    if (!found.empty() || !prev || !switch_on(ctx, HotSwitch::FcGovern))
        return verdict();
    if (ctx.analysis.closed)
        for (const auto& k : governing_classes(*ctx.analysis.closed, prev->text))
            found.insert(k);
    // If nothing is found by this point, the remaining question is whether Fails can be justified.
    // Each doubt from here on returns `verdict()`, which is Unknown for an empty set; one such
    // doubt is a preceding word without readings.
    if (!found.empty() || !text::is_arabic_word(prev->text) || !text::is_arabic_word(tok.text))
        return verdict();
    if (prev->readings.empty())
        return verdict();
    // A governor hidden in the previous word behind a conjunction, or the whole word spelled as one.
    const auto pc = text::mark_clusters(prev->text);
    // Offset 0 compares the whole previous word with a governor, offset 1 skips a leading waw or
    // fa. A word of waw and two more letters is thus also compared with two-letter governors, as 3
    // - 1 = 2. Words of two letters or fewer are tried only whole.
    std::vector<std::size_t> offsets{0};
    if (pc.size() > 2 && (pc[0].letter == 0x0648 || pc[0].letter == 0x0641))
        offsets.push_back(1);
    for (std::string_view k : kKinds)
        for (const auto& w : list(k)) {
            // Marks are left out on purpose: equal letters with different vowels were no match in
            // the exact lookup, yet they are enough doubt to keep the answer from becoming Fails.
            const std::u32string wc = cluster_letters(w);
            for (std::size_t o : offsets)
                if (pc.size() - o == wc.size()
                    && std::equal(wc.begin(), wc.end(), pc.begin() + static_cast<std::ptrdiff_t>(o),
                                  [](char32_t a, const text::MarkCluster& b) { return a == b.letter; }))
                    return verdict();
        }
    const auto tc = text::mark_clusters(tok.text);
    // The word itself may begin with a one-letter governor that the strict split above could not
    // prove. For a word of three letters or more without a whole-word reading, that possibility
    // also blocks Fails.
    if (tc.size() >= 3 && no_readings) {
        for (std::string_view k : kKinds)
            for (const auto& w : list(k)) {
                const std::u32string wc = cluster_letters(w);
                if (wc.size() == 1 && wc[0] == tc[0].letter)
                    return verdict();
            }
    }
    return PredicateOutcome::fails("the immediately preceding word is attested and is not a closed-list governor");
}

}

PredicateOutcome check_governed_by(const SentenceContext& ctx, std::size_t index, std::string_view kind)
{
    // An unmapped kind returns before any kept answer is touched, so the subtraction below yields
    // a valid slot. The first question for a word and kind fills its slot and later ones return
    // the copy; without a readings store the answer is worked out each time.
    const auto known = std::find(kGovernorKinds.begin(), kGovernorKinds.end(), kind);
    if (known == kGovernorKinds.end())
        return PredicateOutcome::unknown(fmt::format("no governor-list mapping for `{}`", kind));
    // The answer depends on the word and its neighbours, not on the focus word, so a sentence keeps it.
    auto* kept = ctx.readings ? ctx.readings->answers(index) : nullptr;
    if (!kept)
        return governed_by(ctx, index, kind);
    auto& slot = kept->governed[static_cast<std::size_t>(known - kGovernorKinds.begin())];
    if (!slot)
        slot = governed_by(ctx, index, kind);
    return *slot;
}

// Keeps three results apart: a value, a proven non-numeral, and Unknown with its reason. Digits
// are tried first, then the second half of a compound, then the numeral list. The order matters,
// since the word for ten has a value of its own that must not win inside a compound.
NumeralValue numeral_value(const SentenceContext& ctx, std::ptrdiff_t i)
{
    using NV = NumeralValue;
    const auto& tokens = ctx.analysis.tokens;
    const auto n = static_cast<std::ptrdiff_t>(tokens.size());
    if (i < 0 || i >= n)
        return NV{NV::Unknown{"word selector outside the sentence"}};
    const std::string& word = token(ctx, i).text;
    if (auto d = digit_run_value(word)) {
        if (d->truth != Truth::Holds)
            return NV{NV::Unknown{d->reason}};
        return NV{NV::Value{d->value, std::nullopt}};
    }
    if (!text::is_arabic_word(word))
        return NV{NV::Unknown{"neither an Arabic word nor a digit run"}};
    const std::string skel = text::lookup_skeleton(word);
    // The second word of a compound carries the value of the whole: "three" before "ten" gives 3 +
    // 10 = 13. No gender is set, and 13 is outside the range `gender_polarity` accepts in any
    // case.
    if (i > 0 && (skel == "عشرة" || skel == "عشر")) {
        const auto unit = number_word_value(token(ctx, i - 1).text);
        if (unit.is_unit)
            return NV{NV::Value{unit.value + 10, std::nullopt}};
    }
    const auto m = matching_number_words(word);
    // Covers both ways of writing the conjunction. `side` is the neighbour: if it is a waw on its
    // own, the number is looked for at `beyond`; otherwise the waw must be the first letter of the
    // neighbour and the rest a listed number.
    auto joined_by_wa = [&](std::ptrdiff_t side, std::ptrdiff_t beyond) {
        if (side < 0 || side >= n)
            return false;
        const std::string p = text::lookup_skeleton(token(ctx, side).text);
        if (p == "و")
            return beyond >= 0 && beyond < n && is_listed_number_bare(text::lookup_skeleton(token(ctx, beyond).text));
        return p.size() > std::string_view("و").size() && p.starts_with("و") && is_listed_number_bare(p.substr(std::string_view("و").size()));
    };
    // In "five and twenty" neither word gives the count by itself, so "five" gets Unknown instead
    // of 5. Both sides are checked, because the word asked about may stand before or after the
    // conjunction.
    if (!m.empty() && (joined_by_wa(i - 1, i - 2) || joined_by_wa(i + 1, i + 2)))
        return NV{NV::Unknown{"numeral joined with another numeral by wa"}};
    const auto& r = token(ctx, i).readings;
    if (m.empty()) {
        if (r.empty())
            return NV{NV::Unknown{"not in the numeral list and unknown to the pack"}};
        // To be called a non-numeral, each reading must have a recorded part of speech other than
        // numeral. One blank leaves the question open, and a word without readings has already
        // been answered above.
        if (std::all_of(r.begin(), r.end(), [](const auto& x) { return !x.pos.empty() && x.pos != "numeral"; }))
            return NV{NV::NotNumeral{"every compatible pack reading is not a numeral"}};
        return NV{NV::Unknown{"the pack may hold a numeral outside the list"}};
    }
    if (std::any_of(m.begin(), m.end(), [&](const NumberWord* w) { return w->value != m.front()->value; }))
        return NV{NV::Unknown{"spelling matches numerals of different value"}};
    // One reading that is not a numeral is enough for doubt. A listed word with no readings at all
    // passes, so the numeral list alone can supply the value.
    if (std::any_of(r.begin(), r.end(), [](const auto& x) { return x.pos != "numeral"; }))
        return NV{NV::Unknown{"the pack holds a non-numeral reading of this spelling"}};
    const std::uint32_t value = m.front()->value;
    // A unit before "ten" is the first half of a compound, whose value is given at its second
    // word. Returning the bare unit would let a range of 3 to 10 accept the "three" of thirteen.
    if (i + 1 < n && value >= 1 && value <= 9) {
        const std::string next = text::lookup_skeleton(token(ctx, i + 1).text);
        if (next == "عشرة" || next == "عشر")
            return NV{NV::Unknown{"head of a compound numeral 11 to 19"}};
    }
    std::optional<std::string> gender;
    // Gender is reported only if each matching entry has the same one and it is not `Neither`;
    // otherwise the value goes out without it and the polarity check abstains.
    const FormGender g = m.front()->form_gender;
    if (g != FormGender::Neither && std::all_of(m.begin(), m.end(), [&](const NumberWord* w) { return w->form_gender == g; }))
        gender = g == FormGender::Masculine ? "masculine" : "feminine";
    return NV{NV::Value{value, gender}};
}

// Arabic numerals from three to ten take the opposite gender of the counted noun's singular, so
// the call holds when the two genders differ: a feminine numeral with a masculine noun holds, with
// a feminine noun it fails. All other conditions end in Unknown, because a wrong gender on either
// side would reverse the answer.
PredicateOutcome gender_polarity(const SentenceContext& ctx, const RuleCall& c)
{
    const auto a = c.args.size() >= 2 ? word_offset(c.args[0]) : std::nullopt;
    const auto b = c.args.size() >= 2 ? word_offset(c.args[1]) : std::nullopt;
    if (!a || !b)
        return PredicateOutcome::unknown("gender-polarity requires two word selectors");
    const auto num = static_cast<std::ptrdiff_t>(ctx.focus) + *a;
    const auto noun = static_cast<std::ptrdiff_t>(ctx.focus) + *b;
    // Checks the lower bound for both words. The upper bound of the numeral is left to
    // `numeral_value`, and that of the noun is tested before its token is fetched.
    if (num < 0 || noun < 0)
        return PredicateOutcome::unknown("gender-polarity word selector outside the sentence");
    const NumeralValue v = numeral_value(ctx, num);
    const auto* value = std::get_if<NumeralValue::Value>(&v.value);
    if (!value || value->value < 3 || value->value > 10 || !value->gender)
        return PredicateOutcome::unknown("numeral is not an unambiguous 3 to 10 with a known gender");
    if (noun >= static_cast<std::ptrdiff_t>(ctx.analysis.tokens.size()))
        return PredicateOutcome::unknown("counted noun outside the sentence");
    const RoleToken& t = token(ctx, noun);
    if (t.readings.empty())
        return PredicateOutcome::unknown("counted noun is unknown to the pack");
    // Nouns with a masculine singular can form their plural in this ending too, so the look of the
    // plural says nothing sure about the gender that matters here.
    if (text::lookup_skeleton(t.text).ends_with("ات"))
        return PredicateOutcome::unknown("a sound feminine plural does not prove the singular gender");
    std::optional<std::string> gender;
    for (const auto& r : t.readings) {
        if (r.gender != "feminine" && r.gender != "masculine")
            return PredicateOutcome::unknown("singular gender of the counted noun is not recorded");
        // The first reading sets the gender and later ones must repeat it. As the readings are
        // known not to be empty, `gender` has a value when the loop ends.
        if (r.pos != "noun" || r.number != "plural" || (gender && *gender != r.gender))
            return PredicateOutcome::unknown("counted noun is not a unanimous plural noun reading");
        gender = r.gender;
    }
    return PredicateOutcome::of(*value->gender != *gender, "numeral list gender against the pack singular gender");
}

// Judges a case mark mostly by what is typed, for words on which the direct answer was Unknown. No
// value means no opinion and leaves that Unknown in place. The index must lie inside the sentence.
std::optional<PredicateOutcome> case_mark_fallback(const SentenceContext& ctx, std::size_t index)
{
    const RoleToken& t = ctx.analysis.tokens[index];
    if (!text::is_arabic_word(t.text))
        return std::nullopt;
    const bool tanwin = text::typed_tanwin(t.text).has_value();
    const auto clusters = text::mark_clusters(t.text);
    const bool vowel = !clusters.empty() && std::any_of(clusters.back().marks.begin(), clusters.back().marks.end(), [](char32_t m) {
        return m == text::kFatha || m == text::kDamma || m == text::kKasra;
    });
    // Without a vowel or tanwin on the ending there is no case mark whatever the word is, so this
    // can be settled before the readings are looked at.
    if (!tanwin && !vowel)
        return PredicateOutcome::fails("no case vowel or tanwin is typed on the ending");
    const auto& r = t.readings;
    // One indeclinable reading suffices to abstain: its final vowel would belong to the word and
    // not mark a case.
    if (std::any_of(r.begin(), r.end(), [](const auto& x) { return x.declension == "indeclinable"; }))
        return std::nullopt;
    auto all_pos = [&](std::initializer_list<std::string_view> set) {
        return std::all_of(r.begin(), r.end(), [&](const auto& x) { return std::find(set.begin(), set.end(), x.pos) != set.end(); });
    };
    if (tanwin) {
        // Tanwin is itself a sign of a nominal, so a word unknown to the pack is accepted here. If
        // there are readings, each of them must be nominal.
        if (r.empty() || all_pos({"noun", "numeral", "adjective", "proper-noun"}))
            return PredicateOutcome::holds("a typed tanwin on a nominal is a case mark");
        return std::nullopt;
    }
    // A plain vowel is weaker evidence than tanwin, since verbs and particles end in one too. It
    // therefore needs the article's letters as well as known readings. The test for emptiness is
    // needed because `all_pos` is true of an empty list, and an unknown word may begin with these
    // two letters without having an article.
    if (text::lookup_skeleton(t.text).starts_with("ال") && !r.empty() && all_pos({"noun", "numeral", "adjective"}))
        return PredicateOutcome::holds("a typed case vowel on an article-bearing nominal");
    return std::nullopt;
}

// Runs the stages, then the fallback for the call's name, then the check for a hidden preceding
// word. Changing this order changes answers: that last check has to see a Fails which a fallback
// produced as well as one from `staged`.
PredicateOutcome PackHost::call(const RuleCall& c) const
{
    const Target t = target_of(m_ctx, c);
    bool early = false;
    PredicateOutcome o = staged(c, early);
    // The policies' answers stand as they are; only the direct and table answers have fallbacks.
    if (early)
        return o;
    const std::string_view name = c.name;
    // Fallbacks fill in for an Unknown and do not overturn Holds or Fails. They also need a real
    // token, so calls about a word outside the sentence keep their answer.
    if (o.truth == Truth::Unknown && t.inside) {
        const RoleToken& tok = token(m_ctx, t.index);
        const auto idx = static_cast<std::size_t>(t.index);
        if (name == "case-marked" && switch_on(m_ctx, HotSwitch::FcMarks)) {
            if (auto f = case_mark_fallback(m_ctx, idx))
                o = *f;
        } else if (name == "feat" && t.value1 == "declension" && t.value2 == "diptote" && switch_on(m_ctx, HotSwitch::FcMarks)) {
            const auto& r = tok.readings;
            const bool nominal = std::all_of(r.begin(), r.end(), [](const auto& x) {
                return x.pos == "noun" || x.pos == "numeral" || x.pos == "adjective" || x.pos == "proper-noun";
            });
            // Diptotes do not take tanwin, so a typed one refutes the class, while its absence
            // proves nothing and leaves Unknown. A word without readings passes the nominal test
            // above, as `all_of` is true of an empty list.
            if (nominal && has_nominal_tanwin(tok.text, {}))
                o = PredicateOutcome::fails("a diptote never carries tanwin: not a diptote");
        } else if (name == "pos" && t.value1 == "noun" && m_ctx.pack && switch_on(m_ctx, HotSwitch::FcStemEnding)
                   && provider::pos_noun_superclass_on(m_ctx.switches)) {
            if (provider::attested_construct_dual(*m_ctx.pack, tok.text, m_ctx.switches))
                o = PredicateOutcome::holds("construct dual ending on an attested noun or adjective stem");
        } else if (name == "class" && m_ctx.pack && switch_on(m_ctx, HotSwitch::FcClasses)
                   && (t.value1 == "sound-m-plural" || t.value1 == "dual")) {
            // A dual is first tried as an attested stem plus ending. Only when that fails is the
            // listed whole form consulted, and this is the sole route for the sound masculine
            // plural.
            if (t.value1 == "dual" && provider::attested_dual_ending(*m_ctx.pack, tok.text, m_ctx.switches))
                o = PredicateOutcome::holds("dual ending on an attested noun or adjective stem");
            else {
                const auto entries = context_compatible(m_ctx, idx);
                if (auto f = class_fallback(*m_ctx.pack, m_ctx.switches, tok.text, *t.value1, &entries))
                    o = *f;
            }
        } else if (name == "lemma" && t.value1 && switch_on(m_ctx, HotSwitch::FcMarks) && text::is_arabic_word(tok.text)
                   && tok.readings.empty() && (!m_ctx.pack || context_compatible(m_ctx, idx).empty())
                   && m_ctx.analysis.closed) {
            // The closed classes are complete: a word the pack does not know cannot be one of their
            // lemmas unless it still contains that lemma's letters (behind a proclitic, say).
            const auto wanted = text::split_cells(*t.value1);
            // Searches for the group that lists the wanted lemma and stops at the first one. A
            // lemma in none of these groups leaves the answer Unknown, because the completeness
            // argument holds for closed classes alone.
            for (const char* group : {"inna", "kana", "sub", "jus", "prep-simple"}) {
                const auto it = m_ctx.analysis.closed->classes.find(group);
                if (it == m_ctx.analysis.closed->classes.end())
                    continue;
                const bool listed = std::any_of(it->second.begin(), it->second.end(), [&](const std::string& m) { return text::split_cells(m) == wanted; });
                if (!listed)
                    continue;
                const std::string k = text::lookup_skeleton(*t.value1);
                // If the lemma's letters occur anywhere in the token, as they would behind a
                // joined waw, the answer stays Unknown. An empty skeleton is skipped, since it
                // would be found in every word.
                if (!k.empty() && text::lookup_skeleton(tok.text).find(k) == std::string::npos)
                    o = PredicateOutcome::fails("unlisted word cannot be this closed-class lemma (closed-class completeness)");
                break;
            }
        } else if (name == "final-nun" && switch_on(m_ctx, HotSwitch::FcClasses)) {
            if (lacks_five_verb_nun(tok.text))
                o = PredicateOutcome::fails("no five-verb nun pattern on the typed ending");
        } else if (name == "mood-marked" && switch_on(m_ctx, HotSwitch::FcMarks)) {
            if (auto why = mood_mark_objection(tok.text))
                o = PredicateOutcome::fails(std::string(*why));
        }
    }
    // A proclitic joined to the focus word would be the real preceding word, so a Fails about the
    // token at offset -1 may have looked at the wrong one. It is weakened to Unknown when the
    // focus word has no readings, begins with a letter that can be a proclitic and has at least
    // three letters. Holds is left as it is.
    if (o.truth == Truth::Fails && switch_on(m_ctx, HotSwitch::ArtProclitic) && !c.args.empty() && word_offset(c.args[0]) == -1
        && m_ctx.focus < m_ctx.analysis.tokens.size()) {
        const RoleToken& f = m_ctx.analysis.tokens[m_ctx.focus];
        if (f.readings.empty() && !has_explicit_segments(f) && first_letter_in(f.text, {0x0628, 0x0633, 0x0641, 0x0643, 0x0644, 0x0648})
            && text::split_cells(f.text).size() >= 3)
            o = PredicateOutcome::unknown("the focus word starts with an unsplit proclitic letter: a hidden w-1 may exist");
    }
    return o;
}

// Works in stages: unproved splits, certification of assembled readings, ending policies, then the
// direct answer by name. The first three set `early` when they refuse, and what they return is
// Unknown. The flag is only ever set to true here, so the caller must pass it in as false.
PredicateOutcome PackHost::staged(const RuleCall& c, bool& early) const
{
    const std::string_view name = c.name;
    const Target t = target_of(m_ctx, c);
    const auto& tokens = m_ctx.analysis.tokens;
    const auto n = static_cast<std::ptrdiff_t>(tokens.size());

    // A word the lexicon does not know, split off a proclitic only by readings assembled from affixes:
    // no call about it or about the words it is compared with can be proved.
    if (m_ctx.pack && switch_on(m_ctx, HotSwitch::FcUnits)
        && std::any_of(c.args.begin(), c.args.end(), [](const RuleArg& a) { return word_offset(a).has_value(); })) {
        // The focus word first, then the words the arguments name, in their order.
        const auto focus = static_cast<std::ptrdiff_t>(m_ctx.focus);
        // Gives the refusal recorded for a word, or null if the word is outside the sentence or
        // has none of this kind. The space in the prefix keeps a longer code with the same
        // beginning from matching.
        auto unproved = [&](std::ptrdiff_t w) -> const std::optional<std::string>* {
            if (w < 0 || w >= n)
                return nullptr;
            const auto& abstention = context_readings(m_ctx, static_cast<std::size_t>(w))->answer.abstention;
            return abstention && abstention->starts_with("A38 ") ? &abstention : nullptr;
        };
        // The focus is tested even when the selector names another word: if its own split is
        // unproved, the offsets counted from it are in doubt too.
        const std::optional<std::string>* found = unproved(focus);
        for (std::size_t i = 0; !found && i < c.args.size(); ++i)
            if (const auto off = word_offset(c.args[i]))
                found = unproved(focus + *off);
        if (found) {
            early = true;
            return PredicateOutcome::unknown(**found);
        }
    }

    // Finite-reading certification: readings assembled from affixes attest only what their affixes
    // carry, so a feature, slot or mood an affix does not attest cannot be certified.
    static constexpr std::array<std::string_view, 14> certified{"pos", "feat", "lemma", "class", "verb-form", "final-nun", "singular-slot",
                                                                "radical-final", "long-vowel-kept", "consonant-suffix", "first-radical-in",
                                                                "weak-letter-kept", "infix-ta-unassimilated", "singular-or-feminine-plural-slot"};
    // Only the listed calls rest on what a reading claims about the word. Others, such as
    // `word-is` or `adjacent`, pass by this stage.
    if (m_ctx.pack && t.inside && std::find(certified.begin(), certified.end(), name) != certified.end()) {
        const auto chosen_readings = selected_readings(m_ctx, static_cast<std::size_t>(t.index));
        const provider::TokenReadings& chosen = *chosen_readings;
        // The unproved split (A38) is the first stage's to answer, under its own switch and only
        // for calls that name a word; the refusals of the word's own readings (A33, A34) are this one's.
        if (chosen.abstention && !chosen.abstention->starts_with("A38 ")) {
            early = true;
            return PredicateOutcome::unknown(*chosen.abstention);
        }
        const auto& selected = chosen.readings;
        static constexpr std::array<std::string_view, 7> raw_checked{"final-nun", "radical-final", "long-vowel-kept", "consonant-suffix",
                                                                     "first-radical-in", "weak-letter-kept", "infix-ta-unassimilated"};
        const bool finite = std::any_of(selected.begin(), selected.end(), [](const provider::PackEntry& e) { return e.attested_finite && e.pos == "verb"; });
        if (switch_on(m_ctx, HotSwitch::AttestedFinite) && finite
            && std::find(raw_checked.begin(), raw_checked.end(), name) != raw_checked.end()) {
            const auto raw = context_compatible(m_ctx, static_cast<std::size_t>(t.index));
            // The two sets must have the same size, and each selected entry must have an equal in
            // the other; the order is of no importance. The calls in `raw_checked` are answered
            // later from the pack's own entries, so a difference would mean that the proof and the
            // reading speak of different analyses.
            const bool same = raw.size() == selected.size() && std::all_of(selected.begin(), selected.end(), [&](const provider::PackEntry& e) {
                                  return std::any_of(raw.begin(), raw.end(), [&](const provider::PackEntry* r) { return *r == e; });
                              });
            if (!same) {
                early = true;
                return PredicateOutcome::unknown("A35 finite-reading-set: raw morphology and selected finite evidence use different analyses");
            }
        }
        // One reading with the feature open is enough to refuse, even if the others attest it,
        // because the reading that is right is not known.
        auto any_open = [&](std::string_view f) {
            return std::any_of(selected.begin(), selected.end(), [&](const provider::PackEntry& e) { return e.open_features.contains(std::string(f)); });
        };
        if (name == "feat" && t.value1 && any_open(*t.value1)) {
            early = true;
            return PredicateOutcome::unknown("A36 finite-affix-feature: an affix does not attest the feature inherited from its stem");
        }
        if ((name == "singular-slot" || name == "singular-or-feminine-plural-slot") && (any_open("person") || any_open("number") || any_open("gender"))) {
            early = true;
            return PredicateOutcome::unknown("A36 finite-affix-feature: an affix does not attest the required slot features");
        }
        // An open mood blocks direct questions about mood and the "verb-five" class alike, since
        // that class depends on the same suffixes.
        const bool mood_open = std::any_of(selected.begin(), selected.end(), [](const provider::PackEntry& e) { return e.mood_open != 0; });
        if (((name == "feat" && t.value1 == "mood") || (name == "class" && t.value1 == "verb-five")) && mood_open) {
            early = true;
            return PredicateOutcome::unknown("A37 finite-mood-inventory: weak, geminate, unclassified or incomplete suffix inventory cannot certify mood");
        }
        // Number has its own flag besides `open_features`: a reading can pass the general test
        // above and still have a number that its case ending does not prove.
        if (name == "feat" && t.value1 == "number"
            && std::any_of(selected.begin(), selected.end(), [](const provider::PackEntry& e) { return e.number_open != 0; })) {
            early = true;
            return PredicateOutcome::unknown("A30 case-suffix-number: singular case ending cannot establish stem number");
        }
    }

    // Ending and nominal policies: what the typed ending and the proclitic letters leave open. Their
    // answers stand as given; no fallback may turn them into a decision.
    auto policy = [&early](std::string reason) {
        early = true;
        return PredicateOutcome::unknown(std::move(reason));
    };
    static constexpr std::array<std::string_view, 5> policy_names{"pos", "feat", "lemma", "verb-form", "case-marked"};
    if (t.inside && std::find(policy_names.begin(), policy_names.end(), name) != policy_names.end()) {
        const RoleToken& tok = token(m_ctx, t.index);
        if (name == "case-marked") {
            // One indeclinable reading among several is enough to treat the ending as fixed.
            const bool fixed = text::lookup_skeleton(tok.text) == "الان"
                || std::any_of(tok.readings.begin(), tok.readings.end(), [](const auto& r) { return r.declension == "indeclinable"; });
            const auto cl = text::mark_clusters(tok.text);
            if (!cl.empty()) {
                const char32_t last = cl.back().letter;
                const char32_t before = cl.size() >= 2 ? cl[cl.size() - 2].letter : 0;
                const bool case_mark = std::any_of(cl.back().marks.begin(), cl.back().marks.end(), [](char32_t m) { return m >= 0x064B && m <= 0x0650; });
                // Three situations are refused. A final nun after alif, waw or ya may be a dual or
                // plural ending, where letters and not vowels show the case, so a fatha on that
                // nun is no help. A final alif, waw or ya without a mark from fathatan to kasra
                // shows no case. A fixed word has none to show. A final ya with a typed kasratan
                // goes on to the direct answer.
                if ((last == 0x0646 && (before == 0x0627 || before == 0x0648 || before == 0x064A))
                    || ((last == 0x0627 || last == 0x0648 || last == 0x064A) && !case_mark) || fixed)
                    return policy(std::string(kA27));
            } else if (fixed) {
                return policy(std::string(kA27));
            }
        }
        if (name == "feat" && t.value1 == "case") {
            std::vector<std::string> declensions;
            for (const auto& r : tok.readings)
                declensions.push_back(r.declension);
            if (auto why = typed_tanwin_case_abstain(tok.text, declensions))
                return policy(std::string(*why));
        }
        // A noun counted by three to ten: what makes it a noun must be more than the nominal
        // superclass or a numeral that may stand alone.
        if (name == "pos" && t.value1 == "noun" && t.index > 0) {
            // Asks the same host whether the word before this one is a number from three to ten.
            // The selector counts from the focus, so with the focus at 5 and the noun at 7 the
            // offset is 7 - 1 - 5 = 1, which leads to word 6.
            RuleCall range{"numeral-range",
                           {RuleArg{Selector{static_cast<std::int32_t>(t.index - 1 - static_cast<std::ptrdiff_t>(m_ctx.focus)), std::nullopt}},
                            RuleArg{RuleArg::Integer{"3"}}, RuleArg{RuleArg::Integer{"10"}}},
                           0, 0};
            // A flag of its own keeps a refusal inside the inner call from marking the outer one
            // as early; such a refusal is Unknown and simply skips this policy. The recursion goes
            // one level deep, because "numeral-range" is not among the names that reach this
            // block.
            bool inner = false;
            if (staged(range, inner).truth == Truth::Holds) {
                const auto& r = tok.readings;
                // True when each reading is nominal but at least one is not a plain noun, so that
                // "noun" would hold by the superclass alone.
                const bool superclass_only = provider::pos_noun_superclass_on(m_ctx.switches) && !r.empty()
                    && std::all_of(r.begin(), r.end(), [](const auto& x) { return nominal_pos(x.pos); })
                    && std::any_of(r.begin(), r.end(), [](const auto& x) { return x.pos != "noun"; });
                // A tanwin on the numeral is the second reason to refuse: a numeral that governs
                // its counted noun in a construct loses its tanwin, so one that keeps it may stand
                // alone.
                if (superclass_only || text::typed_tanwin(token(m_ctx, t.index - 1).text))
                    return policy("A32 counted-noun-unproven: nominal superclass, suffix number or standalone numeral cannot establish a counted noun");
            }
        }
        // For a word without readings, a first letter that could be a proclitic leaves open where
        // the word itself begins, so nothing about it can be certified. Seen is not in this list,
        // unlike the one in `call`.
        if (tok.readings.empty() && !has_explicit_segments(tok) && first_letter_in(tok.text, {0x0628, 0x0641, 0x0643, 0x0644, 0x0648}))
            return policy(std::string(kA29));
    }

    // Handled before the test of `t.inside` because these calls name two words of their own, and
    // both are checked against the sentence here.
    if (name == "adjacent" || name == "agrees") {
        const auto a = c.args.size() >= 2 ? word_offset(c.args[0]) : std::nullopt;
        const auto b = c.args.size() >= 2 ? word_offset(c.args[1]) : std::nullopt;
        if (!a || !b)
            return PredicateOutcome::unknown(fmt::format("{} requires two word selectors", name));
        const auto i = static_cast<std::ptrdiff_t>(m_ctx.focus) + *a, j = static_cast<std::ptrdiff_t>(m_ctx.focus) + *b;
        if (i < 0 || j < 0 || i >= n || j >= n)
            return PredicateOutcome::unknown(name == "adjacent" ? "adjacent word selector outside the sentence" : "agreement word selector outside the sentence");
        if (name == "adjacent")
            return PredicateOutcome::of(i - j == 1 || j - i == 1, "token indices");
        bool missing = false;
        for (std::size_t k = 2; k < c.args.size(); ++k) {
            const auto feature = arg_text(c.args[k]);
            if (!feature)
                continue;
            const auto x = unanimous_feature_value(token(m_ctx, i), *feature);
            const auto y = unanimous_feature_value(token(m_ctx, j), *feature);
            if (!x || !y) {
                // The loop goes on after a missing value, since a definite difference in a later
                // feature still decides the call. If gender is unrecorded but the numbers are
                // singular and plural, the answer is Fails; if the numbers agree, it is Unknown.
                missing = true;
                continue;
            }
            if (*x != *y)
                return PredicateOutcome::fails("pack feature values differ");
        }
        if (missing)
            return PredicateOutcome::unknown("one or more agreement features lack unanimous pack values");
        return PredicateOutcome::holds("all requested pack feature values agree");
    }
    // Concerns a setting and not a word, so it too comes before the test for a word inside the
    // sentence. An unknown switch gives Unknown, so a mistyped name is not taken for a setting
    // that differs.
    if (name == "policy") {
        const std::string sw = c.args.empty() ? std::string() : arg_text(c.args[0]).value_or("");
        const std::string want = c.args.size() < 2 ? std::string() : arg_text(c.args[1]).value_or("");
        const auto it = m_ctx.switches.find(sw);
        if (it == m_ctx.switches.end())
            return PredicateOutcome::unknown(fmt::format("unknown policy `{}`", sw));
        return PredicateOutcome::of(it->second == want, "explicit policy setting");
    }

    // Everything below reads `tok`, so a call that gets past this point has a real token.
    if (!t.inside)
        return PredicateOutcome::unknown("word selector outside the available sentence");
    const RoleToken& tok = token(m_ctx, t.index);
    const std::string v1(t.value1.value_or(""));
    auto lookup = [&](std::string_view f) { return unanimous_feature_value(tok, f); };

    if (name == "pos") {
        const auto& r = tok.readings;
        // With the superclass on, a word read as noun in one entry and adjective in another holds,
        // although the unanimity test below would find no common value. The empty case is excluded
        // because `all_of` would be true of it.
        if (v1 == "noun" && provider::pos_noun_superclass_on(m_ctx.switches) && !r.empty()
            && std::all_of(r.begin(), r.end(), [](const auto& x) { return nominal_pos(x.pos); }))
            return PredicateOutcome::holds("every selected reading is nominal");
        const auto p = lookup("pos");
        if (!p)
            return PredicateOutcome::unknown("no unanimous pack `pos`");
        return PredicateOutcome::of(*p == v1, "unanimous compatible pack rows");
    }
    if (name == "lemma") {
        const auto l = lookup("lemma");
        if (!l)
            return PredicateOutcome::unknown("no unanimous pack `lemma`");
        return PredicateOutcome::of(text::word_matches(*l, v1, text::MatchMode::WordIs), "unanimous compatible pack rows");
    }
    if (name == "verb-form")
        return PredicateOutcome::unknown("no unanimous pack `verb_form`");
    if (name == "feat") {
        const auto f = lookup(v1);
        if (!f)
            return PredicateOutcome::unknown(fmt::format("no unanimous pack feature `{}`", v1));
        return PredicateOutcome::of(*f == t.value2.value_or(""), "unanimous compatible pack feature");
    }
    if (name == "class") {
        if (!m_ctx.pack)
            return PredicateOutcome::unknown("no compatible alternation row establishes a class");
        // The kept value is an optional inside an optional: the outer one says whether the classes
        // were worked out, the inner one whether any were found. A word without a class is thus
        // remembered too and not searched again.
        auto* kept = m_ctx.readings ? m_ctx.readings->answers(static_cast<std::size_t>(t.index)) : nullptr;
        if (kept && !kept->classes)
            kept->classes = alternation_classes(*m_ctx.pack, tok);
        const auto classes = kept ? *kept->classes : alternation_classes(*m_ctx.pack, tok);
        if (!classes)
            return PredicateOutcome::unknown("no compatible alternation row establishes a class");
        if (classes->size() != 1)
            return PredicateOutcome::unknown("compatible alternation rows establish ambiguous classes");
        return PredicateOutcome::of(*classes->begin() == v1, "class copied from uniquely compatible alternation rows");
    }
    if (name == "governed-by")
        return check_governed_by(m_ctx, static_cast<std::size_t>(t.index), v1);
    if (name == "group") {
        const auto& closed = m_ctx.analysis.closed;
        if (!closed || !closed->classes.contains(v1))
            return PredicateOutcome::unknown(fmt::format("no closed-list mapping for group `{}`", v1));
        const bool member = roles::class_contains(*closed, v1, tok.text);
        return PredicateOutcome::of(member, "exact vowelized or bare closed-list form");
    }
    if (name == "word-is" || name == "word-ends" || name == "word-starts") {
        const auto index = static_cast<std::size_t>(t.index);
        // A direct match settles the call. A miss becomes Fails only after
        // `proclitic_may_hide_word` has ruled out that a joined proclitic hides the compared word.
        if (context_word_matches(m_ctx, index, v1, mode_of(name)))
            return PredicateOutcome::holds("typed token cells");
        if (proclitic_may_hide_word(m_ctx.analysis.tokens, index, v1, name))
            return PredicateOutcome::unknown("an unsegmented proclitic may hide or supply the compared word");
        return PredicateOutcome::fails("typed token cells");
    }
    if (name == "word-has") {
        const auto member = word_has_letter_class(tok.text, v1);
        if (!member)
            return PredicateOutcome::unknown(fmt::format("set provider unavailable for `{}`", v1));
        return PredicateOutcome::of(*member, "typed token set membership");
    }
    // The call can hold or stay Unknown but does not fail, because the lexicon is partial and a
    // word it lacks may still exist.
    if (name == "known-word") {
        if (tok.readings.empty())
            return PredicateOutcome::unknown("absence from a partial lexicon is not evidence");
        return PredicateOutcome::holds("compatible pack form or reading");
    }
    if (name == "case-marked") {
        // Each condition is checked before the mark is trusted: a known nominal part of speech,
        // then a declension that is not fixed. Only then does a typed final vowel count as a case
        // mark, and its absence as Fails.
        const auto p = lookup("pos");
        if (!p)
            return PredicateOutcome::unknown("case-marked needs a unanimous pack part of speech");
        if (!nominal_pos(*p))
            return PredicateOutcome::fails("non-nominal pack part of speech");
        const auto d = lookup("declension");
        if (!d)
            return PredicateOutcome::unknown("case-marked needs pack declension to exclude fixed endings");
        if (*d == "indeclinable")
            return PredicateOutcome::fails("indeclinable final mark is not a case mark");
        return PredicateOutcome::of(has_typed_ending(tok.text, "case"), "typed nominal case-ending mark");
    }
    if (name == "mood-marked") {
        const auto p = lookup("pos");
        if (!p)
            return PredicateOutcome::unknown("mood-marked needs a unanimous pack part of speech");
        if (*p != "verb")
            return PredicateOutcome::fails("non-verb pack part of speech");
        const auto tense = lookup("tense");
        // A verb with no unanimous tense differs from both names and so ends here as well. Mood is
        // asked only of the imperfect, which the pack may label with either word.
        if (tense != "present" && tense != "imperfect")
            return PredicateOutcome::unknown("mood is defined only for a known imperfect verb");
        const auto cl = text::mark_clusters(tok.text);
        if (cl.empty())
            return PredicateOutcome::fails("empty token has no mood mark");
        const char32_t last = cl.back().letter;
        // These final letters may be part of the stem or of a person ending, so a mark on them, or
        // its absence, does not show the mood.
        if (last == 0x0627 || last == 0x0646 || last == 0x0648 || last == 0x064A)
            return PredicateOutcome::unknown("weak or nun endings can encode stem or person rather than mood");
        return PredicateOutcome::of(has_typed_ending(tok.text, "mood"), "typed sound-verb mood mark");
    }
    if (name == "clause-start") {
        if (t.index == 0)
            return PredicateOutcome::holds("sentence-initial token");
        const std::string& prev = token(m_ctx, t.index - 1).text;
        const bool marker = text::word_matches(prev, "و", text::MatchMode::WordIs) || text::word_matches(prev, "فَ", text::MatchMode::WordIs)
            || text::word_matches(prev, "ثُمَّ", text::MatchMode::WordIs);
        return PredicateOutcome::of(marker, "previous token is a listed clause marker");
    }
    // Both bounds are included: with 3 and 10, the values 3 and 10 hold and 11 fails. A proven
    // non-numeral fails too, while a doubtful numeral passes its reason on as Unknown.
    if (name == "numeral-range") {
        const auto low = plain_bound(t.value1), high = plain_bound(t.value2);
        if (!low || !high)
            return PredicateOutcome::unknown("numeral-range bounds are not plain integers");
        const NumeralValue v = numeral_value(m_ctx, t.index);
        if (const auto* x = std::get_if<NumeralValue::Value>(&v.value))
            return PredicateOutcome::of(*low <= x->value && x->value <= *high, "numeral list or digit value");
        if (const auto* x = std::get_if<NumeralValue::NotNumeral>(&v.value))
            return PredicateOutcome::fails(std::string(x->reason));
        return PredicateOutcome::unknown(std::string(std::get<NumeralValue::Unknown>(v.value).reason));
    }
    if (name == "gender-polarity")
        return gender_polarity(m_ctx, c);
    if (name == "word-ends-sukun") {
        const auto cells = text::split_cells(tok.text);
        // A binary search needs the marks in ascending order, so this relies on `split_cells`
        // delivering them sorted; if that changes, a typed sukun could be missed.
        const bool sukun = !cells.empty() && std::binary_search(cells.back().marks.begin(), cells.back().marks.end(), text::kSukun);
        return PredicateOutcome::of(sukun, "typed final cell");
    }
    if (name == "word-starts-wasl") {
        // Only the explicit letter alif wasla, U+0671, is proof. Writers commonly use a plain alif
        // for it, so other spellings give Unknown and not Fails.
        if (tok.text.starts_with("\u0671"))
            return PredicateOutcome::holds("explicit connecting alif");
        return PredicateOutcome::unknown("an unmarked alif does not prove or refute lexical wasl");
    }
    if (name == "tanwin-fatha-misplaced")
        return tanwin_fatha_misplaced(tok.text);
    if (is_verb_predicate(name) || is_slot_predicate(name)) {
        if (!m_ctx.pack)
            return PredicateOutcome::unknown("no compatible pack form or reading supplies morphology");
        // A name that is a slot predicate is answered from attested evidence even if it counts as
        // a verb predicate too. Of the remaining ones, only "first-radical-in" passes on its
        // argument.
        if (is_slot_predicate(name))
            return attested_evidence(*m_ctx.pack, m_ctx.switches, tok.text, name);
        return pack_evidence(*m_ctx.pack, tok.text, name, name == "first-radical-in" ? v1 : std::string());
    }
    if (name == "enclitic-follows")
        return enclitic_follows(static_cast<std::size_t>(t.index), v1);
    if (name == "ends-with")
        return ends_with(static_cast<std::size_t>(t.index), v1);
    return PredicateOutcome::unknown(fmt::format("provider unavailable: {}", print_call(c)));
}

// Requires a pack, which both callers check first. The result is empty when there is no split to
// speak of, otherwise a proven split or the reason why a cut failed. An empty result is kept as
// well, so a word is analysed once per sentence when there is a store for answers.
std::optional<std::variant<provider::ProvenSplit, provider::CutFailure>> PackHost::pronoun_split(std::size_t index) const
{
    const RoleToken& tok = m_ctx.analysis.tokens[index];
    auto* kept = m_ctx.readings ? m_ctx.readings->answers(index) : nullptr;
    if (!kept)
        return provider::proven_pronoun_split(*m_ctx.pack, m_ctx.switches, tok.text);
    if (!kept->split)
        kept->split = provider::proven_pronoun_split(*m_ctx.pack, m_ctx.switches, tok.text);
    return *kept->split;
}

// Both branches look for the same suffix. With a readings store, the skeleton already kept for
// this word is handed over instead of being derived again.
std::optional<provider::RawCut> PackHost::inventory_suffix(std::size_t index, const std::set<std::string>& inventory) const
{
    const std::string& typed = m_ctx.analysis.tokens[index].text;
    if (m_ctx.readings)
        return provider::find_inventory_suffix(typed, m_ctx.readings->forms(index, typed).skeleton, inventory);
    return provider::find_inventory_suffix(typed, inventory);
}

// Only a split proved from the lexicon, on a word with no reading as a whole, gives Holds. A
// suffix that merely looks like a pronoun gives Unknown, since the same letters may belong to the
// stem. Fails means that no such suffix is there at all.
PredicateOutcome PackHost::enclitic_follows(std::size_t index, const std::string& set) const
{
    const RoleToken& tok = m_ctx.analysis.tokens[index];
    if (set != "PRONOUN")
        return PredicateOutcome::unknown(fmt::format("enclitic set `{}` is not available", set));
    if (!m_ctx.pack)
        return PredicateOutcome::unknown("pack suffix inventory is empty");
    const provider::OrqPack& pack = *m_ctx.pack;
    if (auto split = pronoun_split(index)) {
        if (const auto* f = std::get_if<provider::CutFailure>(split.operator->()))
            return PredicateOutcome::unknown(std::string(f->reason));
        // The split is proved, but the unsplit word is known too, so the pronoun is only one of
        // the possible analyses.
        if (!tok.readings.empty())
            return PredicateOutcome::unknown("A24 suffix-ambiguous: the whole word also has an unsplit reading");
        return PredicateOutcome::holds("P56 lexicon-proven pronoun split");
    }
    if (const auto* inventory = provider::pronoun_suffix_inventory(pack, m_ctx.switches)) {
        const auto cut = inventory_suffix(index, *inventory);
        if (!cut)
            return PredicateOutcome::fails("no inventory pronoun suffix on the typed token");
        if (const auto* f = std::get_if<provider::CutFailure>(&*cut))
            return PredicateOutcome::unknown(std::string(f->reason));
        return PredicateOutcome::unknown("A24 suffix-not-segmented: an inventory suffix match does not prove an attached pronoun");
    }
    // With no suffix tables to compare against, not finding a suffix says nothing, so this must
    // come before the Fails below.
    if (pack.affix_tables.suffixes.empty() && pack.affix_tables.enclitics.empty())
        return PredicateOutcome::unknown("pack suffix inventory is empty");
    if (!provider::ends_with_tatweel_lemma(pack, tok.text) && !provider::speaker_ya_test(pack, tok.text))
        return PredicateOutcome::fails("no pack pronoun-like suffix matches the typed token");
    return PredicateOutcome::unknown("a suffix-like spelling exists but pron-att membership is absent");
}

// Tests the ending of the whole token first, then the ending of the stem in front of an attached
// pronoun. A rule about a suffix can thus hold for a word whose suffix is followed by a pronoun,
// provided the split is proved.
PredicateOutcome PackHost::ends_with(std::size_t index, const std::string& suffix) const
{
    const RoleToken& tok = m_ctx.analysis.tokens[index];
    if (!text::is_arabic_word(tok.text))
        return PredicateOutcome::unknown("ends-with applied to a non-Arabic word");
    const auto cells = text::split_cells(suffix);
    // The suffix must contain at least one Arabic letter. The gap between the first two ranges
    // leaves out tatweel, U+0640, so a suffix of tatweel and marks is turned away.
    const bool letters = std::any_of(cells.begin(), cells.end(), [](const text::LetterCell& c) {
        const char32_t l = c.letter;
        return (l >= 0x0621 && l <= 0x063A) || (l >= 0x0641 && l <= 0x064A) || l == 0x066E || l == 0x066F || (l >= 0x0671 && l <= 0x06D3);
    });
    if (!letters)
        return PredicateOutcome::fails("empty or letter-free suffix");
    if (context_word_matches(m_ctx, index, suffix, text::MatchMode::WordEnds))
        return PredicateOutcome::holds("whole typed token suffix");
    if (!m_ctx.pack)
        return PredicateOutcome::fails("whole token and no potential pronoun suffix match");
    const provider::OrqPack& pack = *m_ctx.pack;
    if (auto split = pronoun_split(index)) {
        if (const auto* f = std::get_if<provider::CutFailure>(split.operator->()))
            return PredicateOutcome::unknown(std::string(f->reason));
        // Collects the distinct answers of the possible stems. One element means that they agree
        // and the call can be decided; two mean true and false side by side. An empty set, with no
        // stem and no reading, is Unknown as well.
        std::set<bool> outcomes;
        for (const auto& stem : std::get<provider::ProvenSplit>(*split).stems)
            outcomes.insert(text::word_matches(stem, suffix, text::MatchMode::WordEnds));
        // The whole word has already failed the comparison above, so each unsplit reading stands
        // for a "no". If the stems say yes and the word is also known as a whole, the set holds
        // both answers and the result is Unknown.
        if (!tok.readings.empty())
            outcomes.insert(false);
        if (outcomes.size() == 1)
            return PredicateOutcome::of(*outcomes.begin(), "P56 stem before a lexicon-proven pronoun split");
        return PredicateOutcome::unknown("A24 suffix-ambiguous: split and unsplit readings disagree on the stem ending");
    }
    const auto* inventory = provider::pronoun_suffix_inventory(pack, m_ctx.switches);
    if (!inventory) {
        if (provider::ends_with_tatweel_lemma(pack, tok.text))
            return PredicateOutcome::unknown("pack lacks the pron-att group needed to strip this suffix");
        if (provider::speaker_ya_test(pack, tok.text)) {
            auto clusters = text::mark_clusters(tok.text);
            // Drops the last letter with its marks and joins the typed text of the rest, so the
            // suffix is compared with a stem that keeps its own marks. Even a match gives only
            // Unknown, since the final letter has not been proved to be a pronoun.
            clusters.pop_back();
            std::string before;
            for (const auto& c : clusters)
                before += c.text;
            if (text::word_matches(before, suffix, text::MatchMode::WordEnds))
                return PredicateOutcome::unknown("the stem before a mistyped speaker ya may carry the suffix");
        }
        return PredicateOutcome::fails("whole token and no potential pronoun suffix match");
    }
    const auto cut = inventory_suffix(index, *inventory);
    if (!cut)
        return PredicateOutcome::fails("whole token and no pron-att suffix");
    if (const auto* f = std::get_if<provider::CutFailure>(&*cut))
        return PredicateOutcome::unknown(std::string(f->reason));
    return PredicateOutcome::unknown("A24 suffix-not-segmented: an inventory suffix match does not prove an attached pronoun");
}

// Holds here means that the requirement is broken: the known value differs from the one required.
// With "case" and "nominative" required, a word whose readings are all genitive holds, one with
// nominative readings fails, and one with mixed readings is Unknown. A missing target word is
// Unknown too.
PredicateOutcome PackHost::action(const RuleCall& a) const
{
    if (a.name != "require")
        return PredicateOutcome::unknown("require-form needs a form analyzer");
    const Target t = target_of(m_ctx, a);
    if (!t.inside)
        return PredicateOutcome::unknown("required word selector outside the sentence");
    const RoleToken& tok = token(m_ctx, t.index);
    const std::string feature(t.value1.value_or(""));
    // Text is often written without vowels, so an ending that was not typed cannot be wrong. This
    // test comes before the readings are consulted, because they may name a case or mood the
    // writer never marked.
    if ((feature == "case" || feature == "mood") && !has_typed_ending(tok.text, feature))
        return PredicateOutcome::fails("required ending is absent, not a violation");
    const auto v = unanimous_feature_value(tok, feature);
    if (!v)
        return PredicateOutcome::unknown("required value presence or correctness is unproven");
    return PredicateOutcome::of(*v != t.value2.value_or(""), "present unanimous pack value is compared with the requirement");
}

}
