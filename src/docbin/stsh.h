#pragma once

// The style sheet and font table of the table stream as raw records.

#include "docbin/bytes_le.h"
#include "docbin/doc_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint16_t kNoStyle = 0x0FFF;
inline constexpr std::size_t kMaxStyleSlots = 4096;
inline constexpr std::size_t kMaxStyleNameUnits = 256;
inline constexpr std::size_t kMaxFonts = 1024;

// One slot of the style sheet, in style-index order; an unused slot has an empty name.
struct DocStyleRecord {
    std::string name;
    std::vector<std::uint8_t> papx;
    std::vector<std::uint8_t> chpx;
    std::uint16_t base = kNoStyle;
    std::uint8_t stk = 1;  // 1 paragraph, 2 character, 3 table, 4 numbering

    friend bool operator==(const DocStyleRecord&, const DocStyleRecord&) = default;
};

[[nodiscard]] Result<std::vector<DocStyleRecord>> read_stsh(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb);
[[nodiscard]] std::vector<std::string> read_font_names(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb);

// UTF-16 little-endian units to UTF-8; lone surrogates become U+FFFD.
[[nodiscard]] std::string utf16le_to_utf8(ByteSpan bytes, std::size_t units);

}
