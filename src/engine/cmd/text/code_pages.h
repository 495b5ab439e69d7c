#pragma once

// The single-byte code pages that keypad character codes are read in: the Windows (ANSI) pages 874
// and 1250 to 1258, and the DOS (OEM) pages 437, 737, 850, 852, 857 and 866.

#include <cstdint>
#include <optional>

namespace calvera::engine {

// None for a page that is not one of the ANSI pages. Unassigned bytes give U+FFFD, except in 1252,
// whose five unassigned bytes keep their own value.
[[nodiscard]] std::optional<char32_t> ansi_byte_to_char(std::uint32_t page, std::uint8_t byte);
// Any page that is not one of the OEM pages reads as 437. The control bytes give the PC's graphic
// characters, byte 0 a no-break space and byte 0x7F the house sign.
[[nodiscard]] char32_t oem_byte_to_char(std::uint32_t page, std::uint8_t byte);

}
