#pragma once

// The small readers of attribute values and inline CSS that the HTML reader maps onto the flow
// model: lengths and font sizes in points, declared borders, integers, and the split of a "style"
// attribute into declarations.

#include "formats/html/html_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::html {

// Declarations read from one "style" attribute; the rest is ignored.
inline constexpr std::size_t kMaxCssDeclarations = 64;

struct CssDeclaration {
    std::string property;  // trimmed, lower case
    std::string value;     // trimmed, without trailing "!important"
};

// The five white-space bytes of HTML: tab, line feed, form feed, carriage return, space.
[[nodiscard]] bool is_html_space(char c);
[[nodiscard]] std::string_view trim_html_space(std::string_view text);

// At most kMaxCssDeclarations; declarations without ":" are skipped.
[[nodiscard]] std::vector<CssDeclaration> parse_css_declarations(std::string_view style);

// A CSS length or font size in points: pt, px, em/rem (12 pt), in, cm, mm, % (0.12 pt), the
// size keywords, or a bare number of pixels. None when unreadable or not finite.
[[nodiscard]] std::optional<float> parse_css_length_pt(std::string_view value);

// Whether the attributes declare a visible border; the "border" attribute counts only with
// `count_border_attribute`.
[[nodiscard]] bool declares_border(const std::vector<HtmlAttr>& attrs, bool count_border_attribute);

// The trimmed text as a signed 32-bit decimal with one optional sign.
[[nodiscard]] std::optional<std::int32_t> parse_int_trimmed(std::string_view text);
// The trimmed text as an unsigned decimal with one optional "+"; saturates instead of overflowing.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned_trimmed(std::string_view text);
// A whole decimal floating-point text, finite; one leading "+" allowed.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view text);

}
