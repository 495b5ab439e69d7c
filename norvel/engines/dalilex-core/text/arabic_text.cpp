/*
 * Decodes UTF-8 Arabic text character by character and strips, folds, reorders or composes its
 * letters and marks. The functions share one decoder, one encoder and the tests for marks and
 * letters; normalisation also relies on the combining classes and a small composition table. The
 * filters and folds copy kept characters as their original bytes, while functions that go through
 * to_chars and from_chars encode them anew. No state is kept between calls.
 */
#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>

namespace calvera::dalilex::text {

namespace {

// The scalar at `i`. The texts read here are Arabic letters and marks, two bytes each, and ASCII:
// those are read in place, and anything else (with every malformed sequence) by the full decoder.
// Words are decoded letter by letter many times a query, where the call was most of the cost.
inline base::utf8::Decoded decode_at(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1, true};
    // Leads C0 and C1 could only start overlong forms, so they go to the full decoder. For alef,
    // D8 A7 gives (18 << 6) | 27 in hexadecimal, which is U+0627.
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) == 0x80)
            return {static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F)), 2, true};
    }
    return base::utf8::decode(text, i);
}

// The reverse of decode_at for the short forms: U+0627 is written as D8 A7.
inline void append_scalar(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        base::utf8::append(out, c);
    }
}

// Read both ways by normalize_arabic_marks: from composite to base and mark when splitting, and
// back when joining.
struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composite;
};

// The canonical decompositions of the Arabic block; normalisation knows no others, so Latin
// precomposed letters pass through untouched.
constexpr std::array<Composition, 8> kCompositions = {{
    {0x0627, 0x0653, 0x0622},
    {0x0627, 0x0654, 0x0623},
    {0x0648, 0x0654, 0x0624},
    {0x0627, 0x0655, 0x0625},
    {0x064A, 0x0654, 0x0626},
    {0x06D5, 0x0654, 0x06C0},
    {0x06C1, 0x0654, 0x06C2},
    {0x06D2, 0x0654, 0x06D3},
}};

// Zero means that the pair does not compose; no composite in the table has that value.
char32_t compose(char32_t base, char32_t mark)
{
    for (const auto& c : kCompositions) {
        if (c.base == base && c.mark == mark)
            return c.composite;
    }
    return 0;
}

// The first range takes in the tatweel, U+0640, while the Arabic digits fall between the ranges.
// No character passes both this test and is_arabic_mark.
bool is_arabic_alphabetic(char32_t c)
{
    return (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x066F) || (c >= 0x0671 && c <= 0x06D3) ||
           c == 0x06D5 || (c >= 0x06E5 && c <= 0x06E6) || (c >= 0x06EE && c <= 0x06EF) ||
           (c >= 0x06FA && c <= 0x06FC) || c == 0x06FF;
}

// The range also covers shadda and sukun, which strip_final_harakat sorts out itself.
bool is_final_haraka(char32_t c) { return c >= kFathatan && c <= kSukun; }

}

std::u32string to_chars(std::string_view text)
{
    std::u32string out;
    // The byte count is an upper limit, as each character takes at least one byte.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

// Steps exactly as to_chars does, so the two agree on malformed text too.
std::size_t char_count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n)
        i += decode_at(text, i).length;
    return n;
}

void append_char(std::string& out, char32_t c) { append_scalar(out, c); }

std::string from_chars(std::u32string_view chars)
{
    std::string out;
    out.reserve(chars.size() * 2);
    for (char32_t c : chars)
        append_scalar(out, c);
    return out;
}

bool is_arabic_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
           (c >= 0x06EA && c <= 0x06ED);
}

