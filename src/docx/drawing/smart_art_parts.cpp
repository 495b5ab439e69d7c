/*
 * Writes the XML text of a diagram's data, layout, colour and quick-style parts from a
 * SmartArtSpec, and turns a data part back into a spec. The parts are tied together by the type
 * ids in the tables below: the data part names a layout, a colour set and a style, and each
 * definition carries the same id as its own. Reading gathers layout, colours, texts and levels,
 * then runs the writer on the result and compares the two trees, so writer and reader have to
 * change together. Nothing is kept between calls; point and connection ids are computed from an
 * item's position, which is what makes the output repeatable.
 */
#include "docx/drawing/smart_art_parts.h"

#include "docx/drawing/chart_spec.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace calvera::docx {

namespace {

using doc::SmartArtLayout;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kNsDiagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
constexpr std::string_view kNsMain = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kNsRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kNsDrawing2008 = "http://schemas.microsoft.com/office/drawing/2008/diagram";
constexpr std::string_view kQuickStyleId = "urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1";

// One row serves both directions: typeId is written into the data part and the layout definition
// and is what the reader searches for. An empty pair in params is an unused slot that
// write_layout_def skips. The shape is used just for layouts that share the plain item loop;
// Hierarchy and Radial name their shapes in the code.
struct LayoutRow {
    std::string_view typeId;
    std::string_view catId;
    std::string_view title;
    std::string_view algorithm;
    std::array<std::pair<std::string_view, std::string_view>, 3> params;
    std::string_view shape;
    std::string_view desc;
};

// A row's position is the numeric value of its SmartArtLayout. The writers index with the enum and
// the reader casts the row number back, so rows and enum values must be reordered or extended
// together. The typeIds must stay distinct, because the reader stops at the first match.
constexpr std::array<LayoutRow, 8> kLayouts = {{
    {"urn:microsoft.com/office/officeart/2005/8/layout/default", "list", "Basic List", "snake",
     {{{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}}}, "rect",
     "Shows items of equal weight as blocks in rows."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/process1", "process", "Basic Process", "lin",
     {{{"linDir", "fromL"}, {"nodeVertAlign", "mid"}, {}}}, "roundRect",
     "Shows steps in order, left to right, with arrows between them."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/cycle2", "cycle", "Basic Cycle", "cycle",
     {{{"stAng", "0"}, {"spanAng", "360"}, {}}}, "ellipse", "Shows steps that repeat, around a circle."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/hierarchy1", "hierarchy", "Hierarchy", "hierChild",
     {{{"linDir", "fromL"}, {"chAlign", "t"}, {}}}, "roundRect",
     "Shows a tree: each item below the item it belongs to."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/pyramid1", "pyramid", "Basic Pyramid", "pyra",
     {{{"linDir", "fromT"}, {}, {}}}, "trapezoid", "Shows parts that build on each other, largest at the bottom."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/radial1", "cycle", "Basic Radial", "cycle",
     {{{"stAng", "0"}, {"spanAng", "360"}, {"ctrShpMap", "fNode"}}}, "ellipse",
     "Shows items around a central idea: the first item is the centre."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/matrix3", "matrix", "Basic Matrix", "snake",
     {{{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}}}, "roundRect",
     "Shows parts of a whole as quadrants."},
    {"urn:microsoft.com/office/officeart/2005/8/layout/venn1", "relationship", "Basic Venn", "cycle",
     {{{"stAng", "0"}, {"spanAng", "360"}, {}}}, "ellipse", "Shows overlapping ideas as overlapping circles."},
}};

// This array and the next two run in parallel: positions 0 to 5 are the accents 1 to 6 and
// position 6 is the colourful set. The reader casts a position found here straight to
// SmartArtColors.
constexpr std::array<std::string_view, 7> kColorTypeIds = {
    "urn:microsoft.com/office/officeart/2005/8/colors/accent1_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/accent2_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/accent3_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/accent4_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/accent5_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/accent6_2",
    "urn:microsoft.com/office/officeart/2005/8/colors/colorful1",
};
constexpr std::array<std::string_view, 7> kColorCatIds = {"accent1", "accent2", "accent3", "accent4",
                                                          "accent5", "accent6", "colorful"};
constexpr std::array<std::string_view, 7> kColorTitles = {"Accent 1", "Accent 2", "Accent 3", "Accent 4",
                                                          "Accent 5", "Accent 6", "Colorful"};

// The paragraph of the document point and of the transition points: no run, only its end mark.
void write_empty_text(std::string& out)
{
    out += "<dgm:t><a:bodyPr/><a:lstStyle/><a:p>";
    xml_empty_tag(out, "a:endParaRPr", {{"lang", "en-US"}});
    out += "</a:p></dgm:t>";
}

// Both kinds of transition point name the connection they belong to through cxnId. Their type
// attribute is also what keeps the reader from counting them as items, since an item's point is
// written without one.
void write_transition_point(std::string& out, std::string_view id, std::string_view type, std::string_view cxn)
{
    xml_start_tag(out, "dgm:pt", {{"modelId", id}, {"type", type}, {"cxnId", cxn}});
    out += "<dgm:prSet/><dgm:spPr/>";
    write_empty_text(out);
    xml_end_tag(out, "dgm:pt");
}

// The text of the point's first paragraph: its runs' first "a:t" texts joined.
std::optional<std::string> point_text(const XmlNode& point)
{
    const XmlNode* t = point.child("dgm:t");
    if (!t)
        return std::nullopt;
    const XmlNode* p = t->child("a:p");
    if (!p)
        return std::nullopt;
    // A paragraph without runs gives an empty string, which is a valid item text; only a missing
    // text body or paragraph gives nothing. Other children of the paragraph are passed over here
    // and left to the reader's final comparison.
    std::string text;
    for (const XmlChild& c : p->children) {
        const XmlNode* r = c.element();
        if (!r || r->name != "a:r")
            continue;
        if (const XmlNode* at = r->child("a:t"))
            text += at->text();
    }
    return text;
}

using AlgParams = std::span<const std::pair<std::string_view, std::string_view>>;

// A layout node with its algorithm (its parameters, when given, inside it), its shape and the
// empty lists every node carries; the caller writes its children and its end tag.
void node_block_start(std::string& out, std::string_view name, std::string_view style, std::string_view shape,
                      std::string_view alg, const std::vector<XmlAttrView>& pres_of, AlgParams params = {})
{
    std::vector<XmlAttrView> attrs{{"name", name}};
    if (!style.empty())
        attrs.emplace_back("styleLbl", style);
    xml_start_tag(out, "dgm:layoutNode", attrs);
    if (params.empty()) {
        xml_empty_tag(out, "dgm:alg", {{"type", alg}});
    } else {
        xml_start_tag(out, "dgm:alg", {{"type", alg}});
        for (const auto& [type, val] : params)
            xml_empty_tag(out, "dgm:param", {{"type", type}, {"val", val}});
        xml_end_tag(out, "dgm:alg");
    }
    // An empty shape name leaves the type attribute out, giving a block that draws nothing itself
    // and only arranges its children. The empty r:blip is written either way.
    std::vector<XmlAttrView> shape_attrs;
    if (!shape.empty())
        shape_attrs.emplace_back("type", shape);
    shape_attrs.emplace_back("r:blip", "");
    xml_start_tag(out, "dgm:shape", shape_attrs);
    out += "<dgm:adjLst/></dgm:shape>";
    xml_empty_tag(out, "dgm:presOf", pres_of);
    out += "<dgm:constrLst/><dgm:ruleLst/>";
}

const std::vector<XmlAttrView> kPresOfSelf = {{"axis", "self"}};
const std::vector<XmlAttrView> kPresOfItems = {
    {"axis", "desc;self"}, {"ptType", "node;node"}, {"st", "1;1"}, {"cnt", "0;1"}};

void write_style_label_scene(std::string& out)
{
    out += "<dgm:scene3d>";
    xml_empty_tag(out, "a:camera", {{"prst", "orthographicFront"}});
    xml_empty_tag(out, "a:lightRig", {{"rig", "threePt"}, {"dir", "t"}});
    out += "</dgm:scene3d>";
}

// These are the style names that write_layout_def puts on its blocks. A new name used there needs
// an entry here, or the colour and style definitions will have nothing for it.
constexpr std::array<std::string_view, 3> kStyleLabels = {"node1", "connector", "venn"};

}  // namespace

