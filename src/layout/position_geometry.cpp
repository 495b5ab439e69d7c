/*
 * Maps between document positions and places on laid-out pages, in both directions. Going from a
 * position, find_position_boxes finds the line runs that show a paragraph, line_of_offset picks
 * the line, and the caret, line range, selection and column functions turn that into coordinates
 * or offsets. Going from a point, page_line_boxes flattens a page into line rectangles, from which
 * hit testing and vertical movement choose one and read the offset at x. Runs cover a range of a
 * paragraph's lines, so a paragraph split over pages has several, and line tops are measured
 * relative to the run's first line. The functions read the layout and keep no state between calls.
 */
#include "layout/position_geometry.h"

#include "doc/story.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace calvera::layout {

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

bool breaks_line(LineEnd end)
{
    return end == LineEnd::LineBreak || end == LineEnd::PageBreak || end == LineEnd::ColumnBreak;
}

// Appends to what the caller already has, so the caller can compare the size before and after to
// learn whether this page shows the paragraph.
void collect_matches(const LayoutPage& page, doc::StoryRef story, const doc::BlockPath& path, std::size_t index,
                     std::vector<PositionBox>& out)
{
    for (const auto* list : {&page.header, &page.footer, &page.body}) {
        for (const auto& item : *list) {
            const auto* run = item.get_if<LineRun>();
            if (run && run->story == story && run->path == path)
                out.push_back(PositionBox{index, run});
        }
    }
}

// The run and line showing the offset, as the caret finds them.
struct RunLine {
    PositionBox box;
    std::size_t line = 0;
};

std::optional<RunLine> run_line(const DocLayout& layout, const doc::Pos& pos, std::size_t hint)
{
    for (const auto& box : find_position_boxes(layout, pos.story, pos.path, hint)) {
        const ParaLayout& para = *box.run->para;
        const std::size_t b = line_of_offset(para, pos.off);
        if (b < box.run->first_line || b >= box.run->end_line)
            continue;
        // The run's line numbers are checked against the paragraph before a caller indexes with
        // them.
        if (box.run->first_line >= para.lines.size() || b >= para.lines.size())
            return std::nullopt;
        return RunLine{box, b};
    }
    return std::nullopt;
}

// The horizontal extent of a line's content, from its caret stops' cells.
std::pair<float, float> line_extent(const LayoutLine& line)
{
    // Cells are in visual order and may carry mixed directions, so the extent is taken over all of
    // them and not from the first and last.
    if (!line.visual.empty()) {
        float left = std::numeric_limits<float>::max();
        float right = std::numeric_limits<float>::lowest();
        for (const auto& cell : line.visual) {
            left = std::min(left, cell.x);
            right = std::max(right, cell.x + cell.width);
        }
        return {left, right};
    }
    // Without cells the cluster positions serve instead. A line with neither is a zero-width
    // extent at its start, which still gives an empty paragraph a place to be hit.
    if (line.positions.empty())
        return {line.start_x, line.start_x};
    const auto [lo, hi] = std::minmax_element(line.positions.begin(), line.positions.end());
    return {*lo, *hi};
}

// Distance from a point to a line box, lower being nearer, with vertical distance weighing four
// times as much as horizontal and 4 pt of slack at the sides. A point 5 pt below one box scores 20
// there, and 19 pt right of another on its own row scores 15, so the second is preferred. A score
// that is not a number becomes 0, which keeps the comparisons in hit_test_page meaningful.
float box_score(const LineBox& box, float x, float y)
{
    float dy = 0;
    if (y < box.top)
        dy = box.top - y;
    else if (y > box.bottom)
        dy = y - box.bottom;
    float dx = 0;
    if (x < box.left - 4)
        dx = box.left - 4 - x;
    else if (x > box.right + 4)
        dx = x - (box.right + 4);
    const float score = 4 * dy + dx;
    return std::isnan(score) ? 0.0F : score;
}

// The page x is made relative to the run's origin first, since offsets are looked up in the
// paragraph's own coordinates.
doc::Pos pos_on_box(const LineBox& box, float x)
{
    return doc::Pos{box.story, box.path, line_offset_at_x(*box.para, box.line, x - box.origin_x)};
}

