/*
 * Turns the placement of a floating object or text frame into a box in the flow's coordinates, and
 * that box into the area which text has to keep clear of. The settings of a text frame are first
 * rewritten as a doc::Float, so that they can take the same path. place_float picks a reference
 * span for each axis and aligns or offsets the box in it; float_exclusion then widens the box, or
 * a polygon given as fractions of it, by the wrap distances. exclusions_below restates such areas
 * for a region that begins further down. No state is kept between calls.
 */
#include "layout/floats/float_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

using doc::ObjAlign;
using doc::RelFrom;

// The smallest span a margin frame keeps, as the text width does.
constexpr float kMinSpan = 18;
constexpr double kRadiansPerDegree = 0.017453292;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// NaN is caught first because std::clamp would hand it back unchanged; an infinite side ends at
// one of the limits.
float clamp_side(float v) { return std::isnan(v) ? kMinFloatSide : std::clamp(v, kMinFloatSide, kMaxFloatSide); }

// Unlike a side, an infinite offset becomes 0 rather than the limit, so the object stays at its
// frame's start. Negative offsets are kept.
float clamp_offset(float v) { return std::isfinite(v) ? std::clamp(v, -kMaxFloatOffset, kMaxFloatOffset) : 0.0F; }

float clamp_distance(float v) { return std::isfinite(v) ? std::clamp(v, 0.0F, kMaxWrapDistance) : 0.0F; }

bool odd_page(const FlowArea& area) { return area.page_number % 2 == 1; }

// A stretch along one axis, used for x and y alike.
struct Span1 {
    float start = 0;
    float size = 0;
};

// The horizontal frame an object's position is measured in.
Span1 horizontal_frame(const FlowArea& area, RelFrom rel, float x0, float span)
{
    const doc::SectionProps& s = *area.section;
    float left = s.marginLeft + s.gutter;
    float right = s.marginRight;
    float shift = 0;
    // On even pages of a mirrored document the driver moves the whole page by the difference of
    // the margins once it is laid out; frames that belong to the paper are moved back here.
    if (area.mirrored && !odd_page(area) && std::isfinite(s.marginRight - left)) {
        // With a left margin of 90, no gutter and a right margin of 54, the shift is -36 and the
        // two margins trade places: left is 54, right is 90. Margins that give no finite
        // difference leave both the swap and the shift out.
        shift = s.marginRight - left;
        left = s.marginRight;
        right = s.marginLeft + s.gutter;
    }
    Span1 frame{x0, span};
    switch (rel) {
    case RelFrom::Margin: frame = {left, std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, kMinSpan)}; break;
    case RelFrom::Page: frame = {0, s.pageW}; break;
    case RelFrom::LeftMargin: frame = {0, left}; break;
    case RelFrom::RightMargin: frame = {s.pageW - right, right}; break;
    case RelFrom::InsideMargin:
        frame = odd_page(area) ? Span1{0, s.marginLeft + s.gutter} : Span1{s.pageW - right, right};
        break;
    case RelFrom::OutsideMargin:
        frame = odd_page(area) ? Span1{s.pageW - s.marginRight, s.marginRight} : Span1{0, left};
        break;
    // The remaining kinds keep x0 and span as passed. Those are flow coordinates already, so
    // neither the shift nor the origin may be taken off them.
    default: return frame;
    }
    // From paper to flow coordinates. In the example above the Margin frame starts at 54 + 36 = 90
    // before the origin is taken off, and the later move by -36 brings it to 54.
    frame.start = frame.start - shift - area.origin_x;
    return frame;
}

