/*
 * Turns the frame of a chart or diagram into a graphic object of the model. find_parts follows the
 * relationships to the chart part or the diagram's drawing part, load_part_xml parses it, and the
 * reader for that kind turns it into drawable items. A chart spec or SmartArt model is then read
 * as well; when neither results, the frame's markup is kept instead under relationship ids of its
 * own. The reader context carries the parsed parts, the finished graphics and an item budget
 * shared by all frames.
 */
#include "docx/drawing/read_graphic_frame.h"

#include "doc/props/bounds.h"
#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_spec.h"
#include "docx/drawing/diagram_drawing.h"
#include "docx/read/read_media.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_values.h"
#include "docx/drawing/smart_art_parts.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

using doc::GraphicKind;

// The first relationship with this id decides: if it is external or of another type the result is
// null, and later entries are not tried. The pointer leads into rels and lives no longer than its
// storage.
const Relationship* internal_rel(std::span<const Relationship> rels, std::string_view id, std::string_view type)
{
    for (const Relationship& rel : rels)
        if (rel.id == id)
            return !rel.external && rel_type_matches(rel.rel_type, type) ? &rel : nullptr;
    return nullptr;
}

// An extent in points, so 12700 EMU gives 1. Missing, unreadable and negative extents are 0.
float extent_points(const XmlNode* extent, std::string_view name)
{
    if (!extent)
        return 0;
    const auto text = extent->attr(name);
    const auto v = text ? attr_f64(*text, doc::kEmuPerPoint) : std::nullopt;
    return v ? std::max(0.0f, *v) : 0.0f;
}

