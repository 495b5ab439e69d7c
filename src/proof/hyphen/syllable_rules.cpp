/*
 * Finds breaks from the positions of vowels, without patterns. Each language's main function first
 * rejects a word with characters outside its alphabet, then lists the vowel indices and places at
 * most one break between each pair of neighbouring vowels. A word with fewer than two vowels
 * therefore gets none. The functions share only constant tables and keep no state.
 */
#include "proof/hyphen/syllable_rules.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string_view>

namespace calvera::proof::hyphen {

namespace {

bool alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Holds both cases, so Turkish words need no lower-casing first; the other two tables hold lower
// case only.
constexpr std::u32string_view kTurkishVowels = U"aeıioöuüAEIİOÖUÜ";
constexpr std::u32string_view kRussianVowels = U"аеёиоуыэюя";
constexpr std::u32string_view kBulgarianVowels = U"аеиоуъюяѝ";
constexpr std::u32string_view kBulgarianObstruents = U"бвгдзкпстфх";

}

std::vector<std::uint32_t> turkish_vowel_positions(std::span<const char32_t> word)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (contains(kTurkishVowels, word[i]))
            out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

std::vector<std::uint32_t> turkish_syllable_breaks(std::span<const char32_t> word)
{
    if (word.size() < 2)
        return {};
    for (char32_t c : word) {
        // U+00AA is the first alphabetic character above ASCII, so lower values need no property
        // lookup. A single other character, such as an apostrophe, leaves the word without breaks.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xAA && alphabetic(c));
        if (!letter)
            return {};
    }
    const auto vowels = turkish_vowel_positions(word);
    std::vector<std::uint32_t> out;
    for (std::size_t k = 1; k < vowels.size(); ++k) {
        const std::uint32_t a = vowels[k - 1];
        const std::uint32_t b = vowels[k];
        // In "kitaplık" the vowels 1, 3 and 6 give breaks 2 and 5, ki-tap-lık. No minimum is kept
        // at the ends: "araba" yields 1 and 3.
        out.push_back(b == a + 1 ? b : b - 1);
    }
    return out;
}

std::vector<std::uint32_t> russian_vowel_positions(std::span<const char32_t> word)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (contains(kRussianVowels, word[i]))
            out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

// Returns indices into the word, not the letters, so the caller can use an entry directly as a
// break.
std::vector<std::uint32_t> russian_cluster_consonants(std::span<const char32_t> word, std::uint32_t after,
                                                      std::uint32_t before)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = after + 1; i < before && i < word.size(); ++i) {
        const char32_t c = word[i];
        if (c != U'й' && c != U'ъ' && c != U'ь' && !contains(kRussianVowels, c))
            out.push_back(i);
    }
    return out;
}

std::vector<std::uint32_t> russian_syllable_breaks(std::span<const char32_t> word)
{
    const std::size_t n = word.size();
    // Two letters must remain on each side of a break, so shorter words cannot have one.
    if (n < 4)
        return {};
    for (char32_t c : word) {
        if (c < 0x0400 || c > 0x052F || !alphabetic(c))
            return {};
    }
    const auto vowels = russian_vowel_positions(word);
    std::vector<std::uint32_t> out;
    for (std::size_t k = 1; k < vowels.size(); ++k) {
        const std::uint32_t a = vowels[k - 1];
        const std::uint32_t b = vowels[k];
        std::uint32_t at = b;
        // Between adjacent vowels, or after ъ as in объ-ем, the break stays right before the
        // second vowel.
        if (b != a + 1 && word[b - 1] != U'ъ') {
            const auto cluster = russian_cluster_consonants(word, a, b);
            // The first consonant closes the syllable and the rest open the next: "письмо" has the
            // cluster 2 and 4, without ь, and breaks at 4, пись-мо.
            if (cluster.size() >= 2)
                at = cluster[1];
            else if (cluster.size() == 1)
                at = cluster[0];
        }
        if (at >= 2 && n - at >= 2 && std::find(out.begin(), out.end(), at) == out.end())
            out.push_back(at);
    }
    return out;
}

std::vector<std::uint32_t> bulgarian_vowel_positions(std::span<const char32_t> word, std::uint32_t from)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = from; i < word.size(); ++i) {
        if (contains(kBulgarianVowels, word[i]))
            out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

std::vector<std::uint32_t> bulgarian_break_points(std::span<const char32_t> w)
{
    if (w.size() < 2)
        return {};
    for (char32_t c : w) {
        // U+045D is a vowel in the table above but lies outside the range а to я.
        if ((c < 0x0430 || c > 0x044F) && c != 0x045D)
            return {};
    }
    const auto v = bulgarian_vowel_positions(w, 0);
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const std::uint32_t b = v[k];
        const std::uint32_t e = v[k + 1];
        // Up to one consonant goes to the next syllable; of two or more, the first stays behind.
        std::uint32_t c = e - b <= 2 ? b + 1 : b + 2;
        // Keeps the pair together: "добро" would break at 3 but moves to 2, до-бро.
        if (e - b > 2 && (w[e - 1] == U'л' || w[e - 1] == U'р') && contains(kBulgarianObstruents, w[e - 2]))
            c = e - 2;
        // Steps back so as not to split дж or дз: "суджук" goes from 3 to 2, су-джук.
        if (c > b + 1 && w[c - 1] == U'д' && (w[c] == U'ж' || w[c] == U'з'))
            c = c - 1;
        // A syllable cannot open with ь, so its consonant moves along: "шофьор" goes from 3 to 2,
        // шо-фьор.
        if (c < e && w[c] == U'ь' && c > b + 1)
            c = c - 1;
        if (b < c && c <= e && w[c - 1] != U'ь')
            out.push_back(c);
    }
    return out;
}

}