std::string smart_art_model_id(std::uint64_t number)
{
    // The mask keeps 48 bits, exactly twelve hex digits, so digits and terminator fit the buffer.
    // Without it a larger number would print more than twelve digits and break the fixed shape of
    // the id. For example 26 becomes 00000000001A.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%012llX", static_cast<unsigned long long>(number & 0xFFFFFFFFFFFFull));
    return "{5743A57A-0000-4000-8000-" + std::string(digits) + "}";
}

SmartArtModelIds smart_art_model_ids(std::size_t item)
{
    // Each item owns four consecutive numbers: item 0 has 1 to 4, item 1 has 5 to 8. Number 0 is
    // never handed out here because the document point uses it. The order of the four calls
    // follows the fields of SmartArtModelIds.
    const std::uint64_t base = 4 * static_cast<std::uint64_t>(item);
    return {smart_art_model_id(base + 1), smart_art_model_id(base + 2), smart_art_model_id(base + 3),
            smart_art_model_id(base + 4)};
}

SmartArtColorIds smart_art_color_ids(std::uint8_t index)
{
    // Six is tested first because 6 % 6 would turn the colourful set into accent 1. Values above
    // six wrap round the accents, so 7 gives position 1, and the result stays inside the tables.
    const std::size_t i = index == 6 ? 6 : index % 6;
    return {kColorTypeIds[i], kColorCatIds[i]};
}

