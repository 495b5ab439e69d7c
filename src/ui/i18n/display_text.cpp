/*
 * Prepares short texts for display: icon characters become bullets, sizes become strings,
 * placeholders get numbered tokens, and long labels get a break position. The functions share no
 * state and do not call each other. Those that walk a text step by the length the UTF-8 decoder
 * reports, so offsets stay on character boundaries.
 */
#include "ui/i18n/display_text.h"

#include "base/utf8.h"

#include <charconv>
#include <cmath>

namespace calvera::ui {

namespace utf8 = base::utf8;

std::string icon_glyphs_as_bullets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        // Malformed bytes take the other branch and are copied unchanged.
        if (decoded.valid && decoded.scalar >= 0xE000 && decoded.scalar <= 0xF8FF)
            utf8::append(out, U'\u2022');
        else
            out.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

std::vector<std::string> format_number_list(std::span<const float> values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const float value : values) {
        char buffer[64];
        // A whole value is written as an integer; to_chars would give "1e+10" for large ones.
        const bool whole = std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15f;
        // The bound of 1e15 keeps the cast within the range of long long. 12.0 gives "12", and
        // negative zero gives "0" because the cast drops its sign.
        const auto written = whole ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
                                   : std::to_chars(buffer, buffer + sizeof buffer, value);
        out.emplace_back(buffer, written.ptr);
    }
    return out;
}

std::vector<PlaceholderToken> placeholder_tokens(std::span<const std::string_view> names, std::string_view prefix,
                                                 std::size_t start)
{
    std::vector<PlaceholderToken> out;
    out.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        PlaceholderToken token;
        token.placeholder.append("{").append(names[i]).append("}");
        token.token.append(prefix).append(std::to_string(start + i));
        out.push_back(std::move(token));
    }
    return out;
}

std::optional<std::size_t> label_break_space(std::string_view label)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < label.size(); at += utf8::decode(label, at).length)
        ++characters;
    // "File name here" has 14 characters, so the target is 7. Its spaces have 4 and 9 characters
    // before them, at distances 3 and 2, so the second is chosen.
    const std::size_t target = characters / 2;
    std::optional<std::size_t> best;
    std::size_t best_key = 0;
    std::size_t before = 0;
    for (std::size_t at = 0; at < label.size(); ++before) {
        const auto decoded = utf8::decode(label, at);
        if (decoded.scalar == U' ') {
            // Both counts are unsigned, so the smaller is taken from the larger to avoid wrapping.
            const std::size_t key = before > target ? before - target : target - before;
            // Strictly smaller, so that the earlier of two equally near spaces wins.
            if (!best || key < best_key) {
                best = at;
                best_key = key;
            }
        }
        at += decoded.length;
    }
    return best;
}

}
