/*
 * Builds a model shape from the XML of one DrawingML shape, taking in its geometry, paint,
 * effects, text, arrow heads and connector ends. read_shape drives the work and settles the kind
 * in steps, where a later step overrides an earlier one: preset geometry, text box, linked text
 * box, then custom geometry. The text content is read before the body properties, because these
 * are written into the story part that reading creates. Custom outlines go through
 * read_custom_geometry, which turns curves into line pieces in one coordinate space. Text box
 * links and connector ids are gathered in the reader context along the way.
 */
#include "docx/drawing/read_drawing.h"
#include "docx/drawing/read_drawing_internal.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using read_drawing_detail::emu_or_zero;
using read_drawing_detail::kEmu;
using read_drawing_detail::strict_u32;

// Cubic and quadratic pieces are flattened into this many line pieces.
constexpr int kCurveSteps = 8;

// Opacity of an outline from 0 to 1, taken from the first readable "a:alpha" under a colour of its
// solid fill. The value is in 100000ths, so 50000 gives 0.5. A missing line, another sort of fill
// or a colour without alpha counts as opaque.
float line_alpha(const XmlNode* ln)
{
    if (!ln)
        return 1;
    if (const XmlNode* fill = ln->child("a:solidFill"))
        for (const XmlChild& c : fill->children)
            if (const XmlNode* color = c.element(); color && is_color_element(color->name))
                if (const XmlNode* alpha = color->child("a:alpha"))
                    if (auto v = int_attr(*alpha, "val"))
                        return std::clamp(static_cast<float>(*v) / 100000.0f, 0.0f, 1.0f);
    return 1;
}

void read_text_body(ReaderContext& ctx, std::uint32_t story, const XmlNode& bp)
{
    // The part is dereferenced right below, so an id that is not among the parts must stop here.
    if (!ctx.doc.parts->contains(story))
        return;
    doc::TextBody& body = ctx.doc.parts.make_mut().get(story)->body;
    // A missing attribute leaves the direction the body already has, while a value not listed here
    // sets it to horizontal. The anchor below follows the same pattern, with top as its fallback.
    if (auto vert = bp.attr("vert")) {
        if (*vert == "vert" || *vert == "eaVert" || *vert == "mongolianVert")
            body.vert = doc::TextBodyVert::Vert;
        else if (*vert == "vert270")
            body.vert = doc::TextBodyVert::Vert270;
        else if (*vert == "wordArtVert" || *vert == "wordArtVertRtl")
            body.vert = doc::TextBodyVert::Stacked;
        else
            body.vert = doc::TextBodyVert::Horz;
    }
    if (auto anchor = bp.attr("anchor")) {
        if (*anchor == "b")
            body.anchor = doc::TextBodyAnchor::Bottom;
        else if (*anchor == "ctr" || *anchor == "dist")
            body.anchor = doc::TextBodyAnchor::Center;
        else
            body.anchor = doc::TextBodyAnchor::Top;
    }
    static constexpr std::array<std::uint32_t, 4> defaults = {91440, 45720, 91440, 45720};
    static constexpr std::string_view names[] = {"lIns", "tIns", "rIns", "bIns"};
    // Insets are in EMU, 91440 being 7.2 points. Each value is clamped before the cast, so a
    // negative one becomes 0 instead of wrapping to a huge number. Four values equal to the
    // defaults are stored as none, so written defaults and missing attributes give the same model;
    // lIns="0" alone stores {0, 45720, 91440, 45720}.
    std::array<std::uint32_t, 4> inset = defaults;
    for (std::size_t i = 0; i < 4; ++i)
        if (auto v = int_attr(bp, names[i]))
            inset[i] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 20000000));
    body.inset = inset == defaults ? std::nullopt : std::optional(inset);
    body.autoFit = bp.child("a:spAutoFit") != nullptr;
}

// One end of a connector: the id of the shape it is attached to and the connection site there. An
// id that is missing, unreadable or below 1 means the end is not attached. Accepted ids are also
// put in ctx.connectorIds.
std::optional<doc::ConnEnd> connector_end(ReaderContext& ctx, const XmlNode* el)
{
    if (!el)
        return std::nullopt;
    auto id = int_attr(*el, "id");
    if (!id || *id < 1)
        return std::nullopt;
    doc::ConnEnd end;
    // The id is at least 1 by now, so only the upper bound is needed to fit 32 bits. The site is
    // held to 0..64, and a missing one is 0.
    end.id = static_cast<std::uint32_t>(std::min<std::int64_t>(*id, 4294967295));
    end.site = static_cast<std::uint32_t>(std::clamp<std::int64_t>(int_attr(*el, "idx").value_or(0), 0, 64));
    ctx.connectorIds.insert(end.id);
    return end;
}

}

