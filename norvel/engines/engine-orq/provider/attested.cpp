/*
 * Finds the dictionary readings of an Arabic word: entries stored under its vowelless skeleton,
 * and readings built by cutting that skeleton into prefix, stem and suffix and checking the pieces
 * against the affix tables. token_readings merges the two sources, refuses the word when they
 * conflict, and narrows the rest by typed vowels and lexical class; memo_readings adds the
 * proclitic split as a fallback and caches the answer. The pronoun and dual helpers reuse the same
 * skeleton and cluster comparisons to cut endings off a word. Results are memoized in the pack,
 * which callers hold as const, so the memo fields are touched under the pack's locks, and those
 * locks are released while readings are computed.
 */
#include "engines/engine-orq/provider/attested.h"

#include "engines/engine-orq/text/proclitics.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace calvera::orq::provider {

namespace {

// Marks are held as a set, so two spellings compare equal whatever order the marks on a letter
// were typed in.
struct Cluster {
    char32_t letter;
    std::set<char32_t> marks;
};

std::vector<Cluster> clusters_of(std::string_view text)
{
    std::vector<Cluster> out;
    for (auto& c : text::mark_clusters(text))
        out.push_back(Cluster{c.letter, std::set<char32_t>(c.marks.begin(), c.marks.end())});
    return out;
}

// The forms a typed word may be compared with. The optional ones can be empty, so callers test
// each before using it.
std::vector<std::optional<std::string>> spellings(const PackEntry& e) { return {e.surface, e.vocalized, e.stem_vocalized}; }

// The range runs from fathatan to kasra, so it takes in the tanwin marks and the short vowels.
// Shadda lies just outside it and is compared separately.
bool vowel_or_sukun(char32_t m) { return (m >= 0x064B && m <= 0x0650) || m == text::kSukun; }

// One-sided test: a vowel the writer left out is accepted, a vowel that contradicts the spelling
// is not. Against كَتَبَ a bare كتب passes, while كُتب fails because the damma is not among the
// marks of the first letter. Shadda must agree in both directions, since it stands for a doubled
// consonant.
bool compatible_spelling(const std::vector<Cluster>& typed, std::string_view spelling)
{
    const auto s = clusters_of(spelling);
    if (s.size() != typed.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].letter != typed[i].letter)
            return false;
        if (s[i].marks.contains(text::kShadda) != typed[i].marks.contains(text::kShadda))
            return false;
        // The last letter carries the case or mood ending, so its vowels are not compared. Its
        // shadda has already been checked above.
        if (i + 1 == s.size())
            continue;
        for (char32_t m : typed[i].marks)
            if (vowel_or_sukun(m) && !s[i].marks.contains(m))
                return false;
    }
    return true;
}

// The byte offsets at which the characters of the skeleton start, and its length.
std::vector<std::size_t> boundaries(const std::string& k)
{
    // Two letters of two bytes each give 0, 2, 4; an empty skeleton gives just 0. The count is
    // therefore one more than the number of letters, which matters when it is compared with
    // kMaxBoundaryPositions.
    std::vector<std::size_t> p;
    for (std::size_t i = 0; i < k.size();) {
        p.push_back(i);
        i += base::utf8::decode(k, i).length;
    }
    p.push_back(k.size());
    return p;
}

// These are the same four classes that attested_assembly_enabled can switch on; a class added to
// one of them needs adding to the other.
bool assembling_pos(const PackEntry& e)
{
    return e.pos && (*e.pos == "verb" || *e.pos == "noun" || *e.pos == "proper-noun" || *e.pos == "adjective");
}

// True also when the root is missing or does not have three letters, so doubt counts as weak. قول
// is caught by its waw and مدد by its equal last two letters, while كتب gives false. The size test
// has to come first because it guards the indexing.
bool weak_or_doubled_root(const std::optional<std::string>& root)
{
    if (!root)
        return true;
    const auto r = text::scalars(text::lookup_skeleton(*root));
    if (r.size() != 3 || r[1] == r[2])
        return true;
    return std::any_of(r.begin(), r.end(), [](char32_t c) { return c == 0x0627 || c == 0x0648 || c == 0x064A; });
}

// The affix's own value wins over the fallback. A feature absent from both gives nullopt, and two
// such results compare equal in cell_moods.
std::optional<std::string> feature_or(const std::map<std::string, std::string>& own, const std::map<std::string, std::string>& fallback,
                                      const std::string& name)
{
    if (auto it = own.find(name); it != own.end())
        return it->second;
    if (auto it = fallback.find(name); it != fallback.end())
        return it->second;
    return std::nullopt;
}

// The moods the suffix table offers for the same person, number, gender, tense and voice as s.
std::set<std::string> cell_moods(const AttestedProvider& p, const PackEntry& e, const AffixRecord& a, const AffixRecord& s)
{
    std::set<std::string> moods;
    // Goes through the whole suffix table, not just the suffixes spelled like s, because another
    // mood of the same person may have a different ending. The caller must already have checked
    // that e has a stem class.
    for (const auto& [key, list] : p.suffixes) {
        for (const auto& t : list) {
            if (!affix_compatible(p, "stem-suffix", *e.stem_class, t.klass) || !affix_compatible(p, "prefix-suffix", a.klass, t.klass))
                continue;
            bool same = true;
            // Suffix features are read first and the prefix fills the gaps, for both sides alike,
            // so a person marked on the prefix alone still counts in the comparison.
            for (const char* f : {"person", "number", "gender", "tense", "voice"})
                same = same && feature_or(t.features, a.features, f) == feature_or(s.features, a.features, f);
            if (!same)
                continue;
            if (auto it = t.features.find("mood"); it != t.features.end())
                moods.insert(it->second);
        }
    }
    return moods;
}

}

