/*
 * Turns measured rows into positioned page items: for a cell these are a fill, its content, its
 * border lines and a box, in that order. Row heights must be final before a row is drawn, because
 * a merged cell takes its extent from the rows below it, and vertical text may be laid out again
 * at that extent. Item positions are relative to the row, whose top is at 0. Content is moved out
 * of the cell records, so a row's content can be drawn from them only once.
 */
#include "layout/table/table_layout_internal.h"

#include "layout/table/line_extent.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calvera::layout::table_detail {

namespace {

// The first layout of vertical text used a provisional line length. Here the lines get the length
// the final cell offers, then the items are turned and placed.
void emit_vertical_content(TableRun& run, CellRecord& record, std::size_t r, std::size_t ci, float merged,
                           std::vector<PageItem>& out)
{
    // What required holds beyond line_length is the borders and margins around the lines. With
    // required 120, line_length 100 and a merged height of 200, the lines become 180 long.
    float length = std::clamp(merged - (record.required - record.line_length), kMinLineLength, kMaxLineLength);
    float thickness = record.thickness;
    std::vector<PageItem> items = std::move(record.items);
    if (std::fabs(length - record.line_length) > kFitTolerance) {
        // Laid out again from where the first layout of the cell started.
        const std::uint32_t equations_after = run.state.equation_counter;
        // Cells after this one may already have advanced the counters. They are wound back for the
        // second layout, so it numbers like the first, and put back afterwards so that later
        // numbering is not disturbed.
        doc::ListCounters lists_after = run.state.list_counters;
        run.state.equation_counter = record.equations_before;
        if (record.lists_before)
            run.state.list_counters = *record.lists_before;
        CellFlow laid = run.flow(*record.cell, r, ci, length, record.formatting);
        run.state.equation_counter = equations_after;
        run.state.list_counters = std::move(lists_after);
        items = std::move(laid.items);
        thickness = std::fmax(laid.height, laid.float_bottom);
    } else {
        // Within the tolerance the first layout stays, so it must be placed with the length it was
        // made for.
        length = record.line_length;
    }
    const float free = std::fmax(record.width - record.leading - record.trailing, 0.0F);
    float align = 0;
    if (record.valign == doc::ContentVAlign::Bottom)
        align = free - thickness;
    else if (record.valign == doc::ContentVAlign::Center)
        align = (free - thickness) / 2;
    // Content thicker than the free space would get a negative shift; it starts at the edge
    // instead.
    align = std::fmax(align, 0.0F);
    const bool down = record.direction == doc::TextDirection::Down;
    // Origin of the turn: clockwise text starts at the top right of the content area,
    // counter-clockwise text at the bottom left.
    const float x = down ? record.left + record.leading + free - align : record.left + record.leading + align;
    const float y = down ? record.content_top : length + record.content_top;
    for (auto& item : items) {
        rotate_item(item, down ? Turn::Clockwise : Turn::CounterClockwise, x, y);
        out.push_back(std::move(item));
    }
}

}

CellRecord::CellRecord() = default;
CellRecord::CellRecord(const CellRecord&) = default;
CellRecord::CellRecord(CellRecord&&) noexcept = default;
CellRecord& CellRecord::operator=(const CellRecord&) = default;
CellRecord& CellRecord::operator=(CellRecord&&) noexcept = default;
CellRecord::~CellRecord() = default;

TableRun::~TableRun() = default;

RowLayout emit_row(TableRun& run, std::vector<RowWork>& rows, std::size_t r)
{
    RowWork& work = rows[r];
    const float h = work.height;
    const doc::Row& row = run.table.rows[r];
    const bool exact = row.props.height && std::isfinite(*row.props.height) && *row.props.height > 0 &&
                       row.props.heightRule == doc::HeightRule::Exact;
    RowLayout out;
    out.height = h;
    out.bottom_inset = work.bottom_inset;
    out.cells.reserve(work.cells.size());
    // Content, then at most a fill, four lines and the box per cell.
    std::size_t item_count = 0;
    for (const CellRecord& record : work.cells)
        item_count += record.items.size() + 6;
    out.items.reserve(item_count);
    for (std::size_t ci = 0; ci < work.cells.size(); ++ci) {
        CellRecord& record = work.cells[ci];
        const bool continuation = record.vmerge == doc::VMerge::Continue;
        float merged = h;
        // Row heights of 20, 30 and 15 give a cell merged over all three an extent of 65.
        if (record.vmerge == doc::VMerge::Restart) {
            const std::size_t end = merge_end(run, r, record.start, rows.size());
            for (std::size_t k = r + 1; k < end; ++k)
                merged += rows[k].height;
        }
        CellSlot slot;
        slot.first_item = out.items.size();
        if (!continuation && record.shading)
            out.items.push_back(Fill{sanitized_rect({record.left, 0, record.width, merged}), *record.shading});

        float offset = 0;
        if (record.valign == doc::ContentVAlign::Bottom)
            offset = merged - record.required;
        else if (record.valign == doc::ContentVAlign::Center)
            offset = (merged - record.required) / 2;
        // In an exact row the content can be taller than the cell; it then starts at the top and
        // runs out at the bottom.
        offset = std::fmax(offset, 0.0F);

        if (record.vertical()) {
            emit_vertical_content(run, record, r, ci, merged, out.items);
        } else {
            for (auto& item : record.items) {
                offset_item(item, 0, offset);
                out.items.push_back(std::move(item));
            }
        }

        const auto& edges = record.edges;
        // Horizontal lines reach half a side border beyond the cell so that the corners close:
        // with side borders 2 wide, a cell from 10 to 60 gets lines from 9 to 61.
        const float half_left = border_drawn(edges.left) ? edges.left->width / 2 : 0.0F;
        const float half_right = border_drawn(edges.right) ? edges.right->width / 2 : 0.0F;
        const float left = record.left;
        const float right = record.left + record.width;
        if (!continuation && border_drawn(edges.top))
            out.items.push_back(Rule{*edges.top, {left - half_left, 0}, {right + half_right, 0}});
        // Within a merge the bottom line waits for the last row, while the side lines are drawn
        // row by row.
        const bool merged_below = record.vmerge != doc::VMerge::None && run.continues_at(r + 1, record.start);
        if (!merged_below && border_drawn(edges.bottom))
            out.items.push_back(Rule{*edges.bottom, {left - half_left, h}, {right + half_right, h}});
        if (border_drawn(edges.left))
            out.items.push_back(Rule{*edges.left, {left, 0}, {left, h}});
        if (border_drawn(edges.right))
            out.items.push_back(Rule{*edges.right, {right, 0}, {right, h}});

        CellBox box;
        box.path.assign(run.path.begin(), run.path.end());
        box.path.push_back(static_cast<std::uint32_t>(r));
        box.path.push_back(static_cast<std::uint32_t>(ci));
        box.story = run.story;
        box.rect = sanitized_rect({record.left, 0, record.width, continuation ? h : merged});
        box.row = r;
        box.cell = ci;
        box.merge_continues = continuation;
        // Other rows have grown to hold their content, so the test matters for exact heights
        // alone.
        box.overflows = exact && record.required > box.rect.h + kFitTolerance;
        out.items.push_back(std::move(box));

        slot.end_item = out.items.size();
        slot.flows = !continuation && !record.vertical() ? 1 : 0;
        slot.content_bottom = offset + record.content_top + record.content_height;
        out.cells.push_back(slot);
    }
    return out;
}

}
