/*
 * Puts charts, diagrams and kept ink into the document as runs around a w:drawing. Ink, and charts
 * kept as alternate content, have their stored markup reframed; the others first become an
 * a:graphic string, generated from a spec or copied from kept markup, which is then set between
 * the two halves of a frame. Generated parts are queued in the writer context and tied to the
 * markup by relationship ids, so part, relationship and markup must be made together. Drawing ids
 * and stacking order come from counters in the same context.
 */
#include "docx/drawing/write_chart_diagram.h"

#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/drawing/chart_spec.h"
#include "docx/package/package.h"
#include "docx/read/read_passthrough.h"
#include "docx/drawing/smart_art_drawing.h"
#include "docx/drawing/smart_art_parts.h"
#include "docx/drawing/write_drawing.h"
#include "docx/drawing/write_embedded.h"
#include "docx/write/write_inline.h"
#include "docx/write/write_passthrough.h"
#include "docx/write/write_props.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::docx {

namespace {

// The relative targets of new chart and diagram relationships are counted from this part.
constexpr std::string_view kMain = "word/document.xml";

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The part is only queued here. The name is moved into the queue, so a caller that still needs it
// for the relationship passes a copy.
void queue_part(WriterContext& ctx, std::string name, const std::string& xml, std::string_view content_type)
{
    ctx.pending.push_back({std::move(name), bytes_of(xml), std::string(content_type), {}});
}

// The kept "a:graphic" with its parts copied and its relationships made again in `rels`.
std::optional<std::string> relate_kept_graphic(WriterContext& ctx, const doc::Embedded& kept,
                                               RelationshipRegistry& rels)
{
    // No frame is handed over, as the caller sets the returned markup into a frame of its own.
    auto node = embed_object_markup(ctx, kept, rels, std::nullopt);
    if (!node)
        return std::nullopt;
    return node->to_xml();
}

// A "w:drawing" in the object's frame today, inline or anchored as the object is placed; the
// "a:graphic" goes between the two halves.
void open_graphic_frame_drawing(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                                std::string_view id, std::string_view name)
{
    // Leaves the frame element and w:drawing open. The call that closes them must get the same
    // object, since its wrap kind decides which end tag is written.
    out += "<w:drawing>";
    write_drawing_frame(ctx, out, object.placement, id, name, object.alt, object.w, object.h);
    out += "<wp:cNvGraphicFramePr/>";
}

void close_graphic_frame_drawing(std::string& out, const doc::InlineObject::Graphic& object)
{
    out += object.placement.wrap == doc::WrapKind::Inline ? "</wp:inline>" : "</wp:anchor>";
    out += "</w:drawing>";
}

// One "w:drawing" around a kept "a:graphic".
void write_graphic_frame_drawing(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                                 std::string_view id, std::string_view name, const XmlNode& graphic)
{
    open_graphic_frame_drawing(ctx, out, object, id, name);
    write_xml_tree(graphic, out);
    close_graphic_frame_drawing(out, object);
}

// Kept ink, or a kept graphic offered as a choice beside a fallback: the drawing of the choice with
// the fallback after it. Empty when the markup has no graphic to show.
std::string kept_graphic_drawings(WriterContext& ctx, const doc::InlineObject::Graphic& object, const XmlNode& root,
                                  bool ink)
{
    // The id is taken before the markup is examined, so a number is used up even when an empty
    // string is returned.
    const std::string id = next_drawing_id(ctx);
    const std::string name = std::string(ink ? "Ink " : "Chart ") + id;
    std::string out;
    // Without alternate content the root is itself taken as the graphic and framed directly.
    if (root.name != "mc:AlternateContent") {
        write_graphic_frame_drawing(ctx, out, object, id, name, root);
        return out;
    }
    const XmlNode* choice = root.child("mc:Choice");
    const XmlNode* chosen = choice ? choice->find("a:graphic") : nullptr;
    // The empty string makes the caller leave out the whole run.
    if (!chosen)
        return {};
    const XmlNode* fallback = root.child("mc:Fallback");
    // With nothing to fall back to, the choice is written as a plain drawing without the alternate
    // content around it.
    if (!fallback) {
        write_graphic_frame_drawing(ctx, out, object, id, name, *chosen);
        return out;
    }
    // A chart repeats the namespace prefix its kept choice asked for; ink always asks for wpi.
    const std::string requires_ = ink ? std::string("wpi") : std::string(choice->attr("Requires").value_or(""));
    out += "<mc:AlternateContent>";
    xml_start_tag(out, "mc:Choice", {{"Requires", requires_}});
    // Both drawings stand for one object: they share its id and its place in the stacking order.
    const std::uint32_t order = ctx.anchorOrder;
    write_graphic_frame_drawing(ctx, out, object, id, name, *chosen);
    out += "</mc:Choice>";
    // Ink's fallback goes back unchanged, as does a chart's fallback that holds no graphic. A
    // graphic in a chart's fallback gets a new frame, so that it follows the object's present size
    // and place too.
    const XmlNode* shown = ink ? nullptr : fallback->find("a:graphic");
    if (shown) {
        // An anchored frame raises the counter before using it. Setting it back gives both
        // drawings the same height: from 6, each is written with 7 and the counter ends at 7, not
        // 8.
        ctx.anchorOrder = order;
        out += "<mc:Fallback>";
        write_graphic_frame_drawing(ctx, out, object, id, name, *shown);
        out += "</mc:Fallback>";
    } else {
        write_xml_tree(*fallback, out);
    }
    out += "</mc:AlternateContent>";
    return out;
}

void write_kept_graphic_run(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                            const doc::CharProps& props, RelationshipRegistry& rels)
{
    // Neither the graphic nor its source is tested here; the caller must have checked both.
    const doc::Graphic& graphic = *object.graphic;
    const bool ink = graphic.kind == doc::GraphicKind::Ink;
    // Ink hands its placement, size and alt text along with the markup. A chart hands over none,
    // because kept_graphic_drawings frames it afterwards.
    const std::optional<EmbedFrame> frame =
        ink ? std::optional<EmbedFrame>(EmbedFrame{object.placement, object.w, object.h, object.alt}) : std::nullopt;
    auto node = embed_object_markup(ctx, *graphic.source, rels, frame);
    if (!node)
        return;
    std::string body;
    // A content part is written as it stands, with no w:drawing put around it here.
    if (ink && node->name == w::kContentPart) {
        write_xml_tree(*node, body);
    } else {
        // Ink is fitted from its stored size to the object's size on the node itself, so this has
        // to happen before the node is turned into text.
        if (ink)
            rescale_ink_xfrm(*node, object.placement, graphic.w, graphic.h, object.w, object.h);
        body = kept_graphic_drawings(ctx, object, *node, ink);
    }
    // Stops before the run is opened, so no empty run is left behind.
    if (body.empty())
        return;
    write_run_around(ctx, out, props, body);
}

}  // namespace

