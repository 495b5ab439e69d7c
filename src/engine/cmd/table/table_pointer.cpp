#include "engine/cmd/table/table_pointer.h"

#include "base/try.h"
#include "doc/props/bounds.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_access.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/table/table_measure.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace calvera::engine {

namespace {

constexpr std::uint32_t kMaxGridColumns = 63;
constexpr float kMinColumn = 6;
constexpr float kMaxLength = doc::kMaxLength;
constexpr float kMinRow = 4;
constexpr float kTie = 0.01f;

float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

std::uint32_t counted_span(const doc::Cell& cell)
{
    return std::clamp<std::uint32_t>(cell.props.span == 0 ? 1 : cell.props.span, 1, kMaxGridColumns);
}

// The table path of a cell box: its path without the row and cell entries.
doc::BlockPath table_of(const layout::CellBox& box)
{
    doc::BlockPath path = box.path;
    path.resize(path.size() >= 2 ? path.size() - 2 : 0);
    return path;
}

const layout::LayoutPage* page_at(const layout::DocLayout& layout, std::size_t page)
{
    return page < layout.pages.size() ? &layout.pages[page] : nullptr;
}

}

float clamp_reach(float reach) { return std::isfinite(reach) ? std::clamp(reach, 0.5f, 24.0f) : 3.0f; }

std::optional<TableDragGeometry> table_drag_geometry(const doc::Document& document, doc::StoryRef story,
                                                     const doc::BlockPath& path,
                                                     std::span<const layout::CellBox* const> cells)
{
    const doc::Table* table = doc::table_at(document, story, path);
    if (!table || cells.empty())
        return std::nullopt;
    std::size_t n = table->grid.size();
    for (const doc::Row& row : table->rows) {
        std::size_t sum = 0;
        for (const doc::Cell& cell : row.cells)
            sum += counted_span(cell);
        n = std::max(n, sum);
    }
    if (n == 0 || n > kMaxGridColumns)
        return std::nullopt;

    auto start_of = [&](std::uint64_t r, std::uint64_t c) {
        std::uint32_t s = 0;
        if (r < table->rows.size()) {
            const auto& row_cells = table->rows[r].cells;
            for (std::uint64_t i = 0; i < c && i < row_cells.size(); ++i)
                s += counted_span(row_cells[i]);
        }
        return s;
    };
    std::vector<std::optional<float>> slots(n + 1);
    std::map<std::uint64_t, RowBand> bands;
    for (const layout::CellBox* box : cells) {
        const std::uint32_t s = start_of(box->row, box->cell);
        std::uint32_t own = 1;
        if (box->row < table->rows.size() && box->cell < table->rows[box->row].cells.size())
            own = counted_span(table->rows[box->row].cells[box->cell]);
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
            if (!std::isnan(top) && (std::isnan(band.top) || top < band.top))
                band.top = top;
            if (!std::isnan(bottom) && (std::isnan(band.bottom) || bottom < band.bottom))
                band.bottom = bottom;
        }
        band.spans.emplace_back(s, end);
    }
    if (!slots[0] || !slots[n])
        return std::nullopt;

    TableDragGeometry geometry{story, path, {}, {}, false};
    const bool grid_weights = table->grid.size() == n;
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
    for (std::size_t m = 1; m <= n; ++m)
        geometry.columns[m] = std::max(geometry.columns[m], geometry.columns[m - 1]);

    for (auto& [row, band] : bands) {
        std::vector<std::uint32_t> borders;
        for (const auto& [s, e] : band.spans) {
            borders.push_back(s);
            borders.push_back(e);
        }
        std::sort(borders.begin(), borders.end());
        borders.erase(std::unique(borders.begin(), borders.end()), borders.end());
        band.borders = std::move(borders);
        geometry.rows.push_back(std::move(band));
    }
    for (std::size_t i = 0; i + 1 < geometry.rows.size(); ++i) {
        RowBand& band = geometry.rows[i];
        const RowBand& next = geometry.rows[i + 1];
        if (next.row == band.row + 1 && next.top < band.bottom)
            band.bottom = std::max(next.top, band.top);
    }
    geometry.endsHere = !table->rows.empty() && geometry.rows.back().row == table->rows.size() - 1;
    return geometry;
}

