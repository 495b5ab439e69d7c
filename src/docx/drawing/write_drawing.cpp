/*
 * Writes pictures, shapes, groups and canvases as w:drawing runs. A run opens its revision
 * wrappers, takes a drawing id, writes the frame with size, position and wrap, then the graphic,
 * and closes it all in reverse. The picture and shape writers serve both single objects and group
 * members. Drawing ids, stacking order, text box chains and open stories live in the writer
 * context, and a scan of the whole document must prepare ids and chains before the first is used.
 * Text inside a shape goes back through the block writer, which can lead here again, so nesting is
 * bounded.
 */
#include "docx/drawing/write_drawing.h"

#include "doc/construct.h"
#include "doc/props/bounds.h"
#include "docx/package/package.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/drawing/write_embedded.h"
#include "docx/write/write_inline.h"
#include "docx/write/write_props.h"
#include "docx/drawing/wrap_outline.h"
#include "docx/xml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace calvera::docx {

namespace {

using doc::InlineObject;

constexpr std::string_view kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
constexpr std::size_t kMaxStoryNesting = 4;
// The nesting limit bounds depth; this one bounds breadth, since boxes that each hold many boxes
// would multiply at every level.
constexpr std::uint32_t kMaxStoryAdmissions = 64;

// NaN is caught first because clamping would let it through; infinities end at the bounds. An
// inch, 72 points, gives 914400.
std::string emu_clamped(float points, float lo, float hi)
{
    if (std::isnan(points))
        return "0";
    return emu_text(std::clamp(points, lo, hi));
}

// Fractions are written in 1/100000, so 0.25 becomes 25000. A value that is not finite counts as
// 0.
std::string fraction_text(float value)
{
    if (!std::isfinite(value))
        return "0";
    return std::to_string(round_half_away(static_cast<double>(std::clamp(value, 0.0f, 1.0f) * 100000.0f)));
}

std::string hex_rgb(doc::Rgb rgb)
{
    // Red, green, blue, two digits each: 255, 128, 0 gives FF8000.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buffer;
}

void write_fill_color(std::string& out, const std::optional<doc::Rgb>& color)
{
    // A missing color is stated as no fill, not left out, so the reader has nothing to fill in by
    // default.
    if (!color) {
        out += "<a:noFill/>";
        return;
    }
    out += "<a:solidFill>";
    xml_empty_tag(out, "a:srgbClr", {{"val", hex_rgb(*color)}});
    out += "</a:solidFill>";
}

void write_color_with_alpha(std::string& out, doc::Rgb color, float transparency)
{
    // The file stores opacity where the model stores transparency in percent: 25 becomes an alpha
    // of 75000. A value that is not finite is written as opaque.
    const float t = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : 0.0f;
    xml_start_tag(out, "a:srgbClr", {{"val", hex_rgb(color)}});
    xml_empty_tag(out, "a:alpha", {{"val", std::to_string(round_half_away((100.0f - t) * 1000.0f))}});
    out += "</a:srgbClr>";
}

// Some origins exist on one axis only in the file format. One that does not fit the axis falls
// back to column across or paragraph down, so the attribute always holds a word allowed there.
std::string_view rel_word(doc::RelFrom rel, bool horizontal)
{
    using R = doc::RelFrom;
    switch (rel) {
    case R::Margin: return "margin";
    case R::Page: return "page";
    case R::InsideMargin: return "insideMargin";
    case R::OutsideMargin: return "outsideMargin";
    case R::LeftMargin: return horizontal ? "leftMargin" : "paragraph";
    case R::RightMargin: return horizontal ? "rightMargin" : "paragraph";
    case R::TopMargin: return horizontal ? "column" : "topMargin";
    case R::BottomMargin: return horizontal ? "column" : "bottomMargin";
    case R::Character: return horizontal ? "character" : "paragraph";
    case R::Line: return horizontal ? "column" : "line";
    case R::Column:
    case R::Paragraph: break;
    }
    return horizontal ? "column" : "paragraph";
}

// Start and end depend on the axis; center, inside and outside are the same word on both. The last
// return covers a value outside the enumeration.
std::string_view align_word(doc::ObjAlign align, bool horizontal)
{
    using A = doc::ObjAlign;
    switch (align) {
    case A::Start: return horizontal ? "left" : "top";
    case A::Center: return "center";
    case A::End: return horizontal ? "right" : "bottom";
    case A::Inside: return "inside";
    case A::Outside: return "outside";
    }
    return "center";
}

std::string_view wrap_side_word(doc::WrapSide side)
{
    switch (side) {
    case doc::WrapSide::Left: return "left";
    case doc::WrapSide::Right: return "right";
    case doc::WrapSide::Largest: return "largest";
    case doc::WrapSide::BothSides: break;
    }
    return "bothSides";
}

void write_position(std::string& out, const doc::Float& f, bool horizontal)
{
    const std::string_view element = horizontal ? "wp:positionH" : "wp:positionV";
    xml_start_tag(out, element, {{"relativeFrom", rel_word(horizontal ? f.hRel : f.vRel, horizontal)}});
    const std::optional<doc::ObjAlign>& align = horizontal ? f.hAlign : f.vAlign;
    // The format takes either an alignment or an offset. The alignment wins, and x or y is then
    // not written at all.
    if (align)
        xml_text_element(out, "wp:align", {}, align_word(*align, horizontal));
    else
        xml_text_element(out, "wp:posOffset", {}, emu_clamped(horizontal ? f.x : f.y, -14400, 14400));
    xml_end_tag(out, element);
}

void write_wrap_polygon(std::string& out, const doc::Float& f)
{
    // The corners of the full box, used when there is no stored polygon or it has fewer than three
    // points. They count as not edited.
    std::vector<std::array<std::int32_t, 2>> points = {{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}};
    bool edited = false;
    if (f.wrapPolygon && f.wrapPolygon->points.size() > 2) {
        points = f.wrapPolygon->points;
        edited = f.wrapPolygon->edited;
    }
    xml_start_tag(out, "wp:wrapPolygon", {{"edited", edited ? "1" : "0"}});
    // The first point opens the polygon and the rest are lines from it. Points are written as
    // stored, with no closing point added.
    for (std::size_t i = 0; i < points.size(); ++i)
        xml_empty_tag(out, i == 0 ? "wp:start" : "wp:lineTo",
                      {{"x", std::to_string(points[i][0])}, {"y", std::to_string(points[i][1])}});
    out += "</wp:wrapPolygon>";
}

// Has to see the same wrap kind as write_drawing_frame did, or the end tag won't match the start
// tag.
void close_frame(std::string& out, const doc::Float& f)
{
    out += f.wrap == doc::WrapKind::Inline ? "</wp:inline>" : "</wp:anchor>";
}

// Expects a w:drawing with an open frame. close_graphic ends all three levels: the graphic, the
// frame and the drawing.
void open_graphic(std::string& out, std::string_view uri)
{
    out += "<wp:cNvGraphicFramePr/><a:graphic>";
    xml_start_tag(out, "a:graphicData", {{"uri", uri}});
}

void close_graphic(std::string& out, const doc::Float& f)
{
    out += "</a:graphicData></a:graphic>";
    close_frame(out, f);
    out += "</w:drawing>";
}

// Goes down through table cells but not into the text of shapes, as those stories are parts that
// the caller walks separately. The depth limit bounds the recursion for tables nested in tables.
void for_each_object(const doc::BlockList& blocks, const auto& visit, std::size_t depth = 0)
{
    if (depth > 64)
        return;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            for (const InlineObject& object : p->objects())
                visit(object);
        } else if (const doc::Table* t = block->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    for_each_object(cell.blocks, visit, depth + 1);
        }
    }
}

