/*
 * Carries out a drag that starts on a table border or on the corner handle. The hit selects one of
 * four edits: a column border, the left edge, a row's bottom, or scaling from the corner. Column
 * widths are written at once, while row heights are collected and written together. Row heights
 * and a shifted indent are then compared with a new layout and corrected, because the stored
 * values can differ from what the page shows.
 */
#include "engine/cmd/table/table_pointer_click.h"

#include "base/try.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/cmd/table/table_pointer_internal.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace calvera::engine::table_pointer_detail {

namespace {

// A row's number and its band's position differ when the page starts in the middle of a table:
// with bands for rows 5, 6 and 7, row 6 is at index 1.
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
    // An empty map makes the later lookups fail, so no height is corrected without a layout to
    // compare with.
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
    // With both keys set, ctrl wins.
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
    // This is the geometry from before the edit; the corrections at the end still compare against
    // its old borders.
    const TableDragGeometry& geometry = hit->table;
    if (!doc::table_at(session.document, geometry.story, geometry.path))
        return tl::make_unexpected(CommandError::failed("there's no table there"));

    std::map<std::uint64_t, float> requested;  // row heights asked for
    std::optional<float> indent_shift;
    if (hit->kind == BorderHit::Kind::Column && hit->index > 0) {
        // Selected cells confine the change to their rows; otherwise the grid changes for the
        // whole table. Border n is the right edge of column n - 1, hence the subtraction.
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
            // Dragging right narrows the first column, so `shrink` is then positive. The bounds
            // keep the new width between `kMinColumn` and `kMaxLength`: at a width of 100, a drag
            // of 120 is cut to 94 and leaves 6, while one of -30 gives 130.
            const float shrink = std::clamp(dx, w - kMaxLength, w - kMinColumn);
            widths[0] = w - shrink;
            TRY(set_grid_widths(session, geometry, widths));
            auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
            if (!table)
                return tl::make_unexpected(command_error_from_doc(table.error()));
            const auto align = (*table)->props.align.value_or(doc::ParaAlign::Left);
            // Moving the indent by what the first column lost keeps the borders to its right in
            // place. A centred or right-aligned table is placed by its alignment, so its indent is
            // left alone.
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
        // The factor is new size over old: a table 400 wide dragged by 100 gives 1.25, so a column
        // of 80 becomes 100. A size of 1 or less isn't divided by and counts as unchanged. Columns
        // are limited one by one below, so strong shrinking can alter their proportions.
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
            // An exact height stays exact; any other rule becomes a minimum, so the contents can
            // still make the row taller.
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
            // A row asked to be 40 but laid out at 43 is stored as 37. The floor of 1 matters when
            // the excess is larger than the requested height.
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
                // A row still as high as in the first layout is not held there by the stored
                // height, so lowering that gained nothing and the request is put back: 40 in place
                // of 37.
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
                // The left border belongs at its old place plus the shift. From 72 with a shift of
                // 10 that is 82; if the layout shows 79.6, the missing 2.4 is added.
                const float expected = geometry.columns.front() + *indent_shift;
                const float off = expected - now.columns.front();
                if (std::abs(off) > 0.05f) {
                    auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
                    if (!table)
                        return tl::make_unexpected(command_error_from_doc(table.error()));
                    auto& props = (*table)->props;
                    // A floating table without a horizontal alignment is corrected through x, and
                    // one in the text flow through its indent. With an alignment set, neither
                    // value is changed.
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

}
