/*
 * Turns pen and eraser gestures, given in page points, into edits of the document's tables. A pen
 * stroke is first classified against the cell boxes of the laid-out page: it becomes a one-cell
 * table, a column split or a row split. An eraser point is matched to the border between two
 * neighbouring cells, which then merge or lose that border. Page geometry comes from the layout
 * and edits go to the document, so row and cell indexes taken from boxes are checked against the
 * table before they are used. Successful edits end by placing the caret in a cell and returning
 * the selection as JSON.
 */
#include "engine/cmd/table/table_draw.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "doc/paragraph.h"
#include "doc/props/bounds.h"
#include "doc/story.h"
#include "engine/cmd/file/export.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/position_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kNeedPage = "`page` (number) is required";
// The 12 pt in this text repeats `kMinRectSide`, so the two have to change together.
constexpr std::string_view kBadStroke =
    "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line across "
    "table cells";
constexpr std::string_view kNoText = "there's no text to put a table at there";
constexpr std::string_view kInsideTable = "draw new tables outside a table; inside one, draw a line to split cells";
constexpr std::string_view kNoParagraph = "there's no paragraph there";
constexpr std::string_view kNotCrossed = "the line doesn't cross a table cell";
constexpr std::string_view kTableGone = "the table isn't there any more";
constexpr std::string_view kPartOfMerge = "the line crosses only part of a merged cell; draw it across the whole cell";
constexpr std::string_view kBorderThere = "there's already a border there";
constexpr std::string_view kOneRow = "draw the line within one row";
constexpr std::string_view kTooManyRows = "the table has too many rows";
constexpr std::string_view kMergedRows =
    "splitting a vertically merged cell across rows isn't supported; erase its merge first";
constexpr std::string_view kRowGone = "the row isn't there any more";
constexpr std::string_view kNoBorder = "there's no border between two cells there";
constexpr std::string_view kCellsGone = "the cells aren't there any more";
constexpr std::string_view kAlreadyMerged = "those cells are already merged";

// Same ceiling as the clamp in `effective_span`: one cell may span the whole grid, so a wider grid
// would hold spans that get cut short when they are read back.
constexpr std::size_t kMaxGridColumns = 63;
constexpr std::size_t kMaxRows = 32767;
// Serves twice in `classify_stroke`: as the smallest side of a rectangle that makes a table, and
// as the sideways drift that a short line inside a table may have.
constexpr float kMinRectSide = 12;
// Shorter strokes inside a table count as neither kind of line, so a click or a small slip of the
// pen splits nothing.
constexpr float kMinLine = 6;
// Lower bound for both the width of a drawn table and the room assumed on the page, so margins
// that eat up the whole page still give a positive width.
constexpr float kMinTableWidth = 18;
constexpr float kMaxRowHeight = doc::kMaxLength;
// Furthest distance in points between the eraser and a border. The parameter texts of the eraser
// command quote it as 4 pt.
constexpr float kBorderReach = 4;
// Largest gap or overlap between two boxes whose facing edges still count as one shared border.
constexpr float kNeighbourSlack = 1.5F;
// A line has to be this far inside a box to cross it, and a new column edge this far from existing
// ones. Within this distance of an inner grid line, a vertical split reuses that line.
constexpr float kInside = 3;

CommandError failed(std::string_view text) { return CommandError::failed(std::string(text)); }

// One cell box of a laid-out page, with its table's path.
struct Box {
    // Story and table path together identify a table; a path alone isn't enough, since
    // `same_table` compares both.
    doc::StoryRef story;
    doc::BlockPath table;
    std::uint64_t row = 0;
    std::uint64_t cell = 0;
    float x = 0, y = 0, w = 0, h = 0;

    // Needed because one page's boxes can come from its header, body and footer, and from tables
    // nested in one another.
    bool same_table(const Box& other) const { return story == other.story && table == other.table; }
    // Edges count as inside, so a point exactly on a shared border is in both neighbouring boxes.
    // `deepest_at` then settles which one is used.
    bool contains(float px, float py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }
};

// A cell's path is its table's path followed by two more steps for row and cell. Path {4, 1, 2}
// therefore gives table {4}, and anything under three steps can't name a cell in a table.
void collect_boxes(const std::vector<layout::PageItem>& items, std::vector<Box>& out)
{
    for (const auto& item : items) {
        const auto* cell = item.get_if<layout::CellBox>();
        if (!cell || cell->path.size() < 3)
            continue;
        Box box;
        box.story = cell->story;
        box.table.assign(cell->path.begin(), cell->path.end() - 2);
        box.row = cell->row;
        box.cell = cell->cell;
        box.x = cell->rect.x;
        box.y = cell->rect.y;
        box.w = cell->rect.w;
        box.h = cell->rect.h;
        out.push_back(std::move(box));
    }
}

// Header, body and footer boxes are joined in that order, which also decides ties in `deepest_at`.
// A page past the end gives an empty list rather than an error.
std::vector<Box> cell_boxes_on_page(const layout::PageList& pages, std::size_t page)
{
    std::vector<Box> out;
    if (page >= pages.size())
        return out;
    collect_boxes(pages[page].header, out);
    collect_boxes(pages[page].body, out);
    collect_boxes(pages[page].footer, out);
    return out;
}

// The deepest box holding the point, the later one in page order among equals.
const Box* deepest_at(const std::vector<Box>& boxes, float x, float y)
{
    // Depth is the length of the table path: an outer table at {4} has length 1, and one nested in
    // its cell at {4, 1, 0, 0} has length 4, so the nested cell wins over the cell around it.
    const Box* best = nullptr;
    for (const auto& box : boxes) {
        if (box.contains(x, y) && (!best || box.table.size() >= best->table.size()))
            best = &box;
    }
    return best;
}

// A stored span of 0 counts as 1 and anything above 63 as 63. Read spans through this function, so
// that sums of spans stay consistent between the lookups and the edits.
std::size_t effective_span(const doc::Cell& cell) { return std::clamp<std::size_t>(cell.props.span, 1, 63); }

