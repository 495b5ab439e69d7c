/*
 * Finds placed objects and text positions in finished pages, without changing the layout. The
 * lookups by part, point or story share one path: a page's item lists are searched for a matching
 * ObjectFrame, which is turned into an ObjectPlacement. That placement then feeds the geometry
 * helpers, which compute the box around a turned object or map a point back into its unturned
 * frame. For moving an object, a target point can be clamped to the page and tied to a paragraph
 * or line start near it.
 */
#include "layout/object_search.h"

#include "doc/section.h"
#include "doc/story.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"
#include "layout/position_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace calvera::layout {
namespace {

// An object's left 12 pt (or right, top, bottom) stay on the page, so it can always be grabbed.
constexpr float kKeepOnPage = 12;
// Taller pages (endless ones) are clamped as this tall: a drop far below any text makes no sense.
constexpr float kTallestDropPage = 4000;
// Line tops and column edges are compared with this slack, so a point on an edge counts as inside.
constexpr float kEdgeSlack = 0.5F;
// A paragraph path of four or more entries lies in a table cell.
constexpr std::size_t kTablePathLength = 4;

ObjectPlacement placement_of(std::size_t page, const ObjectFrame& frame)
{
    return ObjectPlacement{page,      doc::Pos{frame.story, frame.path, frame.offset},
                           frame.text_box, frame.transform, frame.rect, frame.anchor, frame.wrap};
}

// Walks the list backwards, so when several frames match, the one added last wins.
template <typename Match>
std::optional<ObjectPlacement> last_match(const std::vector<PageItem>& list, std::size_t page, Match&& match)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto* frame = it->get_if<ObjectFrame>();
        if (frame && match(*frame))
            return placement_of(page, *frame);
    }
    return std::nullopt;
}

template <typename Match>
std::optional<ObjectPlacement> search_page(const LayoutPage& target, std::size_t page, Match&& match)
{
    // The order sets the priority: a match in the body hides one in the header, and a match in the
    // header hides one in the footer.
    for (const auto* list : {&target.body, &target.header, &target.footer}) {
        if (auto found = last_match(*list, page, match))
            return found;
    }
    return std::nullopt;
}

float radians_of(float deg)
{
    return normalised_degrees(deg) * (std::numbers::pi_v<float> / 180.0F);
}

// std::max and std::min keep their first operand when the other is NaN; here a NaN bound must
// give way to the other whichever side it is on.
float max_of(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

float min_of(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::min(a, b);
}

// `path` points into a LineRun of the searched page, so a candidate is valid only while that
// page's items stay unchanged.
struct Candidate {
    const doc::BlockPath* path = nullptr;
    float top = 0;
    std::size_t column = 0;
};

// Takes the last left edge at or before x, so `lefts` must be ascending. With edges at 72 and 320,
// x = 319.6 already counts as column 1 through the slack, while x = 50 falls back to column 0. An
// empty list puts everything in column 0.
std::size_t column_of(const std::vector<float>& lefts, float x)
{
    std::size_t column = 0;
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        if (lefts[i] <= x + kEdgeSlack)
            column = i;
    }
    return column;
}

// Takes the last candidate in list order that starts at or above y, which relies on candidates
// running from top to bottom. With tops at 100, 180 and 260, y = 200 gives the one at 180; a point
// above them all gives the first.
const Candidate* pick_candidate(const std::vector<const Candidate*>& candidates, float y)
{
    if (candidates.empty())
        return nullptr;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if ((*it)->top <= y + kEdgeSlack)
            return *it;
    }
    return candidates.front();
}

}

std::optional<ObjectPlacement> find_page_item(const PageList& pages, std::uint32_t part_id, std::size_t page)
{
    if (page >= pages.size())
        return std::nullopt;
    return search_page(pages[page], page,
                       [&](const ObjectFrame& frame) { return frame.text_box && *frame.text_box == part_id; });
}

std::optional<ObjectPlacement> band_text_box_at(const PageList& pages, std::size_t page, float x, float y)
{
    if (page >= pages.size())
        return std::nullopt;
    const auto hit = [&](const ObjectFrame& frame) {
        const Rect& r = frame.rect;
        return frame.text_box && x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
    };
    // The body is left out on purpose of this lookup, and the header is tried before the footer.
    // Points on a frame's edge count as hits.
    for (const auto* list : {&pages[page].header, &pages[page].footer}) {
        if (auto found = last_match(*list, page, hit))
            return found;
    }
    return std::nullopt;
}

std::optional<ObjectPlacement> find_story_object(const PageList& pages, doc::StoryRef story, std::size_t from_page)
{
    // Searches forward from `from_page` and does not wrap round, so an object that lies only on
    // earlier pages is not found.
    for (std::size_t page = from_page; page < pages.size(); ++page) {
        if (auto found = search_page(pages[page], page, [&](const ObjectFrame& frame) { return frame.story == story; }))
            return found;
    }
    return std::nullopt;
}

doc::Pos placement_anchor(const ObjectPlacement& placement) { return placement.pos; }

