#include "engines/cv-grammar/lexicon/proclitics.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/text_scalars.h"

#include <algorithm>

namespace calvera::cvgrammar {

bool uncounted_in_letters(char32_t c)
{
    return (c >= 0x064B && c <= 0x065F) || c == 0x0640 || c == 0x0670 || (c >= 0x200C && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_arabic_vowel_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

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

std::size_t base_letter_count(std::string_view text)
{
    std::size_t n = 0;
    for (const TextScalar& s : text_scalars(text))
        n += uncounted_in_letters(s.c) ? 0 : 1;
    return n;
}

bool has_inner_marks(std::string_view text)
{
    const std::size_t n = base_letter_count(text);
    std::size_t k = 0;
    for (const TextScalar& s : text_scalars(text)) {
        if (!uncounted_in_letters(s.c))
            ++k;
        else if (is_arabic_vowel_mark(s.c) && k >= 1 && k < n)
            return true;
    }
    return false;
}

bool skeleton_keeps_letters(std::string_view text) { return base_letter_count(text) == utf8::scalar_count(letter_skeleton(text)); }

std::optional<std::string> apply_marks_to_word(std::string_view word, std::string_view vowelled)
{
    if (letter_skeleton(word) != letter_skeleton(vowelled) || base_letter_count(word) != base_letter_count(vowelled))
        return std::nullopt;
    // The marks written after each counted letter of the vowelled text, in order.
    std::vector<std::string> marks_after;
    for (const TextScalar& s : text_scalars(vowelled)) {
        if (!uncounted_in_letters(s.c))
            marks_after.emplace_back();
        else if (is_arabic_vowel_mark(s.c) && !marks_after.empty())
            marks_after.back().append(vowelled.substr(s.at, s.length));
    }
    std::string out;
    std::size_t k = 0;
    for (const TextScalar& s : text_scalars(word)) {
        if (is_arabic_vowel_mark(s.c))
            continue;
        out.append(word.substr(s.at, s.length));
        if (!uncounted_in_letters(s.c))
            out += marks_after[k++];
    }
    return out;
}

std::vector<ReadingRow> prefix_proclitic_readings(const std::vector<ReadingRow>& rows, char32_t letter, char32_t vowel, std::string_view word)
{
    std::vector<ReadingRow> out;
    const std::string head = utf8::encode(letter) + utf8::encode(vowel);
    for (const ReadingRow& row : rows) {
        const auto fitted = apply_marks_to_word(word, head + row.vocalized);
        if (!fitted)
            continue;
        ReadingRow r = row;
        r.vocalized = *fitted;
        r.id.reset();
        r.lexeme_id.reset();
        r.form_id.reset();
        r.best_mark_pos.reset();
        r.best_mark.reset();
        out.push_back(std::move(r));
    }
    return out;
}

bool lexicon_word_checks(std::string_view word)
{
    const std::size_t n = utf8::scalar_count(word);
    return n >= 1 && n <= 40 && is_arabic_lexicon_word(word) && !has_inner_marks(word) && skeleton_keeps_letters(word);
}

std::vector<ReadingRow> single_letter_proclitic_readings(LexiconPack& pack, std::string_view word, std::string_view skeleton)
{
    if (skeleton.empty())
        return {};
    const auto first = utf8::decode(skeleton, 0);
    const auto vowel = proclitic_vowel(first.scalar);
    if (!vowel)
        return {};
    const std::string letter(skeleton.substr(0, first.length));
    if (std::none_of(pack.proclitics.begin(), pack.proclitics.end(), [&](const Proclitic& p) { return p.letters == 1 && p.text == letter; }))
        return {};
    const std::string_view rest = skeleton.substr(first.length);
    if (utf8::scalar_count(rest) <= 1)
        return {};
    return prefix_proclitic_readings(readings_or_surfaces(pack, rest), first.scalar, *vowel, word);
}

std::vector<std::string> proclitic_vocalizations(LexiconPack& pack, std::string_view word)
{
    if (!lexicon_word_checks(word))
        return {};
    std::vector<std::string> out;
    for (const ReadingRow& r : single_letter_proclitic_readings(pack, word, letter_skeleton(word)))
        out.push_back(r.vocalized);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}
