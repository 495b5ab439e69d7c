#include "metafile/players.h"
#include "metafile/record_reader.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>

namespace calvera::metafile {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;

struct WmfPlayer {
    PlaybackState& s;
    bool auto_viewport_done = false;
    bool viewport_record_seen = false;

    // Points are stored y before x in most records.
    DPoint yx(const RecordReader& r, std::size_t at) const { return {double(r.i16(at + 2)), double(r.i16(at))}; }

    void blt_dib(const RecordReader& r, DestRect dest, SourceRect src, std::size_t at, std::uint32_t rop)
    {
        if (at > r.size())
            return;
        const auto packed = r.bytes.subspan(at);
        const auto header = parse_dib_header(packed);
        if (!header)
            return;
        const std::uint64_t start = std::uint64_t(header->table_offset) + 4ULL * header->colours;
        if (start > packed.size())
            return;
        auto image = decode_dib(packed, packed.subspan(std::size_t(start)), false, src, dest);
        if (!image)
            return;
        apply_blt_mode(*image, std::uint64_t(rop) << 32);
        const double x = image->x, y = image->y, w = image->w, h = image->h;
        emit_image(s, x, y, w, h, std::move(*image));
    }

    static bool is_pattern_rop(std::uint32_t rop)
    {
        return rop == 0x00000042 || rop == 0x00F00021 || rop == 0x00FF0062;
    }

    void bitmap_record(std::uint16_t function, const RecordReader& r, std::uint32_t words)
    {
        const std::uint32_t rop = r.u32(6);
        auto i = [&](std::size_t at) { return double(r.i16(at)); };
        auto dest = [&](std::size_t x, std::size_t y, std::size_t w, std::size_t h) {
            return DestRect{i(x), i(y), i(w), i(h)};
        };
        if (function == 0x0940) {
            if (words <= 12) {
                const DestRect d = dest(22, 20, 18, 16);
                pat_blt(s, d.x, d.y, d.w, d.h, rop);
                return;
            }
            const DestRect d = dest(20, 18, 16, 14);
            if (is_pattern_rop(rop)) {
                pat_blt(s, d.x, d.y, d.w, d.h, rop);
                return;
            }
            const SourceRect src{r.i16(12), r.i16(10), r.i16(16), r.i16(14)};
            blt_dib(r, d, src, 22, rop);
        } else if (function == 0x0B41) {
            if (words <= 14) {
                const DestRect d = dest(26, 24, 22, 20);
                pat_blt(s, d.x, d.y, d.w, d.h, rop);
                return;
            }
            const DestRect d = dest(24, 22, 20, 18);
            if (is_pattern_rop(rop)) {
                pat_blt(s, d.x, d.y, d.w, d.h, rop);
                return;
            }
            const SourceRect src{r.i16(16), r.i16(14), r.i16(12), r.i16(10)};
            blt_dib(r, d, src, 26, rop);
        } else {
            const SourceRect src{r.i16(18), r.i16(16), r.i16(14), r.i16(12)};
            blt_dib(r, dest(26, 24, 22, 20), src, 28, rop);
        }
    }

    void create_font(const RecordReader& r)
    {
        if (r.size() < 24) {
            create_placeholder(s);
            return;
        }
        Font font;
        font.height = r.i16(6);
        font.escapement = r.i16(10);
        font.weight = std::uint32_t(std::max<std::int16_t>(r.i16(14), 0));
        font.italic = r.u8(16) != 0;
        font.charset = r.u8(19);
        std::vector<std::uint8_t> name;
        for (std::size_t i = 24; i < r.size() && i < 56 && r.bytes[i] != 0; ++i)
            name.push_back(r.bytes[i]);
        for (char32_t c : decode_ansi(name, 0))
            base::utf8::append(font.face, c);
        create_object(s, kLowestFree, {GdiObject::Kind::Font, 0, 0, {}, std::make_shared<const Font>(std::move(font))});
    }

    void text(const RecordReader& r, DPoint reference, std::size_t at, std::size_t count,
              const std::vector<double>& advances)
    {
        const auto text = decode_ansi(r.bytes.subspan(at, count), text_charset(s.text));
        draw_text(s, (s.text.align & 1) ? s.current : reference, text, advances);
    }

    std::optional<std::vector<DPoint>> counted_points(const RecordReader& r)
    {
        return read_points(r.bytes, 8, r.u16(6), false);
    }

