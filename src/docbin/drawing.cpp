/*
 * Turns Word's binary drawing records into images, shapes and groups tied to character positions.
 * read_drawing_group comes first: it collects the picture store and builds two maps of shape
 * trees, main and header, keyed by shape id. read_shape_anchors then walks one story's anchor
 * table, looks up each id in the matching map and builds the object with its placement, and
 * merge_shape_anchors joins the two stories' results. A record budget passed by reference bounds
 * the parsing, and the caller's MediaState carries the failure count from one call to the next.
 */
#include "docbin/drawing.h"

#include "base/log.h"
#include "docbin/sprm.h"
#include "docbin/stsh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace calvera::docbin {

namespace {

constexpr std::string_view kMediaTarget = "scribova_docbin::media";
// Bounds the recursion of read_shape_group. Groups nested deeper are skipped, while the shapes
// around them are kept.
constexpr std::size_t kMaxGroupDepth = 11;
constexpr std::size_t kMaxFlattenDepth = 7;
// Tested with a greater-than before each child is added, so a flattened group holds at most 1000
// objects.
constexpr std::size_t kMaxGroupChildren = 999;
constexpr std::size_t kMaxDrawings = 8;
constexpr std::size_t kMaxDescriptionUnits = 4096;
constexpr float kEmuPerPoint = doc::kEmuPerPoint;
constexpr float kMaxChildCoord = 10'000'000.0f;
constexpr float kMaxAnchorPoints = 3168.0f;

// Charges the records it returns to the shared budget, so nested containers draw on one total
// instead of each getting a fresh limit. The min keeps the unsigned budget from wrapping below
// zero.
std::vector<ArtRecord> records_within(ByteSpan data, std::size_t& budget)
{
    auto records = art_records(data, budget);
    budget -= std::min(budget, records.size());
    return records;
}

// The top byte holds flags. Those in the mask mark a palette, scheme or system index, not a direct
// colour, and give nullopt so that shape_object uses its default. Otherwise red is the low byte:
// 0x00332211 gives red 0x11, green 0x22, blue 0x33.
std::optional<doc::Rgb> colour_of(std::uint32_t v)
{
    if (v & 0x19000000u)
        return std::nullopt;
    return doc::Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
}

void read_properties(ShapeInfo& info, const ArtRecord& r)
{
    // The record's instance gives the property count. Limiting it to the whole 6-byte entries
    // present is what makes the unchecked reads in the loop valid.
    const std::size_t count = std::min<std::size_t>(r.instance, r.content.size() / 6);
    // Variable-length data follows the fixed entries, in entry order. With 3 entries it starts at
    // byte 18; if the first complex property is 10 bytes long, the next one's data starts at 28.
    std::size_t complex_at = 6 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t word = *u16_at(r.content, 6 * i);
        const std::uint32_t v = *u32_at(r.content, 6 * i + 2);
        const std::uint16_t id = word & 0x3FFF;
        const bool complex = (word & 0x8000) != 0;
        // Reads a signed 16.16 fixed-point number, so 0x00008000 is 0.5. Negative crops become 0,
        // and the 0.99 ceiling keeps one edge from cropping away the whole picture.
        const auto fraction = [](std::uint32_t x) {
            return std::clamp(static_cast<float>(static_cast<std::int32_t>(x)) / 65536.0f, 0.0f, 0.99f);
        };
        switch (id) {
        case 0x0004: info.rotation = static_cast<float>(static_cast<std::int32_t>(v)) / 65536.0f; break;
        case 0x0100: info.crop[1] = fraction(v); break;
        case 0x0101: info.crop[3] = fraction(v); break;
        case 0x0102: info.crop[0] = fraction(v); break;
        case 0x0103: info.crop[2] = fraction(v); break;
        case 0x0104: info.blip = v; break;
        case 0x0181: info.fill = colour_of(v); break;
        // The high bit says whether the low bit is meaningful. Without it filled stays unset,
        // which shape_object treats as filled; the line switch below works the same way.
        case 0x01BF:
            if (v & 0x100000)
                info.filled = (v & 0x10) != 0;
            break;
        case 0x01C0: info.line = colour_of(v); break;
        case 0x01CB: info.line_width = v; break;
        case 0x01FF:
            if (v & 0x80000)
                info.line_on = (v & 0x08) != 0;
            break;
        case 0x0381:
            // For a complex property v is the byte length of its data, not a value.
            if (complex) {
                if (auto text = slice(r.content, complex_at, v)) {
                    std::size_t units = 0;
                    // Stops at the terminating zero, at the unit cap or when fewer than two bytes
                    // are left, so an odd trailing byte is never read as half a character.
                    while (units < kMaxDescriptionUnits && 2 * units + 1 < text->size() && *u16_at(*text, 2 * units) != 0)
                        ++units;
                    info.alt = utf16le_to_utf8(*text, units);
                }
            }
            break;
        case 0x0384: info.wrap_dist[0] = v; break;
        case 0x0385: info.wrap_dist[1] = v; break;
        case 0x0386: info.wrap_dist[2] = v; break;
        case 0x0387: info.wrap_dist[3] = v; break;
        case 0x038F: info.h_align = v; break;
        case 0x0390: info.h_rel = v; break;
        case 0x0391: info.v_align = v; break;
        case 0x0392: info.v_rel = v; break;
        default: break;
        }
        // Must run for each complex property, even those the switch ignores; otherwise later
        // complex data would be read from the wrong offset.
        if (complex)
            complex_at += v;
    }
}

