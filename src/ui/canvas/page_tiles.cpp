/*
 * Finds which rows of a page's pixels differ between two draw lists, and cuts a pixel area into
 * strips. changed_band compares the lists and gives a vertical range in page units, which
 * band_rows turns into pixel rows; row_union and row_intersection combine such spans. Tiling and
 * the black contrast test stand apart from that path. Results depend on the arguments alone, as no
 * state is kept between calls.
 */
#include "ui/canvas/page_tiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::ui {

namespace {

namespace paint = layout::paint;

// Ink reaches past a glyph's baseline by the font's ascent and descent, and marks stacked on Arabic
// letters reach higher still; these bounds, in ems, hold every face the layout offers with room left.
constexpr float kInkAboveEms = 2.0f;
constexpr float kInkBelowEms = 1.0f;
// Wavy and double lines swing this far (points) beyond their stroke.
constexpr float kLineSwing = 3.0f;

// Starts inverted, so the first add sets both edges and top > bottom means nothing was added. Once
// unknown is set it stays set, and the edges no longer count.
struct Extent {
    float top = std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();
    bool unknown = false;

    void add(float low, float high)
    {
        // A NaN could slip through min and max unnoticed, leaving a band that is too small.
        if (!std::isfinite(low) || !std::isfinite(high)) {
            unknown = true;
            return;
        }
        top = std::min(top, std::min(low, high));
        bottom = std::max(bottom, std::max(low, high));
    }
};

// What decides a run's pixels: the text, clusters and links beside the glyphs only feed text
// extraction and the PDF.
bool same_drawing(const paint::Glyphs& a, const paint::Glyphs& b)
{
    return a.glyphs == b.glyphs && a.face == b.face && a.background == b.background && a.size == b.size &&
           a.opacity == b.opacity && a.synthetic_bold == b.synthetic_bold &&
           a.synthetic_italic == b.synthetic_italic && a.color == b.color;
}

bool same_drawing(const paint::DrawItem& a, const paint::DrawItem& b)
{
    const auto* ga = a.get_if<paint::Glyphs>();
    const auto* gb = b.get_if<paint::Glyphs>();
    if (ga && gb)
        return same_drawing(*ga, *gb);
    return a == b;
}

void add_extent(const paint::DrawItem& item, Extent& extent)
{
    if (const auto* run = item.get_if<paint::Glyphs>()) {
        // At size 12 with its baseline at y 100, a glyph is taken to cover 76 to 112.
        for (const auto& g : run->glyphs)
            extent.add(g.y - run->size * kInkAboveEms, g.y + run->size * kInkBelowEms);
    } else if (const auto* r = item.get_if<paint::Rect>()) {
        extent.add(r->y, r->y + r->h);
    } else if (const auto* line = item.get_if<paint::Line>()) {
        const float reach = std::abs(line->width) + kLineSwing;
        extent.add(std::min(line->y0, line->y1) - reach, std::max(line->y0, line->y1) + reach);
    } else if (const auto* mark = item.get_if<paint::Mark>()) {
        extent.add(mark->y - mark->size * kInkAboveEms, mark->y + mark->size * kInkBelowEms);
    } else if (const auto* label = item.get_if<paint::Label>()) {
        extent.add(label->y - label->size * kInkAboveEms, label->y + label->size * kInkBelowEms);
    } else if (const auto* poly = item.get_if<paint::Polyline>()) {
        const float reach = std::abs(poly->width) + kLineSwing;
        for (const auto& p : poly->points)
            extent.add(p.y - reach, p.y + reach);
    } else {
        // Pictures, shapes, paths and nested lists may reach anywhere on the page.
        extent.unknown = true;
    }
}

}

