/*
 * Decodes a run of table modifiers into a TapProps. walk_grpprl hands each modifier to one switch,
 * in which single values overwrite what was there and settings for cells are appended as pairs of
 * cell number and value. Operands can be shorter than expected, so a length test or an optional
 * read comes before their bytes are used. The left edge and the half gap are held back until the
 * walk is over, because the indent needs both and they may come in either order.
 */
#include "docbin/tap.h"

#include "docbin/sprm.h"

#include <algorithm>

namespace calvera::docbin {

namespace {

constexpr std::size_t kTwoByteShadings = 63;
constexpr std::uint16_t kPatternAuto = 0xFFFF;
constexpr std::uint8_t kAutoByte = 0xFF;

// A ten-byte shading: foreground and background as (r, g, b, auto), then the pattern.
struct Shading10 {
    ByteSpan bytes;

    std::uint16_t pattern() const { return *u16_at(bytes, 8); }
    // The colour the pattern shows; none when that colour is automatic.
    std::optional<doc::Rgb> chosen() const
    {
        // Pattern 1 shows the foreground, at bytes 0 to 3; for the others the background at 4 to 7
        // is taken.
        const std::size_t at = pattern() == 1 ? 0 : 4;
        if (bytes[at + 3] == kAutoByte)
            return std::nullopt;
        return doc::Rgb{bytes[at], bytes[at + 1], bytes[at + 2]};
    }
};

// The first byte is skipped and an incomplete last entry dropped: 31 bytes hold three entries,
// which with first = 22 go to cells 22, 23 and 24. For an entry with the automatic pattern,
// skip_auto decides whether it overrides an earlier shading of its cell or leaves that alone.
void ten_byte_shadings(TapProps& tap, ByteSpan op, std::size_t first, std::size_t last, bool skip_auto)
{
    if (op.empty())
        return;
    const std::size_t count = (op.size() - 1) / 10;
    for (std::size_t e = 0; e < count; ++e) {
        const std::size_t cell = first + e;
        if (cell > last)
            break;
        const Shading10 entry{op.subspan(1 + 10 * e, 10)};
        if (entry.pattern() == kPatternAuto) {
            if (!skip_auto)
                tap.shading.emplace_back(static_cast<std::uint8_t>(cell), doc::Color::automatic());
            continue;
        }
        const auto rgb = entry.chosen();
        tap.shading.emplace_back(static_cast<std::uint8_t>(cell), rgb ? doc::Color::rgb(*rgb) : doc::Color::automatic());
    }
}

// b must hold four bytes: width, type, colour index and spacing. Zero type with zero width gives
// no border, while zero type with a width gives an explicit border of style None.
std::optional<doc::Border> border_of(ByteSpan b)
{
    const std::uint8_t width = b[0];
    const std::uint8_t type = b[1];
    if (type == 0 && width == 0)
        return std::nullopt;
    doc::Border border;
    using S = doc::BorderStyle;
    if (type == 0) {
        border.style = S::None;
    } else {
        switch (type) {
        case 2:
        case 21: border.style = S::Thick; break;
        case 3: border.style = S::Double; break;
        case 4:
        case 5: border.style = S::Dotted; break;
        case 6:
        case 7: border.style = S::Dashed; break;
        case 8:
        case 9: border.style = S::DotDash; break;
        case 10:
        case 24: border.style = S::Wave; break;
        case 17: border.style = S::Triple; break;
        default: border.style = S::Single; break;
        }
    }
    // The width counts eighths of a point: 4 gives 0.5, and 0 with a nonzero type is raised to
    // 0.25.
    border.width = clamp_points(static_cast<float>(width) * 0.125f, 0.25f, 12.0f);
    border.color = ico_rgb(b[2]);
    border.space = static_cast<float>(b[3] & 0x1F);
    return border;
}

}

TapProps::TapProps() = default;
TapProps::TapProps(const TapProps& other) = default;
TapProps::TapProps(TapProps&& other) noexcept = default;
TapProps& TapProps::operator=(const TapProps& other) = default;
TapProps& TapProps::operator=(TapProps&& other) noexcept = default;
TapProps::~TapProps() = default;

bool operator==(const TapProps&, const TapProps&) = default;

TapProps tap_from_grpprl(ByteSpan grpprl)
{
    TapProps tap;
    std::optional<std::int16_t> left_edge;
    std::optional<std::int16_t> gap_half;
    walk_grpprl(grpprl, [&](const Sprm& sprm) {
        const ByteSpan op = sprm.operand;
        // An empty operand leaves this unset, which the flags below take as false.
        const auto byte = u8_at(op, 0);
        switch (sprm.opcode) {
        case 0x2416: tap.inTable = byte && *byte != 0; break;
        case 0x2417: tap.rowEnd = byte && *byte != 0; break;
        case 0x3403:
        case 0x3466: tap.cantSplit = byte && *byte != 0; break;
        case 0x3404: tap.header = byte && *byte != 0; break;
        case 0x5400:
        case 0x548A: {
            const auto v = u16_at(op, 0);
            tap.jc = !v ? RowJc::Left : (*v == 1 ? RowJc::Center : (*v == 2 ? RowJc::Right : RowJc::Left));
            break;
        }
        case 0x6649: {
            const auto v = i32_at(op, 0);
            // The sign is tested before the cast, which would turn -1 into a huge depth.
            tap.depth = v && *v > 0 ? static_cast<std::uint32_t>(*v) : 0;
            break;
        }
        case 0x9407:
            if (auto v = i16_at(op, 0)) {
                // The sign carries the height rule: -240 twips is exactly 12 points, 240 is at
                // least 12.
                if (*v < 0)
                    tap.height = RowHeight{HeightKind::Exact, std::min(twips_to_points(-int{*v}), kMaxPagePoints)};
                else
                    tap.height = RowHeight{HeightKind::AtLeast, std::min(twips_to_points(*v), kMaxPagePoints)};
            }
            break;
        case 0x9601: left_edge = i16_at(op, 0); break;
        case 0x9602: gap_half = i16_at(op, 0); break;
        case 0xD608: {
            // Replaces the boundaries of an earlier definition. op[2] counts cells, and one more
            // edge than that follows: three cells have edges at bytes 3, 5, 7 and 9. If the
            // operand is cut short, the edges read so far are kept.
            tap.cellBoundaries.clear();
            if (op.size() < 3 || op[2] == 0)
                break;
            const std::size_t c = op[2];
            for (std::size_t i = 0; i <= c; ++i) {
                const auto v = i16_at(op, 3 + 2 * i);
                if (!v)
                    break;
                tap.cellBoundaries.push_back(twips_to_points(*v));
            }
            break;
        }
        case 0x5624:
            // A first cell and an exclusive limit. An empty or reversed range is dropped here; one
            // that runs past the row is cut in finish_row.
            if (op.size() >= 2 && op[0] < op[1])
                tap.merges.emplace_back(op[0], op[1]);
            break;
        case 0xD62B:
            if (op.size() >= 3) {
                if (op[2] == 3)
                    tap.vertMerges.emplace_back(op[1], doc::VMerge::Restart);
                else if (op[2] == 1)
                    tap.vertMerges.emplace_back(op[1], doc::VMerge::Continue);
            }
            break;
        case 0xD62C:
            if (op.size() >= 4) {
                const auto v = op[3] == 1 ? doc::ContentVAlign::Center
                                          : (op[3] == 2 ? doc::ContentVAlign::Bottom : doc::ContentVAlign::Top);
                // op[2] is exclusive: 2 and 5 give cells 2, 3 and 4.
                for (std::size_t cell = op[1]; cell < op[2]; ++cell)
                    tap.vertAligns.emplace_back(static_cast<std::uint8_t>(cell), v);
            }
            break;
        case 0xD635:
            // A width is taken only when op[3] is 3, and then counts twips: 1440 becomes 72
            // points.
            if (op.size() >= 6 && op[3] == 3) {
                const std::size_t limit = std::min<std::size_t>(op[2], kMaxTableCells);
                const float value = clamp_points(twips_to_points(*i16_at(op, 4)), 0.0f, kMaxPagePoints);
                for (std::size_t cell = op[1]; cell < limit; ++cell)
                    tap.widths.emplace_back(static_cast<std::uint8_t>(cell), value);
            }
            break;
        case 0xD609: {
            if (op.empty())
                break;
            const std::size_t count = std::min((op.size() - 1) / 2, kTwoByteShadings);
            for (std::size_t cell = 0; cell < count; ++cell) {
                // The foreground index is in bits 0 to 4, the background in 5 to 9, the pattern
                // above: 0x0461 is foreground 1, background 3 and pattern 1, so index 1 gives the
                // colour.
                const std::uint16_t w = *u16_at(op, 1 + 2 * cell);
                const std::uint32_t fore = w & 0x1F;
                const std::uint32_t back = (w >> 5) & 0x1F;
                const std::uint32_t pattern = w >> 10;
                // No entry is added, so an earlier shading of the cell stays in force.
                if (fore == 0x1F && back == 0x1F)
                    continue;
                if (auto rgb = ico_rgb(pattern == 1 ? fore : back))
                    tap.shading.emplace_back(static_cast<std::uint8_t>(cell), doc::Color::rgb(*rgb));
            }
            break;
        }
        // Each pair of opcodes covers its own block of cells, 0-21, 22-43 or 44-62, and the second
        // of the pair leaves cells with the automatic pattern alone.
        case 0xD612: ten_byte_shadings(tap, op, 0, 21, false); break;
        case 0xD670: ten_byte_shadings(tap, op, 0, 21, true); break;
        case 0xD616: ten_byte_shadings(tap, op, 22, 43, false); break;
        case 0xD671: ten_byte_shadings(tap, op, 22, 43, true); break;
        case 0xD60C: ten_byte_shadings(tap, op, 44, 62, false); break;
        case 0xD672: ten_byte_shadings(tap, op, 44, 62, true); break;
        case 0xD62D:
            if (op.size() >= 13) {
                const Shading10 entry{op.subspan(3, 10)};
                // Neither an automatic pattern nor an automatic colour adds an entry, so the range
                // keeps what it had.
                if (entry.pattern() == kPatternAuto)
                    break;
                const auto rgb = entry.chosen();
                if (!rgb)
                    break;
                const std::size_t limit = std::min<std::size_t>(op[2], kMaxTableCells);
                for (std::size_t cell = op[1]; cell < limit; ++cell)
                    tap.shading.emplace_back(static_cast<std::uint8_t>(cell), doc::Color::rgb(*rgb));
            }
            break;
        case 0xD605: {
            std::array<std::optional<doc::Border>, 6> borders;
            for (std::size_t k = 0; k < 6; ++k) {
                // Border k takes bytes 1 + 4k to 4 + 4k, so a short operand leaves the later ones
                // empty: 13 bytes hold three borders.
                if (op.size() >= 5 + 4 * k)
                    borders[k] = border_of(op.subspan(1 + 4 * k, 4));
            }
            tap.borders = borders;
            break;
        }
        default: break;
        }
    });
    // A left edge of 0 with a half gap of 108 twips gives -5.4 points. Without a left edge the
    // indent stays unset, and TableBuilder::run goes on looking for one in later records.
    if (left_edge) {
        const float gap = gap_half ? twips_to_points(*gap_half) : 0.0f;
        tap.indent = clamp_points(twips_to_points(*left_edge) - gap, -kMaxPagePoints, kMaxPagePoints);
    }
    return tap;
}

}