std::optional<std::array<std::int32_t, 4>> rect_of(ByteSpan c)
{
    if (c.size() < 16)
        return std::nullopt;
    return std::array<std::int32_t, 4>{*i32_at(c, 0), *i32_at(c, 4), *i32_at(c, 8), *i32_at(c, 12)};
}

// The first shape record describes the group itself, and whatever precedes it is skipped. Later
// shapes and nested groups become children in record order. A group with no shape record of its
// own gives nullopt and is lost with its contents.
std::optional<DocShape> read_shape_group(ByteSpan content, std::size_t depth, std::size_t& budget)
{
    const auto records = records_within(content, budget);
    DocShape group;
    group.group = true;
    bool own = false;
    for (const ArtRecord& r : records) {
        if (!own) {
            if (r.type == 0xF004) {
                group.info = read_shape(r.content, budget);
                own = true;
            }
            continue;
        }
        if (r.type == 0xF004) {
            DocShape leaf;
            leaf.info = read_shape(r.content, budget);
            // Bit 0x08 marks a deleted shape, which the file can still contain.
            if (!(leaf.info.persist & 0x08))
                group.children.push_back(std::move(leaf));
        } else if (r.type == 0xF003 && depth + 1 <= kMaxGroupDepth) {
            if (auto nested = read_shape_group(r.content, depth + 1, budget))
                group.children.push_back(std::move(*nested));
        }
    }
    if (!own)
        return std::nullopt;
    return group;
}

// NaN and infinity become 0 because std::clamp would let a NaN through. Limiting the double before
// the cast also keeps the result within the range of float.
float finite_clamp(double v, float limit)
{
    if (!std::isfinite(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, -double{limit}, double{limit}));
}

// Holds references only, so it must not outlive the arguments of read_shape_anchors, which creates
// it on its stack.
struct Context {
    const DrawingGroup& drawings;
    const TextBoxMap& text_boxes;
    ByteSpan main_stream;
    MediaState& media;
};

