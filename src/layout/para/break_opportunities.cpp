#include "layout/para/break_opportunities.h"

#include "base/utf8.h"
#include "doc/segmentation.h"
#include "layout/para/char_ranges.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>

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

char32_t char_at(std::string_view text, std::size_t pos) { return utf8::decode(text, pos).scalar; }
char32_t char_before(std::string_view text, std::size_t pos) { return char_at(text, utf8::prev_boundary(text, pos)); }

struct UTextClose {
    void operator()(UText* t) const { utext_close(t); }
};
struct BreakClose {
    void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

// Every UAX #14 opportunity in text order, the end of the text included. ICU reads the UTF-8
// directly, so its positions are byte offsets.
std::vector<std::size_t> uax14_opportunities(std::string_view text)
{
    std::vector<std::size_t> out;
    if (text.empty())
        return out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextClose> ut{
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status)};
    if (U_FAILURE(status))
        return out;
    std::unique_ptr<UBreakIterator, BreakClose> it{ubrk_open(UBRK_LINE, "", nullptr, 0, &status)};
    if (U_FAILURE(status))
        return out;
    ubrk_setUText(it.get(), ut.get(), &status);
    if (U_FAILURE(status))
        return out;
    for (int32_t p = ubrk_next(it.get()); p != UBRK_DONE; p = ubrk_next(it.get()))
        out.push_back(static_cast<std::size_t>(p));
    return out;
}

bool has_myanmar(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8::decode(text, i);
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

std::vector<std::size_t> break_opportunities(std::string_view text, bool kinsoku, bool word_wrap)
{
    std::vector<std::size_t> breaks;
    for (std::size_t p : uax14_opportunities(text)) {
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

    if (kinsoku) {
        std::erase_if(breaks, [&](std::size_t p) { return !kinsoku_allows(text, p); });
    } else {
        char32_t prev = 0;
        bool have_prev = false;
        for (std::size_t i = 0; i < text.size();) {
            auto d = utf8::decode(text, i);
            if (have_prev && is_cjk(prev) && is_cjk(d.scalar))
                breaks.push_back(i);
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
            if (word && prev_word)
                breaks.push_back(start);
            prev_word = word;
        }
    }
    sort_unique(breaks);
    return breaks;
}

std::vector<TextRange> arabic_keep_ranges(std::string_view text)
{
    std::vector<TextRange> ranges;
    std::size_t segment_start = 0;
    for (std::size_t p : uax14_opportunities(text)) {
        for (std::size_t i = segment_start; i < p;) {
            auto d = utf8::decode(text, i);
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

void mark_break_clusters(std::vector<Cluster>& clusters, const std::vector<std::size_t>& breaks,
                         const std::vector<TextRange>& keep_ranges)
{
    std::unordered_set<std::size_t> allowed;
    allowed.reserve(breaks.size());
    for (std::size_t p : breaks) {
        if (!strictly_inside(keep_ranges, p))
            allowed.insert(p);
    }
    for (Cluster& c : clusters)
        c.break_after = c.kind == ClusterKind::Tab || c.kind == ClusterKind::Object || allowed.contains(c.end);
}

}
