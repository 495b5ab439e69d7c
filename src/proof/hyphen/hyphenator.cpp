/*
 * Finds the places where the words of a text may be hyphenated. The text is decoded to scalars and
 * cut into runs of letters and inner apostrophes; each run is folded to lower case and given to
 * its language's patterns or syllable rules. The breaks come back as scalar positions in the whole
 * text, each meaning a break before that character. A second stage drops those that the options
 * forbid, reading the original letters because folding loses the capitals. Pattern files are read
 * on first use and kept for the life of the process.
 */
#include "proof/hyphen/hyphenator.h"

#include "base/files.h"
#include "base/log.h"
#include "base/settings_paths.h"
#include "base/utf8.h"
#include "proof/hyphen/hyphen_dictionary.h"
#include "proof/hyphen/syllable_rules.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace calvera::proof::hyphen {

namespace {

namespace utf8 = base::utf8;

// The largest pattern file installed is about 1 MB; anything far larger is not a pattern file.
inline constexpr std::uint64_t kPatternFileLimit = 16'777'216;
inline constexpr std::string_view kLogTarget = "calvera_proof::hyphen";
// Marks, in the word tables, a character that belongs to no run.
inline constexpr std::size_t kNoWord = static_cast<std::size_t>(-1);

// The first letter beyond ASCII is U+00AA, so the range up to it is refused without asking ICU.
// Digits are not letters and therefore end a run.
bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// The typewriter, modifier letter and right single quotation forms are treated alike; fold()
// reduces them to 0x27, the one form later steps compare with.
bool is_apostrophe(char32_t c) { return c == 0x27 || c == 0x2BC || c == 0x2019; }
bool is_word_char(char32_t c) { return is_letter(c) || is_apostrophe(c); }

bool is_upper_letter(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z';
    return is_letter(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// Maps one scalar to exactly one scalar, so a position in a folded run is also a position in the
// original. A full case mapping that can lengthen text would shift the breaks.
char32_t fold(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    if (is_apostrophe(c))
        return 0x27;
    if (c >= 0xC0)
        return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return c;
}

std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    // The byte count is an upper limit on the scalars, so the vector does not grow while it is
    // filled.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

// A half-open range of scalar positions, not bytes.
struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Maximal runs of word characters, trimmed of apostrophes at either end.
template <typename F>
void for_each_run(std::span<const char32_t> chars, F&& f)
{
    // A quoted 'don't' gives the run don't: the outer marks are trimmed and the inner one stays. A
    // run of nothing but apostrophes trims to empty and is not reported.
    std::size_t i = 0;
    while (i < chars.size()) {
        if (!is_word_char(chars[i])) {
            ++i;
            continue;
        }
        std::size_t s = i;
        while (i < chars.size() && is_word_char(chars[i]))
            ++i;
        std::size_t e = i;
        while (s < e && is_apostrophe(chars[s]))
            ++s;
        while (e > s && is_apostrophe(chars[e - 1]))
            --e;
        if (s < e)
            f(Run{s, e});
    }
}

std::string to_string(std::span<const char32_t> chars)
{
    std::string s;
    for (char32_t c : chars)
        utf8::append(s, c);
    return s;
}

bool all_of(std::span<const char32_t> run, bool (*test)(char32_t))
{
    return std::all_of(run.begin(), run.end(), test);
}

// Tests folded text, so capitals have already become small letters. A letter outside the range,
// such as U+0451, sends a Bulgarian run to the English route.
bool is_lower_cyrillic(char32_t c) { return (c >= 0x0430 && c <= 0x044F) || c == 0x045D; }
bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }

// Exception table, then patterns; none when the set cannot answer and the language's rule decides.
std::optional<std::vector<std::uint32_t>> pattern_answer(const HyphenDic* dic, std::span<const char32_t> folded)
{
    // No answer and an empty answer differ: none lets the caller's syllable rule decide, while an
    // empty list means the word has no breaks and is final.
    if (!dic || dic->levels.empty())
        return std::nullopt;
    bool exceptions = false;
    for (const auto& level : dic->levels)
        exceptions = exceptions || level.exception_count() > 0;
    // The UTF-8 copy of the word is built only if some level has exceptions to look it up in.
    if (exceptions) {
        const std::string word = to_string(folded);
        // The first level that lists the word decides, even when its entry holds no breaks.
        for (const auto& level : dic->levels) {
            if (const auto* e = level.exception(word))
                return *e;
        }
    }
    bool any = false;
    for (const auto& level : dic->levels)
        any = any || level.pattern_count() > 0;
    // A set with exceptions alone has nothing to say about a word it does not list, so the
    // syllable rule takes over.
    if (!any)
        return std::nullopt;
    return hyphen_dic_breaks(*dic, folded);
}

// Lists the set bits from 1 up to but not including the limit. Mask 76 with limit 8 gives 2, 3 and
// 6. The cap of 64 keeps the shift within the width of the mask.
std::vector<std::uint32_t> dictionary_bits(std::uint64_t mask, std::size_t limit)
{
    std::vector<std::uint32_t> out;
    for (std::size_t q = 1; q < std::min<std::size_t>(limit, 64); ++q) {
        if (mask >> q & 1)
            out.push_back(static_cast<std::uint32_t>(q));
    }
    return out;
}

// Asks the word list for the whole word, then for the word without a common ending, then the
// patterns, and last the syllable rule. A stem's breaks fit the full word unchanged because both
// are counted from the start.
std::vector<std::uint32_t> english_route(std::span<const char32_t> folded)
{
    const HyphenDictionary& dictionary = english_hyphen_dictionary();
    if (dictionary.size() > 0) {
        const std::string word = to_string(folded);
        if (auto mask = hyphen_dictionary_lookup(dictionary, word))
            return dictionary_bits(*mask, folded.size());
        struct Suffix {
            std::string_view text;
            std::size_t chars;
        };
        // Tried in this order: boxes is looked up as boxe and then as box. The texts are ASCII, so
        // their byte and character counts agree.
        static constexpr std::array<Suffix, 5> kSuffixes = {{{"'s", 2}, {"s", 1}, {"es", 2}, {"ed", 2}, {"d", 1}}};
        for (const auto& s : kSuffixes) {
            // At least two characters must remain as the stem.
            if (!std::string_view(word).ends_with(s.text) || folded.size() < s.chars + 2)
                continue;
            const std::string_view stem = std::string_view(word).substr(0, word.size() - s.text.size());
            // The limit is the stem's length, so no break falls between the stem and its ending or
            // inside the ending.
            if (auto mask = hyphen_dictionary_lookup(dictionary, stem))
                return dictionary_bits(*mask, folded.size() - s.chars);
        }
    }
    if (auto answer = pattern_answer(language_patterns(HyphenLang::English), folded))
        return *answer;
    return fallback_syllable_breaks(folded);
}

// Expects a folded run. Bulgarian, Turkish and Russian use their own rules when the whole run is
// in their letters; otherwise the run is treated as English. An apostrophe fails those tests, so a
// Turkish run such as ankara'da takes the English route.
std::vector<std::uint32_t> run_breaks(std::span<const char32_t> folded, HyphenLang lang)
{
    switch (lang) {
    case HyphenLang::Polish:
        if (auto a = pattern_answer(language_patterns(lang), folded))
            return *a;
        return polish_syllable_breaks(folded);
    case HyphenLang::Portuguese:
    case HyphenLang::Italian:
    case HyphenLang::Croatian:
    case HyphenLang::Czech:
    case HyphenLang::French:
    case HyphenLang::German:
        if (auto a = pattern_answer(language_patterns(lang), folded))
            return *a;
        return fallback_syllable_breaks(folded);
    case HyphenLang::Bulgarian:
        if (all_of(folded, is_lower_cyrillic))
            return bulgarian_break_points(folded);
        return english_route(folded);
    case HyphenLang::Turkish:
        if (all_of(folded, is_letter))
            return turkish_syllable_breaks(folded);
        return english_route(folded);
    case HyphenLang::Russian:
        if (all_of(folded, is_cyrillic))
            return russian_syllable_breaks(folded);
        return english_route(folded);
    case HyphenLang::English:
    case HyphenLang::Arabic:
    case HyphenLang::Other:
        break;
    }
    return english_route(folded);
}

// Small non-ASCII letters that count as consonants. hyphenation_vowel() takes other non-ASCII
// letters for vowels, so a consonant missing here changes the syllables found.
constexpr std::u32string_view kNonVowelLetters = U"łńśćźżçčďđğģķļľĺňñņřŕšşșťţțžßŋðþ";

// Whether two consonants can open a syllable together. The fallback rule keeps such a pair whole:
// secret breaks before cr, while window breaks between n and d.
bool is_onset(char32_t a, char32_t b)
{
    static constexpr std::array<std::string_view, 25> kOnsets = {
        "ch", "gh", "ph", "sh", "th", "wh", "bl", "cl", "fl", "gl", "kl", "pl", "sl",
        "br", "cr", "dr", "fr", "gr", "kr", "pr", "tr", "sc", "sk", "sp", "st",
    };
    auto ascii = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    a = ascii(a);
    b = ascii(b);
    for (std::string_view o : kOnsets) {
        if (static_cast<char32_t>(o[0]) == a && static_cast<char32_t>(o[1]) == b)
            return true;
    }
    return false;
}

}

// A missing tag means English and an unlisted or empty one means Other; run_breaks() sends both
// down the English route.
HyphenLang hyphen_language(std::optional<std::string_view> tag)
{
    if (!tag)
        return HyphenLang::English;
    std::string_view primary = *tag;
    // Only the part before the first hyphen or underscore counts, so pt-BR and pt_PT both give
    // Portuguese.
    if (auto cut = primary.find_first_of("-_"); cut != std::string_view::npos)
        primary = primary.substr(0, cut);
    struct Row {
        std::string_view code;
        HyphenLang lang;
    };
    static constexpr std::array<Row, 27> kRows = {{
        {"en", HyphenLang::English},    {"eng", HyphenLang::English},   {"pl", HyphenLang::Polish},
        {"pol", HyphenLang::Polish},    {"bg", HyphenLang::Bulgarian},  {"bul", HyphenLang::Bulgarian},
        {"pt", HyphenLang::Portuguese}, {"por", HyphenLang::Portuguese}, {"it", HyphenLang::Italian},
        {"ita", HyphenLang::Italian},   {"hr", HyphenLang::Croatian},   {"hrv", HyphenLang::Croatian},
        {"tr", HyphenLang::Turkish},    {"tur", HyphenLang::Turkish},   {"ru", HyphenLang::Russian},
        {"rus", HyphenLang::Russian},   {"cs", HyphenLang::Czech},      {"ces", HyphenLang::Czech},
        {"cze", HyphenLang::Czech},     {"ar", HyphenLang::Arabic},     {"ara", HyphenLang::Arabic},
        {"fr", HyphenLang::French},     {"fra", HyphenLang::French},    {"fre", HyphenLang::French},
        {"de", HyphenLang::German},     {"deu", HyphenLang::German},    {"ger", HyphenLang::German},
    }};
    for (const auto& row : kRows) {
        if (base::equals_ignore_ascii_case(row.code, primary))
            return row.lang;
    }
    return HyphenLang::Other;
}

// Folds its argument first, so capitals work too. The letter y counts as a vowel, and so does é,
// because it is a letter absent from the consonant list.
bool hyphenation_vowel(char32_t c)
{
    c = fold(c);
    if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y')
        return true;
    if (c < 0xAA || !is_letter(c))
        return false;
    return kNonVowelLetters.find(c) == std::u32string_view::npos;
}

// Guesses breaks from the pattern of vowels and consonants alone. A run with fewer than four
// characters or with an apostrophe gets none.
std::vector<std::uint32_t> fallback_syllable_breaks(std::span<const char32_t> w)
{
    const std::size_t n = w.size();
    if (n < 4 || !all_of(w, is_letter))
        return {};
    std::vector<bool> vowel(n);
    // bytes[i] is the UTF-8 length of the first i characters, so the difference of two entries is
    // the size of the stretch between them.
    std::vector<std::size_t> bytes(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        vowel[i] = hyphenation_vowel(w[i]);
        bytes[i + 1] = bytes[i] + utf8::encode(w[i]).size();
    }
    // The first vowel at or after each position, or n when there is none; filled from the end
    // backwards.
    std::vector<std::size_t> next_vowel(n + 1, n);
    for (std::size_t i = n; i-- > 0;)
        next_vowel[i] = vowel[i] ? i : next_vowel[i + 1];
    auto ends = [&](std::u32string_view s) {
        return n >= s.size() && std::equal(s.begin(), s.end(), w.end() - static_cast<std::ptrdiff_t>(s.size()));
    };
    // A final ed, es or e is taken as silent. For baked the silent part starts at 3, for table at
    // 4. The length is at least 4 here, so the result stays positive.
    const std::ptrdiff_t b = ends(U"ed") || ends(U"es") ? -2 : ends(U"e") ? -1 : 0;
    const std::size_t silent_end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + b);