// Adds up the spans of the cells before this one. With spans 1, 2, 1 the third cell (index 2)
// starts at grid column 3. An index past the row's end gives the row's full width in columns, and
// a missing row gives 0.
std::size_t grid_start(const doc::Table& table, std::size_t row, std::size_t cell)
{
    if (row >= table.rows.size())
        return 0;
    const auto& cells = table.rows[row].cells;
    std::size_t start = 0;
    for (std::size_t c = 0; c < std::min(cell, cells.size()); ++c)
        start += effective_span(cells[c]);
    return start;
}

// Guards the row index before the lookup. The cell found may start left of the column and merely
// span it; `cell_starting_at` is the strict form.
std::optional<std::size_t> cell_at_column(const doc::Table& table, std::size_t row, std::size_t column)
{
    if (row >= table.rows.size())
        return std::nullopt;
    return cell_at_grid_column(table.rows[row], column);
}

// The cell at the column when it starts exactly there.
std::optional<std::size_t> cell_starting_at(const doc::Table& table, std::size_t row, std::size_t column)
{
    const auto cell = cell_at_column(table, row, column);
    if (!cell || grid_start(table, row, *cell) != column)
        return std::nullopt;
    return cell;
}

// Does no range check, so callers pass a row and cell they have already found in the table.
doc::VMerge vmerge_of(const doc::Table& table, std::size_t row, std::size_t cell)
{
    return table.rows[row].cells[cell].props.vmerge;
}

// First and last row, both inclusive, of the vertical merge a cell belongs to. Cells of one merge
// are matched by the grid column they start at, not by their index, because rows may hold
// different numbers of cells. An unmerged cell gives its own row twice.
std::pair<std::size_t, std::size_t> vmerge_span(const doc::Table& table, std::size_t row, std::size_t cell)
{
    if (row >= table.rows.size())
        return {row, row};
    const std::size_t k = grid_start(table, row, cell);
    const auto here = cell_starting_at(table, row, k);
    if (!here || vmerge_of(table, row, *here) == doc::VMerge::None)
        return {row, row};
    // A row carries the merge on only if a cell starts exactly at column k and is marked Continue;
    // a wider cell that merely covers the column ends the run.
    auto continues = [&](std::size_t r) {
        const auto c = cell_starting_at(table, r, k);
        return c && vmerge_of(table, r, *c) == doc::VMerge::Continue;
    };
    // Climbs while the current row is a continuation, so it stops on the row that starts the
    // merge. The downward walk looks one row ahead instead, so it stops on the last continuation.
    std::size_t first = row;
    while (first > 0 && continues(first))
        --first;
    std::size_t last = row;
    while (last + 1 < table.rows.size() && continues(last + 1))
        ++last;
    return {first, last};
}

// The block of the grid that a cell covers, with its vertical merge included. Rows are inclusive
// at both ends, while `end_col` is one past the last column.
struct CellExtent {
    std::size_t first_row = 0;
    std::size_t last_row = 0;
    std::size_t first_col = 0;
    std::size_t end_col = 0;
};

// A cell that spans two columns from column 1 and is merged over rows 2 to 4 gives rows 2 to 4 and
// columns 1 to 3, the 3 being exclusive. A cell that isn't there is taken as one column wide.
CellExtent cell_extent(const doc::Table& table, std::size_t row, std::size_t cell)
{
    const auto [first, last] = vmerge_span(table, row, cell);
    const std::size_t start = grid_start(table, row, cell);
    const bool there = row < table.rows.size() && cell < table.rows[row].cells.size();
    return CellExtent{first, last, start, start + (there ? effective_span(table.rows[row].cells[cell]) : 1)};
}

// Running sum of the column widths, one entry longer than the grid: widths 100 and 50 give 0, 100,
// 150. Negative or non-finite widths count as 0, so the edges never decrease, and the leading 0
// means `back()` is valid even for an empty grid.
std::vector<float> grid_edges(const doc::Table& table)
{
    std::vector<float> edges{0};
    for (const float width : table.grid)
        edges.push_back(edges.back() + (std::isfinite(width) ? std::max(width, 0.0F) : 0.0F));
    return edges;
}

// A new cell with the properties of the one it comes from.
doc::Cell cell_like(const doc::Cell& source)
{
    // The blocks stay those of a fresh cell, so text remains in the source cell. Span and vertical
    // merge are copied too, and callers overwrite whichever of them the split changes.
    doc::Cell out = doc::new_cell();
    out.props = source.props;
    return out;
}

// Shared last step of the split and erase commands. Row and cell may lie past the end, for
// instance "the cell after the split one", and are pulled back to the last that exists. If no
// table is at the path, the selection stays as it was.
[[nodiscard]] Result<json::Value> caret_into_cell(Session& session, doc::StoryRef story, const doc::BlockPath& path,
                                                  std::size_t row, std::size_t cell)
{
    const doc::Block* block = doc::block_at(session.document, story, path);
    const doc::Table* table = block ? block->table() : nullptr;
    if (!table)
        return selection_to_json(session);
    row = table->rows.empty() ? 0 : std::min(row, table->rows.size() - 1);
    const std::size_t cells = row < table->rows.size() ? table->rows[row].cells.size() : 0;
    cell = cells == 0 ? 0 : std::min(cell, cells - 1);
    // Position paths go table, row, cell, block, so the final 0 is the first block in the cell.
    // `clamp_pos` then fits the position to what the document holds there.
    doc::BlockPath at = path;
    at.push_back(static_cast<std::uint32_t>(row));
    at.push_back(static_cast<std::uint32_t>(cell));
    at.push_back(0);
    session.selection = selection_caret(doc::clamp_pos(session.document, doc::Pos{story, at, 0}));
    TRY(touch_table_paragraphs(session, path));
    return selection_to_json(session);
}

// Accepts a whole page number in any of JSON's number forms. Negative and non-finite values are
// refused, and a fraction is cut off, so 2.7 means page 2.
[[nodiscard]] Result<std::size_t> read_page(const json::Value& params)
{
    const json::Value* value = params.is_object() ? param_member(params, "page") : nullptr;
    if (!value || !value->is_number())
        return tl::make_unexpected(CommandError::bad_params(std::string(kNeedPage)));
    if (value->is_u64())
        return static_cast<std::size_t>(*value->as_u64());
    if (value->is_i64()) {
        const auto v = *value->as_i64();
        if (v < 0)
            return tl::make_unexpected(CommandError::bad_params(std::string(kNeedPage)));
        return static_cast<std::size_t>(v);
    }
    const double v = *value->as_f64();
    if (!std::isfinite(v) || v < 0)
        return tl::make_unexpected(CommandError::bad_params(std::string(kNeedPage)));
    // Converting a double this large to an integer would be undefined behaviour. The largest index
    // stands in for it and then fails the page check in `laid_out_page`.
    if (v >= 18446744073709551615.0)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(v);
}

