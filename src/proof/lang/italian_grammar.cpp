/*
 * Checks Italian text in a series of independent passes over one list of words, which split_words
 * makes at the start. The shared scans run first, then sentence capitals, doubled marks, and the
 * spellings that hinge on an accent or an apostrophe. Each pass appends findings with byte offsets
 * into the whole text, and the list is sorted once at the end, so the order of the passes does not
 * set the order of the result. The article checks rest on word endings and short exception lists,
 * not on a dictionary of genders.
 */
#include "proof/lang/italian_grammar.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/grammar_scan.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace calvera::proof {

namespace {

using namespace detail;

constexpr std::string_view kLang = "it";

constexpr std::string_view kIndefiniteArticles[] = {"un", "alcun", "nessun", "ciascun", "qualcun"};

// Lower case and without the stop: a stop after one of these words does not end a sentence, so the
// next word may stay in lower case.
constexpr std::string_view kAbbreviations[] = {
    "ecc",  "es",    "dott", "prof",    "profssa", "ing",  "avv",  "sig",  "sigg",      "sigra",  "sigr",  "geom",
    "rag",  "dottssa", "avvoc", "pag",  "pagg",    "tel",  "art",  "artt", "fig",       "figg",   "vol",   "voll",
    "ed",   "sez",   "cap",  "capp",    "par",     "n",    "num",  "vs",   "cfr",       "cfrt",   "op",    "cit",
    "ibid", "sez",   "all",  "tav",     "pag",     "ditta", "soc", "spa",  "srl",       "on",     "sen",   "spett",
    "eg",   "ca",    "v",    "vv",      "sec",     "min",  "max",  "lun",  "mar",       "mer",    "gio",   "ven",
    "sab",  "dom",   "gen",  "feb",     "mar",     "apr",  "mag",  "giu",  "lug",       "ago",    "set",   "ott",
    "nov",  "dic",   "genn", "febb",    "sett",    "dottor", "professor", "cav", "commend", "mons", "fr", "suor",
    "s",    "ss",    "b",    "beato"};

// Words that Italian doubles for emphasis, as in "piano piano"; they are matched in lower case.
constexpr std::string_view kRepeatable[] = {
    "sì",    "no",   "piano",  "bene",   "male",  "ecco",  "oh",    "ah",    "eh",   "mh",   "bah",    "ehi",
    "urrà",  "evviva", "ciao", "addio",  "adagio", "forte", "lento", "chiaro", "pian", "poco", "quasi", "presto",
    "subito", "zitto", "via",  "così",   "tanto", "molto", "pure",  "dai",   "su",   "avanti", "basta", "aiuto"};

constexpr std::u32string_view kClosingAfterWord = U"\"')]\u00BB\u2019\u201D\u0001";
constexpr std::u32string_view kClosingAfterMarks = U"\"')]\u00BB\u2019\u201D";
constexpr std::u32string_view kOpening = U"\"'([\u00AB\u201C\u2014";

// Tells whether the gap after `word` ends a sentence. The gap must consist, in this order, of
// closing marks, at least one of . ! ?, more closing marks, whitespace and opening marks, with
// nothing left over. After "casa" the gap ". «" passes, while ", " and a stop without a space do
// not.
bool starts_sentence_after(std::string_view word, std::u32string_view gap)
{
    std::size_t i = 0;
    while (i < gap.size() && kClosingAfterWord.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !std::u32string_view(U".!?").contains(gap[i]))
        return false;
    if (gap[i] == '.') {
        // Two or more stops count as an ellipsis, after which a lower-case word is accepted.
        if (i + 1 < gap.size() && gap[i + 1] == '.')
            return false;
        // A single stop is ambiguous after a one-letter word, a word with a digit, a Roman numeral
        // or an abbreviation: "pag. 3", "XIV. ". A ! or ? skips these tests.
        if (base::utf8::scalar_count(word) < 2
            || std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) || roman_numeral(word)
            || in_list(lowered(word), kAbbreviations))
            return false;
    }
    while (i < gap.size() && std::u32string_view(U".!?").contains(gap[i]))
        ++i;
    while (i < gap.size() && kClosingAfterMarks.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !is_space_char(gap[i]))
        return false;
    while (i < gap.size() && is_space_char(gap[i]))
        ++i;
    while (i < gap.size() && kOpening.contains(gap[i]))
        ++i;
    return i == gap.size();
}

