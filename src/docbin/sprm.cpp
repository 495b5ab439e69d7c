/*
 * Finds the formatting stored for a position in the text and applies it to character and paragraph
 * properties. A character position (cp) goes through the piece table to a file position (fc), the
 * bin table names the 512-byte page covering that fc, and the page leads to a list of modifiers.
 * Each modifier is an opcode with an operand whose length follows from the opcode, so unknown ones
 * can be stepped over. PieceCursor does the same piece lookups as the free functions but remembers
 * the last piece, for text read in order. Character modifiers also need the properties they
 * started from, because toggles are relative to those.
 */
#include "docbin/sprm.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::docbin {

namespace {

using doc::CharProps;
using doc::ParaProps;

constexpr std::uint16_t kSprmTabsClose = 0xC615;
constexpr std::uint16_t kSprmTableDefinition = 0xD608;
constexpr std::size_t kPage = 512;
// The last page number whose page still ends within 32-bit file offsets: 0x7FFFFF * 512 =
// 0xFFFFFE00.
constexpr std::uint32_t kMaxPageNumber = 0x7FFFFF;
// A run costs a 4-byte start and a 1-byte offset, with one closing position and the count byte
// besides. 101 runs need 4 * 102 + 101 = 509 of the 511 bytes before the count; 102 would need
// 514.
constexpr std::size_t kMaxCharRuns = 101;
constexpr std::size_t kPapRunBytes = 13;
constexpr std::size_t kMaxTabs = 64;
constexpr float kMaxIndent = 1000.0f;
constexpr float kMaxFontSize = doc::kMaxFontSize;

// Windows-1252 for 0x80-0x9F; the five bytes it leaves undefined keep their own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Entry 0 is color number 1; number 0 means automatic and is handled by the callers.
constexpr std::array<doc::Rgb, 16> kIcoColors = {{
    {0, 0, 0}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {255, 255, 0}, {255, 255, 255},
    {0, 0, 128}, {0, 128, 128}, {0, 128, 0}, {128, 0, 128}, {128, 0, 0}, {128, 128, 0}, {128, 128, 128},
    {192, 192, 192},
}};

using HL = doc::HighlightColor;
// Indexed by the operand directly, with 0 for no highlight, so the bound to check is 16.
constexpr std::array<HL, 17> kIcoHighlights = {
    HL::None,  HL::Black,  HL::Blue,     HL::Turquoise, HL::BrightGreen, HL::Pink,       HL::Red,
    HL::Yellow, HL::White, HL::DarkBlue, HL::Teal,      HL::Green,       HL::Violet,     HL::DarkRed,
    HL::DarkYellow, HL::Gray50, HL::Gray25,
};

using UK = doc::UnderlineKind;
// Indexed by the operand; numbers without a kind of their own hold Single, which is also used past
// the end.
constexpr std::array<UK, 28> kUnderlines = {
    UK::None,   UK::Single, UK::Words,  UK::Double, UK::Dotted, UK::Single,     UK::Thick,
    UK::Dash,   UK::Single, UK::DotDash, UK::DotDotDash, UK::Wave, UK::Single, UK::Single,
    UK::Single, UK::Single, UK::Single, UK::Single, UK::Single, UK::Single,     UK::Dotted,
    UK::Single, UK::Single, UK::Thick,  UK::Dash,   UK::DotDash, UK::DotDotDash, UK::DoubleWave,
};

// A toggle operand: 0 off, 0x80 unchanged, 0x81 the opposite of the base, anything else on.
void apply_toggle(std::optional<bool>& field, ByteSpan operand, const std::optional<bool>& base)
{
    if (operand.empty()) {
        field = false;
        return;
    }
    switch (operand[0]) {
    case 0x00:
        field = false;
        break;
    case 0x80:
        break;
    case 0x81:
        // Taken from `base` and not from the field, so repeating 0x81 in one list does not flip
        // the value back.
        field = !base.value_or(false);
        break;
    default:
        field = true;
        break;
    }
}

// Needs ascending input. For {0, 100, 200}, 150 gives index 1 and 200 gives index 2; a value below
// the first entry gives nothing.
std::optional<std::size_t> last_not_above(const std::vector<std::uint32_t>& sorted, std::uint32_t value)
{
    auto it = std::upper_bound(sorted.begin(), sorted.end(), value);
    if (it == sorted.begin())
        return std::nullopt;
    return static_cast<std::size_t>(it - sorted.begin() - 1);
}

// The page of the bin table that covers fc, when it lies inside the stream.
std::optional<ByteSpan> page_for(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc)
{
    const auto index = last_not_above(bins.fcs, fc);
    // There is one boundary more than there are pages, so a position at or past the last boundary
    // has no page.
    if (!index || *index >= bins.pns.size())
        return std::nullopt;
    const std::uint32_t pn = bins.pns[*index];
    if (pn > kMaxPageNumber)
        return std::nullopt;
    return slice(main_stream, std::size_t{pn} * kPage, kPage);
}

// The run among 0 .. n - 1 whose start is the last one not above fc.
std::optional<std::size_t> run_for(ByteSpan page, std::size_t n, std::uint32_t fc)
{
    // Searches from the end, so among equal starts the later run wins. The caller must keep `n`
    // small enough for the starts to lie within the page.
    for (std::size_t run = n; run-- > 0;) {
        if (*u32_at(page, 4 * run) <= fc)
            return run;
    }
    return std::nullopt;
}

bool is_keep_on(std::uint8_t v) { return v != 0 && v != 0x80 && v != 0x81; }

// The operand holds a size byte, a count of deleted stops with their positions, then a count of
// added stops with their positions and one descriptor byte each. Stops already in `props` are
// edited, so the result is the complete list for the paragraph.
void apply_tabs(ParaProps& props, const Sprm& sprm)
{
    const ByteSpan op = sprm.operand;
    if (op.size() < 2)
        return;
    const bool close = sprm.opcode == kSprmTabsClose;
    const std::size_t n = std::min<std::size_t>(op[1], kMaxTabs);
    std::vector<float> deleted;
    for (std::size_t i = 0; i < n; ++i) {
        if (auto v = i16_at(op, 2 + 2 * i))
            deleted.push_back(twips_to_points(*v));
    }
    // The closing form stores a second 16-bit value for each deleted stop, which is skipped here.
    // With 2 deleted stops the next count is at byte 6, or at byte 10 in that form.
    const std::size_t count_at = close ? 2 + 4 * n : 2 + 2 * n;
    if (op.size() <= count_at)
        return;
    const std::size_t m = std::min<std::size_t>(op[count_at], kMaxTabs);
    std::vector<doc::TabStop> tabs = props.tabs.value_or(std::vector<doc::TabStop>{});
    // Deleted positions match within 25 twips (1.25 points) rather than exactly.
    std::erase_if(tabs, [&](const doc::TabStop& stop) {
        return std::any_of(deleted.begin(), deleted.end(), [&](float d) { return std::fabs(stop.pos - d) <= 1.25f; });
    });
    // The deletion is also recorded as a Clear stop, even when no stop was there to remove.
    for (float d : deleted)
        tabs.push_back({d, doc::TabAlign::Clear, doc::TabLeader::None});
    for (std::size_t j = 0; j < m; ++j) {
        const auto pos = i16_at(op, count_at + 1 + 2 * j);
        const auto descriptor = u8_at(op, count_at + 1 + 2 * m + j);
        if (!pos || !descriptor)
            break;
        const float at = twips_to_points(*pos);
        doc::TabStop stop{at, doc::TabAlign::Left, doc::TabLeader::None};
        // The low three bits are the alignment and the next three the leader: 0x0A is a right stop
        // with dots.
        switch (*descriptor & 0x7) {
        case 1: stop.align = doc::TabAlign::Center; break;
        case 2: stop.align = doc::TabAlign::Right; break;
        case 3: stop.align = doc::TabAlign::Decimal; break;
        case 4: stop.align = doc::TabAlign::Bar; break;
        default: break;
        }
        switch ((*descriptor >> 3) & 0x7) {
        case 1: stop.leader = doc::TabLeader::Dot; break;
        case 2: stop.leader = doc::TabLeader::Hyphen; break;
        case 3:
        case 4: stop.leader = doc::TabLeader::Underscore; break;
        case 5: stop.leader = doc::TabLeader::MiddleDot; break;
        default: break;
        }
        // A new stop replaces one at the same place, including a Clear stop added just above, so
        // deleting and setting the same position leaves the new stop.
        std::erase_if(tabs, [&](const doc::TabStop& s) { return std::fabs(s.pos - at) <= 0.05f; });
        tabs.push_back(stop);
    }
    std::stable_sort(tabs.begin(), tabs.end(), [](const doc::TabStop& a, const doc::TabStop& b) { return a.pos < b.pos; });
    props.tabs = std::move(tabs);
}

void apply_line_spacing(ParaProps& props, ByteSpan op)
{
    const auto d = i16_at(op, 0);
    if (!d)
        return;
    doc::LineSpacing spacing;
    const auto multiple = u16_at(op, 2);
    if (multiple && *multiple == 1) {
        spacing.rule = doc::LineRule::Multiple;
        spacing.value = clamp_points(static_cast<float>(std::abs(int{*d})) / 240.0f, 0.06f, 132.0f);
    } else if (*d < 0) {
        spacing.rule = doc::LineRule::Exactly;
        // Widened to int before negating, because -32768 has no positive counterpart in 16 bits.
        spacing.value = clamp_points(twips_to_points(-int{*d}), 0.7f, kMaxPagePoints);
    } else {
        spacing.rule = doc::LineRule::AtLeast;
        spacing.value = std::min(twips_to_points(*d), kMaxPagePoints);
    }
    props.lineSpacing = spacing;
}

}