// Both commands get their layout here, so the page index is known to exist before any box is
// looked up. A session without a layout gives the same error as a missing page.
[[nodiscard]] Result<layout::SharedDocLayout> laid_out_page(Session& session, std::size_t page)
{
    auto laid = session_layout(session);
    if (!laid || page >= laid->pages.size())
        return tl::make_unexpected(CommandError::bad_params("no page " + std::to_string(page)));
    return laid;
}

// --- A new table from a rectangle -----------------------------------------------------------------

[[nodiscard]] Result<json::Value> draw_table_rect(Session& session, const json::Value& params,
                                                  const layout::DocLayout& laid, std::size_t page,
                                                  const StrokeRect& rect, float x0, float y0)
{
    // The table goes to the text under the stroke's start, not its middle or its top left corner.
    // Everything that can be refused is checked before the document is changed.
    const doc::StoryRef story = param_story(session, params);
    const auto hit = layout::hit_test_page(laid, page, story, x0, y0);
    if (!hit)
        return tl::make_unexpected(failed(kNoText));
    const doc::Pos pos = doc::clamp_pos(session.document, *hit);
    // A paragraph in a cell has a path of at least four steps (table, row, cell, block), so more
    // than three means that the start landed inside a table.
    if (pos.path.size() > 3)
        return tl::make_unexpected(failed(kInsideTable));
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(failed(kNoParagraph));
    const doc::SectionProps section = section_at_caret(session);
    const float available = section.pageW - section.marginLeft - section.marginRight - section.gutter;
    // `std::max` would hand a NaN first argument straight back, so NaN is replaced before the
    // comparison.
    const float limit = std::isnan(available) ? kMinTableWidth : std::max(available, kMinTableWidth);
    const float width = std::min(std::max(rect.w, kMinTableWidth), limit);
    doc::Table table = doc::new_table(1, 1, width);
    table.props.width = width;
    const float left = page < laid.pages.size() ? laid.pages[page].body_rect.x : 0.0F;
    // The indent is measured from the left edge of the page's body, and offsets of up to 1 pt
    // count as flush. It is capped so that indent plus width stays within the limit: with 468 pt
    // available, a 450 pt table drawn 28 pt in gets an indent of 18.
    const float d = rect.x - left;
    if (d > 1)
        table.props.indent = std::min(d, std::max(limit - width, 0.0F));
    // The drawn height is a minimum, so the row can still grow with its text.
    table.rows[0].props.height = std::min(std::max(rect.h, 4.0F), kMaxRowHeight);
    table.rows[0].props.heightRule = doc::HeightRule::AtLeast;

    // At the start of a paragraph, or in an empty one, the table takes that paragraph's place in
    // the block order. Anywhere else the paragraph is split first and the table goes in at the
    // path the split returns, between the two parts.
    doc::BlockPath at = pos.path;
    if (!paragraph->text().empty() && pos.off != 0) {
        auto split = doc::split_paragraph_at(session.document, pos);
        if (!split)
            return tl::make_unexpected(command_error_from_doc(split.error()));
        at = split->path;
    }
    if (auto inserted = doc::insert_block_at(session.document, pos.story, at, doc::Block(std::move(table)));
        !inserted)
        return tl::make_unexpected(command_error_from_doc(inserted.error()));
    // The table now sits at `at`; the three zeros lead to its first row, first cell and first
    // block.
    doc::BlockPath caret = at;
    caret.insert(caret.end(), {0, 0, 0});
    session.selection = selection_caret(doc::clamp_pos(session.document, doc::Pos{pos.story, caret, 0}));
    return selection_to_json(session);
}

// --- Splitting cells along a line -----------------------------------------------------------------

struct Crossed {
    // Row and cell are indexes in the table as it was laid out. They go stale as soon as cells are
    // inserted to their left.
    std::size_t row = 0;
    std::size_t cell = 0;
    float x = 0, y = 0, w = 0, h = 0;
};

// The box that decided which table is meant, and the crossed cells of that table only, sorted by
// row and then cell without repeats. `line_target` never returns an empty list, so callers may use
// `front()`.
struct LineTarget {
    Box target;
    std::vector<Crossed> crossed;
};

// The boxes a line crosses: more than 3 pt inside across, over at least half the box along.
bool line_crosses(const Box& box, bool vertical, float across, float from, float to)
{
    // For a vertical line, "across" runs along x and "along" down y; for a horizontal line they
    // swap. A box at x 100, 80 wide, is crossed only between 103 and 177. If it is 40 high, the
    // line must also cover at least 20 of that height.
    const float start = vertical ? box.x : box.y;
    const float end = vertical ? box.x + box.w : box.y + box.h;
    const float along_start = vertical ? box.y : box.x;
    const float along_size = vertical ? box.h : box.w;
    if (!(across > start + kInside && across < end - kInside))
        return false;
    return std::min(to, along_start + along_size) - std::max(from, along_start) >= along_size / 2;
}

