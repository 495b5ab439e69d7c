/*
 * Bends the text of a shape along a preset curve by moving the points of its glyph outlines.
 * wordart_box_of_item decides whether a page item needs this, and paint_wordart then paints the
 * lines into a working list, gathers their outlines and measures them together. text_warp_params
 * turns the preset into either an envelope, which varies top and bottom across the width, or an
 * arc around an ellipse. warp_outline sends each point through bend and warp_point, where u and v
 * run from 0 to 1 across the shared text bounds. If there is nothing to bend or the preset has no
 * curve, the working list goes out as painted.
 */
#include "layout/paint/wordart.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "layout/paint/display_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::layout::paint {

namespace {

constexpr float kTwoPi = 6.2831855F;
constexpr float kPi = 3.1415927F;
constexpr double kFlattenTolerance = 0.05;
constexpr int kMaxPieces = 256;
// The text frame sits this far inside the box, as a text box's default insets.
constexpr float kInsetX = 7.2F;
constexpr float kInsetY = 3.6F;

// Distance from the middle of the width: 1 at both edges and 0 at u = 0.5.
float across(float u) { return std::fabs(2 * u - 1); }

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0; }

// The first guide named "adj".
std::optional<std::int64_t> adj_guide(const doc::TextWarp& warp)
{
    for (const auto& [name, value] : warp.adj)
        if (name == "adj")
            return value;
    return std::nullopt;
}

// The guide value for an envelope is limited to maximum, and fallback is used when the guide is
// absent. The maxima keep the band at least a tenth of the frame high for u in 0..1; at 0.5 the
// inflate and deflate bands would close to nothing.
struct EnvelopePreset {
    std::string_view name;
    Envelope envelope;
    float maximum;
    float fallback;
};

constexpr EnvelopePreset kEnvelopes[] = {
    {"textWave1", envelope_wave, 0.3F, 0.125F},
    {"textInflate", envelope_inflate, 0.45F, 0.3F},
    {"textDeflate", envelope_deflate, 0.45F, 0.3F},
    {"textSlantUp", envelope_slant_up, 0.9F, 0.4F},
    {"textSlantDown", envelope_slant_down, 0.9F, 0.4F},
    {"textChevron", envelope_chevron, 0.9F, 0.4F},
    {"textChevronInverted", envelope_chevron_inverted, 0.9F, 0.4F},
    {"textTriangle", envelope_triangle, 0.9F, 0.5F},
    {"textTriangleInverted", envelope_triangle_inverted, 0.9F, 0.5F},
};

// One outline gathered from the painted lines.
struct Outline {
    // Still unbent, in the coordinates in which the lines were painted.
    DrawPath path;
    base::Box<doc::TextEffects> effects;
    doc::Rgb color;
    float size = 0;
    float opacity = 1;
};

// w and h are the sizes of bounds raised above zero by the caller, so the divisions hold even for
// an outline without width or height.
PathPoint bend(const TextWarp& warp, const PathBounds& bounds, double w, double h, PathPoint p)
{
    layout::Point uv{static_cast<float>((p.x - bounds.x0) / w), static_cast<float>((p.y - bounds.y0) / h)};
    layout::Point q = warp_point(warp, uv);
    return {q.x, q.y};
}