std::optional<doc::Rgb> ico_rgb(std::uint32_t ico)
{
    if (ico < 1 || ico > 16)
        return std::nullopt;
    return kIcoColors[ico - 1];
}

// `rest` starts right after the opcode, and the result includes any size bytes at the front of the
// operand. It can be larger than `rest`, so callers have to compare the two before taking the
// operand.
std::optional<std::size_t> sprm_operand_len(std::uint16_t opcode, ByteSpan rest)
{
    if (opcode == kSprmTabsClose) {
        const auto b = u8_at(rest, 0);
        if (!b)
            return std::nullopt;
        if (*b != 255)
            return std::size_t{*b} + 1;
        const auto d = u8_at(rest, 1);
        if (!d)
            return std::nullopt;
        if (rest.size() <= 4 * std::size_t{*d} + 2)
            return std::nullopt;
        const std::size_t a = rest[2 + 4 * std::size_t{*d}];
        return 3 + 4 * std::size_t{*d} + 3 * a;
    }
    if (opcode == kSprmTableDefinition) {
        const auto w = u16_at(rest, 0);
        if (!w)
            return std::nullopt;
        // The table definition has a 16-bit size that is one less than the whole operand, its own
        // two bytes included: 32 stands for 33 bytes.
        return std::size_t{*w} + 1;
    }
    // For the other opcodes the top three bits give the length: 0x0835 has 0 there and takes 1
    // byte, 0x4A43 has 2 and takes 2, 0x6870 has 3 and takes 4. Only 6, as in 0xC60D, reaches the
    // default, where the first byte holds the size.
    switch (opcode >> 13) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 4:
    case 5:
        return 2;
    case 3:
        return 4;
    case 7:
        return 3;
    default: {
        const auto b = u8_at(rest, 0);
        if (!b)
            return std::nullopt;
        return std::size_t{*b} + 1;
    }
    }
}