std::vector<std::optional<std::size_t>> smart_art_parents(std::span<const doc::SmartArtItem> items)
{
    std::vector<std::optional<std::size_t>> parents;
    parents.reserve(items.size());
    std::vector<std::size_t> recent;  // the most recent item per depth
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The size of `recent` is the deepest level allowed now, so the resize only ever shrinks:
        // it drops the previous item at this depth and all below it, leaving the parent last.
        // Levels 0, 2, 2, 1 give depths 0, 1, 2, 1 and parents none, 0, 1, 0: the second item is
        // pulled up to depth 1, which then lets the third go to depth 2.
        const std::size_t depth = i == 0 ? 0 : std::min<std::size_t>(items[i].level, recent.size());
        recent.resize(depth);
        parents.push_back(depth == 0 ? std::nullopt : std::optional<std::size_t>(recent[depth - 1]));
        recent.push_back(i);
    }
    return parents;
}

// The order of points, attributes and connections is part of the format the reader accepts. After
// any change to the output, data parts saved earlier no longer compare equal and are not read back
// as editable. Levels are not written as such; they survive only through the parent each
// connection names.
std::string write_smart_art_data_model(const doc::SmartArtSpec& spec, std::string_view drawing_rel_id)
{
    // The remainder keeps the index inside the table even for an enum value beyond its last row.
    const LayoutRow& layout = kLayouts[static_cast<std::size_t>(spec.layout) % kLayouts.size()];
    const SmartArtColorIds colors = smart_art_color_ids(static_cast<std::uint8_t>(spec.colors));
    const std::string doc_id = smart_art_model_id(0);
    std::string out(kDeclaration);
    xml_start_tag(out, "dgm:dataModel", {{"xmlns:dgm", kNsDiagram}, {"xmlns:a", kNsMain}});
    out += "<dgm:ptLst>";
    xml_start_tag(out, "dgm:pt", {{"modelId", doc_id}, {"type", "doc"}});
    // The reader recovers the layout from loTypeId and the colours from csTypeId.
    xml_empty_tag(out, "dgm:prSet",
                  {{"loTypeId", layout.typeId},
                   {"loCatId", layout.catId},
                   {"qsTypeId", kQuickStyleId},
                   {"qsCatId", "simple"},
                   {"csTypeId", colors.typeId},
                   {"csCatId", colors.catId}});
    out += "<dgm:spPr/>";
    write_empty_text(out);
    xml_end_tag(out, "dgm:pt");
    for (std::size_t i = 0; i < spec.items.size(); ++i) {
        const SmartArtModelIds ids = smart_art_model_ids(i);
        xml_start_tag(out, "dgm:pt", {{"modelId", ids.node}});
        out += "<dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r>";
        xml_empty_tag(out, "a:rPr", {{"lang", "en-US"}});
        xml_text_element(out, "a:t", {}, spec.items[i].text);
        out += "</a:r></a:p></dgm:t>";
        xml_end_tag(out, "dgm:pt");
        // The two transition points follow their item directly. The layouts with arrows take the
        // sibling transitions and the hierarchy takes the parent transitions to place its
        // connecting lines.
        write_transition_point(out, ids.parent_transition, "parTrans", ids.connection);
        write_transition_point(out, ids.sibling_transition, "sibTrans", ids.connection);
    }
    out += "</dgm:ptLst>";
    out += "<dgm:cxnLst>";
    const auto parents = smart_art_parents(spec.items);
    std::vector<std::uint32_t> order(spec.items.size() + 1, 0);  // the last counter is the top's
    for (std::size_t i = 0; i < spec.items.size(); ++i) {
        const SmartArtModelIds ids = smart_art_model_ids(i);
        // Children are numbered separately under each parent. With three items at levels 0, 1, 1
        // there are four counters: the first item uses the last one and gets 0, while the other
        // two share counter 0 and get 0 and 1.
        const std::size_t slot = parents[i] ? *parents[i] : spec.items.size();
        const std::string src = parents[i] ? smart_art_model_ids(*parents[i]).node : doc_id;
        const std::string src_ord = std::to_string(order[slot]++);
        xml_empty_tag(out, "dgm:cxn",
                      {{"modelId", ids.connection},
                       {"srcId", src},
                       {"destId", ids.node},
                       {"srcOrd", src_ord},
                       {"destOrd", "0"},
                       {"parTransId", ids.parent_transition},
                       {"sibTransId", ids.sibling_transition}});
    }
    out += "</dgm:cxnLst>";
    out += "<dgm:bg/><dgm:whole/>";
    out += "<dgm:extLst>";
    xml_start_tag(out, "a:ext", {{"uri", "http://schemas.microsoft.com/office/drawing/2008/diagram"}});
    xml_empty_tag(out, "dsp:dataModelExt",
                  {{"xmlns:dsp", kNsDrawing2008}, {"relId", drawing_rel_id}, {"minVer", kNsDiagram}});
    out += "</a:ext></dgm:extLst>";
    xml_end_tag(out, "dgm:dataModel");
    return out;
}

