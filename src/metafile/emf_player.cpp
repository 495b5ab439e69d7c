/*
 * Plays an enhanced metafile by walking its records in file order and turning each known type into
 * calls that change the playback state or draw. play_emf checks the header, derives the picture's
 * frame and device scale from it, then hands the records one at a time to dispatch. State set by
 * one record, such as mapping, objects, clip or text settings, is in force for those that follow,
 * so the order matters. Bitmap records meet in one helper that decodes, applies the blend mode and
 * emits the image. A malformed record ends the walk but keeps what was already played.
 */
#include "metafile/players.h"
#include "metafile/record_reader.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>

namespace calvera::metafile {

namespace {

// The walk stops at this type before dispatching or counting it.
constexpr std::uint32_t kEof = 14;
// Lowest offset at which the walk may begin, even when the header states a smaller size for
// itself.
constexpr std::size_t kFirstRecord = 88;
// An inch is 72 points or 2540 hundredths of a millimetre, so a frame 21000 wide comes to about
// 595.3 points.
constexpr double kHundredthMmToPt = 72.0 / 2540.0;

// Needs at least 44 bytes, which play_emf has checked, because the bounds and the frame are read
// before any size test guards their use. If neither the frame nor the bounds are usable, the
// basis, origin and extent keep their defaults.
void frame_from_header(const RecordReader& h, PlayerResult& out)
{
    const bool has_frame = h.size() >= 76;
    // Pixel and millimetre sizes must all be positive, as they serve as dividends and divisors
    // below.
    const bool has_device = h.size() >= 88 && h.i32(72) > 0 && h.i32(76) > 0 && h.i32(80) > 0 && h.i32(84) > 0;
    const double fl = h.i32(24), ft = h.i32(28), fr = h.i32(32), fb = h.i32(36);
    if (has_frame && fr > fl && fb > ft && has_device) {
        // Pixels per hundredth of a millimetre. A device 1920 pixels and 480 mm wide gives 0.04,
        // so a frame 10000 wide has an extent of 400 pixels.
        const DPoint k{double(h.i32(72)) / h.i32(80) / 100, double(h.i32(76)) / h.i32(84) / 100};
        out.basis = SizeBasis::Scaled;
        out.origin = {k.x * fl, k.y * ft};
        out.extent = {k.x * (fr - fl), k.y * (fb - ft)};
        out.size_pt = {(fr - fl) * kHundredthMmToPt, (fb - ft) * kHundredthMmToPt};
    } else if (h.i32(16) > h.i32(8) && h.i32(20) > h.i32(12)) {
        out.basis = SizeBasis::Device;
        out.origin = {double(h.i32(8)), double(h.i32(12))};
        // Converted to double before subtracting, so that extreme bounds cannot overflow 32-bit
        // arithmetic.
        out.extent = {double(h.i32(16)) - h.i32(8), double(h.i32(20)) - h.i32(12)};
    }
    // The device scale is stored whenever it is known, even if the frame was unusable.
    if (has_device) {
        const DPoint ppm{double(h.i32(72)) / h.i32(80), double(h.i32(76)) / h.i32(84)};
        if (std::isfinite(ppm.x) && std::isfinite(ppm.y) && ppm.x > 0 && ppm.y > 0)
            out.state.mapping.px_per_mm = ppm;
    }
}

// The 16-bit forms of the poly records hold i16 pairs.
std::optional<std::vector<DPoint>> poly_points(const RecordReader& r, bool wide)
{
    if (r.size() < 28)
        return std::nullopt;
    const std::uint32_t count = r.u32(24);
    // The count comes from the file, so it is capped before any points are read.
    if (count > kMaxRecordPoints)
        return std::nullopt;
    return read_points(r.bytes, 28, count, wide);
}

void poly_polygon(PlaybackState& s, const RecordReader& r, bool wide, bool closed)
{
    if (r.size() < 28)
        return;
    const std::uint32_t polys = r.u32(24);
    // The per-polygon counts begin at offset 32 with the points right after them. The 64-bit
    // product keeps a large count from wrapping past this test.
    if (polys > kMaxRecordPoints || r.size() < 32 + 4ULL * polys)
        return;
    std::vector<std::uint32_t> counts(polys);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < polys; ++i) {
        counts[i] = r.u32(32 + 4 * std::size_t(i));
        // The total is summed from the counts rather than taken from the record, so the points
        // read match the counts given to draw_poly_polygon. Checking it on each pass also stops
        // the loop early.
        total += counts[i];
        if (total > kMaxRecordPoints)
            return;
    }
    const auto points = read_points(r.bytes, 32 + 4 * std::size_t(polys), total, wide);
    if (points)
        draw_poly_polygon(s, *points, counts, closed);
}

// The bitmap fields: `header_field` and `bits_field` each hold an offset and a size.
void blt_bitmap(PlaybackState& s, const RecordReader& r, DestRect dest, double sx, double sy, double sw, double sh,
                std::size_t header_field, std::size_t bits_field, std::uint64_t flags)
{
    if (!r.has(header_field, 8) || !r.has(bits_field, 8))
        return;
    const std::uint32_t ho = r.u32(header_field), hs = r.u32(header_field + 4);
    const std::uint32_t bo = r.u32(bits_field), bs = r.u32(bits_field + 4);
    // Both offsets are relative to the start of the record, and each block must lie inside it
    // before subspan may cut it out. Empty pixel data draws nothing.
    if (bs == 0 || !r.has(ho, hs) || !r.has(bo, bs))
        return;
    const SourceRect src{sat_from_double(sx), sat_from_double(sy), sat_from_double(sw), sat_from_double(sh)};
    // The top byte of a 32-bit pixel is kept as alpha only for alpha-blend records; otherwise
    // decode_dib makes every pixel opaque.
    const bool keep_alpha = (flags & 1) != 0;
    auto image = decode_dib(r.bytes.subspan(ho, hs), r.bytes.subspan(bo, bs), keep_alpha, src, dest);
    if (!image)
        return;
    apply_blt_mode(*image, flags);
    // Copied out first, so that the call below does not read the image in the same argument list
    // that moves from it.
    const double x = image->x, y = image->y, w = image->w, h = image->h;
    emit_image(s, x, y, w, h, std::move(*image));
}

// These operations need no source: bit_blt passes them to pat_blt and never looks at the bitmap
// fields.
bool is_pattern_rop(std::uint32_t rop) { return rop == 0x00000042 || rop == 0x00F00021 || rop == 0x00FF0062; }

void bit_blt(PlaybackState& s, const RecordReader& r, bool stretch)
{
    if (r.size() < 44)
        return;
    const DestRect dest{double(r.i32(24)), double(r.i32(28)), double(r.i32(32)), double(r.i32(36))};
    const std::uint32_t rop = r.u32(40);
    if (is_pattern_rop(rop)) {
        pat_blt(s, dest.x, dest.y, dest.w, dest.h, rop);
        return;
    }
    // Fields past the end of a short record count as 0.
    const double sx = r.size() >= 48 ? r.i32(44) : 0, sy = r.size() >= 52 ? r.i32(48) : 0;
    double sw = 0, sh = 0;
    if (stretch) {
        sw = r.size() >= 104 ? r.i32(100) : 0;
        sh = r.size() >= 108 ? r.i32(104) : 0;
    }
    // The operation goes into the upper 32 bits and bit 0 stays clear, which sends apply_blt_mode
    // down its raster branch.
    blt_bitmap(s, r, dest, sx, sy, sw, sh, 84, 92, std::uint64_t(rop) << 32);
}

// EXTTEXTOUTA and EXTTEXTOUTW: the reference point, the characters and their optional spacing.
void text_out(PlaybackState& s, const RecordReader& r, bool wide)
{
    if (r.size() < 76)
        return;
    const std::uint32_t count = r.u32(44), at = r.u32(48), options = r.u32(52), dx_at = r.u32(72);
    // The character data must lie within the record. Wide text takes two bytes per unit, so the
    // count is widened before it is doubled.
    if (!r.has(at, std::size_t(count) * (wide ? 2 : 1)))
        return;
    const std::u32string text =
        wide ? r.utf16(at, count)
             : decode_ansi(r.bytes.subspan(at, count), text_charset(s.text));
    // With ETO_PDY the spacing holds a horizontal and a vertical distance per character.
    const std::size_t step = (options & 0x2000) ? 8 : 4;
    std::vector<double> advances;
    // Dividing the record size first keeps a huge count from wrapping the product or reserving too
    // much memory. Without valid spacing the advances stay empty and the text is still drawn.
    if (dx_at != 0 && count <= r.size() / step && r.has(dx_at, std::size_t(count) * step)) {
        advances.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            advances.push_back(r.i32(dx_at + i * step));
    }
    // TA_UPDATECP: the text starts at the current position.
    const DPoint reference = (s.text.align & 1) ? s.current : DPoint{double(r.i32(36)), double(r.i32(40))};
    draw_text(s, reference, text, advances);
}

// EXTSELECTCLIPRGN: the region's rectangles are device units; a record without region data and
// RGN_COPY removes the clip.
void select_clip_region(PlaybackState& s, const RecordReader& r)
{
    if (r.size() < 16)
        return;
    const std::uint32_t data = r.u32(8), mode = r.u32(12);
    std::vector<std::array<double, 4>> rects;
    if (data >= 32 && r.has(16, data)) {
        // The stated count is limited by the room in the data and by the clip limit. With 64 bytes
        // of region data, 32 are its header and two rectangles of 16 fit, even if five are
        // claimed.
        const std::uint64_t count = std::min<std::uint64_t>({r.u32(24), (data - 32) / 16, kMaxClipRects});
        rects.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t at = 48 + std::size_t(i) * 16;
            rects.push_back({double(r.i32(at)), double(r.i32(at + 4)), double(r.i32(at + 8)), double(r.i32(at + 12))});
        }
    } else if (data != 0) {
        return;  // region data that the record does not hold
    }
    select_clip_rects(s, rects, mode);
}