// The last position only closes the last piece, so a cp at or beyond it belongs to none.
std::optional<std::size_t> piece_of_cp(const PieceTable& table, std::uint32_t cp)
{
    const auto index = last_not_above(table.cps, cp);
    if (!index || *index + 1 >= table.cps.size() || *index >= table.pieces.size())
        return std::nullopt;
    return index;
}

namespace {

// The character at cp of the piece `index`, which holds it.
CharLookup char_in_piece(const PieceTable& table, ByteSpan main_stream, std::uint32_t cp, std::size_t index)
{
    const Pcd& pcd = table.pieces[index];
    const std::uint32_t start = table.cps[index];
    const std::uint32_t next = table.cps[index + 1];
    const std::uint64_t offset = cp - start;
    if (pcd.compressed) {
        // Compressed text has one byte per character and its stored offset is doubled: fc 0x1000
        // with offset 3 is byte 0x803. Uncompressed, the same values give byte 0x1006.
        const std::uint64_t at = pcd.fc / 2 + offset;
        // When the text lies outside the stream the answer carries the start of the next piece,
        // where reading can go on.
        if (at >= main_stream.size())
            return {std::nullopt, next};
        const std::uint8_t b = main_stream[static_cast<std::size_t>(at)];
        const char32_t ch = b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b;
        return {CharAt{ch, 1}, std::nullopt};
    }
    const std::uint64_t at = pcd.fc + 2 * offset;
    if (at > main_stream.size() || main_stream.size() - at < 2)
        return {std::nullopt, next};
    const char16_t unit = *u16_at(main_stream, static_cast<std::size_t>(at));
    // The second half is looked for only inside the same piece, since the following piece may be
    // stored elsewhere. 0xD83D and 0xDE00 join to 0x1F600 and take two character positions. A half
    // without its partner becomes 0xFFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && cp + 1 < next) {
        const auto low = u16_at(main_stream, static_cast<std::size_t>(at + 2));
        if (low && *low >= 0xDC00 && *low <= 0xDFFF)
            return {CharAt{0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{*low} - 0xDC00), 2}, std::nullopt};
    }
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return {CharAt{0xFFFD, 1}, std::nullopt};
    return {CharAt{unit, 1}, std::nullopt};
}

