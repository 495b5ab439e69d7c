/*
 * Turns text into sort keys and index headings that follow a language's alphabet. The text is made
 * valid UTF-8, lower-cased and composed, then read one element at a time. A language's own letters
 * are tried before the general accent table, and an element gives up to two primary weights and an
 * accent weight. Comparing two keys therefore settles letters first, then accents, then the
 * normalised text. The heading function reads just the first element by the same path, so headings
 * and sort order agree on what counts as a letter. Nothing is kept between calls.
 */
#include "doc/text/collation.h"

#include "base/case_map.h"
#include "base/utf8.h"

#include <unicode/normalizer2.h>

#include <algorithm>
#include <array>

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;

// Only this block counts as combining here; a mark outside it is weighed like a letter of its own.
constexpr char32_t kFirstCombining = 0x0300;
constexpr char32_t kLastCombining = 0x036F;
// A lone combining mark weighs its code point minus this: U+0300 gives 32, U+036F gives 143,
// above every accent class of the decomposition table.
constexpr char32_t kMarkSecondaryOffset = 0x02E0;

bool is_combining(char32_t c) { return c >= kFirstCombining && c <= kLastCombining; }

// --- Composition of an ASCII letter with one following mark --------------------------------

enum Mark : std::uint16_t {
    // Each mark has its own bit so that a row of kComposingMarks can hold a set of them. The bit
    // numbers have no link to the accent weights in kDecompositions: Grave is bit 0 here and
    // weighs 2 there.
    Grave = 1 << 0,
    Acute = 1 << 1,
    Circumflex = 1 << 2,
    Tilde = 1 << 3,
    Macron = 1 << 4,
    Breve = 1 << 5,
    DotAbove = 1 << 6,
    Diaeresis = 1 << 7,
    RingAbove = 1 << 8,
    DoubleAcute = 1 << 9,
    Caron = 1 << 10,
    CommaBelow = 1 << 11,
    Cedilla = 1 << 12,
    Ogonek = 1 << 13,
};

std::uint16_t mark_bit(char32_t c)
{
    // A mark without a bit gives 0, which compose takes as no pair, so it stays in the text as a
    // separate character.
    switch (c) {
    case 0x0300: return Grave;
    case 0x0301: return Acute;
    case 0x0302: return Circumflex;
    case 0x0303: return Tilde;
    case 0x0304: return Macron;
    case 0x0306: return Breve;
    case 0x0307: return DotAbove;
    case 0x0308: return Diaeresis;
    case 0x030A: return RingAbove;
    case 0x030B: return DoubleAcute;
    case 0x030C: return Caron;
    case 0x0326: return CommaBelow;
    case 0x0327: return Cedilla;
    case 0x0328: return Ogonek;
    default: return 0;
    }
}

// The marks that compose with each lower-case ASCII letter: 129 pairs in all. Only these compose,
// so a decomposed text keys like its composed spelling without a general normaliser deciding
// pairs the weighting tables know nothing of.
constexpr std::array<std::uint16_t, 26> kComposingMarks = {
    /* a */ Grave | Acute | Circumflex | Tilde | Macron | Breve | DotAbove | Diaeresis | RingAbove | Caron | Ogonek,
    /* b */ DotAbove,
    /* c */ Acute | Circumflex | DotAbove | Caron | Cedilla,
    /* d */ DotAbove | Caron | Cedilla,
    /* e */ Grave | Acute | Circumflex | Tilde | Macron | Breve | DotAbove | Diaeresis | Caron | Cedilla | Ogonek,
    /* f */ DotAbove,
    /* g */ Acute | Circumflex | Macron | Breve | DotAbove | Caron | Cedilla,
    /* h */ Circumflex | DotAbove | Diaeresis | Caron | Cedilla,
    /* i */ Grave | Acute | Circumflex | Tilde | Macron | Breve | Diaeresis | Caron | Ogonek,
    /* j */ Circumflex | Caron,
    /* k */ Acute | Caron | Cedilla,
    /* l */ Acute | Caron | Cedilla,
    /* m */ Acute | DotAbove,
    /* n */ Grave | Acute | Tilde | DotAbove | Caron | Cedilla,
    /* o */ Grave | Acute | Circumflex | Tilde | Macron | Breve | DotAbove | Diaeresis | DoubleAcute | Caron | Ogonek,
    /* p */ Acute | DotAbove,
    /* q */ 0,
    /* r */ Acute | DotAbove | Caron | Cedilla,
    /* s */ Acute | Circumflex | DotAbove | Caron | CommaBelow | Cedilla,
    /* t */ DotAbove | Diaeresis | Caron | CommaBelow | Cedilla,
    /* u */ Grave | Acute | Circumflex | Tilde | Macron | Breve | Diaeresis | RingAbove | DoubleAcute | Caron | Ogonek,
    /* v */ Tilde,
    /* w */ Grave | Acute | Circumflex | DotAbove | Diaeresis | RingAbove,
    /* x */ DotAbove | Diaeresis,
    /* y */ Grave | Acute | Circumflex | Tilde | Macron | DotAbove | Diaeresis | RingAbove,
    /* z */ Acute | Circumflex | DotAbove | Caron,
};