std::string write_chart_part(WriterContext& ctx, const doc::ChartSpec& spec, RelationshipRegistry& rels)
{
    // The name is reserved first because the queued part and the relationship must both use it.
    const std::string name = kept_part_copier(ctx).reserve_numbered_name("word/charts/chart", ".xml");
    queue_part(ctx, name, write_chart_xml(spec), kChartContentType);
    const std::string id = add_relationship(rels, kRelChart, relative_target(kMain, name));
    std::string out = "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    xml_start_tag(out, "a:graphicData", {{"uri", kChartGraphicUri}});
    // The chart is reached only through this relationship id; the markup holds none of its data.
    xml_empty_tag(out, "c:chart",
                  {{"xmlns:c", kChartGraphicUri},
                   {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                   {"r:id", id}});
    out += "</a:graphicData></a:graphic>";
    return out;
}

std::string write_diagram_parts(WriterContext& ctx, const doc::SmartArtSpec& spec, RelationshipRegistry& rels, float w,
                                float h)
{
    static constexpr std::array<std::string_view, 5> kPrefixes = {"word/diagrams/data", "word/diagrams/layout",
                                                                  "word/diagrams/quickStyle", "word/diagrams/colors",
                                                                  "word/diagrams/drawing"};
    // The five names come back in the order of kPrefixes, and the indexes 0 to 4 below rely on it.
    // Any other count returns before a part is queued or a relationship added, so a diagram is not
    // left half written.
    const std::vector<std::string> names = kept_part_copier(ctx).reserve_numbered_names(kPrefixes, ".xml");
    if (names.size() != kPrefixes.size())
        return {};
    // This relationship comes before the others because the data model stores its id.
    const std::string drawing_id = add_relationship(rels, kRelDiagramDrawing, relative_target(kMain, names[4]));
    queue_part(ctx, names[0], write_smart_art_data_model(spec, drawing_id),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml");
    queue_part(ctx, names[1], write_layout_def(spec.layout),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml");
    queue_part(ctx, names[2], write_style_def(),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml");
    queue_part(ctx, names[3], write_colors_def(spec.colors),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml");
    // Of the five parts, this is the one that depends on the frame's size.
    queue_part(ctx, names[4], write_smart_art_drawing(spec, w, h), "application/vnd.ms-office.drawingml.diagramDrawing+xml");
    const std::string dm = add_relationship(rels, kRelDiagramData, relative_target(kMain, names[0]));
    const std::string lo = add_relationship(rels, kRelDiagramLayout, relative_target(kMain, names[1]));
    const std::string qs = add_relationship(rels, kRelDiagramQuickStyle, relative_target(kMain, names[2]));
    const std::string cs = add_relationship(rels, kRelDiagramColors, relative_target(kMain, names[3]));
    std::string out = "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    xml_start_tag(out, "a:graphicData", {{"uri", kDiagramGraphicUri}});
    // Names four of the five parts; the drawing part is reached through the id kept in the data
    // model.
    xml_empty_tag(out, "dgm:relIds",
                  {{"xmlns:dgm", kDiagramGraphicUri},
                   {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                   {"r:dm", dm},
                   {"r:lo", lo},
                   {"r:qs", qs},
                   {"r:cs", cs}});
    out += "</a:graphicData></a:graphic>";
    return out;
}

void write_chart_or_diagram_frame(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                                  const doc::CharProps& props, RelationshipRegistry& rels)
{
    if (!object.graphic)
        return;
    const doc::Graphic& graphic = *object.graphic;
    // Ink ends here whether or not it has a source. Further down it would be framed again and
    // named as a diagram.
    if (graphic.kind == doc::GraphicKind::Ink) {
        if (graphic.source)
            write_kept_graphic_run(ctx, out, object, props, rels);
        return;
    }
    // A chart of a kind the model does not edit, kept beside the picture older programs show.
    if (graphic.kind == doc::GraphicKind::Chart && !graphic.chart && graphic.source &&
        graphic.source->xml.starts_with("<mc:AlternateContent")) {
        write_kept_graphic_run(ctx, out, object, props, rels);
        return;
    }
    std::string markup;
    // A spec wins over kept markup when a graphic has both, so edits to the spec are what gets
    // saved. Kept markup serves a chart or diagram that has no spec.
    if (graphic.kind == doc::GraphicKind::Chart && graphic.chart) {
        markup = write_chart_part(ctx, *graphic.chart, rels);
    } else if (graphic.kind == doc::GraphicKind::Diagram && graphic.smartArt) {
        markup = write_diagram_parts(ctx, *graphic.smartArt, rels, object.w, object.h);
    } else if (graphic.source) {
        if (auto kept = relate_kept_graphic(ctx, *graphic.source, rels))
            markup = std::move(*kept);
    }
    // Tested before an id is taken, so a graphic that can't be written uses none.
    if (markup.empty())
        return;
    // One id sequence for every drawing of the document: a repeated wp:docPr id makes the file
    // unreadable to some programs.
    const std::string id = next_drawing_id(ctx);
    const std::string name = (graphic.kind == doc::GraphicKind::Chart ? "Chart " : "Diagram ") + id;
    // The drawing is put together apart from the output because write_run_around takes the
    // finished content of the run.
    std::string body;
    open_graphic_frame_drawing(ctx, body, object, id, name);
    body += markup;
    close_graphic_frame_drawing(body, object);
    write_run_around(ctx, out, props, body);
}

}