// Each case tests the record's length before reading its fields, so a record too short for its
// type is skipped and leaves the state as it was. Fields start at offset 8, after the type and the
// size.
void dispatch(PlaybackState& s, std::uint32_t type, const RecordReader& r)
{
    const std::size_t n = r.size();
    // Most point records come in two types that share a case. The lower number holds 32-bit
    // coordinates, and comparing the type with it selects the width.
    auto points = [&](bool wide) { return poly_points(r, wide); };
    switch (type) {
    case 2:
    case 85:
        if (auto p = points(type == 2); p && !p->empty())
            draw_poly_bezier(s, *p);
        break;
    case 3:
    case 86:
        if (auto p = points(type == 3))
            draw_polygon(s, *p, true, true, true);
        break;
    case 4:
    case 87:
        if (auto p = points(type == 4))
            draw_polygon(s, *p, false, false, true);
        break;
    case 5:
    case 88:
        if (auto p = points(type == 5))
            poly_bezier_to(s, *p);
        break;
    case 6:
    case 89:
        if (auto p = points(type == 6))
            line_to_points(s, *p);
        break;
    case 7:
    case 90: poly_polygon(s, r, type == 7, false); break;
    case 8:
    case 91: poly_polygon(s, r, type == 8, true); break;
    case 9:
        if (n >= 16) {
            s.mapping.window_ext = {double(r.i32(8)), double(r.i32(12))};
            s.window_ext_set = true;
        }
        break;
    case 10:
        if (n >= 16)
            s.mapping.window_org = {double(r.i32(8)), double(r.i32(12))};
        break;
    case 11:
        if (n >= 16) {
            s.mapping.viewport_ext = {double(r.i32(8)), double(r.i32(12))};
            s.viewport_ext_set = true;
        }
        break;
    case 12:
        if (n >= 16)
            s.mapping.viewport_org = {double(r.i32(8)), double(r.i32(12))};
        break;
    case 17:
        if (n >= 12)
            s.mapping.map_mode = r.u32(8);
        break;
    case 19:
        if (n >= 12)
            s.even_odd = r.u32(8) != 2;
        break;
    case 20:
        if (n >= 12)
            s.rop_nop = r.u32(8) == 11;
        break;
    case 27:
        if (n >= 16)
            move_to(s, r.i32(8), r.i32(12));
        break;
    case 33: save_dc(s); break;
    case 34:
        if (n >= 12)
            restore_dc(s, r.i32(8));
        break;
    case 35:
    case 36: {
        // Type 35 carries no mode and always passes 4, while type 36 reads its mode from offset 32
        // and so needs four more bytes.
        if (n < (type == 35 ? 32U : 36U))
            break;
        const Xform x{r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)};
        modify_world_transform(s, x, type == 35 ? 4 : r.u32(32));
        break;
    }
    case 37:
        if (n >= 12)
            select_object(s, r.u32(8));
        break;
    case 38:
        if (n >= 28)
            create_object(s, r.u32(8),
                          {GdiObject::Kind::Pen, double(r.i32(16)), r.u32(12), from_colorref(r.u32(24))});
        break;
    case 39:
        // The last brush field is optional: a record of 20 to 23 bytes still creates the brush,
        // with 0 in its place.
        if (n >= 20)
            create_object(s, r.u32(8),
                          {GdiObject::Kind::Brush, 0, r.u32(12), from_colorref(r.u32(16)), nullptr,
                           n >= 24 ? r.u32(20) : 0});
        break;
    case 18:
        if (n >= 12)
            s.background.opaque = r.u32(8) != 1;
        break;
    case 25:
        if (n >= 12)
            s.background.color = from_colorref(r.u32(8));
        break;
    case 26:
        if (n >= 16)
            offset_clip(s, r.i32(8), r.i32(12));
        break;
    case 29:
    case 30:
        if (n >= 24) {
            const double l = r.i32(8), t = r.i32(12), rt = r.i32(16), b = r.i32(20);
            if (type == 30)
                intersect_clip_rect(s, l, t, rt, b);
            else
                exclude_clip_rect(s, l, t, rt, b);
        }
        break;
    case 67:
        if (n >= 12)
            select_clip_path(s, r.u32(8));
        break;
    case 75: select_clip_region(s, r); break;
    case 40:
        if (n >= 12)
            delete_object(s, r.u32(8));
        break;
    case 42:
        if (n >= 24)
            draw_ellipse(s, r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        break;
    case 43:
        if (n >= 24)
            draw_rectangle(s, r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        break;
    case 44:
        if (n >= 32)
            draw_round_rect(s, r.i32(8), r.i32(12), r.i32(16), r.i32(20), r.i32(24), r.i32(28));
        break;
    case 45:
    case 46:
    case 47:
        if (n >= 40) {
            const ArcKind kind = type == 45 ? ArcKind::Arc : type == 46 ? ArcKind::Chord : ArcKind::Pie;
            draw_arc(s, kind, r.i32(8), r.i32(12), r.i32(16), r.i32(20), {double(r.i32(24)), double(r.i32(28))},
                     {double(r.i32(32)), double(r.i32(36))});
        }
        break;
    case 54:
        if (n >= 16) {
            const DPoint p{double(r.i32(8)), double(r.i32(12))};
            line_to_points(s, std::span(&p, 1));
        }
        break;
    case 59: begin_path(s); break;
    case 60: end_path(s); break;
    case 61: close_figure(s); break;
    case 62: fill_stroke_path(s, true, false); break;
    case 63: fill_stroke_path(s, true, true); break;
    case 64: fill_stroke_path(s, false, true); break;
    case 76:
    case 77: bit_blt(s, r, type == 77); break;
    case 80: {
        // Empty or negative sizes are refused here, since decode_dib would take a size below 1 to
        // mean the whole bitmap.
        if (n < 72 || r.i32(40) <= 0 || r.i32(44) <= 0)
            break;
        const double sw = r.i32(40), sh = r.i32(44);
        const DestRect dest{double(r.i32(24)), double(r.i32(28)), sw, sh};
        // Computed in double, so subtracting a large unsigned value yields a negative y instead of
        // wrapping. decode_dib then cuts off what lies outside the bitmap.
        const double sy = double(r.i32(36)) - double(r.u32(68));
        // This operation is none of those apply_blt_mode acts on, so the pixels stay opaque.
        blt_bitmap(s, r, dest, r.i32(32), sy, sw, sh, 48, 56, std::uint64_t(0x00CC0020) << 32);
        break;
    }
    case 81: {
        if (n < 72)
            break;
        const DestRect dest{double(r.i32(24)), double(r.i32(28)), n >= 76 ? double(r.i32(72)) : 0,
                            n >= 80 ? double(r.i32(76)) : 0};
        blt_bitmap(s, r, dest, r.i32(32), r.i32(36), r.i32(40), r.i32(44), 48, 56, std::uint64_t(r.u32(68)) << 32);
        break;
    }
    case 95: {
        if (n < 44)
            break;
        const std::uint32_t style = r.u32(28);
        // A cosmetic pen is one device pixel whatever its record says.
        const double width = (style & 0xF0000) != 0 ? double(r.u32(32)) : 0;
        // A value of 1 at offset 36 stores style 5 whatever the style bits say. Otherwise the low
        // four bits are kept: style 0x10002 with width 3 gives a pen of width 3 and style 2.
        const std::uint32_t stored = r.u32(36) == 1 ? 5 : (style & 0xF);
        create_object(s, r.u32(8), {GdiObject::Kind::Pen, width, stored, from_colorref(r.u32(40))});
        break;
    }
    case 22:
        if (n >= 12)
            s.text.align = r.u32(8);
        break;
    case 24:
        if (n >= 12)
            s.text.color = from_colorref(r.u32(8));
        break;
    case 82: {
        // The face name fills offsets 40 to 103, as 32 UTF-16 units.
        if (n < 104)
            break;
        Font font;
        font.height = r.i32(12);
        font.escapement = r.i32(20);
        font.weight = std::uint32_t(std::max(r.i32(28), 0));
        font.italic = r.u8(32) != 0;
        font.charset = r.u8(35);
        std::u32string name = r.utf16(40, 32);
        // Whatever follows the first terminator is dropped; a name that fills all its units has
        // none and is kept whole.
        name = name.substr(0, name.find(U'\0'));
        for (char32_t c : name)
            base::utf8::append(font.face, c);
        create_object(s, r.u32(8), {GdiObject::Kind::Font, 0, 0, {}, std::make_shared<const Font>(std::move(font))});
        break;
    }
    case 83:
    case 84: text_out(s, r, type == 84); break;
    case 114: {
        if (n < 44)
            break;
        const DestRect dest{double(r.i32(24)), double(r.i32(28)), double(r.i32(32)), double(r.i32(36))};
        const double sx = n >= 48 ? r.i32(44) : 0, sy = n >= 52 ? r.i32(48) : 0;
        const double sw = n >= 104 ? r.i32(100) : 0, sh = n >= 108 ? r.i32(104) : 0;
        // Packs the flags as apply_blt_mode reads them. A byte of 128 at offset 42 and 1 at offset
        // 43 give 0x18001: blend, constant alpha 128 and per-pixel alpha.
        const std::uint64_t flags = 1 | std::uint64_t(r.u8(42)) << 8 | std::uint64_t(r.u8(43) & 1) << 16;
        blt_bitmap(s, r, dest, sx, sy, sw, sh, 84, 92, flags);
        break;
    }
    default: break;  // palettes, comments and the rest
    }
}

}