// Every mark must agree, the final vowel included, which makes this stricter than
// spelling_compatible. One matching spelling of the entry is enough.
bool spelling_matches_exactly(const PackEntry& entry, std::string_view typed)
{
    const auto t = clusters_of(typed);
    for (const auto& s : spellings(entry)) {
        if (!s)
            continue;
        const auto c = clusters_of(*s);
        // The size test must precede std::equal, which reads as many clusters from t as c holds.
        if (c.size() == t.size()
            && std::equal(c.begin(), c.end(), t.begin(), [](const Cluster& a, const Cluster& b) { return a.letter == b.letter && a.marks == b.marks; }))
            return true;
    }
    return false;
}

bool spelling_compatible(const PackEntry& entry, std::string_view typed)
{
    const auto t = clusters_of(typed);
    for (const auto& s : spellings(entry))
        if (s && compatible_spelling(t, *s))
            return true;
    return false;
}

// Looser matches are returned only when no entry matches exactly. The pointers lead into
// pack.entries and last no longer than the entries there.
std::vector<const PackEntry*> compatible_entries(const OrqPack& pack, std::string_view typed)
{
    std::vector<const PackEntry*> out;
    const auto it = pack.entries.find(text::lookup_skeleton(typed));
    if (it == pack.entries.end())
        return out;
    for (const auto& e : it->second)
        if (spelling_matches_exactly(e, typed))
            out.push_back(&e);
    if (!out.empty())
        return out;
    for (const auto& e : it->second)
        if (spelling_compatible(e, typed))
            out.push_back(&e);
    return out;
}

bool attested_assembly_enabled(const PackEntry& e, const SwitchMap& switches)
{
    if (!e.pos)
        return false;
    if (*e.pos == "verb")
        return switch_on(switches, "attested-finite");
    if (*e.pos == "noun" || *e.pos == "proper-noun" || *e.pos == "adjective")
        return switch_on(switches, "attested-nominal");
    return false;
}

// Nouns, adjectives and proper nouns count as one family and verbs as another. An entry without a
// part of speech belongs to neither, not even beside another such entry.
bool same_word_class_family(const PackEntry& a, const PackEntry& b)
{
    if (!a.pos || !b.pos)
        return false;
    auto nominal = [](const std::string& p) { return p == "noun" || p == "adjective" || p == "proper-noun"; };
    return (*a.pos == "verb" && *b.pos == "verb") || (nominal(*a.pos) && nominal(*b.pos));
}

// Tries each cut of the skeleton into prefix, stem and suffix. Three letters have four boundaries
// and so six cuts with a non-empty stem. An affix may be the empty string if the table has a row
// for it.
std::vector<PackEntry> assemble_attested_readings(const OrqPack& pack, std::string_view word)
{
    const AttestedProvider& p = pack.affix_tables;
    const std::string k = text::lookup_skeleton(word);
    const auto positions = boundaries(k);
    std::vector<PackEntry> out;
    // Bounds the work before the nested loops start; a word that is too long gets no assembled
    // readings.
    if (positions.size() > kMaxBoundaryPositions)
        return out;
    for (std::size_t pi = 0; pi < positions.size(); ++pi) {
        const std::size_t i = positions[pi];
        const auto prefixes = p.prefixes.find(k.substr(0, i));
        if (prefixes == p.prefixes.end())
            continue;
        // Starting one boundary after the prefix keeps the stem at least one letter long.
        for (std::size_t pj = pi + 1; pj < positions.size(); ++pj) {
            const std::size_t j = positions[pj];
            const auto suffixes = p.suffixes.find(k.substr(j));
            if (suffixes == p.suffixes.end())
                continue;
            const auto stems = pack.entries.find(k.substr(i, j - i));
            if (stems == pack.entries.end())
                continue;
            for (const auto& e : stems->second) {
                // The stem class and vocalized stem are dereferenced in the loops below, so
                // entries lacking either have to be dropped here.
                if (!assembling_pos(e) || !e.stem_class || !e.stem_vocalized)
                    continue;
                for (const auto& a : prefixes->second) {
                    if (!affix_compatible(p, "prefix-stem", a.klass, *e.stem_class))
                        continue;
                    for (const auto& s : suffixes->second) {
                        // Together with the check above, all three pairings must be allowed:
                        // prefix with stem, stem with suffix, and prefix with suffix.
                        if (!affix_compatible(p, "stem-suffix", *e.stem_class, s.klass) || !affix_compatible(p, "prefix-suffix", a.klass, s.klass))
                            continue;
                        const std::string v = text::normalize_token(a.surface + *e.stem_vocalized + s.surface);
                        // Joining and normalizing the vocalized pieces can change letters, so the
                        // result is kept only if it still folds to the skeleton that was cut.
                        if (text::lookup_skeleton(v) != k)
                            continue;
                        // The copy keeps the stem entry's lexeme, root and other data, while the
                        // spelling fields are replaced by those of the whole word. Clearing
                        // stem_vocalized also stops the spelling test below from comparing the
                        // typed word with the bare stem.
                        PackEntry r = e;
                        r.skel = k;
                        r.surface = v;
                        r.vocalized = v;
                        r.stem_vocalized.reset();
                        r.enclitics.reset();
                        r.stem_class.reset();
                        if (*e.pos == "verb") {
                            r.attested_finite = 1;
                            // A verb's inflection comes from its affixes alone, so the stem's own
                            // values are erased. A feature that neither affix supplies is recorded
                            // as open rather than left silently absent.
                            for (const char* f : {"tense", "mood", "voice", "person", "number", "gender"}) {
                                r.features.erase(f);
                                if (!a.features.contains(f) && !s.features.contains(f))
                                    r.open_features.insert(f);
                            }
                            const auto moods = cell_moods(p, e, a, s);
                            const bool full = moods.contains("indicative") && moods.contains("subjunctive") && moods.contains("jussive");
                            // The mood counts as settled only for a sound root whose suffix table
                            // offers the indicative, subjunctive and jussive for this same person.
                            // The condition groups as (weak or not full) ? 1 : 0.
                            r.mood_open = weak_or_doubled_root(e.root) || !full ? 1 : 0;
                        }
                        for (const auto& [name, value] : a.features)
                            r.features[name] = value;
                        // Written after the prefix features, so on a clash the suffix value
                        // stands.
                        for (const auto& [name, value] : s.features)
                            r.features[name] = value;
                        if (*e.pos != "verb") {
                            // For nominals a gender survives only if the entry itself lists the
                            // same one. A masculine entry with a feminine suffix ends up with no
                            // gender, and so does an entry that lists none.
                            const auto g = r.features.find("gender");
                            const auto eg = e.features.find("gender");
                            if (g != r.features.end() && !(eg != e.features.end() && eg->second == g->second))
                                r.features.erase(g);
                            // A singular suffix describes the ending, not the word: an entry
                            // listed as plural stays plural. When the entry gives no number, the
                            // feature is removed and marked open.
                            if (auto sn = s.features.find("number"); sn != s.features.end() && sn->second == "singular") {
                                if (auto en = e.features.find("number"); en != e.features.end()) {
                                    r.features["number"] = en->second;
                                } else {
                                    r.features.erase("number");
                                    r.number_open = 1;
                                }
                            }
                        }
                        // Tested against the word as typed, so its vowels can rule out an assembly
                        // whose letters fit. Different cuts can yield equal readings, of which one
                        // is kept.
                        if (!spelling_compatible(r, word) || std::find(out.begin(), out.end(), r) != out.end())
                            continue;
                        out.push_back(std::move(r));
                        // Too many readings give an empty result, not a truncated list that would
                        // look complete.
                        if (out.size() > kMaxAssembledReadings)
                            return {};
                    }
                }
            }
        }
    }
    return out;
}