// Adds 2 per character in both cases and halves the sum for compressed text, which comes to fc / 2
// plus the offset. The sum is 64 bits wide so that an overflow is seen; it gives 0, the same
// answer callers get for a cp outside the pieces.
std::uint32_t fc_in_piece(const PieceTable& table, std::uint32_t cp, std::size_t index)
{
    const Pcd& pcd = table.pieces[index];
    const std::uint64_t p = std::uint64_t{pcd.fc} + 2 * std::uint64_t{cp - table.cps[index]};
    if (p > 0xFFFFFFFFu)
        return 0;
    return pcd.compressed ? static_cast<std::uint32_t>(p / 2) : static_cast<std::uint32_t>(p);
}

}

CharLookup char_at_cp(const PieceTable& table, ByteSpan main_stream, std::uint32_t cp)
{
    if (table.cps.empty())
        return {};
    // A cp before the first piece has no character, but the answer tells where the text begins.
    if (cp < table.cps.front())
        return {std::nullopt, table.cps.front()};
    const auto index = piece_of_cp(table, cp);
    if (!index)
        return {};
    return char_in_piece(table, main_stream, cp, *index);
}

std::uint32_t fc_of_cp(const PieceTable& table, std::uint32_t cp)
{
    const auto index = piece_of_cp(table, cp);
    return index ? fc_in_piece(table, cp, *index) : 0;
}

// `m_valid` means that `m_piece` came from a successful lookup, so its closing position exists and
// can be read without a check. The remembered piece and the one after it are tried first; a jump
// falls back to the binary search, and a failed search clears the flag.
std::optional<std::size_t> PieceCursor::piece_of(std::uint32_t cp)
{
    const PieceTable& t = *m_table;
    if (m_valid && t.cps[m_piece] <= cp && cp < t.cps[m_piece + 1])
        return m_piece;
    // The next piece is where a walk in order goes.
    if (m_valid && m_piece + 2 < t.cps.size() && m_piece + 1 < t.pieces.size() && t.cps[m_piece + 1] <= cp &&
        cp < t.cps[m_piece + 2]) {
        ++m_piece;
        return m_piece;
    }
    const auto index = piece_of_cp(t, cp);
    m_valid = index.has_value();
    if (index)
        m_piece = *index;
    return index;
}

CharLookup PieceCursor::char_at(ByteSpan main_stream, std::uint32_t cp)
{
    const PieceTable& t = *m_table;
    if (t.cps.empty())
        return {};
    if (cp < t.cps.front())
        return {std::nullopt, t.cps.front()};
    const auto index = piece_of(cp);
    if (!index)
        return {};
    return char_in_piece(t, main_stream, cp, *index);
}

std::uint32_t PieceCursor::fc_of(std::uint32_t cp)
{
    const auto index = piece_of(cp);
    return index ? fc_in_piece(*m_table, cp, *index) : 0;
}