namespace {

// One table of a page with the cell boxes it was read from, which the zone lookups need again.
struct PageTable {
    TableDragGeometry geometry;
    std::vector<const layout::CellBox*> boxes;
};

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
        const TableDragGeometry* table;
    };
    std::optional<Candidate> best;
    // Where two tables claim a point equally, the more deeply nested one, which the user sees on top.
    auto offer = [&](Candidate hit) {
        if (hit.distance > reach)
            return;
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
            const float e = finite_or(right + 1, 0);
            const float g = finite_or(last_bottom + 1, 0);
            if (x >= e - reach / 2 && x <= e + 6 + reach / 2 && y >= g - reach / 2 && y <= g + 6 + reach / 2)
                offer(Candidate{BorderHit::Kind::Handle, 0, 0, &table});
        }
        if (y >= first_top - reach && y <= last_bottom + reach && x >= left - reach && x <= right + reach) {
            const auto band = std::find_if(table.rows.begin(), table.rows.end(),
                                           [&](const RowBand& b) { return y >= b.top && y <= b.bottom; });
            if (band != table.rows.end()) {
                for (const std::uint32_t border : band->borders) {
                    if (border == 0 && x > left + 1)
                        continue;
                    offer(Candidate{BorderHit::Kind::Column, border, std::abs(x - table.columns[border]), &table});
                }
            }
        }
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
        const float d = high < low ? low : std::clamp(dx, low, high);
        widths[i] += d;
        widths[i + 1] -= d;
    } else if (modifier == BorderModifier::Shift || last || !(right_sum > 0)) {
        widths[i] = std::clamp(f + dx, kMinColumn, kMaxLength);
    } else {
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
        if (y >= top - 6 && x >= left && x <= right && table.columns.size() >= 2) {
            std::uint32_t column = 0;
            for (std::size_t b = 1; b < table.columns.size(); ++b)
                column += table.columns[b] <= x ? 1 : 0;
            column = std::min<std::uint32_t>(column, static_cast<std::uint32_t>(table.columns.size() - 2));
            return TableZone{TableZone::SelectColumn{column}};
        }
    }
    if (x < left && x >= left - 24 && y >= top - 3.5f && y <= bottom + 3.5f) {
        std::optional<std::uint64_t> insert;
        float nearest_distance = 0;
        for (const RowBand& band : table.rows) {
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
    if (border_hit_among(tables, story, x, y, reach))
        return std::nullopt;
    std::optional<TableZoneHit> best;
    for (PageTable& table : tables) {
        if (table.geometry.story != story)
            continue;
        auto zone = zone_in_table(table.geometry, table.boxes, x, y, reach);
        if (zone && (!best || table.geometry.path.size() >= best->table.path.size()))
            best = TableZoneHit{*std::move(zone), std::move(table.geometry)};
    }
    return best;
}

namespace {

// ---- the commands -------------------------------------------------------------------------------

struct ClickParams {
    std::size_t page = 0;
    float x = 0;
    float y = 0;
    float reach = 3;
};

[[nodiscard]] Result<float> required_point(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? params.get(key) : nullptr;
    const auto number = value ? value->as_f64() : std::nullopt;
    const auto narrow = number ? static_cast<float>(*number) : std::numeric_limits<float>::quiet_NaN();
    if (!std::isfinite(narrow))
        return tl::make_unexpected(CommandError::bad_params(fmt::format("`{}` (number) is required", key)));
    return narrow;
}

std::optional<float> optional_point(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? params.get(key) : nullptr;
    const auto number = value ? value->as_f64() : std::nullopt;
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return static_cast<float>(*number);
}

[[nodiscard]] Result<ClickParams> read_click_params(const json::Value& params)
{
    ClickParams click;
    const json::Value* page = params.is_object() ? params.get("page") : nullptr;
    const auto number = page ? page->as_f64() : std::nullopt;
    if (!number || !std::isfinite(*number) || *number < 0)
        return tl::make_unexpected(CommandError::bad_params("`page` (number) is required"));
    click.page = *number >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())
                     ? std::numeric_limits<std::size_t>::max()
                     : static_cast<std::size_t>(*number);
    click.x = TRY(required_point(params, "x"));
    click.y = TRY(required_point(params, "y"));
    click.reach = optional_point(params, "reach").value_or(3.0f);
    return click;
}

[[nodiscard]] Result<layout::SharedDocLayout> layout_with_page(Session& session, std::size_t page)
{
    layout::SharedDocLayout layout = session_layout(session);
    if (!layout || page >= layout->pages.size())
        return tl::make_unexpected(CommandError::bad_params(fmt::format("no page {}", page)));
    return layout;
}

[[nodiscard]] Result<TableZoneHit> click_table_zone(Session& session, const ClickParams& click)
{
    const auto layout = TRY(layout_with_page(session, click.page));
    auto hit = table_zone_at(*layout, session.document, session.selection.focus.story, click.page, click.x, click.y,
                             click.reach);
    if (!hit)
        return tl::make_unexpected(CommandError::failed("there's no table selection area or button there"));
    return *std::move(hit);
}

[[nodiscard]] Result<const doc::Table*> table_there(const Session& session, const TableDragGeometry& table)
{
    const doc::Table* found = doc::table_at(session.document, table.story, table.path);
    if (!found)
        return tl::make_unexpected(CommandError::failed("there's no table there"));
    return found;
}

std::size_t last_column(const doc::Table& table)
{
    const std::size_t columns = grid_column_count(table);
    return columns == 0 ? 0 : columns - 1;
}

std::size_t column_at(const TableDragGeometry& table, const doc::Table& doc_table, float x)
{
    std::size_t column = 0;
    for (std::size_t b = 1; b < table.columns.size(); ++b)
        column += table.columns[b] <= x ? 1 : 0;
    return std::min(column, last_column(doc_table));
}

std::size_t row_at(const TableDragGeometry& table, float y)
{
    for (const RowBand& band : table.rows) {
        if (y < band.bottom)
            return band.row;
    }
    return table.rows.empty() ? 0 : table.rows.back().row;
}

[[nodiscard]] Result<json::Value> table_select_at(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    const auto to_x = optional_point(params, "toX");
    const auto to_y = optional_point(params, "toY");
    const bool drag = to_x && to_y;
    const doc::Table* table = TRY(table_there(session, hit.table));
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    const std::size_t last_col = last_column(*table);
    std::array<std::size_t, 4> block{};  // first row, last row, first column, last column
    if (std::holds_alternative<TableZone::MoveHandle>(hit.zone.value)) {
        block = {0, last_row, 0, last_col};
    } else if (const auto* column = std::get_if<TableZone::SelectColumn>(&hit.zone.value)) {
        block = {0, last_row, column->column, drag ? column_at(hit.table, *table, *to_x) : column->column};
    } else if (const auto* row = std::get_if<TableZone::SelectRow>(&hit.zone.value)) {
        block = {row->row, drag ? row_at(hit.table, *to_y) : row->row, 0, last_col};
    } else if (const auto* cell = std::get_if<TableZone::SelectCell>(&hit.zone.value)) {
        std::size_t f = 0, l = 0;
        if (cell->row < table->rows.size()) {
            const auto& cells = table->rows[cell->row].cells;
            for (std::size_t i = 0; i < cell->cell && i < cells.size(); ++i)
                f += counted_span(cells[i]);
            l = cell->cell < cells.size() ? f + counted_span(cells[cell->cell]) - 1 : f;
        }
        if (drag) {
            const std::size_t to = column_at(hit.table, *table, *to_x);
            block = {cell->row, row_at(hit.table, *to_y), std::min(f, to), std::max(l, to)};
        } else {
            block = {cell->row, cell->row, f, l};
        }
    } else {
        return tl::make_unexpected(CommandError::failed("there's an insert button there, not a selection area"));
    }
    return select_cell_rect(session, hit.table.story, hit.table.path, block[0], block[1], block[2], block[3]);
}

[[nodiscard]] Result<json::Value> table_insert_at(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    std::size_t row = 0, cell = 0;
    bool rows = false, after = false;
    std::size_t border = 0, new_row = 0;
    if (const auto* column = std::get_if<TableZone::InsertColumn>(&hit.zone.value)) {
        const doc::Table* table = TRY(table_there(session, hit.table));
        border = column->border;
        bool found = false;
        for (std::size_t r = 0; r < table->rows.size() && !found; ++r) {
            std::size_t start = 0;
            const auto& cells = table->rows[r].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (start == border) {
                    row = r, cell = c, after = false, found = true;
                    break;
                }
                start += counted_span(cells[c]);
                if (c + 1 == cells.size() && start == border) {
                    row = r, cell = c, after = true, found = true;
                    break;
                }
            }
        }
        if (!found)
            return tl::make_unexpected(CommandError::failed("there's no column border there"));
    } else if (const auto* insert = std::get_if<TableZone::InsertRow>(&hit.zone.value)) {
        rows = true;
        new_row = insert->row;
        row = insert->row == 0 ? 0 : insert->row - 1;
        after = insert->row > 0;
    } else {
        return tl::make_unexpected(CommandError::failed("there's a selection area there, not an insert button"));
    }
    const doc::Table* before = TRY(table_there(session, hit.table));
    const std::size_t row_count = before->rows.size();
    const std::size_t column_count = grid_column_count(*before);

    doc::BlockPath caret = hit.table.path;
    caret.push_back(static_cast<std::uint32_t>(row));
    caret.push_back(static_cast<std::uint32_t>(cell));
    caret.push_back(0);
    const doc::Pos pos{hit.table.story, caret, 0};
    session.selection = Selection{pos, pos};
    session.cell_selection.reset();
    if (rows)
        TRY(insert_table_rows(session, after));
    else
        TRY(insert_table_column(session, after));

    const doc::Table* changed = TRY(table_there(session, hit.table));
    if (changed->rows.size() == row_count && grid_column_count(*changed) == column_count)
        return tl::make_unexpected(CommandError::failed("the table can't take another row or column"));
    if (rows)
        return select_cell_rect(session, hit.table.story, hit.table.path, new_row, new_row, 0, last_column(*changed));
    // Inserted left of the cell at the border or right of the row's last cell, the new column
    // takes the border's index either way.
    return select_cell_rect(session, hit.table.story, hit.table.path, 0, changed->rows.size() - 1, border, border);
}

