/*
 * Finds where UTF-8 text may be split: between user-perceived characters, between Myanmar
 * syllables, and where a backspace should stop. ICU proposes the character boundaries, and a
 * second test drops those that would cut a stacked consonant or dependent sign from its base in
 * some Southeast Asian scripts. Offsets in and out are byte offsets. The ICU-based functions share
 * one iterator per thread and point it at their text for the length of a call; texts too long for
 * ICU are split by code point.
 */
#include "doc/text/segmentation.h"

#include "base/assert.h"
#include "base/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace calvera::doc {

namespace utf8 = base::utf8;

namespace {

// Opening a break iterator loads and compiles its rules, which costs far more than one walk, so
// each thread keeps one and points it at new text per call.
icu::BreakIterator& thread_cluster_iterator()
{
    // The initialiser runs once per thread, on first use. The root locale keeps the results
    // independent of the user's language.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        CALVERA_ASSERT(U_SUCCESS(status) && made);
        return made;
    }();
    return *iterator;
}

// The thread's iterator over UTF-8 text, so its indexes are byte offsets with no UTF-16 copy.
class ClusterWalk {
public:
    // The text is not copied, so its bytes must outlive the walk. Only one walk may be in use per
    // thread at a time, because a second would point the shared iterator at its own text.
    explicit ClusterWalk(std::string_view text) : m_iterator(thread_cluster_iterator())
    {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&m_text, text.data(), static_cast<std::int64_t>(text.size()), &status);
        CALVERA_ASSERT(U_SUCCESS(status));
        m_iterator.setText(&m_text, status);
        CALVERA_ASSERT(U_SUCCESS(status));
    }
    ~ClusterWalk() { utext_close(&m_text); }
    // A copy would close the same UText twice.
    ClusterWalk(const ClusterWalk&) = delete;
    ClusterWalk& operator=(const ClusterWalk&) = delete;

    icu::BreakIterator* operator->() { return &m_iterator; }

private:
    UText m_text = UTEXT_INITIALIZER;
    icu::BreakIterator& m_iterator;
};

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Myanmar virama, Khmer coeng, Tai Tham sakot: the next consonant is written below this one.
bool is_stacking_sign(char32_t c) { return c == 0x1039 || c == 0x17D2 || c == 0x1A60; }

bool is_dependent_mark(char32_t c)
{
    // These signs are looked for after an offset, the stacking signs before it.
    return in(c, 0x102B, 0x103E) || in(c, 0x1056, 0x1059) || in(c, 0x105E, 0x1060) || in(c, 0x1062, 0x1064) ||
           in(c, 0x1067, 0x106D) || in(c, 0x1071, 0x1074) || in(c, 0x1082, 0x108D) || c == 0x108F ||
           in(c, 0x109A, 0x109D) || in(c, 0x17B4, 0x17D1) || c == 0x17D3 || c == 0x17DD ||
           in(c, 0x1A55, 0x1A5E) || in(c, 0x1A61, 0x1A7C) || c == 0x1A7F || c == 0xA9E5 ||
           in(c, 0xAA7B, 0xAA7D);
}

bool is_myanmar(char32_t c) { return in(c, 0x1000, 0x109F) || in(c, 0xA9E0, 0xA9FF) || in(c, 0xAA60, 0xAA7F); }

bool is_myanmar_starter(char32_t c)
{
    return in(c, 0x1000, 0x102A) || c == 0x103F || in(c, 0x1050, 0x1055) || in(c, 0x105A, 0x105D) ||
           c == 0x1061 || in(c, 0x1065, 0x1066) || in(c, 0x106E, 0x1070) || in(c, 0x1075, 0x1081) ||
           c == 0x108E;
}

bool is_myanmar_medial(char32_t c) { return c == 0x103B || c == 0x103E; }

// U+1038 (visarga) is a tone mark, not a killer: the syllable before it stays open.
bool is_myanmar_killer(char32_t c) { return c == 0x1037 || c == 0x1039 || c == 0x103A; }

// Backward deletion removes one code point at a time in these blocks.
bool deletes_by_code_point(char32_t c)
{
    return in(c, 0x0900, 0x0DFF) || in(c, 0x0E00, 0x0FFF) || in(c, 0x1000, 0x109F) || in(c, 0x1780, 0x17FF) ||
           in(c, 0x1A20, 0x1AAF) || in(c, 0x1B00, 0x1B7F) || in(c, 0xA980, 0xA9FF) || in(c, 0xAA60, 0xAA7F);
}

char32_t char_before(std::string_view text, std::size_t offset)
{
    // The offset must be above 0, or there is no character to read.
    return utf8::decode(text, utf8::prev_boundary(text, offset)).scalar;
}

// The checks after the standard ones, for an offset strictly inside the text.
bool joins_across(std::string_view text, std::size_t offset)
{
    // Take U+1000, U+1039, U+1001, three bytes each. Offset 3 is refused because U+1039 is a
    // dependent mark, and offset 6 because U+1039 stands before it, so all nine bytes form one
    // cluster.
    return is_stacking_sign(char_before(text, offset)) || is_dependent_mark(utf8::decode(text, offset).scalar);
}

