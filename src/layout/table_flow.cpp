/*
 * Puts a table on the pages, either as rows in the text flow or as a floating box that following
 * text has to avoid. place_table has the table laid out once, then either flows its rows, cutting
 * them at page ends and repeating header rows, or places the whole box at its anchor. Afterwards
 * it walks the items just added to place floats anchored in cells but positioned outside them. All
 * steps share the PageFlow: its cursor, its pages and the exclusions and frames of the current
 * page.
 */
#include "layout/table_flow.h"

#include "doc/props/bounds.h"
#include "layout/block_flow.h"
#include "layout/floats/paragraph_objects.h"
#include "layout/notes/note_area.h"
#include "layout/para/para_layout.h"
#include "layout/table/row_split.h"
#include "layout/table/table_grid.h"
#include "layout/table/table_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::layout {

namespace {

constexpr float kTolerance = kFitTolerance;
constexpr float kMaxFloatDistance = doc::kMaxLength;
constexpr float kMaxFloatOffset = 31680;
// Below this compatibility mode a floating table moves left by its first cell's left margin.
constexpr std::uint32_t kFloatShiftBeforeCompatMode = 15;

// NaN and infinities become 0 before any clamping, since std::clamp would hand a NaN through. An
// infinite offset therefore ends at 0, not at the upper bound.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

float clamp_finite(float v, float low, float high) { return std::clamp(finite_or_zero(v), low, high); }

// Left, top, right, bottom distances from the surrounding text, as clamped for use.
std::array<float, 4> float_distances(const doc::TableFloat& placement)
{
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = clamp_finite(placement.dist[i], 0, kMaxFloatDistance);
    return out;
}

bool intersects(const Rect& a, const Rect& b)
{
    // The comparisons are strict, so boxes that merely touch do not intersect.
    // avoid_occupied_rects relies on this: a table moved exactly below another counts as clear of
    // it.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect grown(const Rect& rect, const std::array<float, 4>& distances)
{
    Rect out{rect.x - distances[0], rect.y - distances[1], rect.w + distances[0] + distances[2],
             rect.h + distances[1] + distances[3]};
    // Sums of extreme values can overflow to infinity, so the result is made finite again and its
    // size kept at 0 or more.
    out.x = finite_or_zero(out.x);
    out.y = finite_or_zero(out.y);
    out.w = std::max(finite_or_zero(out.w), 0.0F);
    out.h = std::max(finite_or_zero(out.h), 0.0F);
    return out;
}

float total_height(const TableLayout& laid)
{
    float height = 0;
    for (const auto& row : laid.rows)
        height += row.height;
    return height;
}

// Clusters a floating table must not cover; breaks and zero-width marks take no room.
bool occupies(ClusterKind kind)
{
    return kind == ClusterKind::Text || kind == ClusterKind::Space || kind == ClusterKind::Tab ||
           kind == ClusterKind::Object;
}

// The boxes of a line run's text, spaces, tabs and objects, a stretch of neighbouring ones as one
// box: a table may stand beside the text wherever no such cluster is, and a right-to-left line's
// clusters sit where its visual boxes put them, not between its first and last logical edges.
void cluster_rects(const LineRun& run, std::vector<Rect>& out)
{
    const ParaLayout& para = *run.para;
    // Line tops are measured within the paragraph, but the run's origin stands at its own first
    // line. For a run that starts at a line with top 40, the line with top 54 lands 14 below the
    // origin.
    const float first_top = para.lines[run.first_line].top;
    for (std::size_t l = run.first_line; l < run.end_line; ++l) {
        const LayoutLine& line = para.lines[l];
        const float y = run.origin.y + line.top - first_top;
        std::optional<Span> open;
        const auto close = [&] {
            if (open && open->x1 > open->x0)
                out.push_back(Rect{run.origin.x + open->x0, y, open->x1 - open->x0, line.height});
            open.reset();
        };
        for (std::size_t c = line.first_cluster; c < line.end_cluster && c < para.clusters.size(); ++c) {
            const std::size_t k = c - line.first_cluster;
            std::optional<Span> box;
            // With visual boxes each cluster takes its own box. Otherwise its box lies between two
            // neighbouring positions, which may descend, hence the min and max; the last position
            // only closes the last cluster.
            if (!line.visual.empty()) {
                if (k < line.visual.size())
                    box = Span{line.visual[k].x, line.visual[k].x + line.visual[k].width};
            } else if (k + 1 < line.positions.size()) {
                box = Span{std::min(line.positions[k], line.positions[k + 1]),
                           std::max(line.positions[k], line.positions[k + 1])};
            }
            // A cluster without a box or without room ends the stretch, so the gap it leaves is
            // not covered.
            if (!box || !occupies(para.clusters[c].kind)) {
                close();
                continue;
            }
            // The test works in both directions, as the next cluster in logical order may lie to
            // the left of the stretch. Boxes further apart than the tolerance start a new one.
            if (open && box->x0 <= open->x1 + kTolerance && open->x0 <= box->x1 + kTolerance) {
                open->x0 = std::min(open->x0, box->x0);
                open->x1 = std::max(open->x1, box->x1);
            } else {
                close();
                open = box;
            }
        }
        close();
    }
}

// The rectangles an item occupies for the overlap test of a floating table: the cluster boxes of
// a line run (its bounding box when it is turned), a rule's bounding box, every other item's
// rectangle.
void occupied_rects(const PageItem& item, std::vector<Rect>& out)
{
    if (const auto* run = item.get_if<LineRun>()) {
        // cluster_rects dereferences the paragraph and indexes its lines unchecked, so an empty or
        // out-of-range run has to stop here.
        if (!run->para || run->first_line >= run->end_line || run->end_line > run->para->lines.size())
            return;
        if (const auto box = item_bounds(item)) {
            out.push_back(*box);
            return;
        }
        cluster_rects(*run, out);
        return;
    }
    if (const auto* rule = item.get_if<Rule>()) {
        const float x0 = std::min(rule->from.x, rule->to.x);
        const float y0 = std::min(rule->from.y, rule->to.y);
        // Half the line width is added on each side, which gives a straight horizontal or vertical
        // rule an area that can intersect something.
        const float half = std::max(rule->border.width, 0.0F) / 2;
        out.push_back(Rect{x0 - half, y0 - half, std::fabs(rule->to.x - rule->from.x) + 2 * half,
                           std::fabs(rule->to.y - rule->from.y) + 2 * half});
        return;
    }
    std::visit(
        [&](const auto& value) {
            // Item types without a rect member, or with one of another type, add nothing.
            if constexpr (requires { value.rect; }) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value.rect)>, Rect>)
                    out.push_back(value.rect);
            }
        },
        item.value);
}