// The canonical composition of an allowed pair, or none.
std::optional<char32_t> compose(char letter, char32_t mark)
{
    // The caller passes the last byte written, which may belong to a longer character. Such a byte
    // fails this range test, which also keeps the index into the 26 rows in bounds.
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    const auto bit = mark_bit(mark);
    // For e and U+0301 the bit is Acute and the row of e holds it, so the pair goes on to ICU; q
    // has an empty row and never composes.
    if (bit == 0 || (kComposingMarks[static_cast<std::size_t>(letter - 'a')] & bit) == 0)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU answers with a negative number when the pair has no composite.
    const UChar32 composed = nfc->composePair(static_cast<UChar32>(letter), static_cast<UChar32>(mark));
    if (composed < 0)
        return std::nullopt;
    return static_cast<char32_t>(composed);
}

// --- Letters keyed as base letters with an accent weight ------------------------------------

struct Decomposition {
    // Lower-case and composed, as the normalised text is; this field is the search key of the
    // table.
    char32_t letter;
    char base;
    char second;  // the second base letter of a ligature, or 0
    // One number per kind of accent whatever the letter, so á and é both weigh 1. It decides only
    // between texts whose primaries are all equal.
    std::uint16_t secondary;
};

// Rows are grouped by accent for reading and sorted at compile time. The array size must match the
// number of rows: one row too many does not compile, and one too few leaves a zeroed entry that
// would match U+0000.
constexpr auto kDecompositions = [] {
    std::array<Decomposition, 94> table = {{
        // acute
        {U'á', 'a', 0, 1}, {U'ć', 'c', 0, 1}, {U'é', 'e', 0, 1}, {U'í', 'i', 0, 1}, {U'ĺ', 'l', 0, 1},
        {U'ń', 'n', 0, 1}, {U'ó', 'o', 0, 1}, {U'ŕ', 'r', 0, 1}, {U'ś', 's', 0, 1}, {U'ú', 'u', 0, 1},
        {U'ý', 'y', 0, 1}, {U'ź', 'z', 0, 1},
        // grave
        {U'à', 'a', 0, 2}, {U'è', 'e', 0, 2}, {U'ì', 'i', 0, 2}, {U'ò', 'o', 0, 2}, {U'ù', 'u', 0, 2},
        // circumflex
        {U'â', 'a', 0, 3}, {U'ĉ', 'c', 0, 3}, {U'ê', 'e', 0, 3}, {U'ĝ', 'g', 0, 3}, {U'ĥ', 'h', 0, 3},
        {U'î', 'i', 0, 3}, {U'ĵ', 'j', 0, 3}, {U'ô', 'o', 0, 3}, {U'ŝ', 's', 0, 3}, {U'û', 'u', 0, 3},
        {U'ŵ', 'w', 0, 3}, {U'ŷ', 'y', 0, 3},
        // diaeresis
        {U'ä', 'a', 0, 4}, {U'ë', 'e', 0, 4}, {U'ï', 'i', 0, 4}, {U'ö', 'o', 0, 4}, {U'ü', 'u', 0, 4},
        {U'ÿ', 'y', 0, 4},
        // tilde
        {U'ã', 'a', 0, 5}, {U'ĩ', 'i', 0, 5}, {U'ñ', 'n', 0, 5}, {U'õ', 'o', 0, 5}, {U'ũ', 'u', 0, 5},
        // ring above
        {U'å', 'a', 0, 6}, {U'ů', 'u', 0, 6},
        // caron
        {U'č', 'c', 0, 7}, {U'ď', 'd', 0, 7}, {U'ě', 'e', 0, 7}, {U'ľ', 'l', 0, 7}, {U'ň', 'n', 0, 7},
        {U'ř', 'r', 0, 7}, {U'š', 's', 0, 7}, {U'ť', 't', 0, 7}, {U'ž', 'z', 0, 7},
        // cedilla
        {U'ç', 'c', 0, 8}, {U'ģ', 'g', 0, 8}, {U'ķ', 'k', 0, 8}, {U'ļ', 'l', 0, 8}, {U'ņ', 'n', 0, 8},
        {U'ŗ', 'r', 0, 8}, {U'ş', 's', 0, 8}, {U'ţ', 't', 0, 8},
        // ogonek
        {U'ą', 'a', 0, 9}, {U'ę', 'e', 0, 9}, {U'į', 'i', 0, 9}, {U'ų', 'u', 0, 9},
        // dot above or middle dot
        {U'ċ', 'c', 0, 10}, {U'ė', 'e', 0, 10}, {U'ġ', 'g', 0, 10}, {U'ŀ', 'l', 0, 10}, {U'ż', 'z', 0, 10},
        // stroke
        {U'đ', 'd', 0, 11}, {U'ħ', 'h', 0, 11}, {U'ł', 'l', 0, 11}, {U'ø', 'o', 0, 11}, {U'ŧ', 't', 0, 11},
        // breve
        {U'ă', 'a', 0, 12}, {U'ĕ', 'e', 0, 12}, {U'ğ', 'g', 0, 12}, {U'ĭ', 'i', 0, 12}, {U'ŏ', 'o', 0, 12},
        {U'ŭ', 'u', 0, 12},
        // macron
        {U'ā', 'a', 0, 13}, {U'ē', 'e', 0, 13}, {U'ī', 'i', 0, 13}, {U'ō', 'o', 0, 13}, {U'ū', 'u', 0, 13},
        // double acute
        {U'ő', 'o', 0, 14}, {U'ű', 'u', 0, 14},
        // comma below
        {U'ș', 's', 0, 15}, {U'ț', 't', 0, 15},
        // ligatures and sharp s
        {U'æ', 'a', 'e', 16}, {U'ĳ', 'i', 'j', 16}, {U'œ', 'o', 'e', 16}, {U'ß', 's', 's', 16},
        // dotless i, eth
        {U'ı', 'i', 0, 17}, {U'ð', 'd', 0, 18},
    }};
    // The binary search in find_decomposition relies on this order.
    std::sort(table.begin(), table.end(), [](const Decomposition& a, const Decomposition& b) { return a.letter < b.letter; });
    return table;
}();