// Computes the upright box around the turned rect, sharing its centre. A 100 by 40 rect at (0, 0)
// turned by 90 degrees gives a width of 40, a height of 100 and a corner at (30, -30).
Rect rotated_bounds(const ObjectPlacement& placement)
{
    const Rect& r = placement.rect;
    const float theta = radians_of(placement.transform.deg);
    const float a = std::isfinite(r.w) ? std::abs(r.w) : 0.0F;
    const float b = std::isfinite(r.h) ? std::abs(r.h) : 0.0F;
    const float c = std::abs(std::cos(theta));
    const float s = std::abs(std::sin(theta));
    const float w = a * c + b * s;
    const float h = a * s + b * c;
    const Rect out{r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, std::max(w, 0.0F), std::max(h, 0.0F)};
    // A non-finite size counts as 0 in the sums above but still reaches the corner through r.w or
    // r.h, so such input ends here as an empty rect.
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.w) || !std::isfinite(out.h))
        return Rect{};
    return out;
}

// Undoes the turn about the rect's centre first and mirrors afterwards, because the flips apply
// along the object's own axes. For a 100 by 40 rect at (0, 0) turned by 90 degrees, the point (50,
// 70) maps to (100, 20), the middle of its right edge.
Point unrotate_point(const ObjectPlacement& placement, Point point)
{
    const Rect& r = placement.rect;
    const float cx = r.x + r.w / 2;
    const float cy = r.y + r.h / 2;
    const float theta = radians_of(placement.transform.deg);
    const float sx = placement.transform.flip_h ? -1.0F : 1.0F;
    const float sy = placement.transform.flip_v ? -1.0F : 1.0F;
    const float dx = point.x - cx;
    const float dy = point.y - cy;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return Point{cx + sx * (c * dx + s * dy), cy + sy * (c * dy - s * dx)};
}

// The lower bound is negative for wide objects, so they may hang off the page. On a page 600 wide,
// an object 100 wide is held between -88 and 588. The upper bound is applied last and wins if the
// two cross; a NaN coordinate ends at the lower bound, and a NaN page height counts as the tallest
// drop page.
Point clamp_object_target(float page_width, float page_height, float x, float y, float w, float h)
{
    const float tall = min_of(page_height, kTallestDropPage);
    return Point{min_of(max_of(x, kKeepOnPage - w), page_width - kKeepOnPage),
                 min_of(max_of(y, kKeepOnPage - h), tall - kKeepOnPage)};
}

std::optional<doc::BlockPath> paragraph_anchor_at(const doc::Document& document, const PageList& pages,
                                                  std::size_t page, doc::StoryRef story, float x, float y)
{
    if (page >= pages.size())
        return std::nullopt;
    const LayoutPage& target = pages[page];
    std::vector<float> lefts;
    // Only the body has columns here; for a part, `lefts` stays empty and its paragraphs share
    // column 0.
    if (!story.is_part()) {
        const auto sections = doc::section_list(document);
        if (target.section < sections.size()) {
            for (const auto& column : doc::section_column_widths(sections[target.section].props))
                lefts.push_back(target.body_rect.x + column.x);
        }
        // column_of needs ascending edges, whatever order the section lists its columns in.
        std::stable_sort(lefts.begin(), lefts.end());
    }
    std::vector<Candidate> candidates;
    const auto collect = [&](const std::vector<PageItem>& list) {
        for (const auto& item : list) {
            const auto* run = item.get_if<LineRun>();
            // first_line must be 0, so a paragraph continued from an earlier page or column cannot
            // be chosen by its later piece. Paragraphs in table cells are left out by their path
            // length.
            if (!run || !(run->story == story) || run->first_line != 0 || run->path.size() >= kTablePathLength ||
                !run->para || run->para->lines.empty())
                continue;
            candidates.push_back(Candidate{&run->path, run->origin.y, column_of(lefts, run->origin.x)});
        }
    };
    if (story.is_part()) {
        collect(target.header);
        collect(target.footer);
    } else {
        collect(target.body);
    }
    const std::size_t column = column_of(lefts, x);
    std::vector<const Candidate*> in_column;
    std::vector<const Candidate*> all;
    // Pointers are taken only now that `candidates` is complete, since further growth could move
    // its elements.
    for (const auto& candidate : candidates) {
        all.push_back(&candidate);
        if (candidate.column == column)
            in_column.push_back(&candidate);
    }
    // An empty column falls back to all candidates on the page, so the result is none only when no
    // paragraph of the story starts there.
    const Candidate* chosen = pick_candidate(in_column.empty() ? all : in_column, y);
    if (!chosen)
        return std::nullopt;
    return *chosen->path;
}

// Measures only vertical distance, which is 0 inside a line, and keeps the earlier box on a tie.
// With lines at 100 to 114 and 120 to 134, y = 116 is 2 from the first and 4 from the second, so
// the first line's start offset is returned. Lines in table cells are ignored.
std::optional<doc::Pos> nearest_line_start(const DocLayout& layout, std::size_t page, doc::StoryRef story, float y)
{
    const LineBox* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    const auto boxes = page_line_boxes(layout, page, story);
    for (const auto& box : boxes) {
        if (box.path.size() >= kTablePathLength)
            continue;
        const float distance = y < box.top ? box.top - y : std::max(0.0F, y - box.bottom);
        if (!best || distance < best_distance) {
            best = &box;
            best_distance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return doc::Pos{best->story, best->path, best->para->lines[best->line].start};
}

}