// The checks up to the regeneration only gather what is needed to rebuild the spec and turn down
// the obvious mismatches cheaply. Every failure gives the same empty result, with no hint of the
// cause.
std::optional<doc::SmartArtSpec> read_smart_art_data_model(const XmlNode& data_model)
{
    const XmlNode* pt_list = data_model.child("dgm:ptLst");
    if (!pt_list)
        return std::nullopt;
    const XmlNode* doc_point = nullptr;
    for (const XmlChild& c : pt_list->children) {
        const XmlNode* el = c.element();
        if (el && el->name == "dgm:pt" && el->attr("type") == std::optional<std::string_view>("doc")) {
            doc_point = el;
            break;
        }
    }
    if (!doc_point)
        return std::nullopt;
    const XmlNode* pr_set = doc_point->child("dgm:prSet");
    if (!pr_set)
        return std::nullopt;

    doc::SmartArtSpec spec;
    const auto lo_type = pr_set->attr("loTypeId");
    bool layout_found = false;
    // A missing loTypeId ends the loop before its first step, so it is treated like an unknown
    // one. The flag is needed because a fresh spec already holds some layout, which would
    // otherwise pass for a match.
    for (std::size_t i = 0; lo_type && i < kLayouts.size(); ++i) {
        if (*lo_type == kLayouts[i].typeId) {
            spec.layout = static_cast<SmartArtLayout>(i);
            layout_found = true;
            break;
        }
    }
    const auto cs_type = pr_set->attr("csTypeId");
    bool colors_found = false;
    for (std::size_t i = 0; cs_type && i < kColorTypeIds.size(); ++i) {
        if (*cs_type == kColorTypeIds[i]) {
            spec.colors = static_cast<doc::SmartArtColors>(i);
            colors_found = true;
            break;
        }
    }
    if (!layout_found || !colors_found)
        return std::nullopt;
    // The relationship id cannot be worked out from the spec, so it is taken from the part and
    // handed to the writer below. That way its value can differ from file to file without failing
    // the comparison.
    const XmlNode* ext = data_model.find("dsp:dataModelExt");
    const auto rel_id = ext ? ext->attr("relId") : std::nullopt;
    if (!rel_id)
        return std::nullopt;

    std::vector<const XmlNode*> points;
    for (const XmlChild& c : pt_list->children) {
        const XmlNode* el = c.element();
        if (!el || el->name != "dgm:pt" || el->attr("type"))
            continue;
        // Tested before the point is added, so exactly 100 items are accepted and the 101st ends
        // the reading.
        if (points.size() >= kMaxSmartArtPoints)
            return std::nullopt;
        points.push_back(el);
    }
    const auto doc_id = doc_point->attr("modelId");
    if (!doc_id)
        return std::nullopt;
    std::vector<std::optional<std::string_view>> ids;
    for (const XmlNode* p : points)
        ids.push_back(p->attr("modelId"));
    // A linear search is enough with at most 100 points. A point without an id matches no lookup,
    // and of two points with the same id only the first is found; the other never gets a level and
    // so fails the check further down.
    const auto point_index = [&](std::string_view id) -> std::optional<std::size_t> {
        for (std::size_t j = 0; j < ids.size(); ++j)
            if (ids[j] == std::optional<std::string_view>(id))
                return j;
        return std::nullopt;
    };

    // A level stays unset until the connection leading to its point has been read. A parent's
    // connection must therefore come before those of its children, which holds for written parts
    // because a parent always precedes its children in the item list.
    std::vector<std::optional<std::uint32_t>> levels(points.size());
    const XmlNode* cxn_list = data_model.child("dgm:cxnLst");
    if (!cxn_list)
        return std::nullopt;
    std::size_t seen = 0;
    for (const XmlChild& c : cxn_list->children) {
        const XmlNode* cxn = c.element();
        if (!cxn || cxn->name != "dgm:cxn")
            continue;
        // Stopping here is enough without failing at once: a point whose connection was not
        // reached has no level and is rejected below, and surplus connections make the final
        // comparison fail.
        if (seen++ >= kMaxSmartArtPoints)
            break;
        const auto dest = cxn->attr("destId");
        const auto src = cxn->attr("srcId");
        if (!dest || !src)
            return std::nullopt;
        const auto j = point_index(*dest);
        if (!j)
            return std::nullopt;
        std::uint32_t level = 0;
        if (*src != *doc_id) {
            const auto parent = point_index(*src);
            // The parent must have its level already, which also rules out a loop of points
            // hanging from one another. The limit of 255 keeps the child's level within the eight
            // bits it is stored in.
            if (!parent || !levels[*parent] || *levels[*parent] >= 255)
                return std::nullopt;
            level = *levels[*parent] + 1;
        }
        levels[*j] = level;
    }
    // Items are taken in the order of the point list, not of the connections, since the writer
    // numbers its ids by that order. Each one needs both a connection and a paragraph.
    for (std::size_t j = 0; j < points.size(); ++j) {
        auto text = point_text(*points[j]);
        if (!levels[j] || !text)
            return std::nullopt;
        spec.items.push_back({std::move(*text), static_cast<std::uint8_t>(*levels[j])});
    }

    // This comparison decides whether the part is editable, since it catches whatever the steps
    // above did not look at. Text split into two runs, for instance, is joined when read but
    // written back as one run, so the trees differ. The same goes for run formatting, sibling
    // order or foreign ids, all of which an edit would otherwise lose silently.
    auto written = parse_xml(write_smart_art_data_model(spec, *rel_id));
    if (!written || !xml_equal(data_model, *written))
        return std::nullopt;
    return spec;
}

