/*
 * Reads ink and extended charts into graphic objects that hold captured source XML together with,
 * where there is one, a picture to show. In alternate content the choice carries the real content
 * and the fallback the picture, so the two alternate readers draw on both branches. Ink inside a
 * drawing takes its size and placement from the caller, and a bare content part has neither. A
 * reader gives nullopt when a piece it depends on is missing, and the name helpers at the end
 * recover a pen type and an order number from plain text.
 */
#include "docx/read_drawing.h"
#include "docx/read_drawing_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/read_controls.h"
#include "docx/read_drawing_props.h"
#include "docx/read_passthrough.h"
#include "docx/read_values.h"
#include "docx/read_vml.h"

#include <algorithm>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using read_drawing_detail::is_ink_uri;
using read_drawing_detail::strict_u32;

// The chosen choice and the fallback of alternate content, alone, to be kept whole.
XmlNode synthetic_alternate(const XmlNode& choice, const XmlNode& fallback)
{
    // Only the two branches go in: other choices and the attributes of the original element are
    // not carried over.
    XmlNode alternate;
    alternate.name = "mc:AlternateContent";
    alternate.children.emplace_back(choice);
    alternate.children.emplace_back(fallback);
    return alternate;
}

// Null stands both for a branch without a drawing and for a drawing without graphic data, so the
// caller needs one test.
const XmlNode* first_drawing_data(const XmlNode& branch)
{
    const XmlNode* drawing = branch.child("w:drawing");
    return drawing ? drawing->find("a:graphicData") : nullptr;
}

}  // namespace

namespace read_drawing_detail {

// Compares the end of the URI only, so what comes before it may differ.
bool is_ink_uri(std::string_view uri) { return uri.ends_with(kInkUri); }

std::optional<IO> read_ink_drawing(ReaderContext& ctx, const XmlNode& frame, const XmlNode& data, Rels rels,
                                   std::string_view description, float w, float h, doc::Float placement)
{
    // A content part without r:id is passed over, which is what makes the dereference of the
    // attribute after the loop valid.
    const XmlNode* part = nullptr;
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
    // The whole a:graphic is captured, not just the content part, and without that capture no
    // object is made.
    auto capture = capture_graphic_xml(ctx, *graphic, rels);
    if (!capture)
        return std::nullopt;
    // Rotation and flips come from the content part's own transform and replace whatever the
    // caller's placement held.
    const XfrmRotation turn = read_xfrm_rotation(part->child("w14:xfrm"));
    placement.rot = turn.rot;
    placement.flipH = turn.flipH;
    placement.flipV = turn.flipV;
    doc::Graphic ink;
    ink.kind = doc::GraphicKind::Ink;
    ink.w = w;
    ink.h = h;
    ink.source = *capture;
    // The single item spans the frame but names no media; read_ink_alternate puts a fallback
    // picture in place of a graphic's items when it has one.
    ink.items.push_back(doc::GraphicItem{doc::GraphicItem::Image{{0, 0, w, h}, ""}});
    IO::Graphic object;
    object.w = w;
    object.h = h;
    object.alt = std::string(base::utf8::take_chars(description, kMaxAltChars));
    object.placement = std::move(placement);
    object.graphic = doc::Shared<doc::Graphic>(std::move(ink));
    IO result{std::move(object)};
    remove_rotation_growth(result);
    return result;
}

}

std::optional<IO> read_ink_alternate(ReaderContext& ctx, const StoryState& story, const XmlNode& alternate, Rels rels)
{
    const XmlNode* choice = choose_alternate(alternate);
    // Only a choice with content goes on; a fallback picked by choose_alternate ends here.
    if (!choice || choice->name != "mc:Choice" || choice->children.empty())
        return std::nullopt;
    const XmlNode* drawing = choice->child("w:drawing");
    const XmlNode* data = drawing ? drawing->find("a:graphicData") : nullptr;
    if (!data || !is_ink_uri(data->attr("uri").value_or("")))
        return std::nullopt;
    const XmlNode* fallback = alternate.child("mc:Fallback");
    // The fallback is read up front because it has two uses: it is the whole result if the drawing
    // cannot be read, and otherwise the source of the picture.
    std::optional<IO> shown;
    if (fallback)
        if (const XmlNode* pict = fallback->child("w:pict"))
            shown = read_vml(ctx, story.textBoxDepth, story.headerOrFooter, *pict, rels);
    std::optional<IO> object = read_drawing(ctx, story, *drawing, rels);
    if (!object)
        return shown;
    auto* graphic = std::get_if<IO::Graphic>(&object->value);
    if (!graphic || !graphic->graphic)
        return object;
    // Changes are made to a copy that then replaces the shared graphic, so another holder of the
    // old one does not see them.
    doc::Graphic ink = *graphic->graphic;
    // The picture is stretched over the ink's frame; the fallback's own size is not used.
    if (shown)
        if (const auto* image = std::get_if<IO::Image>(&shown->value))
            ink.items = {doc::GraphicItem{doc::GraphicItem::Image{{0, 0, ink.w, ink.h}, image->media}}};
    // With a fallback present the source becomes both branches. If that capture fails, the source
    // set by read_drawing stays.
    if (fallback)
        if (auto capture = capture_graphic_xml(ctx, synthetic_alternate(*choice, *fallback), rels))
            ink.source = *capture;
    graphic->graphic = doc::Shared<doc::Graphic>(std::move(ink));
    return object;
}

