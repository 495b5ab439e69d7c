#pragma once

// Property modifiers (opcode and operand) and the lists they come in; how the character at a
// position and the modifier lists in force there are found through the piece table and the
// formatted disk pages; and how each modifier changes character or paragraph properties.

#include "doc/props/bounds.h"
#include "docbin/bytes_le.h"
#include "docbin/pieces.h"
#include "base/opt_str.h"
#include "doc/props/props.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::docbin {

// Bits 10-12 of an opcode: which properties it changes.
enum class SprmGroup : std::uint8_t { Paragraph = 1, Character = 2, Picture = 3, Section = 4, Table = 5 };

struct Sprm {
    std::uint16_t opcode = 0;
    ByteSpan operand;

    [[nodiscard]] SprmGroup group() const { return static_cast<SprmGroup>((opcode >> 10) & 0x7); }
};

// The operand length of the modifier whose opcode is followed by `rest`; none when the list ends
// before the length can be known.
[[nodiscard]] std::optional<std::size_t> sprm_operand_len(std::uint16_t opcode, ByteSpan rest);
// Calls `fn` for each modifier of the list; stops at the first one that does not fit. Inline, so
// that the callers' small visitors cost no call through a type-erased function per modifier.
template <typename Fn>
void walk_grpprl(ByteSpan grpprl, Fn&& fn)
{
    std::size_t pos = 0;
    while (grpprl.size() - pos >= 2) {
        const auto opcode = static_cast<std::uint16_t>(grpprl[pos] | (grpprl[pos + 1] << 8));
        const ByteSpan rest = grpprl.subspan(pos + 2);
        const auto len = sprm_operand_len(opcode, rest);
        if (!len || *len > rest.size())
            return;
        fn(Sprm{opcode, rest.first(*len)});
        pos += 2 + *len;
    }
}

struct CharAt {
    char32_t ch = 0;
    std::uint32_t cps = 1;  // 2 for a surrogate pair
};
struct CharLookup {
    std::optional<CharAt> found;
    std::optional<std::uint32_t> next_piece;  // where to go on when nothing was found
};
[[nodiscard]] CharLookup char_at_cp(const PieceTable& table, ByteSpan main_stream, std::uint32_t cp);
[[nodiscard]] std::uint32_t fc_of_cp(const PieceTable& table, std::uint32_t cp);
// The index of the piece holding cp, if any.
[[nodiscard]] std::optional<std::size_t> piece_of_cp(const PieceTable& table, std::uint32_t cp);

// The same three lookups for a caller that walks the text in order: the cursor remembers the
// piece of the last answer, so that the next position in it costs no search.
class PieceCursor {
public:
    explicit PieceCursor(const PieceTable& table) : m_table(&table) {}
    [[nodiscard]] std::optional<std::size_t> piece_of(std::uint32_t cp);
    [[nodiscard]] CharLookup char_at(ByteSpan main_stream, std::uint32_t cp);
    [[nodiscard]] std::uint32_t fc_of(std::uint32_t cp);

private:
    const PieceTable* m_table;
    std::size_t m_piece = 0;
    bool m_valid = false;
};

[[nodiscard]] ByteSpan chpx_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc);
// The same with the file positions [lo, hi) over which the answer stays the same, so that a caller
// walking the text looks the page up once per run.
struct ChpxRun {
    ByteSpan grpprl;
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
};
[[nodiscard]] ChpxRun chpx_run_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc);
struct Papx {
    std::uint16_t istd = 0;
    ByteSpan grpprl;
};
[[nodiscard]] Papx papx_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc);

// Shared strings: every character record naming a font takes a handle, not a copy of the name.
using FontNames = std::vector<base::OptStr>;

void apply_chp_sprm(doc::CharProps& props, const Sprm& sprm, const doc::CharProps& toggle_base,
                    const FontNames& fonts);
// A copy of the base with every character modifier of the list applied; the base is the toggle base.
[[nodiscard]] doc::CharProps apply_char_grpprl(const doc::CharProps& base, ByteSpan grpprl, const FontNames& fonts);
void apply_pap_sprm(doc::ParaProps& props, const Sprm& sprm);
// A piece's own modifier: one packed into the prm, or a list of the piece table it names.
void apply_piece_prm(doc::CharProps& props, std::uint16_t prm, const PieceTable& table,
                     const doc::CharProps& toggle_base, const FontNames& fonts);

// The RGB colour of a colour index 1-16.
[[nodiscard]] std::optional<doc::Rgb> ico_rgb(std::uint32_t ico);

// The revisions that text marked as inserted or deleted refers to until `RevisionMarks::resolve`
// gives it the revision of its author and date.
inline constexpr std::uint32_t kInsertRevision = 0;
inline constexpr std::uint32_t kDeleteRevision = 1;

// Opcodes of the list reference of a paragraph.
inline constexpr std::uint16_t kSprmPIlvl = 0x260A;
inline constexpr std::uint16_t kSprmPIlfo = 0x460B;
inline constexpr std::uint16_t kSprmCPicLocation = 0x6A03;

// Twips to points, and the clamp that keeps hostile values out of the layout.
using doc::twips_to_points;
[[nodiscard]] inline float clamp_points(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline constexpr float kMaxPagePoints = doc::kMaxLength;

}
