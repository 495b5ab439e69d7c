/*
 * Splits Arabic text into base letters with their marks, so that vocalised words can be compared,
 * tidied and respelled. Comparison walks two UTF-8 strings in step and holds the marks of a letter
 * as bits, while the rewriting routines decode the text first and build a new string. Tidying
 * keeps the marks of a letter in typed order; hamza seating goes through `letter_clusters`, so its
 * result has them sorted and without repeats whenever the word holds a hamza. Nothing is kept
 * between calls.
 */
#include "engines/dalilex-core/text/letter_clusters.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace calvera::dalilex::text {

namespace {

// Marks stay as code points in the order read, which leaves the sorting to the caller.
struct RawCluster {
    char32_t base = 0;
    std::u32string marks;
};

std::vector<RawCluster> raw_clusters(std::string_view text)
{
    std::vector<RawCluster> out;
    for (char32_t c : to_chars(text)) {
        if (!is_arabic_mark(c)) {
            out.push_back({c, {}});
            continue;
        }
        // A mark with no letter before it needs a cluster to hang on; without this one,
        // `out.back()` on an empty vector would be undefined.
        if (out.empty())
            out.push_back({0, {}});
        out.back().marks.push_back(c);
    }
    return out;
}

bool contains(std::u32string_view marks, char32_t c) { return marks.find(c) != std::u32string_view::npos; }

// Searches for the whole encoded mark as bytes. In UTF-8 no character's encoding can begin inside
// another's, so a byte match is a match of the mark itself.
bool contains_mark(std::string_view marks, char32_t c)
{
    std::string encoded;
    append_char(encoded, c);
    return marks.find(encoded) != std::string_view::npos;
}

// The proclitic sequences after which an alef opens the word and keeps the vowel written on it.
constexpr std::array<std::u32string_view, 26> kProcliticPrefixes = {
    U"",    U"و",   U"ف",   U"أ",   U"ل",   U"ب",   U"ك",    U"س",    U"ول",   U"فل",   U"وب",   U"فب",   U"وك",
    U"فك",  U"وس",  U"فس",  U"ال",  U"لل",  U"وال", U"فال",  U"بال",  U"كال",  U"وبال", U"فبال", U"وكال", U"فكال",
};

// The prefix has to equal an entry as a whole. The empty entry makes an alef at the very start of
// the word count too.
bool is_proclitic_prefix(std::u32string_view prefix)
{
    return std::find(kProcliticPrefixes.begin(), kProcliticPrefixes.end(), prefix) != kProcliticPrefixes.end();
}

// Only the three short vowels count. A letter with sukun, shadda or tanween alone is treated as
// having no vowel, which the hamza rules rely on.
bool has_vowel(std::string_view marks)
{
    return contains_mark(marks, kKasra) || contains_mark(marks, kDamma) || contains_mark(marks, kFatha);
}

// The bare hamza and the four seated ones. Alef with madda (0x0622) is left out, so a madda
// already in the word is not given a new seat.
bool is_hamza_letter(char32_t c) { return c == 0x0621 || c == 0x0623 || c == 0x0625 || c == 0x0624 || c == 0x0626; }

// Letters that never join the letter after them: a hamza after them stands alone on the line.
bool is_non_joining(char32_t c)
{
    switch (c) {
    case 0x0627:
    case 0x0623:
    case 0x0625:
    case 0x0622:
    case 0x062F:
    case 0x0630:
    case 0x0631:
    case 0x0632:
    case 0x0648:
    case 0x0624:
    case 0x0621:
    case 0x0629:
    case 0x0649: return true;
    default: return false;
    }
}

// Stepping past the letter just written keeps it from being searched again. `from` must not be
// empty, since an empty match would insert letters without end.
void replace_all(std::u32string& text, std::u32string_view from, char32_t to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::u32string::npos) {
        text.replace(at, from.size(), 1, to);
        ++at;
    }
}

}

std::vector<LetterCluster> letter_clusters(std::string_view text)
{
    std::vector<LetterCluster> out;
    for (auto& raw : raw_clusters(text)) {
        // `std::unique` drops only neighbouring repeats, so the sort has to come first. A shadda
        // typed before a fatha comes out after it, because 0x064E sorts below 0x0651.
        std::sort(raw.marks.begin(), raw.marks.end());
        raw.marks.erase(std::unique(raw.marks.begin(), raw.marks.end()), raw.marks.end());
        out.push_back({raw.base, from_chars(raw.marks)});
    }
    return out;
}

