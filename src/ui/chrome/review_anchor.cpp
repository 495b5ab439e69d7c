/*
 * Finds a review finding's words again after the document has been edited. `relocate_anchor` first
 * tests the stored byte range, then searches all paragraphs with `find_occurrence`, strictly and,
 * if the stored words are gone, loosely. Both paths accept only whole words on character
 * boundaries and compare the surroundings through `anchor_context`, so an anchor's stored context
 * has to be cut by the same rule. Nothing is kept between calls; the paragraphs are read through
 * the caller's function each time.
 */
#include "ui/chrome/review_anchor.h"

#include "base/utf8.h"

#include <unicode/uchar.h>


namespace calvera::ui {

namespace {

namespace utf8 = base::utf8;

// The end of the text is a valid offset and is accepted before `is_char_boundary` is asked;
// anything beyond it is refused.
bool on_boundary(std::string_view text, std::size_t offset)
{
    return offset == text.size() || (offset < text.size() && utf8::is_char_boundary(text, offset));
}

bool is_word_char(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        return true;
    // The marks that sit on Arabic letters are part of their word, so a word followed by a harakah
    // is not yet at its end.
    if (c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED))
        return true;
    // Below U+00AA the ASCII letters and digits tested above are the only word characters, so ICU
    // need not be asked. Underscore and apostrophe therefore end a word.
    if (c < 0x00AA)
        return false;
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC))
        return true;
    const auto type = static_cast<UCharCategory>(u_charType(u));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

struct Found {
    AnchorPlace place;
    std::size_t paragraph_distance = 0;
    std::size_t start_distance = 0;
};

// Compares before subtracting, since the difference of two unsigned values would wrap when b is
// larger.
std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// Strict wants the context on both sides to match, Loose is content with one side.
enum class Search { Strict, Loose };

std::optional<AnchorPlace> find_occurrence(const ReviewAnchor& anchor, std::size_t count, const ParagraphText& text_of,
                                           Search search)
{
    std::optional<Found> best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::string> text = text_of(i);
        if (!text)
            continue;
        // Steps on by the whole length of the words, so hits do not overlap. Empty words would
        // never advance, which is why `relocate_anchor` turns them away first.
        for (std::size_t at = text->find(anchor.text); at != std::string::npos;
             at = text->find(anchor.text, at + anchor.text.size())) {
            const std::size_t end = at + anchor.text.size();
            if (!on_boundary(*text, at) || !on_boundary(*text, end) || !is_word_bounded(*text, at, end))
                continue;
            const AnchorContext context = anchor_context(*text, at, end);
            const bool before = context.before == anchor.before, after = context.after == anchor.after;
            // In a loose search an empty side proves nothing, since it matches at the edge of any
            // paragraph, so the matching side must hold some text. In a strict search empty sides
            // do count: they say the words fill the paragraph up to that edge.
            const bool accepted = search == Search::Strict
                                      ? before && after
                                      : (before && !anchor.before.empty()) || (after && !anchor.after.empty());
            if (!accepted)
                continue;
            const Found found{AnchorPlace{i, at, end}, distance(i, anchor.paragraph), distance(at, anchor.start)};
            // The nearest paragraph, then the nearest start; the first found wins a tie.
            if (!best || found.paragraph_distance < best->paragraph_distance ||
                (found.paragraph_distance == best->paragraph_distance && found.start_distance < best->start_distance))
                best = found;
        }
    }
    return best ? std::optional(best->place) : std::nullopt;
}

}

AnchorContext anchor_context(std::string_view paragraph, std::size_t start, std::size_t end)
{
    if (end < start || end > paragraph.size() || !on_boundary(paragraph, start) || !on_boundary(paragraph, end))
        return {};
    std::size_t from = start;
    // Counts characters, not bytes, and stops at the paragraph's edge: ten Arabic letters take 20
    // bytes in UTF-8.
    for (std::size_t n = 0; n < kAnchorContextChars && from > 0; ++n)
        from = utf8::prev_boundary(paragraph, from);
    std::size_t to = end;
    for (std::size_t n = 0; n < kAnchorContextChars && to < paragraph.size(); ++n)
        to = utf8::next_boundary(paragraph, to);
    return AnchorContext{std::string(paragraph.substr(from, start - from)), std::string(paragraph.substr(end, to - end))};
}

bool is_word_bounded(std::string_view text, std::size_t start, std::size_t end)
{
    // The edges of the text count as word boundaries, so the character before is decoded only when
    // there is one.
    if (start > 0 && is_word_char(utf8::decode(text, utf8::prev_boundary(text, start)).scalar))
        return false;
    return end >= text.size() || !is_word_char(utf8::decode(text, end).scalar);
}

std::optional<AnchorPlace> relocate_anchor(const ReviewAnchor& anchor, std::size_t paragraph_count,
                                           const ParagraphText& paragraph_text)
{
    if (anchor.text.empty())
        return std::nullopt;
    const AnchorPlace stored{anchor.paragraph, anchor.start, anchor.end};
    // A paragraph index past the present count is not read; the anchor then goes straight to the
    // search.
    const std::optional<std::string> current =
        anchor.paragraph < paragraph_count ? paragraph_text(anchor.paragraph) : std::nullopt;
    // An anchor whose range no longer holds its words, or splits a character, is found by search.
    if (current && anchor.start <= anchor.end && anchor.end <= current->size() && on_boundary(*current, anchor.start) &&
        on_boundary(*current, anchor.end) && anchor.end - anchor.start == anchor.text.size() &&
        std::string_view(*current).substr(anchor.start, anchor.end - anchor.start) == anchor.text &&
        is_word_bounded(*current, anchor.start, anchor.end)) {
        const AnchorContext context = anchor_context(*current, anchor.start, anchor.end);
        if (context.before == anchor.before && context.after == anchor.after)
            return stored;
        // Only a place that matches both sides better beats the words still standing where they were.
        if (std::optional<AnchorPlace> moved = find_occurrence(anchor, paragraph_count, paragraph_text, Search::Strict))
            return moved;
        // The words still stand in their old range with changed surroundings and no strict match
        // elsewhere. A loose match is not tried, as it could lead away from a place that still
        // holds the words.
        return stored;
    }
    // Take "teh" at bytes 4 to 7 of "fix teh word". With "Please " put in front, the old range
    // holds "se ". The strict search fails, because the ten characters before are now "lease fix "
    // instead of "fix ", but the loose one accepts " word" after it and gives 11 to 14.
    if (std::optional<AnchorPlace> strict = find_occurrence(anchor, paragraph_count, paragraph_text, Search::Strict))
        return strict;
    return find_occurrence(anchor, paragraph_count, paragraph_text, Search::Loose);
}

}