    void dispatch(std::uint16_t function, const RecordReader& r, std::uint32_t words)
    {
        switch (function) {
        case 0x001E: save_dc(s); break;
        case 0x00F7:
        case 0x0142:
        case 0x01F9:
        case 0x06FF: create_placeholder(s); break;
        case 0x02FB: create_font(r); break;
        case 0x0209:
            if (words >= 5)
                s.text.color = from_colorref(r.u32(6));
            break;
        case 0x012E:
            if (words >= 4)
                s.text.align = r.u16(6);
            break;
        case 0x0521:
            if (words >= 4) {
                const auto count = std::size_t(std::max<std::int16_t>(r.i16(6), 0));
                const std::size_t at = 8 + count + count % 2;
                if (r.has(8, count) && r.has(at, 4))
                    text(r, {double(r.i16(at + 2)), double(r.i16(at))}, 8, count, {});
            }
            break;
        case 0x0A32:
            if (words >= 7) {
                const auto count = std::size_t(std::max<std::int16_t>(r.i16(10), 0));
                const std::uint16_t options = r.u16(12);
                // ETO_OPAQUE and ETO_CLIPPED bring a rectangle before the string.
                const std::size_t at = (options & 0x6) ? 22 : 14;
                std::vector<double> advances;
                const std::size_t dx_at = at + count + count % 2;
                if (r.has(dx_at, 2 * count)) {
                    advances.reserve(count);
                    for (std::size_t i = 0; i < count; ++i)
                        advances.push_back(r.i16(dx_at + 2 * i));
                }
                if (r.has(at, count))
                    text(r, yx(r, 6), at, count, advances);
            }
            break;
        case 0x0103:
            if (words >= 4)
                s.mapping.map_mode = r.u16(6);
            break;
        case 0x0104:
            if (words >= 4)
                s.rop_nop = r.u16(6) == 11;
            break;
        case 0x0106:
            if (words >= 4)
                s.even_odd = r.u16(6) != 2;
            break;
        case 0x0127:
            if (words >= 4)
                restore_dc(s, r.i16(6));
            break;
        case 0x012D:
            if (words >= 4) {
                const std::uint16_t v = r.u16(6);
                select_object(s, (v & 0x8000) ? 0x80000000U + (v & 0x7FFF) : v);
            }
            break;
        case 0x01F0:
            if (words >= 4)
                delete_object(s, r.u16(6));
            break;
        case 0x020B:
            if (words >= 5)
                s.mapping.window_org = yx(r, 6);
            break;
        case 0x020C:
            if (words >= 5) {
                s.mapping.window_ext = yx(r, 6);
                s.window_ext_set = true;
            }
            break;
        case 0x020D:
            if (words >= 5)
                s.mapping.viewport_org = yx(r, 6);
            break;
        case 0x020E:
            if (words >= 5) {
                s.mapping.viewport_ext = yx(r, 6);
                s.viewport_ext_set = true;
                viewport_record_seen = true;
            }
            break;
        case 0x0213:
            if (words >= 5) {
                const DPoint p = yx(r, 6);
                line_to_points(s, std::span(&p, 1));
            }
            break;
        case 0x0214:
            if (words >= 5) {
                const DPoint p = yx(r, 6);
                move_to(s, p.x, p.y);
            }
            break;
        case 0x02FA:
            if (words >= 8)
                create_object(s, kLowestFree,
                              {GdiObject::Kind::Pen, double(r.i16(8)), r.u16(6), from_colorref(r.u32(12))});
            break;
        case 0x02FC:
            if (words >= 6)
                create_object(s, kLowestFree, {GdiObject::Kind::Brush, 0, r.u16(6), from_colorref(r.u32(8)), nullptr,
                                               words >= 7 ? r.u16(12) : 0u});
            break;
        case 0x0102:
            if (words >= 4)
                s.background.opaque = r.u16(6) != 1;
            break;
        case 0x0201:
            if (words >= 5)
                s.background.color = from_colorref(r.u32(6));
            break;
        case 0x0220:
            if (words >= 5)
                offset_clip(s, r.i16(8), r.i16(6));
            break;
        case 0x0415:
        case 0x0416:
            // The rectangle's sides come bottom, right, top, left.
            if (words >= 7) {
                const double b = r.i16(6), rt = r.i16(8), t = r.i16(10), l = r.i16(12);
                if (function == 0x0416)
                    intersect_clip_rect(s, l, t, rt, b);
                else
                    exclude_clip_rect(s, l, t, rt, b);
            }
            break;
        case 0x0324:
        case 0x0325:
            if (words >= 4) {
                if (auto p = counted_points(r))
                    draw_polygon(s, *p, function == 0x0324, function == 0x0324, true);
            }
            break;
        case 0x0418:
        case 0x041B:
            if (words >= 7) {
                const double b = r.i16(6), rt = r.i16(8), t = r.i16(10), l = r.i16(12);
                if (function == 0x0418)
                    draw_ellipse(s, l, t, rt, b);
                else
                    draw_rectangle(s, l, t, rt, b);
            }
            break;
        case 0x0538: poly_polygon(r, words); break;
        case 0x061C:
            if (words >= 9)
                draw_round_rect(s, r.i16(16), r.i16(14), r.i16(12), r.i16(10), r.i16(8), r.i16(6));
            break;
        case 0x0817:
        case 0x081A:
        case 0x0830:
            if (words >= 11) {
                const ArcKind kind = function == 0x0817 ? ArcKind::Arc : function == 0x081A ? ArcKind::Pie : ArcKind::Chord;
                draw_arc(s, kind, r.i16(20), r.i16(18), r.i16(16), r.i16(14), yx(r, 10), yx(r, 6));
            }
            break;
        case 0x0940:
        case 0x0B41:
        case 0x0F43:
            if (words >= 5)
                bitmap_record(function, r, words);
            break;
        default: break;  // clipping, palettes, background colours, escapes, flood fills and the rest
        }
    }

