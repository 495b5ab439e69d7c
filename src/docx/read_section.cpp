/*
 * Turns a w:sectPr element into doc::SectionProps: page size, margins, columns, numbering, borders
 * and notes, plus the headers and footers it references. A single pass over the children fills the
 * result, and elements left out keep the defaults of the struct. A header or footer reference is
 * resolved through the relationships, read as a story of its own and stored in the document as a
 * part, whose number goes into the section. ReaderContext carries the part cache and the nesting
 * depth across sections, so both must be kept in step with that reading.
 */
#include "docx/read_blocks.h"
#include "docx/read_props.h"
#include "docx/read_revisions.h"
#include "docx/read_values.h"

#include "doc/construct.h"
#include "doc/prop_values.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

// Headers may hold text boxes whose stories hold fields naming headers again; the chain of parts
// being read is bounded.
constexpr std::uint32_t kMaxHeaderFooterDepth = 4;

float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

// Resolves r:id to an internal relationship and returns the number of the part made from it, or
// nullopt when a step fails. Parts are cached by target, so two sections naming header1.xml share
// one part and the second reference parses nothing. Failures are not cached and are tried again at
// the next reference.
std::optional<std::uint32_t> read_header_footer(ReaderContext& ctx, const XmlNode& ref, Rels rels, bool header)
{
    auto id = ref.attr("r:id");
    if (!id)
        return std::nullopt;
    const Relationship* rel = nullptr;
    for (const auto& r : rels)
        if (r.id == *id)
            rel = &r;
    if (!rel || rel->external)
        return std::nullopt;
    if (auto it = ctx.headerFooterParts.find(rel->target); it != ctx.headerFooterParts.end())
        return it->second;
    // A part enters the cache only after its blocks are read, so a header that leads back to
    // itself is not found there and only this limit ends the recursion. With a depth of 4 already
    // open, a fifth nested part is refused, while cached ones are still returned above.
    if (ctx.headerFooterDepth >= kMaxHeaderFooterDepth)
        return std::nullopt;
    auto xml = read_xml_part(ctx.package, rel->target);
    if (!xml || !*xml)
        return std::nullopt;
    auto part_rels = read_relationships(ctx.package, rel->target);
    ++ctx.headerFooterDepth;
    // The part's own relationships are passed on, because ids such as rId1 are local to the part
    // that uses them.
    doc::BlockList blocks = read_story_blocks(ctx, **xml, part_rels, true);
    --ctx.headerFooterDepth;
    std::uint32_t part = doc::add_part_or_zero(ctx.doc, header ? doc::PartKind::Header : doc::PartKind::Footer,
                                               std::move(blocks));
    if (part == 0)
        return std::nullopt;
    ctx.headerFooterParts.emplace(rel->target, part);
    return part;
}

// A value outside the known names leaves the field as it was, so the caller's default stands.
void read_note_props(const XmlNode& el, doc::NoteProps& out)
{
    if (const XmlNode* pos = el.child("w:pos"))
        if (auto v = pos->attr("w:val")) {
            if (*v == "pageBottom")
                out.pos = doc::NotePos::PageBottom;
            else if (*v == "beneathText")
                out.pos = doc::NotePos::BeneathText;
            else if (*v == "sectEnd")
                out.pos = doc::NotePos::SectEnd;
            else if (*v == "docEnd")
                out.pos = doc::NotePos::DocEnd;
        }
    if (const XmlNode* fmt = el.child("w:numFmt"))
        if (auto v = fmt->attr("w:val"))
            out.numFmt = doc::numformat_from_name(*v);
    if (const XmlNode* restart = el.child("w:numRestart"))
        if (auto v = restart->attr("w:val")) {
            if (*v == "eachSect")
                out.numRestart = doc::NoteRestart::EachSect;
            else if (*v == "eachPage")
                out.numRestart = doc::NoteRestart::EachPage;
            else if (*v == "continuous")
                out.numRestart = doc::NoteRestart::Continuous;
        }
}

