/*
 * Turns the XML tree of a diagram drawing into a flat list of graphic items measured in points.
 * read_diagram_drawing gathers the shapes out of nested groups, measures how far they reach, picks
 * one shrink factor for the whole drawing and then converts shape after shape into a picture, a
 * preset shape or a path, followed by its lines of text. Coordinates stay in EMU until that factor
 * and the change to points are folded into each shape's transform, so the extent must be known
 * before the first shape is converted. The outline functions work in a box with its origin at the
 * top left, and place_polygon moves the result to its final place. A SmartArtSpec takes the same
 * route, after being written out as XML and parsed again.
 */
#include "docx/drawing/diagram_drawing.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/drawing/chart_collectors.h"
#include "docx/drawing/chart_spec.h"
#include "docx/drawing/drawing_color.h"
#include "docx/read/read_values.h"
#include "docx/drawing/smart_art_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

namespace {

using doc::GraphicItem;
using doc::PathSeg;
using doc::ShapeKind;

constexpr double kEmuPerPoint = doc::kEmuPerPoint;
constexpr double kDegree = std::numbers::pi / 180.0;
// Largest magnitude of a coordinate or length that clamp_item lets through, in points.
constexpr float kItemClamp = 14400;

// NaN and the infinities become 0 first, because std::clamp would hand a NaN straight back. After
// that the narrowing to float is always in range.
float clamp_item(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<float>(std::clamp(v, -static_cast<double>(kItemClamp), static_cast<double>(kItemClamp)));
}

// Clears ok when the attribute is missing or is no integer, and leaves it untouched otherwise.
// Several reads can therefore share one flag that starts out true and be tested once at the end. A
// value outside lo to hi is clamped and does not count as a failure.
double clamped_int(const XmlNode& el, std::string_view name, double lo, double hi, bool& ok)
{
    const auto text = el.attr(name);
    const auto value = text ? attr_int(*text) : std::nullopt;
    if (!value) {
        ok = false;
        return 0;
    }
    return std::clamp(static_cast<double>(*value), lo, hi);
}

// For values where absence simply means 0: a null element, a missing attribute and unreadable text
// all give the same result.
double int_or_zero(const XmlNode* el, std::string_view name)
{
    if (!el)
        return 0;
    bool ok = true;
    const double v = clamped_int(*el, name, -1e9, 1e9, ok);
    return ok ? v : 0;
}

// Maps a point by x * sx + tx and y * sy + ty, each axis by itself. The defaults are the identity.
// Rotation has no place in it, so a rotated or flipped group contributes only its scale and
// offset.
struct Transform {
    double sx = 1, tx = 0, sy = 1, ty = 0;
};

// Position and size in EMU, in the coordinates of the group that holds the element.
struct XfrmRect {
    double x = 0, y = 0, cx = 0, cy = 0;
};

// A complete "a:off" and "a:ext" below the element, or nothing.
std::optional<XfrmRect> read_xfrm_rect(const XmlNode& holder)
{
    const XmlNode* off = holder.child("a:off");
    const XmlNode* ext = holder.child("a:ext");
    if (!off || !ext)
        return std::nullopt;
    bool ok = true;
    XfrmRect r;
    r.x = clamped_int(*off, "x", -1e9, 1e9, ok);
    r.y = clamped_int(*off, "y", -1e9, 1e9, ok);
    // A negative size is clamped to 0 and still counts as read, while a missing or unreadable one
    // rejects the whole rectangle.
    r.cx = clamped_int(*ext, "cx", 0, 1e9, ok);
    r.cy = clamped_int(*ext, "cy", 0, 1e9, ok);
    if (!ok)
        return std::nullopt;
    return r;
}

// A shape found in the tree with the transform of its enclosing groups. sp points into the
// caller's XML tree, which must outlive this record. frame stays zero until read_diagram_drawing
// fills it in.
struct Collected {
    const XmlNode* sp = nullptr;
    Transform t;
    XfrmRect frame;
};

// Walks the tree depth first, so out keeps document order. Shapes past kMaxDiagramShapes are
// dropped, and a group nested deeper than kMaxDiagramGroupDepth is skipped with all it holds,
// which bounds the recursion.
void collect_shapes(const XmlNode& container, const Transform& t, std::size_t depth, std::vector<Collected>& out)
{
    for (const XmlChild& c : container.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == "dsp:sp") {
            if (out.size() < kMaxDiagramShapes)
                out.push_back({el, t, {}});
        } else if (el->name == "dsp:grpSp" && depth < kMaxDiagramGroupDepth) {
            // A group without an a:xfrm passes its parent's transform on unchanged.
            Transform child = t;
            const XmlNode* pr = el->child("dsp:grpSpPr");
            const XmlNode* xfrm = pr ? pr->child("a:xfrm") : nullptr;
            if (xfrm) {
                const XmlNode* ext = xfrm->child("a:ext");
                const XmlNode* ch_ext = xfrm->child("a:chExt");
                const XmlNode* off = xfrm->child("a:off");
                const XmlNode* ch_off = xfrm->child("a:chOff");
                // Maps the group's child coordinates onto its own frame along one axis. With off
                // 100, ext 200, chOff 50 and chExt 400 the scale is 0.5 and the offset is 100 - 50
                // * 0.5 = 75, so a child at 50 lands on 25 + 75 = 100, the group's left edge. A
                // chExt of zero keeps the scale at 1 and avoids a division by zero.
                const auto axis = [&](std::string_view e, std::string_view o, double& scale, double& offset) {
                    const double ext_v = int_or_zero(ext, e);
                    const double ch_ext_v = int_or_zero(ch_ext, e);
                    scale = ext_v >= 0 && ch_ext_v > 0 ? ext_v / ch_ext_v : 1;
                    offset = int_or_zero(off, o) - int_or_zero(ch_off, o) * scale;
                };
                double scale_x = 1, off_x = 0, scale_y = 1, off_y = 0;
                axis("cx", "x", scale_x, off_x);
                axis("cy", "y", scale_y, off_y);
                // Composes the two maps so that the group's own applies first and the parent's
                // after it. With a group scale of 0.5 and offset 75 under a parent scale of 2 and
                // offset 10, the result is scale 1 and offset 75 * 2 + 10 = 160.
                child.sx = scale_x * t.sx;
                child.tx = off_x * t.sx + t.tx;
                child.sy = scale_y * t.sy;
                child.ty = off_y * t.sy + t.ty;
            }
            collect_shapes(*el, child, depth + 1, out);
        }
    }
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// Maps both corners and rebuilds the box from them, so w and h come out non-negative whichever
// corner ends up first. Nested scales can multiply beyond what a double holds, and such a box is
// refused.
std::optional<Box> map_box(const XfrmRect& r, const Transform& t)
{
    const double x0 = r.x * t.sx + t.tx;
    const double x1 = (r.x + r.cx) * t.sx + t.tx;
    const double y0 = r.y * t.sy + t.ty;
    const double y1 = (r.y + r.cy) * t.sy + t.ty;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return std::nullopt;
    return Box{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

std::array<float, 4> item_rect(const Box& b)
{
    return {clamp_item(b.x), clamp_item(b.y), clamp_item(b.w), clamp_item(b.h)};
}

// A missing attribute and any text other than "true" or "1" count as off.
bool flag_on(const XmlNode& el, std::string_view name)
{
    const auto v = el.attr(name);
    return v && (*v == "true" || *v == "1");
}

// The colour of a style reference ("a:fillRef", "a:lnRef", "a:fontRef"), unless its idx is "0".
std::optional<doc::Rgb> style_ref_color(const XmlNode* style, std::string_view name, std::span<const doc::Rgb> theme,
                                        bool honour_zero)
{
    if (!style)
        return std::nullopt;
    const XmlNode* ref = style->child(name);
    // The idx test applies only with honour_zero set. Fill and line references pass true, because
    // idx 0 there means no fill or no line, while the font reference passes false and gives its
    // colour whatever its idx.
    if (!ref || (honour_zero && ref->attr("idx") == std::optional<std::string_view>("0")))
        return std::nullopt;
    return first_drawing_color(*ref, theme);
}

struct Budget {
    std::size_t items = 0;
    bool full() const { return items >= kMaxDiagramItems; }
};

// Appends one text item per wrapped line, stacked as a block that is centred vertically in the
// text rectangle. t must already map to points, and shrink must be the factor contained in it, so
// that the letters shrink along with the boxes.
void read_diagram_text(const XmlNode& sp, const Transform& t, const XfrmRect& frame, bool has_fill, double shrink,
                       std::span<const doc::Rgb> theme, std::vector<GraphicItem>& out)
{
    const XmlNode* body = sp.child("dsp:txBody");
    if (!body)
        return;
    const XmlNode* body_pr = body->child("a:bodyPr");
    // fontScale counts in 1/100000, so 62500 gives 0.625. The lower bound of 0.1 keeps a zero or
    // negative value from producing text without a size.
    double font_scale = 1;
    if (body_pr)
        if (const XmlNode* autofit = body_pr->child("a:normAutofit"))
            if (const auto fs = autofit->attr("fontScale"))
                if (const auto v = attr_int(*fs))
                    font_scale = std::clamp(static_cast<double>(*v) / 100000.0, 0.1, 1.0);
    std::optional<XfrmRect> text_rect;
    if (const XmlNode* tx = sp.child("dsp:txXfrm"))
        text_rect = read_xfrm_rect(*tx);
    // Without a usable dsp:txXfrm the text area is the shape's frame less the body insets. Both
    // are still in EMU here, so the insets are scaled together with the frame by map_box below.
    if (!text_rect) {
        const auto inset = [&](std::string_view name, double fallback) {
            if (!body_pr)
                return fallback;
            bool ok = true;
            const double v = clamped_int(*body_pr, name, 0, 1e9, ok);
            return ok ? v : fallback;
        };
        // The fallbacks are 7.2 points at the sides and 3.6 points above and below, in EMU.
        const double l = inset("lIns", 91440), tp = inset("tIns", 45720), r = inset("rIns", 91440),
                     b = inset("bIns", 45720);
        // Insets wider than the frame leave an area of size 0 instead of a negative one.
        text_rect = XfrmRect{frame.x + l, frame.y + tp, std::max(0.0, frame.cx - l - r), std::max(0.0, frame.cy - tp - b)};
    }
    const auto box = map_box(*text_rect, t);
    if (!box)
        return;
    const std::array<float, 4> rect = item_rect(*box);

    // Filled shapes default to the light colour in theme slot 1 and unfilled ones to the dark
    // colour in slot 0, with white and black standing in when the theme is too short. The style's
    // font colour overrides this, and a solid fill on the run overrides both.
    doc::Rgb default_color = has_fill ? (theme.size() > 1 ? theme[1] : doc::Rgb{255, 255, 255})
                                      : (!theme.empty() ? theme[0] : doc::Rgb{0, 0, 0});
    if (auto font = style_ref_color(sp.child("dsp:style"), "a:fontRef", theme, false))
        default_color = *font;

    // One wrapped line with the formatting of the paragraph it came from. Lines are gathered first
    // because the block's total height must be known before the first one can be placed.
    struct Line {
        std::string text;
        float size;
        doc::Rgb color;
        bool bold;
        doc::ItemAlign align;
        base::OptStr font;
    };
    std::vector<Line> lines;
    // Items already in out before this text. Nothing is appended to out while the lines are
    // gathered, so produced + lines.size() is the running total to hold against the item limit.
    std::size_t produced = out.size();
    for (const XmlChild& c : body->children) {
        const XmlNode* p = c.element();
        if (!p || p->name != "a:p")
            continue;
        if (produced + lines.size() >= kMaxDiagramItems)
            break;
        std::string text;
        // The first run that has an a:t sets size, colour, weight and font for the whole
        // paragraph. Later runs add only their text.
        const XmlNode* first_run = nullptr;
        for (const XmlChild& rc : p->children) {
            const XmlNode* r = rc.element();
            if (!r || r->name != "a:r")
                continue;
            if (const XmlNode* at = r->child("a:t")) {
                text += at->text();
                if (!first_run)
                    first_run = r;
            }
        }
        // Control characters, among them tabs and line breaks, become spaces. Other characters are
        // copied byte for byte from the source text, so the UTF-8 stays as it was.
        std::string cleaned;
        for (std::size_t at = 0; at < text.size();) {
            const auto d = base::utf8::decode(text, at);
            if (d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F))
                cleaned += ' ';
            else
                cleaned.append(text, at, d.length);
            at += d.length;
        }
        const std::string_view trimmed = base::trim_whitespace(cleaned);
        // A blank paragraph is skipped entirely and so takes up no height in the block.
        if (trimmed.empty())
            continue;
        // Size in points when the run gives none. The sz attribute counts in hundredths of a
        // point, so 1400 means 14.
        float size = 18;
        doc::Rgb color = default_color;
        bool bold = false;
        base::OptStr font;
        const XmlNode* rpr = first_run ? first_run->child("a:rPr") : nullptr;
        if (rpr) {
            if (const auto sz = rpr->attr("sz"))
                if (const auto v = attr_int(*sz))
                    size = static_cast<float>(std::clamp(static_cast<double>(*v) / 100.0, 1.0, 400.0));
            if (const XmlNode* fill = rpr->child("a:solidFill"))
                if (auto rgb = first_drawing_color(*fill, theme))
                    color = *rgb;
            bold = flag_on(*rpr, "b");
            if (const XmlNode* latin = rpr->child("a:latin"))
                if (const auto face = latin->attr("typeface"); face && !face->empty() && face->front() != '+')
                    font = *face;
        }
        // Centred unless the paragraph says otherwise. Justified and distributed text falls back
        // to left alignment.
        doc::ItemAlign align = doc::ItemAlign::Center;
        if (const XmlNode* ppr = p->child("a:pPr"))
            if (const auto algn = ppr->attr("algn")) {
                if (*algn == "l" || *algn == "just" || *algn == "dist")
                    align = doc::ItemAlign::Left;
                else if (*algn == "r")
                    align = doc::ItemAlign::Right;
            }
        // An 18 point run with a font scale of 0.625 in a drawing shrunk to half is set at 18 *
        // 0.625 * 0.5 = 5.625 points. Wrapping uses this final size, since the width in rect[2] is
        // already shrunk.
        const float used = static_cast<float>(size * font_scale * shrink);
        // The inner min keeps the unsigned subtraction from wrapping round to a huge number should
        // the total ever exceed the limit.
        const std::size_t left = kMaxDiagramItems - std::min(kMaxDiagramItems, produced + lines.size());
        for (std::string& line : wrap_text_lines(trimmed, used, static_cast<std::uint32_t>(left), rect[2]))
            lines.push_back({std::move(line), used, color, bold, align, font});
    }
    double total = 0;
    for (const Line& line : lines)
        total += 1.2 * line.size;
    // Two lines of 10 points make a total of 24, so in a box 100 high the first starts 38 below
    // the top. Text taller than the box gives a negative offset and spills out equally above and
    // below.
    double top = rect[1] + (rect[3] - total) / 2;
    for (Line& line : lines) {
        const double h = 1.2 * line.size;
        GraphicItem::Text item;
        item.rect = {rect[0], clamp_item(top), rect[2], clamp_item(h)};
        item.text = std::move(line.text);
        item.size = line.size;
        item.color = line.color;
        item.bold = line.bold;
        item.align = line.align;
        item.font = line.font;
        out.emplace_back(std::move(item));
        top += h;
    }
    (void)produced;
}

// Appends the picture or the outline first and the text last, so the text follows its own
// background in the list. shape.t must already map EMU to points, and a shape whose box cannot be
// mapped adds nothing.
void read_diagram_shape(const Collected& shape, double shrink, std::span<const doc::Rgb> theme,
                        const DiagramImageLoader& images, std::vector<GraphicItem>& out)
{
    const auto box = map_box(shape.frame, shape.t);
    if (!box)
        return;
    const std::array<float, 4> rect = item_rect(*box);
    const XmlNode* sp_pr = shape.sp->child("dsp:spPr");
    const XmlNode* xfrm = sp_pr ? sp_pr->child("a:xfrm") : nullptr;
    double rotation = 0;
    bool flip_h = false;
    bool flip_v = false;
    if (xfrm) {
        if (const auto rot = xfrm->attr("rot"))
            if (const auto v = attr_int(*rot)) {
                // Angles count in 1/60000 of a degree, and 21600000 is a full turn. The remainder
                // takes the sign of the angle, so -5400000 needs a turn added and becomes
                // 16200000, which is 270 degrees.
                std::int64_t r = *v % 21'600'000;
                if (r < 0)
                    r += 21'600'000;
                rotation = static_cast<double>(r) / 60000.0;
            }
        flip_h = flag_on(*xfrm, "flipH");
        flip_v = flag_on(*xfrm, "flipV");
    }
    const XmlNode* style = shape.sp->child("dsp:style");

    bool picture = false;
    if (sp_pr)
        if (const XmlNode* blip_fill = sp_pr->child("a:blipFill"))
            if (const XmlNode* blip = blip_fill->find("a:blip")) {
                // Set as soon as a blip is present, even when the loader finds no media for it.
                // Such a shape then gets neither fill nor outline, only its text.
                picture = true;
                if (const auto id = blip->attr("r:embed"); id && images)
                    if (auto media = images(*id))
                        out.emplace_back(GraphicItem::Image{rect, std::move(*media)});
            }

    // Declared outside the branch because the text's default colour depends on it. A picture
    // leaves it empty and so gets the colour for unfilled shapes.
    std::optional<doc::Rgb> fill;
    if (!picture) {
        const XmlNode* fill_el = nullptr;
        if (sp_pr)
            for (const XmlChild& c : sp_pr->children)
                if (const XmlNode* el = c.element(); el && (el->name == "a:noFill" || el->name == "a:gradFill" ||
                                                            el->name == "a:pattFill" || el->name == "a:solidFill")) {
                    fill_el = el;
                    break;
                }
        // An explicit fill element settles the matter even if it yields no colour: a:noFill leaves
        // the shape empty and must not fall through to the style's fill. The outline below follows
        // the same rule.
        if (fill_el)
            fill = drawing_fill_color(*fill_el, theme);
        else
            fill = style_ref_color(style, "a:fillRef", theme, true);

        // Line width in points when a:ln gives none. The w attribute is in EMU, so 12700 becomes 1
        // point.
        float stroke_width = 0.75f;
        std::optional<doc::Rgb> stroke;
        const XmlNode* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
        const XmlNode* ln_fill = nullptr;
        if (ln) {
            if (const auto w = ln->attr("w"))
                if (const auto v = attr_int(*w))
                    stroke_width = static_cast<float>(std::clamp(static_cast<double>(*v) / kEmuPerPoint, 0.0, 100.0));
            for (const XmlChild& c : ln->children)
                if (const XmlNode* el = c.element();
                    el && (el->name == "a:noFill" || el->name == "a:gradFill" || el->name == "a:solidFill")) {
                    ln_fill = el;
                    break;
                }
        }
        if (ln_fill)
            stroke = drawing_fill_color(*ln_fill, theme);
        else
            stroke = style_ref_color(style, "a:lnRef", theme, true);

        const XmlNode* geom = sp_pr ? sp_pr->child("a:prstGeom") : nullptr;
        std::string_view prst = "rect";
        if (geom)
            if (const auto p = geom->attr("prst"))
                prst = *p;
        const auto kind = diagram_preset_kind(prst);
        const bool upright = rotation == 0 && !flip_h && !flip_v;
        // These presets have no branch of their own in preset_polygon and would come out as plain
        // rectangles there. They keep their kind and are drawn upright even when the shape is
        // rotated or flipped.
        const bool keeps_kind = prst == "ellipse" || prst == "heart" || prst == "star4" || prst == "star5" ||
                                prst == "star6";
        // A shape item is built without rotation or flips, so a preset that has them is drawn as a
        // path whose points are already turned.
        if (kind && (upright || keeps_kind)) {
            out.emplace_back(GraphicItem::Shape{rect, *kind, fill, stroke, stroke_width});
        } else {
            const PresetPolygon polygon = preset_polygon(prst, geom, rect[2], rect[3]);
            auto segs = place_polygon(polygon, rect, rotation, flip_h, flip_v);
            // An open outline such as a line encloses no area, so it is passed on without a fill.
            if (!segs.empty())
                out.emplace_back(GraphicItem::Path{std::move(segs), polygon.closed ? fill : std::nullopt, stroke,
                                                   stroke_width});
        }
    }
    read_diagram_text(*shape.sp, shape.t, shape.frame, fill.has_value(), shrink, theme, out);
}

// Appends 37 points, both ends of the arc included; a sweep of 270 degrees gives steps of 7.5.
// Angles are in degrees and run clockwise on the page, since y grows downwards. With backwards set
// the same points come in reverse order, which lets a second arc lead back along the first.
void arc_points(std::vector<std::array<double, 2>>& out, double start, double sweep, double cx, double cy, double rx,
                double ry, bool backwards)
{
    for (int i = 0; i <= 36; ++i) {
        const int k = backwards ? 36 - i : i;
        const double a = (start + sweep * k / 36.0) * kDegree;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
}

}  // namespace

std::optional<ShapeKind> diagram_preset_kind(std::string_view prst)
{
    if (prst == "roundRect")
        return ShapeKind::RoundedRectangle;
    if (prst == "ellipse")
        return ShapeKind::Ellipse;
    if (prst == "triangle")
        return ShapeKind::Triangle;
    if (prst == "diamond")
        return ShapeKind::Diamond;
    if (prst == "rightArrow")
        return ShapeKind::Arrow;
    if (prst == "star4" || prst == "star5" || prst == "star6")
        return ShapeKind::Star;
    if (prst == "heart")
        return ShapeKind::Heart;
    // Presets that have an outline in preset_polygon but no matching ShapeKind. A preset newly
    // added there without a kind needs an entry here too, otherwise its upright form is drawn as a
    // rectangle.
    static constexpr std::string_view kPathOnly[] = {
        "pie",     "line",    "straightConnector1", "pentagon",    "blockArc",      "leftArrow",
        "downArrow", "homePlate", "trapezoid",       "upArrow",     "chevron",       "hexagon",
        "rtTriangle", "upDownArrow", "parallelogram", "leftRightArrow"};
    for (std::string_view name : kPathOnly)
        if (prst == name)
            return std::nullopt;
    return ShapeKind::Rectangle;
}

// The first a:gd with the name decides, even when its formula cannot be used. "val 25000" gives
// 25000, while another kind of formula or an unreadable number gives the fallback.
double read_adjust_value(const XmlNode* prst_geom, std::string_view name, double fallback)
{
    if (!prst_geom)
        return fallback;
    const XmlNode* av = prst_geom->child("a:avLst");
    if (!av)
        return fallback;
    for (const XmlChild& c : av->children) {
        const XmlNode* gd = c.element();
        if (!gd || gd->name != "a:gd" || gd->attr("name") != std::optional<std::string_view>(name))
            continue;
        const std::string_view fmla = gd->attr("fmla").value_or("");
        if (!fmla.starts_with("val "))
            return fallback;
        const auto value = parse_number_text(fmla.substr(4));
        return value ? std::clamp(*value, -1e9, 1e9) : fallback;
    }
    return fallback;
}

// Adjust values count in 1/100000, for many presets as a share of the shorter side, and are
// clamped so that corners, slants and arrow heads stay within the box. The points are joined in
// the order listed.
PresetPolygon preset_polygon(std::string_view prst, const XmlNode* geom, double w, double h)
{
    const double mn = std::min(w, h);
    // Gives hi when hi lies below lo, a case in which std::clamp has undefined behaviour.
    const auto clamp = [](double v, double lo, double hi) { return std::min(std::max(v, lo), hi); };
    const auto adj = [&](std::string_view name, double fallback) { return read_adjust_value(geom, name, fallback) / 100000.0; };
    PresetPolygon p;
    p.closed = true;
    auto& pts = p.points;
    if (prst == "line" || prst == "straightConnector1") {
        pts = {{0, 0}, {w, h}};
        p.closed = false;
    } else if (prst == "roundRect") {
        // On a shorter side of 60 the default gives a radius of about 10. Half the shorter side is
        // the limit, where two neighbouring corners meet.
        const double r = clamp(adj("adj", 16667) * mn, 0, mn / 2);
        // Centre and start angle of each corner, clockwise from the top right. Seven points at
        // steps of 15 degrees cover the quarter circle, and the straight sides arise from joining
        // one corner to the next.
        const std::array<std::array<double, 3>, 4> corners = {
            {{w - r, r, -90}, {w - r, h - r, 0}, {r, h - r, 90}, {r, r, 180}}};
        for (const auto& [cx, cy, start] : corners)
            for (int k = 0; k <= 6; ++k) {
                const double a = (start + 15.0 * k) * kDegree;
                pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
    } else if (prst == "triangle") {
        const double x = clamp(adj("adj", 50000) * w, 0, w);
        pts = {{x, 0}, {w, h}, {0, h}};
    } else if (prst == "rtTriangle") {
        pts = {{0, 0}, {0, h}, {w, h}};
    } else if (prst == "diamond") {
        pts = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
    } else if (prst == "parallelogram") {
        // In a box of 100 by 40 the default slant is 0.25 * 40 = 10, so the top edge runs from 10
        // to 100 and the bottom edge from 0 to 90.
        const double d = clamp(adj("adj", 25000) * mn, 0, w);
        pts = {{0, h}, {d, 0}, {w, 0}, {w - d, h}};
    } else if (prst == "trapezoid") {
        const double d = clamp(adj("adj", 25000) * mn, 0, w / 2);
        pts = {{0, h}, {d, 0}, {w - d, 0}, {w, h}};
    } else if (prst == "hexagon") {
        const double d = clamp(adj("adj", 25000) * mn, 0, w / 2);
        pts = {{0, h / 2}, {d, 0}, {w - d, 0}, {w, h / 2}, {w - d, h}, {d, h}};
    } else if (prst == "chevron") {
        // The same depth serves the tip and the notch. In a box of 100 by 40 it is 20, which puts
        // the shoulders at x 80, the tip at 100 and the notch at 20.
        const double d = clamp(adj("adj", 50000) * mn, 0, w);
        pts = {{0, 0}, {w - d, 0}, {w, h / 2}, {w - d, h}, {0, h}, {d, h / 2}};
    } else if (prst == "homePlate") {
        const double d = clamp(adj("adj", 50000) * mn, 0, w);
        pts = {{0, 0}, {w - d, 0}, {w, h / 2}, {w - d, h}, {0, h}};
    } else if (prst == "pentagon") {
        pts = pentagon_vertices(0, 5, w / 2, h / 2);
    } else if (prst == "rightArrow" || prst == "leftArrow" || prst == "downArrow" || prst == "upArrow") {
        // The arrow is laid out once pointing right, with L along it and T across it, then
        // mirrored or has its axes swapped for the other directions. In a box of 100 by 40 the
        // defaults give s = 10 and x = 80, so the shaft spans 10 to 30 and the head the last 20.
        const bool across = prst == "rightArrow" || prst == "leftArrow";
        const double L = across ? w : h;
        const double T = across ? h : w;
        const double s = clamp(adj("adj1", 50000) * T / 2, 0, T / 2);
        const double x = L - clamp(adj("adj2", 50000) * std::min(L, T), 0, L / 2);
        const std::array<std::array<double, 2>, 7> arrow = {
            {{0, T / 2 - s}, {x, T / 2 - s}, {x, 0}, {L, T / 2}, {x, T}, {x, T / 2 + s}, {0, T / 2 + s}}};
        for (const auto& [a, b] : arrow) {
            if (prst == "rightArrow")
                pts.push_back({a, b});
            else if (prst == "leftArrow")
                pts.push_back({w - a, b});
            else if (prst == "downArrow")
                pts.push_back({b, a});
            else
                pts.push_back({b, h - a});
        }
    } else if (prst == "leftRightArrow" || prst == "upDownArrow") {
        const bool across = prst == "leftRightArrow";
        const double L = across ? w : h;
        const double T = across ? h : w;
        // Depth of each head, limited to half the length so that the two heads can meet but not
        // overlap.
        const double d = clamp(adj("adj2", 50000) * mn, 0, L / 2);
        const double s = clamp(adj("adj1", 50000) * T / 2, 0, T / 2);
        const std::array<std::array<double, 2>, 10> arrow = {{{0, T / 2},
                                                              {d, 0},
                                                              {d, T / 2 - s},
                                                              {L - d, T / 2 - s},
                                                              {L - d, 0},
                                                              {L, T / 2},
                                                              {L - d, T},
                                                              {L - d, T / 2 + s},
                                                              {d, T / 2 + s},
                                                              {d, T}}};
        for (const auto& [a, b] : arrow)
            pts.push_back(across ? std::array<double, 2>{a, b} : std::array<double, 2>{b, a});
    } else if (prst == "pie" || prst == "blockArc") {
        const bool pie = prst == "pie";
        // adj1 is the start angle and adj2 the end angle, both in 1/60000 of a degree. The block
        // arc's defaults run from 180 to 0, a difference of -180 that becomes a sweep of 180 once
        // a full turn is added. Equal angles give a sweep of 0.
        const double start = read_adjust_value(geom, "adj1", pie ? 0 : 10800000) / 60000.0;
        double sweep = std::fmod(read_adjust_value(geom, "adj2", pie ? 16200000 : 0) / 60000.0 - start, 360.0);
        if (sweep < 0)
            sweep += 360;
        if (pie) {
            pts.push_back({w / 2, h / 2});
            arc_points(pts, start, sweep, w / 2, h / 2, w / 2, h / 2, false);
        } else {
            // Thickness of the band. The limit of half the shorter side keeps the inner radii from
            // turning negative.
            const double t = clamp(adj("adj3", 25000) * mn, 0, mn / 2);
            arc_points(pts, start, sweep, w / 2, h / 2, w / 2, h / 2, false);
            // The inner arc runs back from the end to the start, so joining and closing the points
            // outlines the band without crossing it.
            arc_points(pts, start, sweep, w / 2, h / 2, w / 2 - t, h / 2 - t, true);
        }
    } else {
        pts = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    return p;
}

// The flips work in the unrotated box and so must come before the rotation. In a box of 100 by 40
// at the origin, the point (100, 20) turned by 90 degrees has dx 50 and dy 0 and lands on (50,
// 70), clockwise on the page.
std::vector<PathSeg> place_polygon(const PresetPolygon& polygon, std::array<float, 4> box, double rotation,
                                   bool flip_h, bool flip_v)
{
    std::vector<PathSeg> segs;
    if (polygon.points.empty())
        return segs;
    const double left = box[0], top = box[1], w = box[2], h = box[3];
    const double c = std::cos(rotation * kDegree);
    const double s = std::sin(rotation * kDegree);
    segs.reserve(polygon.points.size() + 1);
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        double x = polygon.points[i][0];
        double y = polygon.points[i][1];
        if (flip_h)
            x = w - x;
        if (flip_v)
            y = h - y;
        const double dx = x - w / 2;
        const double dy = y - h / 2;
        const float px = clamp_item(left + w / 2 + dx * c - dy * s);
        const float py = clamp_item(top + h / 2 + dx * s + dy * c);
        if (i == 0)
            segs.emplace_back(PathSeg::Move{px, py});
        else
            segs.emplace_back(PathSeg::Line{px, py});
    }
    if (polygon.closed)
        segs.emplace_back(PathSeg::Close{});
    return segs;
}

// Needs several passes over the shapes, because the shrink factor depends on the extent of them
// all.
std::vector<GraphicItem> read_diagram_drawing(const XmlNode& root, std::span<const doc::Rgb> theme,
                                              const DiagramImageLoader& images, float width, float height)
{
    std::vector<GraphicItem> out;
    const XmlNode* tree = root.name == "dsp:spTree" ? &root : root.find("dsp:spTree");
    if (!tree)
        return out;
    std::vector<Collected> shapes;
    collect_shapes(*tree, Transform{}, 0, shapes);
    std::vector<Collected> framed;
    framed.reserve(shapes.size());
    for (Collected& shape : shapes) {
        const XmlNode* sp_pr = shape.sp->child("dsp:spPr");
        const XmlNode* xfrm = sp_pr ? sp_pr->child("a:xfrm") : nullptr;
        const auto rect = xfrm ? read_xfrm_rect(*xfrm) : std::nullopt;
        // A shape without a complete frame is left out here, so it neither affects the extent nor
        // shows its text.
        if (!rect)
            continue;
        shape.frame = *rect;
        framed.push_back(shape);
    }
    // Measured from the origin and not from the leftmost or topmost shape, so empty space before
    // the first shape is kept and shrinks with the rest.
    double ex = 0, ey = 0;
    for (const Collected& shape : framed) {
        const Transform& t = shape.t;
        ex = std::max({ex, shape.frame.x * t.sx + t.tx, (shape.frame.x + shape.frame.cx) * t.sx + t.tx});
        ey = std::max({ey, shape.frame.y * t.sy + t.ty, (shape.frame.y + shape.frame.cy) * t.sy + t.ty});
    }
    // A width or height that is not a positive finite number becomes 0, which sets no limit on
    // that axis below.
    const auto frame_emu = [](float v) { return std::isfinite(v) && v > 0 ? static_cast<double>(v) * kEmuPerPoint : 0.0; };
    const double fw = frame_emu(width);
    const double fh = frame_emu(height);
    // Starting at 1 means a drawing is shrunk to fit but not enlarged. Both axes share the smaller
    // ratio, so proportions hold: a drawing of 400 by 200 points in a frame of 200 by 150 has
    // ratios 0.5 and 0.75 and is halved.
    double m = 1;
    if (fw > 0 && ex > 0)
        m = std::min(m, fw / ex);
    if (fh > 0 && ey > 0)
        m = std::min(m, fh / ey);
    const double k = m / kEmuPerPoint;
    for (Collected& shape : framed) {
        if (out.size() >= kMaxDiagramItems)
            break;
        // The offsets are scaled as well because they are added after the scale. From here on the
        // transform leads from EMU straight to shrunken points.
        shape.t = {shape.t.sx * k, shape.t.tx * k, shape.t.sy * k, shape.t.ty * k};
        read_diagram_shape(shape, m, theme, images, out);
    }
    // The loop tests the limit only before each shape, and one shape can add several items.
    if (out.size() > kMaxDiagramItems)
        out.resize(kMaxDiagramItems);
    return out;
}

// Gives an empty list when the written drawing does not parse. The image loader is left empty,
// which read_diagram_shape tests for before calling it.
std::vector<GraphicItem> smart_art_graphic_items(const doc::SmartArtSpec& spec, std::span<const doc::Rgb> theme,
                                                 float width, float height)
{
    auto root = parse_xml(write_smart_art_drawing(spec, width, height));
    if (!root)
        return {};
    return read_diagram_drawing(*root, theme, {}, width, height);
}

}
