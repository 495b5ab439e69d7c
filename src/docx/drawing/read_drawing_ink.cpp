/*
 * Turns ink markup into inline graphics of kind Ink and recognises ink by URI, element or name.
 * Both readers take the same path: the relationship id must pass names_ink_part, then the XML is
 * captured, and either step failing gives nullopt instead of a partial object. A drawing with a
 * frame also gets a size, alt text and placement, which a bare content part lacks.
 */
#include "docx/drawing/read_drawing.h"
#include "docx/drawing/read_drawing_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_values.h"

#include <algorithm>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using read_drawing_detail::is_ink_uri;
using read_drawing_detail::strict_u32;

}

namespace read_drawing_detail {

bool is_ink_uri(std::string_view uri) { return uri.ends_with(kInkUri); }

std::optional<IO> read_ink_drawing(ReaderContext& ctx, const XmlNode& frame, const XmlNode& data, Rels rels,
                                   std::string_view description, float w, float h, doc::Float placement)
{
    const XmlNode* part = nullptr;
    // A content part without r:id is passed over, so a later one that has it can still be chosen.
    for (const XmlChild& c : data.children)
        if (const XmlNode* child = c.element(); child && child->name == "w14:contentPart" && child->attr("r:id")) {
            part = child;
            break;
        }
    if (!part || !names_ink_part(ctx, rels, *part->attr("r:id")))
        return std::nullopt;
    const XmlNode* graphic = frame.child("a:graphic");
    if (!graphic)
        return std::nullopt;
    // The whole a:graphic is captured, not just the content part found above, so its wrapper
    // survives too.
    auto capture = capture_graphic_xml(ctx, *graphic, rels);
    if (!capture)
        return std::nullopt;
    // The turn comes from the content part's own transform; a missing w14:xfrm reads as no
    // rotation and no flips.
    const XfrmRotation turn = read_xfrm_rotation(part->child("w14:xfrm"));
    placement.rot = turn.rot;
    placement.flipH = turn.flipH;
    placement.flipV = turn.flipV;
    doc::Graphic ink;
    ink.kind = doc::GraphicKind::Ink;
    ink.w = w;
    ink.h = h;
    ink.source = *capture;
    ink.items.push_back(doc::GraphicItem{doc::GraphicItem::Image{{0, 0, w, h}, ""}});
    IO::Graphic object;
    object.w = w;
    object.h = h;
    object.alt = std::string(base::utf8::take_chars(description, kMaxAltChars));
    object.placement = std::move(placement);
    object.graphic = doc::Shared<doc::Graphic>(std::move(ink));
    IO result{std::move(object)};
    // Has to follow the placement's rotation and the box size, since the growth is worked out from
    // them.
    remove_rotation_growth(result);
    return result;
}

}

std::optional<IO> read_content_part(ReaderContext& ctx, const XmlNode& content_part, Rels rels)
{
    const auto id = content_part.attr("r:id");
    if (!id || !names_ink_part(ctx, rels, *id))
        return std::nullopt;
    auto capture = capture_graphic_xml(ctx, content_part, rels);
    if (!capture)
        return std::nullopt;
    doc::Graphic ink;
    ink.kind = doc::GraphicKind::Ink;
    ink.source = *capture;
    IO::Graphic object;
    object.graphic = doc::Shared<doc::Graphic>(std::move(ink));
    return IO{std::move(object)};
}

bool holds_ink(const XmlNode& branch)
{
    for (const XmlChild& c : branch.children) {
        const XmlNode* child = c.element();
        if (!child)
            continue;
        if (child->name == w::kContentPart)
            return true;
        if (const XmlNode* data = child->find("a:graphicData"); data && is_ink_uri(data->attr("uri").value_or("")))
            return true;
    }
    return false;
}

std::optional<doc::InkTool> ink_tool_from_name(std::string_view name)
{
    if (!name.starts_with("Ink "))
        return std::nullopt;
    // Drops "Ink ", so the rest must start with the tool word.
    name.remove_prefix(4);
    // The word must end at a space or the end of the name: "Pencil" starts with "Pen" but goes on
    // with "c", so it is not taken for a pen.
    const auto word = [&](std::string_view w) { return name.starts_with(w) && (name.size() == w.size() || name[w.size()] == ' '); };
    if (word("Pen"))
        return doc::InkTool::Pen;
    if (word("Pencil"))
        return doc::InkTool::Pencil;
    if (word("Highlighter"))
        return doc::InkTool::Highlighter;
    return std::nullopt;
}

std::optional<std::uint32_t> ink_order_from_name(std::string_view name)
{
    // The last '#' counts: "Ink Pen #2 #15" gives 15, while "#15a" gives nullopt.
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    return strict_u32(name.substr(hash + 1));
}

}