// Reads the path list into contours of points. The limits on paths and points cut the outline
// short rather than reject it, and the result is none when no contour holds a point.
std::optional<doc::Freeform> read_custom_geometry(const XmlNode& sp_pr)
{
    const XmlNode* cust = sp_pr.child("a:custGeom");
    const XmlNode* list = cust ? cust->child("a:pathLst") : nullptr;
    if (!list)
        return std::nullopt;
    doc::Freeform out;
    bool space_set = false;
    std::size_t points = 0;
    for (const XmlChild& c : list->children) {
        const XmlNode* path = c.element();
        if (!path || path->name != "a:path" || out.paths.size() >= kMaxFreeformPaths)
            continue;
        const float pw = std::max(0.0f, emu_or_zero(*path, "w"));
        const float ph = std::max(0.0f, emu_or_zero(*path, "h"));
        // The first path read fixes the coordinate space of the whole freeform, even if it yields
        // no points itself.
        if (!space_set) {
            out.w = pw;
            out.h = ph;
            space_set = true;
        }
        // Paths of another coordinate space are brought into the first one's.
        const float sx = pw > 0 && out.w > 0 ? out.w / pw : 1;
        // A size of zero on either side leaves the axis unscaled, which also avoids a division by
        // zero. With a first path 200 high and a second 100 high, sy is 2 for the second, and its
        // y of 30 is stored as 60.
        const float sy = ph > 0 && out.h > 0 ? out.h / ph : 1;
        doc::FreePath current;
        std::array<float, 2> pen{0, 0};
        // The pen stays in the path's own unscaled coordinates, because curves combine it with
        // points that are not scaled yet. It moves even once the point limit is reached, when
        // nothing more is stored.
        const auto add = [&](std::array<float, 2> p) {
            pen = p;
            if (points >= kMaxFreeformPoints)
                return;
            ++points;
            current.pts.push_back({p[0] * sx, p[1] * sy});
        };
        const auto pt_of = [&](const XmlNode& pt) {
            return std::array<float, 2>{emu_or_zero(pt, "x"), emu_or_zero(pt, "y")};
        };
        // Ends the current contour and starts an empty one, with its closed flag cleared too. A
        // contour without points is dropped.
        const auto flush = [&] {
            if (!current.pts.empty() && out.paths.size() < kMaxFreeformPaths)
                out.paths.push_back(std::move(current));
            current = {};
        };
        for (const XmlChild& sc : path->children) {
            const XmlNode* seg = sc.element();
            if (!seg)
                continue;
            std::vector<std::array<float, 2>> pts;
            for (const XmlChild& pc : seg->children)
                if (const XmlNode* pt = pc.element(); pt && pt->name == "a:pt")
                    pts.push_back(pt_of(*pt));
            // Each move starts a new contour, so one "a:path" with two moves gives two entries in
            // the result.
            if (seg->name == "a:moveTo" && !pts.empty()) {
                flush();
                add(pts[0]);
            } else if (seg->name == "a:lnTo" && !pts.empty()) {
                add(pts[0]);
            } else if ((seg->name == "a:cubicBezTo" && pts.size() >= 3) || (seg->name == "a:quadBezTo" && pts.size() >= 2)) {
                // The start point is copied because add moves the pen at every step, and the
                // formula needs the same start throughout.
                const std::array<float, 2> p0 = pen;
                for (int k = 1; k <= kCurveSteps; ++k) {
                    // Bernstein form of the curve at u = k/8. Step 0 is left out because the pen's
                    // point is the start, and step 8 has v = 0 and so lands on the end point. For
                    // a quadratic with x values 0, 10 and 0, step 4 gives 2 * 0.5 * 0.5 * 10 = 5.
                    const float u = static_cast<float>(k) / kCurveSteps, v = 1 - u;
                    std::array<float, 2> q{};
                    for (int i = 0; i < 2; ++i)
                        q[i] = pts.size() >= 3 && seg->name == "a:cubicBezTo"
                                   ? v * v * v * p0[i] + 3 * v * v * u * pts[0][i] + 3 * v * u * u * pts[1][i] + u * u * u * pts[2][i]
                                   : v * v * p0[i] + 2 * v * u * pts[0][i] + u * u * pts[1][i];
                    add(q);
                }
            } else if (seg->name == "a:close") {
                current.closed = true;
            }
        }
        // The last contour has no move after it to store it.
        flush();
    }
    if (out.paths.empty())
        return std::nullopt;
    return out;
}

