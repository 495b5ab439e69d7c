/*
 * Reads the fixed header at the start of a Word 97-2003 main stream into a Fib, and stops with an
 * error at the first thing that doesn't fit. The order of the checks matters: the length comes
 * first because the reads at fixed offsets dereference their optionals unchecked, then the ident
 * and the two block counts, then the story counts, and last the room for the pair array before it
 * is copied. A pair taken from the result goes to table_at, which gives that table's bytes.
 */
#include "docbin/fib.h"

#include <fmt/format.h>

namespace calvera::docbin {

namespace {

constexpr std::size_t kFibMinBytes = 152;
constexpr std::uint16_t kCsw = 14;
constexpr std::uint16_t kCslw = 22;

// The least cbRgFcLcb each Word version writes; a smaller count means a damaged block.
struct MinPairs {
    std::uint16_t nfib;
    std::uint16_t pairs;
};
constexpr MinPairs kMinPairs[] = {
    {0x00C1, 0x005D}, {0x00D9, 0x006C}, {0x0101, 0x0088}, {0x010C, 0x00A4}, {0x0112, 0x00B7},
};

// Needs four bytes at the offset, which the length check in parse_fib provides. A stored -1
// becomes 0, not 4294967295, so one damaged side story doesn't push the total over the limit.
std::uint32_t clamped_count(ByteSpan data, std::size_t offset)
{
    const std::int32_t v = *i32_at(data, offset);
    return v < 0 ? 0 : static_cast<std::uint32_t>(v);
}

}

std::optional<ByteSpan> table_at(ByteSpan stream, FcLcb at) { return slice(stream, at.fc, at.lcb); }

Result<Fib> parse_fib(ByteSpan main_stream)
{
    if (main_stream.size() < kFibMinBytes)
        return tl::make_unexpected(DocError::not_word97(fmt::format("WordDocument stream is {} bytes", main_stream.size())));
    const std::uint16_t ident = *u16_at(main_stream, 0);
    if (ident == kWord95Ident)
        return tl::make_unexpected(DocError::not_word97("Word 6.0/95 format, only Word 97-2003 is supported"));
    if (ident != kWord97Ident)
        return tl::make_unexpected(DocError::not_word97(fmt::format("magic 0x{:04X}, expected 0x{:04X}", ident, kWord97Ident)));
    const std::uint16_t csw = *u16_at(main_stream, 32);
    if (csw != kCsw)
        return tl::make_unexpected(DocError::not_word97(fmt::format("csw is 0x{:04X}", csw)));
    const std::uint16_t cslw = *u16_at(main_stream, 62);
    if (cslw != kCslw)
        return tl::make_unexpected(DocError::not_word97(fmt::format("cslw is 0x{:04X}", cslw)));

    // A main story of negative length is no document: clamping it to nothing would open an empty
    // one in its place, which saving would then write over the original.
    if (const std::int32_t ccp_text = *i32_at(main_stream, 76); ccp_text < 0)
        return tl::make_unexpected(DocError::malformed(fmt::format("ccpText is {}", ccp_text)));

    Fib fib;
    fib.ccp_text = clamped_count(main_stream, 76);
    fib.ccp_ftn = clamped_count(main_stream, 80);
    fib.ccp_hdd = clamped_count(main_stream, 84);
    fib.ccp_atn = clamped_count(main_stream, 92);
    fib.ccp_edn = clamped_count(main_stream, 96);
    fib.ccp_txbx = clamped_count(main_stream, 100);
    fib.ccp_hdr_txbx = clamped_count(main_stream, 104);
    // Summed in 64 bits: seven counts of up to 2147483647 come to about 15 billion, which would
    // wrap in 32 bits and could slip under the limit.
    const std::uint64_t total = std::uint64_t{fib.ccp_text} + fib.ccp_ftn + fib.ccp_hdd + fib.ccp_atn + fib.ccp_edn +
                                fib.ccp_txbx + fib.ccp_hdr_txbx;
    if (total > kMaxClaimedChars)
        return tl::make_unexpected(DocError::limit(fmt::format("document claims {} characters", total)));

    if (main_stream.size() == kFibMinBytes)
        return tl::make_unexpected(DocError::not_word97("empty RgFcLcb"));
    // A stream of 153 bytes holds only the low byte of the count.
    const std::uint16_t pairs = main_stream.size() == kFibMinBytes + 1 ? main_stream[152] : *u16_at(main_stream, 152);
    if (pairs == 0)
        return tl::make_unexpected(DocError::not_word97("empty RgFcLcb"));
    const std::uint16_t nfib = *u16_at(main_stream, 2);
    // An nFib missing from the table passes with any count above zero. With 0x00C1, a count of
    // 0x005C is refused as one too few.
    for (const auto& min : kMinPairs) {
        if (min.nfib == nfib && pairs < min.pairs)
            return tl::make_unexpected(
                DocError::not_word97(fmt::format("cbRgFcLcb is 0x{:04X} for nFib 0x{:04X}", pairs, nfib)));
    }
    // The pairs start right after the count and take 8 bytes each: 93 pairs need 154 + 744 = 898
    // bytes. The unchecked reads in the loop below rely on this.
    if (main_stream.size() < 154 + 8 * std::size_t{pairs})
        return tl::make_unexpected(DocError::not_word97("truncated RgFcLcb"));
    fib.fc_lcb.resize(2 * std::size_t{pairs});
    for (std::size_t i = 0; i < fib.fc_lcb.size(); ++i)
        fib.fc_lcb[i] = *u32_at(main_stream, 154 + 4 * i);
    // This is bit 9 of the little-endian word at offset 10, hence mask 0x02 on its high byte.
    fib.table_one = (main_stream[11] & 0x02) != 0;
    return fib;
}

}