    std::vector<std::uint32_t> out;
    bool vowel_before = false;
    // h is the character that would start the next line. In window only h = 3 qualifies, as VC-CV,
    // giving win-dow; running breaks at 3 between its doubled n.
    for (std::size_t h = 1; h < n; ++h) {
        vowel_before = vowel_before || vowel[h - 1];
        const bool c_h = !vowel[h];
        const bool c_prev = !vowel[h - 1];
        bool candidate = false;
        if (vowel[h - 1] && c_h && h + 1 < n && vowel[h + 1])
            candidate = true;  // V-CV
        else if (vowel[h - 1] && c_h && h + 1 < n && !vowel[h + 1] && h + 2 < n && is_onset(w[h], w[h + 1]) &&
                 vowel[h + 2])
            candidate = true;  // V-CCV
        else if (c_prev && c_h && h >= 2 && vowel[h - 2] && h + 1 < n && vowel[h + 1] && !is_onset(w[h - 1], w[h]) &&
                 w[h - 1] != w[h])
            candidate = true;  // VC-CV
        else if (c_prev && c_h && h >= 2 && w[h - 1] == w[h] && vowel[h - 2])
            candidate = true;  // doubled consonant
        if (!candidate || !vowel_before)
            continue;
        // The part after the break needs a vowel before the silent ending. In baked, h = 2 is
        // V-CV, but the next vowel is at 3, inside the ending, so the word stays whole. The
        // position tests come before the byte subtraction, which could otherwise wrap below zero.
        // The minimum is two bytes, not two letters.
        if (next_vowel[h] >= silent_end || h >= silent_end || bytes[silent_end] - bytes[h] < 2)
            continue;
        out.push_back(static_cast<std::uint32_t>(h));
    }
    return out;
}

