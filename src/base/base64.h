#pragma once

// The one Base64 codec (RFC 4648, standard alphabet "+" and "/"). Decoding is strict: no white
// space, no characters outside the alphabet, and the bits a final group does not use are zero, so
// every byte sequence has exactly one accepted text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::base {

enum class Base64Padding : std::uint8_t {
    Required,  // the text is a whole number of four-character groups, "=" filling the last
    Optional,  // the canonical padded form, or the same text with its "=" left off
};

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text,
                                                                     Base64Padding padding = Base64Padding::Required);
// As data URLs and pasted text carry it: white space skipped, both alphabets (+/ and -_), and the
// text ending at the first "=". None when another character stands in it.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode_lenient(std::string_view text);

}
