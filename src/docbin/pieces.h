#pragma once

// The piece table (character positions to main-stream bytes) and the bin tables (main-stream
// offsets to the formatted disk pages that hold character and paragraph properties).

#include "docbin/bytes_le.h"
#include "docbin/doc_error.h"

#include <cstdint>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint32_t kMaxPieces = 999'999;
inline constexpr std::size_t kMaxPrcs = 1'000'000;
inline constexpr std::uint32_t kMaxBinEntries = 100'000;

struct Pcd {
    std::uint32_t fc = 0;  // for a compressed piece twice the byte offset of its first character
    bool compressed = false;
    std::uint16_t prm = 0;

    friend bool operator==(const Pcd&, const Pcd&) = default;
};

struct PieceTable {
    std::vector<std::uint32_t> cps;  // non-decreasing, one more than the pieces
    std::vector<Pcd> pieces;
    std::vector<std::vector<std::uint8_t>> prcs;  // the modifier lists a prm can name
};

struct BinTable {
    std::vector<std::uint32_t> fcs;  // one more than the pages
    std::vector<std::uint32_t> pns;  // page numbers, 22 bits
};

[[nodiscard]] Result<PieceTable> parse_clx(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb);
[[nodiscard]] Result<BinTable> read_bin_table(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb);

}
