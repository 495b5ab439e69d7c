/*
 * Decides whether a Russian word passes the spelling check, trying exemptions first, then lookups,
 * then word formation. russian_word_ok trims the token, passes what it does not judge and asks
 * russian_word_known, which also evens out ё and е. If that fails, a word with a hyphen is taken
 * apart at its hyphens, and any other is tested for a prefix or as two joined words. Both analyses
 * send their pieces back to russian_word_known, so a piece may come from the affix dictionary, the
 * personal dictionary or the supplement.
 */
#include "proof/lang/russian_spelling.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/affix_languages.h"
#include "proof/lang/russian_supplement.h"
#include "proof/personal_dictionary.h"

#include <algorithm>
#include <array>
#include <span>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

// Productive prefixes, tried in this order; a word behind one needs at least four letters.
constexpr std::array<std::u32string_view, 38> kProductivePrefixes = {
    U"ультра", U"супер", U"гипер", U"мега",  U"микро",    U"макро", U"мульти", U"мини",   U"макси", U"анти",
    U"псевдо", U"квази", U"контр", U"сверх", U"полу",     U"само",  U"авто",   U"видео",  U"аудио", U"фото",
    U"радио",  U"теле",  U"эко",   U"био",   U"нано",     U"агро",  U"медиа",  U"интернет", U"веб", U"бизнес",
    U"онлайн", U"спец",  U"гос",   U"мед",   U"юр",       U"орг",   U"проф",   U"соц",
};

// Verbal prefixes, tried in this order; what follows must look like a verb form.
constexpr std::array<std::u32string_view, 28> kVerbalPrefixes = {
    U"с",   U"со",  U"за", U"по", U"про", U"на",  U"вы", U"от",  U"ото",  U"пере", U"под", U"подо", U"при", U"раз",
    U"рас", U"из",  U"ис", U"у",  U"о",   U"об",  U"обо", U"до", U"недо", U"пред", U"в",   U"во",   U"вз",  U"вс",
};

// Adjective and noun endings after "не" ("неважный", "неготовность").
constexpr std::array<std::u32string_view, 32> kNotEndings = {
    U"ый", U"ий",  U"ой",  U"ая",  U"яя",   U"ое",   U"ее",    U"ые",   U"ие",    U"ого",    U"его",
    U"ому", U"ему", U"ым", U"ую",  U"юю",   U"ых",   U"их",    U"ыми",  U"ими",   U"ние",    U"ния",
    U"нию", U"нием", U"нии", U"ость", U"ости", U"остью", U"остей", U"остям", U"остями", U"остях",
};

// What follows a verbal prefix must end in one of these, which keeps prefixes as short as "с" or
// "у" from being accepted before just any known word.
constexpr std::array<std::u32string_view, 25> kVerbEndings = {
    U"ть", U"ться", U"ти", U"чь", U"ю",  U"ешь", U"ет",  U"ем",  U"ете", U"ют",  U"ишь", U"ит", U"им",
    U"ите", U"ят",  U"ал", U"ала", U"ало", U"али", U"ил", U"ила", U"ило", U"или", U"ся",  U"сь",
};

constexpr std::array<std::string_view, 7> kParticles = {"то", "либо", "нибудь", "ка", "таки", "де", "с"};

// Endings put back on a stem once its linking vowel is gone: "нефте" gives "нефт" + "ь", "ново"
// gives "нов" + "ый". The empty one serves stems that are words already, such as "север" from
// "северо".
constexpr std::array<std::u32string_view, 5> kCompoundStemEndings = {U"", U"ый", U"ий", U"ой", U"ь"};

constexpr std::size_t kMaxHyphenParts = 4;
// Caps the lookups for a missing ё: four positions make at most 4 single and 6 double
// replacements. With five or more е none is tried.
constexpr std::size_t kMaxYeRestored = 4;
constexpr std::size_t kMinAnalysedChars = 7;
constexpr std::size_t kMaxAnalysedChars = 40;
constexpr std::size_t kMinCompoundChars = 8;
constexpr std::size_t kCompoundSideChars = 4;
// All-capital words shorter than this are abbreviations.
constexpr std::size_t kAbbreviationChars = 7;



bool is_digit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0xB2 && is_number_char(c)); }
// Covers the Cyrillic and Cyrillic Supplement blocks, so letters of other Cyrillic alphabets pass
// as well.
bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }

bool has_lowercase_letter(std::u32string_view chars)
{
    return std::any_of(chars.begin(), chars.end(), is_lower_letter);
}

