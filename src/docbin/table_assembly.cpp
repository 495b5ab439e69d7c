/*
 * Turns a flat run of paragraph records into blocks, folding consecutive table records into
 * tables. TableBuilder::run collects paragraphs in m_cell_blocks; a cell mark moves them into
 * m_cells through finish_cell, a row end moves the cells into m_rows through finish_row, and the
 * first record outside the table, or the end of the input, makes finish_table emit the result.
 * Grid, borders, alignment and indent come from the first record that has them. Between two tables
 * reset_table must follow finish_table, or these values would carry over to the next one.
 */
#include "docbin/table_assembly.h"

#include <algorithm>
#include <cmath>

namespace calvera::docbin {

namespace {

doc::TableProps fresh_table_props()
{
    doc::TableProps props;
    props.look.headerRow = true;
    props.look.bandedRows = true;
    props.look.firstColumn = true;
    return props;
}

// The index order is the one in which tap_from_grpprl stores the borders of modifier 0xD605.
doc::Borders borders_of(const std::array<std::optional<doc::Border>, 6>& b)
{
    doc::Borders out;
    out.top = b[0];
    out.left = b[1];
    out.bottom = b[2];
    out.right = b[3];
    out.between = b[4];
    out.inside_v = b[5];
    return out;
}

bool paragraph_text_empty(const doc::SharedBlock& block)
{
    const doc::Paragraph* p = block->paragraph();
    return p && p->text().empty();
}

// Good for a single run: the output is moved out at the end.
class TableBuilder {
public:
    doc::BlockList run(std::vector<ParagraphRecord> records);

private:
    void finish_cell();
    void finish_row(const TapProps& tap);
    void finish_table();
    void reset_table();

    doc::BlockList m_out;
    doc::TableProps m_props = fresh_table_props();
    std::vector<float> m_grid;
    std::vector<doc::Row> m_rows;
    // Set by the first record that has an indent, so that later rows can't shift the table.
    bool m_indent_taken = false;
    std::uint32_t m_depth = 0;
    std::vector<doc::Cell> m_cells;
    doc::BlockList m_cell_blocks;
    // The left and right boundary of each cell of each row, while every row so far has one pair per
    // cell: rows that cut the width differently (a merged cell written as one wide cell) are laid
    // on the grid of all their boundaries instead of the first row's.
    std::vector<std::vector<std::pair<float, float>>> m_row_edges;
    bool m_edges_known = true;
};

// Boundaries this close (in points) are one grid line: rows written by other programs round
// their cell widths separately.
constexpr float kGridSnap = 1.0f;

// The column widths of the grid of every boundary of the rows, with each cell's span and the
// columns before its row; false when the union has too many columns or a cell covers none.
bool lay_on_common_grid(std::vector<doc::Row>& rows, const std::vector<std::vector<std::pair<float, float>>>& edges,
                        std::vector<float>& grid)
{
    std::vector<float> lines;
    for (const auto& row : edges) {
        for (const auto& [left, right] : row) {
            lines.push_back(left);
            lines.push_back(right);
        }
    }
    std::sort(lines.begin(), lines.end());
    std::vector<float> merged;
    for (float line : lines) {
        // Measured from the line that opened the group, not from the last one absorbed: of 0, 0.8
        // and 1.6, the second joins 0 and the third starts a new line. A chain of close lines
        // therefore can't collapse into one.
        if (merged.empty() || line - merged.back() > kGridSnap)
            merged.push_back(line);
    }
    if (merged.size() < 2 || merged.size() - 1 > kMaxTableCells)
        return false;
    const auto column_of = [&](float line) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < merged.size(); ++i) {
            if (std::abs(merged[i] - line) < std::abs(merged[best] - line))
                best = i;
        }
        return best;
    };
    std::vector<std::vector<std::uint32_t>> spans(rows.size());
    std::vector<std::uint32_t> before(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::size_t at = edges[r].empty() ? 0 : column_of(edges[r].front().first);
        before[r] = static_cast<std::uint32_t>(at);
        for (const auto& [left, right] : edges[r]) {
            const std::size_t from = column_of(left);
            const std::size_t to = column_of(right);
            // Each cell must start at the column where the one before it ended and cover at least
            // one column. A gap, an overlap or a cell whose two edges snapped together can't be
            // expressed as a span.
            if (from != at || to <= from)
                return false;
            spans[r].push_back(static_cast<std::uint32_t>(to - from));
            at = to;
        }
    }
    // Nothing is written until all rows have passed, so a false return leaves rows and grid as
    // they were.
    grid.clear();
    for (std::size_t i = 0; i + 1 < merged.size(); ++i)
        grid.push_back(merged[i + 1] - merged[i]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].props.gridBefore = before[r];
        for (std::size_t k = 0; k < rows[r].cells.size(); ++k)
            rows[r].cells[k].props.span = spans[r][k];
    }
    return true;
}