std::vector<PackEntry> attested_readings(const OrqPack& pack, std::string_view word, const SwitchMap& switches)
{
    if (!switch_on(switches, "attested-finite") && !switch_on(switches, "attested-nominal"))
        return {};
    // The memo holds unfiltered readings and the switches are applied on the way out, so one
    // stored list serves calls with different switches.
    auto filtered = [&](const std::vector<PackEntry>& all) {
        std::vector<PackEntry> out;
        for (const auto& e : all)
            if (attested_assembly_enabled(e, switches))
                out.push_back(e);
        return out;
    };
    const std::string key(word);
    {
        std::lock_guard lock(*pack.attested_lock);
        if (auto it = pack.reading_memo.find(key); it != pack.reading_memo.end())
            return filtered(it->second);
    }
    // Assembly runs without the lock. Two threads may therefore assemble the same word, and the
    // store below allows for that.
    std::vector<PackEntry> r = assemble_attested_readings(pack, word);
    {
        std::lock_guard lock(*pack.attested_lock);
        // Once the memo is full, new results are still returned but no longer stored. Empty
        // results are stored too, which saves repeating a fruitless search.
        if (pack.reading_memo.size() <= kMaxMemoWords && pack.reading_memo_count + r.size() <= kMaxMemoReadings) {
            auto& slot = pack.reading_memo[key];
            // The old slot size is subtracted because another thread may have filled this word in
            // between; for a new slot it is zero.
            pack.reading_memo_count = pack.reading_memo_count - slot.size() + r.size();
            slot = r;
        }
    }
    return filtered(r);
}

// Collects the pronouns that can end the word when the rest is an attested stem with an allowed
// prefix. An empty optional covers both no analysis and too many, and is memoized like any other
// answer.
std::optional<std::set<std::string>> attached_pronoun_texts(const OrqPack& pack, std::string_view word)
{
    const std::string key(word);
    {
        std::lock_guard lock(*pack.pronoun_lock);
        if (auto it = pack.pronoun_memo.find(key); it != pack.pronoun_memo.end())
            return it->second;
    }
    const AttestedProvider& p = pack.affix_tables;
    const std::string k = text::lookup_skeleton(word);
    const auto positions = boundaries(k);
    std::optional<std::set<std::string>> result;
    std::set<std::string> found;
    std::size_t analyses = 0;
    bool overflow = positions.size() > kMaxBoundaryPositions;
    for (std::size_t pi = 0; !overflow && pi < positions.size(); ++pi) {
        const std::size_t i = positions[pi];
        const auto prefixes = p.prefixes.find(k.substr(0, i));
        if (prefixes == p.prefixes.end())
            continue;
        // Stops one boundary earlier than the suffix loop in assemble_attested_readings, so the
        // pronoun part has at least one letter.
        for (std::size_t pj = pi + 1; !overflow && pj + 1 < positions.size(); ++pj) {
            const std::size_t j = positions[pj];
            const auto pronouns = p.enclitics.find(k.substr(j));
            const auto stems = pack.entries.find(k.substr(i, j - i));
            if (pronouns == p.enclitics.end() || stems == pack.entries.end())
                continue;
            for (const auto& e : stems->second) {
                if (overflow || !assembling_pos(e) || !e.stem_class || !e.stem_vocalized)
                    continue;
                for (const auto& a : prefixes->second) {
                    if (overflow || !affix_compatible(p, "prefix-stem", a.klass, *e.stem_class))
                        continue;
                    for (const auto& c : pronouns->second) {
                        if (!std::string_view(k).ends_with(c.pronoun))
                            continue;
                        if (!affix_compatible(p, "stem-suffix", *e.stem_class, c.klass) || !affix_compatible(p, "prefix-suffix", a.klass, c.klass))
                            continue;
                        const std::string v = text::normalize_token(a.surface + *e.stem_vocalized + c.surface);
                        if (text::lookup_skeleton(v) != k)
                            continue;
                        // The probe carries just this one spelling, so typed vowels are compared
                        // with the assembled form and nothing else.
                        PackEntry probe;
                        probe.skel = k;
                        probe.surface = v;
                        if (!spelling_compatible(probe, word))
                            continue;
                        found.insert(c.pronoun);
                        // Counts analyses, not distinct pronouns, and allows kMaxAssembledReadings
                        // of them, the same limit as assembly. The break leaves the innermost
                        // loop; the overflow tests in the outer loops end the rest.
                        if (++analyses >= kMaxAssembledReadings + 1) {
                            overflow = true;
                            break;
                        }
                    }
                }
            }
        }
    }
    if (!overflow && !found.empty())
        result = std::move(found);
    {
        std::lock_guard lock(*pack.pronoun_lock);
        if (pack.pronoun_memo.size() <= kMaxMemoWords)
            pack.pronoun_memo[key] = result;
    }
    return result;
}

