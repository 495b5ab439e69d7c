/*
 * Splits the first letter off a word's skeleton, looks the remainder up in the pack and puts the
 * letter with its fixed vowel in front of the readings found. The word checks run only in
 * proclitic_vocalizations; a direct caller of single_letter_proclitic_readings must supply the
 * skeleton that belongs to the word.
 */
#include "engines/cv-grammar/lexicon/proclitics.h"

#include "base/utf8.h"

#include <algorithm>

namespace calvera::cvgrammar {

bool is_arabic_vowel_mark(char32_t c) { return is_mark(c) || c == 0x0670; }

std::optional<char32_t> proclitic_vowel(char32_t letter)
{
    switch (letter) {
    case 0x0628: return 0x0650;  // bi
    case 0x0641: return 0x064E;  // fa
    case 0x0643: return 0x064E;  // ka
    case 0x0644: return 0x0650;  // li
    case 0x0648: return 0x064E;  // wa
    default: return std::nullopt;
    }
}

namespace {

namespace utf8 = base::utf8;

}

bool lexicon_word_checks(std::string_view word)
{
    const std::size_t n = utf8::scalar_count(word);
    return n >= 1 && n <= 40 && is_arabic_lexicon_word(word) && !has_internal_marks(word) && skeleton_keeps_letter_count(word);
}

std::vector<PackReading> single_letter_proclitic_readings(LexiconPack& pack, std::string_view word, std::string_view skeleton)
{
    if (skeleton.empty())
        return {};
    const auto first = utf8::decode(skeleton, 0);
    const auto vowel = proclitic_vowel(first.scalar);
    if (!vowel)
        return {};
    const std::string letter(skeleton.substr(0, first.length));
    // Having a vowel is not enough: a pack whose affix table restricts the list may not allow this
    // letter.
    if (std::none_of(pack.proclitics.begin(), pack.proclitics.end(), [&](const Proclitic& p) { return p.letters == 1 && p.text == letter; }))
        return {};
    const std::string_view rest = skeleton.substr(first.length);
    // The remainder needs at least two letters, so "بل" is not split.
    if (utf8::scalar_count(rest) <= 1)
        return {};
    // The lookup uses the bare remainder, while composition needs the whole word as written.
    return compose_proclitic_readings(candidate_readings_for_skeleton(pack, rest), first.scalar, *vowel, word);
}

std::vector<std::string> proclitic_vocalizations(LexiconPack& pack, std::string_view word)
{
    if (!lexicon_word_checks(word))
        return {};
    std::vector<std::string> out;
    for (const PackReading& r : single_letter_proclitic_readings(pack, word, letter_skeleton(word)))
        out.push_back(r.vocalized);
    std::sort(out.begin(), out.end());
    // std::unique drops only neighbouring repeats, hence the sort before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}
