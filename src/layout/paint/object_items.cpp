/*
 * Turns pictures and prepared drawings into draw items placed on the page. object_frame_rect works
 * out the rectangle for an object's unturned content; the paint functions take such a frame, build
 * a Picture or a GraphicGroup in it and pass that to wrap_rotation along with the output list. For
 * a drawing, one DrawingMap carries coordinates from the drawing's own box into the frame, and the
 * items keep their order. Document numbers may be NaN, infinite or huge, so positions and text
 * sizes are checked or clamped on the way.
 */
#include "layout/paint/object_items.h"

#include "base/overloaded.h"
#include "doc/props/bounds.h"
#include "doc/styles/style_sheet.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/metrics.h"
#include "fonts/resolve.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace calvera::layout::paint {

namespace {

constexpr float kMaxInset = doc::kMaxLength;
// Above zero so that the turned width object_frame_rect divides by cannot vanish.
constexpr float kMinExtent = 1;
constexpr float kMaxExtent = 4000;
constexpr float kMinTextSize = 1;
constexpr float kMaxTextSize = 400;
// Word's default face when the document names none.
constexpr std::string_view kFallbackFamily = "Calibri";

// Room an effect takes on one side; negative or non-finite counts as none. NaN would pass through
// std::clamp unchanged, so the finite test has to come first.
float inset(float v) { return std::isfinite(v) ? std::clamp(v, 0.0F, kMaxInset) : 0.0F; }
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// The result points into the object, so it must not outlive it. Null for kinds without a
// placement, which object_frame_rect treats as having neither effects nor a turn.
const doc::Float* placement_of(const doc::InlineObject& object)
{
    return std::visit(base::overloaded{
                          [](const doc::InlineObject::Image& o) -> const doc::Float* { return &o.placement; },
                          [](const doc::InlineObject::Graphic& o) -> const doc::Float* { return &o.placement; },
                          [](const doc::InlineObject::Shape& o) -> const doc::Float* { return &o.placement; },
                          [](const doc::InlineObject::Group& o) -> const doc::Float* { return &o.placement; },
                          [](const auto&) -> const doc::Float* { return nullptr; },
                      },
                      object.value);
}

// Names the same four kinds as placement_of; a kind added to one belongs in both, or a turned
// object would be measured as 0 by 0.
std::pair<float, float> extent_of(const doc::InlineObject& object)
{
    return std::visit(base::overloaded{
                          [](const doc::InlineObject::Image& o) { return std::pair{o.w, o.h}; },
                          [](const doc::InlineObject::Graphic& o) { return std::pair{o.w, o.h}; },
                          [](const doc::InlineObject::Shape& o) { return std::pair{o.w, o.h}; },
                          [](const doc::InlineObject::Group& o) { return std::pair{o.w, o.h}; },
                          [](const auto&) { return std::pair{0.0F, 0.0F}; },
                      },
                      object.value);
}

// Scales, then shifts, each axis on its own. With a drawing 200 wide in a frame 50 wide at x =
// 100, sx is 0.25 and a point at 40 lands on 110.
struct DrawingMap {
    float sx = 1;
    float sy = 1;
    float x = 0;
    float y = 0;

