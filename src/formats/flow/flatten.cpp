/*
 * Walks the document's blocks into flow blocks and holds the entry points the writers call. Block
 * lists, blocks and tables call one another: a paragraph is flattened elsewhere in the class,
 * while a table sends each cell's blocks back through block_list. Two counters travel with the
 * recursion, depth for tables inside tables and nesting for every level of block list, and each
 * has its own limit. One Flattener serves a whole export, so its counters and style caches carry
 * on from block to block. The remaining functions work out list labels, revision marks and the
 * default text size.
 */
#include "formats/flow/flatten.h"

#include "formats/flow/flatten_internal.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace calvera::formats::flow {

namespace flatten_detail {

namespace {

// A span of 0 counts as 1, so each cell takes up at least one grid column.
std::uint32_t clamped_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxColSpan); }

// Grid columns that a row skips before its first cell (gridBefore) or leaves after its last
// (gridAfter). The text formats have no such columns: without a cell in their place the row's cells
// would slide to the left, and a grid whose every row skips one would lose that column.
std::uint32_t skipped_columns(std::uint32_t columns) { return std::min<std::uint32_t>(columns, kMaxColSpan); }

// The empty cell that stands for skipped columns.
FlowCell skipped_cell(std::uint32_t columns, bool header)
{
    FlowCell cell;
    cell.col_span = columns;
    cell.header = header;
    return cell;
}

bool any_border_visible(const doc::Borders& borders)
{
    return border_visible(borders.top) || border_visible(borders.left) || border_visible(borders.bottom) ||
           border_visible(borders.right) || border_visible(borders.between) || border_visible(borders.inside_v);
}

bool any_cell_has_visible_border(const std::vector<doc::Row>& rows)
{
    for (const auto& row : rows) {
        for (const auto& cell : row.cells) {
            if (cell.props.borders && any_border_visible(*cell.props.borders))
                return true;
        }
    }
    return false;
}

}

FlowTable Flattener::table(const doc::Table& table, std::size_t depth, std::size_t nesting)
{
    FlowTable out;
    out.widths = table.grid;
    out.rtl = table.props.bidiVisual;
    const bool table_borders_visible = table.props.borders && any_border_visible(*table.props.borders);
    // A table style is enough to count as bordered, since its own borders are not looked at here.
    // Without a style, one visible border on the table or on a single cell is enough.
    out.borderless = !table.props.style && !table_borders_visible && !any_cell_has_visible_border(table.rows);
    // A table of one row gets no header from the table look, as it would have no body left; the
    // row's own header flag still counts.
    const bool first_row_header = table.rows.size() > 1 && table.props.look.headerRow;

    // The grid column each cell starts at, to follow vertical merges down the rows.
    std::vector<std::vector<std::uint32_t>> starts(table.rows.size());
    // Uses the same limits as the cells written below, so the merge search and the written spans
    // agree on columns. A row that skips 1 column and has spans 2 and 1 gets starts 1 and 3.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::uint32_t column = skipped_columns(table.rows[r].props.gridBefore);
        for (const auto& cell : table.rows[r].cells) {
            starts[r].push_back(column);
            column += clamped_span(cell.props.span);
        }
    }
    // Finds the cell whose span includes the column, not just one that starts there, as rows may
    // be divided differently. It gives null when the column falls in skipped columns or past the
    // row's last cell.
    const auto cell_covering = [&](std::size_t r, std::uint32_t column) -> const doc::Cell* {
        const auto& cells = table.rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (starts[r][c] <= column && column < starts[r][c] + clamped_span(cells[c].props.span))
                return &cells[c];
        }
        return nullptr;
    };

    out.rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const doc::Row& row = table.rows[r];
        FlowRow flow_row;
        flow_row.cells.reserve(row.cells.size() + 2);
        const bool header = row.props.header || (r == 0 && first_row_header);
        if (const auto before = skipped_columns(row.props.gridBefore); before > 0)
            flow_row.cells.push_back(skipped_cell(before, header));
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const doc::Cell& cell = row.cells[c];
            FlowCell flow_cell;
            flow_cell.blocks = block_list(cell.blocks, depth + 1, nesting + 1);
            if (cell.props.borders)
                flow_cell.borders = *cell.props.borders;
            flow_cell.shading = cell.props.shading;
            flow_cell.col_span = clamped_span(cell.props.span);
            flow_cell.merged = cell.props.vmerge == doc::VMerge::Continue;
            flow_cell.header = header;
            // Counts the rows directly below whose cell at this start column continues the merge,
            // and stops at the first that does not. Two continuing rows followed by an unmerged
            // one give a row span of 3; a restart with nothing under it gives 1.
            if (cell.props.vmerge == doc::VMerge::Restart) {
                std::uint32_t count = 0;
                for (std::size_t below = r + 1; below < table.rows.size(); ++below) {
                    const doc::Cell* next = cell_covering(below, starts[r][c]);
                    if (!next || next->props.vmerge != doc::VMerge::Continue)
                        break;
                    ++count;
                }
                flow_cell.row_span = 1 + count;
            }
            flow_row.cells.push_back(std::move(flow_cell));
        }
        if (const auto after = skipped_columns(row.props.gridAfter); after > 0)
            flow_row.cells.push_back(skipped_cell(after, header));
        out.rows.push_back(std::move(flow_row));
    }
    return out;
}