// The counter starts above every kept shape id, and the chains of linked boxes get their numbers,
// once per save.
void prepare_drawing_state(WriterContext& ctx)
{
    if (ctx.drawingStateReady)
        return;
    // Set before the scan. The functions that hand out ids call this each time, and later calls
    // return at once.
    ctx.drawingStateReady = true;
    std::uint32_t largest = 0;
    // Only shapes bring an id of their own from the model, either directly or as members of a
    // group, so other objects are passed over.
    const auto visit = [&](const InlineObject& object) {
        if (const auto* shape = std::get_if<InlineObject::Shape>(&object.value))
            largest = std::max(largest, shape->extra.id);
        else if (const auto* group = std::get_if<InlineObject::Group>(&object.value))
            for (const doc::GroupChild& child : group->children)
                if (const auto* member = std::get_if<InlineObject::Shape>(&child.obj.value))
                    largest = std::max(largest, member->extra.id);
    };
    for_each_object(ctx.document.body, visit);
    for (const auto& [id, part] : *ctx.document.parts)
        for_each_object(part.blocks, visit);
    // A kept id may belong to a shape that is written much later, so new ids must start above them
    // all: if 12 is the largest, the first new one is 13.
    ctx.drawingIdCounter = largest;
    const auto chains = doc::part_link_chains(ctx.document);
    // Chains count from 1 and boxes within a chain from 0, so the third box of the first chain is
    // stored as 1 and 2. Position 0 marks the box that holds the text.
    for (std::size_t c = 0; c < chains.size(); ++c)
        for (std::size_t s = 0; s < chains[c].size(); ++s)
            ctx.textBoxChains.emplace(chains[c][s],
                                      std::pair{static_cast<std::uint32_t>(c + 1), static_cast<std::uint32_t>(s)});
}

// Text boxes are plain rectangles here. A freeform gets this far only when it has no path data,
// and is then written as a rectangle as well.
std::string_view preset_word(doc::ShapeKind kind)
{
    using K = doc::ShapeKind;
    switch (kind) {
    case K::RoundedRectangle: return "roundRect";
    case K::Ellipse: return "ellipse";
    case K::FlowchartOr: return "flowChartOr";
    case K::Triangle: return "triangle";
    case K::RightTriangle: return "rtTriangle";
    case K::Diamond: return "diamond";
    case K::Line: return "line";
    case K::Arrow: return "rightArrow";
    case K::Star: return "star5";
    case K::Heart: return "heart";
    case K::StraightConnector: return "straightConnector1";
    case K::ElbowConnector: return "bentConnector3";
    case K::CurvedConnector: return "curvedConnector3";
    case K::Rectangle:
    case K::TextBox:
    case K::Freeform: break;
    }
    return "rect";
}

void write_path_point(std::string& out, std::string_view element, std::array<float, 2> point)
{
    xml_start_tag(out, element);
    xml_empty_tag(out, "a:pt", {{"x", emu_text(point[0])}, {"y", emu_text(point[1])}});
    xml_end_tag(out, element);
}

