/*
 * Runs a fixed series of mechanical checks over one Polish text and gathers the findings into a
 * single sorted list. The text is split once into words held as byte ranges. The checks for
 * sentence capitals, missing commas and preposition forms walk over those words and the gaps
 * between them, while the check for repeated marks scans the text itself. All of them append to
 * the same vector, so findings stay grouped by check until the sort at the end.
 */
#include "proof/lang/polish_grammar.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/grammar_scan.h"

#include <algorithm>

namespace calvera::proof {

namespace {

using namespace detail;

constexpr std::string_view kLang = "pl";

constexpr std::string_view kRepeatable[] = {"to",  "no",  "ha",  "he",  "hi",  "oj",  "aj",  "ej",    "pa",
                                            "la",  "tak", "nie", "hej", "ach", "och", "ech", "puk",   "hop",
                                            "bum", "cyk", "tik", "fiu", "dawno", "bardzo", "daleko", "długo"};

constexpr std::string_view kCommaWords[] = {"że",    "aby",    "żeby",   "gdyż",    "gdyby",   "jeśli",   "jeżeli",
                                            "ponieważ", "lecz", "który", "która",   "które",   "której",  "którego",
                                            "któremu", "którą", "którym", "którzy", "których", "którymi"};

// Words after which a comma word gets no finding: in "mimo że" the previous word "mimo" is listed,
// so nothing is reported. The previous word is lowered before the lookup, so entries are kept in
// lower case.
constexpr std::string_view kConjunctions[] = {
    "i",        "a",         "oraz",    "lub",      "albo",     "ani",      "czy",          "bądź",    "ale",
    "lecz",     "bo",        "że",      "aby",      "żeby",     "by",       "niż",          "jak",     "jako",
    "niby",     "tylko",     "nawet",   "właśnie",  "zwłaszcza", "szczególnie", "głównie",  "częściowo", "jedynie",
    "wyłącznie", "chyba",    "mianowicie", "przynajmniej", "również", "także", "też",       "dopiero", "jeszcze",
    "już",      "zaś",       "więc",    "zatem",    "toteż",    "przecież", "chociaż",      "choć",    "choćby",
    "gdy",      "kiedy",     "jeśli",   "jeżeli",   "gdyby",    "skoro",    "zanim",        "dopóki",  "póki",
    "aż",       "co",        "tak",     "mimo",     "pomimo",   "wtedy",    "teraz",        "dziś",    "dzisiaj",
    "podczas",  "tym",       "bardziej", "warunkiem", "wypadek", "zamiast", "byle",         "lada",    "wiadomo",
    "obojętnie", "jedno",    "wszystkim", "może",   "pewnie",   "prawdopodobnie", "zapewne", "dlatego", "tyle",
    "dość",     "ponieważ",  "gdyż",    "lecz",     "albowiem", "oto",      "no"};

// Looked up only when the next word starts with "któr": in "dom, w którym" the comma belongs
// before "w", not between "w" and "którym".
constexpr std::string_view kPrepositions[] = {
    "w",      "we",     "z",       "ze",       "na",       "do",      "od",       "ode",      "o",
    "u",      "po",     "za",      "przed",    "przede",   "przez",   "przeze",   "przy",     "nad",
    "nade",   "pod",    "pode",    "dla",      "bez",      "beze",    "ku",       "między",   "pomiędzy",
    "wśród",  "spośród", "spod",   "spoza",    "sprzed",   "znad",    "zza",      "poza",     "ponad",
    "poprzez", "dzięki", "według", "wobec",    "oprócz",   "prócz",   "obok",     "koło",     "około",
    "wokół",  "dookoła", "naprzeciw", "naprzeciwko", "wzdłuż", "wewnątrz", "zewnątrz", "względem", "przeciw",
    "przeciwko", "wbrew", "wskutek", "śród",   "wedle",    "pośród",  "ponad",    "niedaleko", "blisko"};

// Entries have no full stop, since only the word before the gap is looked up. One-letter
// abbreviations need no entry, because later_word_starts_sentence turns down words under two
// characters anyway.
constexpr std::string_view kAbbreviations[] = {
    "np",   "itd",  "itp",  "tzn",  "tj",   "tzw",   "ok",    "ul",   "al",   "pl",   "os",   "in",   "wg",
    "zob",  "por",  "str",  "ss",   "nr",   "pkt",   "ust",   "art",  "par",  "rozdz", "tab", "rys",  "il",
    "przyp", "red", "wyd",  "oprac", "tłum", "cyt",  "jw",    "ds",   "im",   "ks",   "św",   "bł",   "prof",
    "dr",   "doc",  "hab",  "inż",  "mgr",  "lek",   "płk",   "gen",  "mjr",  "kpt",  "ppłk", "sierż", "szer",
    "kmdr", "adm",  "abp",  "bp",   "br",   "ub",    "bm",    "pn",   "płd",  "płn",  "wsch", "zach", "gł",
    "godz", "min",  "sek",  "tys",  "mln",  "mld",   "zł",    "gr",   "kg",   "dag",  "mies", "tyg",  "pon",
    "wt",   "śr",   "czw",  "pt",   "sob",  "niedz", "sty",   "lut",  "mar",  "kwi",  "cze",  "lip",  "sie",
    "wrz",  "paź",  "lis",  "gru",  "ang",  "niem",  "franc", "łac",  "ros",  "wł",   "hiszp", "pol", "lit",
    "dosł", "przen", "pot", "zdrob", "fot", "ryc",   "tel",   "kom",  "ew",   "ob",   "obyw", "pp",   "zm",
    "ur",   "ca",   "vs",   "etc",  "cdn",  "dot",   "wz",    "zw",   "zał",  "cz",   "rr",   "ww",   "jęz",
    "jun",  "sen",  "mec",  "red",  "dyr",  "kier",  "proc",  "poj",  "lp",   "lm",   "zaw",  "woj",  "pow",
    "gm",   "wsp",  "nast", "poprz", "ang", "fr"};

constexpr std::u32string_view kClosing = U"\"\u201D\u2019')\u00BB]\u0001";
constexpr std::u32string_view kOpening = U"\"'([\u201A\u201C\u201E\u00AB";

// Tells whether the word after gap begins a sentence by consuming the gap from left to right:
// closing marks, a run of . ! ?, more closing marks, at least one space, then opening marks. The
// answer is true only if that uses up the whole gap, so a dash after the space makes it false.
bool later_word_starts_sentence(std::string_view previous, std::u32string_view gap)
{
    std::size_t i = 0;
    while (i < gap.size() && kClosing.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !std::u32string_view(U".!?").contains(gap[i]))
        return false;
    if (gap[i] == '.') {
        if (i + 1 < gap.size() && gap[i + 1] == '.')
            return false;
        // A full stop after an initial, a number, a Roman numeral or an abbreviation may belong to
        // that word, so a lower-case word after "np." is left alone. The marks ! and ? skip these
        // tests.
        if (base::utf8::scalar_count(previous) < 2 ||
            std::any_of(previous.begin(), previous.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            roman_numeral(previous) || in_list(lowered(previous), kAbbreviations))
            return false;
    }
    while (i < gap.size() && std::u32string_view(U".!?").contains(gap[i]))
        ++i;
    while (i < gap.size() && kClosing.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !is_space_char(gap[i]))
        return false;
    while (i < gap.size() && is_space_char(gap[i]))
        ++i;
    while (i < gap.size() && kOpening.contains(gap[i]))
        ++i;
    return i == gap.size();
}

// The first word has no gap to read, so the rest of the text decides. Only spaces and opening
// marks may stand before it.
bool first_word_starts_sentence(std::string_view text, std::size_t first_start)
{
    std::string_view trimmed = text;
    while (!trimmed.empty()) {
        const std::size_t p = base::utf8::prev_boundary(trimmed, trimmed.size());
        if (!is_space_char(base::utf8::decode(trimmed, p).scalar))
            break;
        trimmed = trimmed.substr(0, p);
    }
    // A text that ends in a comma or semicolon, trailing spaces aside, is treated as a fragment
    // whose first word may stay in lower case.
    if (trimmed.ends_with(',') || trimmed.ends_with(';'))
        return false;
    for (char32_t c : chars32(text.substr(0, first_start))) {
        if (!is_space_char(c) && !kOpening.contains(c))
            return false;
    }
    return true;
}

}

// Any letter outside the vowel list counts as a consonant, letters of other alphabets included.
// Lowering first lets the list hold one case only. A letter whose lower-case form takes several
// characters cannot match an entry and so counts as a consonant.
bool is_polish_consonant(char32_t c)
{
    if (!is_letter(c))
        return false;
    const std::u32string lower = chars32(base::unicode_lower(base::utf8::encode(c)));
    return lower.size() != 1
        || !std::u32string_view(U"aeiouy\u00E1\u00E9\u00ED\u00F3\u00F6\u00FA\u00FC\u0105\u0119").contains(lower[0]);
}

std::vector<GrammarFinding> check_polish_grammar(std::string_view text)
{
    std::vector<GrammarFinding> out;
    if (text.empty())
        return out;
    const std::vector<WordSpan> words = split_words(text);
    auto word_at = [&](std::size_t i) { return text.substr(words[i].start, words[i].end - words[i].start); };
    // Needs a word i + 1, so callers stop one short of the last word or, like the capital check,
    // look back from the second word on.
    auto gap_at = [&](std::size_t i) { return text.substr(words[i].end, words[i + 1].start - words[i].end); };

    repeated_words(text, words, kRepeatable, "Powtórzone słowo: ", "\u201E", "\u201D", kLang, out);
    space_before_punctuation(text, U"\u00BB", "Zbędna spacja przed znakiem interpunkcyjnym", kLang, out);
    double_spaces(text, "Podwójna spacja", kLang, out);

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = word_at(i);
        const bool starts = i == 0 ? first_word_starts_sentence(text, words[0].start)
                                   : later_word_starts_sentence(word_at(i - 1), chars32(gap_at(i - 1)));
        if (starts && is_lower_letter(base::utf8::decode(word, 0).scalar) && letters_only(word))
            out.push_back(make_finding("Wielka litera na początku zdania", words[i].start, words[i].end,
                                       {capitalize_first_letter(word)}, kLang));
    }

    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string_view previous = word_at(i);
        const std::string_view word = word_at(i + 1);
        if (!in_list(word, kCommaWords))
            continue;
        const std::u32string gap = chars32(gap_at(i));
        // Only plain and non-breaking spaces may lie between the two words; a comma already there,
        // another mark or a line break rules the pair out.
        if (gap.empty() || !std::all_of(gap.begin(), gap.end(), [](char32_t c) { return c == ' ' || c == 0xA0; }))
            continue;
        const std::string lower = lowered(previous);
        if (!letters_only(previous) || in_list(lower, kConjunctions))
            continue;
        if (word.starts_with("któr") && (in_list(lower, kPrepositions) || lower == "to"))
            continue;
        // The range starts at the end of the previous word, so the replacement swallows the old
        // spaces: in "wiem że" bytes 4 to 8 become ", że".
        out.push_back(make_finding("Brak przecinka przed \u201E" + std::string(word) + "\u201D", words[i].end,
            words[i + 1].end, { ", " + std::string(word) }, kLang));
    }

    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string_view p = word_at(i);
        if (p != "w" && p != "W" && p != "z" && p != "Z")
            continue;
        const std::string_view gap = gap_at(i);
        if (gap != " " && gap != "\u00A0")
            continue;
        const std::string lower = lowered(word_at(i + 1));
        const std::u32string l = chars32(lower);
        bool report = false;
        if (p == "w" || p == "W") {
            // "w wtorek" has w and then t, which gives "we"; "w wodzie" has w and then a vowel and
            // is left alone. "mnie" is named separately because its m does not trigger the rule.
            report = (l.size() >= 2 && l[0] == 'w' && is_polish_consonant(l[1])) || lower == "mnie";
        } else {
            // The pair sz is one sound, so the letter after it decides: "z szkołą" has k and gives
            // "ze", "z szafy" has a and does not. The next test leaves out s followed by z, or
            // that z would count as the consonant.
            const bool sz = l.size() >= 3 && l[0] == 's' && l[1] == 'z' && is_polish_consonant(l[2]);
            const bool other = l.size() >= 2 && ((l[0] == 's' && l[1] != 'z') || l[0] == 'z' || l[0] == 0x015B ||
                                                 l[0] == 0x017A || l[0] == 0x017C) &&
                               is_polish_consonant(l[1]);
            report = sz || other || lower == "mn\u0105";
        }
        if (!report)
            continue;
        const std::string form = (p == "w" || p == "W") ? "we" : "ze";
        const std::string suggestion = (p == "W" || p == "Z") ? capitalize_first_letter(form) : form;
        out.push_back(make_finding("Przed tym słowem piszemy \u201E" + form + "\u201D", words[i].start, words[i].end,
                                   {suggestion}, kLang));
    }

    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Comparing single bytes is enough, as these marks never occur inside a multi-byte UTF-8
        // character.
        if (c != ',' && c != '.' && c != ';') {
            i = base::utf8::next_boundary(text, i);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == c)
            ++end;
        const std::size_t run = end - i;
        // Two full stops are ambiguous, so both a single one and an ellipsis are offered. Three or
        // more pass without a finding.
        if (c == '.' && run == 2) {
            out.push_back(make_finding("Powtórzony znak interpunkcyjny", i, end, {".", "\u2026"}, kLang));
        } else if (c == ';' && run >= 2) {
            out.push_back(make_finding("Powtórzony znak interpunkcyjny", i, end, {";"}, kLang));
        } else if (c == ',' && run >= 2) {
            // Two commas are also a way to type the low opening quote: in "mówi ,,tak" they follow
            // a space and precede a letter, so „ is suggested, while "tak,, nie" gets a single
            // comma.
            const bool after_space =
                i == 0 || is_space_char(base::utf8::decode(text, base::utf8::prev_boundary(text, i)).scalar);
            const bool before_letter = end < text.size() && is_letter(base::utf8::decode(text, end).scalar);
            out.push_back(make_finding("Powtórzony znak interpunkcyjny", i, end,
                                       {after_space && before_letter ? "\u201E" : ","}, kLang));
        }
        i = end;
    }

    sort_findings(out);
    return out;
}

}
