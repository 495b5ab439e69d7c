/*
 * Turns the cell boxes of a laid-out page into table geometry and answers what lies under a point.
 * Boxes are grouped by table, each group becomes column border positions plus row bands, and both
 * lookups run over that result. Borders and the resize handle are tested first; a zone is looked
 * for only when none of them is within reach. Nothing is cached: each lookup rebuilds the geometry
 * from the layout and document it is given, so the two have to match. The border move works on a
 * plain list of widths and knows nothing of the geometry.
 */
#include "engine/cmd/table/table_pointer.h"

#include "doc/story.h"
#include "engine/cmd/table/table_pointer_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace calvera::engine {

using namespace table_pointer_detail;

float clamp_reach(float reach) { return std::isfinite(reach) ? std::clamp(reach, 0.5f, 24.0f) : 3.0f; }

// Works in three passes: collect the border positions the boxes show, fill in the hidden ones by
// interpolation, then tidy the row bands. The boxes may come in any order, since the bands are
// keyed by row.
std::optional<TableDragGeometry> table_drag_geometry(const doc::Document& document, doc::StoryRef story,
                                                     const doc::BlockPath& path,
                                                     std::span<const layout::CellBox* const> cells)
{
    const doc::Table* table = doc::table_at(document, story, path);
    if (!table || cells.empty())
        return std::nullopt;
    // The column count is the larger of the grid and the widest row, so a grid shorter than its
    // rows still gives every cell a border slot.
    std::size_t n = table->grid.size();
    for (const doc::Row& row : table->rows) {
        std::size_t sum = 0;
        for (const doc::Cell& cell : row.cells)
            sum += counted_span(cell);
        n = std::max(n, sum);
    }
    if (n == 0 || n > kMaxGridColumns)
        return std::nullopt;

    // Grid column where a cell starts: the spans of the cells before it, added up. In a row with
    // spans 2, 1, 1 the third cell starts at column 3. A row the document lacks gives 0.
    auto start_of = [&](std::uint64_t r, std::uint64_t c) {
        std::uint32_t s = 0;
        if (r < table->rows.size()) {
            const auto& row_cells = table->rows[r].cells;
            for (std::uint64_t i = 0; i < c && i < row_cells.size(); ++i)
                s += counted_span(row_cells[i]);
        }
        return s;
    };
    // One slot per column border, empty until a box shows where it lies. The first box to touch a
    // border fixes its position.
    std::vector<std::optional<float>> slots(n + 1);
    std::map<std::uint64_t, RowBand> bands;
    for (const layout::CellBox* box : cells) {
        const std::uint32_t s = start_of(box->row, box->cell);
        std::uint32_t own = 1;
        if (box->row < table->rows.size() && box->cell < table->rows[box->row].cells.size())
            own = counted_span(table->rows[box->row].cells[box->cell]);
        // Capped at n so that the end border stays a valid slot index.
        const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(n, s + own));
        if (s <= n && !slots[s])
            slots[s] = box->rect.x;
        if (!slots[end])
            slots[end] = box->rect.x + box->rect.w;
        const float top = box->rect.y;
        const float bottom = box->rect.y + box->rect.h;
        auto [it, fresh] = bands.try_emplace(box->row);
        RowBand& band = it->second;
        if (fresh) {
            band.row = box->row;
            band.top = top;
            band.bottom = bottom;
        } else {
            // The band ends at the smallest bottom among the row's boxes, so a box reaching down
            // past its neighbours does not stretch it. The NaN checks let a later real number
            // replace a NaN taken from the first box.
            if (!std::isnan(top) && (std::isnan(band.top) || top < band.top))
                band.top = top;
            if (!std::isnan(bottom) && (std::isnan(band.bottom) || bottom < band.bottom))
                band.bottom = bottom;
        }
        band.spans.emplace_back(s, end);
    }
    // With both outer borders known, every gap has a known border on either side, which the search
    // for the next filled slot below relies on to stop.
    if (!slots[0] || !slots[n])
        return std::nullopt;

    TableDragGeometry geometry{story, path, {}, {}, false};
    const bool grid_weights = table->grid.size() == n;
    // Grid widths serve as proportions only when the grid has exactly n columns. Otherwise, or for
    // a width that is not positive and finite, a column weighs 1, which also keeps the sum above
    // zero.
    auto weight = [&](std::size_t column) {
        const float w = grid_weights ? table->grid[column] : 0;
        return std::isfinite(w) && w > 0 ? w : 1.0f;
    };
    geometry.columns.resize(n + 1);
    std::size_t last_set = 0;
    for (std::size_t m = 0; m <= n; ++m) {
        if (slots[m]) {
            geometry.columns[m] = *slots[m];
            last_set = m;
            continue;
        }
        // Borders no box showed are placed between their known neighbours by weight. With known
        // borders at 0 and 120 and grid widths 10, 20, 30 between them, the two hidden ones land
        // at 20 and 60.
        std::size_t next = m + 1;
        while (!slots[next])
            ++next;
        const float c = *slots[last_set];
        const float u = *slots[next];
        float part = 0, whole = 0;
        for (std::size_t k = last_set; k < next; ++k) {
            whole += weight(k);
            if (k < m)
                part += weight(k);
        }
        geometry.columns[m] = whole == 0 ? c : c + (u - c) * part / whole;
    }
    // Makes the borders non-decreasing, since positions taken from different rows can disagree.
    for (std::size_t m = 1; m <= n; ++m)
        geometry.columns[m] = std::max(geometry.columns[m], geometry.columns[m - 1]);

    for (auto& [row, band] : bands) {
        std::vector<std::uint32_t> borders;
        for (const auto& [s, e] : band.spans) {
            borders.push_back(s);
            borders.push_back(e);
        }
        // Neighbouring cells share a border, so each inner one is listed twice until the
        // duplicates go. Spans (0,2) and (2,3) leave 0, 2, 3.
        std::sort(borders.begin(), borders.end());
        borders.erase(std::unique(borders.begin(), borders.end()), borders.end());
        band.borders = std::move(borders);
        geometry.rows.push_back(std::move(band));
    }
    // Trims a band that overlaps the directly following row, but never above its own top. A band
    // of 10 to 50 before one starting at 40 ends at 40; before one starting at 5 it shrinks to 10.
    for (std::size_t i = 0; i + 1 < geometry.rows.size(); ++i) {
        RowBand& band = geometry.rows[i];
        const RowBand& next = geometry.rows[i + 1];
        if (next.row == band.row + 1 && next.top < band.bottom)
            band.bottom = std::max(next.top, band.top);
    }
    // The map yields rows in ascending order, so the last band is the lowest row on the page.
    geometry.endsHere = !table->rows.empty() && geometry.rows.back().row == table->rows.size() - 1;
    return geometry;
}

