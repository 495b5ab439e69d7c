#include "layout/para/break_opportunities.h"

#include "base/utf8.h"
#include "doc/text/segmentation.h"
#include "layout/para/char_ranges.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

// Japanese line composition rules (JIS X 4051): closing brackets, small kana, iteration marks and
// sentence punctuation may not begin a line; opening brackets and currency signs may not end one.
constexpr std::array<char32_t, 40> kNoBegin = {
    0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0x309B,
    0x309C, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x3005, 0x303B, 0x3009, 0x300B, 0x300D,
    0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301E, 0x301F, 0xFF09, 0xFF3D,
    0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFF05, 0xFFE0,
};
constexpr std::array<char32_t, 18> kNoEnd = {
    0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A,
    0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0xFF04, 0xFFE1, 0xFFE5,
};

template <std::size_t N>
bool in_set(const std::array<char32_t, N>& set, char32_t c)
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool is_alnum(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_arabic_letter(char32_t c) { return u_charDirection(static_cast<UChar32>(c)) == U_RIGHT_TO_LEFT_ARABIC; }

bool is_word_char(char32_t c) { return is_alnum(c) && !is_cjk(c) && !is_arabic_letter(c); }

char32_t char_at(std::string_view text, std::size_t pos) { return decode_char(text, pos).scalar; }
char32_t char_before(std::string_view text, std::size_t pos) { return char_at(text, utf8::prev_boundary(text, pos)); }

// Opening a line break iterator loads and unpacks ICU's rule tables, which costs more than
// walking a paragraph: each thread keeps one iterator and one UText and points them at each text.
struct LineIterator {
    UText* text = nullptr;
    UBreakIterator* breaks = nullptr;
    bool failed = false;

    ~LineIterator()
    {
        if (breaks)
            ubrk_close(breaks);
        if (text)
            utext_close(text);
    }
};

UBreakIterator* line_iterator_over(std::string_view text)
{
    thread_local LineIterator iterator;
    if (iterator.failed)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator.breaks) {
        iterator.breaks = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            iterator.breaks = nullptr;
            iterator.failed = true;
            return nullptr;
        }
    }
    // Reopening the same UText reuses its storage.
    UText* opened = utext_openUTF8(iterator.text, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return nullptr;
    iterator.text = opened;
    ubrk_setUText(iterator.breaks, iterator.text, &status);
    if (U_FAILURE(status))
        return nullptr;
    return iterator.breaks;
}

// Plain prose, for line breaking: letters (ASCII and the Arabic letters U+0620..U+064A, class AL),
// ASCII digits (NU), the separators , . : ; and the Arabic comma (IS), the quotes ' and " (QU),
// ! and ? (EX) and the space (SP).
enum class Prose : std::uint8_t { Letter, Digit, Separator, Quote, Space, Exclamation, Other };

Prose prose_class(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    length = 1;
    if ((b0 >= 'a' && b0 <= 'z') || (b0 >= 'A' && b0 <= 'Z'))
        return Prose::Letter;
    if (b0 >= '0' && b0 <= '9')
        return Prose::Digit;
    switch (b0) {
    case ' ':
        return Prose::Space;
    case ',':
    case '.':
    case ':':
    case ';':
        return Prose::Separator;
    case '\'':
    case '"':
        return Prose::Quote;
    case '!':
    case '?':
        return Prose::Exclamation;
    default:
        break;
    }
    if ((b0 == 0xD8 || b0 == 0xD9) && i + 1 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const char32_t c = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
        if ((b1 & 0xC0) == 0x80) {
            length = 2;
            if (c >= 0x0620 && c <= 0x064A)
                return Prose::Letter;
            if (c == 0x060C)
                return Prose::Separator;
        }
    }
    return Prose::Other;
}

// UAX #14 over plain prose, as ICU's line rules give it without walking their state machine. A
// line may start after spaces (LB18) except before a separator or an exclamation mark (LB13),
// unless that separator begins a number (LB25: ".5"); and after an exclamation mark before a
// letter or digit (LB31). Letters, digits, separators and quotes hold together otherwise (LB19,
// LB23, LB25, LB28, LB29), and nothing breaks before a space (LB7). A test compares this with
// ICU over every short string of these classes. False, with `out` unspecified, for other text.
bool plain_prose_opportunities(std::string_view text, std::vector<std::size_t>& out)
{
    std::size_t length = 0;
    Prose before = prose_class(text, 0, length);
    if (before == Prose::Other)
        return false;
    std::size_t i = length;
    while (i < text.size()) {
        const Prose c = prose_class(text, i, length);
        if (c == Prose::Other)
            return false;
        bool allowed = false;
        if (before == Prose::Space) {
            const bool number_follows = i + length < text.size() && text[i + length] >= '0' && text[i + length] <= '9';
            allowed = c != Prose::Space && c != Prose::Exclamation && (c != Prose::Separator || number_follows);
        } else if (before == Prose::Exclamation) {
            allowed = c == Prose::Letter || c == Prose::Digit;
        }
        if (allowed)
            out.push_back(i);
        before = c;
        i += length;
    }
    out.push_back(text.size());
    return true;
}

// Every UAX #14 opportunity in text order, the end of the text included. ICU reads the UTF-8
// directly, so its positions are byte offsets.
std::vector<std::size_t> uax14_opportunities(std::string_view text)
{
    std::vector<std::size_t> out;
    if (text.empty())
        return out;
    out.reserve(text.size() / 4 + 1);
    if (plain_prose_opportunities(text, out))
        return out;
    out.clear();
    UBreakIterator* it = line_iterator_over(text);
    if (!it)
        return out;
    out.reserve(text.size() / 4 + 1);
    for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it))
        out.push_back(static_cast<std::size_t>(p));
    return out;
}