std::vector<FlowBlock> Flattener::block_list(const doc::BlockList& blocks, std::size_t depth, std::size_t nesting)
{
    std::vector<FlowBlock> out;
    // Ends the recursion for content nested too deeply: the list comes back empty and its blocks
    // are left out.
    if (nesting > kMaxNesting)
        return out;
    out.reserve(blocks.size());
    for (const auto& block : blocks)
        this->block(*block, out, depth, nesting);
    return out;
}

void Flattener::block(const doc::Block& block, std::vector<FlowBlock>& out, std::size_t depth, std::size_t nesting)
{
    if (const doc::Paragraph* p = block.paragraph()) {
        paragraph(*p, out);
        return;
    }
    const doc::Table& t = *block.table();
    // Below the limit the table is kept as a table, and its cells are walked one level deeper.
    if (depth < kMaxTableDepth) {
        out.emplace_back(table(t, depth, nesting));
        return;
    }
    // At the depth limit the table is dissolved and its cells' blocks are appended in row order,
    // so the text survives without the grid. Passing kMaxTableDepth on dissolves any table inside
    // as well, while the growing nesting value still bounds the recursion.
    for (const auto& row : t.rows) {
        for (const auto& cell : row.cells) {
            auto inner = block_list(cell.blocks, kMaxTableDepth, nesting + 1);
            std::move(inner.begin(), inner.end(), std::back_inserter(out));
        }
    }
}

}

namespace {

using flatten_detail::Flattener;

// Repeats one letter rather than counting in base 26: 2 gives "b", and 28 gives m = 27, hence two
// letters and "bb". The number must be at least 1, because 0 would wrap in the subtraction;
// list_marker_text passes no less. The upper limit keeps the label short.
std::string letters_number(std::uint32_t n)
{
    const std::uint32_t m = std::min(n, kMaxLetterNumber) - 1;
    return std::string(m / 26 + 1, static_cast<char>('a' + m % 26));
}

// Takes the largest numeral that fits until nothing is left, which works because the table runs
// downward and includes the subtractive pairs. 14 gives "x", then "iv". Zero would give an empty
// string.
std::string roman_number(std::uint32_t n)
{
    struct Numeral {
        std::uint32_t value;
        std::string_view text;
    };
    constexpr Numeral kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                     {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                     {5, "v"},    {4, "iv"},   {1, "i"}};
    n = std::min(n, kMaxRomanNumber);
    std::string out;
    for (const auto& numeral : kNumerals) {
        while (n >= numeral.value) {
            out += numeral.text;
            n -= numeral.value;
        }
    }
    return out;
}

}

