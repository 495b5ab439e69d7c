#pragma once

// Where the laid-out pages sit on the canvas and how large they are drawn, and the small
// conversions between screen points and page points that every part of the canvas shares, so that
// all of them agree on the page under the pointer. Pure computations: no toolkit, no session.

#include "ui/shell/shell.h"
#include "engine/view_state.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {

// A page point is 4/3 screen points at 100 %.
inline constexpr float kPointsPerPagePoint = 4.0f / 3.0f;
inline constexpr float kPageGap = 18;
inline constexpr float kMarkupMarginWidth = 216;

// One laid-out page as placement sees it: paper size and the text block's top and bottom, points.
struct PageBox {
    float width = 0;
    float height = 0;
    float text_top = 0;
    float text_bottom = 0;
};

// The view settings placement reads.
struct PlacementView {
    engine::ViewMode mode = engine::ViewMode::Print;
    bool readMode = false;
    float zoom = 1;
    std::string fit;  // "onePage", "pageWidth", "multiplePages" or empty
    bool multiPage = false;
    bool singleColumn = false;
    bool hideWhiteSpace = false;
    float read_text_size = 1;
    bool focus_in_body = true;  // no header, footer, note or text box is being edited
    bool rtl = false;           // the document runs right to left
    float markup_width = 0;     // page points reserved beside each page for balloons
    float plain_zoom = 1;       // Plain view's own zoom
};

struct PagePlacement {
    std::vector<Rect> rects;                    // content coordinates, page order
    std::vector<std::pair<float, float>> bands; // hidden top and visible end, from the page's top edge
    float content_width = 0;
    float content_height = 0;
    std::uint64_t columns = 1;
    float scale = kPointsPerPagePoint;
};

[[nodiscard]] PagePlacement canvas_page_placement(const PlacementView& view, std::span<const PageBox> pages,
                                                  float width, float height);

// One column of pages with the white space above and below each text block cut away, 1 point
// between pages. Needs at least two pages.
void hide_white_space_stack(PagePlacement& placement, std::span<const PageBox> pages, float height);

// The rectangle nearest the point: inside beats outside, then the nearer vertical middle; outside,
// vertical distance counts double. None for an empty list.
[[nodiscard]] std::optional<std::size_t> nearest_rect_index(std::span<const Rect> rects, float x, float y);

struct PageHit {
    std::size_t page = 0;
    Point2 point;  // page points from the page's top-left corner; may lie outside the page
};

// The page under a screen point and the point on it, each page at its own screen scale (its
// rectangle's width over its width in points), else `default_scale`.
[[nodiscard]] std::optional<PageHit> canvas_hit_page(std::span<const Rect> rects, std::span<const PageBox> pages,
                                                     float default_scale, float x, float y);

// The page's own screen scale.
[[nodiscard]] float page_screen_scale(std::span<const Rect> rects, std::span<const PageBox> pages, std::size_t page,
                                      float default_scale);

}
