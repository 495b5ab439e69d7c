/*
 * Turns a table element into a doc::Table, working down from read_table through read_row to
 * read_cell, which hands the cell's content back to the block reader and so allows nested tables.
 * The property readers for tables, rows and cells each loop over child elements and start from
 * default values, and read themselves again for the old state of a tracked change. Counts are
 * capped on the way down, and a row without cells or a table without rows is dropped. The column
 * grid is settled last, because a missing one is derived from the finished rows.
 */
#include "docx/read/read_blocks.h"
#include "docx/ooxml_words.h"
#include "doc/props/bounds.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_controls.h"
#include "docx/read/read_props.h"
#include "docx/read/read_revisions.h"
#include "docx/read/read_table.h"
#include "docx/read/read_context.h"
#include "docx/read/read_values.h"
#include "docx/warnings.h"

#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

// Cell content is read this much deeper than its table, so that the nesting guard of the block
// reader counts the table, row, cell and content levels.
constexpr std::size_t kCellDepthStep = 4;
// Grid columns beyond this are passed over without a warning.
constexpr std::size_t kMaxGridColumns = 63;
constexpr std::size_t kMaxRows = 32'767;
constexpr std::size_t kMaxCellsPerRow = 63;
constexpr std::uint32_t kMaxSpan = 63;
// In points, one inch; used when the table gives no grid of its own.
constexpr float kDefaultColumnWidth = 72;
constexpr std::size_t kMaxAltTextChars = 10'000;

// Brings the span into 1 to 63 at the point of use, so sums over cells do not rely on how the
// field was filled.
std::uint32_t span_of(const doc::CellProps& p) { return std::clamp<std::uint32_t>(p.span, 1, kMaxSpan); }

float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

// At most one of the two lengths is set. Both empty with `changes` true means the element was
// understood but names no usable width, so the caller clears an earlier one.
struct Width {
    std::optional<float> points;
    std::optional<float> pct;
    bool changes = true;  // false for the types that leave both fields as they are
};

// "w:tblW" and "w:tcW": twips by default, fiftieths of a percent for "pct" (or a number with a "%"
// sign); "auto" and "nil" name no width. Tables may be wider than the page in percent, cells not.
Width read_width(const XmlNode& el, float max_pct, bool only_dxa_is_twips)
{
    Width out;
    std::string_view type = el.attr(w::kType).value_or("dxa");
    std::string_view raw = el.attr(w::kW).value_or(only_dxa_is_twips ? "" : "0");
    // An unknown type on a cell leaves its width alone, while on a table it is read as twips.
    if (type == "auto" || type == "nil" || (only_dxa_is_twips && type != "pct" && type != "dxa")) {
        out.changes = false;
        return out;
    }
    if (type == "pct") {
        bool percent_sign = !raw.empty() && raw.back() == '%';
        if (percent_sign)
            raw.remove_suffix(1);
        // Fiftieths and signed numbers meet here: "2500" and "50%" both give 50. The cap differs
        // by caller, so "6000" is 120 for a table but is cut to 100 for a cell.
        if (auto v = attr_f64(raw, percent_sign ? 1.0f : 50.0f); v && *v > 0)
            out.pct = clampf(*v, 0, max_pct);
    } else if (auto v = attr_f64(raw, doc::kTwipsPerPoint); v && *v > 0) {
        out.points = *v;
    }
    return out;
}

// "w:wBefore" and "w:wAfter": twips only.
std::optional<float> read_row_width(const XmlNode& el)
{
    auto type = el.attr(w::kType);
    // A missing type counts as twips.
    if (type && *type != "dxa")
        return std::nullopt;
    auto v = len_attr(el, w::kW, doc::kTwipsPerPoint);
    if (!v || *v < 0)
        return std::nullopt;
    // In points, 200 inches. Too large a width is cut, whereas a negative one is dropped above.
    return std::min(*v, 14400.0f);
}