    float px(float v) const { return x + v * sx; }
    float py(float v) const { return y + v * sy; }
    // One factor for values with no direction, such as text size and stroke width: sx 2 and sy 1
    // give 1.5.
    float average() const { return (sx + sy) / 2; }
    layout::Rect box(const std::array<float, 4>& r) const
    {
        // The array is x, y, width, height; the sizes are scaled but not shifted.
        return sanitized_rect({px(r[0]), py(r[1]), r[2] * sx, r[3] * sy});
    }
};

bool finite_point(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A move opens a figure; lines and curves are kept only inside an open figure and with finite
// points; a close ends the figure.
std::vector<doc::PathSeg> mapped_segments(const std::vector<doc::PathSeg>& segs, const DrawingMap& m)
{
    std::vector<doc::PathSeg> out;
    out.reserve(segs.size());
    bool open = false;
    for (const doc::PathSeg& seg : segs) {
        std::visit(base::overloaded{
                       [&](const doc::PathSeg::Move& s) {
                           const float x = m.px(s.x), y = m.py(s.y);
                           // A bad start point also ends the previous figure; otherwise the lines
                           // that follow would be joined to the wrong one.
                           open = finite_point(x, y);
                           if (open)
                               out.emplace_back(doc::PathSeg::Move{x, y});
                       },
                       [&](const doc::PathSeg::Line& s) {
                           const float x = m.px(s.x), y = m.py(s.y);
                           // A bad point is skipped but the figure stays open, so the next good
                           // line runs from the last point kept.
                           if (open && finite_point(x, y))
                               out.emplace_back(doc::PathSeg::Line{x, y});
                       },
                       [&](const doc::PathSeg::Cubic& s) {
                           const doc::PathSeg::Cubic c{m.px(s.x1), m.py(s.y1), m.px(s.x2),
                                                       m.py(s.y2), m.px(s.x),  m.py(s.y)};
                           // A curve is kept whole or dropped whole: one bad control point is
                           // enough to lose it.
                           if (open && finite_point(c.x1, c.y1) && finite_point(c.x2, c.y2) && finite_point(c.x, c.y))
                               out.emplace_back(c);
                       },
                       [&](const doc::PathSeg::Close&) {
                           if (open)
                               out.emplace_back(doc::PathSeg::Close{});
                           // Further lines need a new move, and a second close in a row adds
                           // nothing.
                           open = false;
                       },
                   },
                   seg.value);
    }
    return out;
}

// Shapes the whole text as one line in one face, without wrapping, and gives glyphs at their final
// positions. Returns nothing for empty text or when shaping yields no glyphs.
std::optional<Glyphs> text_glyphs(std::string_view default_family, const doc::GraphicItem::Text& t,
                                  const DrawingMap& m, float opacity)
{
    if (t.text.empty())
        return std::nullopt;
    const std::string_view family = !t.font.view().empty() ? t.font.view() : default_family;
    const fonts::ResolvedFace resolved = fonts::resolve_family(family, t.bold, false);
    const fonts::FontFace& face = *resolved.face;
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buf(hb_buffer_create(), hb_buffer_destroy);
    hb_buffer_add_utf8(buf.get(), t.text.data(), int(t.text.size()), 0, int(t.text.size()));
    // HarfBuzz needs direction, script and language before shaping; they are guessed from the
    // text, so it must already be in the buffer.
    hb_buffer_guess_segment_properties(buf.get());
    hb_shape(fonts::face_hb_font(face), buf.get(), nullptr, 0);
    unsigned n = 0;
    // Both arrays belong to the buffer and are valid only while it lives unchanged.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), nullptr);
    if (n == 0)
        return std::nullopt;
    float size = t.size * m.average();
    size = std::isfinite(size) ? std::clamp(size, kMinTextSize, kMaxTextSize) : kMinTextSize;
    // Page units per font unit: size 12 with 2048 units per em makes an advance of 1024 come out
    // as 6. The lower bound of 1 avoids dividing by zero.
    const double k = size / std::max(face.units_per_em, 1.0);
    // The full advance is needed before the first glyph can be placed. In a box 100 wide, text 60
    // wide starts at 20 when centred and at 40 when right-aligned; text wider than the box sticks
    // out on both sides or on the left.
    double advance = 0;
    for (unsigned i = 0; i < n; ++i)
        advance += pos[i].x_advance * k;
    const layout::Rect box = m.box(t.rect);
    double pen = box.x;
    if (t.align == doc::ItemAlign::Center)
        pen += (box.w - advance) / 2;
    else if (t.align == doc::ItemAlign::Right)
        pen += box.w - advance;
    const fonts::VerticalMetrics vm = fonts::face_vertical_metrics(face);
    // Centres the ascent-to-descent band on the middle of the box. With a scaled ascent of 16 and
    // descent of 4 the baseline sits 6 below the middle, so the band reaches 10 up and 10 down.
    const double baseline = box.y + box.h / 2 + (vm.ascent - vm.descent) * k / 2;
    Glyphs g;
    g.glyphs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        // After shaping, `codepoint` holds a glyph index, not a character. HarfBuzz offsets grow
        // upwards and page y grows downwards, hence the minus.
        g.glyphs.push_back({info[i].codepoint, float(pen + pos[i].x_offset * k), float(baseline - pos[i].y_offset * k)});
        pen += pos[i].x_advance * k;
    }
    // Only the address is kept, so the face must outlive the draw item.
    g.face = &face;
    g.size = size;
    g.opacity = opacity;
    g.synthetic_bold = resolved.synthetic_bold;
    g.color = t.color;
    g.text = t.text;
    return g;
}

}

layout::Rect object_frame_rect(const doc::InlineObject* object, float x, float baseline, float width, float height)
{
    layout::Rect box{x, baseline - height, width, height};
    if (!object)
        return box;
    const doc::Float* placement = placement_of(*object);
    if (!placement)
        return box;
    // The effect array runs left, top, right, bottom.
    const float left = inset(placement->effect[0]), top = inset(placement->effect[1]);
    const float right = inset(placement->effect[2]), bottom = inset(placement->effect[3]);
    const auto sane_size = [](float v) { return std::isfinite(v) ? std::max(v, 0.0F) : 0.0F; };
    // Effects wider than the box leave a size of zero, never a negative one.
    layout::Rect inner{finite_or_zero(box.x + left), finite_or_zero(box.y + top), sane_size(width - left - right),
                       sane_size(height - top - bottom)};
    const float deg = placement->rot;
    if (deg == 0 || std::isnan(deg))
        return inner;
    auto [ew, eh] = extent_of(*object);
    const auto extent = [](float v) { return std::isfinite(v) ? std::clamp(v, kMinExtent, kMaxExtent) : kMinExtent; };
    ew = extent(ew);
    eh = extent(eh);
    const double theta = double(normalised_degrees(deg)) * std::numbers::pi / 180;
    // Width of the upright box around the turned object. Only this width sets the scale; the
    // height follows in proportion. An object 200 by 100 turned by 90 degrees is 100 wide, so in a
    // room 50 wide the scale is 0.5 and the frame is 100 by 50.
    const double sum = std::abs(std::cos(theta)) * ew + std::abs(std::sin(theta)) * eh;
    // A NaN sum fails the comparison too and leaves the extent unscaled.
    const double s = sum > 0 ? inner.w / sum : 1.0;
    const float w = float(s * ew), h = float(s * eh);
    // Shares its centre with the room, so the unturned frame may reach outside it: in the example
    // above it starts 25 left of the room, and a quarter turn about the centre brings it back to
    // 50 wide.
    return {inner.x + (inner.w - w) / 2, inner.y + (inner.h - h) / 2, w, h};
}