// The vertical counterpart, where inside means the top margin and outside the bottom one, whatever
// the page number. The fallback is a span of no height at y: centring a box of height 50 on y =
// 200 puts its top at 175, and aligning it to the end puts it at 150.
Span1 vertical_frame(const FlowArea& area, RelFrom rel, float y)
{
    const doc::SectionProps& s = *area.section;
    Span1 frame{y, 0};
    switch (rel) {
    case RelFrom::Margin: frame = {s.marginTop, s.pageH - s.marginTop - s.marginBottom}; break;
    case RelFrom::Page: frame = {0, s.pageH}; break;
    case RelFrom::TopMargin:
    case RelFrom::InsideMargin: frame = {0, s.marginTop}; break;
    case RelFrom::BottomMargin:
    case RelFrom::OutsideMargin: frame = {s.pageH - s.marginBottom, s.marginBottom}; break;
    default: return frame;
    }
    frame.start -= area.origin_y;
    return frame;
}

// Inside is the binding side: the left on odd pages. Without a page it counts as the start.
float aligned_x(ObjAlign align, Span1 frame, float w, std::optional<bool> odd)
{
    const float start = frame.start;
    const float end = frame.start + frame.size - w;
    switch (align) {
    case ObjAlign::Start: return start;
    case ObjAlign::Center: return start + (frame.size - w) / 2;
    case ObjAlign::End: return end;
    case ObjAlign::Inside: return !odd || *odd ? start : end;
    case ObjAlign::Outside: return !odd || *odd ? end : start;
    }
    return start;
}

float aligned_y(ObjAlign align, Span1 frame, float h)
{
    switch (align) {
    case ObjAlign::Start:
    case ObjAlign::Inside: return frame.start;
    case ObjAlign::Center: return frame.start + (frame.size - h) / 2;
    case ObjAlign::End:
    case ObjAlign::Outside: return frame.start + frame.size - h;
    }
    return frame.start;
}

}

// One word list serves both axes, so "left" and "top" both give Start. No word or an unknown one
// gives nullopt, which makes place_float use the numeric offset instead.
std::optional<doc::ObjAlign> parse_frame_align(const doc::OptStr& word)
{
    if (!word)
        return std::nullopt;
    const std::string_view w = word.view();
    if (w == "left" || w == "top")
        return ObjAlign::Start;
    if (w == "center")
        return ObjAlign::Center;
    if (w == "right" || w == "bottom")
        return ObjAlign::End;
    if (w == "inside")
        return ObjAlign::Inside;
    if (w == "outside")
        return ObjAlign::Outside;
    return std::nullopt;
}

// Unknown words fall back to Square wrapping and to the column and paragraph frames. The offsets
// are copied even where an alignment is set, since place_float lets the alignment win.
doc::Float frame_float(const doc::TextFrame& frame)
{
    doc::Float out;
    if (frame.wrap == "none")
        out.wrap = doc::WrapKind::InFrontOfText;
    else if (frame.wrap == "tight")
        out.wrap = doc::WrapKind::Tight;
    else if (frame.wrap == "through")
        out.wrap = doc::WrapKind::Through;
    else if (frame.wrap == "notBeside")
        out.wrap = doc::WrapKind::TopAndBottom;
    else
        out.wrap = doc::WrapKind::Square;
    out.hRel = frame.hAnchor == "margin" ? RelFrom::Margin : frame.hAnchor == "page" ? RelFrom::Page : RelFrom::Column;
    out.vRel = frame.vAnchor == "margin" ? RelFrom::Margin
               : frame.vAnchor == "page" ? RelFrom::Page
                                         : RelFrom::Paragraph;
    out.hAlign = parse_frame_align(frame.xAlign);
    out.vAlign = parse_frame_align(frame.yAlign);
    out.x = frame.x;
    out.y = frame.y;
    out.dist = frame.hSpace;
    out.distTop = frame.vSpace;
    out.distBottom = frame.vSpace;
    return out;
}