// The path has a coordinate space of its own, the freeform's size if positive and otherwise the
// shape's. The reader stretches that space onto the shape: a path space 100 wide in a shape 200
// wide doubles every x.
void write_custom_geometry(std::string& out, const doc::Freeform& freeform, float w, float h)
{
    const auto positive = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    const float sw = freeform.w > 0 ? freeform.w : positive(w);
    const float sh = freeform.h > 0 ? freeform.h : positive(h);
    const std::string pw = emu_clamped(sw, 0, 14400), ph = emu_clamped(sh, 0, 14400);
    out += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>";
    xml_empty_tag(out, "a:rect", {{"l", "0"}, {"t", "0"}, {"r", "r"}, {"b", "b"}});
    out += "<a:pathLst>";
    const bool ink = freeform.ink.has_value();
    std::size_t points = 0;
    // At most 256 paths are written, and the limit of 5000 points is shared by all of them
    // together.
    for (std::size_t i = 0; i < freeform.paths.size() && i < 256; ++i) {
        const doc::FreePath& path = freeform.paths[i];
        OwnedAttrs attrs{{"w", pw}, {"h", ph}};
        // Ink strokes and open paths are lines, so they take no fill.
        if (ink || !path.closed)
            attrs.emplace_back("fill", "none");
        xml_start_tag(out, "a:path", attrs);
        for (std::size_t k = 0; k < path.pts.size() && points < 5000; ++k, ++points)
            write_path_point(out, k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
        // A move alone draws nothing. The line back to the same point gives the stroke something
        // to show, so a single tap of the pen remains as a dot.
        if (path.pts.size() == 1)
            write_path_point(out, "a:lnTo", path.pts[0]);
        if (path.closed)
            out += "<a:close/>";
        out += "</a:path>";
    }
    out += "</a:pathLst></a:custGeom>";
}

void write_text_warp(std::string& out, const doc::TextWarp& warp)
{
    // Adjustments are written as constant formulas under their own names; with none, an empty list
    // stands in their place.
    xml_start_tag(out, "a:prstTxWarp", {{"prst", warp.preset}});
    if (warp.adj.empty()) {
        out += "<a:avLst/>";
    } else {
        out += "<a:avLst>";
        for (const auto& [name, value] : warp.adj)
            xml_empty_tag(out, "a:gd", {{"name", name}, {"fmla", "val " + std::to_string(value)}});
        out += "</a:avLst>";
    }
    out += "</a:prstTxWarp>";
}

// The aligned edge lies opposite the direction of the shadow, with y growing downward: distance 3
// at 45 degrees moves it right and down, which gives tl. The 0.01 margin absorbs rounding in sine
// and cosine, so 90 degrees gives t and not a corner. A distance of 0 gives ctr.
std::string_view shadow_alignment(float distance, float angle)
{
    const double a = angle * std::numbers::pi / 180.0;
    const double dx = distance * std::cos(a), dy = distance * std::sin(a);
    const auto horizontal = [&](std::string_view left, std::string_view right, std::string_view middle) {
        return dx > 0.01 ? left : dx < -0.01 ? right : middle;
    };
    if (dy > 0.01)
        return horizontal("tl", "tr", "t");
    if (dy < -0.01)
        return horizontal("bl", "br", "b");
    return horizontal("l", "r", "ctr");
}

// Admits a story to be written inside a shape; refuses one already being written, a fifth level
// and, while any is open, more than a bounded number of admissions.
bool enter_story(WriterContext& ctx, std::uint32_t id)
{
    if (ctx.storyStack.size() >= kMaxStoryNesting ||
        std::find(ctx.storyStack.begin(), ctx.storyStack.end(), id) != ctx.storyStack.end())
        return false;
    if (!ctx.storyStack.empty() && ctx.storyAdmissions >= kMaxStoryAdmissions)
        return false;
    // The admissions are counted for each outermost story, so one box full of nested boxes does
    // not use up the allowance of the next.
    if (ctx.storyStack.empty())
        ctx.storyAdmissions = 0;
    ++ctx.storyAdmissions;
    // A caller that gets true must pop this entry when the story is written. On false nothing was
    // pushed and nothing may be popped.
    ctx.storyStack.push_back(id);
    return true;
}

}  // namespace

// The bounds keep the result within 32 bits, as 14400 points are 182880000 EMU. The product is
// taken in double because a float can't hold that many digits exactly.
std::string emu_text(float points)
{
    const double v = std::isnan(points) ? 0.0 : std::clamp<double>(points, -14400.0, 14400.0);
    return std::to_string(round_half_away(v * doc::kEmuPerPointF64));
}

OwnedAttrs xfrm_attributes(float rot, bool flip_h, bool flip_v)
{
    OwnedAttrs attrs;
    if (std::isfinite(rot)) {
        // fmod keeps the sign, so -90 becomes 270 and is written as 16200000. The second modulo is
        // for angles that round up to a full turn: -0.000001 becomes 359.999999, rounds to
        // 21600000, and ends as 0 with no attribute.
        double r = std::fmod(static_cast<double>(rot), 360.0);
        if (r < 0)
            r += 360;
        const std::int64_t value = round_half_away(r * 60000.0) % 21600000;
        if (value != 0)
            attrs.emplace_back("rot", std::to_string(value));
    }
    if (flip_h)
        attrs.emplace_back("flipH", "1");
    if (flip_v)
        attrs.emplace_back("flipV", "1");
    return attrs;
}