bool ends_with_any(std::u32string_view word, std::span<const std::u32string_view> endings)
{
    return std::any_of(endings.begin(), endings.end(), [&](std::u32string_view e) { return word.ends_with(e); });
}

bool particle(std::string_view lower_part)
{
    return std::find(kParticles.begin(), kParticles.end(), lower_part) != kParticles.end();
}

bool known_any_case(const hunspell::AffixDictionary& dict, std::string_view word)
{
    return hunspell::word_known_any_case(dict, word, dict.forbidden_flags);
}

// Returns one part more than there are hyphens, so "а--б" yields an empty middle part, which
// russian_hyphenated_known rejects. The parts are views into word and must not outlive its text.
std::vector<std::string_view> split_at_hyphens(std::string_view word)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t hyphen = word.find('-', start);
        parts.push_back(word.substr(start, hyphen == std::string_view::npos ? std::string_view::npos : hyphen - start));
        if (hyphen == std::string_view::npos)
            break;
        start = hyphen + 1;
    }
    return parts;
}

std::string joined(std::span<const std::string_view> parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '-';
        out += parts[i];
    }
    return out;
}

// Every character that is not a letter, a digit or a hyphen is cut from both ends, then hyphens.
std::string_view trim_to_word(std::string_view word)
{
    auto kept = [](char32_t c) { return is_letter(c) || is_digit(c) || c == '-'; };
    std::size_t start = 0;
    while (start < word.size()) {
        const auto d = utf8::decode(word, start);
        if (kept(d.scalar))
            break;
        start += d.length;
    }
    std::size_t end = word.size();
    while (end > start) {
        const std::size_t at = utf8::prev_boundary(word, end);
        if (kept(utf8::decode(word, at).scalar))
            break;
        end = at;
    }
    word = word.substr(start, end - start);
    while (!word.empty() && word.front() == '-')
        word.remove_prefix(1);
    while (!word.empty() && word.back() == '-')
        word.remove_suffix(1);
    return word;
}

}

// Returns a copy of word with the е at byte offset at turned into ё, or nothing if at is past the
// end or another character stands there. Both letters take two bytes in UTF-8, so offsets found in
// the original stay valid in the copy, and russian_word_known relies on that when it restores a
// second ё.
std::optional<std::string> yo_variant(std::string_view word, std::size_t at)
{
    if (at >= word.size())
        return std::nullopt;
    const std::string_view ye = "\u0435", capital_ye = "\u0415";
    const std::string_view rest = word.substr(at);
    std::string out(word);
    if (rest.starts_with(ye))
        out.replace(at, ye.size(), "\u0451");
    else if (rest.starts_with(capital_ye))
        out.replace(at, capital_ye.size(), "\u0401");
    else
        return std::nullopt;
    return out;
}

std::vector<std::size_t> ye_positions(std::string_view word)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        if (d.scalar == U'е' || d.scalar == U'Е')
            out.push_back(i);
        i += d.length;
    }
    return out;
}

// Looks the word up as typed, then with every ё turned into е, then with one or two е turned into
// ё. The last step asks the affix dictionary alone.
bool russian_word_known(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (known_any_case(dict, word) || user_dictionary_contains(base::unicode_lower(word)) ||
        russian_supplement_knows(word))
        return true;
    std::string plain(word);
    bool changed = false;
    // Replacing in place does not upset the loop, since the old and the new letter are equally
    // long in bytes.
    for (std::size_t at = 0; at < plain.size();) {
        if (plain.compare(at, 2, "\u0451") == 0) {
            plain.replace(at, 2, "\u0435");
            changed = true;
        } else if (plain.compare(at, 2, "\u0401") == 0) {
            plain.replace(at, 2, "\u0415");
            changed = true;
        }
        at += utf8::decode(plain, at).length;
    }
    if (changed && (known_any_case(dict, plain) || user_dictionary_contains(base::unicode_lower(plain))))
        return true;
    // The dictionary may list the word with ё where it was typed with е: one ё, then pairs.
    const auto positions = ye_positions(plain);
    if (positions.empty() || positions.size() > kMaxYeRestored)
        return false;
    // For "еще" the positions are bytes 0 and 4, and the tries run "ёще", "ёщё", "ещё". Starting j
    // after i brings up each pair once.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto one = yo_variant(plain, positions[i]);
        if (!one)
            continue;
        if (known_any_case(dict, *one))
            return true;
        for (std::size_t j = i + 1; j < positions.size(); ++j) {
            const auto two = yo_variant(*one, positions[j]);
            if (two && known_any_case(dict, *two))
                return true;
        }
    }
    return false;
}