namespace {

// One table of a page with the cell boxes it was read from, which the zone lookups need again.
struct PageTable {
    TableDragGeometry geometry;
    // Points into the page's items, so the page must outlive this object.
    std::vector<const layout::CellBox*> boxes;
};

// Groups the boxes by story and table path in order of first appearance. Tables for which no
// geometry can be built are left out.
std::vector<PageTable> page_tables(const layout::LayoutPage& page, const doc::Document& document)
{
    struct Found {
        doc::StoryRef story;
        doc::BlockPath path;
        std::vector<const layout::CellBox*> cells;
    };
    std::vector<Found> found;
    for (const layout::PageItem& item : page.body) {
        const auto* box = item.get_if<layout::CellBox>();
        if (!box)
            continue;
        doc::BlockPath path = table_of(*box);
        auto it = std::find_if(found.begin(), found.end(),
                               [&](const Found& f) { return f.story == box->story && f.path == path; });
        if (it == found.end()) {
            found.push_back(Found{box->story, std::move(path), {}});
            // Appending may reallocate the vector and invalidate the iterator, so it is taken
            // anew.
            it = std::prev(found.end());
        }
        it->cells.push_back(box);
    }
    std::vector<PageTable> tables;
    for (Found& f : found) {
        if (auto geometry = table_drag_geometry(document, f.story, f.path, f.cells))
            tables.push_back(PageTable{*std::move(geometry), std::move(f.cells)});
    }
    return tables;
}

// The hit test over a page's tables, with a clamped reach and a finite point.
std::optional<BorderHit> border_hit_among(const std::vector<PageTable>& tables, doc::StoryRef story, float x, float y,
                                          float reach)
{
    struct Candidate {
        BorderHit::Kind kind;
        std::uint32_t index;
        float distance;
        // Points into the caller's tables; the geometry is copied only for the winner.
        const TableDragGeometry* table;
    };
    std::optional<Candidate> best;
    // Where two tables claim a point equally, the more deeply nested one, which the user sees on top.
    auto offer = [&](Candidate hit) {
        if (hit.distance > reach)
            return;
        // A later candidate has to be closer by more than the tie margin or belong to a deeper
        // table. Within one table the order of offers therefore settles ties: handle, then
        // columns, then rows.
        if (!best || hit.distance < best->distance - kTie ||
            (std::abs(hit.distance - best->distance) <= kTie && hit.table->path.size() > best->table->path.size()))
            best = hit;
    };
    for (const PageTable& entry : tables) {
        const TableDragGeometry& table = entry.geometry;
        if (table.story != story || table.rows.empty())
            continue;
        const float first_top = table.rows.front().top;
        const float last_bottom = table.rows.back().bottom;
        const float left = table.columns.front();
        const float right = table.columns.back();
        if (table.endsHere) {
            // The handle is a 6 point square just outside the bottom right corner, widened by half
            // the reach on each side. With a reach of 3 it spans from 0.5 left of the right edge
            // to 8.5 beyond it. Its distance counts as 0, so borders of the same table cannot beat
            // it.
            const float e = finite_or(right + 1, 0);
            const float g = finite_or(last_bottom + 1, 0);
            if (x >= e - reach / 2 && x <= e + 6 + reach / 2 && y >= g - reach / 2 && y <= g + 6 + reach / 2)
                offer(Candidate{BorderHit::Kind::Handle, 0, 0, &table});
        }
        if (y >= first_top - reach && y <= last_bottom + reach && x >= left - reach && x <= right + reach) {
            // Only the borders of the row under the point count, so a merged cell is not split by
            // a border that exists in other rows. On an edge shared by two bands the upper row is
            // taken.
            const auto band = std::find_if(table.rows.begin(), table.rows.end(),
                                           [&](const RowBand& b) { return y >= b.top && y <= b.bottom; });
            if (band != table.rows.end()) {
                for (const std::uint32_t border : band->borders) {
                    // The left edge claims at most 1 point inside the table, which leaves the rest
                    // of the first cell's left strip to cell selection.
                    if (border == 0 && x > left + 1)
                        continue;
                    offer(Candidate{BorderHit::Kind::Column, border, std::abs(x - table.columns[border]), &table});
                }
            }
        }
        // Rows are hit by their bottoms only, so the top edge of the table gives no row hit.
        if (x >= left && x <= right) {
            for (const RowBand& band : table.rows)
                offer(Candidate{BorderHit::Kind::Row, static_cast<std::uint32_t>(band.row), std::abs(y - band.bottom),
                                &table});
        }
    }
    if (!best)
        return std::nullopt;
    return BorderHit{best->kind, best->index, best->distance, *best->table};
}

}