bool ends_with_any(std::string_view word, std::initializer_list<std::string_view> endings)
{
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) { return word.ends_with(e); });
}

}

bool starts_with_vowel_or_h(std::string_view text)
{
    if (text.empty())
        return false;
    // Lower-case letters only, so a capitalised word gives false. The silent h is included because
    // the article before it behaves as before a vowel.
    return std::u32string_view(U"aeiouh\u00E0\u00E8\u00E9\u00EC\u00F2\u00F3\u00F9")
        .contains(base::utf8::decode(text, 0).scalar);
}

std::optional<std::string> qual_apostrophe_fix(std::string_view word)
{
    // The length test comes first because word[4] is read below. A match with "qual" also proves
    // the first four bytes are ASCII, so cutting there cannot split a character.
    if (word.size() < 5 || !base::equals_ignore_ascii_case(word.substr(0, 4), "qual"))
        return std::nullopt;
    std::size_t rest = 0;
    // `rest` is the byte after the apostrophe: 5 for the one-byte ', 7 for U+2019, which takes
    // three bytes.
    if (word[4] == '\'')
        rest = 5;
    else if (word.substr(4).starts_with("\u2019"))
        rest = 7;
    else
        return std::nullopt;
    const std::string_view tail = word.substr(rest);
    const std::string lower = lowered(tail);
    if (lower != "\u00E8" && lower != "era")
        return std::nullopt;
    // Both parts are copied as written, so "Qual'È" becomes "Qual È".
    return std::string(word.substr(0, 4)) + " " + std::string(tail);
}