// A box of a line in run coordinates (a along the line, w its length) placed on the page.
SelectionRect place_line_box(const PositionBox& box, float rel, float lh, float a, float w)
{
    const LineRun& run = *box.run;
    SelectionRect out;
    out.page = box.page;
    switch (run.turn) {
    case Turn::None:
        out.x = run.origin.x + a;
        out.y = run.origin.y + rel;
        out.width = w;
        out.height = lh;
        break;
    // The line runs down the page and successive lines step to the left, so length and height
    // change places. With the origin at (100, 50), rel 0, lh 12, a 10 and w 30, the box is at (88,
    // 60), 12 wide and 30 high.
    case Turn::Clockwise:
        out.x = run.origin.x - rel - lh;
        out.y = run.origin.y + a;
        out.width = lh;
        out.height = w;
        break;
    // The line runs up the page and successive lines step to the right. The same numbers as above
    // give (100, 10), because the far end of the piece is its top edge.
    case Turn::CounterClockwise:
        out.x = run.origin.x + rel;
        out.y = run.origin.y - a - w;
        out.width = lh;
        out.height = w;
        break;
    }
    // Coordinates that are not finite become 0 and sizes are also kept from going negative, so a
    // bad measurement gives an empty or misplaced rectangle and no invalid one.
    out.x = finite_or_zero(out.x);
    out.y = finite_or_zero(out.y);
    out.width = std::isfinite(out.width) ? std::max(out.width, 0.0F) : 0.0F;
    out.height = std::isfinite(out.height) ? std::max(out.height, 0.0F) : 0.0F;
    return out;
}

// Where the paragraph mark starts on a line with clusters: after its last logical cell, on the
// side the cell's direction gives, beyond the hyphen.
float mark_position(const LayoutLine& line)
{
    float x = 0;
    float w = 0;
    bool rtl_cell = false;
    if (!line.visual.empty()) {
        x = line.visual.back().x;
        w = line.visual.back().width;
        rtl_cell = (line.visual.back().level & 1U) != 0;
    } else {
        // Positions hold one more entry than there are clusters when the line's end is recorded
        // too. Then the last cluster's width is the difference of the last two; otherwise the last
        // known position is used with no width.
        const std::size_t n = line.end_cluster - line.first_cluster;
        if (n > 0 && n < line.positions.size()) {
            x = line.positions[n - 1];
            w = line.positions[n] - line.positions[n - 1];
        } else if (!line.positions.empty()) {
            x = line.positions.back();
        }
    }
    const float g = line.hyphenated ? line.hyphen_width : 0.0F;
    // With the last cell at 80, 6 wide, and a 3 pt hyphen, the mark starts at 89. In a
    // right-to-left cell it starts before the cell instead, at 77.
    float p = rtl_cell ? x - g : x + w + g;
    // A right-to-left line's mark extends to the left of that point, so its start moves back by
    // the 5 pt that selection_rects gives the mark's width.
    if (line.rtl)
        p -= 5;
    return p;
}

// Tells a text box's story from other parts, such as headers: a frame in the page's body has to
// name it as its text box.
bool is_story_text_box(const LayoutPage& page, doc::StoryRef story)
{
    if (!story.is_part())
        return false;
    for (const auto& item : page.body) {
        const auto* frame = item.get_if<ObjectFrame>();
        if (frame && frame->text_box && *frame->text_box == story.id)
            return true;
    }
    return false;
}

// An unturned run lies under the point within 2 pt of its lines vertically and 40 pt of its
// origin and its last line's right edge horizontally; a turned one when its box grown by 2 pt
// holds it.
bool run_under_point(const PageItem& item, const LineRun& run, float x, float y)
{
    if (!run.para)
        return false;
    if (run.turn != Turn::None) {
        const auto bounds = item_bounds(item);
        if (!bounds)
            return false;
        const Rect grown = inflate_rect(*bounds, 2);
        return x >= grown.x && x <= grown.x + grown.w && y >= grown.y && y <= grown.y + grown.h;
    }
    const ParaLayout& para = *run.para;
    if (run.first_line >= para.lines.size() || run.end_line <= run.first_line)
        return false;
    // The end is clamped to the lines that exist. The subtraction cannot wrap, as the check above
    // ensures that there is a line and that the range is not empty.
    const std::size_t last = std::min<std::size_t>(run.end_line, para.lines.size()) - 1;
    const float first_top = para.lines[run.first_line].top;
    const float bottom = run.origin.y + para.lines[last].top + para.lines[last].height - first_top;
    const float right = run.origin.x + line_extent(para.lines[last]).second;
    return y >= run.origin.y - 2 && y <= bottom + 2 && x >= run.origin.x - 40 && x <= right + 40;
}

