/*
 * Turns a drawing element, or the picture shown for an embedded object, into one inline object of
 * the document model. The frame is read first into a size and a placement, and the graphic data
 * then decides which reader builds the object. Groups and canvases recurse through a pair of
 * helpers that carry a coordinate transform and append to one flat child list. The readers set the
 * rotation, so the description and the removal of rotation growth come after them. An empty result
 * means that the drawing could not be read as any object.
 */
#include "docx/drawing/read_drawing.h"
#include "docx/drawing/read_drawing_internal.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_controls.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/drawing/read_graphic_frame.h"
#include "docx/read/read_media.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_values.h"
#include "docx/drawing/read_vml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using read_drawing_detail::emu_or_zero;
using read_drawing_detail::is_ink_uri;
using read_drawing_detail::kEmu;
using read_drawing_detail::kMaxAltChars;
using read_drawing_detail::read_ink_drawing;
using read_drawing_detail::remove_rotation_growth;
using read_drawing_detail::strict_u32;

// Infinity and NaN both become 0, not a limit; std::clamp alone would let NaN through.
float finite_clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

bool hidden_attr(const XmlNode* el)
{
    if (!el)
        return false;
    auto v = el->attr("hidden");
    // The attribute counts as set for any other value, an empty one included; a missing attribute
    // means visible.
    return v && *v != "false" && *v != "off" && *v != "0";
}

std::optional<std::uint32_t> positive_id(const XmlNode* el)
{
    if (!el)
        return std::nullopt;
    auto v = int_attr(*el, "id");
    if (!v || *v <= 0)
        return std::nullopt;
    // Saturates instead of wrapping: 4294967297 becomes 4294967295, where a plain cast would give
    // 1.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 4294967295));
}

// The name the author gave a drawing. A name made up of a kind and a number ("Picture 3",
// "Shape 12", as this program writes them) is the writer's numbering, not a name: keeping it would
// freeze a number that lists of objects give by the object's place. Names with control characters
// come only from broken or hostile files and are dropped.
base::OptStr authored_name(const XmlNode* doc_pr)
{
    if (!doc_pr)
        return {};
    const std::string_view name = base::trim_whitespace(doc_pr->attr("name").value_or(""));
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and pass for control characters.
    if (name.empty() || std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return {};
    static constexpr std::string_view kNumbered[] = {"Picture ", "Shape ", "Group ", "Canvas ", "Chart ", "Diagram ", "Ink "};
    for (const std::string_view prefix : kNumbered) {
        if (!name.starts_with(prefix) || name.size() == prefix.size())
            continue;
        const std::string_view number = name.substr(prefix.size());
        // "Picture 3" leaves "3" and is dropped, while "Picture 3b" fails the digit test and is
        // kept as a name.
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
    }
    return base::OptStr(base::utf8::take_chars(name, doc::kMaxObjectNameChars));
}

// The description of an object goes where its kind keeps it: pictures and graphics have a field of
// their own, shapes and groups the text of their placement's alternative text.
void set_object_description(IO& object, std::string_view description)
{
    // Cut by characters, not bytes, so that a long description does not end in the middle of a
    // UTF-8 sequence. Kinds other than the four below ignore the text.
    const std::string text(base::utf8::take_chars(description, kMaxAltChars));
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, IO::Image> || std::is_same_v<T, IO::Graphic>)
                value.alt = text;
            else if constexpr (std::is_same_v<T, IO::Shape> || std::is_same_v<T, IO::Group>)
                value.placement.alt.text = text;
        },
        object.value);
}

// The placement inside the object itself, so writes through the pointer change the object. It is
// null for kinds without one and must not be used once the object's value is replaced.
doc::Float* placement_of(IO& object)
{
    return std::visit(
        [](auto& value) -> doc::Float* {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, IO::Image> || std::is_same_v<T, IO::Graphic> ||
                          std::is_same_v<T, IO::Shape> || std::is_same_v<T, IO::Group>)
                return &value.placement;
            else
                return nullptr;
        },
        object.value);
}

// Must cover the same kinds as placement_of, since remove_rotation_growth pairs the two; other
// kinds report a zero size.
std::array<float, 2> object_size(const IO& object)
{
    return std::visit(
        [](const auto& value) -> std::array<float, 2> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, IO::Image> || std::is_same_v<T, IO::Graphic> ||
                          std::is_same_v<T, IO::Shape> || std::is_same_v<T, IO::Group>)
                return {value.w, value.h};
            else
                return {0, 0};
        },
        object.value);
}

