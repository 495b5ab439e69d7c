// The sentence a reading is previewed in: the word's sentence, cut to a window of 400 characters
// around the word when it is longer, and the reading spliced into it.

#include "base/utf8.h"
#include "ui/panes/diacritics_review.h"

#include <algorithm>

namespace calvera::ui {

namespace {

namespace utf8 = base::utf8;

// Counted in characters, not bytes, and covering the word itself: the excerpt takes the word's
// length off first and shares the rest between its two sides.
constexpr std::size_t kBudget = 400;

// A line break ends the sentence and stays outside it, on both sides of the word. The range 0x0A
// to 0x0D takes in line feed, vertical tab, form feed and carriage return.
bool is_line_break(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_terminator(char32_t c) { return c == '!' || c == '.' || c == '?' || c == 0x061B || c == 0x061F; }

bool space_at(std::string_view text, std::size_t at) { return at < text.size() && base::is_unicode_whitespace(utf8::decode(text, at).scalar); }

std::size_t back_to_boundary(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    while (at > 0 && !utf8::is_char_boundary(text, at))
        --at;
    return at;
}

std::size_t forward_to_boundary(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    while (at < text.size() && !utf8::is_char_boundary(text, at))
        ++at;
    return at;
}

// Takes the two offsets in either order and widens outward, so a caller's offset inside a
// multi-byte character cannot split it. Offsets past the end are held to the text's size.
TextSpan word_bounds(std::string_view text, std::size_t a, std::size_t b)
{
    return {back_to_boundary(text, std::min(a, b)), forward_to_boundary(text, std::max(a, b))};
}

// Needs from <= to, because the difference is unsigned and would wrap to a huge length.
std::size_t chars(std::string_view text, std::size_t from, std::size_t to) { return utf8::scalar_count(text.substr(from, to - from)); }

// The offset `n` characters after `from`, or before it for a negative count; held to the text.
std::size_t step_chars(std::string_view text, std::size_t from, std::size_t n, bool forward)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (forward ? from >= text.size() : from == 0)
            break;
        from = forward ? utf8::next_boundary(text, from) : utf8::prev_boundary(text, from);
    }
    return from;
}

}

// Whitespace goes only from the parts outside the limits. Callers pass the word's own bounds, so
// the word is not trimmed even if it has whitespace at its edges.
TextSpan trim_excerpt(std::string_view text, TextSpan range, std::size_t start_limit, std::size_t end_limit)
{
    while (range.start < start_limit && range.start < range.end && space_at(text, range.start))
        range.start = utf8::next_boundary(text, range.start);
    while (range.end > end_limit && range.end > range.start && space_at(text, utf8::prev_boundary(text, range.end)))
        range.end = utf8::prev_boundary(text, range.end);
    return range;
}

TextSpan tashkeel_preview_excerpt(std::string_view text, std::size_t a, std::size_t b)
{
    const TextSpan word = word_bounds(text, a, b);
    std::size_t start = word.start;
    // Stops just after the previous sentence's terminator, so that mark stays out of the excerpt.
    while (start > 0) {
        const std::size_t before = utf8::prev_boundary(text, start);
        const char32_t c = utf8::decode(text, before).scalar;
        if (is_line_break(c) || is_terminator(c))
            break;
        start = before;
    }
    std::size_t end = word.end;
    while (end < text.size()) {
        const char32_t c = utf8::decode(text, end).scalar;
        if (is_line_break(c))
            break;
        if (is_terminator(c)) {
            // A run such as "?!" or "..." belongs to the sentence as a whole, so the end moves
            // past each mark in it.
            while (end < text.size() && is_terminator(utf8::decode(text, end).scalar))
                end = utf8::next_boundary(text, end);
            break;
        }
        end = utf8::next_boundary(text, end);
    }
    const TextSpan sentence = trim_excerpt(text, {start, end}, word.start, word.end);
    if (chars(text, sentence.start, sentence.end) <= kBudget)
        return sentence;
    const std::size_t word_chars = chars(text, word.start, word.end);
    // A word that fills the window leaves no room for context and is returned whole, even when it
    // is longer than the budget.
    if (word_chars >= kBudget)
        return word;
    const std::size_t budget = kBudget - word_chars;
    const std::size_t before_chars = chars(text, sentence.start, word.start);
    const std::size_t after_chars = chars(text, word.end, sentence.end);
    // A short side passes its unused share to the other. With a word of 10 the budget is 390: 50
    // characters before and 500 after keep 50 and 340, while 300 on both sides keep 195 each.
    const std::size_t keep_after = std::min(after_chars, budget - std::min(before_chars, budget / 2));
    TextSpan window{sentence.start, step_chars(text, word.end, keep_after, true)};
    bool moved = false;
    if (before_chars > budget - keep_after) {
        window.start = step_chars(text, word.start, budget - keep_after, false);
        moved = true;
    }
    // The cut fell inside a word, so the start moves forward past the next whitespace, or up to
    // the reviewed word if there is none.
    if (moved && window.start > 0 && !space_at(text, utf8::prev_boundary(text, window.start))) {
        std::size_t at = window.start;
        while (at < word.start && !space_at(text, at))
            at = utf8::next_boundary(text, at);
        window.start = at < word.start ? utf8::next_boundary(text, at) : word.start;
    }
    // The same at the far end: it moves back until whitespace precedes it, and no further than the
    // word's end.
    if (window.end < sentence.end && !space_at(text, window.end)) {
        std::size_t at = window.end;
        while (at > word.end && !space_at(text, utf8::prev_boundary(text, at)))
            at = utf8::prev_boundary(text, at);
        window.end = std::max(at, word.end);
    }
    return trim_excerpt(text, window, word.start, word.end);
}

// The offsets refer to the whole text passed in, not to an excerpt of it, and the form may differ
// in length from what it replaces.
std::string splice_form(std::string_view text, std::size_t a, std::size_t b, std::string_view form)
{
    const TextSpan word = word_bounds(text, a, b);
    std::string out(text.substr(0, word.start));
    out += form;
    out += text.substr(word.end);
    return out;
}

}