ObjectPlacement placement_of(std::size_t page, const ObjectFrame& frame)
{
    return ObjectPlacement{page,      doc::Pos{frame.story, frame.path, frame.offset},
                           frame.text_box, frame.transform, frame.rect, frame.anchor, frame.wrap};
}

bool inside(float x, float y, float left, float top, float w, float h)
{
    return x >= left && x <= left + w && y >= top && y <= top + h;
}

// The point taken into the frame's own axes (the turn undone about its centre, then the mirroring)
// tested against the frame grown by the tolerance; a text box's interior is left to its text.
bool frame_hit(const ObjectPlacement& frame, float px, float py, float t)
{
    const Rect r = sanitized_rect(frame.rect);
    const float theta = normalised_degrees(frame.transform.deg) * (std::numbers::pi_v<float> / 180.0F);
    const float cx = r.x + r.w / 2;
    const float cy = r.y + r.h / 2;
    const float dx = px - cx;
    const float dy = py - cy;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // This is the rotation by the negative angle. For a frame turned by 90 degrees, a point 10 to
    // the right of the centre (dx 10, dy 0) becomes lx 0, ly -10, which is above the centre in the
    // frame's own axes.
    float lx = c * dx + s * dy;
    float ly = -s * dx + c * dy;
    if (frame.transform.flip_h)
        lx = -lx;
    if (frame.transform.flip_v)
        ly = -ly;
    const float x = cx + lx;
    const float y = cy + ly;
    if (!inside(x, y, r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t))
        return false;
    if (!frame.text_box)
        return true;
    // A small text box is hit over its whole area, since its border band would leave almost no
    // interior. With a tolerance of 4, a box 12 high is hit anywhere, while one 20 high keeps a
    // middle of 12 for its text.
    if (std::min(r.w, r.h) <= 3 * t)
        return true;
    return !inside(x, y, r.x + t, r.y + t, r.w - 2 * t, r.h - 2 * t);
}

// The row nearest in the direction, then within it the box horizontally nearest to x.
const LineBox* choose_line(const std::vector<const LineBox*>& candidates, int direction, float x)
{
    // Callers pass boxes that already lie on the wanted side of the caret, so the nearest row is
    // the one with the greatest top when moving up and the smallest when moving down.
    const LineBox* row = nullptr;
    for (const auto* box : candidates) {
        if (!row || (direction < 0 ? box->top > row->top : box->top < row->top))
            row = box;
    }
    if (!row)
        return nullptr;
    const LineBox* best = nullptr;
    float best_dx = 0;
    for (const auto* box : candidates) {
        // Tops within half a point count as the same row, so boxes side by side, as in columns or
        // table cells, compete on horizontal distance even when their tops differ slightly.
        if (std::fabs(box->top - row->top) > 0.5F)
            continue;
        const float dx = x < box->left ? box->left - x : x > box->right ? x - box->right : 0.0F;
        if (!best || dx < best_dx) {
            best = box;
            best_dx = dx;
        }
    }
    return best;
}

}

std::size_t line_of_offset(const ParaLayout& para, std::uint64_t offset)
{
    const auto& lines = para.lines;
    std::size_t b = 0;
    while (b + 1 < lines.size()) {
        if (offset < lines[b + 1].start)
            break;
        // An offset before the end of a line closed by a break stays on that line, even if the
        // next line's recorded start does not lie beyond it.
        if (breaks_line(lines[b].end_kind) && offset < lines[b].end)
            break;
        ++b;
    }
    return b;
}