// A picture reference takes precedence over the shape type. Returns nullopt when the picture can't
// be obtained or the type is 0; the caller decides whether that drops one group child or the whole
// anchor.
std::optional<doc::InlineObject> shape_object(const ShapeInfo& info, const doc::Float& placement, float w, float h,
                                              Context& ctx)
{
    if (info.blip) {
        auto name = media_for_blip(ctx.media, *info.blip, ctx.drawings.blips, ctx.main_stream);
        if (!name)
            return std::nullopt;
        doc::InlineObject::Image image;
        image.media = std::move(*name);
        image.alt = info.alt;
        image.placement = placement;
        image.crop = info.crop;
        image.w = w;
        image.h = h;
        return doc::InlineObject(std::move(image));
    }
    using K = doc::ShapeKind;
    // Needs both a story for this shape id and a sign in the shape that it carries text. This also
    // guarantees that the at() call below finds its key.
    const bool has_text = ctx.text_boxes.contains(info.spid) && (info.type == 202 || info.client_text);
    K kind = K::Rectangle;
    switch (info.type) {
    case 0: return std::nullopt;
    case 2: kind = K::RoundedRectangle; break;
    case 3: kind = K::Ellipse; break;
    case 4: kind = K::Diamond; break;
    case 5: kind = K::Triangle; break;
    case 6: kind = K::RightTriangle; break;
    case 12:
    case 187: kind = K::Star; break;
    case 13:
    case 66:
    case 67:
    case 68:
    case 69: kind = K::Arrow; break;
    case 20:
    case 32: kind = K::Line; break;
    case 74: kind = K::Heart; break;
    case 202: kind = K::TextBox; break;
    // A type with no counterpart here is still drawn: as a text box if it has text, otherwise as a
    // plain rectangle.
    default: kind = has_text ? K::TextBox : K::Rectangle; break;
    }
    doc::InlineObject::Shape shape;
    shape.kind = kind;
    shape.w = w;
    shape.h = h;
    shape.placement = placement;
    if (has_text)
        shape.story = ctx.text_boxes.at(info.spid);
    // Missing properties mean a white fill and a black 0.75-point outline. Only an explicit "off"
    // removes either one, except that a line never gets a fill.
    if (kind != K::Line && info.filled.value_or(true))
        shape.fill = info.fill.value_or(doc::Rgb{0xFF, 0xFF, 0xFF});
    if (info.line_on.value_or(true))
        shape.stroke = info.line.value_or(doc::Rgb{0, 0, 0});
    shape.stroke_width = info.line_width ? std::min(static_cast<float>(*info.line_width) / kEmuPerPoint, 100.0f) : 0.75f;
    return doc::InlineObject(std::move(shape));
}

// Maps a child coordinate to the outermost group's space as ox + sx * x, and likewise for y.
struct Transform {
    double ox = 0, oy = 0, sx = 1, sy = 1;
};

// Flattens nested groups into one list by carrying the accumulated transform down the recursion. A
// child without an anchor is skipped along with its subtree, and one that yields no object is left
// out while its siblings stay.
void group_children(const std::vector<DocShape>& children, Transform t, std::size_t depth, Context& ctx,
                    std::vector<doc::GroupChild>& out)
{
    for (const DocShape& child : children) {
        if (out.size() > kMaxGroupChildren)
            return;
        if (!child.info.child_anchor)
            continue;
        const auto [l, top, r, b] = *child.info.child_anchor;
        if (!child.group) {
            // The subtraction is done in double because the difference of two 32-bit coordinates
            // can overflow. A reversed anchor gives size 0.
            const float w = std::max(finite_clamp(t.sx * (double(r) - l), kMaxChildCoord), 0.0f);
            const float h = std::max(finite_clamp(t.sy * (double(b) - top), kMaxChildCoord), 0.0f);
            doc::Float placement;
            placement.rot = child.info.rotation;
            placement.flipH = (child.info.persist & 0x40) != 0;
            placement.flipV = (child.info.persist & 0x80) != 0;
            if (auto object = shape_object(child.info, placement, w, h, ctx)) {
                doc::GroupChild entry;
                entry.x = finite_clamp(t.ox + t.sx * l, kMaxChildCoord);
                entry.y = finite_clamp(t.oy + t.sy * top, kMaxChildCoord);
                entry.obj = std::move(*object);
                out.push_back(std::move(entry));
            }
        } else if (depth <= kMaxFlattenDepth) {
            // Scales the nested group's own rectangle onto its anchor in the parent. With a
            // rectangle from 100 to 300 and an anchor from 50 to 150, kx is 100 / 200 = 0.5 and
            // the new origin is 50 - 100 * 0.5 = 0, so a child at 100 lands at 50, the anchor's
            // left edge. With no usable rectangle the terms cancel and the parent's transform
            // carries on unchanged.
            double kx = 1, ky = 1;
            double gl = l, gt = top;
            if (child.info.group_rect) {
                const auto [rl, rt, rr, rb] = *child.info.group_rect;
                if (rr - double(rl) > 0 && rb - double(rt) > 0) {
                    kx = (double(r) - l) / (double(rr) - rl);
                    ky = (double(b) - top) / (double(rb) - rt);
                    gl = rl;
                    gt = rt;
                }
            }
            Transform next{finite_clamp(t.ox + t.sx * (l - gl * kx), kMaxChildCoord),
                           finite_clamp(t.oy + t.sy * (top - gt * ky), kMaxChildCoord),
                           finite_clamp(t.sx * kx, kMaxChildCoord), finite_clamp(t.sy * ky, kMaxChildCoord)};
            group_children(child.children, next, depth + 1, ctx, out);
        }
    }
}