// Cuts a folded suffix off the typed text while keeping the stem's marks as written. In كِتَابُهُ
// with suffix ه there are five letters and b is 1, so the cut falls where the fifth letter starts,
// at byte 14, and the stem is كِتَابُ. If typed and folded letters cannot be lined up, a
// CutFailure is returned instead.
RawCut raw_suffix_cut(std::string_view typed, std::string_view folded_suffix)
{
    const CutFailure fail{kSuffixCellBoundary};
    const std::string f = text::lookup_skeleton(typed);
    const std::size_t n = text::scalars(f).size();
    struct Letter {
        std::size_t offset;
        char32_t c;
    };
    std::vector<Letter> letters;
    for (std::size_t i = 0; i < typed.size();) {
        const auto d = base::utf8::decode(typed, i);
        if (d.scalar != text::kTatweel && !text::is_mark(d.scalar))
            letters.push_back({i, d.scalar});
        i += d.length;
    }
    // Letter offsets, skeleton letters and mark clusters must agree in number; otherwise a
    // position counted in the skeleton would point at the wrong typed letter.
    if (letters.size() != n || text::mark_clusters(typed).size() != n)
        return fail;
    const std::size_t b = text::scalars(folded_suffix).size();
    // An empty suffix is refused. One as long as the word passes, which leaves it to callers to
    // require a minimum stem.
    if (b < 1 || b > n)
        return fail;
    const std::size_t cut = letters[n - b].offset;
    std::string raw;
    for (std::size_t i = n - b; i < n; ++i)
        raw += base::utf8::encode(letters[i].c);
    // The suffix must be typed in exactly its folded letters. A typed letter that becomes the
    // right one only through folding is a failure.
    if (raw != folded_suffix || !std::string_view(f).ends_with(folded_suffix))
        return fail;
    // The stem is folded again on its own, because the cut is valid only if it gives the same
    // letters as the front part of the whole word's skeleton.
    if (text::lookup_skeleton(typed.substr(0, cut)) != f.substr(0, f.size() - folded_suffix.size()))
        return fail;
    return SuffixCut{std::string(typed.substr(0, cut))};
}

std::optional<RawCut> find_inventory_suffix(std::string_view typed, const std::set<std::string>& inventory)
{
    return find_inventory_suffix(typed, text::lookup_skeleton(typed), inventory);
}

// Picks the longest suffix that leaves at least two letters. A four-letter word can lose two
// letters but not three, as 4 is less than 3 + 2. No fitting suffix gives nullopt, while one that
// fits but cannot be cut cleanly gives a CutFailure inside the result.
std::optional<RawCut> find_inventory_suffix(std::string_view typed, std::string_view f, const std::set<std::string>& inventory)
{
    std::optional<std::size_t> n;  // counted only once a suffix fits
    const std::string* kept = nullptr;
    std::size_t kept_length = 0;
    for (const auto& s : inventory) {
        if (!f.ends_with(s))
            continue;
        if (!n)
            n = text::scalars(f).size();
        const std::size_t len = text::scalars(s).size();
        if (*n < len + 2)
            continue;
        // On equal length the later suffix in the inventory's order wins.
        if (!kept || len >= kept_length) {
            kept = &s;
            kept_length = len;
        }
    }
    if (!kept)
        return std::nullopt;
    return raw_suffix_cut(typed, *kept);
}

// Three outcomes must be told apart: nullopt when the test does not apply or proves nothing, a
// CutFailure when a proven pronoun cannot be cut off, and otherwise a split. The split's stem list
// is empty if none of the found pronouns is listed in the pack.
std::optional<std::variant<ProvenSplit, CutFailure>> proven_pronoun_split(const OrqPack& pack, const SwitchMap& switches, std::string_view typed)
{
    if (!switch_on(switches, "pron-att-proven-split"))
        return std::nullopt;
    // In Arabic a noun with tanwin or the article does not take an attached pronoun, so such words
    // are left out before the costlier search.
    if (text::typed_tanwin(typed) || text::lookup_skeleton(typed).starts_with("ال"))
        return std::nullopt;
    const auto found = attached_pronoun_texts(pack, typed);
    if (!found)
        return std::nullopt;
    // The lemmas are folded so that they compare with the pronoun texts, which were matched
    // against a skeleton.
    std::set<std::string> listed;
    for (const auto& l : pack.tatweel_lemmas)
        listed.insert(text::lookup_skeleton(l));
    ProvenSplit split;
    for (const auto& p : *found) {
        if (!listed.contains(p))
            continue;
        const RawCut c = raw_suffix_cut(typed, p);
        // One failed cut decides the whole answer, even if stems were already collected. A stem
        // under two letters below does the same with nullopt.
        if (const auto* f = std::get_if<CutFailure>(&c))
            return *f;
        const auto& stem = std::get<SuffixCut>(c).stem;
        if (text::mark_clusters(stem).size() < 2)
            return std::nullopt;
        if (std::find(split.stems.begin(), split.stems.end(), stem) == split.stems.end())
            split.stems.push_back(stem);
    }
    return split;
}