// The runs that show a paragraph. Body paragraphs are looked up in the layout's index. Other
// stories are searched page by page, the hinted page first, because a part such as a header can be
// shown on many pages and the caller wants the showing it is working with.
std::vector<PositionBox> find_position_boxes(const DocLayout& layout, doc::StoryRef story, const doc::BlockPath& path,
                                             std::size_t hint)
{
    std::vector<PositionBox> out;
    const auto& pages = layout.pages;
    if (story.is_body()) {
        for (const auto& ref : layout.index.find(pages, story, path)) {
            // An index entry that points outside the pages or items at hand is passed over.
            if (ref.page >= pages.size() || ref.item >= pages[ref.page].body.size())
                continue;
            if (const auto* run = pages[ref.page].body[ref.item].get_if<LineRun>())
                out.push_back(PositionBox{ref.page, run});
        }
        return out;
    }
    std::vector<std::size_t> order;
    if (hint < pages.size())
        order.push_back(hint);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p != hint)
            order.push_back(p);
    }
    for (const std::size_t anchor : order) {
        collect_matches(pages[anchor], story, path, anchor, out);
        if (out.empty())
            continue;
        // The first page with a match becomes the anchor; u and v are the lowest first line and
        // the highest end line found so far, and tell whether parts of the paragraph must lie on
        // neighbouring pages.
        std::uint64_t u = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t v = 0;
        for (const auto& box : out) {
            u = std::min(u, box.run->first_line);
            v = std::max(v, box.run->end_line);
        }
        const std::size_t total = out.front().run->para->lines.size();
        for (std::size_t p = anchor; p-- > 0 && u > 0;) {
            const std::size_t before = out.size();
            collect_matches(pages[p], story, path, p, out);
            if (out.size() == before)
                break;
            for (std::size_t i = before; i < out.size(); ++i)
                u = std::min(u, out[i].run->first_line);
        }
        for (std::size_t p = anchor + 1; p < pages.size() && v < total; ++p) {
            const std::size_t before = out.size();
            collect_matches(pages[p], story, path, p, out);
            if (out.size() == before)
                break;
            for (std::size_t i = before; i < out.size(); ++i)
                v = std::max(v, out[i].run->end_line);
        }
        return out;
    }
    return out;
}

std::optional<CaretBox> caret_box(const DocLayout& layout, const doc::Pos& pos, std::size_t hint)
{
    for (const auto& box : find_position_boxes(layout, pos.story, pos.path, hint)) {
        const LineRun& run = *box.run;
        const ParaLayout& para = *run.para;
        const std::size_t b = line_of_offset(para, pos.off);
        if (b < run.first_line || b >= run.end_line)
            continue;
        if (run.first_line >= para.lines.size() || b >= para.lines.size())
            return std::nullopt;
        const auto caret_x = line_caret_x(para, b, pos.off);
        if (!caret_x)
            return std::nullopt;
        const float x = finite_or_zero(*caret_x);
        // Line tops count from the paragraph's start, while the origin belongs to the run's first
        // line, so that line's top is taken off.
        const float rel = finite_or_zero(para.lines[b].top - para.lines[run.first_line].top);
        float length = std::max(para.lines[b].height, kMinCaretLength);
        if (std::isinf(length))
            length = 0;
        CaretBox out;
        out.page = box.page;
        // In an unturned run the caret is a vertical stroke and its length is the height. In a
        // turned run it lies across the page, so the length becomes the width, and the offset
        // along the line moves it down or up.
        switch (run.turn) {
        case Turn::None:
            out.x = run.origin.x + x;
            out.y = run.origin.y + rel;
            out.height = length;
            break;
        case Turn::Clockwise:
            out.x = run.origin.x - rel - length;
            out.y = run.origin.y + x;
            out.width = length;
            break;
        case Turn::CounterClockwise:
            out.x = run.origin.x + rel;
            out.y = run.origin.y - x;
            out.width = length;
            break;
        }
        out.x = finite_or_zero(out.x);
        out.y = finite_or_zero(out.y);
        return out;
    }
    return std::nullopt;
}

std::optional<LineRange> line_range_at(const DocLayout& layout, const doc::Pos& pos, std::size_t hint)
{
    const auto found = run_line(layout, pos, hint);
    if (!found)
        return std::nullopt;
    const ParaLayout& para = *found->box.run->para;
    const LayoutLine& line = para.lines[found->line];
    std::uint64_t end = line.end;
    // The break is the line's last cluster, so the range ends at that cluster's start. A position
    // after the break would already belong to the next line.
    if (breaks_line(line.end_kind) && line.end > line.start && line.end_cluster > line.first_cluster) {
        end = para.clusters[line.end_cluster - 1].start;
    } else if (line.end_kind == LineEnd::Wrapped) {
        // On a wrapped line, the line's end offset is the same place in the text as the next
        // line's start. The greatest caret stop of this line is used instead, so that the position
        // returned is still shown here.
        const auto stops = line_caret_offsets(para, found->line);
        if (!stops.empty())
            end = *std::max_element(stops.begin(), stops.end());
    }
    return LineRange{doc::Pos{pos.story, pos.path, line.start}, doc::Pos{pos.story, pos.path, end}};
}