// Alpha applies to accent paint alone; for no fill and for the light colour it is ignored.
void write_smart_art_fill(std::string& out, const DiagramFill& fill, std::optional<std::uint32_t> alpha)
{
    if (std::holds_alternative<DiagramFill::None>(fill.value)) {
        out += "<a:noFill/>";
        return;
    }
    if (std::holds_alternative<DiagramFill::Light>(fill.value)) {
        out += "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>";
        return;
    }
    const auto& accent = std::get<DiagramFill::Accent>(fill.value);
    // Out-of-range accents are clamped rather than wrapped as in smart_art_color_ids: 0 becomes
    // accent 1 and 9 becomes accent 6.
    const std::uint32_t n = std::clamp<std::uint32_t>(accent.index, 1, 6);
    const std::string val = "accent" + std::to_string(n);
    out += "<a:solidFill>";
    // The colour element needs a body only when there is a tint or an alpha to put inside;
    // otherwise it is written as a single empty tag.
    if (!accent.tint && !alpha) {
        xml_empty_tag(out, "a:schemeClr", {{"val", val}});
    } else {
        xml_start_tag(out, "a:schemeClr", {{"val", val}});
        if (accent.tint)
            xml_empty_tag(out, "a:tint", {{"val", std::to_string(*accent.tint)}});
        if (alpha)
            xml_empty_tag(out, "a:alpha", {{"val", std::to_string(*alpha)}});
        xml_end_tag(out, "a:schemeClr");
    }
    out += "</a:solidFill>";
}