void TableBuilder::finish_cell()
{
    doc::Cell cell;
    cell.blocks = std::move(m_cell_blocks);
    m_cell_blocks.clear();
    // An empty cell still gets one paragraph, so no cell is built without a block.
    if (cell.blocks.empty())
        cell.blocks.push_back(doc::share_block(doc::new_paragraph()));
    m_cells.push_back(std::move(cell));
}

// The properties are handed out before the merges run, because erasing cells shifts the positions
// that the cell numbers in tap are matched against.
void TableBuilder::finish_row(const TapProps& tap)
{
    for (std::size_t k = 0; k < m_cells.size(); ++k) {
        doc::CellProps& props = m_cells[k].props;
        const auto key = static_cast<std::uint8_t>(k);
        // The keys have eight bits; without this stop, cell 256 would take the entries of cell 0.
        if (k > 0xFF)
            break;
        for (const auto& [cell, v] : tap.vertMerges) {
            if (cell == key) {
                props.vmerge = v;
                break;
            }
        }
        for (const auto& [cell, v] : tap.widths) {
            if (cell == key) {
                props.width = v;
                break;
            }
        }
        // No break here, unlike the other loops: the last entry for a cell wins, so a later
        // shading modifier overrides an earlier one.
        for (const auto& [cell, v] : tap.shading) {
            if (cell == key)
                props.shading = v.explicit_rgb();
        }
        for (const auto& [cell, v] : tap.vertAligns) {
            if (cell == key) {
                props.valign = v;
                break;
            }
        }
    }
    // Three cells need four boundaries; with any other count the boundaries can't be paired with
    // the cells.
    const bool edges_fit = m_edges_known && !tap.cellBoundaries.empty() && tap.cellBoundaries.size() == m_cells.size() + 1;
    std::vector<std::pair<float, float>> edges;
    if (edges_fit) {
        for (std::size_t k = 0; k < m_cells.size(); ++k)
            edges.emplace_back(tap.cellBoundaries[k], tap.cellBoundaries[k + 1]);
    }
    std::size_t pairs = 0;
    for (const auto& [first, limit] : tap.merges) {
        if (pairs++ == kMaxTableCells)
            break;
        // limit is exclusive and may lie past the row's end. In a row of four cells, the merge (1,
        // 3) moves the blocks of cell 2 into cell 1, erases cell 2 and gives cell 1 span 2. A
        // range that covers fewer than two cells is skipped.
        const std::size_t m = std::min<std::size_t>(limit, m_cells.size());
        if (m < first || m - first < 2)
            continue;
        doc::Cell& head = m_cells[first];
        for (std::size_t k = first + 1; k < m; ++k) {
            for (auto& block : m_cells[k].blocks)
                head.blocks.push_back(std::move(block));
        }
        m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(first + 1),
                      m_cells.begin() + static_cast<std::ptrdiff_t>(m));
        head.props.span = static_cast<std::uint32_t>(std::min<std::size_t>(m - first, kMaxTableCells));
        if (edges_fit) {
            // The head takes the right edge of the last cell merged, which keeps edges as long as
            // m_cells; lay_on_common_grid relies on that.
            edges[first].second = edges[m - 1].second;
            edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(first + 1), edges.begin() + static_cast<std::ptrdiff_t>(m));
        }
        if (head.blocks.size() > 1 && paragraph_text_empty(head.blocks.front()))
            head.blocks.erase(head.blocks.begin());
    }
    doc::Row row;
    row.cells = std::move(m_cells);
    m_cells.clear();
    if (tap.height) {
        row.props.height = tap.height->value;
        row.props.heightRule = tap.height->rule == HeightKind::Exact ? doc::HeightRule::Exact : doc::HeightRule::AtLeast;
    }
    row.props.header = tap.header;
    row.props.cantSplit = tap.cantSplit;
    m_rows.push_back(std::move(row));
    // One row without edges rules out the common grid for the whole table, as the flag stays false
    // until reset_table.
    if (edges_fit)
        m_row_edges.push_back(std::move(edges));
    else
        m_edges_known = false;
}