std::pair<float, float> table_drop_origin(const layout::DocLayout& layout, std::size_t page_index,
                                          const TableDragGeometry& table, float dx, float dy)
{
    const float width = table.columns.empty() ? 0 : table.columns.back() - table.columns.front();
    const float height = table.rows.empty() ? 0 : table.rows.back().bottom - table.rows.front().top;
    const layout::LayoutPage* page = page_at(layout, page_index);
    const float page_width = page ? page->width : 0;
    const float text_bottom = page ? page->body_rect.y + page->body_rect.h : 0;
    dx = std::clamp(finite_or(dx, 0), -kMaxLength, kMaxLength);
    dy = std::clamp(finite_or(dy, 0), -kMaxLength, kMaxLength);
    const float left0 = table.columns.empty() ? 0 : table.columns.front();
    const float top0 = table.rows.empty() ? 0 : table.rows.front().top;
    const float left = std::min(std::max(0.0f, left0 + dx), std::max(0.0f, page_width - width));
    const float top = std::min(std::max(0.0f, top0 + dy), std::max(0.0f, text_bottom - height));
    return {left, top};
}

// The page and top-left corner of the first part of the table as laid out.
std::optional<std::pair<std::size_t, std::pair<float, float>>> find_table_origin(const layout::DocLayout& layout,
                                                                                 doc::StoryRef story,
                                                                                 const doc::BlockPath& path)
{
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        std::optional<std::pair<float, float>> origin;
        for (const layout::PageItem& item : layout.pages[p].body) {
            const auto* box = item.get_if<layout::CellBox>();
            if (!box || box->story != story || table_of(*box) != path)
                continue;
            origin = origin ? std::pair{std::min(origin->first, box->rect.x), std::min(origin->second, box->rect.y)}
                            : std::pair{box->rect.x, box->rect.y};
        }
        if (origin)
            return std::pair{p, *origin};
    }
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> table_move_drag(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const float to_x = TRY(required_point(params, "toX"));
    const float to_y = TRY(required_point(params, "toY"));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    if (!std::holds_alternative<TableZone::MoveHandle>(hit.zone.value))
        return tl::make_unexpected(CommandError::failed("there's no table move handle there"));
    if (hit.table.story != doc::StoryRef::body() || hit.table.path.size() != 1)
        return tl::make_unexpected(CommandError::failed("only a table in the main text can be moved"));
    const auto layout = TRY(layout_with_page(session, click.page));
    const auto [left, top] = table_drop_origin(*layout, click.page, hit.table, to_x - click.x, to_y - click.y);
    const float current_left = hit.table.columns.front();
    const float current_top = hit.table.rows.empty() ? 0 : hit.table.rows.front().top;
    if (std::abs(left - current_left) < 0.01f && std::abs(top - current_top) < 0.01f)
        return selection_to_json(session);

    auto table = doc::table_mut_at(session.document, hit.table.story, hit.table.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    auto& placement = (*table)->props.placement;
    if (!placement) {
        doc::TableFloat fresh;
        fresh.dist = {9, 0, 9, 0};
        fresh.hRel = doc::AnchorRel::Column;
        fresh.vRel = doc::AnchorRel::Paragraph;
        fresh.overlap = true;
        placement = fresh;
    }
    placement->hAlign.reset();
    placement->vAlign.reset();
    TRY(touch_table_paragraphs(session, hit.table.path));

    const auto relaid = session_layout(session);
    const auto found = relaid ? find_table_origin(*relaid, hit.table.story, hit.table.path) : std::nullopt;
    if (!found || found->first != click.page)
        return selection_to_json(session);
    auto again = doc::table_mut_at(session.document, hit.table.story, hit.table.path);
    if (!again)
        return tl::make_unexpected(command_error_from_doc(again.error()));
    doc::TableFloat& moved = *(*again)->props.placement;
    moved.x = std::clamp(finite_or(moved.x + left - found->second.first, 0), -kMaxLength, kMaxLength);
    moved.y = std::clamp(finite_or(moved.y + top - found->second.second, 0), -kMaxLength, kMaxLength);
    TRY(touch_table_paragraphs(session, hit.table.path));
    return selection_to_json(session);
}

std::vector<float> grid_widths(const TableDragGeometry& table)
{
    std::vector<float> widths;
    for (std::size_t b = 1; b < table.columns.size(); ++b)
        widths.push_back(std::max(0.0f, table.columns[b] - table.columns[b - 1]));
    return widths;
}

// Installs grid widths and brings every cell's width in line with the columns it spans.
[[nodiscard]] Result<void> set_grid_widths(Session& session, const TableDragGeometry& geometry,
                                           const std::vector<float>& widths)
{
    auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    if (widths.size() != grid_column_count(**table))
        return {};
    (*table)->grid = widths;
    sync_cell_widths(**table);
    return {};
}

float fit_column_limit(const Session& session, const layout::DocLayout& layout, std::size_t page_index,
                       const TableDragGeometry& geometry)
{
    float limit = geometry.columns.back();
    if (const layout::LayoutPage* page = page_at(layout, page_index)) {
        limit = page->body_rect.x + page->body_rect.w;
        if (geometry.path.size() >= 4) {
            doc::BlockPath outer(geometry.path.begin(), geometry.path.end() - 3);
            const std::uint64_t row = geometry.path[geometry.path.size() - 3];
            const std::uint64_t cell = geometry.path[geometry.path.size() - 2];
            for (const layout::PageItem& item : page->body) {
                const auto* box = item.get_if<layout::CellBox>();
                if (!box || box->story != geometry.story || table_of(*box) != outer || box->row != row ||
                    box->cell != cell)
                    continue;
                float trailing = 0;
                if (const doc::Table* table = doc::table_at(session.document, geometry.story, outer)) {
                    const auto margins = table->props.cellMargins;
                    trailing = margins ? (table->props.bidiVisual ? (*margins)[1] : (*margins)[3]) : 5.4f;
                }
                const float edge = box->rect.x + box->rect.w - trailing;
                if (std::isfinite(edge))
                    limit = std::isfinite(limit) ? std::min(limit, edge) : edge;
                break;
            }
        }
    }
    return limit;
}

[[nodiscard]] Result<json::Value> table_fit_column(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const auto layout = TRY(layout_with_page(session, click.page));
    const auto hit = table_border_hits(*layout, session.document, session.selection.focus.story, click.page, click.x,
                                       click.y, click.reach);
    if (!hit || hit->kind != BorderHit::Kind::Column)
        return tl::make_unexpected(CommandError::failed("there's no column border there"));
    const doc::Table* table = TRY(table_there(session, hit->table));
    if (hit->index == 0)
        return tl::make_unexpected(CommandError::failed("there's no column left of that border"));
    const std::vector<layout::ContentWidths> measured = layout::measure_table(session.document, *table);
    const std::size_t column = hit->index - 1;
    if (column >= measured.size())
        return tl::make_unexpected(CommandError::failed("there's no such column"));
    std::vector<float> widths = grid_widths(hit->table);
    const float current = column < widths.size() ? widths[column] : 0;
    const float limit = fit_column_limit(session, *layout, click.page, hit->table);
    const float room = std::max(limit - hit->table.columns.back(), 0.0f) + current;
    const float preferred = measured[column].max;
    const float minimum = measured[column].min;
    float wanted = preferred;
    if (std::isfinite(room))
        wanted = std::min(preferred, std::isnan(minimum) ? room : std::max(room, minimum));
    if (!move_border(widths, column, BorderModifier::Shift, wanted - current))
        return selection_to_json(session);
    TRY(set_grid_widths(session, hit->table, widths));
    TRY(touch_table_paragraphs(session, hit->table.path));
    return selection_to_json(session);
}

// ---- resizing by dragging -----------------------------------------------------------------------

std::optional<TableRange> selected_range_of(const Session& session, const TableDragGeometry& table)
{
    if (!session.cell_selection || !session.cell_selection->range || session.cell_selection->made_for != session.selection)
        return std::nullopt;
    const TableRange& range = *session.cell_selection->range;
    if (range.story != table.story || range.table != table.path)
        return std::nullopt;
    return range;
}

// The cell widths of each selected row, with the dragged border moved in the rows that have it.
[[nodiscard]] Result<bool> move_border_in_rows(Session& session, const BorderHit& hit, const TableRange& range,
                                               BorderModifier modifier, float dx)
{
    auto table = doc::table_mut_at(session.document, hit.table.story, hit.table.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    bool moved = false;
    for (std::size_t r = range.first_row; r <= range.last_row && r < (*table)->rows.size(); ++r) {
        doc::Row& row = (*table)->rows[r];
        std::vector<std::uint32_t> borders{0};
        for (const doc::Cell& cell : row.cells)
            borders.push_back(borders.back() + counted_span(cell));
        const auto at = std::find(borders.begin(), borders.end(), hit.index);
        if (at == borders.end() || at == borders.begin() || borders.back() >= hit.table.columns.size())
            continue;
        std::vector<float> widths;
        for (std::size_t k = 1; k < borders.size(); ++k)
            widths.push_back(std::max(0.0f, hit.table.columns[borders[k]] - hit.table.columns[borders[k - 1]]));
        if (!move_border(widths, static_cast<std::size_t>(at - borders.begin()) - 1, modifier, dx))
            continue;
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            row.cells[c].props.width = widths[c];
        moved = true;
    }
    if (!moved)
        return tl::make_unexpected(CommandError::failed("the cells there are too narrow to move that border"));
    // The rows now disagree on where their columns are: the grid takes every edge any row has.
    std::vector<float> edges{0};
    for (const doc::Row& row : (*table)->rows) {
        float x = 0;
        for (const doc::Cell& cell : row.cells) {
            x += cell.props.width.value_or(0);
            edges.push_back(x);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<float> merged;
    for (float edge : edges) {
        if (merged.empty() || edge - merged.back() > 0.05f)
            merged.push_back(edge);
    }
    if (merged.size() - 1 > kMaxGridColumns)
        return tl::make_unexpected(
            CommandError::failed(fmt::format("a table can't have more than {} columns", kMaxGridColumns)));
    std::vector<float> grid;
    for (std::size_t k = 1; k < merged.size(); ++k)
        grid.push_back(merged[k] - merged[k - 1]);
    for (doc::Row& row : (*table)->rows) {
        float x = 0;
        for (doc::Cell& cell : row.cells) {
            const float end = x + cell.props.width.value_or(0);
            auto index_of = [&](float at) {
                const auto it = std::min_element(merged.begin(), merged.end(), [&](float a, float b) {
                    return std::abs(a - at) < std::abs(b - at);
                });
                return static_cast<std::uint32_t>(it - merged.begin());
            };
            cell.props.span = std::max<std::uint32_t>(1, index_of(end) - index_of(x));
            x = end;
        }
    }
    (*table)->grid = std::move(grid);
    return true;
}

std::optional<std::size_t> band_of(const TableDragGeometry& table, std::uint64_t row)
{
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        if (table.rows[i].row == row)
            return i;
    }
    return std::nullopt;
}

// The rows' laid-out heights on the page, after a fresh layout.
std::map<std::uint64_t, float> laid_out_heights(Session& session, std::size_t page, const TableDragGeometry& table)
{
    std::map<std::uint64_t, float> heights;
    const auto layout = session_layout(session);
    const layout::LayoutPage* laid = layout ? page_at(*layout, page) : nullptr;
    if (!laid)
        return heights;
    for (const TableDragGeometry& now : tables_on_page(*laid, session.document)) {
        if (now.story == table.story && now.path == table.path) {
            for (const RowBand& band : now.rows)
                heights[band.row] = band.bottom - band.top;
        }
    }
    return heights;
}

[[nodiscard]] Result<json::Value> table_resize_drag(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const float to_x = TRY(required_point(params, "toX"));
    const float to_y = TRY(required_point(params, "toY"));
    auto flag = [&](std::string_view key) {
        const json::Value* value = params.get(key);
        return value && value->is_bool() && value->boolean();
    };
    const BorderModifier modifier = flag("ctrl")    ? BorderModifier::Ctrl
                                    : flag("shift") ? BorderModifier::Shift
                                                    : BorderModifier::None;
    const auto layout = TRY(layout_with_page(session, click.page));
    const auto hit = table_border_hits(*layout, session.document, session.selection.focus.story, click.page, click.x,
                                       click.y, click.reach);
    if (!hit)
        return tl::make_unexpected(CommandError::failed("there's no table border or resize handle there"));
    const float dx = std::clamp(finite_or(to_x - click.x, 0), -kMaxLength, kMaxLength);
    const float dy = std::clamp(finite_or(to_y - click.y, 0), -kMaxLength, kMaxLength);
    const TableDragGeometry& geometry = hit->table;
    if (!doc::table_at(session.document, geometry.story, geometry.path))
        return tl::make_unexpected(CommandError::failed("there's no table there"));

    std::map<std::uint64_t, float> requested;  // row heights asked for
    std::optional<float> indent_shift;
    if (hit->kind == BorderHit::Kind::Column && hit->index > 0) {
        if (const auto range = selected_range_of(session, geometry)) {
            TRY(move_border_in_rows(session, *hit, *range, modifier, dx));
        } else {
            std::vector<float> widths = grid_widths(geometry);
            if (move_border(widths, hit->index - 1, modifier, dx))
                TRY(set_grid_widths(session, geometry, widths));
        }
    } else if (hit->kind == BorderHit::Kind::Column) {
        std::vector<float> widths = grid_widths(geometry);
        if (!widths.empty()) {
            const float w = widths[0];
            const float shrink = std::clamp(dx, w - kMaxLength, w - kMinColumn);
            widths[0] = w - shrink;
            TRY(set_grid_widths(session, geometry, widths));
            auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
            if (!table)
                return tl::make_unexpected(command_error_from_doc(table.error()));
            const auto align = (*table)->props.align.value_or(doc::ParaAlign::Left);
            if (align != doc::ParaAlign::Center && align != doc::ParaAlign::Right) {
                (*table)->props.indent = (*table)->props.indent.value_or(0) + shrink;
                indent_shift = shrink;
            }
        }
    } else if (hit->kind == BorderHit::Kind::Row) {
        if (const auto band = band_of(geometry, hit->index)) {
            const RowBand& row = geometry.rows[*band];
            requested[row.row] = std::clamp(row.bottom - row.top + dy, kMinRow, kMaxLength);
        }
    } else {
        const float width = geometry.columns.back() - geometry.columns.front();
        const float height = geometry.rows.back().bottom - geometry.rows.front().top;
        const float fx = std::clamp(width > 1 ? (width + dx) / width : 1.0f, 0.01f, 100.0f);
        const float fy = std::clamp(height > 1 ? (height + dy) / height : 1.0f, 0.01f, 100.0f);
        if (std::abs(fx - 1) > 0.001f) {
            std::vector<float> widths = grid_widths(geometry);
            for (float& w : widths)
                w = std::clamp(w * fx, kMinColumn, kMaxLength);
            TRY(set_grid_widths(session, geometry, widths));
        }
        if (std::abs(fy - 1) > 0.001f) {
            for (const RowBand& row : geometry.rows)
                requested[row.row] = std::clamp((row.bottom - row.top) * fy, kMinRow, kMaxLength);
        }
    }
    auto set_heights = [&](const std::map<std::uint64_t, float>& heights) -> Result<void> {
        auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
        if (!table)
            return tl::make_unexpected(command_error_from_doc(table.error()));
        for (const auto& [r, h] : heights) {
            if (r >= (*table)->rows.size())
                continue;
            doc::RowProps& props = (*table)->rows[r].props;
            props.height = h;
            if (props.heightRule != doc::HeightRule::Exact)
                props.heightRule = doc::HeightRule::AtLeast;
        }
        return {};
    };
    TRY(set_heights(requested));
    TRY(touch_table_paragraphs(session, geometry.path));
    mark_document_changed(session);

    // Borders and cell margins add to a row's height: take the excess off what is stored, and give
    // the requested height back where that did not make the row any lower.
    if (!requested.empty()) {
        const auto first = laid_out_heights(session, click.page, geometry);
        std::map<std::uint64_t, float> corrected;
        for (const auto& [r, h] : requested) {
            const auto it = first.find(r);
            if (it != first.end() && it->second > h + 0.05f)
                corrected[r] = std::max(1.0f, h - (it->second - h));
        }
        if (!corrected.empty()) {
            TRY(set_heights(corrected));
            TRY(touch_table_paragraphs(session, geometry.path));
            const auto second = laid_out_heights(session, click.page, geometry);
            std::map<std::uint64_t, float> back;
            for (const auto& [r, h] : corrected) {
                const auto before = first.find(r);
                const auto after = second.find(r);
                if (before != first.end() && after != second.end() && after->second >= before->second - 0.05f)
                    back[r] = requested[r];
            }
            if (!back.empty()) {
                TRY(set_heights(back));
                TRY(touch_table_paragraphs(session, geometry.path));
            }
        }
    }
    // The indent names the text's edge, not the border's; correct by what the layout shows.
    if (indent_shift) {
        const auto relaid = session_layout(session);
        const layout::LayoutPage* page = relaid ? page_at(*relaid, click.page) : nullptr;
        if (page) {
            for (const TableDragGeometry& now : tables_on_page(*page, session.document)) {
                if (now.story != geometry.story || now.path != geometry.path)
                    continue;
                const float expected = geometry.columns.front() + *indent_shift;
                const float off = expected - now.columns.front();
                if (std::abs(off) > 0.05f) {
                    auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
                    if (!table)
                        return tl::make_unexpected(command_error_from_doc(table.error()));
                    auto& props = (*table)->props;
                    if (props.placement && !props.placement->hAlign)
                        props.placement->x = std::clamp(props.placement->x + off, -kMaxLength, kMaxLength);
                    else if (!props.placement)
                        props.indent = std::clamp(props.indent.value_or(0) + off, -kMaxLength, kMaxLength);
                    TRY(touch_table_paragraphs(session, geometry.path));
                }
                break;
            }
        }
    }
    return selection_to_json(session);
}

// A click in page points; the drags add where the pointer went.
constexpr ParamSpec kClickParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
};
constexpr ParamSpec kSelectAtParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .description = "a drag's end"},
    {.name = "toY", .type = ParamType::Number, .description = "a drag's end"},
};
constexpr ParamSpec kMoveDragParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .required = true},
    {.name = "toY", .type = ParamType::Number, .required = true},
};
constexpr ParamSpec kResizeDragParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .required = true},
    {.name = "toY", .type = ParamType::Number, .required = true},
    {.name = "shift", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "ctrl", .type = ParamType::Boolean, .fallback = "false"},
};