// Rotation and flips of the placement passed in are replaced by those of the shape's own
// transform; the rest of it is kept.
IO read_shape(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& wsp, Rels rels, doc::Float placement,
              float w, float h)
{
    IO::Shape shape;
    shape.w = w;
    shape.h = h;
    const XmlNode* sp_pr = wsp.child("wps:spPr");
    const XfrmRotation r = read_xfrm_rotation(sp_pr);
    placement.rot = normalize_degrees(r.rot);
    placement.flipH = r.flipH;
    placement.flipV = r.flipV;
    const XmlNode* geom = sp_pr ? sp_pr->child("a:prstGeom") : nullptr;
    const std::string_view preset = geom ? geom->attr("prst").value_or("rect") : std::string_view("rect");
    shape.kind = preset_shape_kind(preset);

    const XmlNode* txbx = wsp.child("wps:txbx");
    const XmlNode* content = txbx ? txbx->child(w::kTxbxContent) : nullptr;
    const XmlNode* nv_sp = wsp.child("wps:cNvSpPr");
    const std::string_view tx_box = nv_sp ? nv_sp->attr("txBox").value_or("") : std::string_view();
    // Names that preset_shape_kind does not list count as rectangles, so with text they become
    // text boxes as well. Shapes of other kinds keep their kind and carry the text as a story,
    // unless they are marked as text boxes.
    if (tx_box == "true" || tx_box == "1" || (shape.kind == doc::ShapeKind::Rectangle && content))
        shape.kind = doc::ShapeKind::TextBox;

    const ShapePaint paint = read_shape_paint(sp_pr, wsp.child("wps:style"), ctx.themeColors);
    shape.fill = paint.fill;
    shape.stroke = paint.line;
    shape.stroke_width = paint.width;
    const auto line_kind = [&] { return shape.kind == doc::ShapeKind::Line || doc::is_connector(shape.kind); };
    // Lines and connectors keep no fill, whatever the paint holds.
    if (line_kind())
        shape.fill.reset();

    const XmlNode* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    if (sp_pr)
        if (const XmlNode* effects = sp_pr->child("a:effectLst"))
            shape.effects = read_shape_effects(*effects);

    // The depth limit bounds the recursion through text boxes nested in text boxes. At the limit
    // the shape gets no story, and the steps for links and body properties pass it by.
    if (content && text_box_depth < kMaxTextBoxDepth)
        shape.story = read_text_box_story(ctx, text_box_depth, *content, rels);

    const XmlNode* linked = wsp.child("wps:linkedTxbx");
    // A box that continues another box's text has no content of its own, so it gets an empty part
    // to stand for it in the chain. Sequence 0 is refused here because it marks the head of a
    // chain, recorded in the branch below.
    if (linked && !content) {
        shape.kind = doc::ShapeKind::TextBox;
        const auto chain = strict_u32(linked->attr("id"));
        const auto seq = strict_u32(linked->attr("seq"));
        if (chain && seq && *seq != 0) {
            const std::uint32_t part = doc::add_part_or_zero(ctx.doc, doc::PartKind::TextBox, {});
            ctx.textBoxLinks.push_back({*chain, *seq, part});
            shape.story = part;
        }
    } else if (shape.story) {
        // txbx is not null here, since a story in this branch can only come from its content.
        if (auto chain = strict_u32(txbx->attr("id")))
            ctx.textBoxLinks.push_back({*chain, 0, *shape.story});
    }

    // An end without a type attribute keeps the model's default; "none" switches the arrow off and
    // any other type switches it on.
    if (ln) {
        if (const XmlNode* head = ln->child("a:headEnd"); head && head->attr("type"))
            shape.extra.arrowStart = *head->attr("type") != "none";
        if (const XmlNode* tail = ln->child("a:tailEnd"); tail && tail->attr("type"))
            shape.extra.arrowEnd = *tail->attr("type") != "none";
    }
    const XmlNode* bp = wsp.child("wps:bodyPr");
    if (shape.story && bp)
        read_text_body(ctx, *shape.story, *bp);
    // The corner radius is in 100000ths of the shorter side, so the upper bound of 50000 is half
    // of that side.
    if (preset == "roundRect" && geom)
        if (auto adj = preset_adjust_value(*geom, "adj"))
            shape.extra.corner = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*adj, 0, 50000));
    if (const XmlNode* cnv = wsp.child("wps:cNvCnPr")) {
        shape.extra.start = connector_end(ctx, cnv->child("a:stCxn"));
        shape.extra.end = connector_end(ctx, cnv->child("a:endCxn"));
    }
    if (bp)
        if (const XmlNode* warp = bp->child("a:prstTxWarp"))
            if (auto tw = read_text_warp(*warp))
                shape.extra.warp = std::move(*tw);
    // Custom geometry comes last because it overrides the kind settled above, even that of a text
    // box. Story, paint and effects read so far stay in place.
    if (sp_pr)
        if (auto freeform = read_custom_geometry(*sp_pr)) {
            shape.kind = doc::ShapeKind::Freeform;
            freeform->alpha = line_alpha(ln);
            shape.freeform = std::move(*freeform);
        }
    shape.placement = std::move(placement);
    return IO{std::move(shape)};
}

}