// Returns the modifiers together with the range of file positions they hold for, so one lookup can
// serve a whole run.
ChpxRun chpx_run_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc)
{
    // Without a page the answer holds for the single position only.
    ChpxRun out{{}, fc, fc == 0xFFFFFFFFu ? fc : fc + 1};
    const auto index = last_not_above(bins.fcs, fc);
    if (!index || *index >= bins.pns.size())
        return out;
    const std::uint32_t pn = bins.pns[*index];
    if (pn > kMaxPageNumber)
        return out;
    const auto page = slice(main_stream, std::size_t{pn} * kPage, kPage);
    if (!page)
        return out;
    const std::size_t crun = (*page)[kPage - 1];
    const std::size_t n = std::min(crun, kMaxCharRuns);
    if (n == 0)
        return out;
    const auto run = run_for(*page, n, fc);
    if (!run)
        return out;
    // The run holds from its start up to the next run's start, within the bin table's interval.
    std::uint32_t lo = std::max(*u32_at(*page, 4 * *run), bins.fcs[*index]);
    // For an interval from 2048 to 4096 and runs starting at 2048, 2100 and 2200, fc 2150 gets the
    // range 2100 to 2200. The last run has no successor and ends with the interval at 4096.
    std::uint32_t hi = *index + 1 < bins.fcs.size() ? bins.fcs[*index + 1] : 0xFFFFFFFFu;
    if (*run + 1 < n)
        hi = std::min(hi, *u32_at(*page, 4 * (*run + 1)));
    if (hi <= fc || lo > fc) {
        lo = fc;
        hi = fc + 1;
    }
    out.lo = lo;
    out.hi = hi;
    // One byte per run follows the positions and holds half the offset of the modifiers, so an
    // entry never points past byte 510. Zero means the run has none; its range is still returned.
    const std::size_t entry = (*page)[4 * (n + 1) + *run];
    if (entry == 0)
        return out;
    const std::size_t at = 2 * entry;
    // The first byte is the length: an entry of 240 leads to byte 480, and a length of 6 gives
    // bytes 481 to 486.
    const std::size_t c = (*page)[at];
    if (at + c >= kPage)
        return out;
    out.grpprl = page->subspan(at + 1, c);
    return out;
}

ByteSpan chpx_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc)
{
    return chpx_run_at_fc(bins, main_stream, fc).grpprl;
}

// Finds the style index and modifiers of the paragraph that covers fc. Any failure before the
// record is found gives an empty result.
Papx papx_at_fc(const BinTable& bins, ByteSpan main_stream, std::uint32_t fc)
{
    const auto page = page_for(bins, main_stream, fc);
    if (!page)
        return {};
    const std::size_t crun = (*page)[kPage - 1];
    // Rejects a count whose positions would not fit before the count byte, which also keeps the
    // subtraction below from wrapping.
    if (4 * crun + 4 > kPage - 1)
        return {};
    // 507 is the page without its count byte and the closing position. For 20 runs 427 bytes
    // remain, room for 32 records of 13 bytes, so all 20 are used.
    const std::size_t n = std::min(crun, (507 - 4 * crun) / kPapRunBytes);
    if (n == 0)
        return {};
    const auto run = run_for(*page, n, fc);
    if (!run)
        return {};
    const std::size_t record = 4 * (n + 1) + kPapRunBytes * *run;
    if (record > kPage - 1)
        return {};
    const std::size_t entry = (*page)[record];
    if (entry == 0)
        return {};
    const std::size_t k = 2 * entry;
    std::size_t start = 0;
    std::size_t length = 0;
    // A nonzero byte c means 2 * c - 1 bytes follow; zero means the next byte holds the count of
    // byte pairs. So 5 gives 9 bytes, and 0 then 5 gives 10. The first two are the style index.
    const std::size_t c = (*page)[k];
    if (c != 0) {
        start = k + 1;
        length = 2 * c - 1;
    } else {
        if (k + 1 >= kPage)
            return {};
        start = k + 2;
        length = 2 * std::size_t{(*page)[k + 1]};
    }
    if (length < 2)
        return {};
    Papx out;
    out.istd = start + 2 <= kPage ? *u16_at(*page, start) : 0;
    // Modifiers that run past the page are dropped while the style index is kept.
    if (start + length <= kPage)
        out.grpprl = page->subspan(start + 2, length - 2);
    return out;
}

