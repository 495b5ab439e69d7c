/*
 * Turns page sizes and view settings into a scale, one screen rectangle per page, visible bands
 * and a content size, and maps screen points back to page points. canvas_page_placement chooses
 * between a Read Mode row, the plain view's own placement and a centred grid, which may then be
 * restacked with the white space between pages hidden. Rectangles and bands stay in page order, so
 * one index serves both along with the page list. The hit test works from the finished rectangles.
 * Nothing is kept between calls.
 */
#include "ui/canvas/canvas_placement.h"

#include "ui/canvas/plain_view.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr float kFitMargin = 36;
// Read Mode's page bar floats over the foot of the view; a page's foot scrolls clear of it.
constexpr float kReadModeBarRoom = 44;

float finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A side that is not finite becomes 72, and zero or a negative becomes 1, so later divisions by a
// page side and the centring sums get a positive number.
float clamp_side(float value, float max)
{
    return std::clamp(finite_or(value, 72), 1.0f, max);
}

// Reads the rectangles' heights, so it must run once they have their final size.
void whole_page_bands(PagePlacement& placement)
{
    placement.bands.clear();
    for (const Rect& r : placement.rects)
        placement.bands.emplace_back(0.0f, r.height());
}

// Lays all pages side by side in one row at the Read Mode text size, held to 0.75 to 1.5; zoom,
// fit, balloon margin and right-to-left mirroring play no part here.
PagePlacement read_mode_placement(const PlacementView& view, std::span<const PageBox> pages, float width, float height)
{
    PagePlacement out;
    const float k = std::clamp(finite_or(view.read_text_size, 1), 0.75f, 1.5f) * kPointsPerPagePoint;
    out.scale = k;
    // Must return before the width is worked out below, which reads the last rectangle.
    if (pages.empty()) {
        out.content_width = std::max(width, kPageGap);
        out.content_height = std::max(height, 0.0f);
        out.columns = 1;
        return out;
    }
    float x = kPageGap;
    for (const PageBox& page : pages) {
        const float w = clamp_side(page.width, 20000) * k;
        const float h = clamp_side(page.height, 20000) * k;
        out.rects.push_back(Rect{{x, kPageGap}, {x + w, kPageGap + h}});
        x += w + kPageGap;
    }
    whole_page_bands(out);
    // The last page can be scrolled to the viewport's left edge; a page taller than the view
    // scrolls down to its foot, which would otherwise never be seen.
    out.content_width = std::max({width, x, out.rects.back().min.x + width - kPageGap});
    float bottom = 0;
    for (const Rect& r : out.rects)
        bottom = std::max(bottom, r.max.y);
    out.content_height = std::max({height, 0.0f, bottom + kPageGap + kReadModeBarRoom});
    out.columns = pages.size();
    return out;
}

}