// Digits in folder names are left out: "diagrams2/drawing13.xml" gives "13". The result is empty
// when the file name has none.
std::string digits_of_file_name(std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    std::string digits;
    for (char c : part.substr(slash == std::string_view::npos ? 0 : slash + 1))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// A path is charged for its segments plus one and any other item counts as one, so a path of 4
// segments beside one other item costs 6.
std::size_t item_cost(const std::vector<doc::GraphicItem>& items)
{
    std::size_t cost = 0;
    for (const doc::GraphicItem& item : items) {
        if (const auto* path = std::get_if<doc::GraphicItem::Path>(&item.value))
            cost += path->segs.size() + 1;
        else
            cost += 1;
    }
    return cost;
}

// An empty part still means that the frame is a chart or diagram. The caller then keeps its
// markup, whereas no Found at all means a frame of some other sort.
struct Found {
    GraphicKind kind = GraphicKind::Chart;
    std::string part;             // the chart part, or the diagram's drawing part; empty when unresolved
    std::string data_part;        // diagrams: the data part
    std::vector<std::string> extra_ids;
};

// The uri is matched by its ending, so namespaces that differ only before it are treated alike.
std::optional<Found> find_parts(ReaderContext& ctx, const XmlNode& data, std::span<const Relationship> rels)
{
    const std::string_view uri = data.attr("uri").value_or("");
    Found found;
    if (uri.ends_with("/chart")) {
        found.kind = GraphicKind::Chart;
        if (const XmlNode* chart = data.child("c:chart"))
            if (const auto id = chart->attr("r:id"))
                if (const Relationship* rel = internal_rel(rels, *id, kRelChart))
                    found.part = rel->target;
        return found;
    }
    if (!uri.ends_with("/diagram"))
        return std::nullopt;
    found.kind = GraphicKind::Diagram;
    const XmlNode* ids = data.child("dgm:relIds");
    const auto dm = ids ? ids->attr("r:dm") : std::nullopt;
    const Relationship* data_rel = dm ? internal_rel(rels, *dm, kRelDiagramData) : nullptr;
    if (!data_rel)
        return found;
    found.data_part = data_rel->target;
    if (const XmlNode* data_xml = load_part_xml(ctx, found.data_part))
        if (const XmlNode* ext = data_xml->find("dsp:dataModelExt"))
            if (const auto rel_id = ext->attr("relId"))
                if (const Relationship* rel = internal_rel(rels, *rel_id, kRelDiagramDrawing)) {
                    // This id stands in the data part and not in the frame's markup, so it is
                    // passed on separately for the relationship to be kept with the markup.
                    found.part = rel->target;
                    found.extra_ids.emplace_back(*rel_id);
                }
    if (found.part.empty()) {
        // Without the extension the drawing part is the one numbered like the data part, as
        // drawing3.xml beside data3.xml.
        const std::string digits = digits_of_file_name(found.data_part);
        for (const Relationship& rel : rels) {
            // Without this check, two file names that both lack digits would count as a match.
            if (digits.empty())
                break;
            if (!rel.external && rel_type_matches(rel.rel_type, kRelDiagramDrawing) &&
                digits_of_file_name(rel.target) == digits) {
                found.part = rel.target;
                found.extra_ids.push_back(rel.id);
                break;
            }
        }
    }
    return found;
}

// The graphic kept with relationship ids of its own ("rIdG1", "rIdG2" ... in order of first use):
// a save relates its parts under new ids, so ids taken from the package would change the kept
// markup at every save and read.
doc::Shared<doc::Embedded> capture_with_own_ids(ReaderContext& ctx, const XmlNode& graphic,
                                                std::span<const Relationship> rels,
                                                std::span<const std::string> extra_ids)
{
    auto ids = collect_relationship_ids(graphic, 4096);
    if (!ids)
        return {};
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<Relationship> own;
    // Gives the new name of an id, making one at first use, so an id met again keeps its name. For
    // rId7, rId9, rId7 the names are rIdG1, rIdG2, rIdG1. An id without a relationship is renamed
    // too, but adds nothing to own.
    const auto own_id = [&](const std::string& id) {
        for (const auto& [from, to] : names)
            if (from == id)
                return to;
        std::string name = "rIdG" + std::to_string(names.size() + 1);
        names.emplace_back(id, name);
        for (const Relationship& rel : rels)
            if (rel.id == id) {
                Relationship renamed = rel;
                renamed.id = name;
                own.push_back(std::move(renamed));
                break;
            }
        return name;
    };
    // The ids in the markup are numbered before the extra ones, and an extra id that the markup
    // also uses keeps the name it got here.
    for (const std::string& id : *ids)
        (void)own_id(id);
    std::vector<std::string> extra;
    for (const std::string& id : extra_ids)
        extra.push_back(own_id(id));
    // The graphic belongs to the tree being read, so the renaming is done on a copy.
    XmlNode copy = graphic;
    rename_relationship_ids(copy, names);
    return capture_graphic_xml(ctx, copy, own, extra);
}

}  // namespace