// Picks one table by the deepest box under the line's midpoint, then collects every box of that
// table the line crosses. Nested or neighbouring tables on the same page are left alone.
[[nodiscard]] Result<LineTarget> line_target(const layout::PageList& pages, std::size_t page, bool vertical,
                                             float across, float from, float to)
{
    const auto boxes = cell_boxes_on_page(pages, page);
    const float mid = (from + to) / 2;
    const Box* target = vertical ? deepest_at(boxes, across, mid) : deepest_at(boxes, mid, across);
    if (!target) {
        // The midpoint can miss every box though the line crosses one elsewhere along its length.
        // In that case the deepest crossed box decides.
        for (const auto& box : boxes) {
            if (line_crosses(box, vertical, across, from, to) && (!target || box.table.size() >= target->table.size()))
                target = &box;
        }
    }
    if (!target)
        return tl::make_unexpected(failed(kNotCrossed));
    LineTarget out{*target, {}};
    for (const auto& box : boxes) {
        if (box.same_table(*target) && line_crosses(box, vertical, across, from, to))
            out.crossed.push_back({box.row, box.cell, box.x, box.y, box.w, box.h});
    }
    // The order matters to both splits: they take the first entry for the caret, and the column
    // split counts shifts row by row. The sort is stable, so if a cell has several boxes on the
    // page, the first in page order is the one kept.
    std::stable_sort(out.crossed.begin(), out.crossed.end(), [](const Crossed& a, const Crossed& b) {
        return a.row != b.row ? a.row < b.row : a.cell < b.cell;
    });
    out.crossed.erase(std::unique(out.crossed.begin(), out.crossed.end(),
                                  [](const Crossed& a, const Crossed& b) { return a.row == b.row && a.cell == b.cell; }),
                      out.crossed.end());
    if (out.crossed.empty())
        return tl::make_unexpected(failed(kNotCrossed));
    return out;
}

// Splits the crossed cells at a grid column, either by reusing a nearby grid line or by cutting a
// column in two. Distances and checks are worked out on the unchanged table; the editable table is
// fetched only after they pass.
[[nodiscard]] Result<json::Value> split_cells_vertical(Session& session, const layout::PageList& pages,
                                                       std::size_t page, float x, float from, float to)
{
    const LineTarget line = TRY(line_target(pages, page, true, x, from, to));
    const doc::Block* block = doc::block_at(session.document, line.target.story, line.target.table);
    if (!block || !block->table())
        return tl::make_unexpected(failed(kTableGone));
    const doc::Table& table = *block->table();
    const auto edges = grid_edges(table);
    const std::size_t n = table.grid.size();
    const Crossed& first = line.crossed.front();
    // Grid start and span of the first crossed cell. The defaults of 0 and 1 apply if the row or
    // cell isn't in the table.
    std::size_t t = 0;
    std::size_t o = 1;
    if (first.row < table.rows.size()) {
        t = grid_start(table, first.row, first.cell);
        if (first.cell < table.rows[first.row].cells.size())
            o = effective_span(table.rows[first.row].cells[first.cell]);
    }
    // Converts the page x into the grid's own scale by its share of the first crossed box. If the
    // cell lies between grid edges 100 and 300 and its box starts at 172 and is 200 wide, x = 222
    // is a quarter of the way in, so g = 150. The divisor is at least 1 so that an empty box can't
    // divide by zero.
    const float left_edge = t < edges.size() ? edges[t] : 0.0F;
    const float right_edge = t + o < edges.size() ? edges[t + o] : edges.back();
    const float g = left_edge + (right_edge - left_edge) * ((x - first.x) / std::max(first.w, 1.0F));
    if (!std::isfinite(g) || !(g > 0))
        return tl::make_unexpected(failed(kNotCrossed));

    std::set<std::pair<std::size_t, std::size_t>> crossed;
    for (const auto& c : line.crossed)
        crossed.insert({c.row, c.cell});
    // A vertically merged cell is several cells in the table, one for each row. If only some of
    // them were split, the rest would no longer line up with the merge, so all rows of the run
    // have to be crossed. A run over rows 1 to 3 with a line through rows 1 and 2 is refused.
    for (const auto& c : line.crossed) {
        if (c.row >= table.rows.size() || c.cell >= table.rows[c.row].cells.size())
            continue;
        const auto [top, bottom] = vmerge_span(table, c.row, c.cell);
        const std::size_t s = grid_start(table, c.row, c.cell);
        for (std::size_t r = top; r <= bottom; ++r) {
            const auto cell = cell_at_column(table, r, s);
            if (!cell || !crossed.contains({r, *cell}))
                return tl::make_unexpected(failed(kPartOfMerge));
        }
    }
    // Only inner grid lines can be reused, hence 1 to n - 1; the table's outer edges are dealt
    // with further down.
    std::optional<std::size_t> reused;
    for (std::size_t i = 1; i < n; ++i) {
        if (std::fabs(edges[i] - g) < kInside) {
            reused = i;
            break;
        }
    }
    // k is the grid column that holds g, or the last one if g lies past the right edge.
    std::size_t k = n == 0 ? 0 : n - 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (edges[i + 1] > g) {
            k = i;
            break;
        }
    }
    if (!reused && n >= kMaxGridColumns)
        return tl::make_unexpected(
            CommandError::failed("a table can't have more than " + std::to_string(kMaxGridColumns) + " columns"));
    // Inner lines this close were taken as reused, so this catches a line at or beyond the table's
    // outer edges. It also refuses an empty grid, where left and right are both 0. After it,
    // `edges[k]` and `edges[k + 1]` are known to exist.
    if (!reused) {
        const float left = k < edges.size() ? edges[k] : 0.0F;
        const float right = k + 1 < edges.size() ? edges[k + 1] : left;
        if (g - left < kInside || right - g < kInside)
            return tl::make_unexpected(failed(kBorderThere));
    }
    auto editable = doc::table_mut_at(session.document, line.target.story, line.target.table);
    if (!editable)
        return tl::make_unexpected(command_error_from_doc(editable.error()));
    doc::Table& edit = **editable;
    if (reused) {
        const std::size_t i = *reused;
        bool split = false;
        // Splitting inserts cells, so each row's later crossed cells move one to the right.
        std::size_t shifted_row = std::numeric_limits<std::size_t>::max();
        std::size_t shift = 0;
        for (const auto& c : line.crossed) {
            if (c.row != shifted_row) {
                shifted_row = c.row;
                shift = 0;
            }
            const std::size_t index = c.cell + shift;
            if (c.row >= edit.rows.size() || index >= edit.rows[c.row].cells.size())
                continue;
            auto& cells = edit.rows[c.row].cells;
            const std::size_t s = grid_start(edit, c.row, index);
            const std::size_t span = effective_span(cells[index]);
            // The cell already ends or starts at this line, so there is nothing to divide. If that
            // holds for all crossed cells, the command fails instead of reporting a split.
            if (!(s < i && i < s + span))
                continue;
            cells[index].props.span = static_cast<std::uint32_t>(i - s);
            doc::Cell right = cell_like(cells[index]);
            right.props.span = static_cast<std::uint32_t>(s + span - i);
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(index + 1), std::move(right));
            ++shift;
            split = true;
        }
        if (!split)
            return tl::make_unexpected(failed(kBorderThere));
    } else {
        // Column k is cut into two whose widths add up to the old one, so the table keeps its
        // total width. The old `edges` are still right here because they were read before the grid
        // changed.
        const float left = edges[k];
        const float right = edges[k + 1];
        edit.grid[k] = g - left;
        edit.grid.insert(edit.grid.begin() + static_cast<std::ptrdiff_t>(k + 1), right - g);
        // Each row has to account for the extra column. Where the cell over column k is crossed,
        // it is divided; otherwise it grows by one span, so the cells to its right keep their
        // place.
        for (std::size_t r = 0; r < edit.rows.size(); ++r) {
            const auto cell = cell_at_grid_column(edit.rows[r], k);
            if (!cell)
                continue;
            auto& cells = edit.rows[r].cells;
            const std::size_t s = grid_start(edit, r, *cell);
            const std::size_t span = effective_span(cells[*cell]);
            if (crossed.contains({r, *cell})) {
                // The two parts add up to the old span plus one. For a cell starting at column 0
                // with span 3 and k = 1, the left part gets 2 and the right part 3 + 0 - 1 = 2,
                // which makes 4.
                cells[*cell].props.span = static_cast<std::uint32_t>(k + 1 - s);
                doc::Cell part = cell_like(cells[*cell]);
                part.props.span = static_cast<std::uint32_t>(span + s - k);
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(*cell + 1), std::move(part));
            } else {
                cells[*cell].props.span = static_cast<std::uint32_t>(span + 1);
            }
        }
    }
    sync_cell_widths(edit);
    // The caret goes to the cell right of the first crossed one, which is the new half if that
    // cell was divided.
    return caret_into_cell(session, line.target.story, line.target.table, first.row, first.cell + 1);
}