// Returns a pointer into the pack, or null when neither list applies. The full inventory has
// priority; the oblique list is reached if that switch is not explicitly on or its list is empty.
const std::set<std::string>* pronoun_suffix_inventory(const OrqPack& pack, const SwitchMap& switches)
{
    if (switch_explicitly_on(switches, "pron-att-inventory") && !pack.attached_pronoun_lemmas.empty())
        return &pack.attached_pronoun_lemmas;
    if (switch_explicitly_on(switches, "pron-att-case-fallback") && !pack.oblique_only_lemmas.empty())
        return &pack.oblique_only_lemmas;
    return nullptr;
}

}

namespace calvera::orq::provider {

bool ends_with_tatweel_lemma(const OrqPack& pack, std::string_view word)
{
    const std::size_t n = text::mark_clusters(word).size();
    // The two extra clusters keep a word from counting as a lemma plus a stem of fewer than two
    // letters.
    for (const auto& s : pack.tatweel_lemmas)
        if (n >= text::mark_clusters(s).size() + 2 && text::word_matches(word, s, text::MatchMode::WordEnds))
            return true;
    return false;
}

bool speaker_ya_test(const OrqPack& pack, std::string_view word)
{
    const auto w = text::mark_clusters(word);
    for (const auto& lemma : pack.tatweel_lemmas) {
        const auto s = text::mark_clusters(lemma);
        // Guards the back() calls and the access to the second-last cluster below.
        if (s.empty() || w.size() < s.size() + 2)
            continue;
        if (s.back().letter != 0x064A || w.back().letter != 0x064A)
            continue;
        // The lemma's ya may be bare or carry short vowels; a sukun, shadda or tanwin on it
        // excludes the lemma.
        if (!std::all_of(s.back().marks.begin(), s.back().marks.end(), [](char32_t m) { return m == text::kFatha || m == text::kDamma || m == text::kKasra; }))
            continue;
        // The typed ya must carry a damma and nothing else, so a bare ya does not pass.
        if (w.back().marks != std::vector<char32_t>{text::kDamma})
            continue;
        const auto& before = w[w.size() - 2];
        if (before.letter != 0x0627 || !before.marks.empty() || before.text != "ا")
            continue;
        bool same = true;
        // Compares backwards from the second-last cluster, since the final ya has its own rules
        // above. A lemma of one cluster skips the loop and matches on those rules alone; for a
        // longer one, d = 1 lines its second-last letter up with the bare alif.
        for (std::size_t d = 1; same && d < s.size(); ++d) {
            const auto& a = s[s.size() - 1 - d];
            const auto& b = w[w.size() - 1 - d];
            same = a.letter == b.letter && std::set<char32_t>(a.marks.begin(), a.marks.end()) == std::set<char32_t>(b.marks.begin(), b.marks.end());
        }
        if (same)
            return true;
    }
    return false;
}

}

namespace calvera::orq::provider {

namespace {

// One reading of another class is enough to fail, and so is an empty list. Proper nouns do not
// qualify here although other helpers treat them as nominal.
bool declinable_nominal_list(const std::vector<PackEntry>& readings)
{
    return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const PackEntry& e) {
        return e.pos && (*e.pos == "noun" || *e.pos == "adjective") && e.declension != "indeclinable";
    });
}

std::string written(const std::vector<text::MarkCluster>& cells, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += cells[i].text;
    return out;
}

// Lets the dual tests run only if the pack has a dual alternation: a construct row for the
// construct form, a row with dual number for the full ending.
bool has_row(const OrqPack& pack, bool construct)
{
    return std::any_of(pack.alternations.begin(), pack.alternations.end(), [&](const AlternationRow& r) {
        return r.klass == "dual" && (construct ? r.state == "construct" : r.number == "dual");
    });
}

// True for a letter without marks as well, so an unvowelled ya counts like one with sukun.
bool only_sukun(const std::vector<char32_t>& marks) { return std::all_of(marks.begin(), marks.end(), [](char32_t m) { return m == text::kSukun; }); }

}

bool has_final_tanwin(std::string_view word)
{
    const auto cells = text::mark_clusters(word);
    if (cells.empty())
        return false;
    auto tanwin = [](const text::MarkCluster& c) {
        return std::any_of(c.marks.begin(), c.marks.end(), [](char32_t m) { return m >= 0x064B && m <= 0x064D; });
    };
    const auto& last = cells.back();
    // Tanwin before a silent final letter sits on the letter before it: in كِتَابًا the last alif
    // is bare and the mark is on the ba. If the alif itself carries the mark, the last cluster is
    // tested instead.
    if (cells.size() >= 2 && (last.letter == 0x064A || last.letter == 0x0627) && last.marks.empty())
        return tanwin(cells[cells.size() - 2]);
    return tanwin(last);
}

