/*
 * Turns two structures of the Table stream into plain vectors: the Clx into character positions,
 * pieces and modifier lists, and a bin table into stream offsets and page numbers. Each function
 * checks a structure's extent and its entry count before it sizes vectors from them, so a damaged
 * length ends in an error and not in a huge allocation. No state is kept between calls.
 */
#include "docbin/pieces.h"

#include <fmt/format.h>

namespace calvera::docbin {

namespace {

constexpr std::uint8_t kPrc = 1;
constexpr std::uint8_t kPcdt = 2;
constexpr std::size_t kPcdBytes = 8;

}

// Walks the items of the Clx: Prc items come first and are collected, and the first Pcdt ends the
// walk, so bytes after it are ignored. Running out of bytes before a Pcdt is an error, because
// without pieces no text can be located.
Result<PieceTable> parse_clx(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb)
{
    if (lcb == 0)
        return tl::make_unexpected(DocError::malformed("empty Clx"));
    const auto clx = slice(table_stream, fc, lcb);
    if (!clx)
        return tl::make_unexpected(DocError::malformed(fmt::format("Clx at {}+{} is outside the Table stream", fc, lcb)));
    PieceTable table;
    std::size_t pos = 0;
    while (pos < clx->size()) {
        const std::uint8_t type = (*clx)[pos];
        const std::size_t left = clx->size() - pos;
        if (type == kPrc) {
            if (left < 3)
                return tl::make_unexpected(DocError::malformed("truncated Prc"));
            const std::size_t cb = *u16_at(*clx, pos + 1);
            const std::size_t end = pos + 3 + cb;
            // Lists beyond kMaxPrcs are stepped over without an error. They are the last ones, so
            // the indexes of those already held do not change.
            if (end <= clx->size() && table.prcs.size() < kMaxPrcs)
                table.prcs.emplace_back(clx->begin() + static_cast<std::ptrdiff_t>(pos + 3),
                                        clx->begin() + static_cast<std::ptrdiff_t>(end));
            if (end >= clx->size())
                return tl::make_unexpected(DocError::malformed("Clx ends before the Pcdt"));
            pos = end;
        } else if (type == kPcdt) {
            if (left < 5)
                return tl::make_unexpected(DocError::malformed("truncated Pcdt"));
            const std::uint32_t plc_bytes = *u32_at(*clx, pos + 1);
            if (plc_bytes > left - 5)
                return tl::make_unexpected(DocError::malformed("PlcPcd is outside the Clx"));
            // n pieces take n + 1 positions of 4 bytes and n descriptors of 8, so 12n + 4 bytes in
            // all: 28 bytes hold 2 pieces, and 4 bytes hold none.
            if (plc_bytes < 4 || (plc_bytes - 4) % 12 != 0)
                return tl::make_unexpected(DocError::malformed(fmt::format("PlcPcd is {} bytes", plc_bytes)));
            const std::uint32_t n = (plc_bytes - 4) / 12;
            if (n > kMaxPieces)
                return tl::make_unexpected(DocError::limit(fmt::format("piece table has {} pieces", n)));
            const auto plc = clx->subspan(pos + 5, plc_bytes);
            table.cps.resize(std::size_t{n} + 1);
            std::uint32_t previous = 0;
            for (std::size_t i = 0; i <= n; ++i) {
                const std::uint32_t cp = *u32_at(plc, 4 * i);
                // The running maximum keeps the positions non-decreasing: 0, 50, 30, 80 becomes 0,
                // 50, 50, 80, and the piece that ran backwards is left empty.
                previous = i == 0 ? cp : std::max(cp, previous);
                table.cps[i] = previous;
            }
            table.pieces.resize(n);
            const std::size_t base = 4 * (std::size_t{n} + 1);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = base + kPcdBytes * i;
                // Bit 30 is the compressed flag and the low 30 bits are the offset, so 0x40000800
                // gives fc 0x800, compressed. The offset is not halved here.
                const std::uint32_t fc_word = *u32_at(plc, at + 2);
                table.pieces[i] = Pcd{fc_word & 0x3FFFFFFF, (fc_word & 0x40000000) != 0, *u16_at(plc, at + 6)};
            }
            return table;
        } else {
            return tl::make_unexpected(DocError::malformed(fmt::format("unexpected Clx item 0x{:02X}", type)));
        }
    }
    return tl::make_unexpected(DocError::malformed("Clx ends before the Pcdt"));
}

Result<BinTable> read_bin_table(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb)
{
    BinTable table;
    // A missing table or one of an impossible size gives an empty result, so the caller reads on
    // without it; only a table outside the stream or with too many entries is an error.
    if (lcb < 4 || (lcb - 4) % 8 != 0)
        return table;
    const auto plc = slice(table_stream, fc, lcb);
    if (!plc)
        return tl::make_unexpected(DocError::malformed("bin table outside the Table stream"));
    const std::uint32_t n = (lcb - 4) / 8;
    if (n > kMaxBinEntries)
        return tl::make_unexpected(DocError::limit(fmt::format("bin table has {} entries", n)));
    table.fcs.reserve(std::size_t{n} + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const auto v = u32_at(*plc, 4 * i);
        if (!v)
            return tl::make_unexpected(DocError::malformed("truncated bin aFc"));
        table.fcs.push_back(*v);
    }
    table.pns.reserve(n);
    const std::size_t base = 4 * (std::size_t{n} + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = u32_at(*plc, base + 4 * i);
        if (!v)
            return tl::make_unexpected(DocError::malformed("truncated bin aPn"));
        table.pns.push_back(*v & 0x3FFFFF);
    }
    return table;
}

}