std::optional<IO> read_chart_ext_alternate(ReaderContext& ctx, const StoryState& story, const XmlNode& alternate,
                                           Rels rels)
{
    // The choices are searched here, without choose_alternate: the first non-empty one whose
    // graphic data has the extended chart URI is taken.
    const XmlNode* taken = nullptr;
    for (const XmlChild& c : alternate.children) {
        const XmlNode* choice = c.element();
        if (!choice || choice->name != "mc:Choice" || choice->children.empty())
            continue;
        if (const XmlNode* data = first_drawing_data(*choice); data && data->attr("uri").value_or("").ends_with("/office/drawing/2014/chartex")) {
            taken = choice;
            break;
        }
    }
    if (!taken)
        return std::nullopt;
    // Requires must name at least one entry, and a "?" entry rejects the content. Runs of blanks
    // yield empty pieces that do not count: "a  b" gives "a", "" and "b".
    bool any = false;
    const std::string_view requires_ = taken->attr("Requires").value_or("");
    for (std::size_t at = 0; at < requires_.size();) {
        const std::size_t end = std::min(requires_.find_first_of(" \t\r\n", at), requires_.size());
        const std::string_view piece = requires_.substr(at, end - at);
        if (piece == "?")
            return std::nullopt;
        any = any || !piece.empty();
        at = end + 1;
    }
    const XmlNode* fallback = alternate.child("mc:Fallback");
    if (!any || !fallback)
        return std::nullopt;
    auto capture = capture_graphic_xml(ctx, synthetic_alternate(*taken, *fallback), rels);
    if (!capture)
        return std::nullopt;
    // The fallback must read as a plain image, since the chart takes its size, alt text, placement
    // and media from it.
    const XmlNode* drawing = fallback->child("w:drawing");
    std::optional<IO> shown = drawing ? read_drawing(ctx, story, *drawing, rels) : std::nullopt;
    const auto* image = shown ? std::get_if<IO::Image>(&shown->value) : nullptr;
    if (!image)
        return std::nullopt;
    doc::Graphic chart;
    chart.kind = doc::GraphicKind::Chart;
    chart.w = image->w;
    chart.h = image->h;
    chart.source = *capture;
    chart.items.emplace_back(doc::GraphicItem::Image{{0, 0, image->w, image->h}, image->media});
    IO::Graphic object;
    object.w = image->w;
    object.h = image->h;
    object.alt = image->alt;
    object.placement = image->placement;
    object.graphic = doc::Shared<doc::Graphic>(std::move(chart));
    return IO{std::move(object)};
}

std::optional<IO> read_content_part(ReaderContext& ctx, const XmlNode& content_part, Rels rels)
{
    const auto id = content_part.attr("r:id");
    if (!id || !names_ink_part(ctx, rels, *id))
        return std::nullopt;
    auto capture = capture_graphic_xml(ctx, content_part, rels);
    if (!capture)
        return std::nullopt;
    // There is no surrounding frame to measure, so size, items and placement keep their defaults.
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
        if (child->name == "w:contentPart")
            return true;
        // Graphic data is searched for from each child, while w:contentPart counts only as a
        // direct child of the branch.
        if (const XmlNode* data = child->find("a:graphicData"); data && is_ink_uri(data->attr("uri").value_or("")))
            return true;
    }
    return false;
}

std::optional<doc::InkTool> ink_tool_from_name(std::string_view name)
{
    if (!name.starts_with("Ink "))
        return std::nullopt;
    name.remove_prefix(4);
    // The word must end the name or be followed by a space. In "Ink Pencil 2" the test for "Pen"
    // meets "c" and fails, so the name goes on to match "Pencil".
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
    // The last "#" counts, so "Ink #1 #12" gives 12; anything but a number after it gives nullopt.
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    return strict_u32(name.substr(hash + 1));
}

}