doc::AnchorRel h_rel_of(std::uint32_t v)
{
    switch (v) {
    case 0: return doc::AnchorRel::Margin;
    case 1: return doc::AnchorRel::Page;
    case 3: return doc::AnchorRel::Character;
    default: return doc::AnchorRel::Column;
    }
}

doc::AnchorRel v_rel_of(std::uint32_t v)
{
    switch (v) {
    case 0: return doc::AnchorRel::Margin;
    case 1: return doc::AnchorRel::Page;
    case 3: return doc::AnchorRel::Line;
    default: return doc::AnchorRel::Paragraph;
    }
}

// Zero and unknown values leave the alignment unset, just like a missing property.
std::optional<doc::AnchorAlign> align_of(std::optional<std::uint32_t> v)
{
    if (!v)
        return std::nullopt;
    switch (*v) {
    case 1: return doc::AnchorAlign::Start;
    case 2: return doc::AnchorAlign::Center;
    case 3: return doc::AnchorAlign::End;
    case 4: return doc::AnchorAlign::Inside;
    case 5: return doc::AnchorAlign::Outside;
    default: return std::nullopt;
    }
}

// The fallback applies only when the property is absent; an explicit 0 stays 0. For example,
// 114300 EMU is 9 points.
float dist_of(std::optional<std::uint32_t> emu, float fallback)
{
    return emu ? std::min(static_cast<float>(*emu) / kEmuPerPoint, kMaxPagePoints) : fallback;
}

}

// Used for single shapes and for a group's own shape record. Property tables are applied in the
// order found, so a later one overrides an earlier one. Short or missing records leave fields at
// their defaults.
ShapeInfo read_shape(ByteSpan container, std::size_t& budget)
{
    ShapeInfo info;
    for (const ArtRecord& r : records_within(container, budget)) {
        switch (r.type) {
        case 0xF00A:
            info.type = r.instance;
            if (auto v = u32_at(r.content, 0))
                info.spid = *v;
            if (auto v = u32_at(r.content, 4))
                info.persist = *v;
            break;
        case 0xF009: info.group_rect = rect_of(r.content); break;
        case 0xF00F: info.child_anchor = rect_of(r.content); break;
        case 0xF00D: info.client_text = true; break;
        case 0xF00B:
        case 0xF121:
        case 0xF122: read_properties(info, r); break;
        default: break;
        }
    }
    return info;
}

// The returned blips are spans over the input bytes, so the table stream must outlive the result.
// Damaged input gives whatever was read up to that point, not an error.
DrawingGroup read_drawing_group(ByteSpan dgg)
{
    DrawingGroup out;
    if (dgg.size() < 8)
        return out;
    std::size_t budget = kMaxDrawingRecords;
    const auto first = art_records(dgg, 1);
    if (first.empty())
        return out;
    --budget;
    if (first[0].type == 0xF000) {
        for (const ArtRecord& child : records_within(first[0].content, budget)) {
            if (child.type != 0xF001)
                continue;
            // If there are several stores the last one wins. Appending them would shift the
            // entries that BLIP indexes point to.
            out.blips.clear();
            for (const ArtRecord& bse : records_within(child.content, budget)) {
                if (bse.type == 0xF007 && out.blips.size() < kMaxBlipStore)
                    out.blips.push_back(bse.content);
            }
        }
    }
    // The drawings follow the first record, each with one leading byte that tells header from
    // main. If the first record holds 100 bytes, its 8-byte header puts that byte at 108 and the
    // drawing record at 109. Clamping pos to the size keeps the subtraction in the loop condition
    // from wrapping.
    std::size_t pos = std::min(dgg.size(), 8 + first[0].content.size());
    for (std::size_t d = 0; d < kMaxDrawings && dgg.size() - pos >= 9 && budget > 0; ++d) {
        const bool header = dgg[pos] != 0;
        const auto record = art_records(dgg.subspan(pos + 1), 1);
        if (record.empty())
            break;
        --budget;
        pos = std::min(dgg.size(), pos + 1 + 8 + record[0].content.size());
        if (record[0].type != 0xF002)
            continue;
        auto& map = header ? out.header : out.main;
        for (const ArtRecord& child : records_within(record[0].content, budget)) {
            if (child.type != 0xF003)
                continue;
            auto top = read_shape_group(child.content, 0, budget);
            if (!top)
                continue;
            // Only the children of the outermost group are stored, since that group is just a
            // container for the drawing. emplace keeps the first shape when an id repeats.
            for (DocShape& shape : top->children)
                map.emplace(shape.info.spid, std::move(shape));
        }
    }
    return out;
}