std::vector<TableDragGeometry> tables_on_page(const layout::LayoutPage& page, const doc::Document& document)
{
    std::vector<TableDragGeometry> tables;
    for (PageTable& table : page_tables(page, document))
        tables.push_back(std::move(table.geometry));
    return tables;
}

std::optional<BorderHit> table_border_hits(const layout::DocLayout& layout, const doc::Document& document,
                                           doc::StoryRef story, std::size_t page_index, float x, float y, float reach)
{
    const layout::LayoutPage* page = page_at(layout, page_index);
    if (!page || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return border_hit_among(page_tables(*page, document), story, x, y, clamp_reach(reach));
}

// Without a modifier the next column gives or takes the difference and the total stays. With
// Shift, or for the last column, only this column changes and so does the table's width. With Ctrl
// all columns to the right share the difference in proportion. An index past the end changes
// nothing.
bool move_border(std::vector<float>& widths, std::size_t i, BorderModifier modifier, float dx)
{
    if (i >= widths.size())
        return false;
    const std::vector<float> before = widths;
    const float f = widths[i];
    float right_sum = 0, right_min = std::numeric_limits<float>::infinity();
    for (std::size_t k = i + 1; k < widths.size(); ++k) {
        right_sum += widths[k];
        right_min = std::min(right_min, widths[k]);
    }
    const bool last = i + 1 == widths.size();
    if (modifier == BorderModifier::None && !last) {
        const float n = widths[i + 1];
        const float low = kMinColumn - f;
        const float high = n - kMinColumn;
        // With widths 40 and 30, a dx of 50 is cut to 24, giving 64 and 6. std::clamp needs its
        // bounds in order, hence the separate case when the two columns together are too narrow
        // for that.
        const float d = high < low ? low : std::clamp(dx, low, high);
        widths[i] += d;
        widths[i + 1] -= d;
    } else if (modifier == BorderModifier::Shift || last || !(right_sum > 0)) {
        widths[i] = std::clamp(f + dx, kMinColumn, kMaxLength);
    } else {
        // The most the right side can give before its narrowest column reaches the minimum. For
        // widths 50, 20, 40 that is (1 - 6/20) * 60 = 42, so a dx of 60 ends at 92, 6, 12. If a
        // column there is already at the minimum or below, the room is 0 and the right side can
        // only grow.
        const float room = (1 - std::min(kMinColumn / right_min, 1.0f)) * right_sum;
        const float low = kMinColumn - f;
        const float d = room < low ? low : std::clamp(dx, low, room);
        widths[i] += d;
        for (std::size_t k = i + 1; k < widths.size(); ++k)
            widths[k] *= (right_sum - d) / right_sum;
    }
    return widths != before;
}

namespace {

// ---- zones --------------------------------------------------------------------------------------

std::optional<TableZone> zone_in_table(const TableDragGeometry& table, std::span<const layout::CellBox* const> boxes,
                                       float x, float y, float reach)
{
    const float left = table.columns.empty() ? 0 : table.columns.front();
    const float right = table.columns.empty() ? 0 : table.columns.back();
    const float top = table.rows.empty() ? 0 : table.rows.front().top;
    const float bottom = table.rows.empty() ? 0 : table.rows.back().bottom;
    const float m = reach / 2;
    // The move handle sits off the top left corner of the table's real first row, so a page that
    // continues the table has none.
    if (!table.rows.empty() && table.rows.front().row == 0) {
        const float hx = finite_or(left - 10, 0), hy = finite_or(top - 10, 0);
        if (x >= hx - m && x <= hx + 8 + m && y >= hy - m && y <= hy + 8 + m)
            return TableZone{TableZone::MoveHandle{}};
    }
    if (y >= top - 14 && y <= top + 1.5f && x >= left - 3.5f && x <= right + 3.5f) {
        if (y < top) {
            std::optional<std::uint32_t> nearest;
            float nearest_distance = 0;
            for (std::uint32_t b = 0; b < table.columns.size(); ++b) {
                // A border hidden by merged cells in every row on this page offers no insertion
                // point.
                const bool occurs = std::any_of(table.rows.begin(), table.rows.end(), [&](const RowBand& band) {
                    return std::find(band.borders.begin(), band.borders.end(), b) != band.borders.end();
                });
                const float distance = std::abs(x - table.columns[b]);
                if (occurs && distance <= 3.5f && (!nearest || distance < nearest_distance)) {
                    nearest = b;
                    nearest_distance = distance;
                }
            }
            if (nearest)
                return TableZone{TableZone::InsertColumn{*nearest}};
        }
        // Reached only when no border was near enough to insert at. The selection band is narrower
        // than the insertion band: from 6 points above the table to 1.5 below its top.
        if (y >= top - 6 && x >= left && x <= right && table.columns.size() >= 2) {
            std::uint32_t column = 0;
            for (std::size_t b = 1; b < table.columns.size(); ++b)
                column += table.columns[b] <= x ? 1 : 0;
            // A point exactly on the right edge counts one column too many and is pulled back to
            // the last. With borders 0, 50, 120, x = 60 gives column 1, and x = 120 gives 2, cut
            // to 1. The size check above keeps the subtraction from wrapping.
            column = std::min<std::uint32_t>(column, static_cast<std::uint32_t>(table.columns.size() - 2));
            return TableZone{TableZone::SelectColumn{column}};
        }
    }
    if (x < left && x >= left - 24 && y >= top - 3.5f && y <= bottom + 3.5f) {
        std::optional<std::uint64_t> insert;
        float nearest_distance = 0;
        for (const RowBand& band : table.rows) {
            // A top edge inserts before its row, a bottom edge after it, so the edge shared by
            // rows 0 and 1 gives 1 from either side.
            for (const auto& [edge, row] : {std::pair{band.top, band.row}, std::pair{band.bottom, band.row + 1}}) {
                const float distance = std::abs(y - edge);
                if (distance <= 3.5f && (!insert || distance < nearest_distance)) {
                    insert = row;
                    nearest_distance = distance;
                }
            }
        }
        if (insert)
            return TableZone{TableZone::InsertRow{*insert}};
        for (const RowBand& band : table.rows) {
            if (y >= band.top && y <= band.bottom)
                return TableZone{TableZone::SelectRow{band.row}};
        }
    }
    // At least 2.5 points wider than the reach, so part of the strip stays usable beyond the area
    // where the cell's left border wins.
    const float strip = std::max(reach + 2.5f, 5.5f);
    for (const layout::CellBox* box : boxes) {
        if (x >= box->rect.x && x <= box->rect.x + strip && y >= box->rect.y && y <= box->rect.y + box->rect.h)
            return TableZone{TableZone::SelectCell{box->row, box->cell}};
    }
    return std::nullopt;
}

}

std::optional<TableZoneHit> table_zone_at(const layout::DocLayout& layout, const doc::Document& document,
                                          doc::StoryRef story, std::size_t page_index, float x, float y, float reach)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    reach = clamp_reach(reach);
    const layout::LayoutPage* page = page_at(layout, page_index);
    if (!page)
        return std::nullopt;
    std::vector<PageTable> tables = page_tables(*page, document);
    // A border of any table of the story on this page rules out zones, even those of another
    // table.
    if (border_hit_among(tables, story, x, y, reach))
        return std::nullopt;
    std::optional<TableZoneHit> best;
    for (PageTable& table : tables) {
        if (table.geometry.story != story)
            continue;
        auto zone = zone_in_table(table.geometry, table.boxes, x, y, reach);
        // Deeper tables win, and at equal depth the later one. Moving the geometry out is fine
        // here because the zone is already computed and each table is visited once.
        if (zone && (!best || table.geometry.path.size() >= best->table.path.size()))
            best = TableZoneHit{*std::move(zone), std::move(table.geometry)};
    }
    return best;
}

}