void select_tanwin_and_tier(std::vector<PackEntry>& readings, std::string_view word, const SwitchMap& switches)
{
    auto is_verb = [](const PackEntry& e) { return e.pos && *e.pos == "verb"; };
    // Verbs do not take tanwin, so they give way to other readings. If the list holds nothing but
    // verbs it is left alone, since erasing them would empty it.
    if (switch_on(switches, "select-tanwin") && has_final_tanwin(word) && !std::all_of(readings.begin(), readings.end(), is_verb))
        std::erase_if(readings, is_verb);
    if (switch_on(switches, "select-tier") && !readings.empty()) {
        // Keeps the readings with the lowest lexical class. Running after the tanwin step matters:
        // a verb in the lowest class is already gone and cannot push out a noun of a higher one.
        // The value is copied out before erase_if moves the elements.
        const auto best = std::min_element(readings.begin(), readings.end(), [](const PackEntry& a, const PackEntry& b) {
                              return a.lexical_class < b.lexical_class;
                          })->lexical_class;
        std::erase_if(readings, [&](const PackEntry& e) { return e.lexical_class != best; });
    }
}

std::vector<const PackEntry*> lexicon_entries(const OrqPack& pack, std::string_view skeleton, const SwitchMap& switches)
{
    std::vector<const PackEntry*> out;
    const std::string key(skeleton);
    if (auto it = pack.entries.find(key); it != pack.entries.end())
        for (const auto& e : it->second)
            out.push_back(&e);
    // Definite entries are a fallback, consulted only when the plain lookup is empty and the
    // article switch is on.
    if (!out.empty() || !switch_on(switches, "art-article"))
        return out;
    if (auto it = pack.definite_entries.find(key); it != pack.definite_entries.end())
        for (const auto& e : it->second)
            out.push_back(&e);
    return out;
}

// Combines lexicon entries with assembled readings, then lets typed vowels, tanwin and lexical
// class narrow them. A conflict between the sources gives no readings and a reason in abstention,
// so callers must tell that from a word that is simply not found.
TokenReadings token_readings(const OrqPack& pack, std::string_view word, const SwitchMap& switches)
{
    const std::string n = text::normalize_token(word);
    const std::string k = text::lookup_skeleton(n);
    const std::vector<PackEntry> assembled = attested_readings(pack, word, switches);
    const std::vector<const PackEntry*> lexicon = lexicon_entries(pack, k, switches);
    TokenReadings out;
    auto refuse = [&](std::string_view text) {
        out.readings.clear();
        out.abstention = std::string(text);
        out.tier_settled = false;
        return out;
    };
    // An entry without a lexeme id matches nothing here. The word class is compared too, so a
    // shared id across verb and noun is not enough.
    auto same_lexeme_assembled = [&](const PackEntry& e) {
        return e.lexeme_id && std::any_of(assembled.begin(), assembled.end(), [&](const PackEntry& r) {
                   return r.lexeme_id == e.lexeme_id && same_word_class_family(r, e);
               });
    };

    // A verb assembled from affixes against a proper noun of the same letters: the pack cannot say
    // which the writer meant.
    const bool assembled_verb = std::any_of(assembled.begin(), assembled.end(), [](const PackEntry& r) { return r.pos == "verb"; });
    if (assembled_verb) {
        const auto name = [&](const PackEntry& e) { return e.pos == "proper-noun" && spelling_compatible(e, word); };
        const bool in_lexicon = std::any_of(lexicon.begin(), lexicon.end(), [&](const PackEntry* e) { return name(*e); });
        if (in_lexicon || std::any_of(assembled.begin(), assembled.end(), name))
            return refuse(kFiniteNameTier);
    }
    // A lexicon entry assembly could build but does not reproduce: assembly would replace its lexeme.
    for (const PackEntry* e : lexicon) {
        // Passes over entries that assembly would not build under these switches, that
        // covered_by_assembly accepts, or whose vowels contradict the typed word; these raise no
        // conflict.
        if (!e->stem_class || !attested_assembly_enabled(*e, switches) || covered_by_assembly(pack.affix_tables, *e)
            || !spelling_compatible(*e, word))
            continue;
        // Assembled readings of the other family do not compete with this entry, so a noun entry
        // is not refused because of an assembled verb.
        if (std::none_of(assembled.begin(), assembled.end(), [&](const PackEntry& r) { return same_word_class_family(r, *e); }))
            continue;
        if (!same_lexeme_assembled(*e))
            return refuse(kFiniteLexemeSubset);
    }

    std::vector<PackEntry> candidates;
    for (const PackEntry* e : lexicon) {
        // An entry covered by assembly yields to the assembled readings, but only if there are
        // some; with none it remains a candidate.
        if (!assembled.empty() && attested_assembly_enabled(*e, switches) && covered_by_assembly(pack.affix_tables, *e))
            continue;
        // Assembly has already rebuilt this lexeme, with features taken from the affixes, so the
        // stored entry would repeat it.
        if (e->stem_class && attested_assembly_enabled(*e, switches) && same_lexeme_assembled(*e))
            continue;
        candidates.push_back(*e);
    }
    candidates.insert(candidates.end(), assembled.begin(), assembled.end());

    // In this mode exact spellings compete across all lexical classes: one exact match anywhere
    // removes the merely compatible ones before the class filter runs.
    if (!switch_on(switches, "select-final-vowel-tier")) {
        for (const auto& c : candidates)
            if (spelling_matches_exactly(c, n))
                out.readings.push_back(c);
        if (out.readings.empty())
            for (const auto& c : candidates)
                if (spelling_compatible(c, n))
                    out.readings.push_back(c);
        select_tanwin_and_tier(out.readings, word, switches);
        return out;
    }
    if (candidates.empty())
        return out;
    // Tier by tier, the typed vowels pick the exact spellings; a tier where none is exact stays whole.
    std::map<LexicalClass, std::vector<const PackEntry*>> tiers;
    // The groups point into candidates, which must not grow from here on. The map also puts lower
    // classes first in the output.
    for (const auto& c : candidates)
        if (spelling_compatible(c, n))
            tiers[c.lexical_class].push_back(&c);
    std::set<LexicalClass> unsettled;
    for (const auto& [klass, group] : tiers) {
        std::vector<const PackEntry*> exact;
        for (const PackEntry* c : group)
            if (spelling_matches_exactly(*c, n))
                exact.push_back(c);
        // Suppose the lowest class has two compatible entries, none exact, and the next class has
        // one exact. All three are kept at first; the class filter, if on, then leaves the first
        // two, and the answer counts as unsettled.
        if (exact.empty())
            unsettled.insert(klass);
        for (const PackEntry* c : exact.empty() ? group : exact)
            out.readings.push_back(*c);
    }
    select_tanwin_and_tier(out.readings, word, switches);
    // Checked after the filtering, so an unsettled class whose readings were removed no longer
    // counts.
    out.tier_settled = std::none_of(out.readings.begin(), out.readings.end(), [&](const PackEntry& r) { return unsettled.contains(r.lexical_class); });
    return out;
}

