/*
 * Declares the builders for caret tests and a simple `CaretGeometry` that answers from a plain
 * list of lines instead of a real layout. `lay_out` fills the list; each query then finds the line
 * holding a position and works from its stops. Every line needs at least one stop, which `lay_out`
 * provides, and lines must stay in page order because column selection walks the list by address.
 */
#pragma once

// What the caret tests share, for the files that hold them by subject.

#include "engine/cmd/edit/caret.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/text/segmentation.h"
#include "doc/story.h"
#include "engine/caret_geometry.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace caret_fixtures {

using doc::body_pos;

// --- Documents -----------------------------------------------------------------------------------

struct Para {
    std::string text;
    bool rtl = false;
};

doc::Paragraph paragraph(const Para& spec);
doc::BlockList blocks_of(const std::vector<Para>& paragraphs);
doc::Document document_of(const std::vector<Para>& paragraphs);

// One row of cells, one paragraph each.
doc::Block table_of(const std::vector<std::string>& cells);

Session session_at(doc::Document document, const doc::Pos& caret);
doc::Pos part_pos(std::uint32_t part, std::uint32_t block, std::uint64_t off);
json::Value extending();
json::Value run(Session& session, std::string_view id, const json::Value& params = json::Value::object());

// --- A stand-in layout: lines of fixed-width caret stops -------------------------------------------

inline constexpr float kCharWidth = 10;

// With the top at 72, the lines of a page start at 72, 92, 112 and so on.
inline constexpr float kLineHeight = 20;
inline constexpr float kTop = 72;
// The first stop of a right-to-left line is at 540, the second at 530, so x falls as the text
// offset rises.
inline constexpr float kRightEdge = 540;

struct Stop {
    std::uint64_t off = 0;
    float x = 0;
};

struct Line {
    doc::StoryRef story;
    doc::BlockPath path;
    std::size_t page = 0;
    float y = 0;
    // A line owns the offsets from `start` up to but not including `end`; the last line of a
    // paragraph owns `end` too. That way each offset falls on one line of its paragraph's layout.
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // where the next line starts; the text's length on the last line
    bool last = false;
    bool rtl = false;
    std::vector<Stop> stops;  // in text order; the last line's include the text's end
};

class LineTable final : public CaretGeometry {
public:
    std::vector<Line> lines;  // page by page, top to bottom
    std::size_t pages = 1;

    std::size_t page_count() const override { return pages; }

    // The rectangle carries the page of the line that was found, which can differ from the page
    // asked for.
    std::optional<CaretRect> caret_rect(const doc::Pos& pos, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        return CaretRect{line->page, x_of(*line, pos.off), line->y, kLineHeight};
    }

    // Picks the line of the story on this page that is vertically nearest, then the nearest stop
    // on it, so a point in a margin or below the text still gives a position. It gives nothing
    // only when the story has no line on the page.
    std::optional<doc::Pos> hit_test_page(std::size_t page, doc::StoryRef story, float x, float y) const override
    {
        const Line* best = nullptr;
        float best_distance = 0;
        for (const auto& line : lines) {
            if (line.page != page || !(line.story == story))
                continue;
            // Zero when y is within the line, otherwise the gap to its nearer edge: for a line
            // from 72 to 92, y of 60 is 12 away and y of 100 is 8 away. On a tie the earlier line
            // stays.
            const float distance = y < line.y ? line.y - y : (y >= line.y + kLineHeight ? y - line.y - kLineHeight : 0);
            if (!best || distance < best_distance) {
                best = &line;
                best_distance = distance;
            }
        }
        if (!best)
            return std::nullopt;
        return doc::Pos{best->story, best->path, nearest_stop(*best, x)};
    }

    // Works by x and not by offset, so on a right-to-left line a step to the left moves forward in
    // the text.
    VisualStep visual_caret_step(const doc::Pos& pos, CaretDirection direction, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return {VisualStep::NotLaidOut{}};
        const float x = x_of(*line, pos.off);
        const Stop* best = nullptr;
        for (const auto& stop : line->stops) {
            // The small tolerance keeps the caret's own stop from counting as one beyond it.
            const bool beyond = direction == CaretDirection::Right ? stop.x > x + 0.01f : stop.x < x - 0.01f;
            if (beyond && (!best || std::fabs(stop.x - x) < std::fabs(best->x - x)))
                best = &stop;
        }
        if (best)
            return {VisualStep::OnLine{best->off}};
        // No stop lies further that way, so the caller gets the line's bounds and direction and
        // decides where to go from there.
        return {VisualStep::LineEdge{line->start, line->end, line->last, line->rtl}};
    }