// Straight pieces are cut so that they follow the bend; the closing edge of a contour too.
DrawPath warp_outline(const DrawPath& path, const TextWarp& warp, const PathBounds& bounds, double w, double h)
{
    // Curves are made straight before the bend, so the loop below has only moves, lines and closes
    // to handle.
    const DrawPath flat = flatten_path(path, kFlattenTolerance);
    // A piece is about 1/96 of the text width: at w = 480 it is 5 long, so an edge of length 12 is
    // cut into 3 parts.
    const double piece = std::max(w / 96, 0.25);
    DrawPath out;
    out.elements.reserve(flat.elements.size() * 2);
    PathPoint current;
    PathPoint start;
    auto cut_to = [&](PathPoint q) {
        double length = std::hypot(q.x - current.x, q.y - current.y);
        double parts = std::ceil(length / piece);
        // Converting a non-finite double to int is undefined, hence the test before the cast.
        int n = std::isfinite(parts) ? static_cast<int>(std::clamp(parts, 1.0, double(kMaxPieces))) : 1;
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n;
            // The last part uses q itself, so rounding in the interpolation cannot leave a gap
            // between neighbouring edges.
            PathPoint at = i == n ? q : PathPoint{current.x + (q.x - current.x) * t, current.y + (q.y - current.y) * t};
            out.line_to(bend(warp, bounds, w, h, at));
        }
        // The position is tracked before bending, because the next edge has to be cut in the same
        // unbent coordinates.
        current = q;
    };
    for (const PathElement& e : flat.elements) {
        switch (e.verb) {
        case PathVerb::MoveTo:
            current = start = e.points[0];
            out.move_to(bend(warp, bounds, w, h, current));
            break;
        case PathVerb::LineTo: cut_to(e.points[0]); break;
        case PathVerb::Close:
            // A close alone would draw a straight chord between bent points, so the closing edge
            // is cut like the others first.
            if (current != start)
                cut_to(start);
            out.close();
            current = start;
            break;
        case PathVerb::QuadTo:
        case PathVerb::CubicTo: break;  // flattened away
        }
    }
    return out;
}

// Outlines with absent or non-finite bounds are skipped so that one bad glyph cannot spoil the
// measure; the result is none when no usable outline is left.
std::optional<PathBounds> union_bounds(const std::vector<Outline>& outlines)
{
    std::optional<PathBounds> all;
    for (const Outline& o : outlines) {
        std::optional<PathBounds> b = path_bounds(o.path);
        if (!b || !std::isfinite(b->x0) || !std::isfinite(b->y0) || !std::isfinite(b->x1) || !std::isfinite(b->y1))
            continue;
        if (!all) {
            all = b;
            continue;
        }
        all->x0 = std::min(all->x0, b->x0);
        all->y0 = std::min(all->y0, b->y0);
        all->x1 = std::max(all->x1, b->x1);
        all->y1 = std::max(all->y1, b->y1);
    }
    return all;
}

layout::Rect text_frame(const layout::Rect& box)
{
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) || !std::isfinite(box.h))
        return {};
    // A box of 100 by 40 gives a frame of 85.6 by 32.8. The minimum of 1 keeps a tiny box above
    // the 0.5 that text_warp_params requires.
    return {box.x + kInsetX, box.y + kInsetY, std::max(box.w - 2 * kInsetX, 1.0F), std::max(box.h - 2 * kInsetY, 1.0F)};
}

}

// Bands are fractions of the frame height, 0 at the top and 1 at the bottom. The height stays 1 -
// 2p while the band moves: with p = 0.125 it is 0 to 0.75 at u = 0.25 and 0.25 to 1 at u = 0.75.
EnvelopeBand envelope_wave(float u, float p)
{
    float s = p * std::sin(kTwoPi * u);
    return {p - s, 1 - p - s};
}

// The full height is reached in the middle and the ends are narrowed: p = 0.3 gives 0.3 to 0.7 at
// u = 0 and 0 to 1 at u = 0.5. envelope_deflate does the reverse.
EnvelopeBand envelope_inflate(float u, float p)
{
    float s = p * (1 + std::sin(-kPi * u));
    return {s, 1 - s};
}

EnvelopeBand envelope_deflate(float u, float p)
{
    float s = p * std::sin(kPi * u);
    return {s, 1 - s};
}