std::string next_drawing_id(WriterContext& ctx)
{
    prepare_drawing_state(ctx);
    // At the largest value the counter stays put instead of wrapping round to 0.
    if (ctx.drawingIdCounter < std::numeric_limits<std::uint32_t>::max())
        ++ctx.drawingIdCounter;
    return std::to_string(ctx.drawingIdCounter);
}

// The first shape with a kept id keeps it, so connectors that name the shape by that id still find
// it. A second shape with the same id, such as a copy, gets a new number, and so does a shape
// whose id is 0, which means none.
std::string shape_drawing_id(WriterContext& ctx, std::uint32_t kept_id)
{
    prepare_drawing_state(ctx);
    if (kept_id != 0 && ctx.usedShapeIds.insert(kept_id).second)
        return std::to_string(kept_id);
    return next_drawing_id(ctx);
}

std::string shape_drawing_name(doc::ShapeKind kind, const doc::Freeform* freeform, std::string_view id)
{
    if (kind == doc::ShapeKind::Freeform && freeform && freeform->ink) {
        const std::string_view tool = *freeform->ink == doc::InkTool::Pen      ? "Pen"
                                      : *freeform->ink == doc::InkTool::Pencil ? "Pencil"
                                                                               : "Highlighter";
        // Gives names such as Ink Pen 12 #3. The part after the number sign appears only when the
        // stroke has a drawing order.
        std::string name = "Ink " + std::string(tool) + " " + std::string(id);
        if (freeform->order)
            name += " #" + std::to_string(*freeform->order);
        return name;
    }
    return "Shape " + std::string(id);
}

void write_doc_properties(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                          std::string_view descr, const doc::Float& placement, bool hidden)
{
    OwnedAttrs attrs{{"id", std::string(id)}, {"name", std::string(name)}};
    // A description equal to the title is written once, as the title. An empty description is
    // still written, as an empty attribute.
    if (descr.empty() || descr != placement.alt.title)
        attrs.emplace_back("descr", std::string(descr));
    if (!placement.alt.title.empty())
        attrs.emplace_back("title", placement.alt.title);
    if (hidden)
        attrs.emplace_back("hidden", "1");
    // The decorative mark is a child element in an extension, so the short empty form can't be
    // used for it.
    if (!placement.alt.decorative) {
        xml_empty_tag(out, element, attrs);
        return;
    }
    xml_start_tag(out, element, attrs);
    out += "<a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\">"
           "<adec:decorative xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/>"
           "</a:ext></a:extLst>";
    xml_end_tag(out, element);
}

// The caller has opened w:drawing and must add the graphic and the matching end tag. The schema
// fixes the order of the children: position, extent, effect extent, wrap, then properties.
void write_drawing_frame(WriterContext& ctx, std::string& out, const doc::Float& f, std::string_view id,
                         std::string_view name, std::string_view descr, float w, float h)
{
    const std::string cx = emu_clamped(w, 0, 14400), cy = emu_clamped(h, 0, 14400);
    const bool anchored = f.wrap != doc::WrapKind::Inline;
    if (!anchored) {
        out += "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
    } else {
        // Each anchored drawing gets a number one above the last, so later ones stack over earlier
        // ones. Inline drawings take no number.
        ++ctx.anchorOrder;
        const std::string side = emu_clamped(f.dist, 0, doc::kMaxLength);
        xml_start_tag(out, "wp:anchor",
                      {{"distT", emu_clamped(f.distTop, 0, doc::kMaxLength)},
                       {"distB", emu_clamped(f.distBottom, 0, doc::kMaxLength)},
                       {"distL", side},
                       {"distR", side},
                       {"simplePos", "0"},
                       {"relativeHeight", std::to_string(ctx.anchorOrder)},
                       {"behindDoc", f.wrap == doc::WrapKind::BehindText ? "1" : "0"},
                       {"locked", "0"},
                       {"layoutInCell", f.layoutInCell ? "1" : "0"},
                       {"allowOverlap", f.allowOverlap ? "1" : "0"}});
        out += "<wp:simplePos x=\"0\" y=\"0\"/>";
        write_position(out, f, true);
        write_position(out, f, false);
    }
    xml_empty_tag(out, "wp:extent", {{"cx", cx}, {"cy", cy}});

    // Room needed outside the box. Turning the object adds the same amount on opposite sides, and
    // the stored effect margins are added side by side: a growth of 10 with a left margin of 4
    // writes 14 points on the left. A margin that is not finite counts as 0.
    const auto [grow_x, grow_y] = rotation_growth(w, h, f.rot);
    const auto side = [&](std::size_t i) { return std::isfinite(f.effect[i]) ? std::clamp(f.effect[i], 0.0f, doc::kMaxLength) : 0.0f; };
    xml_empty_tag(out, "wp:effectExtent",
                  {{"l", emu_text(static_cast<float>(grow_x + side(0)))},
                   {"t", emu_text(static_cast<float>(grow_y + side(1)))},
                   {"r", emu_text(static_cast<float>(grow_x + side(2)))},
                   {"b", emu_text(static_cast<float>(grow_y + side(3)))}});
    if (anchored) {
        // Objects in front of and behind the text both end in wrapNone; the behindDoc attribute
        // above tells them apart.
        switch (f.wrap) {
        case doc::WrapKind::Square: xml_empty_tag(out, "wp:wrapSquare", {{"wrapText", wrap_side_word(f.wrapText)}}); break;
        case doc::WrapKind::Tight:
        case doc::WrapKind::Through: {
            const std::string_view element = f.wrap == doc::WrapKind::Tight ? "wp:wrapTight" : "wp:wrapThrough";
            xml_start_tag(out, element, {{"wrapText", wrap_side_word(f.wrapText)}});
            write_wrap_polygon(out, f);
            xml_end_tag(out, element);
            break;
        }
        case doc::WrapKind::TopAndBottom: out += "<wp:wrapTopAndBottom/>"; break;
        default: out += "<wp:wrapNone/>"; break;
        }
    }
    // A name the author gave wins over the numbered one made from the object's kind.
    write_doc_properties(out, "wp:docPr", id, f.name ? f.name.view() : name, descr, f, f.hidden);
}