    void poly_polygon(const RecordReader& r, std::uint32_t words)
    {
        if (words < 4)
            return;
        const std::uint16_t polys = r.u16(6);
        if (!r.has(8, 2 * std::size_t(polys)))
            return;
        std::vector<std::uint32_t> counts(polys);
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < polys; ++i) {
            counts[i] = r.u16(8 + 2 * i);
            total += counts[i];
        }
        if (total > kMaxRecordPoints)
            return;
        if (auto p = read_points(r.bytes, 8 + 2 * std::size_t(polys), total, false))
            draw_poly_polygon(s, *p, counts, true);
    }
};

}

Result<PlayerResult> play_wmf(std::span<const std::uint8_t> bytes)
{
    const RecordReader all{bytes};
    PlayerResult out;
    PlaybackState& s = out.state;
    std::size_t header_at = 0;
    bool box = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (all.u32(0) == kPlaceableKey) {
        if (bytes.size() < 14)
            return tl::make_unexpected(Error(ErrorKind::BadHeader));
        left = all.i16(6), top = all.i16(8), right = all.i16(10), bottom = all.i16(12);
        double per_inch = all.has(14, 2) ? all.u16(14) : 0;
        if (per_inch == 0)
            per_inch = 1440;
        if (right > left && bottom > top) {
            box = true;
            out.size_pt = {(right - left) * 72 / per_inch, (bottom - top) * 72 / per_inch};
            // Logical units map straight to points.
            s.mapping.map_mode = 8;
            s.mapping.window_org = {left, top};
            s.mapping.window_ext = {right - left, bottom - top};
            s.mapping.viewport_org = {0, 0};
            s.mapping.viewport_ext = out.size_pt;
        }
        header_at = kPlaceableSize;
    }
    if (!all.has(header_at, 4) || all.u16(header_at + 2) < 9)
        return tl::make_unexpected(Error(ErrorKind::BadHeader));
    std::size_t offset = header_at + 2 * std::size_t(all.u16(header_at + 2));

    WmfPlayer player{s, box};
    std::uint64_t counted = 0;
    while (offset <= bytes.size() && bytes.size() - offset >= 6) {
        const RecordReader at{bytes.subspan(offset)};
        const std::uint32_t words = at.u32(0);
        const std::uint16_t function = at.u16(4);
        if (words < 3 || words > (bytes.size() - offset) / 2 || function == 0)
            break;
        player.dispatch(function, RecordReader{bytes.subspan(offset, 2 * std::size_t(words))}, words);
        ++counted;
        // Files that set a window extent and never a viewport extent expect the viewport to follow it.
        if (function == 0x020C && s.window_ext_set && !s.viewport_ext_set && !player.auto_viewport_done) {
            s.mapping.viewport_ext = {std::abs(s.mapping.window_ext.x), std::abs(s.mapping.window_ext.y)};
            player.auto_viewport_done = true;
        }
        if (s.stopped)
            break;
        offset += 2 * std::size_t(words);
    }
    if (counted == 0)
        return tl::make_unexpected(Error(ErrorKind::NoRecords));

    const bool isotropic = s.mapping.map_mode == 7 || s.mapping.map_mode == 8;
    auto framed_by = [&](DPoint a, DPoint b) {
        const DPoint p = to_device(s, a), q = to_device(s, b);
        out.origin = {std::min(p.x, q.x), std::min(p.y, q.y)};
        out.extent = {std::abs(q.x - p.x), std::abs(q.y - p.y)};
    };
    if (box) {
        if (isotropic && !player.viewport_record_seen) {
            out.basis = SizeBasis::Scaled;
            out.origin = {0, 0};
            out.extent = out.size_pt;
        } else {
            framed_by({left, top}, {right, bottom});
            const bool usable = out.extent.x != 0 && out.extent.y != 0 && !std::isnan(out.extent.x) &&
                                !std::isnan(out.extent.y);
            out.basis = usable ? SizeBasis::Scaled : SizeBasis::Unknown;
        }
    } else if (player.auto_viewport_done && !player.viewport_record_seen && isotropic) {
        out.basis = SizeBasis::Device;
        out.origin = {0, 0};
        out.extent = s.mapping.viewport_ext;
    } else if (!s.window_ext_set) {
        out.basis = SizeBasis::Unknown;
    } else {
        const DPoint o = s.mapping.window_org;
        framed_by(o, {o.x + s.mapping.window_ext.x, o.y + s.mapping.window_ext.y});
        out.basis = SizeBasis::Device;
    }
    return out;
}

}