const Decomposition* find_decomposition(char32_t c)
{
    // The search stops at the first letter not below c, which may be another letter or the end, so
    // both are checked. The pointer returned leads into the constant table and stays valid.
    auto it = std::lower_bound(kDecompositions.begin(), kDecompositions.end(), c,
                               [](const Decomposition& d, char32_t key) { return d.letter < key; });
    return it != kDecompositions.end() && it->letter == c ? &*it : nullptr;
}

// --- Tailorings ------------------------------------------------------------------------------

constexpr TailoringEntry kPolish[] = {
    {"ą", 'a', 1}, {"ć", 'c', 1}, {"ę", 'e', 1}, {"ł", 'l', 1}, {"ń", 'n', 1},
    {"ó", 'o', 1}, {"ś", 's', 1}, {"ź", 'z', 1}, {"ż", 'z', 2},
};
// The base need not be the first letter of the pattern: "ch" weighs 104 * 16 + 1 = 1665, after h
// (1664) and before i (1680).
constexpr TailoringEntry kCzech[] = {
    {"č", 'c', 1}, {"ch", 'h', 1}, {"ř", 'r', 1}, {"š", 's', 1}, {"ž", 'z', 1},
};
constexpr TailoringEntry kSlovak[] = {
    {"ä", 'a', 1}, {"č", 'c', 1}, {"ch", 'h', 1}, {"ô", 'o', 1}, {"š", 's', 1}, {"ž", 'z', 1},
};
// Entries with equal base and rank are one letter at the primary level. Both ö and ő weigh 1777,
// and the secondary 14 puts ő second only when the rest of the letters tie.
constexpr TailoringEntry kHungarian[] = {
    {"cs", 'c', 1}, {"dz", 'd', 1}, {"dzs", 'd', 2}, {"gy", 'g', 1}, {"ly", 'l', 1},
    {"ny", 'n', 1}, {"ö", 'o', 1},  {"ő", 'o', 1, 14}, {"sz", 's', 1}, {"ty", 't', 1},
    {"ü", 'u', 1},  {"ű", 'u', 1, 14}, {"zs", 'z', 1},
};
// å, ä and ö follow z (1952) as 1953, 1954 and 1955; æ and ø sort with ä and ö and differ by
// accent weight alone.
constexpr TailoringEntry kSwedish[] = {
    {"å", 'z', 1}, {"ä", 'z', 2}, {"æ", 'z', 2, 16}, {"ö", 'z', 3}, {"ø", 'z', 3, 11},
};
// Here æ and ø are the main letters, and ä and ö are their variants with accent weight 4.
constexpr TailoringEntry kDanish[] = {
    {"æ", 'z', 1}, {"ä", 'z', 1, 4}, {"ø", 'z', 2}, {"ö", 'z', 2, 4}, {"å", 'z', 3},
};
constexpr TailoringEntry kSpanish[] = {
    {"ñ", 'n', 1},
};
// Dotless ı must come before i, so it hangs on h with rank 1: 1665 lies between h (1664) and i
// (1680).
constexpr TailoringEntry kTurkish[] = {
    {"ç", 'c', 1}, {"ğ", 'g', 1}, {"ı", 'h', 1}, {"ö", 'o', 1}, {"ş", 's', 1}, {"ü", 'u', 1},
};
// The pattern "dž" holds the composed ž, so it also matches text typed as z with a caron mark,
// which normalisation composes first.
constexpr TailoringEntry kCroatian[] = {
    {"č", 'c', 1}, {"ć", 'c', 2}, {"dž", 'd', 1}, {"đ", 'd', 2}, {"lj", 'l', 1}, {"nj", 'n', 1}, {"š", 's', 1}, {"ž", 'z', 1},
};
// The comma and cedilla spellings share a primary (1841 for both forms of s), so mixed spellings
// of a word sort side by side.
constexpr TailoringEntry kRomanian[] = {
    {"ă", 'a', 1}, {"â", 'a', 2}, {"î", 'i', 1}, {"ș", 's', 1}, {"ş", 's', 1, 8}, {"ț", 't', 1}, {"ţ", 't', 1, 8},
};
// Even a plain ASCII letter can be moved: z weighs 1842, after š (1841) and before ž (1843) and t
// (1856).
constexpr TailoringEntry kEstonian[] = {
    {"š", 's', 1}, {"z", 's', 2}, {"ž", 's', 3}, {"õ", 'w', 1}, {"ä", 'w', 2}, {"ö", 'w', 3}, {"ü", 'w', 4},
};
constexpr TailoringEntry kLatvian[] = {
    {"č", 'c', 1}, {"ģ", 'g', 1}, {"ķ", 'k', 1}, {"ļ", 'l', 1}, {"ņ", 'n', 1}, {"š", 's', 1}, {"ž", 'z', 1},
};
constexpr TailoringEntry kLithuanian[] = {
    {"č", 'c', 1}, {"š", 's', 1}, {"ž", 'z', 1},
};
constexpr TailoringEntry kIcelandic[] = {
    {"á", 'a', 1}, {"ð", 'd', 1}, {"é", 'e', 1}, {"í", 'i', 1}, {"ó", 'o', 1},
    {"ú", 'u', 1}, {"ý", 'y', 1}, {"þ", 'z', 1}, {"æ", 'z', 2}, {"ö", 'z', 3},
};