// Offsets may be negative, sizes may not. The offset is relative to the enclosing group or canvas,
// and 0, 0 for an object in a frame of its own.
void write_xfrm(std::string& out, float rot, bool flip_h, bool flip_v, float x, float y, float cx, float cy)
{
    xml_start_tag(out, "a:xfrm", xfrm_attributes(normalize_degrees(rot), flip_h, flip_v));
    xml_empty_tag(out, "a:off", {{"x", emu_clamped(x, -14400, 14400)}, {"y", emu_clamped(y, -14400, 14400)}});
    xml_empty_tag(out, "a:ext", {{"cx", emu_clamped(cx, 0, 14400)}, {"cy", emu_clamped(cy, 0, 14400)}});
    out += "</a:xfrm>";
}

void write_picture(WriterContext& ctx, std::string& out, const InlineObject& object, std::string_view media_name,
                   RelationshipRegistry& rels, float x, float y)
{
    const auto* image = std::get_if<InlineObject::Image>(&object.value);
    if (!image)
        return;
    // The picture's data stays in its media file, and the markup refers to it by this
    // relationship. The set of used media records that written markup now depends on the file.
    const std::string rid = add_relationship(rels, kRelImage, "media/" + std::string(media_name));
    ctx.usedMedia.insert(image->media);
    const doc::Float& f = image->placement;
    out += "<pic:pic><pic:nvPicPr>";
    // The numbered id sits on the frame, so the picture inside takes 0. Pictures in a group get 0
    // as well and use no number from the counter.
    write_doc_properties(out, "pic:cNvPr", "0", media_name, image->alt, f, f.hidden);
    out += "<pic:cNvPicPr><a:picLocks noChangeAspect=\"1\" noChangeArrowheads=\"1\"/></pic:cNvPicPr></pic:nvPicPr>";
    out += "<pic:blipFill>";
    xml_empty_tag(out, "a:blip", {{"r:embed", rid}});
    // The crop is left out when no side is above 0. Once it is written, a negative side goes out
    // as 0; a left crop of 0.1 is written as 10000.
    if (std::any_of(image->crop.begin(), image->crop.end(), [](float v) { return v > 0; }))
        xml_empty_tag(out, "a:srcRect",
                      {{"l", fraction_text(image->crop[0])},
                       {"t", fraction_text(image->crop[1])},
                       {"r", fraction_text(image->crop[2])},
                       {"b", fraction_text(image->crop[3])}});
    out += "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\">";
    write_xfrm(out, f.rot, f.flipH, f.flipV, x, y, image->w, image->h);
    out += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>";
}

void write_effect_list(std::string& out, const doc::ShapeEffects& raw)
{
    // The limits are applied before the tests, so the decision to write a list rests on the
    // clamped effects. The order glow, shadow, soft edge below is the one the schema asks for.
    const doc::ShapeEffects effects = clamp_shape_effects(raw);
    if (!effects.glow && !effects.shadow && !effects.softEdge)
        return;
    out += "<a:effectLst>";
    if (effects.glow) {
        xml_start_tag(out, "a:glow", {{"rad", emu_text(effects.glow->size)}});
        write_color_with_alpha(out, effects.glow->color, effects.glow->transparency);
        out += "</a:glow>";
    }
    if (effects.shadow) {
        const doc::Shadow& s = *effects.shadow;
        // Angles are in 1/60000 of a degree: 45 becomes 2700000.
        xml_start_tag(out, "a:outerShdw",
                      {{"blurRad", emu_text(s.blur)},
                       {"dist", emu_clamped(s.distance, 0, 200)},
                       {"dir", std::to_string(round_half_away(static_cast<double>(s.angle) * 60000.0))},
                       {"algn", shadow_alignment(s.distance, s.angle)},
                       {"rotWithShape", s.rotWithShape ? "1" : "0"}});
        write_color_with_alpha(out, s.color, s.transparency);
        out += "</a:outerShdw>";
    }
    if (effects.softEdge)
        xml_empty_tag(out, "a:softEdge", {{"rad", emu_text(*effects.softEdge)}});
    out += "</a:effectLst>";
}