// The order is top, left, bottom, right, and a side that is not given is 0.
std::array<float, 4> read_margins(const XmlNode& el)
{
    std::array<float, 4> m{};
    auto side = [&](std::size_t index, std::initializer_list<std::string_view> names) {
        // The first name found wins, so "left" takes precedence over "start" and "right" over
        // "end". The search stops there even if that element has no width, which then reads as 0.
        for (auto name : names)
            if (const XmlNode* c = el.child(name)) {
                m[index] = clampf(len_attr(*c, w::kW, doc::kTwipsPerPoint).value_or(0), 0, doc::kMaxLength);
                return;
            }
    };
    side(0, {w::kTop});
    side(1, {w::kLeft, w::kStart});
    side(2, {w::kBottom});
    side(3, {w::kRight, w::kEnd});
    return m;
}

// Passed through look_of_mask this gives header row, first column and banded rows on, with last
// row, last column and banded columns off.
constexpr std::uint32_t kDefaultLook = 0x04A0;

doc::TableLook look_of_mask(std::uint32_t mask)
{
    doc::TableLook look;
    look.headerRow = mask & 0x20;
    look.totalRow = mask & 0x40;
    look.firstColumn = mask & 0x80;
    look.lastColumn = mask & 0x100;
    // The two banding bits switch banding off, so they are negated; a mask of 0 therefore means
    // both bandings on.
    look.bandedRows = !(mask & 0x200);
    look.bandedColumns = !(mask & 0x400);
    return look;
}

// The older form packs the flags into a hexadecimal mask; the attribute forms, when present,
// override it flag by flag.
doc::TableLook read_look(const XmlNode& el)
{
    // A missing mask and one that is not valid hexadecimal both fall back to the default look.
    auto mask = el.attr(w::kVal) ? attr_hex_u32(*el.attr(w::kVal)) : std::nullopt;
    doc::TableLook look = look_of_mask(mask.value_or(kDefaultLook));
    auto apply = [&](std::string_view name, bool& flag, bool negated) {
        if (auto v = el.attr(name)) {
            bool on = !(*v == "false" || *v == "off" || *v == "0");
            // The banding attributes are negative like their bits: a value of "1" for the
            // horizontal one clears bandedRows.
            flag = negated ? !on : on;
        }
    };
    apply(w::kFirstRow, look.headerRow, false);
    apply(w::kLastRow, look.totalRow, false);
    apply(w::kFirstColumn, look.firstColumn, false);
    apply(w::kLastColumn, look.lastColumn, false);
    apply(w::kNoHBand, look.bandedRows, true);
    apply(w::kNoVBand, look.bandedColumns, true);
    return look;
}

// The fallback differs by axis, column for horizontal and paragraph for vertical, so the caller
// supplies it.
doc::AnchorRel anchor_rel(std::optional<std::string_view> v, doc::AnchorRel fallback)
{
    if (v == "margin")
        return doc::AnchorRel::Margin;
    if (v == "page")
        return doc::AnchorRel::Page;
    return fallback;
}

// A missing offset is 0, and the bound holds in both directions.
float float_offset(const XmlNode& el, std::string_view name, float bound)
{
    return clampf(len_attr(el, name, doc::kTwipsPerPoint).value_or(0), -bound, bound);
}

// Position and distances of a floating table. Alignment words are looked up only when present;
// otherwise those fields keep their defaults.
doc::TableFloat read_float(const XmlNode& el)
{
    doc::TableFloat f;
    f.hRel = anchor_rel(el.attr(w::kHorzAnchor), doc::AnchorRel::Column);
    f.vRel = anchor_rel(el.attr(w::kVertAnchor), doc::AnchorRel::Paragraph);
    f.x = float_offset(el, w::kTblpX, 31680);
    f.y = float_offset(el, w::kTblpY, 31680);
    if (auto v = el.attr(w::kTblpXSpec))
        f.hAlign = find_float_x_align(*v);
    if (auto v = el.attr(w::kTblpYSpec))
        f.vAlign = find_float_y_align(*v);
    // The order here is left, top, right, bottom, unlike read_margins. Negative distances are
    // raised to 0.
    f.dist = {std::max(float_offset(el, w::kLeftFromText, doc::kMaxLength), 0.0f),
              std::max(float_offset(el, w::kTopFromText, doc::kMaxLength), 0.0f),
              std::max(float_offset(el, w::kRightFromText, doc::kMaxLength), 0.0f),
              std::max(float_offset(el, w::kBottomFromText, doc::kMaxLength), 0.0f)};
    // Overlap is allowed unless a later element forbids it, so reading a second position element
    // also resets this flag.
    f.overlap = true;
    return f;
}

