#include "docx/drawing/write_embedded.h"

#include "doc/props/bounds.h"
#include "docx/package/package.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/read/read_passthrough.h"
#include "docx/drawing/smart_art_parts.h"
#include "docx/warnings.h"
#include "docx/drawing/write_drawing.h"
#include "docx/write/write_passthrough.h"
#include "docx/drawing/write_vml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::docx {

namespace {

constexpr std::string_view kMain = "word/document.xml";
// More ids than any object carries; past it the markup is left out rather than half related.
constexpr std::size_t kMaxObjectIds = 4096;

void remove_attrs(XmlNode& node, std::initializer_list<std::string_view> names)
{
    erase_if(node.attrs, [&](const XmlAttr& a) {
        return std::find(names.begin(), names.end(), a.first) != names.end();
    });
}

void set_size_attrs(XmlNode& node, float w, float h)
{
    set_attr(node, "cx", "0");
    set_attr(node, "cy", "0");
    set_extent_emu(node, w, h);
}

// The extents a rotated box needs beyond its own size, on top of the effects stored with it.
void write_effect_extent(XmlNode& node, const EmbedFrame& frame)
{
    remove_attrs(node, {"l", "t", "r", "b"});
    const auto [grow_x, grow_y] = rotation_growth(frame.w, frame.h, frame.placement.rot);
    const auto stored = [&](std::size_t i) {
        const float v = frame.placement.effect[i];
        return std::isfinite(v) ? std::clamp(v, 0.0f, doc::kMaxLength) : 0.0f;
    };
    node.attrs.emplace_back("l", emu_text(static_cast<float>(grow_x + stored(0))));
    node.attrs.emplace_back("t", emu_text(static_cast<float>(grow_y + stored(1))));
    node.attrs.emplace_back("r", emu_text(static_cast<float>(grow_x + stored(2))));
    node.attrs.emplace_back("b", emu_text(static_cast<float>(grow_y + stored(3))));
}

// The value of the first "relId" attribute of XML kept as text.
std::optional<std::string_view> first_rel_id(std::string_view xml)
{
    constexpr std::string_view key = "relId=\"";
    const std::size_t found = xml.find(key);
    if (found == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = found + key.size();
    const std::size_t end = xml.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return xml.substr(start, end - start);
}

bool is_turned(float rot)
{
    if (!std::isfinite(rot))
        return false;
    double r = std::fmod(static_cast<double>(rot), 360.0);
    if (r < 0)
        r += 360;
    return r > 0 && r < 360;
}

void fit_node(WriterContext& ctx, XmlNode& node, const EmbedFrame& frame, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    const doc::Float& f = frame.placement;
    if (node.name == "a:xfrm") {
        remove_attrs(node, {"rot", "flipH", "flipV"});
        for (auto& attr : xfrm_attributes(f.rot, f.flipH, f.flipV))
            node.attrs.emplace_back(attr);
        for (XmlChild& c : node.children)
            if (XmlNode* child = c.element(); child && child->name == "a:ext")
                set_size_attrs(*child, frame.w, frame.h);
        return;
    }
    if (node.name == "v:shape") {
        const std::string style(node.attr("style").value_or(""));
        set_attr(node, "style", rewrite_vml_style(style, {f.x, f.y, f.rot, f.flipH, f.flipV}, frame.w, frame.h));
        set_attr(node, "alt", frame.alt);
    } else if (node.name == "wp:docPr") {
        // The number is spent even without an id to take it, so every drawing of the save keeps
        // the id it would get anyway.
        const std::string id = next_drawing_id(ctx);
        for (auto& [key, value] : node.attrs)
            if (key == "id")
                value = id;
        set_attr(node, "descr", frame.alt);
        if (f.name)
            set_attr(node, "name", f.name.str());
        remove_attrs(node, {"hidden"});
        if (f.hidden)
            set_attr(node, "hidden", "1");
    } else if (node.name == "wp:inline" || node.name == "wp:anchor") {
        const auto named = [&](std::string_view name) {
            return std::find_if(node.children.begin(), node.children.end(), [&](const XmlChild& c) {
                const XmlNode* e = c.element();
                return e && e->name == name;
            });
        };
        const auto extent = named("wp:extent");
        if (named("wp:effectExtent") == node.children.end() && extent != node.children.end() && is_turned(f.rot)) {
            XmlNode effect;
            effect.name = "wp:effectExtent";
            node.children.insert(std::next(extent), XmlChild(std::move(effect)));
        }
    } else if (node.name == "wp:extent") {
        set_size_attrs(node, frame.w, frame.h);
    } else if (node.name == "wp:effectExtent") {
        write_effect_extent(node, frame);
    }
    for (XmlChild& c : node.children)
        if (XmlNode* child = c.element())
            fit_node(ctx, *child, frame, depth + 1);
}

double scale_factor(float now, float stored)
{
    if (!std::isfinite(now) || !std::isnormal(stored) || stored <= 0)
        return 1;
    return std::max(now, 0.0f) / static_cast<double>(stored);
}

void scale_attr(std::string& value, double factor, double lo)
{
    if (factor == 1)
        return;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size())
        return;
    const double scaled = std::clamp(static_cast<double>(v) * factor, lo, 182880000.0);
    value = std::to_string(static_cast<std::int64_t>(std::round(scaled)));
}

void rescale_node(XmlNode& node, const doc::Float& f, double fx, double fy, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    if (node.name == "w14:xfrm") {
        remove_attrs(node, {"rot", "flipH", "flipV"});
        for (auto& attr : xfrm_attributes(f.rot, f.flipH, f.flipV))
            node.attrs.emplace_back(attr);
        for (XmlChild& c : node.children) {
            XmlNode* child = c.element();
            if (!child || (child->name != "a:off" && child->name != "a:ext"))
                continue;
            const double lo = child->name == "a:off" ? -182880000.0 : 0.0;
            for (auto& [key, value] : child->attrs) {
                if (key == "x" || key == "cx")
                    scale_attr(value, fx, lo);
                else if (key == "y" || key == "cy")
                    scale_attr(value, fy, lo);
            }
        }
    }
    for (XmlChild& c : node.children)
        if (XmlNode* child = c.element())
            rescale_node(*child, f, fx, fy, depth + 1);
}

}  // namespace