// Members of a group pass an id, since they have no frame to carry it. A shape with its own frame
// passes none, because its id and name are already on wp:docPr.
void write_shape(WriterContext& ctx, std::string& out, const InlineObject& object, std::optional<std::string_view> id,
                 float x, float y, RelationshipRegistry& rels, std::uint32_t depth)
{
    const auto* shape = std::get_if<InlineObject::Shape>(&object.value);
    if (!shape)
        return;
    prepare_drawing_state(ctx);
    const doc::Float& f = shape->placement;
    const doc::Freeform* freeform = shape->freeform.get();
    out += "<wps:wsp>";
    if (id)
        write_doc_properties(out, "wps:cNvPr", *id, shape_drawing_name(shape->kind, freeform, *id), f.alt.text, f,
                             f.hidden);
    // A connector's ends name the attached shapes by id and connection site. A loose end is left
    // out, and a connector with two loose ends gets the empty element.
    if (doc::is_connector(shape->kind)) {
        if (!shape->extra.start && !shape->extra.end) {
            out += "<wps:cNvCnPr/>";
        } else {
            out += "<wps:cNvCnPr>";
            if (shape->extra.start)
                xml_empty_tag(out, "a:stCxn",
                              {{"id", std::to_string(shape->extra.start->id)}, {"idx", std::to_string(shape->extra.start->site)}});
            if (shape->extra.end)
                xml_empty_tag(out, "a:endCxn",
                              {{"id", std::to_string(shape->extra.end->id)}, {"idx", std::to_string(shape->extra.end->site)}});
            out += "</wps:cNvCnPr>";
        }
    } else if (shape->kind == doc::ShapeKind::TextBox) {
        out += "<wps:cNvSpPr txBox=\"1\"/>";
    } else {
        out += "<wps:cNvSpPr/>";
    }
    out += "<wps:spPr>";
    write_xfrm(out, f.rot, f.flipH, f.flipV, x, y, shape->w, shape->h);
    // Kind and path data are both needed. A freeform without a path goes on as a preset.
    const bool custom = shape->kind == doc::ShapeKind::Freeform && freeform;
    if (custom) {
        write_custom_geometry(out, *freeform, shape->w, shape->h);
    } else {
        xml_start_tag(out, "a:prstGeom", {{"prst", preset_word(shape->kind)}});
        // The cap of 50000 is the same one the wrap outline uses, so the drawn corner and the
        // wrapped text agree. Without a stored corner the empty list leaves the radius to the
        // preset's default.
        if (shape->kind == doc::ShapeKind::RoundedRectangle && shape->extra.corner) {
            out += "<a:avLst>";
            xml_empty_tag(out, "a:gd", {{"name", "adj"}, {"fmla", "val " + std::to_string(std::min<std::uint32_t>(*shape->extra.corner, 50000))}});
            out += "</a:avLst>";
        } else {
            out += "<a:avLst/>";
        }
        out += "</a:prstGeom>";
    }
    const bool ink = custom && freeform->ink;
    // A freeform's opacity applies to its outline only; the fill is written without it.
    const float opacity = custom ? freeform->alpha : 1.0f;
    const bool line_kind = shape->kind == doc::ShapeKind::Line || doc::is_connector(shape->kind);
    // Ink, lines and connectors have no inside, so a fill stored with them is not written.
    write_fill_color(out, ink || line_kind ? std::nullopt : shape->fill);
    if (shape->stroke) {
        OwnedAttrs attrs{{"w", emu_clamped(shape->stroke_width, 0, 100)}};
        if (ink)
            attrs.emplace_back("cap", "rnd");
        // The children keep the order of the schema: fill, join, start arrow, end arrow.
        xml_start_tag(out, "a:ln", attrs);
        out += "<a:solidFill>";
        if (opacity < 1) {
            xml_start_tag(out, "a:srgbClr", {{"val", hex_rgb(*shape->stroke)}});
            xml_empty_tag(out, "a:alpha", {{"val", fraction_text(opacity)}});
            out += "</a:srgbClr>";
        } else {
            xml_empty_tag(out, "a:srgbClr", {{"val", hex_rgb(*shape->stroke)}});
        }
        out += "</a:solidFill>";
        if (ink)
            out += "<a:round/>";
        // The format calls the start of a line its head and the finish its tail, so arrowStart
        // becomes headEnd.
        if (shape->extra.arrowStart)
            out += "<a:headEnd type=\"triangle\"/>";
        if (shape->extra.arrowEnd)
            out += "<a:tailEnd type=\"triangle\"/>";
        out += "</a:ln>";
    } else if (shape->stroke_width > 0) {
        // The width stays with a shape that has no outline now, for when it gets one again.
        xml_start_tag(out, "a:ln", {{"w", emu_clamped(shape->stroke_width, 0, 100)}});
        out += "<a:noFill/></a:ln>";
    } else {
        out += "<a:ln><a:noFill/></a:ln>";
    }
    write_effect_list(out, shape->effects);
    out += "</wps:spPr>";

    // Stays null when the shape has no story, the story is not among the parts, or the part is not
    // a text box. The shape is then written without text, though wps:bodyPr still follows.
    const doc::Part* part = nullptr;
    if (shape->story)
        if (auto it = ctx.document.parts->find(*shape->story);
            it != ctx.document.parts->end() && it->second.kind == doc::PartKind::TextBox)
            part = &it->second;
    if (part) {
        const std::uint32_t story = *shape->story;
        const auto chain = ctx.textBoxChains.find(story);
        // The first box of a chain holds the whole text. Later boxes only point to it: the second
        // box of chain 2 writes id 2 and seq 1.
        if (chain != ctx.textBoxChains.end() && chain->second.second != 0) {
            xml_empty_tag(out, "wps:linkedTxbx",
                          {{"id", std::to_string(chain->second.first)}, {"seq", std::to_string(chain->second.second)}});
        } else if (enter_story(ctx, story)) {
            // The chain number goes on the first box too, as the linked boxes find their text by
            // it. A box outside any chain has none.
            if (chain != ctx.textBoxChains.end())
                xml_start_tag(out, "wps:txbx", {{"id", std::to_string(chain->second.first)}});
            else
                out += "<wps:txbx>";
            out += "<w:txbxContent>";
            write_blocks(ctx, out, part->blocks, rels, false, depth + 1);
            out += "</w:txbxContent></wps:txbx>";
            // Pairs with enter_story. If it stayed on the stack, this story would be refused from
            // then on and the nesting limit would soon be reached.
            ctx.storyStack.pop_back();
        }
    }
    OwnedAttrs body_attrs;
    bool body_children = false;
    // Text settings come from the part itself, so they are written for linked boxes and refused
    // stories too. Horizontal text and top anchoring are the defaults and add no attribute.
    if (part) {
        const doc::TextBody& body = part->body;
        if (body.vert == doc::TextBodyVert::Vert)
            body_attrs.emplace_back("vert", "vert");
        else if (body.vert == doc::TextBodyVert::Vert270)
            body_attrs.emplace_back("vert", "vert270");
        else if (body.vert == doc::TextBodyVert::Stacked)
            body_attrs.emplace_back("vert", "wordArtVert");
        if (body.anchor == doc::TextBodyAnchor::Center)
            body_attrs.emplace_back("anchor", "ctr");
        else if (body.anchor == doc::TextBodyAnchor::Bottom)
            body_attrs.emplace_back("anchor", "b");
        if (body.inset) {
            static constexpr std::string_view names[] = {"lIns", "tIns", "rIns", "bIns"};
            // Insets are stored in EMU already, in the order left, top, right, bottom, and need
            // only the upper limit.
            for (std::size_t i = 0; i < 4; ++i)
                body_attrs.emplace_back(std::string(names[i]), std::to_string(std::min<std::uint32_t>((*body.inset)[i], doc::kMaxLengthEmu)));
        }
        body_children = body.autoFit;
    }
    // The warp belongs to the shape and the automatic fit to its text part, so either alone calls
    // for child elements. The warp has to come first.
    body_children = body_children || shape->extra.warp;
    if (!body_children) {
        xml_empty_tag(out, "wps:bodyPr", body_attrs);
    } else {
        xml_start_tag(out, "wps:bodyPr", body_attrs);
        if (shape->extra.warp)
            write_text_warp(out, *shape->extra.warp);
        if (part && part->body.autoFit)
            out += "<a:spAutoFit/>";
        out += "</wps:bodyPr>";
    }
    out += "</wps:wsp>";
}