// A cell's own margins win over the table's default ones; with neither set, the margin is 0.
float bottom_margin(const doc::Table& table, const doc::Cell& cell)
{
    if (cell.props.margins)
        return (*cell.props.margins)[2];
    if (table.props.cellMargins)
        return (*table.props.cellMargins)[2];
    return 0;
}

// Splits a row by adding a second row under it. Crossed cells get a separate cell in the new row,
// while the others are merged down into it and so still look like one cell. Existing text stays in
// the upper row.
[[nodiscard]] Result<json::Value> split_cells_horizontal(Session& session, const layout::PageList& pages,
                                                         std::size_t page, float y, float from, float to)
{
    const LineTarget line = TRY(line_target(pages, page, false, y, from, to));
    const std::size_t r = line.crossed.front().row;
    for (const auto& c : line.crossed) {
        if (c.row != r)
            return tl::make_unexpected(failed(kOneRow));
    }
    const doc::Block* block = doc::block_at(session.document, line.target.story, line.target.table);
    if (!block || !block->table())
        return tl::make_unexpected(failed(kTableGone));
    const doc::Table& table = *block->table();
    // The row's extent is taken from all its boxes on the page, not only the crossed ones. The
    // infinite starting values mean that a row without usable boxes ends with top above bottom,
    // which the height step below tests for.
    float top = std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();
    for (const auto& box : cell_boxes_on_page(pages, page)) {
        if (!box.same_table(line.target) || box.row != r)
            continue;
        if (!std::isnan(box.y))
            top = std::min(top, box.y);
        if (!std::isnan(box.y + box.h))
            bottom = std::max(bottom, box.y + box.h);
    }
    if (table.rows.size() >= kMaxRows)
        return tl::make_unexpected(failed(kTooManyRows));
    // Largest finite bottom margin in the row. It is taken off the new heights only if the row's
    // height is exact.
    float allowance = 0;
    std::set<std::size_t> crossed;
    for (const auto& c : line.crossed)
        crossed.insert(c.cell);
    if (r < table.rows.size()) {
        for (const auto& cell : table.rows[r].cells) {
            const float m = bottom_margin(table, cell);
            if (std::isfinite(m))
                allowance = std::max(allowance, m);
        }
        // Crossed cells must not belong to a vertical merge, because the loop below gives their
        // lower part a merge state of None and would cut the run in two.
        for (const std::size_t c : crossed) {
            if (c < table.rows[r].cells.size() && table.rows[r].cells[c].props.vmerge != doc::VMerge::None)
                return tl::make_unexpected(failed(kMergedRows));
        }
    }
    auto editable = doc::table_mut_at(session.document, line.target.story, line.target.table);
    if (!editable)
        return tl::make_unexpected(command_error_from_doc(editable.error()));
    doc::Table& edit = **editable;
    if (r >= edit.rows.size())
        return tl::make_unexpected(failed(kRowGone));
    doc::Row& row = edit.rows[r];
    doc::Row added;
    added.props = row.props;
    // The new row copies the cells one for one, spans included, so both rows cover the same grid
    // columns and a cell index means the same in either.
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        doc::Cell cell = cell_like(row.cells[c]);
        if (crossed.contains(c)) {
            cell.props.vmerge = doc::VMerge::None;
        } else {
            cell.props.vmerge = doc::VMerge::Continue;
            // An unmerged cell becomes the start of a merge with its copy below. One that is
            // already Restart or Continue keeps its state, and the copy just makes the run a row
            // longer.
            if (row.cells[c].props.vmerge == doc::VMerge::None)
                row.cells[c].props.vmerge = doc::VMerge::Restart;
        }
        added.cells.push_back(std::move(cell));
    }
    // Shares out the laid-out height at the line. For a row from 100 to 160 cut at 130, each part
    // gets 30; if the height is exact and the bottom margin 5, each gets 25. Neither goes below 1
    // pt. Without a usable extent both rows keep the old height settings.
    if (top < bottom && std::isfinite(top) && std::isfinite(bottom)) {
        const bool exact = row.props.heightRule == doc::HeightRule::Exact;
        const float a = exact ? allowance : 0.0F;
        const auto rule = exact ? doc::HeightRule::Exact : doc::HeightRule::AtLeast;
        row.props.height = std::min(std::max(y - top - a, 1.0F), kMaxRowHeight);
        row.props.heightRule = rule;
        added.props.height = std::min(std::max(bottom - y - a, 1.0F), kMaxRowHeight);
        added.props.heightRule = rule;
    }
    // This has to come after the last use of `row`, since inserting into the list can leave that
    // reference dangling.
    edit.rows.insert(edit.rows.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(added));
    return caret_into_cell(session, line.target.story, line.target.table, r + 1, line.crossed.front().cell);
}