std::optional<LineSpan> line_span_at(const DocLayout& layout, const doc::Pos& pos, std::size_t hint)
{
    const auto found = run_line(layout, pos, hint);
    if (!found)
        return std::nullopt;
    const ParaLayout& para = *found->box.run->para;
    const std::size_t b = found->line;
    const bool last = b + 1 >= para.lines.size();
    const std::uint64_t start = para.lines[b].start;
    // The span runs to the start of the next line, so it takes in the break or spaces between the
    // two, unlike line_range_at. The last line has no successor and uses its own end. The maximum
    // keeps the end from falling before the start.
    const std::uint64_t end = std::max<std::uint64_t>(last ? para.lines[b].end : para.lines[b + 1].start, start);
    return LineSpan{doc::Pos{pos.story, pos.path, start}, doc::Pos{pos.story, pos.path, end}, last};
}

// Moves the caret by what is seen and not by offset order, which matters where directions mix on a
// line. From a caret at x 30 with stops at 20, 30 and 38, a step to the right goes to 38 and one
// to the left to 20. With nothing further on that side, the line's bounds, its direction and
// whether it is the last one are returned for the caller to decide.
VisualStepResult visual_step(const DocLayout& layout, const doc::Pos& pos, bool leftwards, std::size_t hint)
{
    const auto found = run_line(layout, pos, hint);
    if (!found)
        return VisualNotShown{};
    const ParaLayout& para = *found->box.run->para;
    const std::size_t b = found->line;
    const auto x0 = line_caret_x(para, b, pos.off);
    if (!x0)
        return VisualNotShown{};
    std::optional<std::size_t> best;
    float best_distance = 0;
    for (const auto stop : line_caret_offsets(para, b)) {
        const auto xs = line_caret_x(para, b, stop);
        if (!xs)
            continue;
        // The margin passes over other stops at practically the same x, where a step would show no
        // movement.
        const bool beyond = leftwards ? *xs < *x0 - 0.01F : *xs > *x0 + 0.01F;
        if (!beyond)
            continue;
        const float distance = std::fabs(*xs - *x0);
        if (!best || distance < best_distance) {
            best = stop;
            best_distance = distance;
        }
    }
    if (best)
        return VisualMoved{doc::Pos{pos.story, pos.path, *best}};
    const auto& line = para.lines[b];
    return VisualAtLineEdge{line.start, line.end, b + 1 >= para.lines.size(), line.rtl};
}

// Flattens the upright runs of one story on a page into line rectangles in page coordinates.
// Turned runs are left out, as the boxes assume horizontal lines. Each box points to its
// paragraph's layout and does not own it, so the boxes must not outlive the layout.
std::vector<LineBox> page_line_boxes(const DocLayout& layout, std::size_t page, doc::StoryRef story)
{
    std::vector<LineBox> out;
    if (page >= layout.pages.size())
        return out;
    const auto& target = layout.pages[page];
    // A part may appear in the header, the footer or, as a text box, among the body's items, so
    // all three lists are searched for it.
    std::vector<const std::vector<PageItem>*> lists;
    if (story.is_part())
        lists = {&target.header, &target.footer, &target.body};
    else
        lists = {&target.body};
    for (const auto* list : lists) {
        for (const auto& item : *list) {
            const auto* run = item.get_if<LineRun>();
            if (!run || !(run->story == story) || run->turn != Turn::None || !run->para)
                continue;
            const ParaLayout& para = *run->para;
            if (run->first_line >= para.lines.size())
                continue;
            const float first_top = para.lines[run->first_line].top;
            for (std::size_t l = run->first_line; l < run->end_line && l < para.lines.size(); ++l) {
                const auto& line = para.lines[l];
                const auto [left, right] = line_extent(line);
                LineBox box;
                box.story = run->story;
                box.path = run->path;
                box.para = &para;
                box.line = l;
                box.origin_x = run->origin.x;
                box.top = run->origin.y + line.top - first_top;
                box.bottom = box.top + line.height;
                box.left = run->origin.x + left;
                box.right = run->origin.x + right;
                out.push_back(std::move(box));
            }
        }
    }
    return out;
}