// Group children: a point (x, y) of the group being read lands at (x * sx + ox, y * sy + oy).
struct ChildTransform {
    // The defaults are the identity, which a canvas passes so that its children keep their
    // coordinates.
    double ox = 0, oy = 0, sx = 1, sy = 1;
};

// Declared ahead because a nested group's children are read by the function that reads the group
// itself.
void read_group_children(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& group, Rels rels,
                         ChildTransform t, std::size_t level, std::vector<doc::GroupChild>& out);

// Appends one child to the list: a shape or a picture becomes an entry of its own, while a nested
// group is dissolved, its children being mapped into the outer group's coordinates. Elements of
// other kinds are passed over.
void read_group_child(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& child, Rels rels,
                      ChildTransform t, std::size_t level, std::vector<doc::GroupChild>& out)
{
    const std::string_view n = child.name;
    const XmlNode* props = nullptr;
    if (n == "wps:wsp")
        props = child.child("wps:spPr");
    else if (n == "pic:pic")
        props = child.child("pic:spPr");
    else if (n == "wpg:wgp" || n == "wpg:grpSp")
        props = child.child("wpg:grpSpPr");
    else
        return;
    const GroupXfrm xfrm = read_group_xfrm(props);
    if (n == "wpg:wgp" || n == "wpg:grpSp") {
        // The outermost group's children are at level 0, so eight nested groups are followed; a
        // group at level 8 is dropped with its content.
        if (level >= kMaxGroupLevels)
            return;
        // Without a usable child extent the group's own size stands in, which gives a scale of 1.
        // The minimum of 1 keeps the division below defined for a group of zero width or height.
        std::array<double, 2> m{std::max<double>(xfrm.w, 1), std::max<double>(xfrm.h, 1)};
        if (xfrm.childExtent && (*xfrm.childExtent)[0] > 0 && (*xfrm.childExtent)[1] > 0)
            m = {(*xfrm.childExtent)[0], (*xfrm.childExtent)[1]};
        const double sx = xfrm.w / m[0], sy = xfrm.h / m[1];
        const std::array<double, 2> c =
            xfrm.childOffset ? std::array<double, 2>{(*xfrm.childOffset)[0], (*xfrm.childOffset)[1]}
                             : std::array<double, 2>{0, 0};
        // Undoes the child offset, scales, moves to the group's position and then applies the
        // parent's transform. With x 100, width 200, child extent 400 and child offset 50 under an
        // identity parent, sx is 0.5 and ox is 75, so a child at 50 lands at 100, the group's left
        // edge.
        const ChildTransform nested{(xfrm.x - c[0] * sx) * t.sx + t.ox, (xfrm.y - c[1] * sy) * t.sy + t.oy,
                                    sx * t.sx, sy * t.sy};
        read_group_children(ctx, text_box_depth, child, rels, nested, level + 1, out);
        return;
    }
    // Bounds a scaled size to 0 through 14400; the finite test comes first because NaN would pass
    // the comparison with zero.
    const auto size = [](double v) {
        if (!std::isfinite(v) || v < 0)
            return 0.0f;
        return static_cast<float>(std::min(v, 14400.0));
    };
    const float w = size(xfrm.w * t.sx);
    const float h = size(xfrm.h * t.sy);
    // A shape has its properties as a direct child, whereas a picture wraps them in a further
    // element and needs the deeper search.
    const XmlNode* nv = n == "wps:wsp" ? child.child("wps:cNvPr") : child.find("pic:cNvPr");
    const doc::AltText alt = read_doc_pr(nv);
    doc::Float placement;
    placement.alt.title = alt.title;
    placement.alt.decorative = alt.decorative;
    placement.hidden = hidden_attr(nv);
    std::optional<IO> object;
    if (n == "wps:wsp") {
        object = read_shape(ctx, text_box_depth, child, rels, placement, w, h);
        if (auto id = positive_id(nv)) {
            // Relies on read_shape returning a shape; std::get would throw for another kind.
            std::get<IO::Shape>(object->value).extra.id = *id;
            ctx.drawingIdsSeen = true;
        }
    } else {
        object = read_picture(ctx, child, rels, alt.text, w, h, placement);
        // A picture whose media cannot be resolved is left out, and its siblings are still read.
        if (!object)
            return;
    }
    if (!alt.text.empty())
        set_object_description(*object, alt.text);
    // Unlike a size, a position may be negative, since a child can reach beyond the group's left
    // or top edge.
    const auto position = [](double v) {
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, -14400.0, 14400.0)) : 0.0f;
    };
    out.push_back(doc::GroupChild{position(xfrm.x * t.sx + t.ox), position(xfrm.y * t.sy + t.oy), std::move(*object)});
}