// The page flow together with what is needed to move on to the next page, shared by the steps that
// place rows. Rows go to the last page in the flow, so a move changes where the next row lands.
struct TablePlacement {
    LayoutState& state;
    PageFlow& flow;
    std::uint64_t block_index;
    float body_top;

    void move_on_page() { move_on(flow, block_index, body_top); }

    // Appends the row's items at (x, cursor_y) and moves the cursor below it; the footnotes of a
    // row piece (not of a repeated header) join the page's notes.
    void put_row(const RowLayout& row, float x, bool with_notes = true)
    {
        RowLayout copy = row;
        put_row(std::move(copy), x, with_notes);
    }

    // For a row laid out for this placement alone: its items move to the page.
    void put_row(RowLayout&& row, float x, bool with_notes = true)
    {
        auto& body = flow.pages.back().body;
        // The index is taken before anything is appended, so that the notes are collected from
        // this row's items alone and not again from earlier ones.
        const std::size_t first = body.size();
        for (PageItem& item : row.items) {
            // Row items are positioned relative to the row's top left corner and become page
            // positions here.
            offset_item(item, x, flow.cursor_y);
            body.push_back(std::move(item));
        }
        flow.cursor_y += row.height;
        flow.content_bottom = std::max(flow.content_bottom, flow.cursor_y);
        if (with_notes)
            collect_placed_footnotes(state, flow, std::span<const PageItem>(body).subspan(first));
    }
};