void rescale_ink_xfrm(XmlNode& node, const doc::Float& placement, float stored_w, float stored_h, float w, float h)
{
    rescale_node(node, placement, scale_factor(w, stored_w), scale_factor(h, stored_h), 0);
}

void fit_embedded_frame(WriterContext& ctx, XmlNode& node, const EmbedFrame& frame) { fit_node(ctx, node, frame, 0); }

std::optional<XmlNode> embed_object_markup(WriterContext& ctx, const doc::Embedded& kept, RelationshipRegistry& rels,
                                           const std::optional<EmbedFrame>& frame, std::string_view shown_media)
{
    KeptPartCopier& copier = kept_part_copier(ctx);
    if (copier.markupBudget < kept.xml.size()) {
        warn(kEmbedWriteLogTarget, "docx: too much embedded-object markup; the rest is left out");
        return std::nullopt;
    }
    copier.markupBudget -= kept.xml.size();
    auto node = parse_xml(kept.xml);
    if (!node)
        return std::nullopt;
    const auto ids = collect_relationship_ids(*node, kMaxObjectIds);
    if (!ids)
        return std::nullopt;
    const auto ref_of = [&](std::string_view id) -> const doc::EmbeddedRef* {
        for (const doc::EmbeddedRef& ref : kept.refs)
            if (ref.id == id)
                return &ref;
        return nullptr;
    };
    // The picture is written from the model's media, under a name of its own; a copy of the kept
    // part beside it would make every save add one more.
    const auto shows_media = [&](const doc::EmbeddedRef& ref) {
        return !ref.external && !shown_media.empty() && rel_type_matches(ref.kind, kRelImage);
    };
    for (const std::string& id : *ids) {
        const doc::EmbeddedRef* ref = ref_of(id);
        if (!ref || (!ref->external && !shows_media(*ref) && !copier.is_kept_part(ref->target))) {
            warn(kEmbedWriteLogTarget, "docx: an embedded object's parts are missing; it is left out");
            return std::nullopt;
        }
    }

    // An object whose parts an earlier one already took gets copies of its own while the budget
    // for duplicates lasts: two objects sharing one part would change together when either is
    // edited in another program.
    std::vector<std::string> targets;
    for (const doc::EmbeddedRef& ref : kept.refs)
        if (!ref.external && !shows_media(ref) && std::find(targets.begin(), targets.end(), ref.target) == targets.end())
            targets.push_back(ref.target);
    KeptVisitedMap fresh;
    KeptVisitedMap* copies = &copier.shared_copies();
    const bool shared_before = std::any_of(targets.begin(), targets.end(),
                                           [&](const std::string& t) { return copies->contains(t); });
    if (shared_before) {
        const std::uint64_t size = copier.kept_parts_size(targets);
        if (size <= copier.duplicationBudget) {
            copier.duplicationBudget -= size;
            copies = &fresh;
        }
    }

    RelIdMap renamed;
    std::vector<std::size_t> produced;
    std::string data_copy;      // the copy of a diagram's data part
    std::string drawing_id;     // the relationship made for the diagram's drawing part
    for (const doc::EmbeddedRef& ref : kept.refs) {
        std::string new_id;
        if (ref.external) {
            new_id = add_relationship(rels, ref.kind, ref.target, true);
        } else if (shows_media(ref)) {
            new_id = add_relationship(rels, ref.kind, relative_target(kMain, shown_media));
        } else if (const auto copy = copier.copy_kept_part(ref.target, *copies, produced)) {
            new_id = add_relationship(rels, ref.kind, relative_target(kMain, *copy));
            if (rel_type_matches(ref.kind, kRelDiagramData))
                data_copy = *copy;
            else if (rel_type_matches(ref.kind, kRelDiagramDrawing))
                drawing_id = new_id;
        } else {
            continue;
        }
        renamed.insert_or_assign(ref.id, std::move(new_id));
    }
    for (const std::string& id : *ids)
        if (!renamed.contains(id)) {
            warn(kEmbedWriteLogTarget, "docx: an embedded object lost a part; it is left out");
            return std::nullopt;
        }
    // A diagram's data part names its drawing part by a relationship of the part that shows the
    // diagram, under the id it was read with (the kept markup's own ids are not the package's): the
    // copy made now names the relationship made now. A copy an earlier object made names that
    // object's relationship to the same drawing part and stays as it is.
    for (std::size_t position : produced) {
        KeptOutputPart& part = copier.output_part(position);
        if (data_copy.empty() || drawing_id.empty() || part.name != data_copy)
            continue;
        const std::string text(part.bytes.begin(), part.bytes.end());
        const auto old_id = first_rel_id(text);
        if (!old_id)
            continue;
        const std::string rewritten = remap_rel_id_text(text, RelIdMap{{std::string(*old_id), drawing_id}});
        part.bytes.assign(rewritten.begin(), rewritten.end());
    }
    remap_rel_ids(*node, renamed, 0);
    if (frame)
        fit_embedded_frame(ctx, *node, *frame);
    return std::move(*node);
}

}