std::optional<ChangedBand> changed_band(std::span<const paint::DrawItem> before, std::span<const paint::DrawItem> after)
{
    Extent extent;
    bool changed = false;
    const std::size_t count = std::max(before.size(), after.size());
    // Items are paired by index, so one inserted early can make the later pairs differ too: the
    // band grows but still covers the change. An unknown extent ends the search, since the answer
    // is already the whole page.
    for (std::size_t i = 0; i < count && !extent.unknown; ++i) {
        const paint::DrawItem* a = i < before.size() ? &before[i] : nullptr;
        const paint::DrawItem* b = i < after.size() ? &after[i] : nullptr;
        if (a && b && same_drawing(*a, *b))
            continue;
        // Both versions count: the old item's place must be cleared and the new one's drawn.
        changed = true;
        if (a)
            add_extent(*a, extent);
        if (b)
            add_extent(*b, extent);
    }
    // Tested before the empty check, because an unknown extent may still have its inverted
    // starting edges.
    if (extent.unknown)
        return ChangedBand{true, 0, 0};
    // Changed items that draw nothing (runs without glyphs) leave the pixels as they were.
    if (!changed || extent.top > extent.bottom)
        return std::nullopt;
    return ChangedBand{false, extent.top, extent.bottom};
}

// Compares the contrast ratios of black and white on this colour, from its relative luminance.
// Multiplied out, the test is (L + 0.05) squared against 0.05 * 1.05, so black wins from L of
// about 0.18; a tie goes to black.
bool black_stands_out(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto linear = [](std::uint8_t byte) {
        const double v = byte / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    // (L + 0.05) / 0.05 against 1.05 / (L + 0.05).
    return (l + 0.05) * (l + 0.05) >= 0.0525;
}

RowSpan band_rows(const ChangedBand& band, float pixel_scale, std::uint32_t height)
{
    if (band.whole_page)
        return RowSpan{0, height};
    // Rounds outward and adds a spare row on each side: a band of 10.25 to 20.5 at scale 2 gives
    // rows 19 up to, not including, 42.
    const double top = std::floor(static_cast<double>(band.top) * pixel_scale) - 1;
    const double bottom = std::ceil(static_cast<double>(band.bottom) * pixel_scale) + 1;
    const double h = height;
    // Clamped while still double, since casting a negative or too large value to an unsigned
    // integer is undefined.
    const double first = std::clamp(top, 0.0, h);
    const double end = std::clamp(bottom, 0.0, h);
    if (!(end > first))
        return RowSpan{};
    return RowSpan{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)};
}

RowSpan row_union(const RowSpan& a, const RowSpan& b)
{
    // An empty span's bounds mean nothing and would stretch the result if they went into min and
    // max.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return RowSpan{std::min(a.first, b.first), std::max(a.end, b.end)};
}

RowSpan row_intersection(const RowSpan& a, const RowSpan& b)
{
    // Spans that don't meet come out reversed: 0 to 5 and 8 to 10 give 8 to 5.
    const RowSpan out{std::max(a.first, b.first), std::min(a.end, b.end)};
    return out.empty() ? RowSpan{} : out;
}

// The x range only decides whether there is anything to cover; the strips always span the full
// width.
std::vector<TileRect> tiles_meeting(std::uint32_t width, std::uint32_t height, double x0, double y0, double x1,
                                    double y1)
{
    std::vector<TileRect> tiles;
    if (width == 0 || height == 0 || !(x1 > x0) || !(y1 > y0))
        return tiles;
    const double w = width, h = height;
    const double left = std::clamp(x0, 0.0, w), right = std::clamp(x1, 0.0, w);
    const double top = std::clamp(y0, 0.0, h), bottom = std::clamp(y1, 0.0, h);
    // An area wholly off the page collapses to nothing once clamped.
    if (!(right > left) || !(bottom > top))
        return tiles;
    const auto first_row = static_cast<std::uint32_t>(top / kTileSide);
    // A bottom exactly on a strip's edge adds no further strip: from 1.5 to 3 tile sides gives
    // rows 1 and 2.
    const auto end_row = static_cast<std::uint32_t>(std::ceil(bottom / kTileSide));
    for (std::uint32_t row = first_row; row < end_row; ++row) {
        const std::uint32_t y = row * kTileSide;
        // The last strip is cut at the page's end. The subtraction can't wrap, as y stays below
        // the clamped bottom.
        tiles.push_back(TileRect{row, 0, y, width, std::min(kTileSide, height - y)});
    }
    return tiles;
}

}