// Places one break between each pair of neighbouring syllable vowels that have consonants between
// them. The break goes before the consonants, or after the first one when it is a sonorant or
// doubled.
std::vector<std::uint32_t> polish_syllable_breaks(std::span<const char32_t> w)
{
    const std::size_t n = w.size();
    if (n < 4 || !all_of(w, is_letter))
        return {};
    std::vector<bool> vowel(n);
    for (std::size_t i = 0; i < n; ++i)
        vowel[i] = hyphenation_vowel(w[i]);
    std::vector<std::size_t> nuclei;
    for (std::size_t i = 0; i < n; ++i) {
        if (!vowel[i])
            continue;
        // An "i" between a consonant and a vowel only softens the consonant.
        if (w[i] == 'i' && i > 0 && !vowel[i - 1] && i + 1 < n && vowel[i + 1])
            continue;
        nuclei.push_back(i);
    }
    std::vector<std::uint32_t> out;
    static constexpr std::array<std::u32string_view, 7> kDigraphs = {U"ch", U"cz", U"dz", U"dź", U"dż", U"rz", U"sz"};
    for (std::size_t k = 1; k < nuclei.size(); ++k) {
        const std::size_t p = nuclei[k - 1];
        const std::size_t q = nuclei[k];
        // Vowels that touch are not split.
        if (q == p + 1)
            continue;
        struct Unit {
            std::size_t start;
            std::size_t len;
        };
        // The consonants are grouped so that a break cannot cut a digraph or part a consonant from
        // its softening i. In babcia the units between the vowels are b and ci.
        std::vector<Unit> units;
        std::size_t i = p + 1;
        while (i < q) {
            std::size_t len = 1;
            // The second letter must come before the next vowel, so a pair cannot reach into the
            // following syllable.
            if (i + 1 < std::min(q, n)) {
                for (auto d : kDigraphs) {
                    if (w[i] == d[0] && w[i + 1] == d[1]) {
                        len = 2;
                        break;
                    }
                }
            }
            if (i + len < q && w[i + len] == 'i')
                ++len;
            units.push_back(Unit{i, len});
            i += len;
        }
        std::size_t at = p + 1;
        // Polska breaks at 3 (pol-ska) because l is a sonorant, lekki at 3 because k is doubled,
        // and matka at 2 (ma-tka). Two units are required so that at least one consonant is left
        // to open the next syllable; a first unit of two characters is kept whole.
        if (units.size() >= 2 && units[0].len == 1) {
            const char32_t c = w[units[0].start];
            const bool sonorant = std::u32string_view(U"jlłmnńr").find(c) != std::u32string_view::npos;
            const bool doubled = units[0].start + 1 < n && w[units[0].start + 1] == c;
            if (sonorant || doubled)
                at = p + 2;
        }
        out.push_back(static_cast<std::uint32_t>(at));
    }
    return out;
}

