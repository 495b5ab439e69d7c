#pragma once

// Small text transforms the interface applies before it shows a text. Each is a pure function of
// its input and never fails.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

// Each character of the private-use area U+E000–U+F8FF (icon font glyphs, symbol-font bullets)
// becomes "•", so that a screen reader says something it can pronounce.
[[nodiscard]] std::string icon_glyphs_as_bullets(std::string_view text);

// Each size as a size list shows it: a whole value without a fraction ("12"), any other in the
// shortest decimal form that reads back to the same 32-bit value ("10.5").
[[nodiscard]] std::vector<std::string> format_number_list(std::span<const float> values);

struct PlaceholderToken {
    std::string placeholder;  // as written: "{" + name + "}"
    std::string token;        // the prefix and the placeholder's ordinal
    friend bool operator==(const PlaceholderToken&, const PlaceholderToken&) = default;
};
// One token per name, in the order given, numbered from `start`.
[[nodiscard]] std::vector<PlaceholderToken> placeholder_tokens(std::span<const std::string_view> names,
                                                               std::string_view prefix, std::size_t start);

// The space at which a long ribbon label breaks into two lines: the one whose count of characters
// before it is nearest half the label's characters (rounded down), the earlier on a tie. A byte
// offset into `label`; none for a label without a space. Characters are Unicode scalar values.
[[nodiscard]] std::optional<std::size_t> label_break_space(std::string_view label);

}
