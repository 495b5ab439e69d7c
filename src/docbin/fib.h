#pragma once

// The file information block at the start of the main stream: the character counts of the stories
// and the (fc, lcb) pairs that locate every table.

#include "docbin/bytes_le.h"
#include "docbin/doc_error.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint16_t kWord97Ident = 0xA5EC;
inline constexpr std::uint16_t kWord95Ident = 0xA5DC;
// Counts above this sum are refused before any story is read.
inline constexpr std::uint64_t kMaxClaimedChars = 100'000'000;

struct FcLcb {
    std::uint32_t fc = 0;
    std::uint32_t lcb = 0;
};

// The pairs the reader looks up, by their index in the FibRgFcLcb.
enum class FibPair : std::uint32_t {
    Stsh = 1,
    FootnoteRefs = 2,
    FootnoteTexts = 3,
    Sections = 6,
    Headers = 11,
    CharBins = 12,
    ParaBins = 13,
    Fonts = 15,
    BookmarkNames = 21,
    BookmarkStarts = 22,
    BookmarkEnds = 23,
    Clx = 33,
    ShapesMain = 40,
    ShapesHeader = 41,
    EndnoteRefs = 46,
    EndnoteTexts = 47,
    DrawingGroup = 50,
    RevisionAuthors = 51,
    TextBoxes = 56,
    HeaderTextBoxes = 58,
};

struct Fib {
    std::vector<std::uint32_t> fc_lcb;  // fc of pair k at 2k, its lcb at 2k + 1
    std::uint32_t ccp_text = 0;
    std::uint32_t ccp_ftn = 0;
    std::uint32_t ccp_hdd = 0;
    std::uint32_t ccp_atn = 0;
    std::uint32_t ccp_edn = 0;
    std::uint32_t ccp_txbx = 0;
    std::uint32_t ccp_hdr_txbx = 0;
    bool table_one = false;

    // None when the block is too short to hold the pair: the table then counts as absent.
    [[nodiscard]] std::optional<FcLcb> pair(FibPair which) const { return pair(static_cast<std::uint32_t>(which)); }
    [[nodiscard]] std::optional<FcLcb> pair(std::uint32_t k) const
    {
        if (2 * static_cast<std::size_t>(k) + 1 >= fc_lcb.size())
            return std::nullopt;
        return FcLcb{fc_lcb[2 * k], fc_lcb[2 * k + 1]};
    }
};

[[nodiscard]] Result<Fib> parse_fib(ByteSpan main_stream);

// The table at (fc, lcb) when it lies wholly inside the stream.
[[nodiscard]] std::optional<ByteSpan> table_at(ByteSpan stream, FcLcb at);

}