void write_image_run(WriterContext& ctx, std::string& out, const InlineObject& object, const doc::CharProps& props,
                     RelationshipRegistry& rels)
{
    const auto& image = std::get<InlineObject::Image>(object.value);
    // May find nothing. The embedded object is still tried then, with an empty path for its
    // picture.
    const auto file = ctx.mediaNames.find(image.media);
    if (image.ole) {
        // The object goes back as it was read, fitted to the picture's frame; when it cannot,
        // the picture that showed it still can.
        const std::string shown = file == ctx.mediaNames.end() ? std::string() : "word/media/" + file->second;
        if (auto markup = embed_object_markup(ctx, *image.ole, rels,
                                              EmbedFrame{image.placement, image.w, image.h, image.alt}, shown)) {
            std::string text;
            write_xml_tree(*markup, text);
            if (!text.empty()) {
                // The picture counts as used only if the kept object refers to an image inside the
                // package; otherwise the new markup does not depend on it.
                const bool shows_media = std::any_of(image.ole->refs.begin(), image.ole->refs.end(), [](const auto& ref) {
                    return !ref.external && rel_type_matches(ref.kind, kRelImage);
                });
                if (shows_media && !shown.empty())
                    ctx.usedMedia.insert(image.media);
                write_run_around(ctx, out, props, text);
                return;
            }
        }
    }
    // Reached also when the embedded object could not be written. With no picture file either, it
    // stops before wrappers or a run are opened.
    if (file == ctx.mediaNames.end())
        return;
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += "<w:drawing>";
    // Taken only now, so an object written from its kept markup uses no number.
    const std::string id = next_drawing_id(ctx);
    write_drawing_frame(ctx, out, image.placement, id, "Picture " + id, image.alt, image.w, image.h);
    open_graphic(out, kPictureUri);
    write_picture(ctx, out, object, file->second, rels, 0, 0);
    close_graphic(out, image.placement);
    out += "</w:r>";
    close_revision_wrappers(ctx, out, props);
}