// Gives all candidate breaks of the text, before any option is applied. Positions count scalars,
// so they cannot be used as byte offsets into the text.
std::vector<std::size_t> hyphenate_word(std::string_view text, HyphenLang lang)
{
    const std::vector<char32_t> chars = decode(text);
    std::vector<std::size_t> out;
    std::vector<char32_t> folded;
    for_each_run(chars, [&](Run run) {
        folded.clear();
        for (std::size_t i = run.start; i < run.end; ++i)
            folded.push_back(fold(chars[i]));
        if (folded.size() < 2)
            return;
        for (std::uint32_t q : run_breaks(folded, lang)) {
            // Drops a break at either edge of the run and one that touches an apostrophe,
            // whichever route proposed it.
            if (q == 0 || q >= folded.size() || folded[q - 1] == 0x27 || folded[q] == 0x27)
                continue;
            // Moves the position from the run to the text: in "a window" the run starts at 2, so
            // its break 3 becomes 5.
            out.push_back(run.start + q);
        }
    });
    // Callers get ascending positions without repeats, whatever order a route returned them in.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The two counts are running sums with n + 1 entries, so letters[b] - letters[a] is the number of
// letters in [a, b) without a scan. Apostrophes trimmed from a run keep kNoWord, like spaces.
WordTables word_tables(std::span<const char32_t> chars)
{
    const std::size_t n = chars.size();
    WordTables t;
    t.letters.assign(n + 1, 0);
    t.upper.assign(n + 1, 0);
    t.word_start.assign(n, kNoWord);
    t.word_end.assign(n, kNoWord);
    for (std::size_t i = 0; i < n; ++i) {
        t.letters[i + 1] = t.letters[i] + (is_letter(chars[i]) ? 1 : 0);
        t.upper[i + 1] = t.upper[i] + (is_upper_letter(chars[i]) ? 1 : 0);
    }
    for_each_run(chars, [&](Run run) {
        for (std::size_t i = run.start; i < run.end; ++i) {
            t.word_start[i] = run.start;
            t.word_end[i] = run.end;
        }
    });
    return t;
}

// The tables must be built from the same chars that the candidates refer to. Candidates keep their
// order.
std::vector<std::size_t> filter_hyphenation_breaks(std::span<const std::size_t> candidates,
                                                   std::span<const char32_t> chars, const WordTables& t,
                                                   const HyphenationOptions& options)
{
    const std::size_t n = chars.size();
    // Lower limits hold even when an option is zero: a word needs two letters, and each side of a
    // break needs one.
    const std::size_t min_letters = std::max<std::size_t>(options.min_word_letters, 2);
    const std::size_t min_left = std::max<std::uint32_t>(options.min_left, 1);
    const std::size_t min_right = std::max<std::uint32_t>(options.min_right, 1);
    std::vector<std::size_t> out;
    for (std::size_t p : candidates) {
        if (p >= n || p >= t.word_start.size() || t.word_start[p] == kNoWord)
            continue;
        const std::size_t s = t.word_start[p];
        const std::size_t e = t.word_end[p];
        const std::size_t letters = t.letters[e] - t.letters[s];
        if (letters < min_letters)
            continue;
        // Compares letters with letters, so an apostrophe does not hide an all-capital word such
        // as O'NEIL.
        if (t.upper[e] - t.upper[s] == letters)
            continue;  // all capitals: an acronym, never hyphenated
        if (!options.hyphenate_capitalized && is_upper_letter(chars[s]))
            continue;
        // Counts letters, not characters. For win-dow both sides have 3, so a min_right of 4
        // refuses the break.
        if (t.letters[p] - t.letters[s] < min_left || t.letters[e] - t.letters[p] < min_right)
            continue;
        out.push_back(p);
    }
    return out;
}

std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationOptions& options, HyphenLang lang)
{
    const std::vector<std::size_t> candidates = hyphenate_word(text, lang);
    if (candidates.empty())
        return {};
    // Decoded afresh because the capital tests need the original letters, which hyphenate_word()
    // folds away.
    const std::vector<char32_t> chars = decode(text);
    return filter_hyphenation_breaks(candidates, chars, word_tables(chars), options);
}

