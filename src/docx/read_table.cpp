/*
 * Reads a w:tbl element into a doc::Table: properties, column grid, then rows and their cells,
 * whose content goes back through the block reader and may hold further tables. read_table hands
 * the w:tr elements to read_row, which hands the w:tc elements to read_cell; one StoryState passes
 * through them by reference, so cells must be read in document order. Counts, spans and lengths
 * are clamped on the way in, rows without cells are dropped, and a table left with no rows yields
 * nothing.
 */
#include "docx/read_blocks.h"
#include "docx/read_controls.h"
#include "docx/read_props.h"
#include "docx/read_revisions.h"
#include "docx/read_table.h"
#include "docx/read_values.h"

#include "doc/prop_values.h"

#include <algorithm>

namespace calvera::docx {

namespace {

// Cell content is read this much deeper than its table, so that the nesting guard of the block
// reader counts the table, row, cell and content levels.
constexpr std::size_t kCellDepthStep = 4;
constexpr std::size_t kMaxGridColumns = 63;
constexpr std::size_t kMaxRows = 32'767;
constexpr std::size_t kMaxCellsPerRow = 63;
constexpr std::uint32_t kMaxSpan = 63;
constexpr float kDefaultColumnWidth = 72;

// A span of 0 can be stored by read_cell_props; for counting columns it stands for 1.
std::uint32_t span_of(const doc::CellProps& p) { return std::clamp<std::uint32_t>(p.span, 1, kMaxSpan); }

float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

struct Width {
    std::optional<float> points;
    std::optional<float> pct;
};

// "w:tblW", "w:tcW", "w:wBefore", "w:wAfter": twips by default, fiftieths of a percent for "pct"
// (or a number with a "%" sign).
Width read_width(const XmlNode& el)
{
    Width out;
    // Without w:type the value counts as twips. Types other than "pct" and "dxa", such as "auto",
    // leave both fields empty, as do zero, negative and unreadable values.
    std::string_view type = el.attr("w:type").value_or("dxa");
    auto raw = el.attr("w:w");
    if (!raw)
        return out;
    if (type == "pct") {
        std::string_view t = *raw;
        // Both spellings give the same result: "2500" is divided by 50 and "50%" by 1, each ending
        // as 50.
        bool percent_sign = !t.empty() && t.back() == '%';
        if (percent_sign)
            t.remove_suffix(1);
        if (auto v = attr_f64(t, percent_sign ? 1.0f : 50.0f); v && *v > 0)
            out.pct = clampf(*v, 0, 100);
    } else if (type == "dxa" || type.empty()) {
        if (auto v = attr_f64(*raw, 20); v && *v > 0)
            out.points = clampf(*v, 0, 1584 * 2);
    }
    return out;
}

std::optional<std::array<float, 4>> read_margins(const XmlNode& el)
{
    std::array<float, 4> m{};
    bool any = false;
    // The array order is top, left, bottom, right. The first name present settles the side even
    // when its value cannot be read, so w:left takes precedence over w:start.
    auto side = [&](std::size_t index, std::initializer_list<std::string_view> names) {
        for (auto name : names)
            if (const XmlNode* c = el.child(name)) {
                if (auto v = len_attr(*c, "w:w", 20)) {
                    m[index] = clampf(*v, 0, 1584);
                    any = true;
                }
                return;
            }
    };
    side(0, {"w:top"});
    side(1, {"w:left", "w:start"});
    side(2, {"w:bottom"});
    side(3, {"w:right", "w:end"});
    // Once one side is given, the missing ones count as 0 points; nullopt is kept for an element
    // that sets none, so the two cases stay distinct.
    if (!any)
        return std::nullopt;
    return m;
}

doc::TableLook read_look(const XmlNode& el)
{
    doc::TableLook look;
    auto flag = [&](std::string_view name) {
        auto v = el.attr(name);
        return v && (*v == "1" || *v == "true" || *v == "on");
    };
    // A w:firstRow attribute marks the newer form, and then the mask is not looked at.
    if (auto v = el.attr("w:val"); v && !el.attr("w:firstRow")) {
        // The older form packs the flags into a hexadecimal mask.
        unsigned mask = 0;
        for (char c : *v) {
            // Each character takes four bits, and one that is no hexadecimal digit counts as 0.
            // "04A0" gives 0x4A0: header row, first column and banded rows on, banded columns off.
            mask <<= 4;
            if (c >= '0' && c <= '9')
                mask |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                mask |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                mask |= static_cast<unsigned>(c - 'A' + 10);
        }
        look.headerRow = mask & 0x20;
        look.totalRow = mask & 0x40;
        look.firstColumn = mask & 0x80;
        look.lastColumn = mask & 0x100;
        // The banding bits and attributes say that banding is off, hence the negation; with
        // neither attribute given, both kinds of banding are on.
        look.bandedRows = !(mask & 0x200);
        look.bandedColumns = !(mask & 0x400);
        return look;
    }
    look.headerRow = flag("w:firstRow");
    look.totalRow = flag("w:lastRow");
    look.firstColumn = flag("w:firstColumn");
    look.lastColumn = flag("w:lastColumn");
    look.bandedRows = !flag("w:noHBand");
    look.bandedColumns = !flag("w:noVBand");
    return look;
}

}

// Also reads the w:tblPrEx exceptions of a row, which use the same elements. A repeated element
// overwrites what an earlier one set.
doc::TableProps read_table_props(ReaderContext& ctx, const XmlNode& tbl_pr)
{
    doc::TableProps p;
    for (const XmlChild& c : tbl_pr.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:tblStyle") {
            if (auto v = el->attr("w:val"); v && !v->empty())
                p.style = lookup_style_id(ctx, *v);
        } else if (n == "w:tblW") {
            auto w = read_width(*el);
            // Both fields are assigned, so that at most one of them is set after a repeated
            // w:tblW.
            p.width = w.points;
            p.widthPct = w.pct;
        } else if (n == "w:jc") {
            if (auto v = el->attr("w:val"))
                p.align = parse_jc(*v);
        } else if (n == "w:tblInd") {
            if (auto v = len_attr(*el, "w:w", 20))
                p.indent = clampf(*v, -1584, 1584);
        } else if (n == "w:tblBorders") {
            p.borders = read_borders(*el);
        } else if (n == "w:tblCellMar") {
            p.cellMargins = read_margins(*el);
        } else if (n == "w:tblLayout") {
            p.fixed = el->attr("w:type") == std::optional<std::string_view>("fixed");
        } else if (n == "w:tblLook") {
            p.look = read_look(*el);
        } else if (n == "w:shd") {
            p.shading = read_shading(ctx, *el);
        } else if (n == "w:tblCaption") {
            if (auto v = el->attr("w:val"))
                p.caption = *v;
        } else if (n == "w:tblDescription") {
            if (auto v = el->attr("w:val"))
                p.description = *v;
        } else if (n == "w:bidiVisual") {
            p.bidiVisual = attr_on_off(*el);
        }
    }
    // The recursion reads the former w:tblPr kept in a tracked change; the row and cell readers
    // below do the same with their own elements.
    if (auto change = read_format_change<doc::TableProps>(ctx, tbl_pr, "w:tblPrChange", "w:tblPr",
                                                   [&](const XmlNode& old) { return read_table_props(ctx, old); }))
        p.fmtChange = std::move(*change);
    return p;
}