void read_group_children(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& group, Rels rels,
                         ChildTransform t, std::size_t level, std::vector<doc::GroupChild>& out)
{
    for (const XmlChild& c : group.children) {
        // The list is shared by all nested groups, so the limit holds for the whole outer group
        // and not for each level.
        if (out.size() >= kMaxGroupChildren)
            return;
        const XmlNode* child = c.element();
        if (!child)
            continue;
        if (child->name == "mc:AlternateContent") {
            const XmlNode* branch = choose_alternate(*child);
            // Cleared so that a branch that is missing or holds no element is skipped. Of a chosen
            // branch just the first element is read.
            child = nullptr;
            if (branch)
                for (const XmlChild& bc : branch->children)
                    if ((child = bc.element()))
                        break;
            if (!child)
                continue;
        }
        read_group_child(ctx, text_box_depth, *child, rels, t, level, out);
    }
}

std::optional<IO> read_canvas(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& wpc, Rels rels,
                              doc::Float placement, float w, float h)
{
    // The canvas takes its rotation and flips from this extension; without it the placement keeps
    // the values it came with.
    if (const XmlNode* ext_list = wpc.child("wpc:extLst"))
        for (const XmlChild& c : ext_list->children)
            if (const XmlNode* ext = c.element();
                ext && ext->name == "a:ext" && ext->attr("uri") == "urn:scribova:canvas-xfrm") {
                const XfrmRotation r = read_xfrm_rotation(ext);
                placement.rot = r.rot;
                placement.flipH = r.flipH;
                placement.flipV = r.flipV;
                break;
            }
    doc::CanvasStyle style;
    // Takes a colour from a solid fill with a direct RGB value; a theme colour or another fill
    // gives none. A null parent is accepted, so callers need not test for the element.
    const auto srgb = [](const XmlNode* fill_parent) -> std::optional<doc::Rgb> {
        const XmlNode* fill = fill_parent ? fill_parent->child("a:solidFill") : nullptr;
        const XmlNode* color = fill ? fill->child("a:srgbClr") : nullptr;
        return color ? doc::parse_color(color->attr("val").value_or("")) : std::nullopt;
    };
    style.fill = srgb(wpc.child("wpc:bg"));
    if (const XmlNode* whole = wpc.child("wpc:whole"))
        if (const XmlNode* ln = whole->child("a:ln")) {
            style.stroke = srgb(ln);
            style.strokeWidth = std::clamp(emu_or_zero(*ln, "w"), 0.0f, 100.0f);
        }
    IO::Group group;
    group.w = w;
    group.h = h;
    group.placement = std::move(placement);
    // The child space equals the canvas size, so children are neither scaled nor moved. It is held
    // to at least 1 even when the canvas has no size.
    group.ch_w = std::max(w, 1.0f);
    group.ch_h = std::max(h, 1.0f);
    group.canvas = style;
    // The identity transform starts the recursion at level 0. A canvas without children is still
    // returned, unlike an empty group.
    read_group_children(ctx, text_box_depth, wpc, rels, {}, 0, group.children);
    return IO{std::move(group)};
}