// Takes the first element of a compound, drops its linking о or е and looks up the rest with each
// of kCompoundStemEndings. An element without that vowel, or with fewer than two letters before
// it, is refused.
bool russian_compound_stem_known(const hunspell::AffixDictionary& dict, std::string_view element)
{
    std::u32string chars = base::utf8::to_u32(element);
    if (chars.empty())
        return false;
    const char32_t last = chars.back();
    if (last != U'о' && last != U'О' && last != U'е' && last != U'Е')
        return false;
    chars.pop_back();
    if (chars.size() < 2)
        return false;
    const std::string stem = base::utf8::from_u32(chars);
    return std::any_of(kCompoundStemEndings.begin(), kCompoundStemEndings.end(), [&](std::u32string_view ending) {
        return russian_word_known(dict, stem + base::utf8::from_u32(ending));
    });
}

// Expects lower-case chars, as only small linking vowels are compared; at is the index where the
// second half begins. In "лесопарк" with at = 4 the letter before is о, "парк" is looked up first,
// and "лесо" can then pass through its stem "лес".
bool russian_compound_split_known(const std::u32string& chars, const hunspell::AffixDictionary& dict, std::size_t at)
{
    if (at == 0 || at >= chars.size())
        return false;
    const char32_t vowel = chars[at - 1];
    if (vowel != U'о' && vowel != U'е')
        return false;
    const std::u32string_view all = chars;
    if (!russian_word_known(dict, base::utf8::from_u32(all.substr(at))))
        return false;
    const std::string first = base::utf8::from_u32(all.substr(0, at));
    return russian_word_known(dict, first) || russian_compound_stem_known(dict, first);
}

// Tests closing particles first, then "по-" and "кое-" in two-part words, then part by part. Once
// one of the first two groups applies its answer is final, and the last loop is not reached.
bool russian_hyphenated_known(const hunspell::AffixDictionary& dict, std::string_view word)
{
    const auto parts = split_at_hyphens(word);
    if (parts.size() > kMaxHyphenParts ||
        std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); }))
        return false;
    std::vector<std::string> lower;
    for (const std::string_view part : parts)
        lower.push_back(base::unicode_lower(part));
    // "кто-нибудь", "кое-кто-нибудь": particles close the word and the stem before them decides.
    if (parts.size() >= 2) {
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (!particle(lower[i]))
                continue;
            // A particle with some other part after it does not close the word, so the break hands
            // the word to the later tests.
            if (std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(i) + 1, lower.end(),
                            [](const std::string& p) { return particle(p); })) {
                const std::string stem = joined(std::span(parts).first(i));
                if (russian_word_known(dict, stem))
                    return true;
                // The stem has at least one part fewer, so the recursion ends. "кое-кто-нибудь"
                // goes in again as "кое-кто", which "кто" then settles.
                return stem.find('-') != std::string::npos && russian_hyphenated_known(dict, stem);
            }
            break;
        }
    }
    if (parts.size() == 2) {
        if (lower[0] == "по") {
            // "по-русски" from "русский", "по-лисьи" from "лисий".
            if (russian_word_known(dict, parts[1]))
                return true;
            const std::u32string second = base::utf8::to_u32(lower[1]);
            if (second.ends_with(U"ски") || second.ends_with(U"цки") || second.ends_with(U"ьи")) {
                if (russian_word_known(dict, std::string(parts[1]) + "\u0439"))
                    return true;
                // "по-лисьи", "по-волчьи": the adjective drops the soft sign ("лисий", "волчий").
                if (second.ends_with(U"ьи")) {
                    std::u32string adjective = base::utf8::to_u32(parts[1]);
                    // In "лисьи" this erases index 3 of 5 characters, the ь, and the remaining
                    // "лиси" plus й makes "лисий".
                    adjective.erase(adjective.size() - 2, 1);
                    return russian_word_known(dict, base::utf8::from_u32(adjective) + "\u0439");
                }
            }
            return false;
        }
        if (lower[0] == "кое" || lower[0] == "кой")
            return russian_word_known(dict, parts[1]);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::u32string chars = base::utf8::to_u32(parts[i]);
        const bool abbreviation = !has_lowercase_letter(chars) && chars.size() < kAbbreviationChars;
        // The last part cannot pass as a bare stem, because a linking vowel needs something after
        // it: "северо" passes this way in "северо-западный" only because a part follows.
        const bool stem = i + 1 < parts.size() && russian_compound_stem_known(dict, parts[i]);
        if (!russian_word_known(dict, parts[i]) && !abbreviation && !stem)
            return false;
    }
    return true;
}