bool row_may_divide(const doc::RowProps& props, bool header)
{
    if (header || props.cantSplit)
        return false;
    // A row of exact height stays whole as long as that height is above 0; with a missing or zero
    // height it may be divided like other rows.
    return !(props.heightRule == doc::HeightRule::Exact && props.height && *props.height > 0);
}

// Body rows are moved out of `laid` as they are placed; header rows stay for their repeats.
void flow_table(TablePlacement& placement, const doc::Table& table, TableLayout& laid,
                std::optional<float> fixed_x)
{
    PageFlow& flow = placement.flow;
    // Evaluated anew for each row, because a move can change the column. A fixed x, set for a
    // floating table that flows, stays the same on all pages.
    const auto x_here = [&] { return fixed_x ? *fixed_x : column_x(flow) + laid.x; };

    float y = flow.cursor_y;
    // The table starts below exclusions that cover its top edge and overlap it sideways. Each
    // round jumps to the lowest bottom found, which may lie inside another one: from y 110,
    // exclusions at 100 to 150 and 140 to 200 lead to 150 and then to 200. y grows in each round,
    // and the number of rounds is capped.
    for (int round = 0; round < kMaxTablePositionRounds; ++round) {
        const float left = x_here();
        const float right = left + laid.width;
        std::optional<float> below;
        for (const auto& ex : flow.page_exclusions) {
            if (ex.top <= y + kTolerance && ex.bottom > y && ex.left < right && left < ex.right)
                below = below ? std::max(*below, ex.bottom) : ex.bottom;
        }
        if (!below)
            break;
        y = *below;
    }
    flow.cursor_y = y;

    const std::vector<std::size_t> headers = header_rows(table);
    const std::size_t header_count = std::min(headers.size(), laid.rows.size());
    float header_height = 0;
    for (std::size_t i = 0; i < header_count; ++i)
        header_height += laid.rows[i].height;

    // Keeps header rows from standing alone at the foot of a page. With 60 left and a header of
    // 20, a first body row of 90 has 40 to go into; if it cannot be cut there, the whole table
    // moves on first. At the top of a body a move would gain nothing. The split made here only
    // answers the question; the loop below makes the real cut.
    if (header_count > 0 && laid.rows.size() > header_count && !at_body_top(flow)) {
        const RowLayout& first_body = laid.rows[header_count];
        const doc::RowProps& props = table.rows[header_count].props;
        if (first_body.height > flow.limit_bottom - flow.cursor_y - header_height + kTolerance) {
            const bool divisible = !props.cantSplit &&
                                   split_table_row(first_body, flow.limit_bottom - flow.cursor_y - header_height);
            if (!divisible)
                placement.move_on_page();
        }
    }

    // Counts repeated header rows over the whole table, not per page, so a table with very many
    // pages stops repeating them at the limit.
    std::uint64_t repeats = 0;
    for (std::size_t r = 0; r < laid.rows.size(); ++r) {
        const bool is_header = r < header_count;
        const doc::RowProps& props = table.rows[r].props;
        const bool divisible = row_may_divide(props, is_header);
        const bool at_least = props.heightRule == doc::HeightRule::AtLeast && props.height &&
                              std::isfinite(*props.height);
        std::optional<RowLayout> remainder;
        bool moved = false;
        // Each attempt ends with the row fitting, with a piece placed and the rest carried on, or
        // with the row moved whole. When the attempts run out, what is left is placed where the
        // cursor stands, even if it runs past the limit.
        for (int attempt = 0; attempt < kMaxRowMoves; ++attempt) {
            const RowLayout& cur = remainder ? *remainder : laid.rows[r];
            if (flow.cursor_y + cur.height <= flow.limit_bottom + kTolerance)
                break;
            const float room = flow.limit_bottom - flow.cursor_y;
            std::optional<RowSplit> split;
            bool try_cut = divisible;
            // A row whose minimum height exceeds the room moves on whole, unless that minimum
            // would not fit a full body either. With a body of 600 and 100 left, a minimum of 200
            // moves to the next page, while one of 650 is cut right here if the row may divide.
            if (at_least && *props.height > room + kTolerance)
                try_cut = divisible && *props.height > flow.limit_bottom - placement.body_top + kTolerance;
            if (try_cut)
                split = split_table_row(cur, room);
            if (!split) {
                // A row that cannot be cut moves at most once in a row of failures like this.
                // Repeated headers can keep the cursor off the body top on the new page, so
                // at_body_top alone would not stop the moves.
                if (moved || at_body_top(flow))
                    break;
                moved = true;
            } else {
                placement.put_row(std::move(split->first), x_here());
                // "cur" may refer to the remainder that is replaced here, so it must not be used
                // after this point in the round.
                RowLayout rest = std::move(split->rest);
                remainder = std::move(rest);
            }
            placement.move_on_page();
            // While the header rows themselves are being placed they are not repeated. Repeats are
            // copies and leave out the footnotes, which joined the notes when the header first
            // appeared.
            if (!is_header) {
                for (std::size_t h = 0; h < header_count && repeats < kMaxHeaderRepeats; ++h, ++repeats)
                    placement.put_row(laid.rows[h], x_here(), false);
            }
        }
        if (remainder)
            placement.put_row(std::move(*remainder), x_here());
        else if (is_header)
            placement.put_row(laid.rows[r], x_here());
        else
            placement.put_row(std::move(laid.rows[r]), x_here());
    }
}

}

