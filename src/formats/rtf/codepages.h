#pragma once

// The Windows, DOS and Mac code pages that RTF names with "\ansicpg", "\cpg" and "\fcharset". The
// tables come from ICU's converters, built once per code page on first use.

#include <cstdint>
#include <optional>

namespace calvera::formats::rtf {

// 437, 737, 850, 852, 857, 866, 874, 1250 to 1258 and 10000, and the double-byte 932, 936, 949, 950.
[[nodiscard]] bool is_supported_codepage(std::uint32_t codepage);

// Bytes below 0x80 are ASCII; an upper-half byte of a single-byte code page is its character, with
// U+FFFD for a position the code page leaves unassigned. Code pages without a table of their own
// (1252, unknown ones, and the lead bytes of double-byte ones) decode as Windows-1252.
[[nodiscard]] char32_t decode_codepage_byte(std::uint32_t codepage, std::uint8_t byte);

[[nodiscard]] bool is_double_byte_codepage(std::uint32_t codepage);
// Whether the byte begins a two-byte character in that code page.
[[nodiscard]] bool is_lead_byte(std::uint32_t codepage, std::uint8_t byte);
// The character of a lead and a trail byte; U+FFFD for a pair the code page does not map.
[[nodiscard]] char32_t decode_double_byte(std::uint32_t codepage, std::uint8_t lead, std::uint8_t trail);

// The code page "\fcharset" names, none for character sets without one.
[[nodiscard]] std::optional<std::uint16_t> fcharset_codepage(std::int32_t charset);

}