// Cuts by characters and not by bytes, so a multi-byte character is not split at the limit. A
// missing value gives an empty string.
doc::OptStr capped_val(const XmlNode& el, std::size_t max_chars)
{
    auto v = el.attr(w::kVal);
    return v ? doc::OptStr(base::utf8::take_chars(*v, max_chars)) : doc::OptStr();
}

}

// Serves the table's own properties and also the exceptions that a single row may carry.
doc::TableProps read_table_props(ReaderContext& ctx, const XmlNode& tbl_pr)
{
    doc::TableProps p;
    // Set before the loop so that properties without a look element still get the default look.
    p.look = look_of_mask(kDefaultLook);
    for (const XmlChild& c : tbl_pr.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == w::kTblStyle) {
            if (auto v = el->attr(w::kVal); v && !v->empty())
                p.style = lookup_style_id(ctx, *v);
            else
                p.style = {};
        } else if (n == w::kTblW) {
            // An automatic width leaves a previously read one in place, while a width of 0 clears
            // it. The percentage may reach 1000 here.
            if (auto w = read_width(*el, 1000, false); w.changes) {
                p.width = w.points;
                p.widthPct = w.pct;
            }
        } else if (n == w::kJc) {
            // An element without a value removes an alignment set earlier.
            if (auto v = el->attr(w::kVal))
                p.align = parse_jc(*v);
            else
                p.align.reset();
        } else if (n == w::kTblInd) {
            p.indent = len_attr(*el, w::kW, doc::kTwipsPerPoint);
        } else if (n == w::kTblpPr) {
            p.placement = doc::TableFloat(read_float(*el));
        } else if (n == w::kTblOverlap) {
            // Only a floating table can overlap; before its position there is nothing to change.
            if (p.placement)
                p.placement->overlap = el->attr(w::kVal) != "never";
        } else if (n == w::kTblBorders) {
            p.borders = read_borders(*el);
        } else if (n == w::kTblCellMar) {
            p.cellMargins = read_margins(*el);
        } else if (n == w::kTblLayout) {
            p.fixed = el->attr(w::kType) == "fixed";
        } else if (n == w::kTblLook) {
            p.look = read_look(*el);
        } else if (n == w::kShd) {
            p.shading = read_shading(ctx, *el);
        } else if (n == w::kTblCaption) {
            p.caption = capped_val(*el, kMaxAltTextChars);
        } else if (n == w::kTblDescription) {
            p.description = capped_val(*el, kMaxAltTextChars);
        } else if (n == w::kBidiVisual) {
            p.bidiVisual = attr_on_off(*el);
        }
    }
    // The recorded old properties go through this same method, so both states follow the same
    // limits and defaults.
    if (auto change = read_format_change<doc::TableProps>(ctx, tbl_pr, w::kTblPrChange, w::kTblPr,
                                                   [&](const XmlNode& old) { return read_table_props(ctx, old); }))
        p.fmtChange = std::move(*change);
    return p;
}

