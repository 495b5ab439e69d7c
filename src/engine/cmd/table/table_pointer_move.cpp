/*
 * Moves a table by its handle and fits a column to its contents. Both commands check the clicked
 * spot against the current layout and work out the target from its coordinates before they edit
 * the document. The move makes the table float, lays the document out again and corrects the
 * stored offset by how far the table landed from the target. The fit measures the contents, limits
 * the width by the space to the right, and passes the difference to `move_border`.
 */
#include "engine/cmd/table/table_pointer_click.h"

#include "base/try.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/cmd/table/table_pointer_internal.h"
#include "engine/layout_caret_geometry.h"
#include "layout/table/table_measure.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::engine::table_pointer_detail {

namespace {

// Adds the drag to the table's current corner and keeps the result on the page. Sideways the limit
// is the full page width, downwards the bottom of the body area. On a page 612 wide, a table 300
// wide starting at 72 and dragged by 400 stops at 312, not 472. A table wider than the page goes
// to 0.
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
            // Cells of nested tables have longer paths and fail this comparison, so they can't
            // shift the origin.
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

}

[[nodiscard]] Result<json::Value> table_move_drag(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const float to_x = TRY(required_point(params, "toX"));
    const float to_y = TRY(required_point(params, "toY"));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    if (!std::holds_alternative<TableZone::MoveHandle>(hit.zone.value))
        return tl::make_unexpected(CommandError::failed("there's no table move handle there"));
    // A path of one entry means the table stands directly in the body; a table inside a cell has a
    // longer path and is refused.
    if (hit.table.story != doc::StoryRef::body() || hit.table.path.size() != 1)
        return tl::make_unexpected(CommandError::failed("only a table in the main text can be moved"));
    const auto layout = TRY(layout_with_page(session, click.page));
    const auto [left, top] = table_drop_origin(*layout, click.page, hit.table, to_x - click.x, to_y - click.y);
    const float current_left = hit.table.columns.front();
    const float current_top = hit.table.rows.empty() ? 0 : hit.table.rows.front().top;
    // A drop this close to the start counts as no move, so a table that doesn't float yet isn't
    // turned into a floating one.
    if (std::abs(left - current_left) < 0.01f && std::abs(top - current_top) < 0.01f)
        return selection_to_json(session);

    auto table = doc::table_mut_at(session.document, hit.table.story, hit.table.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    auto& placement = (*table)->props.placement;
    // A table that already floats keeps its distances and anchors; these starting values are for
    // one without a placement.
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

    // Where an offset puts the table depends on its anchors, so the table is laid out with the
    // offset it has and the rest is measured. If it lands at 80 with x = 0 and the target is 200,
    // x becomes 0 + 200 - 80 = 120. If it landed on another page, the coordinates can't be
    // compared and the first edit stands.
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

namespace {

float fit_column_limit(const Session& session, const layout::DocLayout& layout, std::size_t page_index,
                       const TableDragGeometry& geometry)
{
    float limit = geometry.columns.back();
    if (const layout::LayoutPage* page = page_at(layout, page_index)) {
        limit = page->body_rect.x + page->body_rect.w;
        // A nested table's path ends with the outer row, cell and block: {4, 1, 0, 2} is block 2
        // in row 1, cell 0 of the table at {4}. The limit is then that cell's right edge less its
        // trailing margin, or the body's edge if that is nearer.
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
    // Index 0 is the table's left edge. It has to be turned away before the subtraction below,
    // which would wrap around.
    if (hit->index == 0)
        return tl::make_unexpected(CommandError::failed("there's no column left of that border"));
    const std::vector<layout::ContentWidths> measured = layout::measure_table(session.document, *table);
    const std::size_t column = hit->index - 1;
    if (column >= measured.size())
        return tl::make_unexpected(CommandError::failed("there's no such column"));
    std::vector<float> widths = grid_widths(hit->table);
    const float current = column < widths.size() ? widths[column] : 0;
    const float limit = fit_column_limit(session, *layout, click.page, hit->table);
    // The column may use the space between the table's right edge and the limit on top of its
    // current width. With a limit of 540, a right edge at 500 and a width of 100, room is 140, so
    // contents that prefer 200 get 140. A table already past the limit adds no space, but the
    // minimum content width still wins over a smaller room.
    const float room = std::max(limit - hit->table.columns.back(), 0.0f) + current;
    const float preferred = measured[column].max;
    const float minimum = measured[column].min;
    float wanted = preferred;
    if (std::isfinite(room))
        wanted = std::min(preferred, std::isnan(minimum) ? room : std::max(room, minimum));
    // Shift changes this column alone, so the columns to its right keep their widths and move
    // along. On a false result nothing is written and the document stays untouched.
    if (!move_border(widths, column, BorderModifier::Shift, wanted - current))
        return selection_to_json(session);
    TRY(set_grid_widths(session, hit->table, widths));
    TRY(touch_table_paragraphs(session, hit->table.path));
    return selection_to_json(session);
}

}