Rect place_float(const std::optional<FlowArea>& area, const doc::Float& placement, float x0, float span, float y,
                 float w, float h)
{
    // The sides are limited before anything is aligned, because centre and end positions are
    // worked out from them.
    w = clamp_side(w);
    h = clamp_side(h);
    Span1 horizontal{x0, span};
    Span1 vertical{y, 0};
    std::optional<bool> odd;
    // Without a section there are no margins to measure from: hRel and vRel are ignored and the
    // box is placed from x0, span and y alone.
    if (area && area->section) {
        horizontal = horizontal_frame(*area, placement.hRel, x0, span);
        vertical = vertical_frame(*area, placement.vRel, y);
        odd = odd_page(*area);
    }
    const float x = placement.hAlign ? aligned_x(*placement.hAlign, horizontal, w, odd)
                                     : horizontal.start + clamp_offset(placement.x);
    const float top = placement.vAlign ? aligned_y(*placement.vAlign, vertical, h) : vertical.start + clamp_offset(placement.y);
    return Rect{finite_or_zero(x), finite_or_zero(top), finite_or_zero(w), finite_or_zero(h)};
}

// The points come out as fractions of the object's box, to be scaled by its size later. A polygon
// without points gives an empty list rather than nullopt; float_exclusion treats that as no
// contour and uses the box.
std::optional<std::vector<ContourPoint>> wrap_contour(const doc::Float& placement)
{
    if (placement.wrap != doc::WrapKind::Tight && placement.wrap != doc::WrapKind::Through)
        return std::nullopt;
    if (!placement.wrapPolygon)
        return std::nullopt;
    const auto& points = placement.wrapPolygon->points;
    std::vector<ContourPoint> out;
    out.reserve(std::min(points.size(), kMaxWrapPolygonPoints));
    for (std::size_t i = 0; i < points.size() && i < kMaxWrapPolygonPoints; ++i)
        out.push_back({static_cast<float>(points[i][0]) / kWrapPolygonUnits,
                       static_cast<float>(points[i][1]) / kWrapPolygonUnits});
    return out;
}