std::vector<NodeLine> smart_art_node_lines(std::span<const doc::SmartArtItem> items, std::size_t index,
                                           bool with_descendants)
{
    std::vector<NodeLine> lines;
    // An index past the end, and so any index into an empty list, gives one blank line. The result
    // always has a first line.
    if (index >= items.size()) {
        lines.push_back({});
        return lines;
    }
    lines.push_back({items[index].text, false});
    if (!with_descendants)
        return lines;
    // The walk ends at the first item that is not deeper than the starting one. With levels 0, 1,
    // 2, 1, 0, index 0 yields its own line and three bullets, and index 1 yields one bullet. It
    // compares the levels as stored, not the limited depths of smart_art_parents, and all bullets
    // look alike whatever their depth.
    for (std::size_t k = index + 1; k < items.size() && items[k].level > items[index].level; ++k)
        lines.push_back({"\xE2\x80\xA2 " + items[k].text, true});
    return lines;
}

// node_block_start leaves its element open, so each call here is paired with a literal end tag
// further down, and nesting is expressed purely by where that tag stands. Moving one changes which
// block contains which.
std::string write_layout_def(doc::SmartArtLayout layout)
{
    const LayoutRow& row = kLayouts[static_cast<std::size_t>(layout) % kLayouts.size()];
    std::string out(kDeclaration);
    xml_start_tag(out, "dgm:layoutDef",
                  {{"xmlns:dgm", kNsDiagram}, {"xmlns:a", kNsMain}, {"xmlns:r", kNsRels}, {"uniqueId", row.typeId}});
    xml_empty_tag(out, "dgm:title", {{"val", row.title}});
    xml_empty_tag(out, "dgm:desc", {{"val", row.desc}});
    out += "<dgm:catLst>";
    xml_empty_tag(out, "dgm:cat", {{"type", row.catId}, {"pri", "1000"}});
    out += "</dgm:catLst>";
    xml_start_tag(out, "dgm:layoutNode", {{"name", "diagram"}});
    xml_start_tag(out, "dgm:alg", {{"type", row.algorithm}});
    for (const auto& [type, val] : row.params)
        if (!type.empty())
            xml_empty_tag(out, "dgm:param", {{"type", type}, {"val", val}});
    xml_end_tag(out, "dgm:alg");
    out += "<dgm:shape r:blip=\"\"><dgm:adjLst/></dgm:shape><dgm:presOf/><dgm:constrLst/><dgm:ruleLst/>";
    // A tree of any depth comes from one rule. Each branch holds the item's box and a "below"
    // block for its children, and the "deeper" loop inside that block refers back to "branches" by
    // name, so those two names must stay the same.
    if (layout == SmartArtLayout::Hierarchy) {
        xml_start_tag(out, "dgm:forEach", {{"name", "branches"}, {"axis", "ch"}, {"ptType", "node"}});
        node_block_start(out, "branch", "", "", "hierRoot", {});
        node_block_start(out, "item", "node1", "roundRect", "tx", kPresOfSelf);
        out += "</dgm:layoutNode>";
        const std::array<std::pair<std::string_view, std::string_view>, 1> below = {{{"chAlign", "t"}}};
        node_block_start(out, "below", "", "", "hierChild", {}, below);
        // One line is made per child from its parent transition, running from the bottom centre of
        // the upper box to the top centre of the lower one.
        xml_start_tag(out, "dgm:forEach", {{"name", "joins"}, {"axis", "ch"}, {"ptType", "parTrans"}});
        const std::array<std::pair<std::string_view, std::string_view>, 4> conn = {
            {{"dim", "1D"}, {"connRout", "bend"}, {"begPts", "bCtr"}, {"endPts", "tCtr"}}};
        node_block_start(out, "join", "connector", "conn", "conn", kPresOfSelf, conn);
        out += "</dgm:layoutNode>";
        out += "</dgm:forEach>";
        xml_empty_tag(out, "dgm:forEach", {{"name", "deeper"}, {"ref", "branches"}});
        out += "</dgm:layoutNode>";  // below
        out += "</dgm:layoutNode>";  // branch
        out += "</dgm:forEach>";
    } else if (layout == SmartArtLayout::Radial) {
        // The count of 1 makes the first top-level item the centre. The second loop is nested
        // inside it, so it goes over that item's children, and these become the spokes.
        xml_start_tag(out, "dgm:forEach", {{"name", "middle"}, {"axis", "ch"}, {"ptType", "node"}, {"cnt", "1"}});
        node_block_start(out, "centre", "node1", "ellipse", "tx", kPresOfSelf);
        xml_start_tag(out, "dgm:forEach", {{"name", "around"}, {"axis", "ch"}, {"ptType", "node"}});
        node_block_start(out, "spoke", "node1", "ellipse", "tx", kPresOfItems);
        out += "</dgm:layoutNode>";
        out += "</dgm:forEach>";
        out += "</dgm:layoutNode>";
        out += "</dgm:forEach>";
    } else {
        // The remaining layouts place one block per top-level item and differ in the root
        // algorithm and the shape from the table. Deeper items get no block of their own.
        xml_start_tag(out, "dgm:forEach", {{"name", "items"}, {"axis", "ch"}, {"ptType", "node"}});
        node_block_start(out, "item", layout == SmartArtLayout::Venn ? "venn" : "node1", row.shape, "tx",
                         kPresOfItems);
        out += "</dgm:layoutNode>";
        // The count of 1 takes just the nearest sibling transition after an item; without it an
        // item would get an arrow for every transition that follows.
        if (layout == SmartArtLayout::Process || layout == SmartArtLayout::Cycle) {
            xml_start_tag(out, "dgm:forEach",
                          {{"name", "arrows"}, {"axis", "followSib"}, {"ptType", "sibTrans"}, {"cnt", "1"}});
            const std::array<std::pair<std::string_view, std::string_view>, 1> dim = {{{"dim", "2D"}}};
            node_block_start(out, "arrow", "connector", "rightArrow", "conn", kPresOfSelf, dim);
            out += "</dgm:layoutNode>";
            out += "</dgm:forEach>";
        }
        out += "</dgm:forEach>";
    }
    xml_end_tag(out, "dgm:layoutNode");
    xml_end_tag(out, "dgm:layoutDef");
    return out;
}