std::vector<std::size_t> header_rows(const doc::Table& table)
{
    std::vector<std::size_t> out;
    // Only the unbroken run of header rows at the top counts; a row marked as header after a body
    // row is treated as a body row.
    for (std::size_t r = 0; r < table.rows.size() && table.rows[r].props.header; ++r)
        out.push_back(r);
    return out;
}

float table_float_x(const PageFlow& flow, const doc::TableFloat& placement, bool mirror_margins, float table_width,
                    float compat_shift)
{
    const doc::SectionProps& section = *flow.section;
    const bool odd = flow.page_number % 2 == 1;
    // Positions keep the text at the left margin plus gutter on even pages too, so with mirrored
    // margins it is the page edge that shifts. With a left margin of 72, no gutter and a right
    // margin of 90 the edge lies at -18, which puts the text 90 away from it.
    float mirror_shift = 0;
    if (!odd && mirror_margins)
        mirror_shift = finite_or_zero(section.marginRight - (section.marginLeft + section.gutter));
    float origin = section.marginLeft + section.gutter;
    float width = text_width(section);
    switch (placement.hRel) {
    case doc::AnchorRel::Page:
        origin = -mirror_shift;
        width = section.pageW;
        break;
    case doc::AnchorRel::Column:
        origin = column_x(flow);
        width = column_width(flow);
        break;
    default:
        break;
    }
    // An alignment replaces both the offset and the compatibility shift; these two apply only
    // without one.
    if (!placement.hAlign)
        return origin + clamp_finite(placement.x, -kMaxFloatOffset, kMaxFloatOffset) - compat_shift;
    doc::AnchorAlign align = *placement.hAlign;
    // Inside is the start side on odd pages and the end side on even ones, and outside is the
    // reverse.
    if (align == doc::AnchorAlign::Inside)
        align = odd ? doc::AnchorAlign::Start : doc::AnchorAlign::End;
    else if (align == doc::AnchorAlign::Outside)
        align = odd ? doc::AnchorAlign::End : doc::AnchorAlign::Start;
    switch (align) {
    case doc::AnchorAlign::Center:
        return origin + (width - table_width) / 2;
    case doc::AnchorAlign::End:
        return origin + width - table_width;
    default:
        return origin;
    }
}