void TableBuilder::finish_table()
{
    // Cells left without a row end still form a last row. A default TapProps brings no widths, so
    // they come from the table's grid.
    if (!m_cells.empty() || !m_cell_blocks.empty()) {
        finish_cell();
        finish_row(TapProps{});
        for (std::size_t k = 0; k < m_rows.back().cells.size(); ++k) {
            doc::CellProps& props = m_rows.back().cells[k].props;
            if (!props.width && props.span == 1 && k < m_grid.size())
                props.width = m_grid[k];
        }
    }
    if (m_rows.empty())
        return;
    if (m_edges_known && m_row_edges.size() == m_rows.size()) {
        const bool differ = std::any_of(m_row_edges.begin(), m_row_edges.end(),
                                        [&](const auto& row) { return row != m_row_edges.front(); });
        std::vector<float> grid;
        if (differ && lay_on_common_grid(m_rows, m_row_edges, grid))
            m_grid = std::move(grid);
    }
    // At this depth no table is made: the blocks go to the output one after another, in row and
    // cell order.
    if (m_depth >= 2) {
        for (auto& row : m_rows) {
            for (auto& cell : row.cells) {
                for (auto& block : cell.blocks)
                    m_out.push_back(std::move(block));
            }
        }
    } else {
        doc::Table table;
        table.props = m_props;
        table.grid = m_grid;
        table.rows = std::move(m_rows);
        m_out.push_back(doc::share_block(doc::Block(std::move(table))));
    }
    m_rows.clear();
}

void TableBuilder::reset_table()
{
    m_props = fresh_table_props();
    m_grid.clear();
    m_indent_taken = false;
    m_depth = 0;
    m_row_edges.clear();
    m_edges_known = true;
}

doc::BlockList TableBuilder::run(std::vector<ParagraphRecord> records)
{
    // At most one block per record; rows fold several into one.
    m_out.reserve(records.size());
    bool previous_in_table = false;
    for (ParagraphRecord& record : records) {
        const TapProps& tap = record.tap;
        const bool in_table = tap.inTable || tap.rowEnd || tap.cellMark;
        if (!in_table) {
            if (previous_in_table) {
                finish_table();
                reset_table();
            }
            m_out.push_back(doc::share_block(doc::Block(std::move(record.paragraph))));
            previous_in_table = false;
            continue;
        }
        previous_in_table = true;
        m_depth = std::max(m_depth, tap.depth);
        // Stays empty until a record brings at least two boundaries, so the first such record sets
        // the columns.
        if (m_grid.empty())
            m_grid = grid_from_boundaries(tap.cellBoundaries);
        if (tap.borders && !m_props.borders)
            m_props.borders = borders_of(*tap.borders);
        if (!m_props.align && tap.jc)
            m_props.align = *tap.jc == RowJc::Center ? doc::ParaAlign::Center
                                                     : (*tap.jc == RowJc::Right ? doc::ParaAlign::Right : doc::ParaAlign::Left);
        if (!m_indent_taken) {
            m_props.indent = tap.indent;
            m_indent_taken = tap.indent.has_value();
        }
        const bool empty_text = record.paragraph.text().empty();
        if (!tap.cellMark) {
            m_cell_blocks.push_back(doc::share_block(doc::Block(std::move(record.paragraph))));
            continue;
        }
        // An empty paragraph that carries the cell mark adds no block of its own; finish_cell
        // supplies one if the cell has nothing else.
        if (!tap.rowEnd) {
            if (!empty_text)
                m_cell_blocks.push_back(doc::share_block(doc::Block(std::move(record.paragraph))));
            finish_cell();
            continue;
        }
        if (!empty_text) {
            m_cell_blocks.push_back(doc::share_block(doc::Block(std::move(record.paragraph))));
            finish_cell();
        } else {
            // An empty row end may close a last cell or just the row. Four boundaries mean three
            // cells: with three closed and nothing pending, none is added; with two closed, one
            // more is. Without boundaries a cell is always added.
            const std::size_t expected = tap.cellBoundaries.empty() ? 0 : tap.cellBoundaries.size() - 1;
            if (!m_cell_blocks.empty() || tap.cellBoundaries.empty() || m_cells.empty() || m_cells.size() < expected)
                finish_cell();
        }
        finish_row(tap);
    }
    if (previous_in_table)
        finish_table();
    // m_out is a member, so a plain return would copy it.
    return std::move(m_out);
}

}

// Boundaries 0, 100, 90 and 200 give the widths 100, 0 and 110: a step back counts as zero. Fewer
// than two boundaries give an empty grid, and testing i + 1 avoids the wrap that size() - 1 would
// have on an empty list.
std::vector<float> grid_from_boundaries(const std::vector<float>& boundaries)
{
    std::vector<float> grid;
    for (std::size_t i = 0; i + 1 < boundaries.size() && grid.size() < kMaxTableCells; ++i)
        grid.push_back(std::max(boundaries[i + 1] - boundaries[i], 0.0f));
    return grid;
}

doc::BlockList assemble_doc_blocks(std::vector<ParagraphRecord> records)
{
    return TableBuilder().run(std::move(records));
}

}