std::optional<ContourArea> contour_wrap_area(const Rect& box, const doc::Float& placement,
                                             std::span<const ContourPoint> polygon)
{
    const double radians = normalised_degrees(placement.rot) * kRadiansPerDegree;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const float side = clamp_distance(placement.dist);
    const float top = clamp_distance(placement.distTop);
    const float bottom = clamp_distance(placement.distBottom);
    const double cx = box.x + box.w / 2.0;
    const double cy = box.y + box.h / 2.0;

    std::vector<ContourPoint> points;
    points.reserve(std::min(polygon.size(), kMaxWrapPolygonPoints));
    for (std::size_t i = 0; i < polygon.size() && i < kMaxWrapPolygonPoints; ++i) {
        // Offsets from the box's centre, so that mirroring and turning leave the centre in place.
        // The flips come before the rotation; the other order would give a different outline. For
        // a box of 100 by 50 at 0, 0 turned by 90 degrees, the top left corner has the offset -50,
        // -25 and lands at 75, -25.
        double dx = box.x + polygon[i].x * box.w - cx;
        double dy = box.y + polygon[i].y * box.h - cy;
        if (placement.flipH)
            dx = -dx;
        if (placement.flipV)
            dy = -dy;
        // y grows downwards, so a positive angle turns clockwise on the page.
        points.push_back({static_cast<float>(cx + dx * c - dy * s), static_cast<float>(cy + dx * s + dy * c)});
    }
    // Fewer than three points enclose no area; the caller falls back to the turned box.
    if (points.size() < 3)
        return std::nullopt;
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = min_x;
    float max_x = -min_x;
    float max_y = -min_x;
    for (const auto& p : points) {
        // NaN coordinates are left out of the bounds. If none remain, the infinite start values
        // turn into zeros below.
        if (!std::isnan(p.x)) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
        }
        if (!std::isnan(p.y)) {
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    // The points are made relative to the area's corner, which lies outside the outline by the
    // wrap distances. With a leftmost point at 100 and a distance of 9 the corner is at 91 and
    // that point becomes 9.
    const float ox = finite_or_zero(min_x - side);
    const float oy = finite_or_zero(min_y - top);
    for (auto& p : points) {
        p.x -= ox;
        p.y -= oy;
    }
    const float width = std::max(finite_or_zero(max_x - min_x + 2 * side), 0.0F);
    const float height = std::max(finite_or_zero(max_y - min_y + top + bottom), 0.0F);
    ContourArea area;
    area.rect = Rect{ox, oy, width, height};
    area.contour = make_contour(std::move(points), side, top, bottom, placement.wrap == doc::WrapKind::Through);
    return area;
}

std::optional<Exclusion> float_exclusion(const Rect& rect, const doc::Float& placement,
                                         std::span<const ContourPoint> polygon)
{
    using doc::WrapKind;
    const WrapKind wrap = placement.wrap;
    // Other kinds, such as InFrontOfText, take no room from the text.
    if (wrap != WrapKind::Square && wrap != WrapKind::Tight && wrap != WrapKind::Through &&
        wrap != WrapKind::TopAndBottom)
        return std::nullopt;
    const auto side = static_cast<std::uint8_t>(placement.wrapText);
    if ((wrap == WrapKind::Tight || wrap == WrapKind::Through) && !polygon.empty()) {
        if (auto area = contour_wrap_area(rect, placement, polygon)) {
            // The rectangle already contains the wrap distances, so they must not be added again
            // here.
            Exclusion out;
            out.left = area->rect.x;
            out.top = area->rect.y;
            out.right = area->rect.x + area->rect.w;
            out.bottom = area->rect.y + area->rect.h;
            out.contour = std::move(area->contour);
            out.side = side;
            return out;
        }
    }
    const float dh = clamp_distance(placement.dist);
    const float dt = clamp_distance(placement.distTop);
    const float db = clamp_distance(placement.distBottom);
    const double radians = normalised_degrees(placement.rot) * kRadiansPerDegree;
    // Size of the upright box around the turned object: 100 by 50 at 90 degrees becomes 50 by 100.
    // The absolute values keep the terms from cancelling each other at angles with a negative sine
    // or cosine. Flips don't matter here, as the box is symmetric about its centre.
    const double w = std::isfinite(rect.w) ? std::fabs(rect.w) : 0.0;
    const double h = std::isfinite(rect.h) ? std::fabs(rect.h) : 0.0;
    const double c = std::fabs(std::cos(radians));
    const double s = std::fabs(std::sin(radians));
    const float turned_w = std::max(finite_or_zero(static_cast<float>(w * c + h * s)), 0.0F);
    const float turned_h = std::max(finite_or_zero(static_cast<float>(w * s + h * c)), 0.0F);
    // Keeps the turned box on the old centre: in that example it starts 25 further right and 25
    // higher.
    const float left = finite_or_zero(rect.x + (rect.w - turned_w) / 2);
    const float top = finite_or_zero(rect.y + (rect.h - turned_h) / 2);
    Exclusion out;
    out.left = finite_or_zero(left - dh);
    out.top = finite_or_zero(top - dt);
    out.right = out.left + std::max(finite_or_zero(turned_w + 2 * dh), 0.0F);
    out.bottom = out.top + std::max(finite_or_zero(turned_h + dt + db), 0.0F);
    out.top_bottom = wrap == WrapKind::TopAndBottom;
    out.side = side;
    return out;
}

std::vector<Exclusion> exclusions_below(std::span<const Exclusion> exclusions, float x0, float y)
{
    std::vector<Exclusion> out;
    for (const auto& e : exclusions) {
        // Areas that end at or above y are dropped, and written this way the test also drops a NaN
        // bottom.
        if (!(e.bottom > y))
            continue;
        // A copy is moved and the caller's list stays as it is. An area that began above y gets a
        // negative top: 100 to 180 seen from y = 150 becomes -50 to 30. The contour needs no
        // change, since its points are relative to the area's own corner.
        Exclusion moved = e;
        moved.top -= y;
        moved.bottom -= y;
        moved.left -= x0;
        moved.right -= x0;
        out.push_back(std::move(moved));
    }
    return out;
}

}
