/*
 * Cuts the article or a suffix off an Arabic word while keeping the typed marks of what remains.
 * Words are compared as letter units from split_letters, but cut at byte offsets from
 * letter_offsets. Both skip marks and tatweel, so the n-th unit and the n-th offset are the same
 * letter, and the cuts depend on that.
 */
#include "engines/engine-orq/text/cutting.h"

#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>
#include <set>
#include <vector>

namespace calvera::orq::text {

namespace utf8 = calvera::base::utf8;

namespace {

using Unit = LetterUnit;

std::vector<Unit> units_of(std::string_view text) { return split_letters(text); }

std::vector<std::size_t> letter_offsets(std::string_view text)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (!is_mark(d.scalar) && d.scalar != kTatweel)
            out.push_back(i);
        i += d.length;
    }
    return out;
}

// Sukun and the superscript alef count as vowel marks here; shadda and tanwin do not.
bool short_vowel_mark(char32_t m) { return m == kFatha || m == kDamma || m == kKasra || m == kSukun || m == 0x0670; }

}

std::vector<LetterUnit> split_letters(std::string_view text)
{
    std::vector<LetterUnit> out;
    for (char32_t c : scalars(text)) {
        if (c == kTatweel)
            continue;
        if (is_mark(c)) {
            // The marks form a set, so repeated marks collapse and their typed order is lost.
            if (!out.empty())
                out.back().marks.insert(c);
            continue;
        }
        out.push_back(LetterUnit{c, {}});
    }
    return out;
}

std::size_t letter_count(std::string_view text) { return letter_offsets(text).size(); }

std::optional<std::string> text_from_letter(std::string_view text, std::size_t n)
{
    const auto offsets = letter_offsets(text);
    if (offsets.size() <= n)
        return std::nullopt;
    return std::string(text.substr(offsets[n]));
}

std::optional<std::string> drop_last_letters(std::string_view text, std::size_t n)
{
    const auto offsets = letter_offsets(text);
    if (n == 0 || n > offsets.size())
        return std::nullopt;
    // With five letters and n = 2 the cut falls at offsets[3], the start of the fourth letter. Any
    // tatweel before it stays in the result.
    return std::string(text.substr(0, offsets[offsets.size() - n]));
}

// Lines the suffix up with the end of the host, checks letters and marks, then checks the letter
// left at the end. For كِتَابُهُمْ with the suffix هُمْ and a required damma, base is 6 - 2 = 4,
// the stem is كِتَابُ and its ب has the damma.
std::optional<std::string> strip_suffix(std::string_view host, std::optional<char32_t> mark_before, std::string_view suffix)
{
    // An empty suffix returns the host without looking at mark_before.
    if (suffix.empty())
        return std::string(host);
    const auto h = units_of(host);
    const auto s = units_of(suffix);
    // At least one letter must remain as the stem.
    if (h.size() <= s.size())
        return std::nullopt;
    const std::size_t base = h.size() - s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Unit& hu = h[base + i];
        const Unit& su = s[i];
        const bool last = i + 1 == s.size();
        if (hu.letter != su.letter)
            return std::nullopt;
        for (char32_t m : su.marks)
            if (!hu.marks.contains(m) && !(last && m == kSukun))
                return std::nullopt;
        // Shadda must agree in both directions, because it doubles the consonant.
        if (hu.marks.contains(kShadda) != su.marks.contains(kShadda))
            return std::nullopt;
        // A bare letter inside the suffix (the alif of -tumaa, the waw of -uu) is a long vowel: the
        // writer cannot have put a vowel on it.
        if (!last && su.marks.empty() && std::any_of(hu.marks.begin(), hu.marks.end(), short_vowel_mark))
            return std::nullopt;
    }
    auto stem = drop_last_letters(host, s.size());
    if (!stem)
        return std::nullopt;
    if (!mark_before)
        return stem;
    const auto su = units_of(*stem);
    if (su.empty() || !su.back().marks.contains(*mark_before))
        return std::nullopt;
    return stem;
}

bool is_sun_letter(char32_t letter) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(letter) != std::u32string_view::npos; }

std::string drop_first_shadda(std::string_view text)
{
    std::string out;
    bool dropped = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (d.scalar == kShadda && !dropped)
            dropped = true;
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Removes alif and lam only when two or more letters follow. Before a sun letter the shadda proves
// the article, so الشَّمْس gives شَمْس; before other letters the lam must be bare or carry sukun
// alone, so الْقَمَر gives قَمَر.
std::optional<std::string> strip_article(std::string_view word)
{
    const auto u = units_of(word);
    if (u.size() < 4 || (u[0].letter != 0x0627 && u[0].letter != 0x0671) || u[1].letter != 0x0644)
        return std::nullopt;
    const auto& lam = u[1].marks;
    if (lam.contains(kFatha) || lam.contains(kDamma) || lam.contains(kKasra) || lam.contains(kShadda))
        return std::nullopt;
    const auto rest = text_from_letter(word, 2);
    if (!rest)
        return std::nullopt;
    const auto r = units_of(*rest);
    if (r.empty())
        return std::nullopt;
    if (is_sun_letter(r[0].letter)) {
        if (!r[0].marks.contains(kShadda))
            return std::nullopt;
        // The first letter is known to carry a shadda, so the first one found is the article's,
        // and later ones stay.
        return drop_first_shadda(*rest);
    }
    if (!(lam.empty() || (lam.size() == 1 && lam.contains(kSukun))))
        return std::nullopt;
    return *rest;
}

}