std::string write_colors_def(doc::SmartArtColors colors)
{
    const std::uint8_t index = static_cast<std::uint8_t>(colors);
    // The id written as uniqueId is the one the data part gives as csTypeId, so both must come
    // from the same function.
    const SmartArtColorIds ids = smart_art_color_ids(index);
    const bool colorful = index == 6;
    std::string out(kDeclaration);
    xml_start_tag(out, "dgm:colorsDef", {{"xmlns:dgm", kNsDiagram}, {"xmlns:a", kNsMain}, {"uniqueId", ids.typeId}});
    xml_empty_tag(out, "dgm:title", {{"val", kColorTitles[colorful ? 6 : index % 6]}});
    xml_empty_tag(out, "dgm:desc", {{"val", ""}});
    out += "<dgm:catLst>";
    xml_empty_tag(out, "dgm:cat", {{"type", ids.catId}, {"pri", "1000"}});
    out += "</dgm:catLst>";
    for (std::string_view label : kStyleLabels) {
        xml_start_tag(out, "dgm:styleLbl", {{"name", label}});
        // The colourful set lists all six accents and "cycle" lets successive shapes step through
        // them; a single accent is simply repeated.
        xml_start_tag(out, "dgm:fillClrLst", {{"meth", colorful ? "cycle" : "repeat"}});
        if (colorful) {
            for (int n = 1; n <= 6; ++n)
                xml_empty_tag(out, "a:schemeClr", {{"val", "accent" + std::to_string(n)}});
        } else {
            // Position 0 is accent 1, so index 2 gives accent3. The remainder matches the one in
            // smart_art_color_ids, keeping the colour in step with the id and title.
            xml_empty_tag(out, "a:schemeClr", {{"val", "accent" + std::to_string(index % 6 + 1)}});
        }
        out += "</dgm:fillClrLst>";
        out += "<dgm:linClrLst meth=\"repeat\"><a:schemeClr val=\"lt1\"/></dgm:linClrLst>";
        out += "<dgm:effectClrLst/><dgm:txLinClrLst/>";
        xml_start_tag(out, "dgm:txFillClrLst", {{"meth", "repeat"}});
        // Text is dark on the "venn" label and light on the others. write_style_def makes the same
        // choice for its font colour, so change both together.
        xml_empty_tag(out, "a:schemeClr", {{"val", label == "venn" ? "tx1" : "lt1"}});
        out += "</dgm:txFillClrLst>";
        out += "<dgm:txEffectClrLst/>";
        xml_end_tag(out, "dgm:styleLbl");
    }
    xml_end_tag(out, "dgm:colorsDef");
    return out;
}