// An empty name means the language has no pattern file; language_patterns() then returns null
// without logging a warning.
std::string_view pattern_file_name(HyphenLang lang)
{
    switch (lang) {
    case HyphenLang::English: return "hyph_en_US.dic";
    case HyphenLang::Polish: return "hyph_pl_PL.dic";
    case HyphenLang::Bulgarian: return "hyph_bg_BG.dic";
    case HyphenLang::Portuguese: return "hyph_pt_PT.dic";
    case HyphenLang::Italian: return "hyph_it_IT.dic";
    case HyphenLang::Croatian: return "hyph_hr_HR.dic";
    case HyphenLang::Russian: return "hyph_ru_RU.dic";
    case HyphenLang::Czech: return "hyph_cs_CZ.dic";
    case HyphenLang::French: return "hyph_fr.dic";
    case HyphenLang::German: return "hyph_de_DE.dic";
    case HyphenLang::Turkish:
    case HyphenLang::Arabic:
    case HyphenLang::Other:
        break;
    }
    return {};
}

std::span<const std::string_view> hyphen_folders()
{
    // The order matters, as the first folder with a readable file wins.
    static constexpr std::array<std::string_view, 2> kFolders = {"/usr/share/hyphen", "/usr/local/share/hyphen"};
    return kFolders;
}