Rect avoid_occupied_rects(Rect rect, const doc::TableFloat& placement, std::span<const Rect> occupied,
                          float compat_shift, float anchor_origin_x)
{
    if (occupied.empty() || placement.overlap)
        return rect;
    const auto distances = float_distances(placement);
    // A table placed by a non-negative offset from its column or margin must not hang out to the
    // left of that origin once it has been pushed down. Its x is then raised to the origin plus
    // its left distance, if it was less.
    const bool hold_x = compat_shift == 0 && !placement.hAlign && placement.x >= 0 &&
                        (placement.hRel == doc::AnchorRel::Column || placement.hRel == doc::AnchorRel::Margin);
    for (int round = 0; round < kMaxTablePositionRounds; ++round) {
        const Rect probe = grown(rect, distances);
        std::optional<float> bottom;
        for (const auto& other : occupied) {
            if (intersects(probe, other))
                bottom = bottom ? std::max(*bottom, other.y + other.h) : other.y + other.h;
        }
        if (!bottom)
            break;
        // Adding the top distance makes the grown box start exactly at the obstacle's bottom. A
        // table at y 100 with a top distance of 10 that meets a box from 120 to 180 goes to 190,
        // and its grown top of 180 only touches. The page's end is not looked at here; the caller
        // checks it.
        rect.y = *bottom + distances[1];
        if (hold_x)
            rect.x = std::max(rect.x, anchor_origin_x + distances[0]);
    }
    return rect;
}

float table_float_shift(const doc::Document& document, const doc::Table& table)
{
    return document.settings->compatMode < kFloatShiftBeforeCompatMode ? first_cell_left_margin(document, table)
                                                                         : 0.0F;
}

Rect table_float_frame(const Rect& rect, const doc::TableFloat& placement)
{
    return grown(rect, float_distances(placement));
}

namespace {

void place_table_rows(LayoutState& state, PageFlow& flow, const doc::Table& table, std::uint64_t block_index,
                      float body_top);

// Where a table left its cells' out-of-cell floats: once its rows stand on their pages, each such
// float is placed as the body places its own, measured from the page, the margins and the column,
// at the height of its paragraph's first line. On the page still being filled it takes its area
// from the text that follows the table; the cells themselves do not wrap around it.
void place_out_of_cell_floats(LayoutState& state, PageFlow& flow, std::size_t first_page, std::size_t first_item)
{
    const doc::Document& document = *state.document;
    for (std::size_t p = first_page; p < flow.pages.size(); ++p) {
        // Only the last page still receives text, so only there do the floats enter the flow's
        // lists. Pages already left use throwaway lists, which still keep the floats of one page
        // aware of each other.
        const bool current = p + 1 == flow.pages.size();
        std::vector<Exclusion> elsewhere;
        std::vector<Rect> elsewhere_apart;
        std::vector<Exclusion>& exclusions = current ? flow.page_exclusions : elsewhere;
        std::vector<Rect>& kept_apart = current ? flow.page_kept_apart : elsewhere_apart;
        const auto pages_after = static_cast<std::uint32_t>(flow.pages.size() - 1 - p);
        // The flow knows the number of its last page, so earlier ones are counted back: with page
        // number 7 and two pages after this one the result is 5. It does not go below 1.
        const std::uint32_t page_number = flow.page_number > pages_after ? flow.page_number - pages_after : 1;
        // New items are gathered first and added after the loop, so the body does not change while
        // it is being indexed.
        ObjectItems placed;
        const std::size_t end = std::as_const(flow.pages)[p].body.size();
        for (std::size_t i = p == first_page ? first_item : 0; i < end; ++i) {
            const auto* run = std::as_const(flow.pages)[p].body[i].get_if<LineRun>();
            // The first line of a paragraph right in a cell of this table: table, row, cell, block.
            if (!run || run->first_line != 0 || run->path.size() != 4 || !run->para)
                continue;
            const doc::Paragraph* paragraph = doc::paragraph_at(document, run->story, run->path);
            if (!paragraph || !has_floating_objects(*paragraph))
                continue;
            const ParaLayout& para = *run->para;
            const float lead = para.lines.empty() ? 0.0F : std::max(para.lines.front().top, 0.0F);
            // The run's origin is the top of its first line; taking off the space above that line
            // gives the top of the paragraph, from which the float is measured.
            const FloatFlow float_flow{FlowArea{flow.section, 0, 0, page_number, state.mirror}, column_x(flow),
                                       column_width(flow), run->origin.y - lead, FloatsTaken::OutOfCell};
            const ObjectPositions positions =
                place_paragraph_objects(state, *paragraph, para, float_flow, exclusions, kept_apart);
            if (positions.empty())
                continue;
            ObjectItems objects = emit_paragraph_objects(state, 1, run->story, run->path, *paragraph, para, 0,
                                                         float_flow, positions);
            for (auto& item : objects.behind)
                placed.behind.push_back(std::move(item));
            for (auto& item : objects.front)
                placed.front.push_back(std::move(item));
        }
        if (placed.behind.empty() && placed.front.empty())
            continue;
        auto& page = flow.pages[p];
        const std::size_t behind = placed.behind.size();
        insert_behind_items(page.body, 0, std::move(placed.behind));
        // The insertion at the front pushes the items already there up by this many places, so the
        // page's count and the latest page mark grow with it.
        page.behind_items += behind;
        if (current && !flow.page_marks.empty())
            flow.page_marks.back() += behind;
        for (auto& item : placed.front)
            page.body.push_back(std::move(item));
    }
}

}

