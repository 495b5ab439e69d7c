/*
 * Turns a chart, diagram or kept graphic of the document model into an inline DrawingML drawing in
 * a run of the main document. The frame writer first obtains the "a:graphic" markup, from a chart
 * spec, a smart art spec or kept source markup, and wraps it only if it is not empty. Getting that
 * markup has side effects: new parts are queued on the writer context and relationships are added
 * to the caller's registry. The ids in the markup come from that registry, so it must be the one
 * written out for the same document part.
 */
#include "docx/write_chart_diagram.h"

#include "base/log.h"
#include "doc/props/bounds.h"
#include "docx/chart_spec.h"
#include "docx/package.h"
#include "docx/read_passthrough.h"
#include "docx/smart_art_drawing.h"
#include "docx/smart_art_parts.h"
#include "docx/write_drawing.h"
#include "docx/write_inline.h"
#include "docx/write_passthrough.h"
#include "docx/write_props.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::docx {

namespace {

// Relationship targets are made relative to this part, so a name such as "word/charts/chart1.xml"
// is stored as "charts/chart1.xml".
constexpr std::string_view kMain = "word/document.xml";

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Lengths in points become whole EMU, 12,700 to the point: 72 points give "914400". NaN, infinity,
// zero and negative sizes all give "0".
std::string emu(float points)
{
    const double v = std::isfinite(points) && points > 0 ? std::round(static_cast<double>(points) * doc::kEmuPerPointF64) : 0.0;
    // The cap is applied while the value is still a double, because converting one too large for
    // the 64-bit integer would be undefined.
    return std::to_string(static_cast<std::int64_t>(std::min(v, 27'273'042'316'900.0)));
}

void queue_part(WriterContext& ctx, std::string name, const std::string& xml, std::string_view content_type)
{
    ctx.pending.push_back({std::move(name), bytes_of(xml), std::string(content_type), {}});
}

// The kept "a:graphic" with its parts copied and its relationships made again in `rels`; nothing
// when one of the ids it names cannot be carried over, since it would point at something else.
std::optional<std::string> relate_kept_graphic(WriterContext& ctx, const doc::Embedded& kept,
                                               RelationshipRegistry& rels)
{
    KeptPartCopier& copier = kept_part_copier(ctx);
    // Testing before subtracting keeps the budget from dropping below zero. It lives in the copier
    // rather than in this call, so kept graphics draw on it together.
    if (copier.markupBudget < kept.xml.size()) {
        base::log::warn(kEmbedWriteLogTarget, "docx: too much embedded-object markup; the rest is left out");
        return std::nullopt;
    }
    // Charged before parsing, so markup that turns out to be unusable still counts.
    copier.markupBudget -= kept.xml.size();
    auto node = parse_xml(kept.xml);
    if (!node)
        return std::nullopt;
    const auto ids = collect_relationship_ids(*node, 4096);
    if (!ids)
        return std::nullopt;
    // Pairs of the old id, as the kept markup spells it, and the new id from `rels`.
    std::vector<std::pair<std::string, std::string>> names;
    for (const doc::EmbeddedRef& ref : kept.refs) {
        std::string new_id;
        if (ref.external) {
            // An external target is not a part of the package, so it is passed on unchanged and
            // nothing is copied.
            new_id = add_relationship(rels, ref.kind, ref.target, true);
        } else if (const auto copy = copier.copy_shared_part(ref.target)) {
            new_id = add_relationship(rels, ref.kind, relative_target(kMain, *copy));
        } else {
            // A part that could not be copied is no failure yet; it matters only if the markup
            // names its id, which the loop below finds out.
            continue;
        }
        names.emplace_back(ref.id, std::move(new_id));
    }
    for (const std::string& id : *ids) {
        const bool carried = std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.first == id; });
        if (!carried) {
            base::log::warn(kEmbedWriteLogTarget, "docx: an embedded object lost a part; it is left out");
            return std::nullopt;
        }
    }
    // Reached only when every id collected from the markup has a new one in `names`, so no old id
    // is left to resolve against the wrong relationship.
    rename_relationship_ids(*node, names);
    return node->to_xml();
}

}  // namespace