std::vector<GrammarFinding> check_italian_grammar(std::string_view text)
{
    std::vector<GrammarFinding> out;
    if (text.empty())
        return out;
    const std::vector<WordSpan> words = split_words(text);
    auto word_at = [&](std::size_t i) { return text.substr(words[i].start, words[i].end - words[i].start); };

    repeated_words(text, words, kRepeatable, "Parola ripetuta: ", "\"", "\"", kLang, out);
    space_before_punctuation(text, U"", "Spazio prima della punteggiatura", kLang, out);
    double_spaces(text, "Spazio doppio", kLang, out);

    // The first word of the text counts as a sentence start; afterwards each round sets the flag
    // for the next word from the gap between the two.
    bool starts = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = word_at(i);
        const char32_t first = base::utf8::decode(word, 0).scalar;
        if (starts && is_lower_letter(first) && letters_only(word))
            out.push_back(make_finding("Maiuscola a inizio frase", words[i].start, words[i].end,
                                       {capitalize_first_letter(word)}, kLang));
        const std::size_t gap_end = i + 1 < words.size() ? words[i + 1].start : text.size();
        starts = i + 1 < words.size()
            && starts_sentence_after(word, chars32(text.substr(words[i].end, gap_end - words[i].end)));
    }

    for (std::string_view pattern : {",,", "..", ";;", "::", "??", "!!"}) {
        for (std::size_t at = text.find(pattern); at != std::string_view::npos;) {
            if (pattern == ".." && at + 2 < text.size() && text[at + 2] == '.') {
                // An ellipsis: the search goes on after the pair, so four stops report their last two.
                at = text.find(pattern, at + 2);
                continue;
            }
            out.push_back(make_finding("Punteggiatura doppia", at, at + 2, {std::string(pattern.substr(1))}, kLang));
            at = text.find(pattern, at + 2);
        }
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = word_at(i);
        const std::size_t end = words[i].end;
        // The apostrophe is looked for in the text after the word, so a correct "po'" is passed
        // over. The accented forms are wrong with or without one, and capitalised "Po", also the
        // name of a river, is not reported.
        const bool apostrophe_after = end < text.size() && is_apostrophe(base::utf8::decode(text, end).scalar);
        if ((word == "po" && !apostrophe_after) || word == "p\u00F2")
            out.push_back(make_finding(
                "Si scrive \u00ABpo'\u00BB, con l'apostrofo e senza accento", words[i].start, end, { "po'" }, kLang));
        else if (word == "P\u00F2")
            out.push_back(make_finding(
                "Si scrive \u00ABpo'\u00BB, con l'apostrofo e senza accento", words[i].start, end, { "Po'" }, kLang));
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        if (auto fix = qual_apostrophe_fix(word_at(i)))
            out.push_back(make_finding("\u00ABQual \u00E8\u00BB si scrive senza apostrofo", words[i].start,
                words[i].end, { std::move(*fix) }, kLang));
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        if (word_at(i) != "E" || words[i].end >= text.size())
            continue;
        const auto apostrophe = base::utf8::decode(text, words[i].end);
        if (!is_apostrophe(apostrophe.scalar))
            continue;
        const std::size_t after = words[i].end + apostrophe.length;
        // The apostrophe must be followed by whitespace or the end of the text, which leaves
        // elided and quoted text alone.
        if (after < text.size() && !is_space_char(base::utf8::decode(text, after).scalar))
            continue;
        if (words[i].start > 0) {
            // A quote mark just before the letter means the apostrophe closes a quotation, as in
            // 'E', and does not stand for an accent.
            const char32_t before = base::utf8::decode(text, base::utf8::prev_boundary(text, words[i].start)).scalar;
            if (before == '\'' || before == 0x2019 || before == 0x2018)
                continue;
        }
        out.push_back(make_finding("\u00AB\u00C8\u00BB si scrive con l'accento, non con l'apostrofo", words[i].start,
            after, { "\u00C8" }, kLang));
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = word_at(i);
        // Finds the first apostrophe of either kind; `length` is its size in bytes, needed to find
        // where the noun starts.
        std::size_t split = std::string_view::npos, length = 0;
        for (std::size_t j = 0; j < word.size();) {
            const auto d = base::utf8::decode(word, j);
            if (is_apostrophe(d.scalar)) {
                split = j;
                length = d.length;
                break;
            }
            j += d.length;
        }
        if (split == std::string_view::npos)
            continue;
        const std::string_view article = word.substr(0, split);
        const std::string_view noun = word.substr(split + length);
        // An ending in "o" is taken as masculine, so "un'amico" becomes "un amico". The four nouns
        // named here are feminine or can be, and keep the apostrophe.
        if (!in_list(lowered(article), kIndefiniteArticles) || !lower_letters_only(noun)
            || !starts_with_vowel_or_h(noun) || !noun.ends_with('o') || noun == "eco" || noun == "auto"
            || noun == "ecografo" || noun == "autoradio")
            continue;
        out.push_back(
            make_finding("Davanti a un nome maschile \u00AB" + std::string(article) + "\u00BB non vuole l'apostrofo",
                words[i].start, words[i].end, { std::string(article) + " " + std::string(noun) }, kLang));
    }

    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        // Just one plain space may separate the two words; a line break or punctuation between
        // them rules the pair out.
        if (text.substr(words[i].end, words[i + 1].start - words[i].end) != " ")
            continue;
        const std::string_view article = word_at(i);
        const std::string_view noun = word_at(i + 1);
        if (!in_list(lowered(article), kIndefiniteArticles) || !lower_letters_only(noun) ||
            base::utf8::scalar_count(noun) < 2 || !starts_with_vowel_or_h(noun) || !noun.ends_with('a'))
            continue;
        static constexpr std::string_view kFeminineExceptions[]
            = { "ha", "una", "alfa", "omega", "acrobata", "autodidatta" };
        // Nouns in "a" that can be masculine are passed over, mostly by ending: "un artista" and
        // "un atleta" are right, while "un amica" is reported as "un'amica".
        if (ends_with_any(noun, {"ista", "ita", "ota", "cida", "ma", "eta", "nauta", "iatra", "arca"}) ||
            in_list(noun, kFeminineExceptions))
            continue;
        out.push_back(make_finding(
            "Davanti a un nome femminile si scrive \u00AB" + std::string(article) + "'\u00BB, con l'apostrofo",
            words[i].start, words[i + 1].end, { std::string(article) + "'" + std::string(noun) }, kLang));
    }

    sort_findings(out);
    return out;
}

}
