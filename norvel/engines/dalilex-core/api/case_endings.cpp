/*
 * Splits each noun analysis by its case values and finds, for each value, the part of the
 * vocalised word that carries the case. analyze_word_api first cuts off an attached suffix that is
 * not itself an inflection, then hands the remaining stem to find_ending. The Ending it gets back
 * goes into the analysis's extra entries, and the finished JSON text is the key by which repeated
 * nouns are dropped. Nothing is kept between calls.
 */
#include "engines/dalilex-core/api/case_endings.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace calvera::dalilex {

using text::from_chars;
using text::to_chars;

namespace {

// A bare suffix in this list belongs to the noun's own inflection, so it stays in the stem where
// find_ending can see it; a suffix outside the list is cut off first.
constexpr std::array<std::u32string_view, 7> kInflectionalSuffixes = {U"ان", U"ين", U"ون", U"ات", U"ا", U"ة", U"ت"};
constexpr std::array<std::u32string_view, 3> kDualPluralEndings = {U"ان", U"ين", U"ون"};

bool ends_with(std::u32string_view text, std::u32string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}
bool is_short_vowel(char32_t c) { return c == text::kFatha || c == text::kDamma || c == text::kKasra; }
// Relies on the code point order U+064B to U+0650: three tanween marks, then three short vowels.
// Shadda, U+0651, lies outside the range and so stays with the stem.
bool is_case_mark(char32_t c) { return c >= text::kFathatan && c <= text::kKasra; }
bool is_tanween(char32_t c) { return c >= text::kFathatan && c <= text::kKasratan; }

// The text is a trailing piece of the stem, or empty. An empty kind means that no ending was
// found; "estimated" means that the stem ends in alif, alif maqsura or ya with no case mark to
// show.
struct Ending {
    std::u32string text;
    std::string kind;
};

Ending find_ending(const std::u32string& stem, const std::u32string& bare, const WordAnalysis& a,
                   const std::u32string& bare_suffix)
{
    const bool dual_or_plural = a.number && (*a.number == "dual" || *a.number == "plural");
    const bool suffix_is_ending =
        std::find(kDualPluralEndings.begin(), kDualPluralEndings.end(), bare_suffix) != kDualPluralEndings.end();
    const bool ends_in_ending = std::any_of(kDualPluralEndings.begin(), kDualPluralEndings.end(),
                                            [&](std::u32string_view e) { return ends_with(bare, e); });
    // The last two letters alone prove nothing, since a singular noun can end the same way; the
    // number or the suffix has to confirm them.
    if (bare.size() >= 3 && ends_in_ending && (dual_or_plural || suffix_is_ending)) {
        std::vector<std::size_t> letters;
        for (std::size_t i = 0; i < stem.size(); ++i) {
            if (!text::is_arabic_mark(stem[i]))
                letters.push_back(i);
        }
        if (letters.size() >= 3) {
            const std::size_t i2 = letters[letters.size() - 2];
            const std::size_t lo = letters[letters.size() - 3] + 1;
            std::size_t start = i2;
            // Takes in the short vowel before the ending but stops after the third-last letter. In
            // كِتَابَانِ the letters stand at 0, 2, 4, 5, 7 and 8, so i2 is 7 and lo is 6; the
            // fatha at 6 moves start to 6, and the ending is fatha, alif, nun, kasra.
            while (start > lo && is_short_vowel(stem[start - 1]))
                --start;
            return {stem.substr(start), "letters"};
        }
    }
    std::u32string w = stem;
    std::u32string ending;
    // Fathatan may be written before or after its alif. Without this step the alif would hide the
    // mark from the loop below, or be left behind in the stem.
    for (std::u32string_view pair : {std::u32string_view(U"\u064B\u0627"), std::u32string_view(U"\u0627\u064B")}) {
        if (ends_with(w, pair)) {
            ending = pair;
            if (w.size() == pair.size())
                return {ending, "mark"};
            w.resize(w.size() - pair.size());
            break;
        }
    }
    while (!w.empty() && is_case_mark(w.back())) {
        ending.insert(ending.begin(), w.back());
        w.pop_back();
    }
    if (!ending.empty())
        return {ending, "mark"};
    if (!bare.empty() && (bare.back() == 0x0627 || bare.back() == 0x0649 || bare.back() == 0x064A))
        return {{}, "estimated"};
    return {{}, ""};
}

}

