/*
 * Recognises a metafile from its first bytes, has the matching player run its records, and turns
 * the resulting device-unit items into a drawing whose frame starts at 0,0. play_metafile picks a
 * frame, derives one scale per axis from it, and passes each item through normalise and its clip
 * through clip_index. Items refer to clips by a number starting at 1, with 0 for no clip, and
 * crop_picture reads the same numbering. crop_picture is a separate later step: it maps a finished
 * drawing onto a target rectangle, and its image ops refer back to the drawing by item index.
 */
#include "metafile/metafile.h"

#include "metafile/players.h"
#include "metafile/record_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace calvera::metafile {

namespace {

using layout::paint::DrawPath;
using layout::paint::PathMatrix;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxCoordinate = 1e6;  // page space; beyond it a picture's geometry is garbage

bool finite(DPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Origin and extent are in device units; natural is the size the extent takes in the finished
// drawing. The scale is natural over extent, so an extent of 1000 with a natural width of 500
// halves the x coordinates.
struct Frame {
    DPoint origin;
    DPoint extent;
    DPoint natural;
};

// The frame the file gives, or else the box of everything drawn.
std::optional<Frame> choose_frame(const PlayerResult& r)
{
    // A frame from the file must be finite and have a positive extent on both axes, since the
    // extent is divided by later. With a Scaled basis the natural size is size_pt; with another
    // known basis it is the extent itself, which gives a scale of 1.
    if (r.basis != SizeBasis::Unknown && finite(r.origin) && finite(r.extent) && r.extent.x > 0 && r.extent.y > 0)
        return Frame{r.origin, r.extent, r.basis == SizeBasis::Scaled ? r.size_pt : r.extent};
    // The box starts inside out, so the first finite point sets both corners.
    DPoint lo{kInf, kInf}, hi{-kInf, -kInf};
    auto add = [&](DPoint p) {
        if (!finite(p))
            return;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (const auto& item : r.state.items) {
        if (const auto* path = std::get_if<DevicePath>(&item)) {
            for (const auto& seg : path->segments) {
                if (seg.kind == DeviceSeg::Kind::Close)
                    continue;
                // Control points count as well, so the box surely holds the curve but may be
                // larger than it.
                if (seg.kind == DeviceSeg::Kind::CubicTo) {
                    add(seg.c1);
                    add(seg.c2);
                }
                add(seg.p);
            }
        } else {
            const auto& image = std::get<DeviceImage>(item);
            add({image.x, image.y});
            add({image.x + image.w, image.y + image.h});
        }
    }
    // Still inside out means that no finite point was met. Testing x is enough, because add
    // updates both axes together.
    if (!(lo.x <= hi.x))
        return std::nullopt;
    const DPoint size{hi.x - lo.x, hi.y - lo.y};
    return Frame{lo, size, size};
}

float to_f32(double v) { return float(v); }

// Device segments in the drawing's units; false when a point does not map to a finite one.
bool to_drawing_segments(std::span<const DeviceSeg> segments, const Frame& f, DPoint scale,
                         std::vector<doc::PathSeg>& out)
{
    // Segments are appended, so whatever out already holds stays in front.
    out.reserve(out.size() + segments.size());
    bool ok = true;
    auto point = [&](DPoint p) {
        // The origin is taken off before scaling: with an origin of 100 and a scale of 0.5, x =
        // 300 becomes 100. The finite test is made on the float, as a finite double can be too
        // large for one.
        const float x = to_f32((p.x - f.origin.x) * scale.x), y = to_f32((p.y - f.origin.y) * scale.y);
        // A bad point clears ok but the loop runs on, so after a false result out holds unusable
        // segments and the callers drop them.
        ok = ok && std::isfinite(x) && std::isfinite(y);
        return std::array<float, 2>{x, y};
    };
    for (const auto& seg : segments) {
        doc::PathSeg s;
        switch (seg.kind) {
        case DeviceSeg::Kind::MoveTo: {
            const auto p = point(seg.p);
            s.value = doc::PathSeg::Move{p[0], p[1]};
            break;
        }
        case DeviceSeg::Kind::LineTo: {
            const auto p = point(seg.p);
            s.value = doc::PathSeg::Line{p[0], p[1]};
            break;
        }
        case DeviceSeg::Kind::CubicTo: {
            const auto a = point(seg.c1), b = point(seg.c2), p = point(seg.p);
            s.value = doc::PathSeg::Cubic{a[0], a[1], b[0], b[1], p[0], p[1]};
            break;
        }
        case DeviceSeg::Kind::Close: s.value = doc::PathSeg::Close{}; break;
        }
        out.push_back(s);
    }
    return ok;
}

// The clip's index in the drawing (1 and up), adding it the first time it is met; 0 when it is
// none or does not map.
std::uint32_t clip_index(const ClipRef& clip, const Frame& f, DPoint scale, MetafileDrawing& out,
                         std::unordered_map<const ClipState*, std::uint32_t>& known)
{
    if (!clip)
        return 0;
    // Keyed by address: items drawn under one clip share one ClipState. The played items keep
    // their clips alive while the map is in use, so an address cannot come to mean another clip.
    if (auto it = known.find(clip.get()); it != known.end())
        return it->second;
    MetafileClip mapped;
    for (const ClipArea& area : clip->areas) {
        ClipShape shape;
        shape.even_odd = area.even_odd;
        shape.exclude = area.exclude;
        if (!to_drawing_segments(area.segments, f, scale, shape.segments))
            continue;
        mapped.shapes.push_back(std::move(shape));
    }
    std::uint32_t index = 0;
    if (!mapped.shapes.empty()) {
        out.clips.push_back(std::move(mapped));
        // Taken after the push, so the first clip gets 1 and 0 stays free for "not clipped".
        index = std::uint32_t(out.clips.size());
    }
    // A result of 0 is remembered too, which saves mapping the same clip again for its next item.
    known.emplace(clip.get(), index);
    return index;
}

// Maps one item to drawing units, or gives nothing when it cannot be placed. The item is not const
// because an image's pixels are moved out of it, so each item can be passed here just once.
std::optional<MetafileItem> normalise(DeviceItem& item, const Frame& f, DPoint scale, double avg, double diag)
{
    if (auto* image = std::get_if<DeviceImage>(&item)) {
        const float x = to_f32((image->x - f.origin.x) * scale.x), y = to_f32((image->y - f.origin.y) * scale.y);
        const float w = to_f32(image->w * scale.x), h = to_f32(image->h * scale.y);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
            return std::nullopt;
        return MetafileItem{ItemImage{std::uint32_t(image->width), std::uint32_t(image->height), x, y, w, h,
                                      std::move(image->pixels)}};
    }
    auto& path = std::get<DevicePath>(item);
    ItemPath out;
    // A path needs at least two segments, since a lone move draws nothing; ItemPath promises this
    // to its readers.
    if (!to_drawing_segments(path.segments, f, scale, out.segments) || out.segments.size() < 2)
        return std::nullopt;
    if (path.stroke) {
        // A stroke has one width for both axes, so it is scaled by the mean of the two scales and
        // capped at the drawing's diagonal. In a 300 by 400 drawing the diagonal is 500: a width
        // of 2000 at a mean scale of 0.5 gives 1000 and is cut to 500.
        const double scaled = path.stroke->width * avg;
        double width = std::min(scaled, diag);
        // std::min gives no dependable answer when one side is NaN, so the other side is chosen by
        // hand.
        if (std::isnan(diag))
            width = scaled;
        else if (std::isnan(scaled))
            width = diag;
        // A width that is still not finite costs the path its stroke, while its fill is kept.
        if (std::isfinite(to_f32(width)))
            out.stroke = ItemStroke{{path.stroke->color.r, path.stroke->color.g, path.stroke->color.b, 255},
                                    to_f32(width)};
    }
    if (path.fill)
        out.fill = Colour{path.fill->r, path.fill->g, path.fill->b, 255};
    out.even_odd = path.even_odd;
    return MetafileItem{std::move(out)};
}

// NaN and infinity fail as well as large values, so one test per edge is enough before an op is
// emitted.
bool bounded(double v) { return std::isfinite(v) && std::abs(v) < kMaxCoordinate; }

}

std::string Error::message() const
{
    switch (m_kind) {
    case ErrorKind::NotMetafile: return "The picture is not a Windows metafile.";
    case ErrorKind::BadHeader: return "The metafile's header cannot be read.";
    case ErrorKind::NoRecords: return "The metafile holds no records.";
    }
    return {};
}

Result<MetafileDrawing> play_metafile(std::span<const std::uint8_t> bytes)
{
    const RecordReader b{bytes};
    // The tests below read a 32-bit value at offset 0, which needs four bytes.
    if (bytes.size() < 4)
        return tl::make_unexpected(Error(ErrorKind::NotMetafile));
    Result<PlayerResult> played = tl::make_unexpected(Error(ErrorKind::NotMetafile));
    // The signature sits at offset 40 and is four bytes long, hence the minimum of 44. A plain WMF
    // cannot be taken for an EMF here: its type 1 followed by header size 9 reads as 0x00090001,
    // not 1.
    if (b.u32(0) == 1 && bytes.size() >= 44) {
        if (b.u32(40) != 0x464D4520)
            return tl::make_unexpected(Error(ErrorKind::NotMetafile));
        played = play_emf(bytes);
    } else if (b.u32(0) == 0x9AC6CDD7) {
        // Without the placeable header there is no single magic number, so the next branch checks
        // type, header size and version together.
        played = play_wmf(bytes);
    } else if ((b.u16(0) == 1 || b.u16(0) == 2) && b.u16(2) == 9 && bytes.size() >= 6 &&
               (b.u16(4) == 0x0100 || b.u16(4) == 0x0300)) {
        played = play_wmf(bytes);
    } else {
        return tl::make_unexpected(Error(ErrorKind::NotMetafile));
    }
    if (!played)
        return tl::make_unexpected(played.error());

    MetafileDrawing out;
    const auto frame = choose_frame(*played);
    // A file that played but drew nothing with a finite position is a success with an empty
    // drawing, not an error.
    if (!frame)
        return out;
    const Frame& f = *frame;
    // An extent of zero, as the height of one level line when the frame is the drawn box, would
    // make this 0 / 0; a scale of 1 keeps the coordinates finite.
    const DPoint scale{f.extent.x > 0 ? f.natural.x / f.extent.x : 1, f.extent.y > 0 ? f.natural.y / f.extent.y : 1};
    const double avg = (scale.x + scale.y) * 0.5;
    const double diag = std::hypot(f.natural.x, f.natural.y);
    out.items.reserve(played->state.items.size());
    std::unordered_map<const ClipState*, std::uint32_t> clips;
    for (auto& item : played->state.items) {
        const ClipRef clip = std::visit([](const auto& v) { return v.clip; }, item);
        if (auto m = normalise(item, f, scale, avg, diag)) {
            // The clip is mapped after its item is known to survive, so a clip whose items were
            // all dropped is not stored.
            m->clip = clip_index(clip, f, scale, out, clips);
            out.items.push_back(std::move(*m));
        }
    }
    const float w = to_f32(f.natural.x), h = to_f32(f.natural.y);
    // A size that does not fit a float becomes 0, for which crop_picture returns no ops.
    out.size = {std::isfinite(w) ? w : 0, std::isfinite(h) ? h : 0};
    return out;
}

// Rebuilds a path so that each drawn segment belongs to an open subpath. After a close the next
// line or curve begins again at the last move: Move(0,0), Line(10,0), Close, Line(5,5) gets a
// second move to 0,0 before the last line. A path with no move at all starts at 0,0, and a close
// with nothing open is skipped.
DrawPath subpath_from_segments(std::span<const doc::PathSeg> segments)
{
    DrawPath out;
    bool open = false;
    fonts::PathPoint start{0, 0};
    for (const auto& seg : segments) {
        if (const auto* m = std::get_if<doc::PathSeg::Move>(&seg.value)) {
            start = {m->x, m->y};
            out.move_to(start);
            open = true;
        } else if (const auto* l = std::get_if<doc::PathSeg::Line>(&seg.value)) {
            if (!open)
                out.move_to(start);
            out.line_to({l->x, l->y});
            open = true;
        } else if (const auto* c = std::get_if<doc::PathSeg::Cubic>(&seg.value)) {
            if (!open)
                out.move_to(start);
            out.cubic_to({c->x1, c->y1}, {c->x2, c->y2}, {c->x, c->y});
            open = true;
        } else if (open) {
            out.close();
            open = false;
        }
    }
    return out;
}

std::vector<PictureOp> crop_picture(const MetafileDrawing& drawing, double x0, double y0, double x1, double y1,
                                    std::array<float, 4> crop)
{
    std::vector<PictureOp> out;
    if (drawing.items.empty())
        return out;
    // Negative and non-finite fractions count as no crop, and 0.95 is the most one side may take.
    for (float& c : crop)
        c = std::isfinite(c) ? std::clamp(c, 0.0F, 0.95F) : 0.0F;
    const double left = crop[0], top = crop[1], right = crop[2], bottom = crop[3];
    // Two opposite sides can still add up to more than the whole: 0.6 and 0.6 leave -0.2, which is
    // raised to 0.05 so that the division below stays positive.
    const double vx = std::max(1 - left - right, 0.05), vy = std::max(1 - top - bottom, 0.05);
    const double w = drawing.size[0], h = drawing.size[1];
    // With a target from 0 to 100, a width of 200 and 0.25 cropped left and right, sx is 100 /
    // (0.5 * 200) = 1 and tx is -50. So x = 50 lands on 0 and x = 150 on 100.
    const double sx = (x1 - x0) / (vx * w), sy = (y1 - y0) / (vy * h);
    // This also catches a drawing of zero width or height, where the division above is not finite,
    // and an empty or reversed target.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0))
        return out;
    const double tx = x0 - left * w * sx, ty = y0 - top * h * sy;
    const double avg = (sx + sy) * 0.5;
    const PathMatrix map{sx, 0, 0, sy, tx, ty};
    // One slot per clip of the drawing, filled when an op first needs it and then shared by the
    // later ops under that clip.
    std::vector<std::shared_ptr<const PictureOp::Clip>> clips(drawing.clips.size());
    auto clip_of = [&](std::uint32_t index) -> std::shared_ptr<const PictureOp::Clip> {
        if (index == 0 || index > clips.size())
            return nullptr;
        auto& made = clips[index - 1];
        if (!made) {
            auto clip = std::make_shared<PictureOp::Clip>();
            for (const ClipShape& shape : drawing.clips[index - 1].shapes)
                clip->shapes.push_back({layout::paint::transform_path(subpath_from_segments(shape.segments), map),
                                        shape.even_odd, shape.exclude});
            made = std::move(clip);
        }
        return made;
    };
    out.reserve(drawing.items.size());
    for (std::size_t i = 0; i < drawing.items.size(); ++i) {
        const auto& item = drawing.items[i].value;
        const std::uint32_t clip = drawing.items[i].clip;
        if (const auto* image = std::get_if<ItemImage>(&item)) {
            const double ax = sx * image->x + tx, bx = sx * (double(image->x) + image->w) + tx;
            const double ay = sy * image->y + ty, by = sy * (double(image->y) + image->h) + ty;
            const double lx = std::min(ax, bx), hx = std::max(ax, bx), ly = std::min(ay, by), hy = std::max(ay, by);
            // The negated comparisons also turn away NaN. An image thinner than 1e-6 on either
            // axis is dropped.
            if (!bounded(lx) || !bounded(hx) || !bounded(ly) || !bounded(hy) || !(hx - lx > 1e-6) ||
                !(hy - ly > 1e-6))
                continue;
            // The op carries the index i instead of the pixels, so skipped items must not shift
            // the numbering.
            out.push_back({PictureOp::Image{lx, ly, hx, hy, i}, clip_of(clip), {lx, ly, hx, hy}});
            continue;
        }
        const auto& path = std::get<ItemPath>(item);
        DrawPath mapped = layout::paint::transform_path(subpath_from_segments(path.segments), map);
        const auto box = layout::paint::path_bounds(mapped);
        if (!box || !bounded(box->x0) || !bounded(box->y0) || !bounded(box->x1) || !bounded(box->y1))
            continue;
        PictureOp::Path op;
        if (path.stroke)
            op.stroke = OpStroke{path.stroke->color, double(path.stroke->width) * avg};
        op.path = std::move(mapped);
        op.fill = path.fill;
        op.even_odd = path.even_odd;
        // Round joins reach half the width out; miter joins up to the miter limit of 2 times that.
        const double reach = op.stroke ? std::max(op.stroke->width, 1.0) + 1 : 0;
        const std::array<double, 4> bounds{box->x0 - reach, box->y0 - reach, box->x1 + reach, box->y1 + reach};
        out.push_back({std::move(op), clip_of(clip), bounds});
    }
    return out;
}

}