void write_shape_run(WriterContext& ctx, std::string& out, const InlineObject& object, const doc::CharProps& props,
                     RelationshipRegistry& rels, std::uint32_t depth)
{
    const auto& shape = std::get<InlineObject::Shape>(object.value);
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += "<w:drawing>";
    // Keeps the shape's own id where it can, unlike pictures and groups, because connectors refer
    // to shapes by id.
    const std::string id = shape_drawing_id(ctx, shape.extra.id);
    // Text wrapped tight around a shape without an outline of its own follows the preset's
    // outline rather than the box.
    doc::Float placement = shape.placement;
    // An ink stroke's name is where its tool and drawing order go back into the file.
    if (shape.freeform && shape.freeform->ink)
        placement.name.reset();
    // A kind without an outline leaves the polygon unset, and the corners of the box are then
    // written. The change is made on a copy, so the document itself is not altered by saving.
    if ((placement.wrap == doc::WrapKind::Tight || placement.wrap == doc::WrapKind::Through) && !placement.wrapPolygon)
        if (auto polygon = derived_wrap_polygon(shape))
            placement.wrapPolygon = doc::Shared<doc::WrapPolygon>(std::move(*polygon));
    write_drawing_frame(ctx, out, placement, id, shape_drawing_name(shape.kind, shape.freeform.get(), id),
                        shape.placement.alt.text, shape.w, shape.h);
    open_graphic(out, kShapeUri);
    write_shape(ctx, out, object, std::nullopt, 0, 0, rels, depth);
    // The copy differs only in name and polygon, so the original placement still selects the right
    // end tag.
    close_graphic(out, shape.placement);
    out += "</w:r>";
    close_revision_wrappers(ctx, out, props);
}

void write_group_run(WriterContext& ctx, std::string& out, const InlineObject& object, const doc::CharProps& props,
                     RelationshipRegistry& rels, std::uint32_t depth)
{
    const auto& group = std::get<InlineObject::Group>(object.value);
    const doc::Float& f = group.placement;
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    // A canvas stands as the choice of alternate content, as Word writes it: a reader that does
    // not know canvases (LibreOffice refuses the whole file over one) takes the empty fallback.
    if (group.canvas)
        out += "<mc:AlternateContent><mc:Choice Requires=\"wpc\">";
    out += "<w:drawing>";
    const std::string id = next_drawing_id(ctx);
    write_drawing_frame(ctx, out, f, id, std::string(group.canvas ? "Canvas " : "Group ") + id, f.alt.text, group.w,
                        group.h);
    if (group.canvas) {
        open_graphic(out, kCanvasUri);
        out += "<wpc:wpc><wpc:bg>";
        write_fill_color(out, group.canvas->fill);
        out += "</wpc:bg><wpc:whole>";
        // Without a stroke the line element has no width, and the call below puts an explicit no
        // fill into it.
        if (group.canvas->stroke)
            xml_start_tag(out, "a:ln", {{"w", emu_clamped(group.canvas->strokeWidth, 0, 100)}});
        else
            out += "<a:ln>";
        write_fill_color(out, group.canvas->stroke);
        out += "</a:ln></wpc:whole>";
    } else {
        open_graphic(out, kGroupUri);
        out += "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>";
        // A group carries its turn and flips here, while a canvas has no such element and stores
        // them in an extension at its end.
        xml_start_tag(out, "a:xfrm", xfrm_attributes(f.rot, f.flipH, f.flipV));
        out += "<a:off x=\"0\" y=\"0\"/>";
        xml_empty_tag(out, "a:ext", {{"cx", emu_clamped(group.w, 0, 14400)}, {"cy", emu_clamped(group.h, 0, 14400)}});
        out += "<a:chOff x=\"0\" y=\"0\"/>";
        // The child extent is the space the members' positions are given in, and the reader maps
        // it onto the group's size: members laid out in a width of 400 shrink to half in a group
        // 200 wide.
        xml_empty_tag(out, "a:chExt", {{"cx", emu_clamped(group.ch_w, 0, 14400)}, {"cy", emu_clamped(group.ch_h, 0, 14400)}});
        out += "</a:xfrm></wpg:grpSpPr>";
    }
    // Up to 1000 members are looked at, in order. Pictures and shapes are written, a picture only
    // if it has a media file; other kinds are passed over.
    for (std::size_t i = 0; i < group.children.size() && i < 1000; ++i) {
        const doc::GroupChild& child = group.children[i];
        if (const auto* image = std::get_if<InlineObject::Image>(&child.obj.value)) {
            const auto file = ctx.mediaNames.find(image->media);
            if (file != ctx.mediaNames.end())
                write_picture(ctx, out, child.obj, file->second, rels, child.x, child.y);
        } else if (const auto* shape = std::get_if<InlineObject::Shape>(&child.obj.value)) {
            const std::string child_id = shape_drawing_id(ctx, shape->extra.id);
            write_shape(ctx, out, child.obj, child_id, child.x, child.y, rels, depth);
        }
    }
    if (group.canvas) {
        // Written only when the canvas is turned or flipped, so a plain one carries no extension.
        if (const OwnedAttrs attrs = xfrm_attributes(f.rot, f.flipH, f.flipV); !attrs.empty()) {
            out += "<wpc:extLst><a:ext uri=\"urn:scribova:canvas-xfrm\">";
            xml_start_tag(out, "a:xfrm", attrs);
            out += "</a:xfrm></a:ext></wpc:extLst>";
        }
        out += "</wpc:wpc>";
    } else {
        out += "</wpg:wgp>";
    }
    close_graphic(out, f);
    // The choice was opened before w:drawing, so it can close only after close_graphic has ended
    // the drawing.
    if (group.canvas)
        out += "</mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>";
    out += "</w:r>";
    close_revision_wrappers(ctx, out, props);
}

}
