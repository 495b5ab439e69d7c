#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Turning the bytes of a text file into UTF-8 text, whatever encoding the file was written in.
namespace calvera::formats {

enum class ByteOrder : std::uint8_t { LittleEndian, BigEndian };

// By byte-order mark (UTF-8, UTF-16 LE/BE), then a UTF-16 pattern of zero bytes, then UTF-8
// validity, else a detected legacy encoding. Never fails: what cannot be decoded becomes U+FFFD.
// A UTF-8 or UTF-16 byte-order mark is removed.
[[nodiscard]] std::string decode_text_bytes(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string decode_text_bytes(std::string_view bytes);
// decode_text_bytes within a bound: none when the bytes, or the UTF-8 text they decode to, hold
// more than `max_bytes`. Bytes over the bound are refused before anything is decoded, so the
// decoding of a file from outside never takes more than a few times the bound.
[[nodiscard]] std::optional<std::string> decode_text_bytes_within(std::span<const std::uint8_t> bytes,
                                                                  std::uint64_t max_bytes);

// 16-bit units from the start (an odd last byte is ignored); unpaired surrogates become U+FFFD. No
// byte-order mark is removed here.
[[nodiscard]] std::string decode_utf16_text(std::span<const std::uint8_t> bytes, ByteOrder order);

// Detects the encoding from at most the first 1 MiB, then decodes all the bytes with it.
[[nodiscard]] std::string decode_legacy_text(std::span<const std::uint8_t> bytes);

// Every byte is one character; 80 to 9F as the WHATWG windows-1252 table maps them. Total.
[[nodiscard]] std::string decode_windows_1252(std::span<const std::uint8_t> bytes);

// Whether bytes of a kind not yet known are plausibly a text file: no PDF signature, no zero byte
// (outside UTF-16), and at most one control value in a hundred among the first 64 KiB.
[[nodiscard]] bool looks_like_text(std::span<const std::uint8_t> bytes);

}