// Applies one modifier to `props`; `base` is consulted only by the toggles. An unknown opcode or
// an operand too short for its value changes nothing, except that an empty toggle operand turns
// the property off.
void apply_chp_sprm(CharProps& props, const Sprm& sprm, const CharProps& base, const FontNames& fonts)
{
    const ByteSpan op = sprm.operand;
    switch (sprm.opcode) {
    case 0x0835: apply_toggle(props.bold, op, base.bold); break;
    case 0x0836: apply_toggle(props.italic, op, base.italic); break;
    case 0x0837: apply_toggle(props.strike, op, base.strike); break;
    case 0x083A: apply_toggle(props.smallCaps, op, base.smallCaps); break;
    case 0x083B: apply_toggle(props.caps, op, base.caps); break;
    case 0x083C: apply_toggle(props.hidden, op, base.hidden); break;
    case 0x2A0C:
        if (!op.empty() && op[0] <= 16)
            props.highlight = kIcoHighlights[op[0]];
        break;
    case 0x2A3E:
        if (!op.empty())
            props.underline = op[0] < kUnderlines.size() ? kUnderlines[op[0]] : UK::Single;
        break;
    case 0x2A42:
        if (!op.empty() && op[0] <= 16)
            props.color = op[0] == 0 ? doc::Color::automatic() : doc::Color::rgb(kIcoColors[op[0] - 1]);
        break;
    case 0x4845:
        // Only the sign counts: negative is subscript, positive superscript, and the distance is
        // not kept.
        if (auto v = i16_at(op, 0))
            props.vertAlign = *v < 0 ? doc::VertAlign::Subscript
                                     : (*v == 0 ? doc::VertAlign::Baseline : doc::VertAlign::Superscript);
        break;
    case 0x4A43:
        if (auto v = u16_at(op, 0))
            props.size = std::min(std::max(1.0f, static_cast<float>(*v) * 0.5f), kMaxFontSize);
        break;
    case 0x4A4F:
        // A font number outside the table leaves the font as it was.
        if (auto v = u16_at(op, 0); v && *v < fonts.size())
            props.font = fonts[*v];
        break;
    // Tracked changes: the ids are placeholders until the author and date of the mark are known.
    case 0x0800:
        if (!op.empty())
            props.del = op[0] ? std::optional<std::uint32_t>(kDeleteRevision) : std::nullopt;
        break;
    case 0x0801:
        if (!op.empty())
            props.ins = op[0] ? std::optional<std::uint32_t>(kInsertRevision) : std::nullopt;
        break;
    // Right-to-left and complex-script text (Arabic, Hebrew) carry their own direction, font,
    // size and emphasis.
    case 0x085A: apply_toggle(props.rtl, op, base.rtl); break;
    case 0x0882: apply_toggle(props.cs, op, base.cs); break;
    case 0x085C: apply_toggle(props.boldCs, op, base.boldCs); break;
    case 0x085D: apply_toggle(props.italicCs, op, base.italicCs); break;
    case 0x4A5E:
        if (auto v = u16_at(op, 0); v && *v < fonts.size())
            props.fontCs = fonts[*v];
        break;
    case 0x4A61:
        if (auto v = u16_at(op, 0))
            props.sizeCs = std::min(std::max(1.0f, static_cast<float>(*v) * 0.5f), kMaxFontSize);
        break;
    case 0x6870:
        // Uses the first three of the four operand bytes as red, green and blue.
        if (op.size() >= 3)
            props.color = doc::Color::rgb({op[0], op[1], op[2]});
        break;
    default:
        break;
    }
}

// Changes gather in a copy while `base` stays as it was, so toggles do not depend on earlier
// modifiers in the list. Modifiers of other groups are passed over.
CharProps apply_char_grpprl(const CharProps& base, ByteSpan grpprl, const FontNames& fonts)
{
    CharProps props = base;
    walk_grpprl(grpprl, [&](const Sprm& sprm) {
        if (sprm.group() == SprmGroup::Character)
            apply_chp_sprm(props, sprm, base, fonts);
    });
    return props;
}