bool has_myanmar(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto d = decode_char(text, i);
        if (is_myanmar(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

void sort_unique(std::vector<std::size_t>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool strictly_inside(const std::vector<TextRange>& ranges, std::size_t pos)
{
    // The last range starting before pos is the only one that can hold it, as ranges do not overlap.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), pos,
                               [](const TextRange& r, std::size_t p) { return r.start < p; });
    if (it == ranges.begin())
        return false;
    --it;
    return it->start < pos && pos < it->end;
}

}

bool kinsoku_allows(std::string_view text, std::size_t pos)
{
    bool boundary = utf8::is_char_boundary(text, pos);
    if (pos < text.size() && boundary && in_set(kNoBegin, char_at(text, pos)))
        return false;
    if (pos == 0 || !boundary)
        return true;
    return !in_set(kNoEnd, char_before(text, pos));
}

namespace {

// No ASCII character may begin or end a line under the East Asian rules.
bool kinsoku_allows_fast(std::string_view text, std::size_t pos)
{
    const bool ascii_here = pos >= text.size() || static_cast<unsigned char>(text[pos]) < 0x80;
    const bool ascii_before = pos == 0 || static_cast<unsigned char>(text[pos - 1]) < 0x80;
    return (ascii_here && ascii_before) || kinsoku_allows(text, pos);
}

std::vector<std::size_t> breaks_from(std::string_view text, const std::vector<std::size_t>& opportunities,
                                     bool kinsoku, bool word_wrap)
{
    std::vector<std::size_t> breaks;
    breaks.reserve(opportunities.size());
    for (std::size_t p : opportunities) {
        if (p >= text.size())
            continue;
        // Paths and addresses stay whole: a slash followed by a letter or digit is no break.
        if (p > 0 && text[p - 1] == '/' && is_alnum(char_at(text, p)))
            continue;
        breaks.push_back(p);
    }

    if (has_myanmar(text)) {
        auto syllables = doc::myanmar_syllable_breaks(text);
        breaks.insert(breaks.end(), syllables.begin(), syllables.end());
        sort_unique(breaks);
    }

    bool sorted = true;
    if (kinsoku) {
        std::erase_if(breaks, [&](std::size_t p) { return !kinsoku_allows_fast(text, p); });
    } else {
        char32_t prev = 0;
        bool have_prev = false;
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80) {
                // No ASCII character is CJK.
                prev = byte;
                have_prev = true;
                ++i;
                continue;
            }
            auto d = decode_char(text, i);
            if (have_prev && is_cjk(prev) && is_cjk(d.scalar)) {
                breaks.push_back(i);
                sorted = false;
            }
            prev = d.scalar;
            have_prev = true;
            i += d.length;
        }
    }

    if (!word_wrap) {
        auto starts = doc::grapheme_boundaries(text);
        bool prev_word = false;
        for (std::size_t start : starts) {
            bool word = is_word_char(char_at(text, start));
            if (word && prev_word) {
                breaks.push_back(start);
                sorted = false;
            }
            prev_word = word;
        }
    }
    if (!sorted)
        sort_unique(breaks);
    return breaks;
}

bool has_arabic_letter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        auto d = decode_char(text, i);
        if (is_arabic_letter(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

std::vector<TextRange> keep_ranges_from(std::string_view text, const std::vector<std::size_t>& opportunities)
{
    std::vector<TextRange> ranges;
    std::size_t segment_start = 0;
    for (std::size_t p : opportunities) {
        for (std::size_t i = segment_start; i < p;) {
            auto d = decode_char(text, i);
            if (is_arabic_letter(d.scalar)) {
                ranges.push_back({segment_start, p});
                break;
            }
            i += d.length;
        }
        segment_start = p;
    }
    return ranges;
}

}

BreakAnalysis analyse_breaks(std::string_view text, bool kinsoku, bool word_wrap)
{
    const std::vector<std::size_t> opportunities = uax14_opportunities(text);
    BreakAnalysis analysis;
    analysis.breaks = breaks_from(text, opportunities, kinsoku, word_wrap);
    if (has_arabic_letter(text))
        analysis.keep_ranges = keep_ranges_from(text, opportunities);
    return analysis;
}

void mark_break_clusters(std::vector<Cluster>& clusters, const std::vector<std::size_t>& breaks,
                         const std::vector<TextRange>& keep_ranges)
{
    std::vector<std::size_t> allowed;
    allowed.reserve(breaks.size());
    for (std::size_t p : breaks) {
        if (!strictly_inside(keep_ranges, p))
            allowed.push_back(p);
    }
    if (!std::is_sorted(allowed.begin(), allowed.end()))
        std::sort(allowed.begin(), allowed.end());
    // Cluster ends rise through the text, so one cursor walks both lists; a cluster ending before
    // its predecessor sends the cursor back.
    std::size_t k = 0;
    std::uint32_t previous_end = 0;
    for (Cluster& c : clusters) {
        if (c.end < previous_end)
            k = static_cast<std::size_t>(std::lower_bound(allowed.begin(), allowed.end(), std::size_t{c.end}) -
                                         allowed.begin());
        previous_end = c.end;
        while (k < allowed.size() && allowed[k] < c.end)
            ++k;
        const bool at_break = k < allowed.size() && allowed[k] == c.end;
        c.break_after = c.kind == ClusterKind::Tab || c.kind == ClusterKind::Object || at_break;
    }
}

}