// The button in the window carries no stroke: it asks the interface to take up the tool, whose
// strokes and clicks then come back as calls with page points.
bool names_no_point(const json::Value& params, std::initializer_list<std::string_view> keys)
{
    // Parameters that aren't a JSON object count as naming no point. One key is enough to leave
    // this mode, and the readers that follow then report whatever is missing.
    return std::none_of(keys.begin(), keys.end(),
                        [&](std::string_view key) { return params.is_object() && params.get(key); });
}

// Without stroke parameters it only queues a request for the interface. Otherwise the kind of
// stroke picks the edit, so `classify_stroke` is where the choice between a new table and a split
// is made.
[[nodiscard]] Result<json::Value> draw_table(Session& session, const json::Value& params)
{
    if (names_no_point(params, {"page", "x0", "y0", "x1", "y1"})) {
        session.interface_requests.push_back(json::Value::object({{"tool", json::Value("tableDraw")}}));
        return selection_to_json(session);
    }
    const std::size_t page = TRY(read_page(params));
    const float x0 = TRY(param_f32_required(params, "x0"));
    const float y0 = TRY(param_f32_required(params, "y0"));
    const float x1 = TRY(param_f32_required(params, "x1"));
    const float y1 = TRY(param_f32_required(params, "y1"));
    const auto laid = TRY(laid_out_page(session, page));
    const StrokeKind stroke = classify_stroke(laid->pages, page, x0, y0, x1, y1);
    if (const auto* rect = std::get_if<StrokeRect>(&stroke))
        return draw_table_rect(session, params, *laid, page, *rect, x0, y0);
    if (const auto* line = std::get_if<StrokeVertical>(&stroke))
        return split_cells_vertical(session, laid->pages, page, line->x, line->from, line->to);
    if (const auto* line = std::get_if<StrokeHorizontal>(&stroke))
        return split_cells_horizontal(session, laid->pages, page, line->y, line->from, line->to);
    return tl::make_unexpected(failed(kBadStroke));
}

// --- The eraser -------------------------------------------------------------------------------------

void offer(std::optional<CellBorderHit>& best, CellBorderHit candidate)
{
    // Keeps the nearest border within reach. Distances within 0.01 pt of each other count as
    // equal, and then the border in the more deeply nested table wins, so an inner table is
    // preferred where edges coincide.
    if (candidate.distance > kBorderReach)
        return;
    if (!best || candidate.distance < best->distance - 0.01F ||
        (std::fabs(candidate.distance - best->distance) <= 0.01F && candidate.depth > best->depth))
        best = std::move(candidate);
}

// An explicit border of style None, which differs from leaving the border unset.
doc::Border none_border() { return doc::Border{doc::BorderStyle::None, 0, std::nullopt, 0}; }

// Creates the cell's border record on first use, so a single side can be set through the
// reference.
doc::Borders& borders_of(doc::Cell& cell)
{
    if (!cell.props.borders)
        cell.props.borders = doc::Borders{};
    return *cell.props.borders;
}

// The meaning of the numbers depends on the direction. For a horizontal edge, `line` is the row
// below it and `from` to `to` are grid columns with `to` excluded. For a vertical edge, `line` is
// the grid column to its right and the rows include `to`. Both cells that share the edge are
// changed, since each stores its own side.
void hide_border(doc::Table& table, bool vertical, std::size_t line, std::size_t from, std::size_t to)
{
    if (!vertical) {
        const std::size_t row = line;
        for (std::size_t c = from; c < std::min<std::size_t>(to, kMaxGridColumns); ++c) {
            // A lower cell that continues a merge has no edge above it, so that column is skipped
            // for both rows.
            const auto lower = cell_at_column(table, row, c);
            if (lower && table.rows[row].cells[*lower].props.vmerge == doc::VMerge::Continue)
                continue;
            if (row >= 1) {
                if (const auto upper = cell_at_column(table, row - 1, c))
                    borders_of(table.rows[row - 1].cells[*upper]).bottom = none_border();
            }
            if (lower)
                borders_of(table.rows[row].cells[*lower]).top = none_border();
        }
        return;
    }
    if (table.rows.empty())
        return;
    for (std::size_t r = from; r <= std::min(to, table.rows.size() - 1); ++r) {
        auto& cells = table.rows[r].cells;
        if (cells.empty())
            continue;
        if (line == 0) {
            borders_of(cells.front()).left = none_border();
            continue;
        }
        // The cell covering the column left of the line loses its right border only if it ends
        // exactly there. In a row where one cell spans across the line there is no edge, and the
        // checks on both sides leave its borders alone.
        if (const auto left = cell_at_column(table, r, line - 1)) {
            auto& borders = borders_of(cells[*left]);
            if (grid_start(table, r, *left) + effective_span(cells[*left]) == line)
                borders.right = none_border();
        }
        if (const auto right = cell_at_column(table, r, line)) {
            auto& borders = borders_of(cells[*right]);
            if (grid_start(table, r, *right) == line)
                borders.left = none_border();
        }
    }
}

// Tells whether the two extents can merge into one cell: same rows, the second starting where the
// first ends, and in each row two adjacent cells with matching spans and the same merge state.
// Returns the rows to merge, inclusive, or nothing if the border can only be hidden.
std::optional<std::pair<std::size_t, std::size_t>> cells_form_rectangle(const doc::Table& table, const CellExtent& e1,
                                                                        const CellExtent& e2)
{
    if (e1.first_row != e2.first_row || e1.last_row != e2.last_row || e1.end_col != e2.first_col)
        return std::nullopt;
    for (std::size_t r = e1.first_row; r <= e1.last_row; ++r) {
        if (r >= table.rows.size() || table.rows[r].cells.empty())
            return std::nullopt;
        const auto c = cell_starting_at(table, r, e1.first_col);
        const auto& cells = table.rows[r].cells;
        if (!c || *c + 1 >= cells.size())
            return std::nullopt;
        if (effective_span(cells[*c]) != e1.end_col - e1.first_col ||
            effective_span(cells[*c + 1]) != e2.end_col - e2.first_col ||
            cells[*c].props.vmerge != cells[*c + 1].props.vmerge)
            return std::nullopt;
    }
    return std::pair(e1.first_row, e1.last_row);
}