doc::RowProps read_row_props(ReaderContext& ctx, const XmlNode& tr_pr)
{
    doc::RowProps p;
    for (const XmlChild& c : tr_pr.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:trHeight") {
            if (auto v = len_attr(*el, "w:val", 20); v && *v > 0)
                p.height = clampf(*v, 0, 1584);
            // The rule is taken even when the height is missing or not positive, in which case
            // p.height stays as it was.
            std::string_view rule = el->attr("w:hRule").value_or("atLeast");
            p.heightRule = rule == "exact" ? doc::HeightRule::Exact
                           : rule == "auto" ? doc::HeightRule::Auto
                                            : doc::HeightRule::AtLeast;
        } else if (n == "w:tblHeader") {
            p.header = attr_on_off(*el);
        } else if (n == "w:cantSplit") {
            p.cantSplit = attr_on_off(*el);
        } else if (n == "w:gridBefore") {
            if (auto v = int_attr(*el, "w:val"))
                p.gridBefore = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 63));
        } else if (n == "w:gridAfter") {
            if (auto v = int_attr(*el, "w:val"))
                p.gridAfter = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 63));
        } else if (n == "w:wBefore") {
            // Only a width in points is kept here; a percentage is dropped.
            p.wBefore = read_width(*el).points;
        } else if (n == "w:wAfter") {
            p.wAfter = read_width(*el).points;
        }
    }
    if (auto change = read_format_change<doc::RowProps>(ctx, tr_pr, "w:trPrChange", "w:trPr",
                                                   [&](const XmlNode& old) { return read_row_props(ctx, old); }))
        p.fmtChange = std::move(*change);
    return p;
}

doc::CellProps read_cell_props(ReaderContext& ctx, const XmlNode& tc_pr)
{
    doc::CellProps p;
    for (const XmlChild& c : tc_pr.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:tcW") {
            auto w = read_width(*el);
            p.width = w.points;
            p.widthPct = w.pct;
        } else if (n == "w:gridSpan") {
            if (auto v = int_attr(*el, "w:val"))
                p.span = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 63));
        } else if (n == "w:vMerge") {
            auto v = el->attr("w:val");
            // A w:vMerge without a value continues the merge above; only "restart" opens a new
            // one.
            p.vmerge = v == std::optional<std::string_view>("restart") ? doc::VMerge::Restart : doc::VMerge::Continue;
        } else if (n == "w:shd") {
            p.shading = read_shading(ctx, *el);
        } else if (n == "w:tcBorders") {
            p.borders = read_borders(*el);
        } else if (n == "w:vAlign") {
            std::string_view v = el->attr("w:val").value_or("top");
            p.valign = v == "center" ? doc::ContentVAlign::Center
                       : v == "bottom" ? doc::ContentVAlign::Bottom
                                       : doc::ContentVAlign::Top;
        } else if (n == "w:tcMar") {
            p.margins = read_margins(*el);
        } else if (n == "w:textDirection") {
            if (auto v = el->attr("w:val")) {
                p.textDirection = doc::parse_text_direction(*v);
                // Records that the cell names a direction itself, whatever the parsed value is.
                p.textDirectionSet = true;
            }
        } else if (n == "w:noWrap") {
            p.noWrap = attr_on_off(*el);
        } else if (n == "w:hideMark") {
            p.hideMark = attr_on_off(*el);
        }
    }
    if (auto change = read_format_change<doc::CellProps>(ctx, tc_pr, "w:tcPrChange", "w:tcPr",
                                                   [&](const XmlNode& old) { return read_cell_props(ctx, old); }))
        p.fmtChange = std::move(*change);
    return p;
}

