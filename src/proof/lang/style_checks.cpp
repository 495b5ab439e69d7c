/*
 * Runs one sequence of style rules over a paragraph, driven by a per-language table of messages,
 * quotes and word lists. The public functions each pass their own constant table to style_checks,
 * which splits the text into words, lets every rule append to the same list of findings, and sorts
 * that list at the end. Finding positions are byte offsets into the text passed in. The capital
 * rule depends on later_word_checked, which reads the characters between two words to decide
 * whether a sentence ended there.
 */
#include "proof/lang/style_checks.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/grammar_scan.h"

#include <algorithm>
#include <span>

namespace calvera::proof {

namespace {

using namespace detail;

constexpr std::string_view kPortugueseRepeatable[] = {
    "sim", "não", "ora", "olha", "já", "bem", "muito", "vai", "lá",  "cá",  "aí",    "ha",   "he",  "hi",
    "oh",  "ah",  "ai",  "ui",   "uf", "uxa", "oba",   "viva", "psiu", "olá", "tchau", "xau", "adeus", "devagar"};

constexpr std::string_view kCroatianRepeatable[] = { "da", "ne", "no", "ha", "aj", "oh", "uh", "hej", "joj", "hop",
    "kuc", "tik", "tak", "bum", "malo", "brzo", "više", "dobro", "polako" };

// Abbreviations are lower case and lack their final period: later_word_checked looks up the
// lowered previous word, while the period belongs to the gap after it.
constexpr std::string_view kPortugueseAbbreviations[] = {
    "etc", "ex",  "pág", "págs", "séc", "sécs", "fl",  "av",  "vol", "p",    "pp",  "ed",   "tel", "min",
    "max", "art", "par", "prof", "profa", "dr", "dra", "sr",  "sra", "srta", "eng", "arq",  "op",  "cit",
    "cf",  "ibid", "id", "vide", "seg", "ter",  "qua", "qui", "sex", "sáb",  "dom", "jan",  "fev", "mar",
    "abr", "mai", "jun", "jul",  "ago", "set",  "out", "nov", "dez", "s.a",  "d.c", "a.c",  "pg",  "ref",
    "cod", "dept", "univ", "inst", "lat", "ing", "esp", "fr",  "it",  "al",   "obs", "att",  "obs"};

constexpr std::string_view kCroatianAbbreviations[] = {
    "npr", "itd", "itp",  "tj",  "tzv",  "odn",  "sl",  "str", "br",  "god", "st",  "dr",  "mr",  "prof", "doc",
    "ing", "dipl", "mag", "univ", "g",   "god",  "mj",  "min", "sek", "čl",  "st",  "č",   "toč", "tab",  "sl",
    "sv",  "ul",  "trg",  "pr",  "izd",  "ur",   "svez", "vol", "vid", "usp", "prim", "engl", "njem", "hrv", "lat",
    "tel", "mob", "e",    "p",   "o",    "d",    "m",   "v",   "z",   "r",   "pon", "uto", "sri", "čet",  "pet",
    "sub", "ned", "sij",  "velj", "ožu", "tra",  "svi", "lip", "srp", "kol", "ruj", "lis", "stu", "pro"};

// The straight quotes are in both sets because the same character opens and closes.
constexpr std::u32string_view kClosing = U"\"\u201D\u2019')\u00BB]";
constexpr std::u32string_view kOpening = U"\"'([\u2014\u201A\u201C\u00AB";

// Tables are filled by position, and the messages share one type, so swapping two of them compiles
// and merely puts the wrong text on findings. The spans and views do not own their data, which
// must outlive the table.
struct Family {
    std::string_view lang;
    std::string_view repeated_prefix, open_quote, close_quote;
    std::span<const std::string_view> repeatable;
    std::string_view space_before, double_space;
    std::string_view repeated_punctuation;  // empty: the rule is not run
    std::string_view capital;               // empty: the rule is not run
    std::span<const std::string_view> abbreviations;
};

// Tells whether the gap between two words ends a sentence. The whole gap must match, in order:
// closing marks, one or more of .!?, closing marks, at least one space, opening marks. For example
// ".» (" after an ordinary word passes, while ", " fails at the comma.
bool later_word_checked(
    std::string_view previous, std::u32string_view gap, std::span<const std::string_view> abbreviations)
{
    std::size_t i = 0;
    while (i < gap.size() && kClosing.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !std::u32string_view(U".!?").contains(gap[i]))
        return false;
    // A single period is ambiguous, so it does not count after a one-letter word such as an
    // initial, a word with a digit, a Roman numeral or a listed abbreviation. Two or more periods
    // may trail off within a sentence and do not count either. A gap whose first mark is ! or ?
    // skips these tests.
    if (gap[i] == '.') {
        if (i + 1 < gap.size() && gap[i + 1] == '.')
            return false;
        if (base::utf8::scalar_count(previous) < 2 ||
            std::any_of(previous.begin(), previous.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            roman_numeral(previous) || in_list(lowered(previous), abbreviations))
            return false;
    }
    while (i < gap.size() && std::u32string_view(U".!?").contains(gap[i]))
        ++i;
    while (i < gap.size() && kClosing.contains(gap[i]))
        ++i;
    // Without a space the period may sit inside a name or address, as in "example.com".
    if (i >= gap.size() || !is_space_char(gap[i]))
        return false;
    while (i < gap.size() && is_space_char(gap[i]))
        ++i;
    while (i < gap.size() && kOpening.contains(gap[i]))
        ++i;
    // Anything left over, such as a hyphen before the next word, means the start of a sentence is
    // not certain.
    return i == gap.size();
}

std::vector<GrammarFinding> style_checks(std::string_view text, const Family& family)
{
    std::vector<GrammarFinding> out;
    if (text.empty())
        return out;
    const std::vector<WordSpan> words = split_words(text);
    auto word_at = [&](std::size_t i) { return text.substr(words[i].start, words[i].end - words[i].start); };

    repeated_words(text, words, family.repeatable, family.repeated_prefix, family.open_quote, family.close_quote,
                   family.lang, out);
    space_before_punctuation(text, U"", family.space_before, family.lang, out);
    if (family.lang == "cs") {
        // "2 : 1" is a score or a ratio, not a stray space.
        std::erase_if(out, [&](const GrammarFinding& f) {
            // The length and position tests come first because they keep the reads on both sides
            // inside the text. In "2 : 1" the finding covers bytes 1 to 3; byte 0 and byte 4 are
            // digits and byte 3 is a space, so it is dropped. "2 :1" stays a finding.
            if (f.end - f.start != 2 || text[f.start + 1] != ':' || f.start == 0 || f.end + 1 >= text.size())
                return false;
            const char before = text[f.start - 1];
            return before >= '0' && before <= '9' && text[f.end] == ' ' && text[f.end + 1] >= '0'
                && text[f.end + 1] <= '9';
        });
    }
    double_spaces(text, family.double_space, family.lang, out);

    if (!family.capital.empty()) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            bool checked = false;
            if (i == 0) {
                // The first word has no gap before it. A paragraph ending in a comma or semicolon
                // is taken for a list item and left alone, and so is one with anything but spaces
                // and opening marks before its first word, such as "- item".
                const std::string_view trimmed = base::trim_whitespace(text);
                checked = !trimmed.ends_with(',') && !trimmed.ends_with(';');
                for (char32_t c : chars32(text.substr(0, words[0].start)))
                    checked = checked && (is_space_char(c) || kOpening.contains(c));
            } else {
                checked = later_word_checked(word_at(i - 1),
                                             chars32(text.substr(words[i - 1].end, words[i].start - words[i - 1].end)),
                                             family.abbreviations);
            }
            const std::string_view word = word_at(i);
            // letters_only keeps the rule away from words with other characters in them, where a
            // capital may be wrong.
            if (checked && is_lower_letter(base::utf8::decode(word, 0).scalar) && letters_only(word))
                out.push_back(make_finding(std::string(family.capital), words[i].start, words[i].end,
                                           {capitalize_first_letter(word)}, family.lang));
        }
    }