namespace {

// A letter with the set of marks on it, one bit a mark, for telling vocalised forms apart without
// copying their letters: the analysis compares a query with every form it builds.
struct MarkedLetter {
    char32_t base = 0;
    std::uint64_t marks = 0;
};

// The bit of an Arabic mark, in the order of the mark ranges; 52 marks in all.
std::uint64_t mark_bit(char32_t c)
{
    struct Range {
        char32_t first;
        char32_t last;
        unsigned bit;
    };
    // Each range starts at the bit after the last one of the range before: 0x0610 to 0x061A fill
    // bits 0 to 10, so 0x064B gets 11 and 0x064E gets 11 + 3 = 14. A further range would start at
    // 52, and the total must stay within 64 bits.
    constexpr Range kRanges[] = {{0x0610, 0x061A, 0},  {0x064B, 0x065F, 11}, {0x0670, 0x0670, 32}, {0x06D6, 0x06DC, 33},
                                 {0x06DF, 0x06E4, 40}, {0x06E7, 0x06E8, 46}, {0x06EA, 0x06ED, 48}};
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last)
            return std::uint64_t{1} << (r.bit + (c - r.first));
    // A mark without a bit could never make two forms differ, so the ranges have to cover whatever
    // `is_arabic_mark` accepts.
    return 0;
}

// The letter at `at` with the marks after it, `at` moved past them; marks before the first letter
// make a letter of their own with base 0, as in `letter_clusters`. False at the end of the text.
bool next_marked_letter(std::string_view text, std::size_t& at, MarkedLetter& out)
{
    if (at >= text.size())
        return false;
    // Callers pass the same object again and again, and marks are added with `|=`, so those of the
    // letter before must be cleared.
    out = {};
    const base::utf8::Decoded first = base::utf8::decode(text, at);
    if (is_arabic_mark(first.scalar))
        out.marks = mark_bit(first.scalar);
    else
        out.base = first.scalar;
    at += first.length;
    while (at < text.size()) {
        const base::utf8::Decoded d = base::utf8::decode(text, at);
        // The next letter is left unread, with `at` pointing to it, and the following call starts
        // there.
        if (!is_arabic_mark(d.scalar))
            break;
        out.marks |= mark_bit(d.scalar);
        at += d.length;
    }
    return true;
}

}

// Pairs the letters of both forms and asks that the marks of `partial` be a subset of those of
// `full`: `a & ~b` is non-zero as soon as the partial form has a mark the full one lacks. Bare كتب
// agrees with كَتَبَ, but كُتب fails at its first letter, as damma is not among the marks there.
// Swapping the arguments changes the answer.
bool vocalized_forms_agree(std::string_view partial, std::string_view full)
{
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    MarkedLetter a;
    MarkedLetter b;
    bool more_a = next_marked_letter(partial, at_a, a);
    bool more_b = next_marked_letter(full, at_b, b);
    // Marks before the first letter are compared on their own.
    std::uint64_t lead_a = 0;
    std::uint64_t lead_b = 0;
    // Each side gives up its leading marks separately. If only one side had them and they stayed
    // in, every later letter would be compared with the wrong partner.
    if (more_a && a.base == 0) {
        lead_a = a.marks;
        more_a = next_marked_letter(partial, at_a, a);
    }
    if (more_b && b.base == 0) {
        lead_b = b.marks;
        more_b = next_marked_letter(full, at_b, b);
    }
    if ((lead_a & ~lead_b) != 0)
        return false;
    for (; more_a && more_b; more_a = next_marked_letter(partial, at_a, a), more_b = next_marked_letter(full, at_b, b)) {
        if (a.base != b.base || (a.marks & ~b.marks) != 0)
            return false;
    }
    // The loop stops when either side runs out, so both must be at their end; a form that is only
    // the beginning of the other does not agree. Two empty texts do.
    return !more_a && !more_b;
}