// Queues the chart XML as a part of its own and returns the small "a:graphic" that points to it by
// relationship id. The name is reserved through the same copier that kept graphics use, and the
// queued part and the relationship must both use that name.
std::string write_chart_part(WriterContext& ctx, const doc::ChartSpec& spec, RelationshipRegistry& rels)
{
    const std::string name = kept_part_copier(ctx).reserve_numbered_name("word/charts/chart", ".xml");
    queue_part(ctx, name, write_chart_xml(spec), kChartContentType);
    const std::string id = add_relationship(rels, kRelChart, relative_target(kMain, name));
    std::string out = "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    xml_start_tag(out, "a:graphicData", {{"uri", kChartGraphicUri}});
    xml_empty_tag(out, "c:chart",
                  {{"xmlns:c", kChartGraphicUri},
                   {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                   {"r:id", id}});
    out += "</a:graphicData></a:graphic>";
    return out;
}

// Builds the five parts of a diagram and returns the "a:graphic" that refers to them. The size in
// points is used only for the drawing part. An empty string means the names could not be reserved;
// nothing has been queued or related by then, and the caller writes no frame.
std::string write_diagram_parts(WriterContext& ctx, const doc::SmartArtSpec& spec, RelationshipRegistry& rels, float w,
                                float h)
{
    // The order is fixed by the indexes used below: names[0] is the data, 1 the layout, 2 the
    // quick style, 3 the colors and 4 the drawing. A change here must be matched there.
    static constexpr std::array<std::string_view, 5> kPrefixes = {"word/diagrams/data", "word/diagrams/layout",
                                                                  "word/diagrams/quickStyle", "word/diagrams/colors",
                                                                  "word/diagrams/drawing"};
    const std::vector<std::string> names = kept_part_copier(ctx).reserve_numbered_names(kPrefixes, ".xml");
    if (names.size() != kPrefixes.size())
        return {};
    // This relationship has to come first because the data model written next embeds its id. That
    // is also the drawing's only link, as "dgm:relIds" below lists just the other four parts.
    const std::string drawing_id = add_relationship(rels, kRelDiagramDrawing, relative_target(kMain, names[4]));
    queue_part(ctx, names[0], write_smart_art_data_model(spec, drawing_id),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml");
    queue_part(ctx, names[1], write_layout_def(spec.layout),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml");
    queue_part(ctx, names[2], write_style_def(),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml");
    queue_part(ctx, names[3], write_colors_def(spec.colors),
               "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml");
    queue_part(ctx, names[4], write_smart_art_drawing(spec, w, h), "application/vnd.ms-office.drawingml.diagramDrawing+xml");
    const std::string dm = add_relationship(rels, kRelDiagramData, relative_target(kMain, names[0]));
    const std::string lo = add_relationship(rels, kRelDiagramLayout, relative_target(kMain, names[1]));
    const std::string qs = add_relationship(rels, kRelDiagramQuickStyle, relative_target(kMain, names[2]));
    const std::string cs = add_relationship(rels, kRelDiagramColors, relative_target(kMain, names[3]));
    std::string out = "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    xml_start_tag(out, "a:graphicData", {{"uri", kDiagramGraphicUri}});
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

// Appends one complete run to `out`, or leaves it untouched when there is no graphic, the graphic
// is ink, or no markup could be made.
void write_chart_or_diagram_frame(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                                  const doc::CharProps& props, RelationshipRegistry& rels)
{
    if (!object.graphic)
        return;
    const doc::Graphic& graphic = *object.graphic;
    if (graphic.kind == doc::GraphicKind::Ink)
        return;
    std::string markup;
    if (graphic.kind == doc::GraphicKind::Chart && graphic.chart) {
        markup = write_chart_part(ctx, *graphic.chart, rels);
    } else if (graphic.kind == doc::GraphicKind::Diagram && graphic.smartArt) {
        // A chart or diagram without its spec falls through to the kept source, as do the other
        // kinds.
        markup = write_diagram_parts(ctx, *graphic.smartArt, rels, object.w, object.h);
    } else if (graphic.source) {
        if (auto kept = relate_kept_graphic(ctx, *graphic.source, rels))
            markup = std::move(*kept);
    }
    // Checked before a drawing id is taken or a wrapper opened, so a graphic that failed leaves no
    // empty run behind.
    if (markup.empty())
        return;
    // One id sequence for every drawing of the document: a repeated wp:docPr id makes the file
    // unreadable to some programs.
    const std::string id = next_drawing_id(ctx);
    const bool chart = graphic.kind == doc::GraphicKind::Chart;
    // Opened outside the run and closed after it with the same `props`; the two calls must stay
    // paired around everything written between them.
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += "<w:drawing>";
    xml_start_tag(out, "wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
    // The schema fixes the order of the children of "wp:inline": extent, effectExtent, docPr,
    // cNvGraphicFramePr, then the graphic.
    xml_empty_tag(out, "wp:extent", {{"cx", emu(object.w)}, {"cy", emu(object.h)}});
    xml_empty_tag(out, "wp:effectExtent", {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}});
    // Anything that is not a chart is named as a diagram, kept graphics of other kinds included;
    // id 7 gives "Chart 7" or "Diagram 7".
    const std::string name = (chart ? "Chart " : "Diagram ") + id;
    std::vector<XmlAttrView> doc_pr{{"id", id}, {"name", name}};
    if (!object.alt.empty())
        doc_pr.emplace_back("descr", object.alt);
    xml_empty_tag(out, "wp:docPr", doc_pr);
    out += "<wp:cNvGraphicFramePr/>";
    out += markup;
    out += "</wp:inline></w:drawing></w:r>";
    close_revision_wrappers(ctx, out, props);
}

}