// Parses a part once and keeps the outcome in ctx.partXml. A missing or unparsable part is stored
// as an empty entry, so it gives null at every later call without a new attempt. The pointer
// returned leads into that cache.
const XmlNode* load_part_xml(ReaderContext& ctx, std::string_view part)
{
    auto it = ctx.partXml.find(part);
    if (it == ctx.partXml.end()) {
        std::optional<XmlNode> tree;
        if (const base::Bytes* bytes = find_part(ctx.package, part); bytes && *bytes)
            if (auto parsed = parse_part_xml(part, **bytes))
                tree = std::move(*parsed);
        it = ctx.partXml.emplace(std::string(part), std::move(tree)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// None means that the frame holds neither a chart nor a diagram. Once the kind is known an object
// is returned in every case, if need be with no items.
std::optional<doc::InlineObject> read_chart_or_diagram_frame(ReaderContext& ctx, const XmlNode& drawing,
                                                             std::span<const Relationship> rels, doc::Float placement,
                                                             std::string_view description)
{
    const XmlNode* frame = drawing.child("wp:inline");
    if (!frame)
        frame = drawing.child("wp:anchor");
    const XmlNode* graphic = frame ? frame->child("a:graphic") : nullptr;
    const XmlNode* data = graphic ? graphic->child("a:graphicData") : nullptr;
    if (!data)
        return std::nullopt;
    auto found = find_parts(ctx, *data, rels);
    if (!found)
        return std::nullopt;

    doc::InlineObject::Graphic object;
    const XmlNode* extent = frame->child("wp:extent");
    object.w = extent_points(extent, "cx");
    object.h = extent_points(extent, "cy");
    object.alt = std::string(description);
    object.placement = std::move(placement);

    // The kept markup is only for a graphic the model cannot hold as a spec; keeping it checks
    // the whole part again, so it is made only when needed.
    const auto capture = [&] { return capture_with_own_ids(ctx, *graphic, rels, found->extra_ids); };
    // With no part there is nothing to draw and no key to share the graphic by, so this case
    // leaves before the cache.
    if (found->part.empty()) {
        doc::Graphic g;
        g.kind = found->kind;
        g.w = object.w;
        g.h = object.h;
        if (const doc::Shared<doc::Embedded> kept = capture())
            g.source = *kept;
        object.graphic = doc::Shared<doc::Graphic>(std::move(g));
        return doc::InlineObject{std::move(object)};
    }

    // The size is part of the key because the items are read for a given width and height; the
    // same chart at another size is read anew. A hit skips both the reading and the budget.
    const auto key = std::tuple{found->part, object.w, object.h, static_cast<std::uint8_t>(found->kind)};
    if (const auto cached = ctx.graphics.find(key); cached != ctx.graphics.end()) {
        object.graphic = cached->second;
        return doc::InlineObject{std::move(object)};
    }

    doc::Graphic g;
    g.kind = found->kind;
    g.w = object.w;
    g.h = object.h;
    const XmlNode* part_xml = nullptr;
    // Once the budget is used up, further graphics are no longer drawn and fall back to their kept
    // markup.
    if (ctx.graphicItemBudget > 0) {
        part_xml = load_part_xml(ctx, found->part);
        if (part_xml && found->kind == GraphicKind::Chart) {
            g.items = read_chart(*part_xml, ctx.themeColors, object.w, object.h);
        } else if (part_xml) {
            // Image ids in the drawing part refer to that part's own relationships, not to those
            // of the part that holds the frame.
            const std::vector<Relationship> drawing_rels = read_relationships(ctx.package, found->part);
            const DiagramImageLoader images = [&](std::string_view id) {
                return media_name_for_relationship(ctx, drawing_rels, id);
            };
            g.items = read_diagram_drawing(*part_xml, ctx.themeColors, images, object.w, object.h);
        }
    }
    if (!g.items.empty()) {
        // The budget is unsigned, so the cost is capped at what is left: 10 left and a cost of 25
        // give 0 rather than wrapping round. One graphic may thus overrun the budget, and the next
        // ones pay for it.
        ctx.graphicItemBudget -= std::min(ctx.graphicItemBudget, item_cost(g.items));
        // Items exist only if part_xml was loaded, so it can be dereferenced here. A diagram's
        // model comes from its data part, not from the drawing part that gave the items.
        if (found->kind == GraphicKind::Chart) {
            if (auto spec = read_chart_spec(*part_xml))
                g.chart = std::move(*spec);
        } else if (const XmlNode* data_xml = load_part_xml(ctx, found->data_part)) {
            if (auto spec = read_smart_art_data_model(*data_xml))
                g.smartArt = std::move(*spec);
        }
    }
    if (!g.chart && !g.smartArt)
        if (const doc::Shared<doc::Embedded> kept = capture())
            g.source = *kept;
    // Frames with the same part, size and kind share this one graphic, while placement and
    // alternative text stay with each object.
    doc::Shared<doc::Graphic> shared(std::move(g));
    ctx.graphics.emplace(key, shared);
    object.graphic = std::move(shared);
    return doc::InlineObject{std::move(object)};
}

}