// Takes no argument because every graphic uses the one quick style, whose id the data part also
// names.
std::string write_style_def()
{
    std::string out(kDeclaration);
    xml_start_tag(out, "dgm:styleDef", {{"xmlns:dgm", kNsDiagram}, {"xmlns:a", kNsMain}, {"uniqueId", kQuickStyleId}});
    xml_empty_tag(out, "dgm:title", {{"val", "Flat"}});
    xml_empty_tag(out, "dgm:desc", {{"val", ""}});
    out += "<dgm:catLst>";
    xml_empty_tag(out, "dgm:cat", {{"type", "simple"}, {"pri", "1000"}});
    out += "</dgm:catLst>";
    write_style_label_scene(out);
    for (std::string_view label : kStyleLabels) {
        xml_start_tag(out, "dgm:styleLbl", {{"name", label}});
        write_style_label_scene(out);
        out += "<dgm:sp3d/><dgm:txPr/><dgm:style>";
        // The idx values select entries of the document theme's line, fill and effect styles; an
        // effect index of 0 means no effect.
        out += "<a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef>";
        out += "<a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef>";
        out += "<a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef>";
        xml_start_tag(out, "a:fontRef", {{"idx", "minor"}});
        xml_empty_tag(out, "a:schemeClr", {{"val", label == "venn" ? "tx1" : "lt1"}});
        out += "</a:fontRef></dgm:style>";
        xml_end_tag(out, "dgm:styleLbl");
    }
    xml_end_tag(out, "dgm:styleDef");
    return out;
}

}