// Several subtags may share one table. The spans point at constant arrays, so a caller may keep a
// span it was given.
struct LanguageTailoring {
    std::string_view subtag;
    std::span<const TailoringEntry> entries;
};

constexpr LanguageTailoring kTailorings[] = {
    {"pl", kPolish},    {"cs", kCzech},     {"sk", kSlovak},    {"hu", kHungarian}, {"sv", kSwedish},
    {"fi", kSwedish},   {"da", kDanish},    {"nb", kDanish},    {"nn", kDanish},    {"no", kDanish},
    {"es", kSpanish},   {"gl", kSpanish},   {"tr", kTurkish},   {"az", kTurkish},   {"hr", kCroatian},
    {"bs", kCroatian},  {"sr", kCroatian},  {"ro", kRomanian},  {"et", kEstonian},  {"lv", kLatvian},
    {"lt", kLithuanian}, {"sl", kLithuanian}, {"is", kIcelandic},
};

// --- Elements ------------------------------------------------------------------------------

struct Element {
    // A count of 0 marks a lone combining mark, which has no letter of its own, and 2 marks a
    // ligature.
    std::array<std::uint32_t, 2> primaries{};
    std::uint8_t primary_count = 0;
    std::uint16_t secondary = 0;
    std::size_t length = 1;  // bytes of the normalised text it covers
    // This flag and the decomposition pointer tell index_letter which branch produced the element.
    bool tailored = false;
    const Decomposition* decomposition = nullptr;
};