// With p = 0.4 the band runs from 0.4..1 at the left to 0..0.6 at the right, keeping its height of
// 1 - p.
EnvelopeBand envelope_slant_up(float u, float p) { return {p * (1 - u), 1 - p * u}; }
EnvelopeBand envelope_slant_down(float u, float p) { return {p * u, 1 - p * (1 - u)}; }
EnvelopeBand envelope_triangle(float u, float p) { return {p * across(u), 1}; }
EnvelopeBand envelope_triangle_inverted(float u, float p) { return {0, 1 - p * across(u)}; }
// Top and bottom move together, so p = 0.4 gives 0.4 to 1 at the edges and 0 to 0.6 in the middle,
// a peak pointing up.
EnvelopeBand envelope_chevron(float u, float p) { return {p * across(u), 1 - p * (1 - across(u))}; }
EnvelopeBand envelope_chevron_inverted(float u, float p) { return {p * (1 - across(u)), 1 - p * across(u)}; }

TextWarp text_warp_params(const doc::TextWarp& warp, const layout::Rect& frame, float band_factor)
{
    TextWarp out;
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(frame.w > 0.5F) || !(frame.h > 0.5F) || std::isinf(frame.w) || !std::isfinite(frame.h))
        return out;
    out.frame = frame;
    const std::optional<std::int64_t> adj = adj_guide(warp);
    for (const EnvelopePreset& preset : kEnvelopes) {
        if (warp.preset != preset.name)
            continue;
        out.mode = WarpMode::Envelope;
        out.envelope = preset.envelope;
        // The guide counts in 1/100000: 50000 means 0.5, which textWave1 then cuts to its maximum
        // of 0.3.
        out.amount = adj ? std::clamp(static_cast<float>(static_cast<double>(*adj) / 100000), 0.0F, preset.maximum)
                         : preset.fallback;
        return out;
    }
    float angle = kPi;
    if (adj) {
        // For arcs the guide counts in 1/60000 of a degree, so 10800000 is 180 degrees. The limits
        // keep the arc from shrinking to a point or closing on itself.
        double degrees = std::clamp(static_cast<double>(*adj) / 60000, 10.0, 350.0);
        angle = static_cast<float>(degrees * std::numbers::pi / 180);
    }
    if (warp.preset == "textArchUp") {
        // At 180 degrees the angle starts at pi on the left and falls through pi / 2, the top, to
        // 0 on the right, so the text reads left to right over the arch.
        out.start = angle / 2 + kPi / 2;
        out.span = -angle;
        out.outer = true;
    } else if (warp.preset == "textArchDown") {
        // At 180 degrees this also starts at pi but rises through 3 pi / 2, the bottom, which
        // keeps the reading direction left to right.
        out.start = 3 * kPi / 2 - angle / 2;
        out.span = angle;
        out.outer = false;
    } else if (warp.preset == "textCircle") {
        // Starts 0.02 radians past the bottom and goes clockwise, stopping 0.02 short of it, so
        // the first and last letters do not touch. The guide has no effect here.
        out.start = 4.692389F;
        out.span = -6.2431855F;
        out.outer = true;
    } else {
        return TextWarp{};
    }
    out.mode = WarpMode::Arc;
    float k = std::isfinite(band_factor) ? std::clamp(band_factor, 0.0F, 10.0F) : 0.2F;
    // Arc length times height over width keeps the letters' proportions: half a circle with text
    // 300 by 30 gives pi × 0.1, about 0.31 of the radius. The upper limit of 0.6 keeps the inner
    // edge away from the centre.
    out.band = std::clamp(std::fabs(out.span) * k, 0.08F, 0.6F);
    return out;
}

layout::Point warp_point(const TextWarp& warp, layout::Point uv)
{
    const float u = finite_or_zero(uv.x);
    const float v = finite_or_zero(uv.y);
    const layout::Rect& f = warp.frame;
    if (warp.mode == WarpMode::Arc) {
        const float cx = f.x + f.w / 2;
        const float cy = f.y + f.h / 2;
        const float angle = u * warp.span + warp.start;
        // For an outer arc the top of the text lies on the rim; otherwise its foot does, and the
        // letters stand towards the centre.
        const float r = warp.outer ? 1 - v * warp.band : v * warp.band + (1 - warp.band);
        return {cx + f.w / 2 * r * std::cos(angle), cy - f.h / 2 * r * std::sin(angle)};
    }
    if (warp.mode == WarpMode::Envelope && warp.envelope) {
        const EnvelopeBand band = warp.envelope(std::clamp(u, -1.0F, 2.0F), warp.amount);
        return {f.x + u * f.w, f.y + (band.top + v * (band.bottom - band.top)) * f.h};
    }
    return {f.x + u * f.w, f.y + v * f.h};
}

