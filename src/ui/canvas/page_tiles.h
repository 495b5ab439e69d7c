#pragma once

// How the canvas keeps pages as pixels: each page at the canvas scale is cut into tiles of
// kTileSide rows across the page's whole width, and after an edit only the rows whose drawing
// changed are drawn and uploaded again. Tiles never cut a line across: the rasteriser composites
// the overlapping glyphs of a run as one, so a run drawn in pieces would differ from the page
// picture where joined letters overlap. Deciding
// which rows changed compares the page's draw lists, so the frame host needs no more than the
// span of rows this gives. Nothing here touches the GPU.

#include "layout/paint/draw_item.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::ui {

// Height of a page tile in pixels.
inline constexpr std::uint32_t kTileSide = 512;

// Where the drawing of two draw lists differs, in page points down the page.
struct ChangedBand {
    bool whole_page = false;  // an item without a known extent changed
    float top = 0;
    float bottom = 0;

    friend bool operator==(const ChangedBand&, const ChangedBand&) = default;
};

// None when both lists draw the same. Items are matched by position, as a page laid out again
// after an edit keeps the items before the edit where they were; a count that differs counts every
// item past the shorter list as changed. Text, clusters and source links are not compared: they
// leave the pixels alone.
[[nodiscard]] std::optional<ChangedBand> changed_band(std::span<const layout::paint::DrawItem> before,
                                                      std::span<const layout::paint::DrawItem> after);

// Whether opaque black stands out better than opaque white against a page pixel: the contrast
// ratios of WCAG 2 relative luminance compared, black winning ties. The alpha byte is not used.
[[nodiscard]] bool black_stands_out(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Pixel rows [first, end) of a page `height` pixels high.
struct RowSpan {
    std::uint32_t first = 0;
    std::uint32_t end = 0;

    [[nodiscard]] bool empty() const { return end <= first; }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The rows a band covers at `pixel_scale` pixels per point, widened to whole pixels and one more
// on each side for antialiasing.
[[nodiscard]] RowSpan band_rows(const ChangedBand& band, float pixel_scale, std::uint32_t height);

[[nodiscard]] RowSpan row_union(const RowSpan& a, const RowSpan& b);
[[nodiscard]] RowSpan row_intersection(const RowSpan& a, const RowSpan& b);

// One tile of a page `width` x `height` pixels: its place and size in the page's pixels; the tile at
// the bottom is cut to the page.
struct TileRect {
    std::uint32_t row = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const TileRect&, const TileRect&) = default;
};

// The tiles of the page that meet the pixel rectangle [x0, x1) x [y0, y1) of the page's own pixels
// (which may reach past the page on any side), top to bottom.
[[nodiscard]] std::vector<TileRect> tiles_meeting(std::uint32_t width, std::uint32_t height, double x0, double y0,
                                                  double x1, double y1);

}
