/*
 * Turns typed words into the pack readings that fit them. A sentence is cut into words, and each
 * word is normalized and looked up whole by its skeleton; only if that yields nothing is a
 * one-letter proclitic cut off and the rest looked up again. The skeleton finds candidates
 * loosely, then the typed marks filter them, and spelling exactly as typed beats a folded match.
 * Each surviving entry becomes a reading with its features, segment and, for verbs, transitivity.
 */
#include "engines/engine-orq/roles/lattice.h"

#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>

namespace calvera::orq::roles {

// The match is exact, so an empty or unlisted tag becomes Other, which is_nominal rejects.
PosClass pos_class(std::string_view pos)
{
    if (pos == "noun")
        return PosClass::Noun;
    if (pos == "adjective")
        return PosClass::Adjective;
    if (pos == "proper-noun")
        return PosClass::ProperNoun;
    if (pos == "numeral")
        return PosClass::Numeral;
    if (pos == "verb")
        return PosClass::Verb;
    if (pos == "pronoun")
        return PosClass::Pronoun;
    if (pos == "demonstrative")
        return PosClass::Demonstrative;
    if (pos == "relative")
        return PosClass::Relative;
    if (pos == "particle")
        return PosClass::Particle;
    return PosClass::Other;
}

// Pronouns count as nominal here; lattice_token removes them separately after a preposition.
bool is_nominal(PosClass c)
{
    return c == PosClass::Noun || c == PosClass::Adjective || c == PosClass::ProperNoun || c == PosClass::Numeral
        || c == PosClass::Pronoun || c == PosClass::Demonstrative || c == PosClass::Relative;
}

// The test runs one way: marks missing from the typed word are no obstacle, but a typed mark
// absent from the candidate is. Bare كتب allows كَتَبَ, while كُتب does not, as its damma is not
// on the candidate's first letter.
bool marks_allow(std::string_view typed, std::string_view candidate)
{
    const auto a = text::split_cells(typed);
    const auto b = text::split_cells(candidate);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].letter != b[i].letter)
            return false;
        for (char32_t m : a[i].marks)
            if (!std::binary_search(b[i].marks.begin(), b[i].marks.end(), m))
                return false;
    }
    return true;
}

namespace {

// The segment is read off the form against its lemma: the pack keeps whole surface forms, so what
// the form adds to the lemma's letters is what it cut off.
Segment segment_of(const LatticeReading& r)
{
    Segment s;
    const std::string form = text::lookup_skeleton(r.vocalized);
    const std::string lemma = text::lookup_skeleton(r.lemma);
    // Verbs are settled here and never reach the nominal tests. A suffix needs both the features
    // and the letters to agree: كتبت as first person past gives ت. Otherwise the segment stays
    // Whole.
    if (r.klass == PosClass::Verb) {
        // Person and number suffixes of the past (-tu, -na, -uu) and the plural and dual suffixes of
        // the present; the third masculine singular and the bare present are the whole word.
        const bool past = r.tense == "past";
        if (past && r.person == "3" && r.number == "plural" && form.ends_with("وا"))
            s = Segment{Segment::Kind::VerbAffixes, "وا", std::nullopt, std::nullopt, {}};
        else if (past && r.person == "1" && r.number == "plural" && form.ends_with("نا"))
            s = Segment{Segment::Kind::VerbAffixes, "نا", std::nullopt, std::nullopt, {}};
        else if (past && (r.person == "1" || r.person == "2" || (r.gender == "feminine" && r.number == "singular")) && form.ends_with("ت"))
            s = Segment{Segment::Kind::VerbAffixes, "ت", std::nullopt, std::nullopt, {}};
        else if (!past && r.number == "plural" && form.ends_with("ون"))
            s = Segment{Segment::Kind::VerbAffixes, "ون", std::nullopt, std::nullopt, {}};
        else if (!past && r.number == "dual" && form.ends_with("ان"))
            s = Segment{Segment::Kind::VerbAffixes, "ان", std::nullopt, std::nullopt, {}};
        return s;
    }
    if (!is_nominal(r.klass))
        return s;
    // A lemma that itself begins with these letters owns them, so they are not counted as an
    // article.
    const bool article = form.starts_with("ال") && !lemma.starts_with("ال");
    const std::string stem = article ? form.substr(std::string_view("ال").size()) : form;
    for (std::string_view ending : {"ون", "ين", "ان", "ات"}) {
        // The ending must be absent from the lemma and leave some stem before it. المعلمون with
        // lemma معلم loses the article, then matches ون, and is returned as SoundEnding, so an
        // ending takes precedence over the article.
        if ((r.number == "plural" || r.number == "dual") && stem.ends_with(ending) && !lemma.ends_with(ending) && stem.size() > ending.size()) {
            s.kind = Segment::Kind::SoundEnding;
            s.ending = std::string(ending);
            return s;
        }
    }
    if (article)
        s.kind = Segment::Kind::Article;
    else if (r.pronoun)
        s.kind = Segment::Kind::NounPronoun;
    return s;
}

}