void apply_pap_sprm(ParaProps& props, const Sprm& sprm)
{
    const ByteSpan op = sprm.operand;
    const auto byte = u8_at(op, 0);
    // Indents may be negative, for text hanging into the margin, while spacing before and after is
    // held at 0 or more.
    const auto indent = [&](std::optional<float>& field) {
        if (auto v = i16_at(op, 0))
            field = clamp_points(twips_to_points(*v), -kMaxIndent, kMaxIndent);
    };
    const auto space = [&](std::optional<float>& field) {
        if (auto v = i16_at(op, 0))
            field = clamp_points(twips_to_points(*v), 0.0f, 2 * kMaxPagePoints);
    };
    const auto chars = [&](std::optional<float>& field) {
        if (auto v = i16_at(op, 0))
            field = static_cast<float>(*v) / 100.0f;
    };
    switch (sprm.opcode) {
    case 0x2403:
    case 0x2461:
        if (byte) {
            static constexpr doc::ParaAlign kAligns[] = {doc::ParaAlign::Left, doc::ParaAlign::Center,
                                                         doc::ParaAlign::Right, doc::ParaAlign::Justify,
                                                         doc::ParaAlign::Distribute};
            props.align = *byte < 5 ? kAligns[*byte] : doc::ParaAlign::Left;
        }
        break;
    case 0x2405:
        if (byte && is_keep_on(*byte))
            props.keepLines = true;
        break;
    case 0x2406:
        if (byte && is_keep_on(*byte))
            props.keepNext = true;
        break;
    case 0x2407:
        if (byte && is_keep_on(*byte))
            props.pageBreakBefore = true;
        break;
    case 0x2441:
        if (byte)
            props.bidi = *byte != 0;
        break;
    case 0x2640:
        if (byte)
            props.outlineLevel = std::min<std::uint8_t>(*byte, 8);
        break;
    case 0x4455: chars(props.indentRightChars); break;
    case 0x4456: chars(props.indentLeftChars); break;
    case 0x4457: chars(props.indentFirstChars); break;
    case 0x6412: apply_line_spacing(props, op); break;
    case 0x840E:
    case 0x845D: indent(props.indentRight); break;
    case 0x840F:
    case 0x845E: indent(props.indentLeft); break;
    case 0x8411:
    case 0x8460: indent(props.indentFirst); break;
    case 0xA413: space(props.spaceBefore); break;
    case 0xA414: space(props.spaceAfter); break;
    case 0xC60D:
    case kSprmTabsClose: apply_tabs(props, sprm); break;
    default: break;
    }
}

// A piece carries its extra formatting in 16 bits. With bit 0 clear, bits 1 to 7 select a modifier
// and the high byte is its operand: 0x01AA selects 0x55 with value 1 and turns bold on. With bit 0
// set, the remaining bits are an index into the table's modifier lists, so 0x0007 is list 3.
// Unlisted selectors and indexes out of range change nothing.
void apply_piece_prm(CharProps& props, std::uint16_t prm, const PieceTable& table, const CharProps& base,
                     const FontNames& fonts)
{
    if ((prm & 1) == 0) {
        const std::uint8_t isprm = (prm >> 1) & 0x7F;
        const std::uint8_t value = static_cast<std::uint8_t>(prm >> 8);
        std::uint16_t opcode = 0;
        switch (isprm) {
        case 0x4D: opcode = 0x2A0C; break;
        case 0x55: opcode = 0x0835; break;
        case 0x56: opcode = 0x0836; break;
        case 0x57: opcode = 0x0837; break;
        case 0x5A: opcode = 0x083A; break;
        case 0x5B: opcode = 0x083B; break;
        case 0x5C: opcode = 0x083C; break;
        case 0x5E: opcode = 0x2A3E; break;
        case 0x62: opcode = 0x2A42; break;
        default: return;
        }
        // The modifier only refers to this byte, which therefore has to outlive the call below.
        const std::uint8_t operand[1] = {value};
        apply_chp_sprm(props, Sprm{opcode, ByteSpan(operand, 1)}, base, fonts);
        return;
    }
    const std::size_t index = prm / 2;
    if (index >= table.prcs.size())
        return;
    walk_grpprl(table.prcs[index], [&](const Sprm& sprm) {
        if (sprm.group() == SprmGroup::Character)
            apply_chp_sprm(props, sprm, base, fonts);
    });
}

}
