/*
 * Produces alternative spellings of an Arabic word, each labelled with the rule that made it. The
 * word is decoded to code points, each rule builds its candidates from that original text, and a
 * shared filter normalises them and drops repeats. The order of the rules matters to callers,
 * because the ranking tries them in the order they appear in the result.
 */
#include "engines/engine-dalilex/engine/spelling_variants.h"


#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <set>

namespace calvera::dalilex::engine {

namespace {

using text::kAlef;
using text::kAlefMadda;
using text::kAlefWasla;
using text::kAlefMaqsura;
using text::kYeh;
using text::kYehHamza;
using text::kHamza;
using text::kTehMarbuta;
using text::kHeh;

using text::from_chars;
using text::to_chars;


// Combining marks from the general Unicode block count too, not only the Arabic ones.
bool is_mark(char32_t c) { return text::is_arabic_mark(c) || (c >= 0x0300 && c <= 0x036F); }

// Digits, punctuation, symbols and spaces are passed over when looking for the last letter.
bool is_non_letter(char32_t c)
{
    // In ASCII only the Latin letters count as letters.
    if (c < 0x80)
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if ((c >= 0x0660 && c <= 0x066D) || (c >= 0x06F0 && c <= 0x06F9))
        return true;
    switch (c) {
    case 0x00A0: case 0x060C: case 0x060D: case 0x061B: case 0x061F: case 0x06D4: case 0x200C: case 0x200D:
    case 0x200E: case 0x200F: case 0x00AB: case 0x00BB: case 0x2018: case 0x2019: case 0x201C: case 0x201D:
        return true;
    default: return c >= 0x2000 && c <= 0x206F;
    }
}

// Marks after the last letter are skipped as well, so a final vowel sign does not hide it. Nothing
// is returned when the text has no letter.
std::optional<std::size_t> last_letter_index(const std::u32string& chars)
{
    for (std::size_t i = chars.size(); i-- > 0;) {
        if (!is_mark(chars[i]) && !is_non_letter(chars[i]))
            return i;
    }
    return std::nullopt;
}

// The search resumes after the inserted text, so a replacement is not scanned again. The pattern
// must not be empty, as an empty one would match without end.
std::u32string replace_all(std::u32string text, std::u32string_view from, std::u32string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::u32string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Changes one position at a time, never two together. A word with two letters from a set of four
// gives 2 x 3 = 6 variants.
std::vector<std::u32string> occurrence_variants(const std::u32string& chars, std::u32string_view set)
{
    std::vector<std::u32string> out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (set.find(chars[i]) == std::u32string_view::npos)
            continue;
        for (char32_t other : set) {
            if (other == chars[i])
                continue;
            std::u32string v = chars;
            v[i] = other;
            out.push_back(std::move(v));
        }
    }
    return out;
}

}

// The index counts code points, not bytes; one past the end gives nothing.
std::optional<std::string> replace_letter_at(std::u32string_view letters, std::size_t index, char32_t letter)
{
    if (index >= letters.size())
        return std::nullopt;
    std::u32string out(letters);
    out[index] = letter;
    return from_chars(out);
}

std::vector<SpellingVariant> spelling_variants(std::string_view word)
{
    std::vector<SpellingVariant> result;
    if (word.empty())
        return result;
    const std::u32string chars = to_chars(word);
    std::set<std::string> seen{std::string(word)};

    // A spelling belongs to the first rule that offers it, since later repeats are dropped. The
    // original word is in the seen set from the start, and a candidate made only of marks is
    // refused.
    auto offer = [&](std::string_view rule, const std::vector<std::u32string>& candidates) {
        for (const std::u32string& candidate : candidates) {
            std::string normal = text::normalize_arabic_marks(from_chars(candidate));
            if (seen.contains(normal) || text::strip_diacritics(normal).empty())
                continue;
            seen.insert(normal);
            result.push_back({std::string(rule), std::move(normal)});
        }
    };

    {
        std::u32string v;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            if (c == text::kMaddaAbove)
                continue;
            // An alef with madda is reduced to plain alef except at the start of the word, where
            // it stays.
            if (c == kAlefWasla || (c == kAlefMadda && i != 0))
                v += kAlef;
            else
                v += c;
        }
        offer("uthmani_marks", v != chars ? std::vector{v} : std::vector<std::u32string>{});
    }
    {
        std::vector<std::u32string> v;
        if (chars.find(text::kSuperscriptAlef) != std::u32string::npos) {
            std::u32string removed;
            for (char32_t c : chars) {
                if (c != text::kSuperscriptAlef)
                    removed += c;
            }
            const std::u32string replaced = replace_all(chars, std::u32string(1, text::kSuperscriptAlef), std::u32string(1, kAlef));
            v = {removed, replaced};
            // Ordering by encoded text fixes the order of the two candidates and puts equal ones
            // side by side for unique.
            std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return from_chars(a) < from_chars(b); });
            v.erase(std::unique(v.begin(), v.end()), v.end());
        }
        offer("uthmani_small_alif", v);
    }
    {
        std::u32string v = replace_all(chars, std::u32string{kAlefMaqsura, kHamza}, std::u32string(1, kYehHamza));
        // Works on the result of the first replacement, so a word with both sequences yields one
        // variant with both joined.
        v = replace_all(v, std::u32string{kYeh, kHamza}, std::u32string(1, kYehHamza));
        offer("ya_hamza_seat", v != chars ? std::vector{v} : std::vector<std::u32string>{});
    }
    const auto last = last_letter_index(chars);
    // Gives at most one variant, swapping a for b or b for a; marks and punctuation after the
    // letter stay in place.
    auto swap_last = [&](char32_t a, char32_t b) {
        std::vector<std::u32string> v;
        if (last && (chars[*last] == a || chars[*last] == b)) {
            std::u32string s = chars;
            s[*last] = chars[*last] == a ? b : a;
            v.push_back(std::move(s));
        }
        return v;
    };
    offer("final_alif_maqsura_ya", swap_last(kAlefMaqsura, kYeh));
    offer("final_ta_marbuta_ha", swap_last(kTehMarbuta, kHeh));
    offer("hamza_seat_alif", occurrence_variants(chars, U"\u0627\u0623\u0625\u0622"));
    // U+0623 and U+0625 are in both sets, so a swap between them is already listed under
    // "hamza_seat_alif" and is dropped here.
    offer("hamza_seat", occurrence_variants(chars, U"\u0621\u0623\u0625\u0624\u0626"));
    return result;
}

}