// Accepts an unlisted word if what remains behind a prefix is known, or if it splits into two
// known halves. It works on the lowered word, so the tables need one case only.
bool russian_affix_known(const hunspell::AffixDictionary& dict, std::string_view word)
{
    const std::string lower = base::unicode_lower(word);
    const std::u32string chars = base::utf8::to_u32(lower);
    const std::size_t n = chars.size();
    if (n < kMinAnalysedChars || n > kMaxAnalysedChars)
        return false;
    const std::u32string_view all = chars;
    if (all.starts_with(U"не")) {
        const std::u32string_view rest = all.substr(2);
        // The required endings keep out verbs joined to "не": in "нехочет" the rest, "хочет", has
        // none of them, no prefix below fits, and 7 letters are too few to split, so the word
        // stays unknown.
        if (rest.size() >= 4 && ends_with_any(rest, kNotEndings) && russian_word_known(dict, base::utf8::from_u32(rest)))
            return true;
    }
    for (const std::u32string_view prefix : kProductivePrefixes) {
        if (all.starts_with(prefix) && n - prefix.size() >= 4 &&
            russian_word_known(dict, base::utf8::from_u32(all.substr(prefix.size()))))
            return true;
    }
    for (const std::u32string_view prefix : kVerbalPrefixes) {
        // starts_with is tested first, so the subtraction cannot wrap below zero.
        if (!all.starts_with(prefix) || n - prefix.size() < 5)
            continue;
        const std::u32string_view rest = all.substr(prefix.size());
        if (!ends_with_any(rest, kVerbEndings) || !russian_word_known(dict, base::utf8::from_u32(rest)))
            continue;
        // "расчитать" is "рассчитать" with the prefix's consonant written once, not "рас" + "читать".
        const char32_t last = prefix.back();
        const bool consonant = std::u32string_view(U"бвгджзклмнпрстфхцчшщ").find(last) != std::u32string_view::npos;
        // If the rest already begins with the prefix's last consonant, as in "рас" + "сказать",
        // nothing was left out and the doubled form is not looked up.
        if (consonant && rest.front() != last &&
            russian_word_known(dict, base::utf8::from_u32(prefix) + utf8::encode(last) + base::utf8::from_u32(rest)))
            continue;
        return true;
    }
    if (n < kMinCompoundChars)
        return false;
    // Both halves keep at least four letters: with n = 8 only at = 4 is tried, with n = 10 it is
    // 4, 5 and 6.
    for (std::size_t at = kCompoundSideChars; at + kCompoundSideChars <= n; ++at) {
        if (russian_compound_split_known(chars, dict, at))
            return true;
    }
    return false;
}

bool russian_word_ok(const hunspell::AffixDictionary& dict, std::string_view text)
{
    // With no stems loaded nearly every word would look misspelt, so nothing is judged.
    if (dict.stem_count() == 0)
        return true;
    const std::string_view word = trim_to_word(text);
    const std::u32string chars = base::utf8::to_u32(word);
    // The capital test further down reads chars[1], so it depends on this minimum length.
    if (chars.size() < 2)
        return true;
    if (std::any_of(chars.begin(), chars.end(), is_digit) || std::none_of(chars.begin(), chars.end(), is_letter))
        return true;
    const bool lower_letter = has_lowercase_letter(chars);
    if (!lower_letter && chars.size() < kAbbreviationChars)
        return true;  // "СССР"
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (is_lower_letter(chars[i - 1]) && is_upper_letter(chars[i]))
            return true;  // mixed case: a name or a code
    }
    if (chars.size() < 11 && is_upper_letter(chars[0]) && is_upper_letter(chars[1]) && lower_letter)
        return true;  // "ВУЗы": an abbreviation with an ending
    if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return is_letter(c) && !is_cyrillic(c); }))
        return true;  // not Russian
    if (russian_word_known(dict, word))
        return true;
    // Hyphenated words do not go through russian_affix_known, so a part built with a productive
    // prefix must be known as it stands.
    return word.find('-') != std::string_view::npos ? russian_hyphenated_known(dict, word)
                                                    : russian_affix_known(dict, word);
}

// True means there is nothing to flag. That includes words russian_word_ok declines to judge, so
// it does not show that the word was found.
bool check_russian_word(std::string_view word)
{
    const SharedAffixDictionary dict = russian_dictionary();
    return russian_word_ok(*dict, word);
}

}