doc::RowProps read_row_props(ReaderContext& ctx, const XmlNode& tr_pr)
{
    doc::RowProps p;
    auto grid_count = [](const XmlNode& el) {
        // Grid columns skipped before or after the cells: a missing or negative count becomes 0, a
        // large one 63.
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(int_attr(el, w::kVal).value_or(0), 0, 63));
    };
    for (const XmlChild& c : tr_pr.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == w::kTrHeight) {
            auto v = len_attr(*el, w::kVal, doc::kTwipsPerPoint);
            // The sign is dropped, so -400 twips becomes 20 points. An element without a usable
            // value clears the height but still sets the rule.
            p.height = v ? std::optional<float>(std::fabs(*v)) : std::nullopt;
            p.heightRule = parse_height_rule(el->attr(w::kHRule).value_or(""));
        } else if (n == w::kTblHeader) {
            p.header = attr_on_off(*el);
        } else if (n == w::kCantSplit) {
            p.cantSplit = attr_on_off(*el);
        } else if (n == w::kGridBefore) {
            p.gridBefore = grid_count(*el);
        } else if (n == w::kGridAfter) {
            p.gridAfter = grid_count(*el);
        } else if (n == w::kWBefore) {
            p.wBefore = read_row_width(*el);
        } else if (n == w::kWAfter) {
            p.wAfter = read_row_width(*el);
        } else if (n == w::kIns) {
            // Marks the whole row as inserted or, below, deleted. The two are separate fields, so
            // a row can carry both.
            p.ins = intern_docx_revision(ctx, doc::RevisionKind::Insert, *el);
        } else if (n == w::kDel) {
            p.del = intern_docx_revision(ctx, doc::RevisionKind::Delete, *el);
        }
    }
    if (auto change = read_format_change<doc::RowProps>(ctx, tr_pr, w::kTrPrChange, w::kTrPr,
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
        const std::string_view n = el->name;
        if (n == w::kTcW) {
            // A cell cannot exceed 100 percent, and types other than twips or percent are left
            // aside.
            if (auto w = read_width(*el, 100, true); w.changes) {
                p.width = w.points;
                p.widthPct = w.pct;
            }
        } else if (n == w::kGridSpan) {
            // A missing or zero span becomes 1, so a cell takes up at least one grid column.
            p.span = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(int_attr(*el, w::kVal).value_or(1), 1, std::int64_t{kMaxSpan}));
        } else if (n == w::kVMerge) {
            // The bare element continues the cell above; only "restart" begins a new merged block.
            p.vmerge = el->attr(w::kVal) == "restart" ? doc::VMerge::Restart : doc::VMerge::Continue;
        } else if (n == w::kShd) {
            p.shading = read_shading(ctx, *el);
        } else if (n == w::kTcBorders) {
            p.borders = read_borders(*el);
        } else if (n == w::kVAlign) {
            p.valign = parse_cell_valign(el->attr(w::kVal).value_or("top"));
        } else if (n == w::kTcMar) {
            p.margins = read_margins(*el);
        } else if (n == w::kTextDirection) {
            auto v = el->attr(w::kVal);
            p.textDirection = parse_text_direction(v.value_or(""));
            // Only the explicit default direction needs remembering; the others show in the value.
            p.textDirectionSet = v == "lrTb";
        } else if (n == w::kNoWrap) {
            p.noWrap = attr_on_off(*el);
        } else if (n == w::kHideMark) {
            p.hideMark = attr_on_off(*el);
        }
    }
    if (auto change = read_format_change<doc::CellProps>(ctx, tc_pr, w::kTcPrChange, w::kTcPr,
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
    // Once the reading budget is spent, the remaining cells are skipped and the row keeps what it
    // has so far.
    if (read_budget_exceeded())
        return;
    if (examined >= kMaxCellsPerRow) {
        // Once per row: the cells beyond are dropped, and the user is told so.
        if (examined++ == kMaxCellsPerRow)
            docx::warn(kReadLogTarget, "docx: a table row has more than 63 cells; the rest are dropped");
        return;
    }
    // Counted before the merge test, so cells folded into a neighbour use up the limit too.
    ++examined;
    charge_built(1, 0);
    doc::Cell cell;
    bool continues = false;
    if (const XmlNode* pr = tc.child(w::kTcPr)) {
        cell.props = read_cell_props(ctx, *pr);
        // Like every cell property, a repeated merge mark counts as the last one written.
        for (const XmlChild& c : pr->children)
            if (const XmlNode* h = c.element(); h && h->name == w::kHMerge)
                continues = h->attr(w::kVal) != "restart";
    }
    // A continuation at the start of a row has no cell to extend, so it is kept as an ordinary
    // cell.
    if (continues && !row.cells.empty()) {
        auto& prev = row.cells.back().props;
        // Spans of 2 and 1 become 3, while 60 and 10 stop at 63. The method returns before reading
        // content, so the blocks of a folded cell do not reach the document.
        prev.span = std::min(span_of(prev) + span_of(cell.props), kMaxSpan);
        return;
    }
    read_blocks(ctx, story, tc, rels, cell.blocks, depth + kCellDepthStep);
    finish_story(story, cell.blocks);
    cell.controls = std::move(controls);
    row.cells.push_back(std::move(cell));
}

// Reads the row's properties and exceptions, then its cells in order. The order matters because a
// merged cell extends the one stored just before it.
void read_row(ReaderContext& ctx, StoryState& story, const XmlNode& tr, doc::ControlWrap controls, Rels rels,
              std::size_t depth, doc::Table& table)
{
    doc::Row row;
    if (const XmlNode* pr = tr.child(w::kTrPr))
        row.props = read_row_props(ctx, *pr);
    if (const XmlNode* ex = tr.child(w::kTblPrEx))
        row.props.exceptions = read_table_props(ctx, *ex);
    // Starts at zero for this row, so both the cell limit and its warning apply per row.
    std::size_t examined = 0;
    // Cells may sit inside content controls; the collected list pairs them with their controls,
    // which are moved out because the list is not used again.
    for (WrappedElement& tc : collect_rows_or_cells(tr, w::kTc))
        read_cell(ctx, story, *tc.element, std::move(tc.controls), rels, depth, row, examined);
    row.controls = std::move(controls);
    // A row left without cells is dropped together with its properties and controls, so rows that
    // reach the table have at least one cell.
    if (!row.cells.empty()) {
        charge_built(1, 0);
        table.rows.push_back(std::move(row));
    }
}

}