// Pools the readings of each tried spelling and requires them all to be declinable nouns or
// adjectives, so a single verb reading in the pool gives false. Under two clusters nothing is
// looked up.
bool declinable_nominal_stem(const OrqPack& pack, const std::vector<text::MarkCluster>& cells, const SwitchMap& switches, bool after_article)
{
    if (cells.size() < 2)
        return false;
    // A finite verb does not follow the article, so verb assembly is switched off there and cannot
    // spoil the pooled test.
    const SwitchMap sw = after_article ? switches_with_off(switches, "attested-finite") : switches;
    std::vector<std::string> spellings{written(cells, 0, cells.size())};
    // A stem cut before a dual ending keeps the vowel on its ta (مَدْرَسَتَـ): the ta marbuta it stands
    // for is tried without that vowel, which is the case ending's place.
    if (cells.back().letter == 0x062A)
        spellings.push_back(written(cells, 0, cells.size() - 1) + "ة");
    std::vector<PackEntry> all;
    for (const auto& s : spellings)
        for (auto& r : token_readings(pack, s, sw).readings)
            all.push_back(std::move(r));
    return declinable_nominal_list(all);
}

// True as well when neither map has the skeleton: the test asks whether another lexeme claims the
// spelling, not whether this one does.
bool spelling_owned_by_lexeme(const OrqPack& pack, const std::string& skeleton, std::int64_t id)
{
    for (const EntryMap* map : {&pack.entries, &pack.definite_entries})
        if (auto it = map->find(skeleton); it != map->end())
            for (const auto& e : it->second)
                if (e.lexeme_id != id)
                    return false;
    return true;
}

// A word that is not Arabic, or that starts with the letters of the article, gives false, so false
// does not mean the pack knows it. The map lookups come first because they are far cheaper than
// computing readings.
bool unknown_to_pack(const OrqPack& pack, std::string_view word, const SwitchMap& switches)
{
    if (!text::is_arabic_word(word))
        return false;
    const std::string k = text::lookup_skeleton(word);
    if (k.starts_with("ال") || pack.entries.contains(k) || pack.definite_entries.contains(k))
        return false;
    return token_readings(pack, word, switches).readings.empty();
}

bool attested_dual_ending(const OrqPack& pack, std::string_view word, const SwitchMap& switches)
{
    if (!text::is_arabic_word(word) || !has_row(pack, false))
        return false;
    const auto c = text::mark_clusters(word);
    const std::string k = text::lookup_skeleton(word);
    // Counts clusters, not bytes: the article is two letters, and its byte length is used
    // separately when the skeleton is cut.
    const std::size_t a = k.starts_with("ال") ? 2 : 0;
    if (pack.entries.contains(a ? k.substr(std::string_view("ال").size()) : k))
        return false;
    const std::size_t n = c.size();
    // Ensures that the ending's two letters and one stem letter exist beyond the article before
    // they are indexed.
    if (n < a + 3)
        return false;
    const auto& nun = c[n - 1];
    if (nun.letter != 0x0646 || std::find(nun.marks.begin(), nun.marks.end(), text::kShadda) != nun.marks.end())
        return false;
    const auto& mid = c[n - 2];
    const bool ya = mid.letter == 0x064A && only_sukun(mid.marks);
    const bool alif = mid.text == "ا";
    if (!ya && !alif)
        return false;
    const auto& last_stem = c[n - 3].marks;
    // The fatha before the ending must actually be typed. Without it ـين could just as well be a
    // plural, so an unvowelled word gives false.
    if (std::find(last_stem.begin(), last_stem.end(), text::kFatha) == last_stem.end())
        return false;
    // Leaves at least two stem letters once the ending and the article are taken off.
    // مَدْرَسَتَانِ has seven clusters and no article, so five remain.
    if (n - 2 - a < 2)
        return false;
    // The spelling tests above are cheap; the word's own readings, which rule a dual ending out, are not.
    if (!token_readings(pack, word, switches).readings.empty())
        return false;
    // The stem goes through the same lookup as every stem here, so a feminine stem in ت is also tried
    // with its ta marbuta: مَدْرَسَتَانِ is the dual of مَدْرَسَة.
    return declinable_nominal_stem(pack, std::vector<text::MarkCluster>(c.begin() + static_cast<std::ptrdiff_t>(a), c.end() - 2), switches, a == 2);
}