// The order in which marks on one letter are sorted: fatha (30) comes before shadda (33), and both
// before hamza above (230). Marks not listed get 230. Anything that is not an Arabic mark gets 0
// and so counts as a base letter that ends a run.
std::uint8_t arabic_combining_class(char32_t c)
{
    switch (c) {
    case 0x064B: return 27;
    case 0x064C: return 28;
    case 0x064D: return 29;
    case 0x064E:
    case 0x0618: return 30;
    case 0x064F:
    case 0x0619: return 31;
    case 0x0650:
    case 0x061A: return 32;
    case 0x0651: return 33;
    case 0x0652: return 34;
    case 0x0670: return 35;
    case 0x0655:
    case 0x0656:
    case 0x065C:
    case 0x065F:
    case 0x06E3:
    case 0x06EA:
    case 0x06ED: return 220;
    default: break;
    }
    return is_arabic_mark(c) ? 230 : 0;
}

std::string strip_diacritics(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        if (!is_arabic_mark(d.scalar))
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Most texts are already in normal form, and telling so is much cheaper than rebuilding them. A
// text is unchanged when every run of marks is in order of class and no mark has class 220 or
// more: those are the only marks that compose (madda, hamza above and below), so a precomposed
// letter splits and joins again as it was, and nothing else composes.
bool arabic_marks_normal(std::string_view text)
{
    std::uint8_t previous = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            previous = 0;
            ++i;
            continue;
        }
        const auto d = decode_at(text, i);
        const std::uint8_t cls = arabic_combining_class(d.scalar);
        // Shadda followed by fatha fails, since 30 is below 33; fatha followed by shadda passes. A
        // letter has class 0 and starts a new run.
        if (cls >= 220 || (cls != 0 && cls < previous))
            return false;
        previous = cls;
        i += d.length;
    }
    return true;
}