    std::optional<VerticalTarget> vertical_caret_target(const doc::Pos& pos, GoalColumn goal, int direction,
                                                        std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        // A goal column that is already set wins over the caret's own x. The x used is returned
        // with the target, so moving through a short line does not lose the column.
        const float x = goal.set ? goal.x : x_of(*line, pos.off);
        const Line* target = nearest_line(line->story, line->page, line->y, direction);
        // Nothing further on this page means trying the neighbouring one, starting from far beyond
        // its edge: 1e9 upwards finds its bottom line, -1e9 downwards its top line. Page 0 is
        // excluded when going up, since the unsigned page number would wrap. Past the last page no
        // line matches and the result is empty.
        if (!target && !(direction < 0 && line->page == 0))
            target = nearest_line(line->story, line->page + direction, direction < 0 ? 1e9f : -1e9f, direction);
        if (!target)
            return std::nullopt;
        return VerticalTarget{doc::Pos{target->story, target->path, nearest_stop(*target, x)}, x};
    }

    std::optional<LineBounds> line_bounds_at(const doc::Pos& pos, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        // The end is the last stop, not `line->end`, which on a wrapped line is already the start
        // of the next. Stops 0, 1, 2 with an end of 3 give bounds 0 and 2.
        return LineBounds{doc::Pos{pos.story, pos.path, line->start},
                          doc::Pos{pos.story, pos.path, line->stops.back().off}};
    }

    std::vector<ColumnRow> column_rows(const doc::Document&, const doc::Pos& a, const doc::Pos& b, float x1,
                                       float x2, std::size_t page, std::size_t limit) const override
    {
        std::vector<ColumnRow> out;
        const Line* first = line_of(a, page);
        const Line* last = line_of(b, page);
        if (!first || !last || !(a.story == b.story))
            return out;
        // Both pointers point into `lines`, so their addresses compare in layout order, and the
        // two positions may come in either order.
        if (last < first)
            std::swap(first, last);
        for (const Line* line = first; line <= last && out.size() < limit; ++line) {
            // Lines of other stories can lie between the two ends and are passed over without
            // counting towards `limit`.
            if (!(line->story == a.story))
                continue;
            const std::uint64_t p = nearest_stop(*line, x1);
            const std::uint64_t q = nearest_stop(*line, x2);
            // The smaller offset always comes first, because x1 can lie right of x2 and on
            // right-to-left lines a larger x means a smaller offset.
            out.push_back({doc::Pos{line->story, line->path, std::min(p, q)},
                           doc::Pos{line->story, line->path, std::max(p, q)}});
        }
        return out;
    }

private:
    // One paragraph can be laid out on several pages when a story is repeated. The line on the
    // requested page is preferred; failing that, the first match on another page is returned, or
    // null when the position is on no line.
    const Line* line_of(const doc::Pos& pos, std::size_t page) const
    {
        const Line* elsewhere = nullptr;
        for (const auto& line : lines) {
            if (!(line.story == pos.story) || line.path != pos.path || pos.off < line.start)
                continue;
            // An offset equal to the end of a wrapped line is left for the following line, which
            // starts there.
            if (pos.off > line.end || (pos.off == line.end && !line.last))
                continue;
            if (line.page == page)
                return &line;
            if (!elsewhere)
                elsewhere = &line;
        }
        return elsewhere;
    }

    const Line* nearest_line(doc::StoryRef story, std::size_t page, float y, int direction) const
    {
        const Line* best = nullptr;
        for (const auto& line : lines) {
            if (line.page != page || !(line.story == story))
                continue;
            // Strict comparisons leave out the line at y itself. Going up the largest smaller y
            // wins, going down the smallest larger one.
            if (direction < 0 ? line.y < y && (!best || line.y > best->y) : line.y > y && (!best || line.y < best->y))
                best = &line;
        }
        return best;
    }

    static float x_of(const Line& line, std::uint64_t off)
    {
        for (const auto& stop : line.stops) {
            if (stop.off == off)
                return stop.x;
        }
        // An offset that is no stop, such as one inside a grapheme cluster, falls back to the x
        // where the line's text begins.
        return line.stops.front().x;
    }

    static std::uint64_t nearest_stop(const Line& line, float x)
    {
        const Stop* best = &line.stops.front();
        for (const auto& stop : line.stops) {
            // A tie keeps the stop that comes first in the text: x of 15 between stops at 10 and
            // 20 gives the one at 10 on a left-to-right line.
            if (std::fabs(stop.x - x) < std::fabs(best->x - x))
                best = &stop;
        }
        return best->off;
    }
};

// Lines of `columns` caret stops from the top of page `first_page`, `per_page` lines to a page;
// right-to-left paragraphs run from the right edge.
void lay_out(LineTable& table, const doc::Document& document, doc::StoryRef story, std::size_t columns,
             std::size_t per_page, std::size_t first_page = 0);

}
}