namespace {

// Horizontally merged continuation cells are folded into the span of the cell they continue; the
// controls that begin at such a cell go with it.
void read_cell(ReaderContext& ctx, StoryState& story, const XmlNode& tc, doc::ControlWrap controls, Rels rels,
               std::size_t depth, doc::Row& row, std::size_t& examined)
{
    // Folded cells count as well, so the cap bounds the work done per row and not just the cells
    // stored.
    if (examined >= kMaxCellsPerRow)
        return;
    ++examined;
    doc::Cell cell;
    bool continues = false;
    if (const XmlNode* pr = tc.child("w:tcPr")) {
        cell.props = read_cell_props(ctx, *pr);
        // As with w:vMerge, anything but "restart" continues the cell to the left, a missing value
        // included.
        if (const XmlNode* h = pr->child("w:hMerge"))
            continues = h->attr("w:val") != std::optional<std::string_view>("restart");
    }
    // A continuation at the start of the row has nothing to join and is kept as a cell of its own.
    // Otherwise the spans are added, 2 and 1 giving 3, and the content of this cell is not read.
    if (continues && !row.cells.empty()) {
        auto& prev = row.cells.back().props;
        prev.span = std::min(span_of(prev) + span_of(cell.props), kMaxSpan);
        return;
    }
    // The cell's blocks must be complete before the story is finished on them, and both before the
    // cell is moved into the row.
    read_blocks(ctx, story, tc, rels, cell.blocks, depth + kCellDepthStep);
    finish_story(story, cell.blocks);
    cell.controls = std::move(controls);
    row.cells.push_back(std::move(cell));
}

void read_row(ReaderContext& ctx, StoryState& story, const XmlNode& tr, doc::ControlWrap controls, Rels rels,
              std::size_t depth, doc::Table& table)
{
    doc::Row row;
    if (const XmlNode* pr = tr.child("w:trPr"))
        row.props = read_row_props(ctx, *pr);
    // The exceptions have to come second: assigning row.props above replaces the whole struct and
    // would wipe them.
    if (const XmlNode* ex = tr.child("w:tblPrEx"))
        row.props.exceptions = read_table_props(ctx, *ex);
    std::size_t examined = 0;
    for (WrappedElement& tc : collect_rows_or_cells(tr, "w:tc"))
        read_cell(ctx, story, *tc.element, std::move(tc.controls), rels, depth, row, examined);
    row.controls = std::move(controls);
    if (!row.cells.empty())
        table.rows.push_back(std::move(row));
}

}

std::optional<doc::Table> read_table(ReaderContext& ctx, StoryState& story, const XmlNode& tbl, Rels rels,
                                     std::size_t depth)
{
    doc::Table table;
    if (const XmlNode* pr = tbl.child("w:tblPr"))
        table.props = read_table_props(ctx, *pr);
    // A w:gridCol without a width still takes its place as 0, so that later columns keep their
    // position; columns past 63 are ignored.
    if (const XmlNode* grid = tbl.child("w:tblGrid"))
        for (const XmlChild& c : grid->children)
            if (const XmlNode* col = c.element(); col && col->name == "w:gridCol" && table.grid.size() < kMaxGridColumns)
                table.grid.push_back(clampf(len_attr(*col, "w:w", 20).value_or(0), 0, 14400));
    std::size_t examined = 0;
    for (WrappedElement& tr : collect_rows_or_cells(tbl, "w:tr")) {
        // Rows that read_row drops for want of cells count too.
        if (examined++ >= kMaxRows)
            break;
        read_row(ctx, story, *tr.element, std::move(tr.controls), rels, depth, table);
    }
    if (table.rows.empty())
        return std::nullopt;
    // Without a grid, the row with the largest sum of spans sets the number of columns. One row
    // with spans 1 and 1 and another with 1 and 3 give 4 columns of 72 points each.
    if (table.grid.empty()) {
        std::size_t widest = 1;
        for (const auto& row : table.rows) {
            std::size_t columns = 0;
            for (const auto& cell : row.cells)
                columns += span_of(cell.props);
            widest = std::max(widest, columns);
        }
        table.grid.assign(std::min(widest, kMaxGridColumns), kDefaultColumnWidth);
    }
    return table;
}

}