// Splits composites, sorts each run of marks, then joins what composes. The sort has to see the
// split marks, or a hamza inside a precomposed letter would not take its place among the marks
// after it.
std::string normalize_arabic_marks(std::string_view text)
{
    if (arabic_marks_normal(text))
        return std::string(text);
    // Decomposition.
    std::u32string buf;
    buf.reserve(text.size());
    for (char32_t c : to_chars(text)) {
        bool split = false;
        for (const auto& comp : kCompositions) {
            if (comp.composite == c) {
                buf.push_back(comp.base);
                buf.push_back(comp.mark);
                split = true;
                break;
            }
        }
        if (!split)
            buf.push_back(c);
    }
    // Canonical ordering: within each run of non-starters, a stable sort by class.
    std::size_t i = 0;
    while (i < buf.size()) {
        if (arabic_combining_class(buf[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < buf.size() && arabic_combining_class(buf[j]) != 0)
            ++j;
        // Stability matters: marks of equal class must keep their typed order, which carries
        // meaning in canonical ordering.
        std::stable_sort(buf.begin() + static_cast<std::ptrdiff_t>(i), buf.begin() + static_cast<std::ptrdiff_t>(j),
                         [](char32_t a, char32_t b) { return arabic_combining_class(a) < arabic_combining_class(b); });
        i = j;
    }
    // Canonical composition.
    std::u32string out;
    out.reserve(buf.size());
    std::size_t last_starter = std::u32string::npos;
    std::uint8_t last_class = 0;
    for (char32_t c : buf) {
        const std::uint8_t cls = arabic_combining_class(c);
        // Marks ahead of the first base letter have nothing to join and are copied as they are.
        if (last_starter != std::u32string::npos) {
            const char32_t composite = compose(out[last_starter], c);
            const bool adjacent = out.size() == last_starter + 1 && last_class == 0;
            // A mark may reach back over marks of lower class: alef, fatha, hamza above becomes
            // U+0623 and fatha, since 30 is below 230. A mark of equal class in between blocks it.
            // The joined mark leaves `last_class` alone, as it no longer stands in the output.
            if (composite != 0 && (adjacent || last_class < cls)) {
                out[last_starter] = composite;
                continue;
            }
        }
        out.push_back(c);
        if (cls == 0)
            last_starter = out.size() - 1;
        last_class = cls;
    }
    return from_chars(out);
}

std::string normalize_input_word(std::string_view text)
{
    // The byte order mark goes first, so that white space behind it is at the start when the trim
    // runs.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    text = base::trim_whitespace(text);
    std::string normal = normalize_arabic_marks(text);
    std::string out;
    out.reserve(normal.size());
    std::size_t i = 0;
    while (i < normal.size()) {
        const auto d = decode_at(normal, i);
        if (d.scalar != kTatweel)
            out.append(normal, i, d.length);
        i += d.length;
    }
    return out;
}

// Marks are ignored, but at least one letter must remain: empty text and text of marks alone give
// false, as does a single digit or Latin letter.
bool is_arabic_letters(std::string_view text)
{
    const std::string bare = strip_diacritics(text);
    if (bare.empty())
        return false;
    std::size_t i = 0;
    while (i < bare.size()) {
        const auto d = decode_at(bare, i);
        if (!is_arabic_alphabetic(d.scalar))
            return false;
        i += d.length;
    }
    return true;
}

// Vowel marks stay, unlike in strip_diacritics.
std::string strip_sukun_shadda(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        if (d.scalar != kSukun && d.scalar != kShadda)
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Both ends stop at the end of the text: a start beyond it gives an empty string, and too large a
// count takes the rest. A mark uses up a position, so in kaf, fatha, teh, beh a start of 1 and
// count of 2 give fatha and teh.
std::string char_substring(std::string_view text, std::size_t start, std::size_t count)
{
    if (count == 0)
        return {};
    std::size_t i = 0;
    for (std::size_t skipped = 0; skipped < start && i < text.size(); ++skipped)
        i = base::utf8::next_boundary(text, i);
    std::size_t end = i;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
        end = base::utf8::next_boundary(text, end);
    return std::string(text.substr(i, end - i));
}

// Takes marks off the end until another character appears, then puts shadda and sukun back: dal,
// fatha, shadda becomes dal, shadda.
std::string strip_final_harakat(std::string_view text)
{
    std::u32string chars = to_chars(text);
    std::u32string kept;
    while (!chars.empty() && is_final_haraka(chars.back())) {
        const char32_t c = chars.back();
        chars.pop_back();
        // Inserted at the front because the marks are met last to first; this restores their
        // order.
        if (c == kShadda || c == kSukun)
            kept.insert(kept.begin(), c);
    }
    chars += kept;
    return from_chars(chars);
}

// Appends to `out` without clearing it, so `text` must not be a view into `out`, which may
// reallocate. Each seated hamza becomes one bare hamza, which keeps the character count; alef
// madda stays as it is.
void fold_hamza_seats(std::string_view text, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        switch (d.scalar) {
        case 0x0623:
        case 0x0625:
        case 0x0624:
        case 0x0626: append_char(out, 0x0621); break;
        default: out.append(text.substr(i, d.length)); break;
        }
        i += d.length;
    }
}

std::string fold_hamza_seats(std::string_view text)
{
    std::string out;
    fold_hamza_seats(text, out);
    return out;
}

// Folds the other way: bare hamza and the other seats become alef with hamza above, which itself
// passes through unchanged, as does alef madda.
void fold_hamza_to_alef_hamza(std::string_view text, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        switch (d.scalar) {
        case 0x0624:
        case 0x0626:
        case 0x0625:
        case 0x0621: append_char(out, 0x0623); break;
        default: out.append(text.substr(i, d.length)); break;
        }
        i += d.length;
    }
}

// Meant for proclitics written without marks, since the fatha is added whatever follows the
// letter. Waw, alef, lam becomes waw, fatha, alef, lam, fatha; letters not listed, such as beh and
// kaf, get no vowel.
void vocalize_proclitics_fatha(std::string_view text, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = decode_at(text, i);
        out.append(text.substr(i, d.length));
        switch (d.scalar) {
        case 0x0648:
        case 0x0641:
        case 0x0633:
        case 0x0644:
        case 0x0623: append_char(out, kFatha); break;
        default: break;
        }
        i += d.length;
    }
}

}
