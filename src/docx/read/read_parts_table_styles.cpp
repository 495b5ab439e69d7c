/*
 * Reads a table style's formatting for whole tables and for conditional regions. Table-wide values
 * come first and the regions follow in file order, so a whole-table region can override what the
 * style's own table and cell properties set. Most of the result is returned, but the paragraph and
 * character formatting of a whole-table region is written straight into the style passed in.
 */
#include "docx/read/read_parts_internal.h"

#include "doc/props/overlay.h"
#include "doc/props/wordml_names.h"
#include "doc/styles/style.h"
#include "docx/read/read_props.h"
#include "docx/read/read_table.h"
#include "docx/read/read_values.h"

#include <algorithm>

namespace calvera::docx::read_parts_detail {

namespace {

// Counts each region element met, including those whose type is unknown.
constexpr std::size_t kMaxTableStyleRegions = 64;
constexpr std::int64_t kMaxBandSize = 1000;

}

std::optional<doc::TableStyleParts> read_table_style_parts(ReaderContext& ctx, const XmlNode& el, doc::Style& style)
{
    doc::TableStyleParts parts;
    if (const XmlNode* tbl_pr = el.child(w::kTblPr)) {
        doc::TableProps table = read_table_props(ctx, *tbl_pr);
        if (table.borders)
            parts.borders = *table.borders;
        parts.fill = table.shading;
        parts.cellMargins = table.cellMargins;
        // A size that is zero, negative or unreadable leaves the default, and 5000 is cut to 1000.
        if (const XmlNode* band = tbl_pr->child(w::kTblStyleRowBandSize))
            if (auto v = int_attr(*band, w::kVal); v && *v > 0)
                parts.bandSize = static_cast<std::uint32_t>(std::min(*v, kMaxBandSize));
    }
    // The style's own cell properties give every cell its vertical alignment; a whole-table region
    // below may set it again.
    if (const XmlNode* tc_pr = el.child(w::kTcPr)) {
        if (const auto valign = read_cell_props(ctx, *tc_pr).valign) {
            doc::PartFormat whole;
            whole.vAlign = valign;
            parts.regions.insert_or_assign(doc::TableRegion::WholeTable, std::move(whole));
        }
    }
    std::size_t visited = 0;
    for (const XmlChild& c : el.children) {
        const XmlNode* pr = c.element();
        if (!pr || pr->name != w::kTblStylePr)
            continue;
        if (++visited > kMaxTableStyleRegions)
            break;
        auto region = doc::parse_table_region(pr->attr(w::kType).value_or(""));
        if (!region)
            continue;
        doc::PartFormat format;
        if (const XmlNode* rpr = pr->child(w::kRPr))
            format.chr = read_props(ctx, *rpr);
        if (const XmlNode* tc_pr = pr->child(w::kTcPr)) {
            doc::CellProps cell = read_cell_props(ctx, *tc_pr);
            format.fill = cell.shading;
            if (cell.borders)
                format.borders = *cell.borders;
            format.vAlign = cell.valign;
        }
        doc::ParaProps para;
        if (const XmlNode* ppr = pr->child(w::kPPr)) {
            para = read_para_props(ctx, *ppr).props;
            format.align = para.align;
        }
        // A conditional region is stored as one unit. What follows spreads a whole-table region
        // over the style, the shared fill and borders, and the whole-table entry.
        if (*region != doc::TableRegion::WholeTable) {
            doc::set_table_style_region(parts, *region, std::move(format));
            continue;
        }
        doc::overlay_para_props(style.para, para);
        doc::overlay_char_props(style.chr, format.chr);
        if (format.fill)
            parts.fill = format.fill;
        if (const XmlNode* tbl_pr = pr->child(w::kTblPr))
            if (const XmlNode* borders = tbl_pr->child(w::kTblBorders))
                parts.borders = read_borders(*borders);
        // Starts from the entry already there, so values set earlier survive: if the style's cell
        // properties gave a vertical alignment and this region gives just a paragraph alignment,
        // both are kept.
        if (format.align || format.vAlign) {
            doc::PartFormat whole = parts.regions.get(doc::TableRegion::WholeTable)
                                        ? *parts.regions.get(doc::TableRegion::WholeTable)
                                        : doc::PartFormat{};
            if (format.align)
                whole.align = format.align;
            if (format.vAlign)
                whole.vAlign = format.vAlign;
            parts.regions.insert_or_assign(doc::TableRegion::WholeTable, std::move(whole));
        }
    }
    // No record is returned when nothing was set, though the style may have been changed above all
    // the same.
    if (parts == doc::TableStyleParts{})
        return std::nullopt;
    return parts;
}

}