doc::SectionProps read_section_props(ReaderContext& ctx, const XmlNode& s, Rels rels, bool with_stories)
{
    doc::SectionProps p;
    for (const XmlChild& c : s.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:type") {
            std::string_view v = el->attr("w:val").value_or("nextPage");
            p.start = v == "continuous" ? doc::SectionStart::Continuous
                      : v == "evenPage" ? doc::SectionStart::EvenPage
                      : v == "oddPage"  ? doc::SectionStart::OddPage
                      : v == "nextColumn" ? doc::SectionStart::NextColumn
                                          : doc::SectionStart::NextPage;
        } else if (n == "w:pgSz") {
            // Lengths are given in twentieths of a point: 12240 becomes 612, and the cap of 1584
            // points is 22 inches. A zero or negative size is ignored rather than clamped to 1.
            if (auto w = len_attr(*el, "w:w", 20); w && *w > 0)
                p.pageW = clampf(*w, 1, 1584);
            if (auto h = len_attr(*el, "w:h", 20); h && *h > 0)
                p.pageH = clampf(*h, 1, 1584);
            p.landscape = el->attr("w:orient") == std::optional<std::string_view>("landscape");
        } else if (n == "w:pgMar") {
            // Top and bottom keep their sign while the other distances are made positive: -720
            // gives a top margin of -36 but a left margin of 36.
            auto side = [&](std::string_view name, float& field, bool absolute) {
                if (auto v = len_attr(*el, name, 20))
                    field = clampf(absolute ? std::fabs(*v) : *v, absolute ? 0.0f : -1584.0f, 1584);
            };
            side("w:top", p.marginTop, false);
            side("w:bottom", p.marginBottom, false);
            side("w:left", p.marginLeft, true);
            side("w:right", p.marginRight, true);
            side("w:header", p.header, true);
            side("w:footer", p.footer, true);
            side("w:gutter", p.gutter, true);
        } else if (n == "w:cols") {
            if (auto v = int_attr(*el, "w:num"))
                p.columns.count = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 1, 45));
            if (auto v = len_attr(*el, "w:space", 20))
                p.columns.space = clampf(*v, 0, 1584);
            p.columns.separator = attr_flag(*el, "w:sep");
            // The second test tells an explicit "off" from a missing attribute; only with the
            // former are the w:col widths taken.
            if (!attr_flag(*el, "w:equalWidth") && el->attr("w:equalWidth"))
                for (const XmlChild& cc : el->children)
                    if (const XmlNode* col = cc.element(); col && col->name == "w:col")
                        p.columns.widths.emplace_back(clampf(len_attr(*col, "w:w", 20).value_or(0), 0, 1584),
                                                      clampf(len_attr(*col, "w:space", 20).value_or(0), 0, 1584));
        } else if (n == "w:titlePg") {
            p.titlePage = attr_on_off(*el);
        } else if (n == "w:pgNumType") {
            if (auto v = int_attr(*el, "w:start")) {
                p.pageNumStart = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 2147483647));
                // Tells a numbering that starts at 0 from one with no start given.
                p.pageNumSet = true;
            }
            if (auto v = el->attr("w:fmt"))
                p.pageNumFormat = doc::numformat_from_name(*v);
        } else if (n == "w:vAlign") {
            std::string_view v = el->attr("w:val").value_or("top");
            p.valign = v == "center" ? doc::PageVAlign::Center
                       : v == "both" ? doc::PageVAlign::Justify
                       : v == "bottom" ? doc::PageVAlign::Bottom
                                       : doc::PageVAlign::Top;
        } else if (n == "w:formProt") {
            p.formProt = attr_on_off(*el);
        } else if (n == "w:pgBorders") {
            p.pageBorders = read_borders(*el);
            p.pgOffsetFrom = el->attr("w:offsetFrom") == std::optional<std::string_view>("page")
                                 ? doc::PageBorderOffset::Page
                                 : doc::PageBorderOffset::Text;
        } else if (n == "w:bidi") {
            p.rtl = attr_on_off(*el);
        } else if (n == "w:textDirection") {
            if (auto v = el->attr("w:val")) {
                p.textDirection = doc::parse_text_direction(*v);
                p.textDirectionSet = true;
            }
        } else if (n == "w:footnotePr") {
            read_note_props(*el, p.footnotePr);
        } else if (n == "w:endnotePr") {
            read_note_props(*el, p.endnotePr);
        } else if (with_stories && (n == "w:headerReference" || n == "w:footerReference")) {
            bool header = n == "w:headerReference";
            auto part = read_header_footer(ctx, *el, rels, header);
            if (!part)
                continue;
            // A later reference of the same type replaces an earlier one, and one that could not
            // be read leaves its slot alone.
            doc::HeaderSet& set = header ? p.headers : p.footers;
            std::string_view type = el->attr("w:type").value_or("default");
            if (type == "first")
                set.first = part;
            else if (type == "even")
                set.even = part;
            else
                set.primary = part;
        }
    }
    // The former properties are read by the same function with stories off, so that an old
    // w:sectPr inside a tracked change adds no header or footer parts to the document.
    if (auto change = read_format_change<doc::SectionProps>(ctx, s, "w:sectPrChange", "w:sectPr",
                                                   [&](const XmlNode& old) { return read_section_props(ctx, old, rels, false); }))
        p.fmtChange = std::move(*change);
    return p;
}

}

doc::SectionProps read_section(ReaderContext& ctx, const XmlNode& sect_pr, Rels rels)
{
    return read_section_props(ctx, sect_pr, rels, true);
}

}