// Appends to `out` without clearing it. Base 0 is written as a zero byte, so the result may hold
// one in the middle and has to be handled by its length, not as a C string.
void join_clusters(std::span<const LetterCluster> clusters, std::string& out)
{
    for (const auto& c : clusters) {
        if (c.base == 0)
            out.push_back('\0');
        else
            append_char(out, c.base);
        out += c.marks;
    }
}

std::string join_clusters(std::span<const LetterCluster> clusters)
{
    std::string out;
    join_clusters(clusters, out);
    return out;
}

// Base 0 is skipped here, unlike in `join_clusters`, so marks before the first letter leave no
// trace in the skeleton.
void append_cluster_bases(std::span<const LetterCluster> clusters, std::string& out)
{
    for (const auto& c : clusters) {
        if (c.base != 0)
            append_char(out, c.base);
    }
}

std::string tidy_vocalized_form(std::string_view text)
{
    // Clusters of its own: marks keep their typed order and repetitions, and a mark before any
    // letter is a base of its own.
    std::vector<RawCluster> clusters;
    for (char32_t c : to_chars(text)) {
        if (!is_arabic_mark(c) || clusters.empty())
            clusters.push_back({c, {}});
        else
            clusters.back().marks.push_back(c);
    }
    // The three tanween marks, the three short vowels and sukun. Shadda (0x0651) is not in the set
    // and so survives on every letter.
    const std::u32string_view kLongVowelDrops = U"\u064B\u064C\u064D\u064E\u064F\u0650\u0652";
    const std::size_t n = clusters.size();
    std::u32string prefix;
    std::u32string out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& cluster = clusters[i];
        const bool last = i + 1 == n;
        char32_t write = cluster.base;
        std::u32string drop;
        bool waw_yeh_rule = false;
        // A final letter keeps its fathatan, as the alef that closes an indefinite accusative may
        // carry it. The `find` cannot miss while the set above contains kFathatan; without it,
        // `erase` would throw.
        const auto long_vowel_rule = [&] {
            drop = kLongVowelDrops;
            if (last)
                drop.erase(drop.find(kFathatan), 1);
        };
        if (cluster.base == 0x0627) {
            const bool bars_vowel = contains(cluster.marks, kFathatan) || contains(cluster.marks, kDammatan) ||
                                    contains(cluster.marks, kKasratan) || contains(cluster.marks, kSukun);
            // An alef that opens the word after its proclitics keeps its vowel. In والكتاب the
            // first alef has the prefix و, which is listed, but the second has والكت, which is
            // not, and loses its vowel marks. Tanween or sukun on the alef rules the exception
            // out.
            if (!(is_proclitic_prefix(prefix) && !bars_vowel))
                long_vowel_rule();
        } else if (cluster.base == 0x0649) {
            // Alef maksura stands only at the end of a word and without shadda; anywhere else it
            // is written as yeh and then follows the rule for yeh.
            if (!last || contains(cluster.marks, kShadda)) {
                write = 0x064A;
                waw_yeh_rule = true;
            } else {
                long_vowel_rule();
            }
        } else if (cluster.base == 0x0622) {
            drop = kLongVowelDrops;
        } else {
            waw_yeh_rule = true;
        }
        // Tests the letter to be written, so an alef maksura just turned into yeh is included.
        // Sukun goes only where the waw or yeh lengthens the vowel before it: نُوْر becomes نُور,
        // while the sukun of يَوْم stays because a fatha precedes it. `i > 0` guards the look at
        // the letter before.
        if (waw_yeh_rule && (write == 0x0648 || write == 0x064A) && i > 0) {
            // The range from kFathatan to kShadda takes in tanween, short vowels and shadda but
            // ends just before sukun.
            const bool carries_vowel = std::any_of(cluster.marks.begin(), cluster.marks.end(),
                                                   [](char32_t m) { return m >= kFathatan && m <= kShadda; });
            const auto& prev = clusters[i - 1].marks;
            const char32_t lengthens = write == 0x0648 ? kDamma : kKasra;
            if (!carries_vowel && contains(prev, lengthens))
                drop.push_back(kSukun);
        }
        out.push_back(write);
        for (char32_t m : cluster.marks) {
            if (!contains(drop, m))
                out.push_back(m);
        }
        prefix.push_back(write);
    }
    return from_chars(out);
}

