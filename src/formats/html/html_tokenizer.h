#pragma once

// HTML text cut into start tags, end tags and text runs in one forward pass. Nothing here knows
// nesting, implied closes or raw-text elements: the tree walk decides those. Comments,
// declarations and processing instructions come out as empty text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::formats::html {

// Attributes kept per tag; later ones are read and dropped.
inline constexpr std::size_t kMaxHtmlAttributes = 64;

struct HtmlAttr {
    std::string name;   // ASCII letters lower-cased, never empty
    std::string value;  // references decoded, otherwise as written

    friend bool operator==(const HtmlAttr&, const HtmlAttr&) = default;
};

struct StartTag {
    std::string name;  // lower case; ASCII letters, digits, ":" and "-"
    std::vector<HtmlAttr> attrs;
    bool self_closing = false;

    friend bool operator==(const StartTag&, const StartTag&) = default;
};

struct EndTag {
    std::string name;

    friend bool operator==(const EndTag&, const EndTag&) = default;
};

struct Text {
    std::string text;  // references decoded; empty for comments and declarations

    friend bool operator==(const Text&, const Text&) = default;
};

using HtmlToken = std::variant<StartTag, EndTag, Text>;

struct HtmlLexer {
    std::string_view text;
    std::size_t position = 0;
};

[[nodiscard]] std::optional<HtmlToken> next_html_token(HtmlLexer& lexer);

// Moves just past the first match of `needle` at or after the position, ASCII letters compared
// without case; to the end when there is none or the needle is empty.
void skip_past_ci(HtmlLexer& lexer, std::string_view needle);

// The first value of the attribute named exactly `name`.
[[nodiscard]] std::optional<std::string_view> attr_value(const std::vector<HtmlAttr>& attrs, std::string_view name);

}