// Tailoring goes first because it must win over the general table: ć is 1585 in Polish, a letter
// between c and d, but 1584 with accent 1 where no tailoring applies. The offset must lie on a
// character boundary inside the text.
Element collation_element(std::string_view text, std::size_t offset, std::span<const TailoringEntry> tailoring)
{
    Element element;
    const std::string_view rest = text.substr(offset);
    const TailoringEntry* best = nullptr;
    for (const auto& entry : tailoring) {
        // The longest match wins whatever the order of the table. Hungarian "dzsem" matches both
        // "dz" and "dzs" and takes "dzs", giving 100 * 16 + 2 = 1602.
        if (rest.starts_with(entry.pattern) && (!best || entry.pattern.size() > best->pattern.size()))
            best = &entry;
    }
    if (best) {
        // Letters lie 16 apart, which leaves room for ranks 1 to 15 before the next letter begins.
        element.primaries[0] = static_cast<std::uint32_t>(best->base) * 16 + best->rank;
        element.primary_count = 1;
        element.secondary = best->secondary;
        element.length = best->pattern.size();
        element.tailored = true;
        return element;
    }

    const auto decoded = utf8::decode(text, offset);
    const char32_t c = decoded.scalar;
    element.length = decoded.length;
    if (const auto* d = find_decomposition(c)) {
        element.primaries[0] = static_cast<std::uint32_t>(d->base) * 16;
        element.primary_count = 1;
        // For æ the primaries are those of a and e, 1552 and 1616, so it sorts among words spelled
        // with "ae".
        if (d->second != 0) {
            element.primaries[1] = static_cast<std::uint32_t>(d->second) * 16;
            element.primary_count = 2;
        }
        element.secondary = d->secondary;
        element.decomposition = d;
    } else if (is_combining(c)) {
        element.secondary = static_cast<std::uint16_t>(c - kMarkSecondaryOffset);
    } else {
        // Other characters use the same scale, so plain and tailored letters compare directly. The
        // highest code point times 16 still fits in 32 bits.
        element.primaries[0] = static_cast<std::uint32_t>(c) * 16;
        element.primary_count = 1;
    }
    return element;
}

std::string lower_case(std::string_view text) { return base::unicode_lower(text); }

std::string upper_case(std::string_view text) { return base::unicode_upper(text); }

}

std::string normalize_for_collation(std::string_view input)
{
    // ICU's case mapping would pass ill-formed bytes through; decoding first keeps the key text
    // valid UTF-8 and the element walk on character boundaries.
    const std::string valid = utf8::is_valid(input) ? std::string(input) : utf8::decode_lossy(input);
    // Text beyond the 32-bit lengths of ICU comes back valid, but neither lower-cased nor
    // composed.
    if (valid.size() > static_cast<std::size_t>(INT32_MAX))
        return valid;
    // Lower-casing has to come before composing, since the pair table has rows for lower-case
    // letters only.
    const std::string lowered = lower_case(valid);

    std::string out;
    out.reserve(lowered.size());
    std::size_t offset = 0;
    while (offset < lowered.size()) {
        const auto decoded = utf8::decode(lowered, offset);
        const std::string_view bytes = std::string_view(lowered).substr(offset, decoded.length);
        offset += decoded.length;
        // An ASCII byte is always a whole character, so the last byte tells whether the last
        // character written is a plain letter.
        if (!out.empty() && is_combining(decoded.scalar)) {
            if (auto composed = compose(out.back(), decoded.scalar)) {
                // One byte is the whole letter here, because compose accepts ASCII letters only.
                // The composed letter then ends in a non-ASCII byte, so a second mark is not
                // folded in: a, U+0302, U+0301 becomes â followed by U+0301.
                out.pop_back();
                utf8::append(out, *composed);
                continue;
            }
        }
        out.append(bytes);
    }
    return out;
}