// Loads a language's patterns at the first request and returns null when there are none. The
// pointer stays good for the process, since a slot is filled once and not changed afterwards.
const HyphenDic* language_patterns(HyphenLang lang)
{
    // Relies on Other being the last enumerator; a language added after it would index past the
    // slots.
    constexpr std::size_t kCount = static_cast<std::size_t>(HyphenLang::Other) + 1;
    struct Slot {
        std::once_flag once;
        std::optional<HyphenDic> dic;
    };
    static std::array<Slot, kCount> slots;
    Slot& slot = slots[static_cast<std::size_t>(lang)];
    // Threads asking for the same language wait for one load. A failed search is remembered as
    // well: the warning appears once per language, and a file installed later is not noticed until
    // a restart.
    std::call_once(slot.once, [&] {
        const std::string_view name = pattern_file_name(lang);
        if (name.empty())
            return;
        for (std::string_view folder : hyphen_folders()) {
            auto bytes = base::read_file_limited(base::join_path(folder, name), kPatternFileLimit, "hyphenation patterns");
            if (!bytes)
                continue;
            // The search ends with the first file that could be read, whatever the parser makes of
            // its content.
            slot.dic = read_hyphen_dic(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            return;
        }
        base::log::warn(kLogTarget, "no hyphenation patterns " + std::string(name) + " installed");
    });
    return slot.dic ? &*slot.dic : nullptr;
}

}