bool empty_paragraph(const doc::SharedBlock& block)
{
    const auto* paragraph = block->paragraph();
    return paragraph && paragraph->text().empty();
}

// Joins the cell with its right neighbour, which must exist. The left cell keeps its properties,
// takes both spans, and gets the right cell's blocks after its own. A leading empty paragraph is
// dropped if other blocks follow, so merging an empty cell with one that says "abc" leaves no
// blank line on top.
void merge_row_cells(doc::Row& row, std::size_t cell)
{
    auto& left = row.cells[cell];
    auto& right = row.cells[cell + 1];
    left.props.span = static_cast<std::uint32_t>(effective_span(left) + effective_span(right));
    for (auto& block : right.blocks)
        left.blocks.push_back(std::move(block));
    if (left.blocks.size() > 1 && empty_paragraph(left.blocks.front()))
        left.blocks.erase(left.blocks.begin());
    row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(cell + 1));
}

// A vertical border merges the cells in each row they cover, if they form a rectangle. A
// horizontal border between cells of equal width merges them downwards. If the shapes don't match,
// the border is only hidden.
[[nodiscard]] Result<json::Value> erase_table_border(Session& session, const json::Value& params)
{
    if (names_no_point(params, {"page", "x", "y"})) {
        session.interface_requests.push_back(json::Value::object({{"tool", json::Value("tableEraser")}}));
        return selection_to_json(session);
    }
    const std::size_t page = TRY(read_page(params));
    const float x = TRY(param_f32_required(params, "x"));
    const float y = TRY(param_f32_required(params, "y"));
    const auto laid = TRY(laid_out_page(session, page));
    const auto hit = find_border_at(laid->pages, page, x, y);
    if (!hit)
        return tl::make_unexpected(failed(kNoBorder));
    auto editable = doc::table_mut_at(session.document, hit->story, hit->path);
    if (!editable)
        return tl::make_unexpected(command_error_from_doc(editable.error()));
    doc::Table& table = **editable;
    // The hit comes from the layout, so its indexes are checked against the table before any cell
    // is touched.
    auto there = [&](const CellSide& side) {
        return side.row < table.rows.size() && side.cell < table.rows[side.row].cells.size();
    };
    if (!there(hit->first) || !there(hit->second))
        return tl::make_unexpected(failed(kCellsGone));
    const CellExtent e1 = cell_extent(table, hit->first.row, hit->first.cell);
    const CellExtent e2 = cell_extent(table, hit->second.row, hit->second.cell);
    // Default caret spot for the cases that only hide a border: the top cell of the left or upper
    // side.
    std::size_t caret_row = e1.first_row;
    std::size_t caret_cell = cell_at_column(table, e1.first_row, e1.first_col).value_or(0);
    if (hit->vertical) {
        if (const auto run = cells_form_rectangle(table, e1, e2)) {
            caret_row = run->first;
            caret_cell = cell_at_column(table, run->first, e1.first_col).value_or(0);
            // Cells merged down several rows are joined row by row. Their merge states already
            // match, so the result is still one vertical merge, only wider.
            for (std::size_t r = run->first; r <= run->second; ++r) {
                if (const auto c = cell_at_column(table, r, e1.first_col); c && *c + 1 < table.rows[r].cells.size())
                    merge_row_cells(table.rows[r], *c);
            }
            sync_cell_widths(table);
        } else {
            hide_border(table, true, e1.end_col, std::min(e1.first_row, e2.first_row),
                        std::max(e1.last_row, e2.last_row));
        }
    } else {
        const auto& upper = table.rows[hit->first.row].cells[hit->first.cell];
        const auto& lower = table.rows[hit->second.row].cells[hit->second.cell];
        // A vertical merge needs both cells to start at the same grid column and have the same
        // span. Otherwise the edge is hidden over the full width of the two together.
        if (effective_span(upper) != effective_span(lower) || e1.first_col != e2.first_col) {
            hide_border(table, false, e1.last_row + 1, std::min(e1.first_col, e2.first_col),
                        std::max(e1.end_col, e2.end_col));
        } else if (lower.props.vmerge == doc::VMerge::Continue) {
            return tl::make_unexpected(failed(kAlreadyMerged));
        } else {
            // Read before the states change. If the upper cell is itself part of a merge, this is
            // the row where that merge starts, and the text of the lower cell belongs there.
            const std::size_t top_row = vmerge_span(table, hit->first.row, hit->first.cell).first;
            const std::size_t s = e1.first_col;
            auto& first = table.rows[hit->first.row].cells[hit->first.cell];
            if (first.props.vmerge == doc::VMerge::None)
                first.props.vmerge = doc::VMerge::Restart;
            auto& second = table.rows[hit->second.row].cells[hit->second.cell];
            second.props.vmerge = doc::VMerge::Continue;
            // The lower cell stays in its row as a continuation with the blocks of a new cell. Its
            // old blocks move to the top cell, less the empty paragraphs. Joining row 2 to a merge
            // over rows 0 and 1 puts row 2's text in row 0.
            doc::BlockList taken = std::move(second.blocks);
            second.blocks = doc::new_cell().blocks;
            std::erase_if(taken, empty_paragraph);
            const std::size_t top_cell = cell_at_column(table, top_row, s).value_or(0);
            if (!taken.empty() && top_row < table.rows.size() && top_cell < table.rows[top_row].cells.size()) {
                auto& target = table.rows[top_row].cells[top_cell];
                // A top cell that holds nothing but an empty paragraph gives it up, so the moved
                // text doesn't start with a blank line. This happens only if there is text to
                // move, so the cell isn't left without blocks.
                if (target.blocks.size() == 1 && empty_paragraph(target.blocks.front()))
                    target.blocks.clear();
                for (auto& block : taken)
                    target.blocks.push_back(std::move(block));
            }
            caret_row = top_row;
            caret_cell = top_cell;
        }
    }
    return caret_into_cell(session, hit->story, hit->path, caret_row, caret_cell);
}