std::optional<doc::Pos> hit_test_page(const DocLayout& layout, std::size_t page, doc::StoryRef story, float x,
                                      float y)
{
    if (page >= layout.pages.size())
        return std::nullopt;
    // TODO: turned runs (vertical cells and sections) are hit through their boxes.
    const auto boxes = page_line_boxes(layout, page, story);
    // The lowest score wins and the earlier box wins a tie. There is no limit on the distance, so
    // a click in a margin still finds the nearest line; none is returned only if the page has no
    // box for the story.
    const LineBox* best = nullptr;
    float best_score = 0;
    for (const auto& box : boxes) {
        const float score = box_score(box, x, y);
        if (!best || score < best_score) {
            best = &box;
            best_score = score;
        }
    }
    if (!best)
        return std::nullopt;
    return pos_on_box(*best, x);
}

// The highlight rectangles of a selection. The ends may come in either order. The first and last
// paragraphs are cut at the selection's ends and those between are taken whole, and each run's
// lines are placed on the page by place_line_box, which handles turned text.
std::vector<SelectionRect> selection_rects(const DocLayout& layout, const doc::Document& document, const doc::Pos& a,
                                           const doc::Pos& b, std::size_t hint)
{
    const auto [start, end] = doc::ordered_range(a, b);
    std::vector<SelectionRect> out;
    for (const auto& path : doc::paragraphs_in_range(document, start, end)) {
        const bool first_para = path == start.path;
        const bool last_para = path == end.path;
        for (const auto& box : find_position_boxes(layout, start.story, path, hint)) {
            const LineRun& run = *box.run;
            const ParaLayout& para = *run.para;
            if (run.first_line >= para.lines.size() || run.first_line >= run.end_line)
                continue;
            const float first_top = para.lines[run.first_line].top;
            for (std::size_t o = run.first_line; o < run.end_line && o < para.lines.size(); ++o) {
                const LayoutLine& line = para.lines[o];
                // Both tests are strict, so a line that merely touches the selection's end goes on
                // with an empty range. This is what lets a selection that starts at the end of a
                // paragraph still show its mark.
                if (first_para && line.end < start.off)
                    continue;
                if (last_para && end.off < line.start)
                    continue;
                const std::uint64_t u = first_para ? std::max<std::uint64_t>(line.start, start.off) : line.start;
                const std::uint64_t t = last_para ? std::min<std::uint64_t>(line.end, end.off) : line.end;
                if (u > t)
                    continue;
                const float rel = finite_or_zero(line.top - first_top);
                const float lh = std::max(finite_or_zero(line.height), 0.0F);
                // The paragraph mark is selected when the selection goes on into a later
                // paragraph, and it is drawn after the paragraph's last line.
                const bool mark = o + 1 == para.lines.size() && !last_para;
                if (line.end_cluster > line.first_cluster) {
                    // Text in mixed directions can make one range of offsets cover several
                    // separate stretches of the line, so there may be several rectangles here.
                    for (const Span& span : covered_cluster_spans(para, line, u, t)) {
                        const float x0 = finite_or_zero(span.x0);
                        float w = std::max(span.x1 - span.x0, 0.0F);
                        if (std::isinf(w))
                            w = 0;
                        out.push_back(place_line_box(box, rel, lh, x0, w));
                    }
                    if (mark)
                        out.push_back(place_line_box(box, rel, lh, finite_or_zero(mark_position(line)), 5));
                    continue;
                }
                // A line without clusters is measured by its caret positions. An empty paragraph
                // inside the selection has both at the same x, and the mark widens that to a
                // visible 5 pt; with no mark to show, it gives no rectangle.
                const float xa = line_caret_x(para, o, u).value_or(line.start_x);
                float xb = line_caret_x(para, o, t).value_or(xa);
                if (mark)
                    xb += 5;
                if (xa >= xb) {
                    if (mark)
                        out.push_back(place_line_box(box, rel, lh, finite_or_zero(xa), 0));
                    continue;
                }
                out.push_back(place_line_box(box, rel, lh, finite_or_zero(xa), xb - xa));
            }
        }
    }
    return out;
}