LatticeReading pack_reading(const provider::PackEntry& e, const provider::VerbValence& valence)
{
    LatticeReading r;
    r.pos = e.pos.value_or("");
    r.klass = pos_class(r.pos);
    r.lemma = e.lemma.value_or("");
    // Without a vocalized form the surface form stands in, and the segment is then read off that.
    r.vocalized = e.vocalized.value_or(e.surface.value_or(""));
    r.declension = e.declension.value_or("");
    r.case_ = e.feature("case");
    r.state = e.feature("state");
    r.number = e.feature("number");
    r.gender = e.feature("gender");
    r.person = e.feature("person");
    r.tense = e.feature("tense");
    r.mood = e.feature("mood");
    r.voice = e.feature("voice");
    // Has to follow the assignments above: segment_of reads the class, lemma, form, tense, person,
    // number and gender from r.
    r.segment = segment_of(r);
    // A verb whose lemma is not in the valence map keeps an empty transitivity set.
    if (r.klass == PosClass::Verb)
        if (auto it = valence.find(r.lemma); it != valence.end())
            r.transitivity = it->second;
    return r;
}

namespace {

// The letters as typed, alif forms kept apart.
std::string letters_of(std::string_view text)
{
    std::string out;
    // Alif wasla (0x0671) is written as plain alif (0x0627), so those two compare equal, while a
    // hamza-bearing alif keeps its own code point.
    for (char32_t c : text::scalars(text))
        if (!text::is_mark(c) && c != text::kTatweel)
            out += base::utf8::encode(c == 0x0671 ? 0x0627 : c);
    return out;
}

// Appends to out and exact in step: exact[i] tells whether out[i] has the letters as typed. Both
// vectors must therefore enter with equal length and be changed together.
void collect(const provider::EntryMap& map, const std::string& skel, std::string_view typed, const provider::VerbValence& valence,
             std::vector<LatticeReading>& out, std::vector<bool>& exact)
{
    const auto it = map.find(skel);
    if (it == map.end())
        return;
    const std::string typed_letters = letters_of(typed);
    for (const auto& e : it->second) {
        const bool by_vocalized = e.vocalized && marks_allow(typed, *e.vocalized);
        const bool by_surface = e.surface && marks_allow(typed, *e.surface);
        if (!by_vocalized && !by_surface)
            continue;
        // Compares against the text that let the entry in, the vocalized form being preferred when
        // both fit.
        const bool same_letters = letters_of(by_vocalized ? *e.vocalized : *e.surface) == typed_letters;
        LatticeReading r = pack_reading(e, valence);
        // Equal readings are merged, also across the two maps. A later duplicate can raise the
        // exact flag to true but never lowers it.
        const auto at = std::find(out.begin(), out.end(), r);
        if (at == out.end()) {
            out.push_back(std::move(r));
            exact.push_back(same_letters);
        } else if (same_letters) {
            exact[static_cast<std::size_t>(at - out.begin())] = true;
        }
    }
}

std::vector<LatticeReading> direct_readings(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word,
                                            const provider::SwitchMap& switches)
{
    std::vector<LatticeReading> out;
    std::vector<bool> exact;
    const std::string skel = text::lookup_skeleton(word);
    collect(pack.entries, skel, word, valence, out, exact);
    if (provider::switch_on(switches, "art-article"))
        collect(pack.definite_entries, skel, word, valence, out, exact);
    // A hamza seat typed as a bare alif may stand for the hamza; where some reading spells the
    // letters exactly as typed, the folded matches are not what the writer wrote.
    if (std::find(exact.begin(), exact.end(), true) != exact.end()) {
        // With no exact reading this step is skipped and the folded matches all stay.
        std::vector<LatticeReading> kept;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (exact[i])
                kept.push_back(std::move(out[i]));
        out = std::move(kept);
    }
    return out;
}

// Looks at letters alone, with no lemma to compare, so a word whose own first letters are these
// also gives true.
bool starts_with_article(std::string_view word) { return text::lookup_skeleton(word).starts_with("ال"); }

// Whether the word's letters, its marks and a tanwin's support alif left out, spell any form of the pack.
bool spelled_in_pack(const provider::OrqPack& pack, std::string_view word)
{
    auto cells = text::split_cells(word);
    // The alif goes only if it is bare and the word has a typed tanwin: كتابًا, with the tanwin on
    // the ب, is reduced to كتاب.
    if (cells.size() >= 2 && cells.back().letter == 0x0627 && cells.back().marks.empty() && text::typed_tanwin(word))
        cells.pop_back();
    if (cells.size() <= 1)
        return false;
    std::string letters;
    for (const auto& c : cells)
        letters += base::utf8::encode(c.letter);
    // Rebuilding the word from letters alone is what lets it be found although its typed marks
    // excluded every entry.
    return pack.entries.contains(text::lookup_skeleton(text::normalize_token(letters)));
}

}