std::optional<WordArtBox> wordart_box_of_item(const doc::Document& doc, const PageItem& item)
{
    const auto* frame = item.get_if<ObjectFrame>();
    if (!frame)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(doc, frame->story, frame->path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, frame->offset) : nullptr;
    const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
    if (!shape || !shape->extra.warp)
        return std::nullopt;
    const doc::TextWarp& warp = *shape->extra.warp;
    // The frame's own text box takes precedence over the story named by the shape.
    std::optional<std::uint32_t> story = frame->text_box ? frame->text_box : shape->story;
    if (!story || warp.preset == "textPlain" || warp.preset == "textNoShape")
        return std::nullopt;
    WordArtBox box;
    box.rect = frame->rect;
    box.object_id = *story;
    box.preset = warp.preset;
    box.adj = warp.adj;
    return box;
}

void paint_wordart(const doc::Document& doc, std::span<const PageItem* const> lines, const WordArtBox& box,
                   const PageDrawOptions& options, float opacity, DrawList& out)
{
    DrawList working;
    // The entries are dereferenced without a test, so lines must not contain null.
    for (const PageItem* item : lines)
        convert_page_item(doc, *item, options, {}, working, opacity);

    std::vector<Outline> outlines;
    DrawList invisible;
    for (const DrawItem& item : working) {
        if (const auto* t = item.get_if<TextPath>()) {
            // Outlines and effects are copied, not moved, because the working list may still go
            // out whole below.
            outlines.push_back({t->outline, t->effects, t->color, t->size, t->opacity});
        } else if (const auto* g = item.get_if<Glyphs>()) {
            if (g->opacity > 0 && g->face)
                outlines.push_back({glyph_run_path(*g->face, g->glyphs, g->synthetic_italic, g->size), {}, g->color,
                                    g->size, g->opacity});
            Glyphs copy = *g;
            // The original run is kept at opacity 0 beside the bent shapes, so its text and
            // clusters remain in the draw list without being seen.
            copy.opacity = 0;
            invisible.emplace_back(std::move(copy));
        }
    }

    const std::optional<PathBounds> bounds = union_bounds(outlines);
    if (!bounds) {
        out.insert(out.end(), std::make_move_iterator(working.begin()), std::make_move_iterator(working.end()));
        return;
    }
    const double w = std::max(bounds->width(), 0.001);
    const double h = std::max(bounds->height(), 0.001);
    doc::TextWarp model;
    model.preset = box.preset;
    model.adj = box.adj;
    // The bounds cover all lines together, so several lines share one curve, and h / w sets the
    // thickness of an arc's band.
    const TextWarp warp = text_warp_params(model, text_frame(box.rect), static_cast<float>(h / w));
    if (warp.mode == WarpMode::None) {
        out.insert(out.end(), std::make_move_iterator(working.begin()), std::make_move_iterator(working.end()));
        return;
    }
    for (Outline& o : outlines) {
        TextPath path;
        path.outline = warp_outline(o.path, warp, *bounds, w, h);
        path.effects = std::move(o.effects);
        path.color = o.color;
        path.size = o.size;
        path.opacity = o.opacity;
        out.emplace_back(std::move(path));
    }
    // Only the bent paths and the invisible runs go out here; other painted items appear only in
    // the two unbent exits above.
    out.insert(out.end(), std::make_move_iterator(invisible.begin()), std::make_move_iterator(invisible.end()));
}

}