// The offsets between two x positions on every line from a to b, as for a rectangular selection.
// The x values are page coordinates and may come in either order. A line where both edges fall on
// the same offset still yields an empty range.
std::vector<ColumnRange> column_ranges(const DocLayout& layout, const doc::Document& document, const doc::Pos& a,
                                       const doc::Pos& b, float x1, float x2, std::size_t hint, std::size_t limit)
{
    const auto [start, end] = doc::ordered_range(a, b);
    std::vector<ColumnRange> out;
    // std::min and std::max pass a not-a-number through unseen: test the inputs themselves.
    if (!(start.story == end.story) || !std::isfinite(x1) || !std::isfinite(x2))
        return out;
    const float lo = std::min(x1, x2);
    const float hi = std::max(x1, x2);
    for (const auto& path : doc::paragraphs_in_range(document, start, end)) {
        for (const auto& box : find_position_boxes(layout, start.story, path, hint)) {
            const LineRun& run = *box.run;
            const ParaLayout& para = *run.para;
            const std::size_t first = path == start.path ? line_of_offset(para, start.off) : 0;
            // A paragraph before the last one has no upper line limit; the largest value leaves
            // the loop bounded by the run and the paragraph.
            const std::size_t last = path == end.path ? line_of_offset(para, end.off)
                                                      : std::numeric_limits<std::size_t>::max();
            for (std::size_t j = std::max<std::size_t>(run.first_line, first);
                 j < run.end_line && j < para.lines.size() && j <= last; ++j) {
                // Checked before each line is added, so the result holds at most limit ranges and
                // a limit of 0 gives none.
                if (out.size() >= limit)
                    return out;
                const std::size_t q = line_offset_at_x(para, j, lo - run.origin.x);
                const std::size_t r = line_offset_at_x(para, j, hi - run.origin.x);
                // On a right-to-left line the left edge can have the greater offset, so the two
                // are put in order before they form a range.
                out.push_back(ColumnRange{doc::Pos{start.story, path, std::min(q, r)},
                                          doc::Pos{start.story, path, std::max(q, r)}});
            }
        }
    }
    return out;
}

// The story of the first body item under the point, in list order. Text box stories are passed
// over, so text behind or beside the box can still be found.
std::optional<doc::StoryRef> story_under_point(const DocLayout& layout, std::size_t page, float x, float y)
{
    if (page >= layout.pages.size())
        return std::nullopt;
    const LayoutPage& target = layout.pages[page];
    for (const auto& item : target.body) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run_under_point(item, *run, x, y) || is_story_text_box(target, run->story))
            continue;
        return run->story;
    }
    return std::nullopt;
}

// The object under a point, tested in two passes: objects that are not behind text first, then
// those behind text, which give way to any text found at the point. With in_part set, only objects
// of that part count; otherwise the page's body frames are considered whatever their story.
std::optional<ObjectPlacement> object_at_point(const DocLayout& layout, std::size_t page, bool in_part,
                                               std::uint32_t part_id, float x, float y, float tolerance)
{
    if (page >= layout.pages.size())
        return std::nullopt;
    const LayoutPage& target = layout.pages[page];
    const doc::StoryRef part = doc::StoryRef::part(part_id);
    std::vector<ObjectPlacement> objects;
    const auto collect = [&](const std::vector<PageItem>& list) {
        // Collected from the end of each list, so where frames overlap the later item is the one
        // found.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const auto* frame = it->get_if<ObjectFrame>();
            if (frame && (!in_part || frame->story == part))
                objects.push_back(placement_of(page, *frame));
        }
    };
    collect(target.body);
    if (in_part) {
        collect(target.header);
        collect(target.footer);
    }
    for (const auto& object : objects) {
        if (object.wrap != doc::WrapKind::BehindText && frame_hit(object, x, y, tolerance))
            return object;
    }
    bool text_under = false;
    // In the body, story_under_point decides whether text is there. For a part, upright runs of
    // that part in the header and footer are tested instead.
    if (!in_part) {
        text_under = story_under_point(layout, page, x, y).has_value();
    } else {
        for (const auto* list : {&target.header, &target.footer}) {
            for (const auto& item : *list) {
                const auto* run = item.get_if<LineRun>();
                if (run && run->story == part && run->turn == Turn::None && run_under_point(item, *run, x, y))
                    text_under = true;
            }
        }
    }
    if (text_under)
        return std::nullopt;
    for (const auto& object : objects) {
        if (object.wrap == doc::WrapKind::BehindText && frame_hit(object, x, y, tolerance))
            return object;
    }
    return std::nullopt;
}