// With none of the stroke's members given, the pen or the eraser turns on instead; with some, the
// rest are needed.
constexpr ParamSpec kDrawTableParams[] = {
    {.name = "page", .type = ParamType::Count, .description = "the page of the stroke, from 0"},
    {.name = "x0", .type = ParamType::Number, .description = "where the stroke starts, in page points"},
    {.name = "y0", .type = ParamType::Number},
    {.name = "x1", .type = ParamType::Number, .description = "where it ends"},
    {.name = "y1", .type = ParamType::Number},
    {.name = "story", .type = ParamType::Any, .description = "\"body\" or {part}: the story a new table goes into; left out, the caret's"},
};
constexpr ParamSpec kEraseBorderParams[] = {
    {.name = "page", .type = ParamType::Count, .description = "the page of the point, from 0"},
    {.name = "x", .type = ParamType::Number, .description = "the point in page points, within 4 pt of the border"},
    {.name = "y", .type = ParamType::Number},
};

// The texts here state the 12 pt and 4 pt limits in words, so they need changing along with
// `kMinRectSide` and `kBorderReach`.
constexpr std::array kTableDrawCommands = {
    CommandSpec{"table.draw", "Draw Table", "Insert › Tables", "",
                R"({"page": n, "x0": pt, "y0": pt, "x1": pt, "y1": pt, "story"?: StoryRef} (a pen stroke in page points, 0-based page: a rectangle at least 12 pt each way outside any table inserts a one-cell table of that size at the paragraph under its start; a straight vertical or horizontal line inside a table splits the cells it crosses there. In the app the button turns the pen on.))",
                always_available, draw_table, true, {}, declare_params(kDrawTableParams)},
    CommandSpec{"table.eraser", "Eraser", "Table Layout › Draw", "",
                R"({"page": n, "x": pt, "y": pt} (removes the border between two cells within 4 pt of the point: cells that make one rectangle merge, including cells merged down the same rows; otherwise the border is hidden along the whole edge. In the app the button turns the eraser on.))",
                always_available, erase_table_border, true, {}, declare_params(kEraseBorderParams)},
};

}

// Decides what a pen stroke means. Over a table it can only be a line that splits cells; elsewhere
// only a rectangle for a new table. Anything else, including non-finite coordinates, gives the
// empty state, which `draw_table` reports as a bad stroke.
StrokeKind classify_stroke(const layout::PageList& pages, std::size_t page, float x0, float y0, float x1, float y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::monostate{};
    const float dx = std::fabs(x1 - x0);
    const float dy = std::fabs(y1 - y0);
    const auto boxes = cell_boxes_on_page(pages, page);
    // The start point decides whether the stroke is over a table; the midpoint is tried next, so a
    // line begun just outside the table still counts.
    const Box* target = deepest_at(boxes, x0, y0);
    if (!target)
        target = deepest_at(boxes, (x0 + x1) / 2, (y0 + y1) / 2);
    if (target) {
        // A line may drift by a fifth of its length, or by 12 pt if that is more. From (100, 50)
        // to (104, 110) the drift is 4 over 60, so it becomes a vertical line at x = 102 from 50
        // to 110. If both distances are equal, the vertical reading wins.
        if (dy >= dx && dy >= kMinLine && dx <= std::max(0.2F * dy, kMinRectSide))
            return StrokeVertical{(x0 + x1) / 2, std::min(y0, y1), std::max(y0, y1)};
        if (dx >= kMinLine && dy < dx && dy <= std::max(0.2F * dx, kMinRectSide))
            return StrokeHorizontal{(y0 + y1) / 2, std::min(x0, x1), std::max(x0, x1)};
        return std::monostate{};
    }
    if (dx >= kMinRectSide && dy >= kMinRectSide)
        return StrokeRect{std::min(x0, x1), std::min(y0, y1), dx, dy};
    return std::monostate{};
}

// Looks at each box as the left or upper side of a border, and then for its neighbour in the same
// table. Only borders between two cells are found, so a table's outer edges give nothing. `offer`
// keeps the best candidate over both directions.
std::optional<CellBorderHit> find_border_at(const layout::PageList& pages, std::size_t page, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const auto boxes = cell_boxes_on_page(pages, page);
    std::optional<CellBorderHit> best;
    for (const auto& a : boxes) {
        const float xr = a.x + a.w;
        if (std::fabs(x - xr) <= kBorderReach && a.y <= y && y <= a.y + a.h) {
            for (const auto& b : boxes) {
                // The neighbour is the next cell of the same row, and its left edge has to meet
                // this box's right edge. The hit's segment covers only the height both boxes
                // share.
                if (b.same_table(a) && b.row == a.row && b.cell == a.cell + 1 && std::fabs(b.x - xr) <= kNeighbourSlack) {
                    offer(best, CellBorderHit{a.table.size(), std::fabs(x - xr), a.table, a.story, xr,
                                              std::max(a.y, b.y), xr, std::min(a.y + a.h, b.y + b.h),
                                              {a.row, a.cell}, {b.row, b.cell}, true});
                    break;
                }
            }
        }
        const float yb = a.y + a.h;
        if (std::fabs(y - yb) <= kBorderReach && a.x <= x && x <= a.x + a.w) {
            for (const auto& b : boxes) {
                // The box below must also hold the point's x, since several cells of the next row
                // can lie under one wide cell. Their shared width becomes the hit's segment.
                if (b.same_table(a) && b.row == a.row + 1 && std::fabs(b.y - yb) <= kNeighbourSlack && b.x <= x &&
                    x <= b.x + b.w) {
                    offer(best, CellBorderHit{a.table.size(), std::fabs(y - yb), a.table, a.story, std::max(a.x, b.x),
                                              yb, std::min(a.x + a.w, b.x + b.w), yb, {a.row, a.cell},
                                              {b.row, b.cell}, false});
                    break;
                }
            }
        }
    }
    return best;
}

// The span points into a constant array with static lifetime, so callers may keep it.
std::span<const CommandSpec> table_draw_commands() { return kTableDrawCommands; }

}
