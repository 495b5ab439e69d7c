#pragma once

// The list definitions and list overrides of the table stream as the model's numbering.

#include "docbin/bytes_le.h"
#include "docbin/sprm.h"
#include "doc/lists/numbering.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace calvera::docbin {

inline constexpr std::size_t kMaxLists = 2000;
inline constexpr std::size_t kMaxListOverrides = 2000;
inline constexpr std::size_t kMaxLevelTextUnits = 64;
inline constexpr std::uint32_t kMaxListStart = 32767;

// One level as stored; the modifier lists and the text are views into the table stream.
struct DocLevel {
    ByteSpan papx;
    ByteSpan chpx;
    ByteSpan text;  // UTF-16LE units
    std::uint32_t start = 1;
    std::uint8_t nfc = 0;
    std::uint8_t jc = 0;
    std::uint8_t flags = 0;
    std::uint8_t follow = 0;
    std::array<std::uint8_t, 9> placeholders{};
    std::size_t size = 0;  // bytes the level takes in the stream
    ByteSpan stored;       // those bytes
};

[[nodiscard]] doc::Numbering read_doc_lists(ByteSpan table_stream, const std::vector<std::uint32_t>& fc_lcb,
                                            const FontNames& fonts);
[[nodiscard]] std::optional<DocLevel> read_doc_level(ByteSpan table_stream, std::size_t pos);
[[nodiscard]] doc::Level convert_doc_level(const DocLevel& level, std::size_t index, const FontNames& fonts);

}