// Moves the caret one line up (negative direction) or down, trying the caret's own page before the
// neighbouring one. The goal x is returned along with the new position; passing it back with
// use_goal keeps the column over a run of moves, even across lines too short to reach it.
std::optional<VerticalMove> vertical_move(const DocLayout& layout, const doc::Pos& pos, bool use_goal, int direction,
                                          std::size_t hint, float goal_x)
{
    const auto caret = caret_box(layout, pos, hint);
    if (!caret || caret->page >= layout.pages.size())
        return std::nullopt;
    const float goal = use_goal ? goal_x : caret->x;
    const float middle = caret->y + caret->height / 2;
    const auto boxes = page_line_boxes(layout, caret->page, pos.story);
    std::vector<const LineBox*> candidates;
    for (const auto& box : boxes) {
        const float box_middle = (box.top + box.bottom) / 2;
        // A box has to lie clearly on the wanted side of the caret's middle. For a caret at y 100,
        // 12 high, the middle is 106: moving down, a line from 112 to 124 is kept, while the
        // caret's own line from 100 to 112 is not, as its top is above 106.
        const bool keep = direction < 0 ? box_middle < middle - 1 && box.bottom <= middle
                                        : box_middle > middle + 1 && box.top >= middle;
        if (keep)
            candidates.push_back(&box);
    }
    const LineBox* chosen = nullptr;
    // First choice is the nearest line that has the goal x within its extent, give or take 2 pt.
    // This keeps the caret in its column where other text stands beside it.
    for (const auto* box : candidates) {
        if (goal < box->left - 2 || goal > box->right + 2)
            continue;
        if (!chosen || (direction < 0 ? box->top >= chosen->top : box->top < chosen->top))
            chosen = box;
    }
    // No line reaches the goal x, as when the lines ahead are short, so the nearest row is taken
    // and its closest box.
    if (!chosen)
        chosen = choose_line(candidates, direction, goal);
    if (chosen) {
        // Lines between the caret and the chosen one, of paragraphs that lie between the two in
        // document order, come first: a short line of another paragraph is not jumped over.
        const auto& from = pos.path;
        const auto& to = chosen->path;
        std::vector<const LineBox*> nearer;
        for (const auto* box : candidates) {
            // Closer means strictly between the caret and the chosen line, by more than a rounding
            // difference, so the chosen line's own row is not considered again.
            const bool closer = direction < 0 ? box->top > chosen->top + 0.01F : box->top < chosen->top - 0.01F;
            const bool between = direction < 0 ? (box->path <= from && box->path >= to)
                                               : (box->path >= from && box->path <= to);
            if (closer && between)
                nearer.push_back(box);
        }
        if (const LineBox* refined = choose_line(nearer, direction, goal))
            chosen = refined;
    }
    if (chosen)
        return VerticalMove{pos_on_box(*chosen, goal), goal};

    // The page number is unsigned, so moving up from page 0 has to end here, before the
    // subtraction wraps.
    if (direction < 0 && caret->page == 0)
        return std::nullopt;
    const std::size_t next = direction < 0 ? caret->page - 1 : caret->page + 1;
    if (next >= layout.pages.size())
        return std::nullopt;
    const auto other = page_line_boxes(layout, next, pos.story);
    // Nothing on this page was suitable, so the move enters the neighbouring page at its near end:
    // the lowest line when moving up, the highest when moving down. The goal x plays no part in
    // choosing the box, just in finding the offset within it. A next page without lines of this
    // story ends the move.
    const LineBox* pick = nullptr;
    for (const auto& box : other) {
        if (!pick || (direction < 0 ? box.top >= pick->top : box.top < pick->top))
            pick = &box;
    }
    if (!pick)
        return std::nullopt;
    return VerticalMove{pos_on_box(*pick, goal), goal};
}

}