bool accepts(ClusterWalk& walk, std::string_view text, std::size_t offset)
{
    if (offset == 0 || offset >= text.size())
        return true;
    // This must precede the tests below, which expect an offset at the start of a character.
    if (!utf8::is_char_boundary(text, offset))
        return false;
    // The call moves the iterator, so the loops below pass their position explicitly instead of
    // stepping on. The cast holds because callers have already turned away texts beyond ICU's
    // range.
    if (!walk->isBoundary(static_cast<std::int32_t>(offset)))
        return false;
    return !joins_across(text, offset);
}

std::size_t start_of_char(std::string_view text, std::size_t offset)
{
    // Offsets past the end are clamped, and one inside a character falls back to its first byte.
    return utf8::floor_boundary(text, std::min(offset, text.size()));
}

// ICU indexes text with 32-bit offsets. A text beyond that (no real paragraph) is segmented by
// code points rather than handed to it with offsets that would wrap.
bool beyond_icu(std::string_view text) { return text.size() > static_cast<std::size_t>(INT32_MAX); }

}

std::vector<std::size_t> grapheme_boundaries(std::string_view text)
{
    // Holds the start of each cluster: 0 comes first, and the end of the text is not listed.
    std::vector<std::size_t> starts;
    if (text.empty())
        return starts;
    if (beyond_icu(text)) {
        for (std::size_t i = 0; i < text.size(); i = utf8::next_boundary(text, i))
            starts.push_back(i);
        return starts;
    }
    ClusterWalk walk(text);
    starts.push_back(0);
    for (std::int32_t b = walk->next(); b != icu::BreakIterator::DONE; b = walk->next()) {
        const auto offset = static_cast<std::size_t>(b);
        if (offset >= text.size())
            break;
        // ICU has just reported this offset as a boundary, so only the extra joins remain to be
        // tested.
        if (!joins_across(text, offset))
            starts.push_back(offset);
    }
    return starts;
}

bool is_grapheme_boundary(std::string_view text, std::size_t offset)
{
    if (offset == 0 || offset >= text.size())
        return true;
    if (beyond_icu(text))
        return utf8::is_char_boundary(text, offset);
    ClusterWalk walk(text);
    return accepts(walk, text, offset);
}

std::vector<std::size_t> myanmar_syllable_breaks(std::string_view text)
{
    std::vector<std::size_t> breaks;
    struct Char {
        std::size_t offset;
        char32_t c;
    };
    // Decoding up front lets the loop look up to three characters ahead by index.
    std::vector<Char> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        chars.push_back({i, d.scalar});
        i += d.length;
    }
    // Written as i + 1 so that an empty list does not wrap below zero.
    for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
        const char32_t a = chars[i].c;
        const char32_t b = chars[i + 1].c;
        if (!is_myanmar(a) || !is_myanmar_starter(b) || is_stacking_sign(a))
            continue;
        // A starter followed by a killer, with at most one medial between, closes the current
        // syllable instead of opening a new one. In U+1019 U+103C U+1014 U+103A U+1019 U+102C, the
        // U+1014 is killed by U+103A, so the only break is at byte 12, before the second U+1019.
        std::size_t after = i + 2;
        if (after < chars.size() && is_myanmar_medial(chars[after].c))
            ++after;
        if (after < chars.size() && is_myanmar_killer(chars[after].c))
            continue;
        breaks.push_back(chars[i + 1].offset);
    }
    return breaks;
}

std::size_t next_cluster_boundary(std::string_view text, std::size_t offset)
{
    std::size_t position = start_of_char(text, offset);
    if (position >= text.size())
        return text.size();
    if (beyond_icu(text))
        return utf8::next_boundary(text, position);
    ClusterWalk walk(text);
    for (;;) {
        // The boundary found lies strictly after the position, so a refused one still moves the
        // search forward and the loop ends.
        const std::int32_t b = walk->following(static_cast<std::int32_t>(position));
        if (b == icu::BreakIterator::DONE || static_cast<std::size_t>(b) >= text.size())
            return text.size();
        position = static_cast<std::size_t>(b);
        if (accepts(walk, text, position))
            return position;
    }
}

std::size_t prev_cluster_boundary(std::string_view text, std::size_t offset)
{
    std::size_t position = start_of_char(text, offset);
    if (position == 0)
        return 0;
    if (beyond_icu(text))
        return utf8::prev_boundary(text, position);
    ClusterWalk walk(text);
    for (;;) {
        // Mirrors next_cluster_boundary: each step lands strictly earlier, down to 0.
        const std::int32_t b = walk->preceding(static_cast<std::int32_t>(position));
        if (b == icu::BreakIterator::DONE || b <= 0)
            return 0;
        position = static_cast<std::size_t>(b);
        if (accepts(walk, text, position))
            return position;
    }
}

std::size_t backspace_boundary(std::string_view text, std::size_t offset)
{
    const std::size_t position = start_of_char(text, offset);
    if (position == 0)
        return 0;
    const std::size_t before = utf8::prev_boundary(text, position);
    // The character just before the caret decides, not the base of its cluster. After Thai U+0E01
    // U+0E34 a backspace at 6 stops at 3 and removes the vowel alone; after e with U+0301 it goes
    // back to 0 and removes both.
    if (deletes_by_code_point(utf8::decode(text, before).scalar))
        return before;
    return prev_cluster_boundary(text, position);
}

}