std::string primary_language_subtag(std::optional<std::string_view> language)
{
    if (!language)
        return {};
    std::string_view tag = *language;
    const auto cut = tag.find_first_of("-_");
    if (cut != std::string_view::npos)
        tag = tag.substr(0, cut);
    // Trimming after the cut also clears blanks next to the separator.
    return base::to_ascii_lower(base::trim_whitespace(tag));
}

std::span<const TailoringEntry> language_tailoring(std::optional<std::string_view> language)
{
    const std::string subtag = primary_language_subtag(language);
    if (subtag.size() != 2 || !std::all_of(subtag.begin(), subtag.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return {};
    for (const auto& t : kTailorings) {
        if (t.subtag == subtag)
            return t.entries;
    }
    return {};
}

CollationKey collation_key(std::string_view text, std::optional<std::string_view> language)
{
    CollationKey key;
    key.text = normalize_for_collation(text);
    const auto tailoring = language_tailoring(language);
    // The byte count is enough room: an element covers at least one byte per primary, and the
    // ligatures with two primaries take two bytes.
    key.primaries.reserve(key.text.size());
    key.secondaries.reserve(key.text.size());

    std::size_t offset = 0;
    while (offset < key.text.size()) {
        const Element element = collation_element(key.text, offset, tailoring);
        // The minimum of one byte guarantees that the loop ends.
        offset += std::max<std::size_t>(element.length, 1);
        if (element.primary_count == 0) {
            // A mark adds its weight to the letter before it: q with U+0301 has primary 1808 and
            // secondary 33. With no letter before it, the mark survives only in the text. The sum
            // stops at 0xFFFF, since wrapping round would make a heavily marked letter look
            // unaccented.
            if (!key.secondaries.empty()) {
                auto& last = key.secondaries.back();
                last = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{last} + element.secondary, 0xFFFF));
            }
            continue;
        }
        for (std::uint8_t i = 0; i < element.primary_count; ++i) {
            key.primaries.push_back(element.primaries[i]);
            // Both lists must stay the same length. Only the first half of a ligature carries the
            // weight, so æ has secondaries 16, 0 against 0, 0 for "ae" and sorts just after it.
            key.secondaries.push_back(i == 0 ? element.secondary : 0);
        }
    }
    return key;
}

std::optional<std::string> index_letter(std::string_view text, std::optional<std::string_view> language)
{
    // Leading blanks are not part of the heading; only the start is trimmed, the rest is normalised
    // as it stands.
    const std::string valid = utf8::is_valid(text) ? std::string(text) : utf8::decode_lossy(text);
    // This view points into the local copy, which must outlive it.
    std::string_view rest = valid;
    while (!rest.empty()) {
        const auto decoded = utf8::decode(rest, 0);
        if (!base::is_unicode_whitespace(decoded.scalar))
            break;
        rest.remove_prefix(decoded.length);
    }
    const std::string normalized = normalize_for_collation(rest);
    if (normalized.empty())
        return std::nullopt;

    const Element element = collation_element(normalized, 0, language_tailoring(language));
    std::string taken;
    // A tailored letter heads its own group, and so does a character without an accent entry; an
    // accented letter joins its base. "Élan" gives E without tailoring, while "Łódź" gives Ł in
    // Polish. A ligature goes under its first letter, so an untailored æ gives A.
    if (element.tailored || element.secondary == 0 || !element.decomposition)
        taken = normalized.substr(0, element.length);
    else
        taken = std::string(1, element.decomposition->base);

    // Only the first character is raised, so Czech "chata" gets the heading "Ch", not "CH".
    const std::size_t first = utf8::next_boundary(taken, 0);
    return upper_case(std::string_view(taken).substr(0, first)) + taken.substr(first);
}

}
