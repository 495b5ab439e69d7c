/*
 * Holds the working state of a metafile while its records are played and turns drawing calls into
 * items in device units. Logical coordinates go through the world transform and then the window
 * and viewport mapping; emit_path then either collects the segments in an open path bracket or has
 * them painted at once. A bracket is filled between begin_path and end_path, and its buffer is
 * later used up by fill_stroke_path or select_clip_path. Clips are shared with the items drawn
 * under them, so a change builds a new clip instead of editing the old one. Items and clip copies
 * draw on one budget, and running out of it sets stopped.
 */
#include "metafile/playback.h"

#include <algorithm>
#include <cmath>

namespace calvera::metafile {

namespace {

// Call this before adding an item, as it both tests and charges. The cost is compared with what is
// left instead of adding first, so a huge cost cannot wrap round; this relies on budget not
// exceeding kMaxBudget.
bool room_for_item(PlaybackState& s, std::uint64_t cost)
{
    if (s.items.size() >= kMaxItems || cost > kMaxBudget - s.budget) {
        s.stopped = true;
        return false;
    }
    s.budget += cost;
    return true;
}

// The clip in force with one more area; the clip unchanged when it holds as many areas as it may
// or when the copy does not fit the budget. Each new clip is a copy that drawn items may keep
// alive, so the whole copy counts against the budget, not only the added area.
ClipRef clip_with(PlaybackState& s, ClipArea area)
{
    // Returning the same pointer tells the caller that nothing was added; append_hatch depends on
    // this.
    if (s.clip && s.clip->areas.size() >= kMaxClipAreas)
        return s.clip;
    // A clip of two rectangles with five segments each, plus a third, is charged for 15 segments,
    // not 5.
    std::uint64_t segments = area.segments.size();
    if (s.clip)
        for (const auto& a : s.clip->areas)
            segments += a.segments.size();
    if (kSegmentCost * segments > kMaxBudget - s.budget) {
        s.stopped = true;
        return s.clip;
    }
    s.budget += kSegmentCost * segments;
    auto next = std::make_shared<ClipState>();
    if (s.clip)
        next->areas = s.clip->areas;
    next->areas.push_back(std::move(area));
    return next;
}

// The box of the finite points, control points included, so it can be larger than the curves.
// Nothing is returned when there is no finite point.
std::optional<std::array<DPoint, 2>> segment_bounds(std::span<const DeviceSeg> segments)
{
    DPoint lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    auto add = [&](DPoint p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (const auto& seg : segments) {
        if (seg.kind == DeviceSeg::Kind::Close)
            continue;
        if (seg.kind == DeviceSeg::Kind::CubicTo) {
            add(seg.c1);
            add(seg.c2);
        }
        add(seg.p);
    }
    if (!(lo.x <= hi.x && lo.y <= hi.y))
        return std::nullopt;
    return std::array<DPoint, 2>{lo, hi};
}

// The lines of a hatch over a box, anchored at the device origin as the brush origin is.
std::vector<DeviceSeg> hatch_lines(std::uint32_t hatch, DPoint lo, DPoint hi)
{
    std::vector<DeviceSeg> out;
    const double w = hi.x - lo.x, h = hi.y - lo.y;
    // The spacing widens for large boxes, which bounds the number of lines by kMaxHatchLines
    // rather than by the size of the shape.
    const double spacing = std::max(kHatchSpacing, (w + h) / kMaxHatchLines);
    auto family = [&](double dx, double dy) {
        // Lines x*dy - y*dx = c for c on the spacing's multiples, so that neighbours lie `spacing`
        // apart along a row or column of pixels, as in the system's 8 by 8 patterns.
        const double step = spacing;
        // c is linear in x and y, so its extremes over the box are at the corners, and c0 to c1
        // covers each line that can touch the box.
        const double corners[] = {lo.x * dy - lo.y * dx, hi.x * dy - lo.y * dx, lo.x * dy - hi.y * dx,
                                  hi.x * dy - hi.y * dx};
        const double c0 = *std::min_element(std::begin(corners), std::end(corners));
        const double c1 = *std::max_element(std::begin(corners), std::end(corners));
        // Starting at a multiple of the step ties the lines to the device origin, so hatches in
        // neighbouring shapes line up. With family(1, 0), a step of 8 and y from 3 to 20, c runs
        // from -20 to -3; it takes -16 and -8, which are the lines y = 16 and y = 8.
        for (double c = std::ceil(c0 / step) * step; c <= c1; c += step) {
            if (dy == 0) {  // horizontal: y = -c / dx
                const double y = -c / dx;
                out.push_back(DeviceSeg::move({lo.x, y}));
                out.push_back(DeviceSeg::line({hi.x, y}));
            } else if (dx == 0) {  // vertical: x = c / dy
                const double x = c / dy;
                out.push_back(DeviceSeg::move({x, lo.y}));
                out.push_back(DeviceSeg::line({x, hi.y}));
            } else {  // diagonal: through the box's full height, the clip trims what lies outside
                // For family(1, 1) over a box from 0,0 to 16,8, c = 0 gives the line from 0,0 to
                // 8,8. Lines near the sides may start or end outside the box.
                const double ya = lo.y, yb = hi.y;
                out.push_back(DeviceSeg::move({(c + ya * dx) / dy, ya}));
                out.push_back(DeviceSeg::line({(c + yb * dx) / dy, yb}));
            }
        }
    };
    switch (hatch) {
    case 0: family(1, 0); break;
    case 1: family(0, 1); break;
    case 2: family(1, 1); break;   // top left to bottom right, y growing downwards
    case 3: family(1, -1); break;  // bottom left to top right
    case 4:
        family(1, 0);
        family(0, 1);
        break;
    default:
        family(1, 1);
        family(1, -1);
        break;
    }
    return out;
}

// A hatched fill: the background where it is opaque, then the brush's lines kept to the shape.
void append_hatch(PlaybackState& s, const std::vector<DeviceSeg>& segments)
{
    // Without a finite point there is no box to cover with lines.
    const auto box = segment_bounds(segments);
    if (!box)
        return;
    if (s.background.opaque) {
        // The background is an item of its own and must be added before the lines, since later
        // items lie on top.
        if (!room_for_item(s, kSegmentCost * segments.size()))
            return;
        s.items.emplace_back(DevicePath{std::nullopt, segments, s.background.color, s.even_odd, s.clip});
    }
    std::vector<DeviceSeg> lines = hatch_lines(s.brush.hatch, (*box)[0], (*box)[1]);
    // The shape's segments are counted along with the lines because they are copied into the clip.
    if (lines.size() < 2 || !room_for_item(s, kSegmentCost * (lines.size() + segments.size())))
        return;
    ClipRef clip = clip_with(s, ClipArea{segments, s.even_odd, false});
    // Without the shape in the clip the lines would cover its whole box.
    if (clip == s.clip)
        return;
    // Width 0 asks for the thinnest line the device draws, so the hatch does not thicken with the
    // picture's scale.
    s.items.emplace_back(
        DevicePath{DeviceStroke{s.brush.color, 0}, std::move(lines), std::nullopt, false, std::move(clip)});
}

// Fill and stroke of a device path from the selected brush and pen, as drawing records ask.
void append_device_path(PlaybackState& s, std::vector<DeviceSeg> segments, bool fill, bool stroke)
{
    // Brush style 0 paints its colour and style 2 paints a hatch; with other styles the fill is
    // left out, though the stroke may still be drawn.
    std::optional<Rgba> fill_colour;
    if (fill && s.brush.style == 0)
        fill_colour = s.brush.color;
    const bool hatched = fill && s.brush.style == 2 && s.brush.hatch <= 5;
    const std::optional<DeviceStroke> line = stroke ? pen_stroke(s) : std::nullopt;
    if ((!fill_colour && !line && !hatched) || segments.size() < 2)
        return;
    if (hatched) {
        append_hatch(s, segments);
        // The outline follows as a separate item, so it lies above the hatch. fill_colour is empty
        // here because the style is 2, which keeps the item below from painting over the lines.
        if (!line)
            return;
    }
    if (!room_for_item(s, kSegmentCost * segments.size()))
        return;
    s.items.emplace_back(DevicePath{line, std::move(segments), fill_colour, s.even_odd, s.clip});
}

void map_segment(const PlaybackState& s, DeviceSeg& seg)
{
    // A close carries no point of its own, so there is nothing to map.
    if (seg.kind == DeviceSeg::Kind::Close)
        return;
    seg.p = to_device(s, seg.p);
    if (seg.kind == DeviceSeg::Kind::CubicTo) {
        seg.c1 = to_device(s, seg.c1);
        seg.c2 = to_device(s, seg.c2);
    }
}

// A figure continues an open bracket's buffer; anything else starts at the current position.
std::vector<DeviceSeg> start_at_current(const PlaybackState& s)
{
    std::vector<DeviceSeg> segs;
    // The buffer already ends where the next segment should continue, and another move would split
    // the figure. The move added here is in logical units, as emit_path maps the whole list.
    if (!(s.in_path && !s.path.empty()))
        segs.push_back(DeviceSeg::move(s.current));
    return segs;
}

// The product applies a first and then b. With a moving by 10 and b scaling by 2, dx becomes 10 *
// 2 = 20; the other way round it stays 10.
Xform multiply(const Xform& a, const Xform& b)
{
    return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

}

// Device units per logical unit on each axis, with the sign giving the direction. It does not
// include the world transform, which to_device applies beforehand.
DPoint map_factor(const PlaybackState& s)
{
    const Mapping& m = s.mapping;
    double k = 0;
    switch (m.map_mode) {
    case 1: return {1, 1};
    // In modes 2 to 6, k is the length of one logical unit in millimetres. Mode 2 on a device with
    // 4 pixels per millimetre gives 0.1 * 4 = 0.4.
    case 2: k = 0.1; break;
    case 3: k = 0.01; break;
    case 4: k = 0.254; break;
    case 5: k = 0.0254; break;
    case 6: k = 0.017638888888888888; break;
    default: {
        // A window extent of 0 would divide by zero, so that axis falls back to a factor of 1.
        DPoint f{m.window_ext.x != 0 ? m.viewport_ext.x / m.window_ext.x : 1,
                 m.window_ext.y != 0 ? m.viewport_ext.y / m.window_ext.y : 1};
        if (m.map_mode == 7) {
            // Isotropic: one scale for both axes, the smaller, each axis keeping its direction.
            const double mag = std::min(std::abs(f.x), std::abs(f.y));
            // Factors of 2 and -3 become 2 and -2.
            f = {std::copysign(mag, f.x), std::copysign(mag, f.y)};
        }
        return f;
    }
    }
    // y is negated because in these modes logical y grows upwards while device y grows downwards.
    return {k * m.px_per_mm.x, -k * m.px_per_mm.y};
}

// The order matters: the world transform gives page units, the window origin is taken off in those
// units, and the viewport origin is added after scaling, in device units.
DPoint to_device(const PlaybackState& s, DPoint p)
{
    const Mapping& m = s.mapping;
    const Xform& w = m.world;
    const double wx = w.m11 * p.x + w.m21 * p.y + w.dx, wy = w.m12 * p.x + w.m22 * p.y + w.dy;
    const DPoint f = map_factor(s);
    return {m.viewport_org.x + (wx - m.window_org.x) * f.x, m.viewport_org.y + (wy - m.window_org.y) * f.y};
}

std::optional<DeviceStroke> pen_stroke(const PlaybackState& s)
{
    // The low four bits hold the line style, and 5 is the pen that draws nothing. The caller then
    // omits the stroke, which differs from a width of 0.
    if ((s.pen.style & 0xF) == 5)
        return std::nullopt;
    double width = 0;
    if (s.pen.width != 0) {
        const DPoint f = map_factor(s);
        const Xform& w = s.mapping.world;
        // One width has to stand for two axes: the mean of both factors times the square root of
        // the world transform's area scale. Width 3 with factors 2 and -4 and no world transform
        // gives 3 * (2 + 4) / 2 = 9.
        width = std::abs(s.pen.width) * (std::abs(f.x) + std::abs(f.y)) / 2 *
                std::sqrt(std::abs(w.m11 * w.m22 - w.m12 * w.m21));
    }
    return DeviceStroke{s.pen.color, width};
}

// Takes segments in logical units. Points already in device units must go to append_device_path
// instead, or they would be mapped twice.
void emit_path(PlaybackState& s, std::vector<DeviceSeg> segments, bool fill, bool stroke)
{
    // Mapping comes first even inside a bracket, so a later change of mapping does not move what
    // the path already holds.
    for (auto& seg : segments)
        map_segment(s, seg);
    // Inside a bracket nothing is painted and fill and stroke are ignored; the call that uses the
    // finished path decides them. Segments beyond kMaxPathSegments are dropped.
    if (s.in_path) {
        for (const auto& seg : segments) {
            if (s.path.size() >= kMaxPathSegments)
                break;
            s.path.push_back(seg);
        }
        return;
    }
    // Tested after the bracket branch, so a raster operation without effect still lets a path be
    // recorded.
    if (s.rop_nop)
        return;
    append_device_path(s, std::move(segments), fill, stroke);
}

// Paints at once in the given colour, without the selected brush and pen and without joining an
// open path. All four corners are mapped, since the world transform may rotate or skew the
// rectangle.
void fill_rect(PlaybackState& s, double x, double y, double w, double h, Rgba color)
{
    std::vector<DeviceSeg> segs = {DeviceSeg::move({x, y}), DeviceSeg::line({x + w, y}),
                                   DeviceSeg::line({x + w, y + h}), DeviceSeg::line({x, y + h}), DeviceSeg::close()};
    for (auto& seg : segs)
        map_segment(s, seg);
    if (!room_for_item(s, kSegmentCost * segs.size()))
        return;
    s.items.emplace_back(DevicePath{std::nullopt, std::move(segs), color, true, s.clip});
}

// Only two opposite corners are mapped, so the image stays upright on the device. A flipped axis
// is handled by mirroring the pixels, and the size stored is positive: corners at -10 and -30 give
// a mirrored image at -30 with width 20.
void emit_image(PlaybackState& s, double x, double y, double w, double h, DibImage image)
{
    const DPoint a = to_device(s, {x, y});
    DPoint b = to_device(s, {x + w, y + h});
    // A NaN far corner collapses onto the near one, so the size on that axis is 0 instead of NaN.
    if (std::isnan(b.x))
        b.x = a.x;
    if (std::isnan(b.y))
        b.y = a.y;
    mirror_image(image.pixels, image.width, image.height, a.x > b.x, a.y > b.y);
    // An image is charged by its bytes of pixel data, not by segments.
    if (!room_for_item(s, image.pixels.size()))
        return;
    s.items.emplace_back(DeviceImage{std::move(image.pixels), image.width, image.height, std::min(a.x, b.x),
                                     std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y), s.clip});
}

// Uses up the recorded path, which is already in device units and so skips emit_path. The buffer
// is emptied even when nothing is painted, so the same figure cannot be drawn again by the next
// call.
void fill_stroke_path(PlaybackState& s, bool fill, bool stroke)
{
    std::vector<DeviceSeg> segs = std::move(s.path);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
    s.path.clear();
    if (s.rop_nop)
        return;
    append_device_path(s, std::move(segs), fill, stroke);
}

// Starting a bracket throws away a path that was recorded but not used.
void begin_path(PlaybackState& s)
{
    s.in_path = true;
    s.path.clear();
}

// The buffer is kept: filling, stroking or clipping with the path comes after the bracket has
// ended.
void end_path(PlaybackState& s) { s.in_path = false; }

void close_figure(PlaybackState& s)
{
    if (s.in_path && s.path.size() < kMaxPathSegments)
        s.path.push_back(DeviceSeg::close());
}

// Puts an object at a given slot, or with kLowestFree at the first free one, extending the table
// when none is free. Later records name objects by slot, so the numbering has to match what the
// file expects. When the table is full the object is dropped.
void create_object(PlaybackState& s, std::uint32_t slot, GdiObject object)
{
    if (slot == kLowestFree) {
        if (!s.free_slots.empty()) {
            const std::uint32_t n = *s.free_slots.begin();
            s.free_slots.erase(s.free_slots.begin());
            s.objects[n] = object;
        } else if (s.objects.size() < kMaxObjects) {
            s.objects.push_back(object);
        }
        return;
    }
    if (slot >= kMaxObjects)
        return;
    // Slots skipped on the way become free. With a table of two and slot 4, slots 2 and 3 are
    // marked free and slot 4 is added without a mark.
    while (s.objects.size() <= slot) {
        if (s.objects.size() < slot)
            s.free_slots.insert(std::uint32_t(s.objects.size()));
        s.objects.push_back(GdiObject{});
    }
    // The slot may have been free from an earlier delete or gap, and leaving the mark would let a
    // later object overwrite this one.
    s.free_slots.erase(slot);
    s.objects[slot] = object;
}

// Takes up a slot for an object that has no effect here, so the objects created after it still get
// the right numbers. Selecting it changes nothing.
void create_placeholder(PlaybackState& s) { create_object(s, kLowestFree, GdiObject{GdiObject::Kind::Other}); }

void select_object(PlaybackState& s, std::uint32_t index)
{
    // With the high bit set the rest of the index names a stock object, which needs no slot in the
    // table.
    if (index & 0x80000000U) {
        auto solid = [&](std::uint8_t v) { s.brush = {0, {v, v, v, 255}}; };
        switch (index & 0x7FFFFFFFU) {
        case 0:
        case 18: solid(255); break;
        case 1: solid(192); break;
        case 2: solid(128); break;
        case 3: solid(64); break;
        case 4: solid(0); break;
        case 5: s.brush = {1, {0, 0, 0, 255}}; break;
        // Pen fields are width, style and colour, so this is a thinnest-line solid pen in white;
        // stock pen 8 below has style 5, for which pen_stroke gives no stroke.
        case 6: s.pen = {0, 0, {255, 255, 255, 255}}; break;
        case 7:
        case 19: s.pen = {0, 0, {0, 0, 0, 255}}; break;
        case 8: s.pen = {0, 5, {0, 0, 0, 255}}; break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17: s.text.font = nullptr; break;  // the stock fonts: the device's default
        default: break;                         // the palette
        }
        return;
    }
    if (index >= s.objects.size())
        return;
    const GdiObject& o = s.objects[index];
    // Pen and brush values are copied into the state, so deleting the object later does not change
    // what is selected.
    if (o.kind == GdiObject::Kind::Pen)
        s.pen = {o.width, o.style, o.color};
    else if (o.kind == GdiObject::Kind::Brush)
        s.brush = {o.style, o.color, o.hatch};
    else if (o.kind == GdiObject::Kind::Font)
        s.text.font = o.font;
}

// Empties the slot but does not shrink the table, as that would renumber the objects behind it.
void delete_object(PlaybackState& s, std::uint32_t index)
{
    if (index >= s.objects.size())
        return;
    s.objects[index] = GdiObject{};
    s.free_slots.insert(index);
}

void save_dc(PlaybackState& s)
{
    if (s.dc_stack.size() >= kMaxSavedDcs) {
        s.stopped = true;
        return;
    }
    // Saves the drawing attributes. The object table, the recorded path, the current position and
    // the budget are not part of a saved state and carry on across a restore.
    s.dc_stack.push_back({s.pen, s.mapping, s.brush, s.even_odd, s.rop_nop, s.text, s.clip, s.background});
}

// A negative n counts back from the newest saved state and a positive n counts from the oldest,
// starting at 1. With three saved, -1 gives index 2 and 1 gives index 0. Zero or a state that does
// not exist changes nothing.
void restore_dc(PlaybackState& s, std::int32_t n)
{
    const auto len = std::int64_t(s.dc_stack.size());
    std::int64_t index = 0;
    if (n < 0) {
        if (-std::int64_t(n) > len)
            return;
        index = len + n;
    } else if (n > 0) {
        index = std::int64_t(n) - 1;
    } else {
        return;
    }
    if (index >= len)
        return;
    // Copied because the resize destroys this entry along with the newer ones.
    const SavedDc saved = s.dc_stack[std::size_t(index)];
    s.dc_stack.resize(std::size_t(index));
    s.pen = saved.pen;
    s.mapping = saved.mapping;
    s.brush = saved.brush;
    s.even_odd = saved.even_odd;
    s.rop_nop = saved.rop_nop;
    s.text = saved.text;
    s.clip = saved.clip;
    s.background = saved.background;
}

void modify_world_transform(PlaybackState& s, const Xform& x, std::uint32_t mode)
{
    Xform& w = s.mapping.world;
    switch (mode) {
    case 1: w = Xform{}; break;
    // Mode 2 applies the new transform before the present one and mode 3 after it; mode 4 replaces
    // it and mode 1 resets it to the default.
    case 2: w = multiply(x, w); break;
    case 3: w = multiply(w, x); break;
    case 4: w = x; break;
    default: break;
    }
}

void move_to(PlaybackState& s, double x, double y)
{
    // The path stores the point in device units, while current stays logical and is mapped when
    // the next figure starts from it.
    if (s.in_path && s.path.size() < kMaxPathSegments)
        s.path.push_back(DeviceSeg::move(to_device(s, {x, y})));
    s.current = {x, y};
}

void line_to_points(PlaybackState& s, std::span<const DPoint> points)
{
    // Must come before current is updated, because the first line starts from the old position.
    std::vector<DeviceSeg> segs = start_at_current(s);
    segs.reserve(segs.size() + points.size());
    for (const auto& p : points)
        segs.push_back(DeviceSeg::line(p));
    if (!points.empty())
        s.current = points.back();
    emit_path(s, std::move(segs), false, true);
}

void poly_bezier_to(PlaybackState& s, std::span<const DPoint> points)
{
    std::vector<DeviceSeg> segs = start_at_current(s);
    // Each curve takes two control points and an end point; a remainder of one or two points draws
    // no curve.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        segs.push_back(DeviceSeg::cubic(points[i], points[i + 1], points[i + 2]));
    if (!points.empty())
        s.current = points.back();
    emit_path(s, std::move(segs), false, true);
}

// Draws for three raster operations: plain white, plain black, and the colour of a solid brush.
// With others the picture is left as it is.
void pat_blt(PlaybackState& s, double x, double y, double w, double h, std::uint32_t rop)
{
    switch (rop) {
    case 0x00FF0062: fill_rect(s, x, y, w, h, {255, 255, 255, 255}); break;
    case 0x00000042: fill_rect(s, x, y, w, h, {0, 0, 0, 255}); break;
    case 0x00F00021:
        if (s.brush.style == 0)
            fill_rect(s, x, y, w, h, s.brush.color);
        break;
    default: break;
    }
}

void combine_clip(PlaybackState& s, ClipArea area, std::uint32_t mode)
{
    switch (mode) {
    // Mode 5 replaces the clip, so just the new area is charged. If it does not fit the budget,
    // the old clip stays in force.
    case 5: {
        const std::uint64_t cost = kSegmentCost * area.segments.size();
        if (cost > kMaxBudget - s.budget) {
            s.stopped = true;
            return;
        }
        s.budget += cost;
        auto only = std::make_shared<ClipState>();
        only->areas.push_back(std::move(area));
        s.clip = std::move(only);
        break;
    }
    case 1: s.clip = clip_with(s, std::move(area)); break;
    case 4:
        // Excluding is an intersection with the outside of the area, so it fits the same list as
        // mode 1.
        area.exclude = true;
        s.clip = clip_with(s, std::move(area));
        break;
    case 2:
    case 3:
    default: break;
    }
}

namespace {

// A logical rectangle on the device: four corners, as the world transform may turn it.
ClipArea rect_area(const PlaybackState& s, double l, double t, double r, double b)
{
    ClipArea area;
    area.segments = {DeviceSeg::move(to_device(s, {l, t})), DeviceSeg::line(to_device(s, {r, t})),
                     DeviceSeg::line(to_device(s, {r, b})), DeviceSeg::line(to_device(s, {l, b})), DeviceSeg::close()};
    return area;
}

}

void intersect_clip_rect(PlaybackState& s, double l, double t, double r, double b)
{
    combine_clip(s, rect_area(s, l, t, r, b), 1);
}

void exclude_clip_rect(PlaybackState& s, double l, double t, double r, double b)
{
    combine_clip(s, rect_area(s, l, t, r, b), 4);
}

// Uses up the recorded path and ends the bracket if it is still open. A path too short to enclose
// anything leaves the clip alone. The points are in device units, as areas require.
void select_clip_path(PlaybackState& s, std::uint32_t mode)
{
    std::vector<DeviceSeg> segs = std::move(s.path);
    s.path.clear();
    s.in_path = false;
    if (segs.size() < 2)
        return;
    combine_clip(s, ClipArea{std::move(segs), s.even_odd, false}, mode);
}

// The rectangles go into the area unmapped, so they must already be in device units, unlike those
// of intersect_clip_rect. They form one area together; as separate areas they would be intersected
// with one another.
void select_clip_rects(PlaybackState& s, std::span<const std::array<double, 4>> rects, std::uint32_t mode)
{
    if (rects.empty()) {
        // An empty list with mode 5 removes the clip, so drawing is no longer restricted.
        if (mode == 5)
            s.clip = nullptr;
        return;
    }
    ClipArea area;
    area.segments.reserve(rects.size() * 5);
    for (const auto& r : rects) {
        area.segments.push_back(DeviceSeg::move({r[0], r[1]}));
        area.segments.push_back(DeviceSeg::line({r[2], r[1]}));
        area.segments.push_back(DeviceSeg::line({r[2], r[3]}));
        area.segments.push_back(DeviceSeg::line({r[0], r[3]}));
        area.segments.push_back(DeviceSeg::close());
    }
    combine_clip(s, std::move(area), mode);
}

void offset_clip(PlaybackState& s, double dx, double dy)
{
    if (!s.clip)
        return;
    // Mapping both the zero point and the offset and subtracting cancels the origins and leaves a
    // pure shift. With a factor of 2, an offset of 10 moves the clip by 20 whatever the viewport
    // origin is.
    const DPoint a = to_device(s, {0, 0}), b = to_device(s, {dx, dy});
    const DPoint d{b.x - a.x, b.y - a.y};
    if (!std::isfinite(d.x) || !std::isfinite(d.y))
        return;
    std::uint64_t segments = 0;
    for (const auto& area : s.clip->areas)
        segments += area.segments.size();
    if (kSegmentCost * segments > kMaxBudget - s.budget) {
        s.stopped = true;
        return;
    }
    s.budget += kSegmentCost * segments;
    // Moves a copy, because items already drawn still hold the old clip. The whole copy is
    // charged, as in clip_with.
    auto moved = std::make_shared<ClipState>(*s.clip);
    for (auto& area : moved->areas)
        for (auto& seg : area.segments) {
            seg.p = {seg.p.x + d.x, seg.p.y + d.y};
            seg.c1 = {seg.c1.x + d.x, seg.c1.y + d.y};
            seg.c2 = {seg.c2.x + d.x, seg.c2.y + d.y};
        }
    s.clip = std::move(moved);
}

// Reads count points as little-endian signed pairs of 32 bits when wide, else of 16 bits. If they
// do not all fit in the data nothing is returned, not a shorter list.
std::optional<std::vector<DPoint>> read_points(std::span<const std::uint8_t> b, std::size_t offset,
                                               std::uint64_t count, bool wide)
{
    const std::size_t each = wide ? 8 : 4;
    // Dividing the space left avoids multiplying a count from the file, which could overflow: 20
    // bytes at offset 4 leave 16, room for four narrow points. The offset is tested first so that
    // the subtraction cannot wrap.
    if (offset > b.size() || count > (b.size() - offset) / each)
        return std::nullopt;
    std::vector<DPoint> out(count);
    const std::uint8_t* p = b.data() + offset;
    for (auto& pt : out) {
        if (wide) {
            pt.x = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                std::uint32_t(p[3]) << 24);
            pt.y = std::int32_t(std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 |
                                std::uint32_t(p[7]) << 24);
        } else {
            // The cast restores the sign: bytes FF FF join to 65535 and become -1.
            pt.x = std::int16_t(p[0] | p[1] << 8);
            pt.y = std::int16_t(p[2] | p[3] << 8);
        }
        p += each;
    }
    return out;
}

}