    if (!family.repeated_punctuation.empty()) {
        // Going byte by byte is sound because the bytes of a multi-byte UTF-8 character are all
        // 0x80 or above and cannot equal these ASCII marks.
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c != ',' && c != '.' && c != ';') {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && text[end] == c)
                ++end;
            // Two periods may be a slip for one or for an ellipsis, so both are offered; three or
            // more are accepted. For commas and semicolons a run such as ",,," is one finding of
            // three bytes with "," as its replacement.
            if (c == '.' && end - i == 2)
                out.push_back(
                    make_finding(std::string(family.repeated_punctuation), i, end, { ".", "\u2026" }, family.lang));
            else if (c != '.' && end - i >= 2)
                out.push_back(
                    make_finding(std::string(family.repeated_punctuation), i, end, { std::string(1, c) }, family.lang));
            i = end;
        }
    }

    // The rules ran one after another over the whole text, so their findings are not yet in a
    // common order.
    sort_findings(out);
    return out;
}

}

std::vector<GrammarFinding> portuguese_style_checks(std::string_view text)
{
    static constexpr Family kPortuguese{"pt", "Palavra repetida: ", "\"", "\"", kPortugueseRepeatable,
                                        "Espaço antes da pontuação", "Espaço duplo", "Sinal repetido",
                                        "Letra maiúscula no início da frase", kPortugueseAbbreviations};
    return style_checks(text, kPortuguese);
}

std::vector<GrammarFinding> czech_style_checks(std::string_view text)
{
    // The two empty messages turn off the repeated punctuation and capital rules, so the empty
    // abbreviation list is not consulted.
    static constexpr Family kCzech{"cs", "Opakované slovo: ", "\u201E", "\u201C", {}, "Mezera před interpunkcí",
                                   "Dvojitá mezera", "", "", {}};
    return style_checks(text, kCzech);
}

std::vector<GrammarFinding> croatian_style_checks(std::string_view text)
{
    static constexpr Family kCroatian{"hr", "Ponovljena riječ: ", "\"", "\"", kCroatianRepeatable,
                                      "Razmak ispred interpunkcijskog znaka", "Dvostruki razmak",
                                      "Ponovljen interpunkcijski znak", "Rečenica treba započeti velikim slovom",
                                      kCroatianAbbreviations};
    return style_checks(text, kCroatian);
}

}