PagePlacement canvas_page_placement(const PlacementView& view, std::span<const PageBox> pages, float width,
                                    float height)
{
    // Largest page, at least 72 points each way.
    float max_w = 72, max_h = 72;
    for (const PageBox& page : pages) {
        max_w = std::max(max_w, clamp_side(page.width, 100000));
        max_h = std::max(max_h, clamp_side(page.height, 20000));
    }
    if (view.readMode)
        return read_mode_placement(view, pages, width, height);
    if (view.mode == engine::ViewMode::Plain)
        return plain_view_placement(view.plain_zoom, pages, width, height);

    const float margin = view.markup_width;
    const float z = std::clamp(finite_or(view.zoom, 1), 0.1f, 5.0f) * kPointsPerPagePoint;
    // The balloon margin counts as part of the column, in page points, so a fitted page leaves
    // room for it.
    const float column_points = max_w + margin;
    float fit = z;
    // Each fit gives screen points per page point directly and replaces the zoom. With a view
    // height of 828 and a tallest page of 792, (828 - 36) / 792 gives 1, unless the width allows
    // less. The lower bounds also catch a view smaller than the margins, where the quotient turns
    // negative.
    if (view.fit == "onePage")
        fit = std::clamp(std::min((height - kFitMargin) / max_h, (width - kFitMargin) / column_points), 0.05f, 6.0f);
    else if (view.fit == "multiplePages")
        fit = std::clamp(std::min((height - kFitMargin) / max_h, (width - 54) / (2 * column_points)), 0.05f, 6.0f);
    else if (view.fit == "pageWidth")
        fit = std::clamp((width - kFitMargin - 20) / column_points, 0.1f, 6.0f);

    const bool print = view.mode == engine::ViewMode::Print;
    float scale = 0;
    std::uint64_t columns = 1;
    // Outside Print the fit is ignored: the zoom alone sets the scale and there is one column.
    if (!print) {
        scale = finite_or(z, kPointsPerPagePoint);
    } else {
        scale = finite_or(fit, kPointsPerPagePoint);
        const bool one = view.fit == "onePage" || view.fit == "pageWidth" || view.singleColumn;
        if (!one) {
            columns = view.multiPage ? 2 : 1;
            const float pitch = column_points * scale;
            if (std::isfinite(width) && std::isfinite(pitch) && pitch > 0) {
                // n columns fit when n pitches and n + 1 gaps are no wider than the view. With
                // multiPage set, two columns remain even where only one fits.
                const float fitting = std::floor((width - kPageGap) / (pitch + kPageGap));
                columns = std::max<std::uint64_t>(columns, fitting >= 1 ? static_cast<std::uint64_t>(fitting) : 1);
            }
        }
    }
    // Never more columns than pages, yet at least one even with no pages: the row loop steps by
    // this number and columns - 1 is unsigned.
    columns = std::min<std::uint64_t>(columns, std::max<std::size_t>(pages.size(), 1));

    const float drawing = std::isfinite(scale) ? std::clamp(scale, 0.01f, 10.0f) : kPointsPerPagePoint;
    const float margin_width = std::isfinite(margin) ? std::clamp(margin, 0.0f, 10000.0f) : 0.0f;
    const float column_width = drawing * (max_w + margin_width);
    const float row_width = static_cast<float>(columns - 1) * kPageGap + column_width * static_cast<float>(columns);

    PagePlacement out;
    out.scale = scale;
    out.columns = columns;
    out.content_width = std::max(kFitMargin + row_width, std::max(width, 0.0f));
    const float x0 = (out.content_width - row_width) / 2;
    float y = kPageGap;
    for (std::size_t first = 0; first < pages.size(); first += columns) {
        float tallest = 0;
        for (std::size_t j = 0; j < columns && first + j < pages.size(); ++j) {
            const PageBox& page = pages[first + j];
            const float w = clamp_side(page.width, 100000);
            const float h = clamp_side(page.height, 1000000);
            const float start = x0 + static_cast<float>(j) * (column_width + kPageGap);
            // Centres a narrower page in the widest page's width, leaving the margin at the right:
            // widths 800 and 600 at scale 0.5 give an offset of 50.
            const float offset = std::max(max_w - w, 0.0f) * drawing / 2;
            out.rects.push_back(Rect{{start + offset, y}, {start + offset + w * drawing, y + h * drawing}});
            tallest = std::max(tallest, h);
        }
        y += tallest * drawing + kPageGap;
    }
    // Mirroring each page's rectangle moves the balloon margin reserved at its right to its left
    // within the same column; shifting it by the margin's width as well would push the margin out
    // of the column, off the canvas at the left for a single page.
    if (view.rtl && !pages.empty()) {
        // With a content width of 1000, a page at 100 to 400 moves to 600 to 900. The width is
        // taken first because min.x is overwritten before max.x is set.
        for (Rect& r : out.rects) {
            const float w = r.width();
            r.min.x = out.content_width - r.max.x;
            r.max.x = r.min.x + w;
        }
    }
    whole_page_bands(out);
    out.content_height = pages.empty() ? kPageGap : std::max(y, std::max(height, 0.0f));
    // Restacking puts each page under the one before, so it only suits a single column.
    if (view.hideWhiteSpace && print && view.focus_in_body && columns == 1 && pages.size() >= 2)
        hide_white_space_stack(out, pages, height);
    return out;
}

