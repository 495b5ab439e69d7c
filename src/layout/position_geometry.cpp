#include "layout/position_geometry.h"

#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

bool breaks_line(LineEnd end)
{
    return end == LineEnd::LineBreak || end == LineEnd::PageBreak || end == LineEnd::ColumnBreak;
}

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
        if (box.run->first_line >= para.lines.size() || b >= para.lines.size())
            return std::nullopt;
        return RunLine{box, b};
    }
    return std::nullopt;
}

// The horizontal extent of a line's content, from its caret stops' cells.
std::pair<float, float> line_extent(const LayoutLine& line)
{
    if (!line.visual.empty()) {
        float left = std::numeric_limits<float>::max();
        float right = std::numeric_limits<float>::lowest();
        for (const auto& cell : line.visual) {
            left = std::min(left, cell.x);
            right = std::max(right, cell.x + cell.width);
        }
        return {left, right};
    }
    if (line.positions.empty())
        return {line.start_x, line.start_x};
    const auto [lo, hi] = std::minmax_element(line.positions.begin(), line.positions.end());
    return {*lo, *hi};
}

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

doc::Pos pos_on_box(const LineBox& box, float x)
{
    return doc::Pos{box.story, box.path, line_offset_at_x(*box.para, box.line, x - box.origin_x)};
}

// The row nearest in the direction, then within it the box horizontally nearest to x.
const LineBox* choose_line(const std::vector<const LineBox*>& candidates, int direction, float x)
{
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
        if (breaks_line(lines[b].end_kind) && offset < lines[b].end)
            break;
        ++b;
    }
    return b;
}

std::vector<PositionBox> find_position_boxes(const DocLayout& layout, doc::StoryRef story, const doc::BlockPath& path,
                                             std::size_t hint)
{
    std::vector<PositionBox> out;
    const auto& pages = layout.pages;
    if (story.is_body()) {
        const auto found = layout.index.find(StoryPath{path, story});
        if (found == layout.index.end())
            return out;
        for (const auto& ref : found->second) {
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
        const float rel = finite_or_zero(para.lines[b].top - para.lines[run.first_line].top);
        float length = std::max(para.lines[b].height, kMinCaretLength);
        if (std::isinf(length))
            length = 0;
        CaretBox out;
        out.page = box.page;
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
    if (breaks_line(line.end_kind) && line.end > line.start && line.end_cluster > line.first_cluster) {
        end = para.clusters[line.end_cluster - 1].start;
    } else if (line.end_kind == LineEnd::Wrapped) {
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
    const std::uint64_t end = std::max<std::uint64_t>(last ? para.lines[b].end : para.lines[b + 1].start, start);
    return LineSpan{doc::Pos{pos.story, pos.path, start}, doc::Pos{pos.story, pos.path, end}, last};
}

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

std::vector<LineBox> page_line_boxes(const DocLayout& layout, std::size_t page, doc::StoryRef story)
{
    std::vector<LineBox> out;
    if (page >= layout.pages.size())
        return out;
    const auto& target = layout.pages[page];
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
        const bool keep = direction < 0 ? box_middle < middle - 1 && box.bottom <= middle
                                        : box_middle > middle + 1 && box.top >= middle;
        if (keep)
            candidates.push_back(&box);
    }
    const LineBox* chosen = nullptr;
    for (const auto* box : candidates) {
        if (goal < box->left - 2 || goal > box->right + 2)
            continue;
        if (!chosen || (direction < 0 ? box->top >= chosen->top : box->top < chosen->top))
            chosen = box;
    }
    if (!chosen)
        chosen = choose_line(candidates, direction, goal);
    if (chosen) {
        // Lines between the caret and the chosen one, of paragraphs that lie between the two in
        // document order, come first: a short line of another paragraph is not jumped over.
        const auto& from = pos.path;
        const auto& to = chosen->path;
        std::vector<const LineBox*> nearer;
        for (const auto* box : candidates) {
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

    if (direction < 0 && caret->page == 0)
        return std::nullopt;
    const std::size_t next = direction < 0 ? caret->page - 1 : caret->page + 1;
    if (next >= layout.pages.size())
        return std::nullopt;
    const auto other = page_line_boxes(layout, next, pos.story);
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
