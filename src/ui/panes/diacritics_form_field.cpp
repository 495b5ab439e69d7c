// The own-form field's clusters: a letter and the marks written after it move and go together.

#include "base/utf8.h"
#include "layout/para/bidi_levels.h"
#include "ui/panes/diacritics_review.h"

#include <algorithm>
#include <numeric>

namespace calvera::ui {

namespace {

// The marks that sit on a letter: harakat, tanwin, shadda, sukun and the other combining marks of
// the Arabic block, the superscript alef and the Quranic marks.
bool is_combining_mark(char32_t c)
{
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_stop(std::string_view text, std::size_t at)
{
    if (at == 0 || at >= text.size())
        return true;
    return base::utf8::is_char_boundary(text, at) && !is_combining_mark(base::utf8::decode(text, at).scalar);
}

std::size_t stop_at_or_after(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    while (!is_stop(text, at))
        ++at;
    return at;
}

// A longer text is no word the field is made for.
constexpr std::size_t kMaxBidiWordChars = 56;

bool right_to_left_char(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool arabic_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// Characters that would make the field's one line something else: controls, and the marks and
// embeddings that change direction by themselves.
bool refused_char(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x200E || c == 0x200F || c == 0x061C;
}

struct Char {
    std::size_t at = 0;
    std::size_t length = 0;
    char32_t scalar = 0;
};

std::vector<Char> chars_of(std::string_view text)
{
    std::vector<Char> out;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        out.push_back({at, d.length, d.scalar});
        at += d.length;
    }
    return out;
}

std::size_t stop_before(std::string_view text, std::size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (!is_stop(text, at))
        --at;
    return at;
}

}

FormFieldText settle_form_field(std::string_view before, std::size_t caret_before, FormFieldText after, FormFieldKey key)
{
    caret_before = stop_at_or_after(before, caret_before);
    after.caret = std::min(after.caret, after.text.size());
    // The toolkit took one character next to the caret: the whole cluster goes instead.
    if (key == FormFieldKey::Backspace && caret_before > 0 && after.text.size() < before.size() &&
        after.caret < caret_before && after.text.substr(after.caret) == before.substr(caret_before) &&
        after.text.substr(0, after.caret) == before.substr(0, after.caret)) {
        const std::size_t start = stop_before(before, caret_before);
        return {std::string(before.substr(0, start)) + std::string(before.substr(caret_before)), start};
    }
    if (key == FormFieldKey::Delete && caret_before < before.size() && after.text.size() < before.size() &&
        after.caret == caret_before && after.text.substr(0, caret_before) == before.substr(0, caret_before)) {
        const std::size_t end = stop_at_or_after(before, caret_before + 1);
        return {std::string(before.substr(0, caret_before)) + std::string(before.substr(end)), caret_before};
    }
    after.caret = stop_at_or_after(after.text, after.caret);
    return after;
}

std::optional<BidiWord> bidi_word_order(std::string_view word)
{
    const std::vector<Char> chars = chars_of(word);
    if (chars.size() > kMaxBidiWordChars || chars.empty())
        return std::nullopt;
    if (std::none_of(chars.begin(), chars.end(), [](const Char& c) { return right_to_left_char(c.scalar); }))
        return std::nullopt;
    if (std::any_of(chars.begin(), chars.end(), [](const Char& c) { return refused_char(c.scalar); }))
        return std::nullopt;
    // UAX #9 at paragraph level 1; the levels come one per byte, the first byte speaks for its character.
    std::vector<std::uint8_t> byte_levels;
    layout::bidi_levels_into(word, true, byte_levels);
    if (byte_levels.size() != word.size())
        return std::nullopt;
    std::vector<std::uint8_t> levels;
    for (const Char& c : chars)
        levels.push_back(byte_levels[c.at]);
    // Rule L2: from the highest level down to the lowest odd one, every run at that level or above
    // is reversed.
    std::vector<std::size_t> order(chars.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
    std::uint8_t lowest_odd = 255;
    for (const std::uint8_t l : levels)
        if (l % 2 == 1)
            lowest_odd = std::min(lowest_odd, l);
    for (int level = highest; level >= lowest_odd && lowest_odd != 255; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= level)
                ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    BidiWord out;
    out.visual_order = order;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        out.right_to_left.push_back(levels[i] % 2 == 1);
        out.mark.push_back(arabic_mark(chars[i].scalar));
    }
    // Each stretch of right-to-left letters and marks goes back to its logical order, for a text
    // layer that shapes it as one run.
    std::vector<std::size_t> pending;
    const auto flush = [&] {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            out.display.append(word.substr(chars[*it].at, chars[*it].length));
        pending.clear();
    };
    for (const std::size_t index : order) {
        if (right_to_left_char(chars[index].scalar) || out.mark[index]) {
            pending.push_back(index);
            continue;
        }
        flush();
        out.display.append(word.substr(chars[index].at, chars[index].length));
    }
    flush();
    return out;
}

std::optional<std::vector<CharSpan>> bidi_word_spans(const BidiWord& order, std::string_view word, TextWidth width,
                                                     const void* context)
{
    const std::vector<Char> chars = chars_of(word);
    if (chars.size() != order.visual_order.size() || order.right_to_left.size() != chars.size())
        return std::nullopt;
    const auto text_of = [&](std::size_t i) { return word.substr(chars[i].at, chars[i].length); };
    const auto stretchy = [&](std::size_t i) { return right_to_left_char(chars[i].scalar) || order.mark[i]; };
    std::vector<CharSpan> spans(chars.size());
    float x = 0;
    for (std::size_t v = 0; v < order.visual_order.size();) {
        const std::size_t index = order.visual_order[v];
        if (index >= chars.size())
            return std::nullopt;
        if (!stretchy(index)) {
            const float w = width(text_of(index), false, context);
            spans[index] = {x, x + w};
            x += w;
            ++v;
            continue;
        }
        std::vector<std::size_t> stretch;
        while (v < order.visual_order.size() && order.visual_order[v] < chars.size() && stretchy(order.visual_order[v]))
            stretch.push_back(order.visual_order[v++]);
        std::sort(stretch.begin(), stretch.end());
        std::string together;
        for (const std::size_t i : stretch)
            together.append(text_of(i));
        const float whole = width(together, true, context);
        std::vector<float> own;
        float sum = 0;
        for (const std::size_t i : stretch) {
            own.push_back(order.mark[i] ? 0 : width(text_of(i), true, context));
            sum += own.back();
        }
        if (!(sum > 0))
            return std::nullopt;
        // The stretch reads from its right edge; shaping makes it narrower or wider than its letters
        // alone, and each letter takes its share of the difference.
        float right = x + whole;
        for (std::size_t k = 0; k < stretch.size(); ++k) {
            const float left = right - own[k] * whole / sum;
            spans[stretch[k]] = {left, right};
            right = left;
        }
        x += whole;
    }
    return spans;
}

float bidi_caret_x(const BidiWord& order, const std::vector<CharSpan>& spans, std::size_t index)
{
    if (spans.empty())
        return 0;
    // After a character: at its trailing edge in its own direction; a right-to-left one trails left.
    if (index > 0) {
        const std::size_t before = std::min(index, spans.size()) - 1;
        return order.right_to_left[before] ? spans[before].left : spans[before].right;
    }
    return order.right_to_left[0] ? spans[0].right : spans[0].left;
}

}