void place_table(LayoutState& state, PageFlow& flow, const doc::Table& table, std::uint64_t block_index,
                 float body_top)
{
    // Page and item count are noted before the rows go in, so that the later walk sees this
    // table's items and not what stood on the page before.
    const std::size_t first_page = flow.pages.empty() ? 0 : flow.pages.size() - 1;
    const std::size_t first_item = flow.pages.empty() ? 0 : std::as_const(flow.pages).back().body.size();
    place_table_rows(state, flow, table, block_index, body_top);
    if (state.document)
        place_out_of_cell_floats(state, flow, first_page, first_item);
}

namespace {

void place_table_rows(LayoutState& state, PageFlow& flow, const doc::Table& table, std::uint64_t block_index,
                      float body_top)
{
    // The paragraph before the table is forgotten, so the one after it does not take it for its
    // direct neighbour.
    flow.previous_paragraph = PreviousParagraph{};
    const float width = std::max(column_width(flow), doc::kMinTextExtent);
    const std::uint32_t path[] = {static_cast<std::uint32_t>(block_index)};
    // The table is laid out once, at the width of the column it starts in; rows that reach later
    // pages keep this layout.
    TableLayout laid = layout_table(state, block_flow_table_env(), doc::StoryRef::body(), table, path, width, 1);
    TablePlacement placement{state, flow, block_index, body_top};

    const doc::TableFloat* floating = table.props.placement ? &*table.props.placement : nullptr;
    const float height = total_height(laid);
    // A floating table too tall for an empty body, less the room kept for notes, flows row by row
    // instead, keeping its horizontal position. The negated comparison sends a NaN height the same
    // way. In an endless flow a floating table is treated as an ordinary one.
    if (!floating || flow.endless || !(height <= flow.body_bottom - note_reserve(flow) - flow.body_top + kTolerance)) {
        std::optional<float> fixed_x;
        if (floating && !flow.endless) {
            const float shift = state.document->settings->compatMode < kFloatShiftBeforeCompatMode
                                    ? first_cell_left_margin(*state.document, table)
                                    : 0.0F;
            fixed_x = table_float_x(flow, *floating, state.mirror, laid.width, shift);
        }
        flow_table(placement, table, laid, fixed_x);
        return;
    }

    const doc::SectionProps& section = *flow.section;
    const float shift = state.document->settings->compatMode < kFloatShiftBeforeCompatMode
                            ? first_cell_left_margin(*state.document, table)
                            : 0.0F;
    // Runs at most twice: the only "continue" needs attempt 0, and it follows a move to the next
    // page, where positions have to be worked out again.
    for (int attempt = 0;; ++attempt) {
        float origin = flow.cursor_y;
        float box = 0;
        if (floating->vRel == doc::AnchorRel::Margin) {
            origin = section.marginTop;
            box = std::max(section.pageH - section.marginTop - section.marginBottom, doc::kMinTextExtent);
        } else if (floating->vRel == doc::AnchorRel::Page) {
            origin = 0;
            box = section.pageH;
        }
        float y = origin + clamp_finite(floating->y, -kMaxFloatOffset, kMaxFloatOffset);
        // An alignment overrides the offset. On a page 792 high with margins of 72 the margin box
        // is 648, so a table of 148 aligned to the end stands at 72 + 648 - 148 = 572. Relative to
        // the paragraph the box is 0 high, and centring puts the middle of the table at the
        // cursor.
        if (floating->vAlign) {
            switch (*floating->vAlign) {
            case doc::AnchorAlign::Center:
                y = origin + (box - height) / 2;
                break;
            case doc::AnchorAlign::End:
            case doc::AnchorAlign::Outside:
                y = origin + box - height;
                break;
            default:
                y = origin;
                break;
            }
        }
        const float x = table_float_x(flow, *floating, state.mirror, laid.width, shift);
        float anchor_x = section.marginLeft + section.gutter;
        if (floating->hRel == doc::AnchorRel::Column)
            anchor_x = column_x(flow);
        Rect rect = avoid_occupied_rects(Rect{x, y, laid.width, height}, *floating, flow.page_frames, shift, anchor_x);

        // A table anchored to its paragraph is always tested against the page's end. One anchored
        // to the page or margins is tested only when it would cover body items already placed, and
        // then as if it stood at the cursor, since that tells whether the rest of the page has
        // room for it.
        bool check = floating->vRel == doc::AnchorRel::Paragraph;
        float bottom = rect.y + height;
        if (!check) {
            std::vector<Rect> taken;
            const auto& body = flow.pages.back().body;
            for (std::size_t i = flow.first_body_item; i < body.size(); ++i)
                occupied_rects(body[i], taken);
            check = std::any_of(taken.begin(), taken.end(), [&](const Rect& r) { return intersects(rect, r); });
            if (check)
                bottom = flow.cursor_y + height;
        }
        // On the second attempt, or at the top of a body, the table is placed where it falls, even
        // past the limit.
        if (check && attempt == 0 && bottom > flow.limit_bottom + kTolerance && !at_body_top(flow)) {
            placement.move_on_page();
            continue;
        }

        auto& page_body = flow.pages.back().body;
        // The rows are stacked from the box's own top and the flow's cursor stays where it is, so
        // the following text starts beside or above the table.
        float row_y = rect.y;
        for (const auto& row : laid.rows) {
            for (PageItem item : row.items) {
                offset_item(item, rect.x, row_y);
                page_body.push_back(std::move(item));
            }
            row_y += row.height;
        }
        // The box grown by its distances is recorded twice: as an exclusion for what flows later
        // on this page, and as a frame that later floating tables are checked against.
        const Rect frame = grown(rect, float_distances(*floating));
        Exclusion exclusion;
        exclusion.top = frame.y;
        exclusion.bottom = frame.y + frame.h;
        exclusion.left = frame.x;
        exclusion.right = frame.x + frame.w;
        flow.page_exclusions.push_back(std::move(exclusion));
        flow.page_frames.push_back(frame);
        return;
    }
}

}

}