LatticeToken lattice_token(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word,
                           const provider::SwitchMap& switches)
{
    LatticeToken token;
    token.text = text::normalize_token(word);
    token.readings = direct_readings(pack, valence, token.text, switches);
    // A reading of the whole word ends the search, so no proclitic is tried; the split then holds
    // the full text as stem.
    if (!token.readings.empty()) {
        token.split = TokenSplit{token.text, std::nullopt, starts_with_article(token.text), text::typed_tanwin(token.text).has_value()};
        return token;
    }
    if (!provider::switch_on(switches, "art-proclitic"))
        return token;
    // A one-letter proclitic with the marks typed on it; the rest must be at least two letters.
    const auto clusters = text::mark_clusters(token.text);
    // On this and the later early returns the token carries its text but neither readings nor
    // split.
    if (clusters.size() < 3)
        return token;
    // Waw, fa, ba, lam and kaf, in that order. Only the letter is tested; the marks typed on it
    // stay in the proclitic's text.
    const char32_t first = clusters.front().letter;
    if (first != 0x0648 && first != 0x0641 && first != 0x0628 && first != 0x0644 && first != 0x0643)
        return token;
    const std::string proclitic = clusters.front().text;
    // The rest keeps its typed marks, so they still filter the second lookup.
    std::string rest;
    for (std::size_t i = 1; i < clusters.size(); ++i)
        rest += clusters[i].text;
    std::vector<LatticeReading> readings = direct_readings(pack, valence, rest, switches);
    // li before the article drops the article's alif: lil-bayti is li + al-bayti.
    if (readings.empty() && first == 0x0644 && clusters[1].letter == 0x0644)
        readings = direct_readings(pack, valence, "ا" + rest, switches), rest = "ا" + rest;
    // Waw and fa are not prepositions, so behind them verbs and all cases remain.
    const bool preposition = first == 0x0628 || first == 0x0644 || first == 0x0643;
    // A reading with no case recorded is kept, since nothing speaks against the genitive.
    std::erase_if(readings, [&](const LatticeReading& r) {
        // A preposition takes a noun; the genitive is the only case it leaves.
        return preposition && (!is_nominal(r.klass) || r.klass == PosClass::Pronoun || (!r.case_.empty() && r.case_ != "genitive"));
    });
    if (readings.empty())
        return token;
    token.readings = std::move(readings);
    token.split = TokenSplit{rest, proclitic, starts_with_article(rest), text::typed_tanwin(rest).has_value()};
    // Worked out only when a proclitic was cut, the one situation where the first letter's
    // ownership is in question.
    token.whole_known = spelled_in_pack(pack, token.text);
    return token;
}

std::vector<std::string> sentence_tokens(std::string_view sentence)
{
    std::vector<std::string> tokens;
    std::string current;
    for (std::size_t i = 0; i < sentence.size();) {
        const auto d = base::utf8::decode(sentence, i);
        const std::string_view raw = sentence.substr(i, d.length);
        i += d.length;
        // Cutting characters are dropped, not returned as tokens. Marks not listed, such as a
        // colon or quotation marks, stay inside the word.
        const bool cut = base::is_unicode_whitespace(d.scalar) || d.scalar == U'.' || d.scalar == U'،' || d.scalar == U'؟'
            || d.scalar == U'!' || d.scalar == U'؛' || d.scalar == U',' || d.scalar == U'?';
        if (cut) {
            // Adjacent separators, as in a comma followed by a space, produce no empty token.
            if (!current.empty())
                tokens.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before the next word
            // begins.
            current.clear();
        } else {
            current.append(raw);
        }
    }
    // The last word has no separator after it when the sentence ends without punctuation.
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

}