Result<PlayerResult> play_emf(std::span<const std::uint8_t> bytes)
{
    const RecordReader head{bytes};
    if (bytes.size() < 44 || head.u32(0) != 1 || head.u32(40) != 0x464D4520)
        return tl::make_unexpected(Error(ErrorKind::BadHeader));
    PlayerResult out;
    frame_from_header(head, out);
    PlaybackState& s = out.state;
    // A header size beyond the end of the file is harmless to the loop, whose first test then
    // fails, and the result is the NoRecords error.
    std::size_t offset = std::max<std::size_t>(head.u32(4), kFirstRecord);
    std::uint64_t counted = 0;
    while (offset <= bytes.size() && bytes.size() - offset >= 8) {
        const RecordReader at{bytes.subspan(offset)};
        const std::uint32_t type = at.u32(0), size = at.u32(4);
        // A minimum size of 8 guarantees that the offset advances, and the comparison with the
        // remaining bytes keeps the subspan inside the file.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset || type == kEof)
            break;
        // The reader covers this record alone, so offsets stored in it cannot reach into its
        // neighbours.
        dispatch(s, type, RecordReader{bytes.subspan(offset, size)});
        // Types that dispatch ignores are counted too, so NoRecords means that not one well-formed
        // record came before the end.
        ++counted;
        if (s.stopped)
            break;
        offset += size;
    }
    if (counted == 0)
        return tl::make_unexpected(Error(ErrorKind::NoRecords));
    return out;
}

}