// Chooses seats by reading the original clusters and writing to `bases`, so the new seat of one
// hamza never influences the next. Alefs that the spelling absorbs are flagged in `skipped`, and
// the contraction to madda runs last over the finished text.
std::string place_hamza_seats(std::string_view text)
{
    const std::u32string chars = to_chars(text);
    // A word without hamza returns unchanged, with its marks still in typed order.
    if (std::none_of(chars.begin(), chars.end(), is_hamza_letter))
        return std::string(text);
    const auto clusters = letter_clusters(text);
    const std::size_t n = clusters.size();
    std::vector<bool> skipped(n, false);
    std::vector<char32_t> bases(n);
    for (std::size_t i = 0; i < n; ++i)
        bases[i] = clusters[i].base;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_hamza_letter(clusters[i].base))
            continue;
        const std::string& own = clusters[i].marks;
        if (i == 0) {
            // At the start of a word only kasra puts the hamza below the alef; any other mark, or
            // none, puts it above.
            bases[i] = contains_mark(own, kKasra) ? 0x0625 : 0x0623;
            continue;
        }
        const auto& prev = clusters[i - 1];
        const bool prev_vowel = has_vowel(prev.marks);
        // Hamza with fathatan before a closing alef. The letter before decides both the seat and
        // whether that alef is written.
        if (i + 2 == n && clusters[n - 1].base == 0x0627 && contains_mark(own, kFathatan)) {
            bool fatha_case = false;
            if (prev.base == 0x064A && !prev_vowel)
                bases[i] = 0x0626;
            else if (contains_mark(prev.marks, kKasra))
                bases[i] = 0x0626;
            else if (contains_mark(prev.marks, kDamma))
                bases[i] = 0x0624;
            else if (contains_mark(prev.marks, kFatha)) {
                // After a fatha the hamza sits on alef and a second alef is not written: نَبَأً.
                bases[i] = 0x0623;
                skipped[n - 1] = true;
                fatha_case = true;
            } else
                bases[i] = is_non_joining(prev.base) ? 0x0621 : 0x0626;
            // After a long alef the closing alef is dropped as well, giving مَاءً, whereas جُزْءًا
            // keeps it because its hamza follows a consonant.
            if (!fatha_case && prev.base == 0x0627 && !prev_vowel)
                skipped[n - 1] = true;
            continue;
        }
        // At the end of a word only the vowel before the hamza counts; its own vowel is ignored.
        // With no short vowel before it, the hamza stands alone, as in شَيْء.
        if (i + 1 == n) {
            if (contains_mark(prev.marks, kKasra))
                bases[i] = 0x0626;
            else if (contains_mark(prev.marks, kDamma))
                bases[i] = 0x0624;
            else if (contains_mark(prev.marks, kFatha))
                bases[i] = 0x0623;
            else
                bases[i] = 0x0621;
            continue;
        }
        if (prev.base == 0x064A && !prev_vowel) {
            bases[i] = 0x0626;
        } else if ((prev.base == 0x0627 || prev.base == 0x0648) && !prev_vowel && contains_mark(own, kFatha)) {
            // With a fatha after a long alef or waw the hamza stands alone, as in تَسَاءَلَ. This
            // must be tested before the general rule, which would see the fatha and choose alef.
            bases[i] = 0x0621;
        } else {
            // The stronger of the two neighbouring vowels wins, so the tests must keep the order
            // kasra, damma, fatha. In سُئِلَ the kasra of the hamza beats the damma before it and
            // gives 0x0626; in مُؤَن damma beats fatha and gives 0x0624.
            const std::string both = own + prev.marks;
            if (contains_mark(both, kKasra))
                bases[i] = 0x0626;
            else if (contains_mark(both, kDamma))
                bases[i] = 0x0624;
            else if (contains_mark(both, kFatha))
                bases[i] = 0x0623;
            else
                bases[i] = 0x0621;
        }
    }
    std::u32string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (skipped[i])
            continue;
        out.push_back(bases[i]);
        out += to_chars(clusters[i].marks);
    }
    // Both replacements look for hamza on alef, so they can run only after the seats are settled.
    // أَأْمَن becomes آمَن by the first, and قُرْأَان becomes قُرْآن by the second.
    replace_all(out, U"\u0623\u064E\u0623\u0652", 0x0622);
    replace_all(out, U"\u0623\u064E\u0627", 0x0622);
    return from_chars(out);
}

}