FlowDoc export_blocks(const doc::Document& document, Revisions revisions, Notes notes)
{
    Flattener flattener(document, revisions, notes);
    FlowDoc out;
    out.blocks = flattener.block_list(document.body, 0, 0);
    const auto& core = *document.core;
    out.title = core.title;
    out.subject = core.subject;
    out.keywords = core.keywords;
    out.description = core.description;
    out.author = core.creator;
    out.created = core.created;
    return out;
}

void export_blocks_in_turn(const doc::Document& document, Revisions revisions,
                           const std::function<void(std::vector<FlowBlock>&)>& each)
{
    // Shared by all the body blocks, so list numbering and the style caches run on as they do in
    // export_blocks.
    Flattener flattener(document, revisions);
    std::vector<FlowBlock> out;
    for (const auto& block : document.body) {
        // The vector is reused, so the callback may move blocks out of it but must not keep
        // references into it after returning.
        out.clear();
        flattener.block(*block, out, 0, 0);
        each(out);
    }
}

ParagraphClass classify_paragraph(const doc::Document& document, const doc::Paragraph& paragraph)
{
    Flattener flattener(document, Revisions::Drop);
    return flattener.classify(paragraph);
}

RevisionMarks export_revision_marks(std::span<const doc::Revision> revisions, const doc::CharProps& props)
{
    const auto mark = [&](std::uint32_t index) {
        if (index < revisions.size())
            return FlowRevision{revisions[index].author, revisions[index].date, index};
        return FlowRevision{};
    };
    RevisionMarks out;
    if (props.ins)
        out.ins = mark(*props.ins);
    if (props.del)
        out.del = mark(*props.del);
    return out;
}

std::string list_marker_text(ListMarkerState& state, ListKind kind, std::uint8_t level)
{
    // Levels past the last one share its slot, which keeps the array index in range.
    const std::size_t slot = std::min(level, kMaxListLevel);
    // An item of the same kind continues the count, and a change of kind restarts it at 1. The
    // count stops at the largest value instead of wrapping to 0, so the label functions get at
    // least 1.
    if (state.kinds[slot] == kind) {
        if (state.counters[slot] < std::numeric_limits<std::uint32_t>::max())
            ++state.counters[slot];
    } else {
        state.kinds[slot] = kind;
        state.counters[slot] = 1;
    }
    // An item ends the lists below it. Numbered items at levels 0, 1, 1, 0, 1 are labelled "1.",
    // "a.", "b.", "2." and "a." again.
    for (std::size_t deeper = slot + 1; deeper < kListLevelCount; ++deeper)
        state.counters[deeper] = 0;
    constexpr std::string_view kBullets[] = {"•", "◦", "▪"};
    if (kind == ListKind::Bullet)
        return std::string(kBullets[level % 3]);
    const std::uint32_t n = state.counters[slot];
    switch (level % 3) {
    case 0:
        return std::to_string(n) + ".";
    case 1:
        return letters_number(n) + ".";
    default:
        return roman_number(n) + ".";
    }
}

std::string paragraph_export_text(const FlowPara& para) { return para_text_symbols_mapped(para); }

int body_text_half_points(const doc::Document& document)
{
    // Only the Normal style is resolved, with no direct formatting laid over it.
    const float size = doc::resolve_char_style(*document.styles, doc::kNormalStyleId, nullptr, {}).size;
    if (!std::isfinite(size))
        return 24;
    // Doubles points to half points and rounds, so 11.5 becomes 23. The limits keep a tiny or huge
    // style size within 1 point and the largest font size.
    return static_cast<int>(std::clamp<long>(std::lround(size * 2), 2, doc::kMaxFontHalfPoints));
}

}