std::vector<ShapeAnchor> read_shape_anchors(ByteSpan table, std::optional<FcLcb> at, std::uint32_t cp_base,
                                            const DrawingGroup& drawings, bool header, const TextBoxMap& text_boxes,
                                            ByteSpan main_stream, MediaState& media)
{
    std::vector<ShapeAnchor> out;
    if (!at || at->lcb < 4)
        return out;
    const auto plc = table_at(table, *at);
    if (!plc)
        return out;
    const auto& map = header ? drawings.header : drawings.main;
    // The table holds one more 4-byte CP than it has 26-byte entries, so n entries take 30n + 4
    // bytes.
    const std::size_t n = std::min<std::size_t>((at->lcb - 4) / 30, kMaxShapeAnchors);
    const std::size_t all = (at->lcb - 4) / 30;
    if (n == 0 || map.empty())
        return out;
    Context ctx{drawings, text_boxes, main_stream, media};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t anchor_cp = *u32_at(*plc, 4 * i);
        // Saturates instead of wrapping, which would move an anchor to the start of the text.
        const std::uint32_t cp = anchor_cp > 0xFFFFFFFFu - cp_base ? 0xFFFFFFFFu : anchor_cp + cp_base;
        // Entries start after all the CPs, so the offset uses the uncapped count. For a 64-byte
        // table that is 2 anchors, with entries at bytes 12 and 38.
        const auto fspa = slice(*plc, 4 * (all + 1) + 26 * i, 26);
        if (!fspa)
            break;
        const auto found = map.find(*u32_at(*fspa, 0));
        // An id with no shape in this story's map is skipped without a warning and isn't counted
        // as a failure.
        if (found == map.end())
            continue;
        const DocShape& shape = found->second;
        const std::int32_t xa_left = *i32_at(*fspa, 4), ya_top = *i32_at(*fspa, 8);
        const std::int32_t xa_right = *i32_at(*fspa, 12), ya_bottom = *i32_at(*fspa, 16);
        const std::uint16_t flags = *u16_at(*fspa, 20);
        float x = clamp_points(twips_to_points(xa_left), -kMaxAnchorPoints, kMaxAnchorPoints);
        float y = clamp_points(twips_to_points(ya_top), -kMaxAnchorPoints, kMaxAnchorPoints);
        float w = std::min(std::max(clamp_points(twips_to_points(double(xa_right) - xa_left), -kMaxAnchorPoints, kMaxAnchorPoints), 0.0f), kMaxPagePoints);
        float h = std::min(std::max(clamp_points(twips_to_points(double(ya_bottom) - ya_top), -kMaxAnchorPoints, kMaxAnchorPoints), 0.0f), kMaxPagePoints);
        // Brings the angle into 0 up to but not including 360, so -90 becomes 270.
        float r = std::isfinite(shape.info.rotation) ? std::fmod(shape.info.rotation, 360.0f) : 0.0f;
        if (r < 0)
            r += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360 in float; this turns it back to
        // 0.
        if (!(r >= 0 && r < 360))
            r = 0;
        // Near a quarter turn the anchor describes the box as rotated, so the sides are swapped
        // around the same centre. A 200 by 50 box at (100, 100) becomes 50 by 200 at (175, 25),
        // with its centre still at (200, 125).
        if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
            x += (w - h) / 2;
            y += (h - w) / 2;
            std::swap(w, h);
        }
        doc::Float placement;
        placement.x = x;
        placement.y = y;
        placement.rot = r;
        placement.flipH = (shape.info.persist & 0x40) != 0;
        placement.flipV = (shape.info.persist & 0x80) != 0;
        // Bits 5 to 8 hold the wrap mode. Flags 0x0060 give 3, in front of the text; 0x4060 adds
        // the bit that puts it behind.
        const std::uint32_t wr = (flags >> 5) & 0x0F;
        const bool below = (flags & 0x4000) != 0;
        switch (wr) {
        case 1: placement.wrap = doc::WrapKind::TopAndBottom; break;
        case 3: placement.wrap = below ? doc::WrapKind::BehindText : doc::WrapKind::InFrontOfText; break;
        case 4: placement.wrap = doc::WrapKind::Tight; break;
        case 5: placement.wrap = doc::WrapKind::Through; break;
        default: placement.wrap = doc::WrapKind::Square; break;
        }
        placement.wrapText = doc::WrapSide::BothSides;
        // The shape's own property wins; the anchor's flag bits serve only when it is absent.
        placement.hRel = h_rel_of(shape.info.h_rel.value_or((flags >> 1) & 0x3));
        placement.vRel = v_rel_of(shape.info.v_rel.value_or((flags >> 3) & 0x3));
        placement.hAlign = align_of(shape.info.h_align);
        placement.vAlign = align_of(shape.info.v_align);
        // One distance covers both sides, so the larger is used. A left distance of 0 with no
        // right one still gives 9 points.
        placement.dist = std::max(dist_of(shape.info.wrap_dist[0], 9.0f), dist_of(shape.info.wrap_dist[2], 9.0f));
        placement.distTop = dist_of(shape.info.wrap_dist[1], 0.0f);
        placement.distBottom = dist_of(shape.info.wrap_dist[3], 0.0f);
        std::optional<doc::InlineObject> object;
        if (!shape.group) {
            object = shape_object(shape.info, placement, w, h, ctx);
        } else {
            // Moves the group's top left corner to 0 to match ch_w and ch_h, which hold only its
            // size. With a rectangle from 1000 to 3000, a child at 1500 gets x 500 out of 2000.
            Transform t;
            if (shape.info.group_rect) {
                t.ox = -double((*shape.info.group_rect)[0]);
                t.oy = -double((*shape.info.group_rect)[1]);
            }
            std::vector<doc::GroupChild> children;
            group_children(shape.children, t, 0, ctx, children);
            if (!children.empty()) {
                doc::InlineObject::Group group;
                group.w = w;
                group.h = h;
                group.placement = placement;
                const auto rect = shape.info.group_rect;
                const double gw = rect ? double((*rect)[2]) - (*rect)[0] : 0;
                const double gh = rect ? double((*rect)[3]) - (*rect)[1] : 0;
                if (gw > 0 && gh > 0) {
                    group.ch_w = static_cast<float>(gw);
                    group.ch_h = static_cast<float>(gh);
                } else {
                    // Without a usable rectangle the size in points stands in, at least 1 so that
                    // the child space is never empty.
                    group.ch_w = std::max(w, 1.0f);
                    group.ch_h = std::max(h, 1.0f);
                }
                group.children = std::move(children);
                object = doc::InlineObject(std::move(group));
            }
        }
        if (!object) {
            // Warnings stop once ten failures have been counted, so a damaged file can't flood the
            // log. The count itself continues and stops at its maximum instead of wrapping to 0,
            // which would turn the warnings back on.
            if (media.failures <= 9)
                base::log::warn(kMediaTarget, fmt::format("docbin: picture at CP {} could not be read (or a picture cap "
                                                          "was reached) and was dropped",
                                                          cp));
            if (media.failures < 0xFFFFFFFFu)
                ++media.failures;
            continue;
        }
        out.emplace_back(cp, std::move(*object));
    }
    return out;
}

std::vector<ShapeAnchor> merge_shape_anchors(std::vector<ShapeAnchor> main, std::vector<ShapeAnchor> header)
{
    std::vector<ShapeAnchor> anchors = std::move(main);
    for (auto& anchor : header)
        anchors.push_back(std::move(anchor));
    // The sort has to be stable: it is what keeps main anchors ahead of the header anchors
    // appended after them when their CPs are equal.
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const ShapeAnchor& a, const ShapeAnchor& b) { return a.first < b.first; });
    return anchors;
}

}