// Reads an outermost group. Its size comes from the drawing's frame, not from the group's own
// transform, which supplies the rotation, the flips and the child coordinate space.
std::optional<IO> read_group_drawing(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& wgp, Rels rels,
                                     doc::Float placement, float w, float h)
{
    const XmlNode* props = wgp.child("wpg:grpSpPr");
    const GroupXfrm xfrm = read_group_xfrm(props);
    const XfrmRotation r = read_xfrm_rotation(props);
    placement.rot = r.rot;
    placement.flipH = r.flipH;
    placement.flipV = r.flipV;
    IO::Group group;
    group.w = w;
    group.h = h;
    group.placement = std::move(placement);
    if (xfrm.childExtent && (*xfrm.childExtent)[0] > 0 && (*xfrm.childExtent)[1] > 0) {
        group.ch_w = (*xfrm.childExtent)[0];
        group.ch_h = (*xfrm.childExtent)[1];
    } else {
        group.ch_w = std::max(w, 1.0f);
        group.ch_h = std::max(h, 1.0f);
    }
    // Only the child offset is taken out: with an offset of 50 a child at 80 is stored at 30. The
    // scale is not applied to the children, because the group keeps both its size and its child
    // extent; nested groups have no entry to keep it in and are scaled at once.
    ChildTransform t;
    if (xfrm.childOffset) {
        t.ox = -(*xfrm.childOffset)[0];
        t.oy = -(*xfrm.childOffset)[1];
    }
    read_group_children(ctx, text_box_depth, wgp, rels, t, 0, group.children);
    // This also drops a group whose children were all unreadable or of unknown kinds.
    if (group.children.empty())
        return std::nullopt;
    return IO{std::move(group)};
}

// Collects the text for markup that is kept whole. Text counts when its direct parent is a Word or
// DrawingML text element, so whitespace between other elements stays out.
std::string shown_text(const XmlNode& node)
{
    std::string out;
    // The lambda receives itself as an argument because it cannot refer to itself by name.
    const auto walk = [&](auto&& self, const XmlNode& n, std::size_t depth) -> void {
        // Bounds the recursion on deeply nested input; text below the limit is left out.
        if (depth > kMaxXmlWalkDepth)
            return;
        const bool shown = n.name == w::kT || n.name == "a:t";
        for (const XmlChild& c : n.children) {
            if (const std::string* t = c.text()) {
                if (shown)
                    out += *t;
            } else {
                // A child that is not text is an element, so the pointer can be followed without a
                // test.
                self(self, *c.element(), depth + 1);
            }
        }
    };
    walk(walk, node, 0);
    return sanitize_flat_text(out);
}

// Charts and diagrams are graphic frames whose parts have readers of their own; their frame, with
// its placement and alternative text, is read here as every drawing's is.
std::optional<IO> read_graphic_frame_data(ReaderContext& ctx, const XmlNode& drawing, const XmlNode& graphic_data,
                                          Rels rels, doc::Float placement, std::string_view description)
{
    const std::string_view uri = graphic_data.attr("uri").value_or("");
    // A lambda, so that the markup is captured only when the parts could not be read. It must not
    // use the placement, which has been moved away by then.
    const auto kept = [&] {
        return IO{IO::Opaque{"docx", "<w:r>" + keep_run_markup(ctx, drawing, rels) + "</w:r>", shown_text(drawing)}};
    };
    if (uri.ends_with("/chart") || uri.ends_with("/diagram")) {
        // A chart or diagram whose parts cannot be read at all stays as it was read.
        if (auto graphic = read_chart_or_diagram_frame(ctx, drawing, rels, std::move(placement), description)) {
            // Needed here because read_drawing returns this result directly and does not reach its
            // own call.
            remove_rotation_growth(*graphic);
            return std::move(*graphic);
        }
        return kept();
    }
    return std::nullopt;
}

}  // namespace

// The file's effect extents include the room a rotated object needs beyond its unrotated frame;
// this takes that room off again. Size, rotation and effect extents must be set before. Call it
// once per object, since a second call would subtract the growth again.
void read_drawing_detail::remove_rotation_growth(IO& object)
{
    doc::Float* f = placement_of(object);
    if (!f)
        return;
    const auto [w0, h0] = object_size(object);
    const auto [grow_x, grow_y] = rotation_growth(w0, h0, f->rot);
    // In the order left, top, right, bottom, as the effect extents are stored. An extent of 12
    // with a growth of 10 leaves 2, and a result below zero becomes 0.
    const double grow[4] = {grow_x, grow_y, grow_x, grow_y};
    // Kept to the file's own precision, so that a rotation's rounding leaves no trace.
    for (std::size_t i = 0; i < 4; ++i)
        f->effect[i] =
            finite_clamp(static_cast<float>(std::round((f->effect[i] - grow[i]) * kEmu) / kEmu), 0.0f, doc::kMaxLength);
}