// Reads the style sheet directly, so the document must have one. The view should not be kept
// longer than the document.
std::string_view drawing_default_family(const doc::Document& doc)
{
    const std::string_view font = doc.styles->defaultChr.font.view();
    return font.empty() ? kFallbackFamily : font;
}

// Copies the media name, so the item does not depend on the caller's view. The item and the turn
// get the same sanitized frame, and the crop is passed on unapplied.
void paint_picture_media(std::string_view media, const std::array<float, 4>& crop, const Spin& spin,
                         const layout::Rect& frame, float opacity, DrawList& out)
{
    Picture picture;
    picture.media = std::string(media);
    picture.frame = sanitized_rect(frame);
    picture.extra = crop;
    picture.opacity = opacity;
    DrawList items;
    items.emplace_back(std::move(picture));
    wrap_rotation(spin, sanitized_rect(frame), std::move(items), out);
}

void paint_picture(const doc::InlineObject::Image& image, const layout::Rect& frame, float opacity, DrawList& out)
{
    paint_picture_media(image.media, image.crop, {image.placement.rot, image.placement.flipH, image.placement.flipV},
                        frame, opacity, out);
}

DrawList drawing_to_draw_items(std::string_view default_family, const doc::Graphic& graphic,
                               const layout::Rect& frame, float opacity)
{
    DrawingMap m;
    m.x = frame.x;
    m.y = frame.y;
    // NaN fails the > 0 tests. When the size is unusable the scale stays 1 and only the shift to
    // the frame's corner applies.
    if (graphic.w > 0 && graphic.h > 0 && std::isfinite(graphic.w) && std::isfinite(graphic.h)) {
        m.sx = frame.w / graphic.w;
        m.sy = frame.h / graphic.h;
        // Dividing by a tiny size can overflow; both axes are then reset together so that the
        // drawing is not stretched along one of them.
        if (!std::isfinite(m.sx) || !std::isfinite(m.sy))
            m.sx = m.sy = 1;
    }
    const float a = m.average();
    DrawList out;
    // Each item gives at most one draw item, so this is enough room.
    out.reserve(graphic.items.size());
    for (const doc::GraphicItem& item : graphic.items) {
        std::visit(base::overloaded{
                       [&](const doc::GraphicItem::Path& p) {
                           Path path;
                           path.segments = mapped_segments(p.segs, m);
                           // Leaves only this visitor; the loop goes on with the next item.
                           if (path.segments.empty())
                               return;
                           path.fill = p.fill;
                           path.outline = p.stroke;
                           path.width = p.stroke_width * a;
                           path.opacity = opacity;
                           out.emplace_back(std::move(path));
                       },
                       [&](const doc::GraphicItem::Text& t) {
                           if (auto glyphs = text_glyphs(default_family, t, m, opacity))
                               out.emplace_back(std::move(*glyphs));
                       },
                       [&](const doc::GraphicItem::Image& i) {
                           Picture picture;
                           picture.media = i.media;
                           picture.frame = m.box(i.rect);
                           picture.opacity = opacity;
                           out.emplace_back(std::move(picture));
                       },
                       [&](const doc::GraphicItem::Shape& s) {
                           Shape shape;
                           // The draw item carries the enum's number, so renumbering the
                           // document's shape kinds changes what is stored here.
                           shape.kind = std::uint8_t(s.kind);
                           shape.frame = m.box(s.rect);
                           shape.fill = s.fill;
                           shape.outline = s.stroke;
                           shape.width = s.stroke_width * a;
                           shape.opacity = opacity;
                           out.emplace_back(std::move(shape));
                       },
                   },
                   item.value);
    }
    return out;
}

// The children are already mapped into the frame, and opacity is set on each of them rather than
// on the group. The group is added even when it has no children, which keeps its text in the list.
void paint_graphic(std::string_view default_family, const doc::Graphic& graphic, std::string_view text,
                   const Spin& spin, const layout::Rect& frame, float opacity, DrawList& out)
{
    const layout::Rect box = sanitized_rect(frame);
    GraphicGroup group;
    group.text = std::string(text);
    group.children = drawing_to_draw_items(default_family, graphic, box, opacity);
    DrawList items;
    items.emplace_back(std::move(group));
    wrap_rotation(spin, box, std::move(items), out);
}

}