// Gives nothing when no row survives, so the caller must be ready for a table element that
// produces no table.
std::optional<doc::Table> read_table(ReaderContext& ctx, StoryState& story, const XmlNode& tbl, Rels rels,
                                     std::size_t depth)
{
    doc::Table table;
    if (const XmlNode* pr = tbl.child(w::kTblPr))
        table.props = read_table_props(ctx, *pr);
    if (const XmlNode* grid = tbl.child(w::kTblGrid))
        for (const XmlChild& c : grid->children)
            if (const XmlNode* col = c.element(); col && col->name == w::kGridCol && table.grid.size() < kMaxGridColumns)
                table.grid.push_back(clampf(len_attr(*col, w::kW, doc::kTwipsPerPoint).value_or(0), 0, 14400));
    std::size_t examined = 0;
    for (WrappedElement& tr : collect_rows_or_cells(tbl, w::kTr)) {
        // Counts the rows looked at, not those stored, so empty rows use up the limit as well.
        // Leaving the loop here also means one warning at most.
        if (examined++ >= kMaxRows) {
            docx::warn(kReadLogTarget, "docx: a table has more than 32767 rows; the rest are dropped");
            break;
        }
        read_row(ctx, story, *tr.element, std::move(tr.controls), rels, depth, table);
    }
    if (table.rows.empty())
        return std::nullopt;
    // Without a grid, the row with the largest total span sets the number of columns. This has to
    // follow the row loop, when merged cells already carry their full spans.
    if (table.grid.empty()) {
        std::size_t widest = 1;
        for (const auto& row : table.rows) {
            std::size_t columns = 0;
            for (const auto& cell : row.cells)
                columns += span_of(cell.props);
            widest = std::max(widest, columns);
        }
        // A row of spans 2 and 1 gives three columns of 72 points. The total can exceed 63 when
        // wide cells add up, hence the second cap.
        table.grid.assign(std::min(widest, kMaxGridColumns), kDefaultColumnWidth);
    }
    return table;
}

}