bool is_graphic_frame_uri(std::string_view uri)
{
    // Matching the end of the URI accepts any namespace root before it. A URI ending in "/chartex"
    // does not match and is left to read_chart_ext_alternate.
    return is_ink_uri(uri) || uri.ends_with("/chart") || uri.ends_with("/diagram");
}

bool reads_as_model_object(const IO& object)
{
    if (object.kind() == doc::InlineObjectKind::Opaque)
        return false;
    const auto* frame = std::get_if<IO::Graphic>(&object.value);
    if (!frame || !frame->graphic)
        return true;
    const doc::Graphic& g = *frame->graphic;
    const bool chart_or_diagram = g.kind == doc::GraphicKind::Chart || g.kind == doc::GraphicKind::Diagram;
    // One kind of content is enough: chart data, diagram data or drawn items such as a fallback
    // picture. Other graphics count without any.
    return !chart_or_diagram || g.chart || g.smartArt || !g.items.empty();
}

// Uses a story state of its own, so that reading the box does not disturb the state of the story
// around it. The depth is one more than the surrounding story's, which lets the nesting limit
// work.
std::uint32_t read_text_box_story(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& txbx_content,
                                  Rels rels)
{
    StoryState story;
    story.textBoxDepth = text_box_depth + 1;
    doc::BlockList blocks;
    read_blocks(ctx, story, txbx_content, rels, blocks, 0);
    // The story has to be finished before its blocks are moved into the new part.
    finish_story(story, blocks);
    return doc::add_part_or_zero(ctx.doc, doc::PartKind::TextBox, std::move(blocks));
}

std::optional<IO> read_picture(ReaderContext& ctx, const XmlNode& graphic_data, Rels rels,
                               std::string_view description, float w, float h, doc::Float placement)
{
    // Callers may pass an element that contains the picture or the properties element itself, and
    // the search below an element would not find the element itself; the same holds for the blip.
    const XfrmRotation r = read_xfrm_rotation(graphic_data.name == "pic:spPr" ? &graphic_data : graphic_data.find("pic:spPr"));
    placement.rot = r.rot;
    placement.flipH = r.flipH;
    placement.flipV = r.flipV;
    const XmlNode* blip = graphic_data.name == "a:blip" ? &graphic_data : graphic_data.find("a:blip");
    if (!blip)
        return std::nullopt;
    // A picture that is merely linked has no embedded relationship and gives nothing.
    auto embed = blip->attr("r:embed");
    if (!embed)
        return std::nullopt;
    auto media = media_name_for_relationship(ctx, rels, *embed);
    if (!media)
        return std::nullopt;
    IO::Image image;
    image.media = std::move(*media);
    image.w = w;
    image.h = h;
    image.alt = std::string(base::utf8::take_chars(description, kMaxAltChars));
    image.placement = std::move(placement);
    if (const XmlNode* src = graphic_data.find("a:srcRect")) {
        static constexpr std::string_view sides[] = {"l", "t", "r", "b"};
        // Crops are stored in thousandths of a percent, so 25000 becomes 0.25. Negative values,
        // which would enlarge the source rectangle, become 0.
        for (std::size_t i = 0; i < 4; ++i)
            if (auto v = int_attr(*src, sides[i]))
                image.crop[i] = static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 100000.0f;
    }
    return IO{std::move(image)};
}