std::vector<WordAnalysis> analyze_word_api(std::vector<WordAnalysis> analyses)
{
    std::vector<WordAnalysis> out;
    std::unordered_set<std::string> seen;
    for (auto& a : analyses) {
        if (a.pos != "noun") {
            out.push_back(std::move(a));
            continue;
        }
        std::vector<std::optional<std::string>> values;
        if (!a.case_) {
            values.emplace_back();
        } else {
            std::size_t start = 0;
            // A case such as "nominative-genitive" yields two values, and a text without a dash
            // yields itself.
            for (;;) {
                const std::size_t dash = a.case_->find('-', start);
                values.emplace_back(a.case_->substr(start, dash == std::string::npos ? std::string::npos : dash - start));
                if (dash == std::string::npos)
                    break;
                start = dash + 1;
            }
        }
        const std::u32string bare_suffix = to_chars(text::strip_diacritics(a.suffix));
        const std::u32string vocalized = to_chars(a.vocalized);
        for (const auto& v : values) {
            WordAnalysis n = a;
            n.case_ = v;
            n.cases = v ? std::vector<std::string>{*v} : std::vector<std::string>{};
            std::u32string stem = vocalized;
            std::optional<std::u32string> after;
            const bool splits = !bare_suffix.empty() && std::find(kInflectionalSuffixes.begin(), kInflectionalSuffixes.end(),
                                                                  bare_suffix) == kInflectionalSuffixes.end();
            if (splits) {
                std::vector<std::size_t> letters;
                for (std::size_t i = 0; i < vocalized.size(); ++i) {
                    if (!text::is_arabic_mark(vocalized[i]))
                        letters.push_back(i);
                }
                const std::u32string bare_vocalized = to_chars(text::strip_diacritics(a.vocalized));
                const std::size_t k = bare_suffix.size();
                if (letters.size() > k && ends_with(bare_vocalized, bare_suffix)) {
                    // Counts letters, not marks, from the end. For كِتَابُهُ with the bare suffix
                    // ه, k is 1 and the last letter stands at 7, so the stem is the first seven
                    // characters, its final damma included, and after_ending is the ه with its own
                    // damma.
                    const std::size_t cut = letters[letters.size() - k];
                    stem = vocalized.substr(0, cut);
                    after = vocalized.substr(cut);
                }
            }
            Ending ending;
            if (v)
                ending = find_ending(stem, to_chars(text::strip_diacritics(from_chars(stem))), n, bare_suffix);
            const std::string ending_text = from_chars(ending.text);
            const std::string stem_text = from_chars(stem);
            n.extra["case_ending"] = json::Value(ending_text);
            n.extra["ending_kind"] = json::Value(ending.kind);
            // Sizes are in UTF-8 bytes on both sides; the subtraction holds because the ending is
            // the tail of this same stem.
            n.extra["stem_vocalized"] = json::Value(stem_text.substr(0, stem_text.size() - ending_text.size()));
            if (after)
                n.extra["after_ending"] = json::Value(from_chars(*after));
            bool known = v.has_value() && !ending.kind.empty();
            const std::string bare_lemma = text::strip_diacritics(n.lemma);
            // Tanween does not go with the article, so a lemma that begins with ال and has no
            // separate prefix makes the found ending doubtful.
            if (known && bare_lemma.rfind("ال", 0) == 0 && n.prefix.empty() &&
                std::any_of(ending.text.begin(), ending.text.end(), is_tanween)) {
                n.extra["ending_note"] = json::Value("article-in-lemma-with-tanwin");
                known = false;
            }
            n.extra["ending_known"] = json::Value(known);
            // Fields that the JSON text leaves out, such as engine_key, do not tell two nouns
            // apart here: the first one is kept.
            if (seen.insert(word_analysis_to_json_text(n)).second)
                out.push_back(std::move(n));
        }
    }
    return out;
}

}