constexpr std::array kTablePointerCommands = {
    CommandSpec{"table.resizeDrag", "Resize Table by Dragging", "Table Layout › Cell Size", "",
                R"({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "shift"?: bool, "ctrl"?: bool, "reach"?: pt} (a mouse drag in page points, 0-based page, starting on a table border or the resize handle: a column border moves (the column to its right gives or takes the difference, so the table keeps its width; with ctrl the columns right of it share it in proportion; with shift, or on the table's right edge, only the column left of it changes); the table's left edge moves a left-aligned table's indent, the first column making up the difference (a centred or right-aligned table keeps its alignment: only the first column changes); with cells of the table selected, a border of theirs moves only in their rows; a row's bottom border sets that row's height; the handle just outside the bottom-right corner scales every column and the rows on that page. `reach` (default 3) is how near the start has to be.))",
                always_available, table_resize_drag, true, {}, declare_params(kResizeDragParams)},
    CommandSpec{"table.selectAt", "Select Table Cells by Clicking", "Table Layout › Table › Select", "",
                R"({"page": n, "x": pt, "y": pt, "toX"?: pt, "toY"?: pt, "reach"?: pt} (a click in page points, 0-based page, on a selection area of a table in the caret's story: just above a column selects the column, left of a row the row, along a cell's left edge inside it the cell, the move handle past the top-left corner the table; with toX/toY (a drag) every column, row or cell from there to that point. `reach` (default 3) is the column borders' resize reach, which the cell areas keep clear of.))",
                always_available, table_select_at, false, {}, declare_params(kSelectAtParams)},
    CommandSpec{"table.insertAt", "Insert Row or Column by Clicking", "Table Layout › Rows & Columns", "",
                R"({"page": n, "x": pt, "y": pt, "reach"?: pt} (a click on a table's insert button: left of a row border adds a row there, above a column border a column; the new row or column is selected))",
                always_available, table_insert_at, true, {}, declare_params(kClickParams)},
    CommandSpec{"table.moveDrag", "Move Table by Dragging", "Table Layout › Table", "",
                R"({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "reach"?: pt} (a drag from the move handle past a table's top-left corner: the table floats where it's dropped, the text wrapping around it; tables in the main text only))",
                always_available, table_move_drag, true, {}, declare_params(kMoveDragParams)},
    CommandSpec{"table.fitColumn", "AutoFit Column by Double-Clicking", "Table Layout › Cell Size", "",
                R"({"page": n, "x": pt, "y": pt, "reach"?: pt} (a double-click on a column border makes the column left of it fit its contents; the columns right of it keep their widths and move with the border, so the table narrows or widens, up to the right margin))",
                always_available, table_fit_column, true, {}, declare_params(kClickParams)},
};

}

std::span<const CommandSpec> table_pointer_commands() { return kTablePointerCommands; }

}