// Reads the frame into a size and placement common to all kinds, then hands both to the reader
// that fits the graphic data. A missing frame or missing graphic data gives nothing.
std::optional<IO> read_drawing(ReaderContext& ctx, const StoryState& story, const XmlNode& drawing, Rels rels)
{
    const XmlNode* frame = drawing.child("wp:inline");
    const bool inline_frame = frame != nullptr;
    if (!frame)
        frame = drawing.child("wp:anchor");
    if (!frame)
        return std::nullopt;
    float w = 0, h = 0;
    if (const XmlNode* extent = frame->child("wp:extent")) {
        w = std::clamp(emu_or_zero(*extent, "cx"), 0.0f, 14400.0f);
        h = std::clamp(emu_or_zero(*extent, "cy"), 0.0f, 14400.0f);
    }
    const XmlNode* doc_pr = frame->child("wp:docPr");
    const doc::AltText alt = read_doc_pr(doc_pr);
    doc::Float placement = inline_frame ? doc::Float{} : read_anchor_placement(*frame);
    placement.alt.title = alt.title;
    placement.alt.decorative = alt.decorative;
    // The description is kept out of the placement here; set_object_description later puts it
    // where the object's kind stores it.
    placement.alt.text.clear();
    placement.hidden = hidden_attr(doc_pr);
    placement.name = authored_name(doc_pr);
    if (const XmlNode* effect = frame->child("wp:effectExtent")) {
        static constexpr std::string_view sides[] = {"l", "t", "r", "b"};
        // Negative extents are kept for now, because the rotation growth is subtracted before the
        // final limit at zero.
        for (std::size_t i = 0; i < 4; ++i)
            placement.effect[i] = std::clamp(emu_or_zero(*effect, sides[i]), -doc::kMaxLength, doc::kMaxLength);
    }
    const XmlNode* graphic = frame->child("a:graphic");
    const XmlNode* data = graphic ? graphic->child("a:graphicData") : nullptr;
    if (!data)
        return std::nullopt;
    // Ink must be tested first: is_graphic_frame_uri accepts it too, but read_graphic_frame_data
    // would return nothing for it.
    if (is_ink_uri(data->attr("uri").value_or("")))
        return read_ink_drawing(ctx, *frame, *data, rels, alt.text, w, h, std::move(placement));
    if (is_graphic_frame_uri(data->attr("uri").value_or("")))
        return read_graphic_frame_data(ctx, drawing, *data, rels, std::move(placement), alt.text);

    std::optional<IO> object;
    // Canvases and groups come before the search for a blip, which looks at all depths and would
    // otherwise reduce a group with a picture in it to that one picture.
    if (const XmlNode* wpc = data->child("wpc:wpc")) {
        object = read_canvas(ctx, story.textBoxDepth, *wpc, rels, placement, w, h);
    } else if (const XmlNode* wgp = data->child("wpg:wgp")) {
        object = read_group_drawing(ctx, story.textBoxDepth, *wgp, rels, placement, w, h);
    } else if (data->find("a:blip")) {
        object = read_picture(ctx, *data, rels, alt.text, w, h, placement);
    } else if (const XmlNode* wsp = data->find("wps:wsp")) {
        object = read_shape(ctx, story.textBoxDepth, *wsp, rels, placement, w, h);
        auto& shape = std::get<IO::Shape>(object->value);
        // A freeform whose drawing name states an ink tool is an ink stroke; tool and order are
        // set on a copy of the outline, which then replaces the shape's own.
        if (shape.freeform && doc_pr) {
            const std::string_view name = doc_pr->attr("name").value_or("");
            if (auto tool = ink_tool_from_name(name)) {
                doc::Freeform freeform = *shape.freeform;
                freeform.ink = tool;
                freeform.order = ink_order_from_name(name);
                shape.freeform = std::move(freeform);
                // The name carries the stroke's tool and order, which the stroke now holds.
                shape.placement.name.reset();
            }
        }
        if (auto id = positive_id(doc_pr)) {
            shape.extra.id = *id;
            // Records for the whole document that a shape brought an id of its own.
            ctx.drawingIdsSeen = true;
        }
    }
    if (!object)
        return std::nullopt;
    if (!alt.text.empty())
        set_object_description(*object, alt.text);
    // Comes last because the readers above set the rotation from which the growth is computed.
    remove_rotation_growth(*object);
    return object;
}

// Tries the VML picture first and a drawing child second.
std::optional<IO> read_object_element(ReaderContext& ctx, const StoryState& story, const XmlNode& object, Rels rels)
{
    std::optional<IO> result = read_vml(ctx, story.textBoxDepth, story.headerOrFooter, object, rels);
    if (!result)
        if (const XmlNode* drawing = object.child(w::kDrawing))
            result = read_drawing(ctx, story, *drawing, rels);
    if (!result)
        return std::nullopt;
    // The whole object element is captured on the picture, so the embedded object stays with what
    // is shown for it. Results of other kinds are returned without it.
    if (auto* image = std::get_if<IO::Image>(&result->value))
        image->ole = capture_graphic_xml(ctx, object, rels);
    return result;
}

}
