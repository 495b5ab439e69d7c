/*
 * Reads alternate content whose preferred choice is ink or a newer chart and whose fallback is a
 * picture. Both readers produce a graphic that shows the fallback picture and carries the choice
 * and the fallback as captured source markup. The ink reader makes do without a fallback, whereas
 * the chart reader gives up unless the choice, the fallback picture and the capture are all there.
 */
#include "docx/drawing/read_drawing.h"
#include "docx/drawing/read_drawing_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_controls.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_values.h"
#include "docx/drawing/read_vml.h"

#include <algorithm>


namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using read_drawing_detail::is_ink_uri;

// The chosen choice and the fallback of alternate content, alone, to be kept whole.
XmlNode synthetic_alternate(const XmlNode& choice, const XmlNode& fallback)
{
    // Other choices are left out, and the choice stays ahead of the fallback, the order alternate
    // content requires.
    XmlNode alternate;
    alternate.name = "mc:AlternateContent";
    alternate.children.emplace_back(choice);
    alternate.children.emplace_back(fallback);
    return alternate;
}

const XmlNode* first_drawing_data(const XmlNode& branch)
{
    // The drawing must be a direct child of the branch, while its graphic data may lie at any
    // depth.
    const XmlNode* drawing = branch.child(w::kDrawing);
    return drawing ? drawing->find("a:graphicData") : nullptr;
}

}  // namespace

std::optional<IO> read_ink_alternate(ReaderContext& ctx, const StoryState& story, const XmlNode& alternate, Rels rels)
{
    const XmlNode* choice = choose_alternate(alternate);
    // choose_alternate can also settle on the fallback, which is not ink to be read here.
    if (!choice || choice->name != "mc:Choice" || choice->children.empty())
        return std::nullopt;
    const XmlNode* drawing = choice->child(w::kDrawing);
    const XmlNode* data = drawing ? drawing->find("a:graphicData") : nullptr;
    if (!data || !is_ink_uri(data->attr("uri").value_or("")))
        return std::nullopt;
    const XmlNode* fallback = alternate.child("mc:Fallback");
    std::optional<IO> shown;
    if (fallback)
        if (const XmlNode* pict = fallback->child(w::kPict))
            shown = read_vml(ctx, story.textBoxDepth, story.headerOrFooter, *pict, rels);
    std::optional<IO> object = read_drawing(ctx, story, *drawing, rels);
    // Without a readable ink drawing the fallback picture stands in, if there was one.
    if (!object)
        return shown;
    auto* graphic = std::get_if<IO::Graphic>(&object->value);
    if (!graphic || !graphic->graphic)
        return object;
    // The graphic is shared, so the changes go to a copy that is wrapped anew below.
    doc::Graphic ink = *graphic->graphic;
    if (shown)
        if (const auto* image = std::get_if<IO::Image>(&shown->value))
            ink.items = {doc::GraphicItem{doc::GraphicItem::Image{{0, 0, ink.w, ink.h}, image->media}}};
    if (fallback)
        if (auto capture = capture_graphic_xml(ctx, synthetic_alternate(*choice, *fallback), rels))
            ink.source = *capture;
    graphic->graphic = doc::Shared<doc::Graphic>(std::move(ink));
    return object;
}

std::optional<IO> read_chart_ext_alternate(ReaderContext& ctx, const StoryState& story, const XmlNode& alternate,
                                           Rels rels)
{
    // Searches the choices directly instead of asking choose_alternate, and takes the first that
    // holds such a chart.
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
    bool any = false;
    const std::string_view requires_ = taken->attr("Requires").value_or("");
    for (std::size_t at = 0; at < requires_.size();) {
        // The minimum turns "not found" into the end of the string. "a b" gives the pieces "a" and
        // "b"; doubled blanks give empty pieces, which do not count as a requirement.
        const std::size_t end = std::min(requires_.find_first_of(" \t\r\n", at), requires_.size());
        const std::string_view piece = requires_.substr(at, end - at);
        if (piece == "?")
            return std::nullopt;
        any = any || !piece.empty();
        at = end + 1;
    }
    const XmlNode* fallback = alternate.child("mc:Fallback");
    // A choice that names no requirement, or content without a fallback, is refused.
    if (!any || !fallback)
        return std::nullopt;
    auto capture = capture_graphic_xml(ctx, synthetic_alternate(*taken, *fallback), rels);
    if (!capture)
        return std::nullopt;
    const XmlNode* drawing = fallback->child(w::kDrawing);
    std::optional<IO> shown = drawing ? read_drawing(ctx, story, *drawing, rels) : std::nullopt;
    // Points into the result above, which must therefore outlive the uses below.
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
    // Size, description and placement all come from the fallback picture, not from the chart's own
    // frame.
    object.alt = image->alt;
    object.placement = image->placement;
    object.graphic = doc::Shared<doc::Graphic>(std::move(chart));
    return IO{std::move(object)};
}

}
