#include "doc/inline_object.h"

#include "base/utf8.h"

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;

// Labels are looked at up to this many characters before trimming, so a text of many leading
// blanks cannot make the cleaning walk an unbounded input.
constexpr std::size_t kLabelScanChars = 1020;
constexpr std::size_t kLabelMaxChars = 255;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string_view trim_end(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t start = utf8::prev_boundary(text, text.size());
        if (!base::is_unicode_whitespace(utf8::decode(text, start).scalar))
            break;
        text = text.substr(0, start);
    }
    return text;
}

}

std::string label_prefix_chars(std::string_view text, std::size_t count)
{
    std::string out;
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        // Invalid bytes become U+FFFD, so the label is valid UTF-8 whatever the file held.
        const auto decoded = utf8::decode(text, offset);
        offset += decoded.length;
        if (is_control(decoded.scalar))
            out.push_back(' ');
        else
            utf8::append(out, decoded.scalar);
    }
    return out;
}

std::string sanitize_label_text(std::string_view text)
{
    const std::string prefix = label_prefix_chars(text, kLabelScanChars);
    const std::string_view trimmed = base::trim_whitespace(prefix);
    return std::string(trim_end(utf8::take_chars(trimmed, kLabelMaxChars)));
}

}