bool attested_construct_dual(const OrqPack& pack, std::string_view word, const SwitchMap& switches)
{
    // The second test also rules out words with the article, which a construct noun does not take;
    // that is why the stem below is looked up with after_article false.
    if (!has_row(pack, true) || !unknown_to_pack(pack, word, switches))
        return false;
    const auto c = text::mark_clusters(word);
    if (c.size() < 2)
        return false;
    const auto& last = c.back();
    if (!((last.letter == 0x064A && only_sukun(last.marks)) || last.text == "ا"))
        return false;
    const auto& before = c[c.size() - 2].marks;
    // Tanwin before the final alif marks an indefinite accusative such as كِتَابًا, not a dual.
    if (std::any_of(before.begin(), before.end(), [](char32_t m) { return m >= 0x064B && m <= 0x064D; }))
        return false;
    // The construct form has lost its nun, so one cluster is removed here where
    // attested_dual_ending removes two.
    return declinable_nominal_stem(pack, std::vector<text::MarkCluster>(c.begin(), c.end() - 1), switches, false);
}

}

namespace calvera::orq::provider {

namespace {

// Wider than the nominal classes used for assembly: pronouns, numerals, relatives and
// demonstratives can also follow a proclitic that takes nominals.
bool nominal_pos(const PackEntry& e)
{
    static constexpr std::array<std::string_view, 7> kNominal{"noun", "numeral", "pronoun", "relative", "adjective", "proper-noun", "demonstrative"};
    return e.pos && std::find(kNominal.begin(), kNominal.end(), *e.pos) != kNominal.end();
}

TokenReadings split_fallback(const OrqPack& pack, std::string_view token, const SwitchMap& switches)
{
    TokenReadings out;
    std::optional<std::string> reason;
    // The stems are looked up without assembly: a reading built from affixes around an unknown stem
    // would explain almost any letters after a proclitic.
    const SwitchMap plain = switches_with_off(switches, "attested-finite,attested-nominal");
    for (const auto& split : text::split_proclitics(token)) {
        // Any abstention for the stem is dropped here; what counts is whether this split has
        // readings.
        std::vector<PackEntry> found = token_readings(pack, split.stem, plain).readings;
        if (split.nominal_only)
            std::erase_if(found, [](const PackEntry& e) { return !nominal_pos(e); });
        if (found.empty()) {
            // The stem is explained by assembly alone. That one split makes the whole token
            // abstain below, even if another split has already given readings.
            if (!attested_readings(pack, split.stem, switches).empty())
                reason = std::string(kFiniteSplitPolicy);
            continue;
        }
        for (auto& e : found)
            if (std::find(out.readings.begin(), out.readings.end(), e) == out.readings.end())
                out.readings.push_back(std::move(e));
    }
    if (reason) {
        out.readings.clear();
        out.abstention = std::move(reason);
    }
    return out;
}

}

// Reads a token through a memo that serves one switch setting at a time. A call with another key
// discards what was stored, so alternating between settings gains nothing from it.
std::shared_ptr<const MemoReadings> memo_readings(const OrqPack& pack, std::string_view token, const SwitchMap& switches, const SwitchKey& key)
{
    {
        std::lock_guard lock(*pack.reading_cache_lock);
        const ReadingMemo& memo = pack.reading_cache;
        if (memo.switches && *memo.switches == key)
            if (auto it = memo.words.find(token); it != memo.words.end())
                return it->second;
    }
    auto entry = std::make_shared<MemoReadings>();
    entry->answer = token_readings(pack, token, switches);
    // Recorded before the fallback can replace the answer, so callers can tell a word read whole
    // from one read after a proclitic split.
    entry->whole_word_read = !entry->answer.readings.empty();
    // An abstention is a decision, not a gap, so the fallback runs only when the word has neither
    // readings nor a reason.
    if (entry->answer.readings.empty() && !entry->answer.abstention && switch_on(switches, "art-proclitic"))
        entry->answer = split_fallback(pack, token, switches);
    std::shared_ptr<const MemoReadings> answer = std::move(entry);
    const std::size_t count = answer->answer.readings.size();
    {
        std::lock_guard lock(*pack.reading_cache_lock);
        ReadingMemo& memo = pack.reading_cache;
        // The key is tested again because the lock was released and another thread may have
        // switched the memo meanwhile.
        if (!memo.switches || *memo.switches != key) {
            memo = ReadingMemo{};
            memo.switches = key;
        }
        // Oversized answers and long tokens are returned but not stored. A token that another
        // thread stored first keeps its entry, so its readings are not counted twice.
        if (!memo.words.contains(token) && count <= kMaxMemoReadings && token.size() <= kMaxMemoKeyBytes) {
            // A full memo is emptied at once instead of dropping single words. With a limit of 100
            // and 90 readings held, 20 more exceed the 10 left, so it is cleared and then holds
            // 20. The min keeps the unsigned subtraction from wrapping. Callers keep their
            // answers, since they share ownership.
            if (memo.words.size() > kMaxMemoWords || count > kMaxMemoReadings - std::min(memo.readings, kMaxMemoReadings)) {
                memo.words.clear();
                memo.readings = 0;
            }
            memo.readings += count;
            memo.words.emplace(std::string(token), answer);
        }
    }
    return answer;
}

std::shared_ptr<const TokenReadings> shared_token_readings(const OrqPack& pack, std::string_view token, const SwitchMap& switches,
                                                           const SwitchKey& key)
{
    auto entry = memo_readings(pack, token, switches, key);
    const TokenReadings* answer = &entry->answer;
    // The result points at the inner answer but shares ownership of the whole memo entry, so it
    // stays valid after the memo is cleared. The address is taken first because entry is moved
    // from here.
    return std::shared_ptr<const TokenReadings>(std::move(entry), answer);
}

TokenReadings cached_token_readings(const OrqPack& pack, std::string_view token, const SwitchMap& switches)
{
    // Copies the readings and builds the switch key on each call; loops over many tokens do better
    // with shared_token_readings and one key.
    return *shared_token_readings(pack, token, switches, switch_key(switches));
}

}