// Closes up the pages by moving rectangles, not shrinking them: each keeps its full height and may
// overlap its neighbours, and only its band is meant to be seen. The first page keeps its top and
// the last its foot.
void hide_white_space_stack(PagePlacement& placement, std::span<const PageBox> pages, float height)
{
    if (pages.size() < 2 || placement.rects.size() != pages.size())
        return;
    const float l = std::isfinite(placement.scale) ? std::clamp(placement.scale, 0.01f, 10.0f) : kPointsPerPagePoint;
    placement.bands.assign(pages.size(), {0.0f, 0.0f});
    Rect& first = placement.rects[0];
    const float first_end =
        std::max(std::min(first.height(), finite_or(pages[0].text_bottom, 0) * l + 6 * l), 0.0f);
    placement.bands[0] = {0.0f, first_end};
    float top = first.min.y + first_end + 1;
    for (std::size_t i = 1; i < pages.size(); ++i) {
        Rect& r = placement.rects[i];
        const float m = r.height();
        // At scale 1, a page 800 high with text from 72 to 700 hides 66 and ends at 706. If top is
        // 500, the rectangle starts at 434, its band shows from 500 to 1140, and the next band
        // starts at 1141. Clamping the end to at least the hidden part keeps a band from turning
        // inside out.
        const float hidden = std::clamp(finite_or(pages[i].text_top, 0) * l - 6 * l, 0.0f, m);
        const float end = i + 1 == pages.size()
                              ? m
                              : std::clamp(finite_or(pages[i].text_bottom, 0) * l + 6 * l, hidden, m);
        r.min.y = top - hidden;
        r.max.y = top - hidden + m;
        placement.bands[i] = {hidden, end};
        top = (top - hidden) + end + 1;
    }
    // Takes back the one point of separation added after the last page.
    placement.content_height = std::max(top - 1 + kPageGap, height);
}

// Returns none only for an empty list; on a tie the earlier page wins.
std::optional<std::size_t> nearest_rect_index(std::span<const Rect> rects, float x, float y)
{
    std::optional<std::size_t> best;
    float best_score = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        float score = 0;
        if (x >= r.min.x && x <= r.max.x && y >= r.min.y && y <= r.max.y) {
            // Inside a page the score is at most 0.0005, so a containing page beats one merely
            // nearby, and among overlapping pages the one whose middle is relatively closest wins.
            score = std::abs(y - (r.min.y + r.max.y) / 2) * 0.001f / std::max(r.max.y - r.min.y, 1.0f);
        } else {
            const float dx = std::max({r.min.x - x, x - r.max.x, 0.0f});
            const float dy = std::max({r.min.y - y, y - r.max.y, 0.0f});
            // Vertical distance counts double: a page 10 points to the side beats one 6 points
            // above.
            score = dx + 2 * dy;
        }
        if (!best || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    return best;
}

// Measures the scale from the placed rectangle; an index out of range or a width that is not
// positive gives the default.
float page_screen_scale(std::span<const Rect> rects, std::span<const PageBox> pages, std::size_t page,
                        float default_scale)
{
    if (page >= rects.size() || page >= pages.size() || !(pages[page].width > 0))
        return default_scale;
    return rects[page].width() / pages[page].width;
}

// The page point is not clamped, so a pointer beside the nearest page gives coordinates below zero
// or past its size. The default scale can become the divisor and must not be zero.
std::optional<PageHit> canvas_hit_page(std::span<const Rect> rects, std::span<const PageBox> pages,
                                       float default_scale, float x, float y)
{
    const auto index = nearest_rect_index(rects, x, y);
    if (!index)
        return std::nullopt;
    const float s = page_screen_scale(rects, pages, *index, default_scale);
    const Rect& r = rects[*index];
    return PageHit{*index, Point2{(x - r.min.x) / s, (y - r.min.y) / s}};
}

}
