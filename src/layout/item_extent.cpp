/*
 * Measures how far a page item spans vertically and cuts a list of items at a height. Clipping
 * owns the list it is given: it shortens flat line runs, fills and rules in place, then moves what
 * survives into a new list in the same order. Turned runs with valid lines and the remaining kinds
 * of item are kept or dropped whole.
 */
#include "layout/item_extent.h"

#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace calvera::layout {

namespace {

constexpr float kClipSlack = 0.5F;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// The smaller and larger of two values; a value that is not a number gives way to the other.
float lower(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float upper(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// end_line is exclusive, so it may equal the number of lines. widest_line indexes the lines
// without checks of its own and relies on this test having passed.
bool valid_range(const LineRun& run)
{
    return run.para && run.first_line < run.para->lines.size() && run.end_line >= 1 &&
           run.end_line <= run.para->lines.size();
}

// The largest line width of a turned run: how far its lines reach along the page.
float widest_line(const LineRun& run)
{
    float widest = 0;
    for (std::size_t l = run.first_line; l < run.end_line; ++l) {
        const auto& positions = run.para->lines[l].positions;
        // A width is the last position minus the first, so a line with fewer than two positions
        // adds nothing; a difference that is not finite counts as 0.
        if (positions.size() >= 2)
            widest = std::max(widest, finite_or_zero(positions.back() - positions.front()));
    }
    return std::max(widest, 0.0F);
}

}

VerticalExtent item_vertical_extent(const PageItem& item)
{
    if (const auto box = item_bounds(item))
        return {box->y, box->y + box->h};
    return std::visit(
        [](const auto& value) -> VerticalExtent {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, LineRun>) {
                const float top = value.origin.y;
                // A run whose lines cannot be indexed gets no height at its origin, rather than a
                // read outside the line list.
                if (!value.para || value.first_line >= value.para->lines.size() || value.end_line == 0 ||
                    value.end_line > value.para->lines.size())
                    return {top, top};
                const auto& lines = value.para->lines;
                const auto& last = lines[value.end_line - 1];
                // Line tops count from the paragraph, not from the run, so the first shown line's
                // top is taken off: origin 100, first top 30, last top 60 and height 15 end at
                // 145.
                return {top, top + last.top + last.height - lines[value.first_line].top};
            } else if constexpr (std::is_same_v<T, Rule>) {
                return {lower(value.from.y, value.to.y), upper(value.from.y, value.to.y)};
            } else {
                // This branch is compiled for every other kind of item, so a new kind needs either
                // a rect or a branch of its own.
                return {value.rect.y, value.rect.y + value.rect.h};
            }
        },
        item.value);
}

std::vector<PageItem> clip_items_to_height(std::vector<PageItem> items, float height)
{
    const float limit = height + kClipSlack;
    std::vector<PageItem> kept;
    kept.reserve(items.size());
    bool run_handled = false;
    for (auto& item : items) {
        if (auto* run = item.get_if<LineRun>()) {
            if (run->turn != Turn::None && valid_range(*run)) {
                float top = finite_or_zero(run->origin.y);
                if (run->turn == Turn::CounterClockwise)
                    top -= widest_line(*run);
                if (limit > top)
                    kept.push_back(std::move(item));
                continue;
            }
            // Leaving before run_handled is set means that a run without lines does not use up the
            // first run's privilege of keeping a line.
            if (!run->para || run->first_line >= run->para->lines.size() || run->first_line >= run->end_line)
                continue;
            const auto& lines = run->para->lines;
            const std::size_t end = std::min<std::size_t>(run->end_line, lines.size());
            const float first_top = lines[run->first_line].top;
            const bool drop = run_handled && run->origin.y + lines[run->first_line].height > limit;
            run_handled = true;
            if (drop)
                continue;
            std::size_t keep = run->first_line + 1;
            while (keep < end && run->origin.y + lines[keep].top - first_top + lines[keep].height <= limit)
                ++keep;
            run->end_line = keep;
            kept.push_back(std::move(item));
        } else if (auto* fill = item.get_if<Fill>()) {
            Rect& rect = fill->rect;
            // The negated comparison also drops a fill whose y is NaN.
            if (!(limit > rect.y))
                continue;
            rect.h = std::isnan(rect.h) ? limit - rect.y : std::min(rect.h, limit - rect.y);
            // std::max returns its first argument when that is NaN, so a NaN width gets past this
            // line and is caught by the finite test below.
            rect.w = std::max(rect.w, 0.0F);
            rect.h = std::max(rect.h, 0.0F);
            // Such a fill stays in the list as an empty rectangle at the origin.
            if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.w) || !std::isfinite(rect.h))
                rect = Rect{};
            kept.push_back(std::move(item));
        } else if (auto* rule = item.get_if<Rule>()) {
            if (!(limit > lower(rule->from.y, rule->to.y)))
                continue;
            // An end that is NaN is placed at the limit; the test above has already dropped a rule
            // with both ends NaN.
            rule->from.y = std::isnan(rule->from.y) ? limit : std::min(rule->from.y, limit);
            rule->to.y = std::isnan(rule->to.y) ? limit : std::min(rule->to.y, limit);
            kept.push_back(std::move(item));
        } else if (limit > item_vertical_extent(item).top) {
            kept.push_back(std::move(item));
        }
    }
    return kept;
}

}
