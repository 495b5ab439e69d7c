/*
 * Describes a small picture of a diagram layout as a list of paint operations and hands that list
 * to the painter. The shapes are laid out in fractions of a square around the centre; a frame
 * worked out from the tile turns them into screen positions, so one set of numbers serves tiles of
 * different sizes. Shapes are numbered from 1 in drawing order, and that number with the colour
 * scheme picks a theme colour. Building the list needs no draw list, so it can be used apart from
 * the painting. Order in the list matters: connectors go in before the shapes that cover their
 * ends.
 */
#include "ui/dialogs/objects/smart_art_thumbnail.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// Corner rounding of the boxes and the width of lines, in points, whatever the tile's size.
constexpr float kBoxRounding = 3;
constexpr float kLineWidth = 1;
// Inset of the drawing on every side, as a share of the tile's shorter side.
constexpr float kInset = 0.08f;
// Where the theme list holds accent 1.
constexpr std::size_t kFirstAccent = 4;

std::uint32_t opaque(doc::Rgb c) { return packed_rgba(c.r, c.g, c.b); }

// Every channel scaled, as the thin arrows and the overlapping discs show their colour.
std::uint32_t scaled(doc::Rgb c, float factor, std::uint8_t alpha)
{
    // The result must fit 8 bits, so the factor has to stay between 0 and 1. Halves round up: 255
    // at 0.5 gives 128.
    const auto channel = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * factor)); };
    return packed_rgba(channel(c.r), channel(c.g), channel(c.b), alpha);
}

// Offsets from the centre in units of the drawing's side.
struct Frame {
    Point2 c;
    float s = 0;
    // Turns a fraction into a position; y grows downwards, so negative y is above the centre. With
    // the centre at (50, 40) and a side of 100, at(-0.5, 0.2) is (0, 60).
    [[nodiscard]] Point2 at(float x, float y) const { return {c.x + x * s, c.y + y * s}; }
    [[nodiscard]] Rect box(float x0, float y0, float x1, float y1) const { return {at(x0, y0), at(x1, y1)}; }
};

// Fits the largest centred square into the tile after the inset. A tile of 100 by 60 has an inset
// of 4.8, which leaves 90.4 by 50.4 and so a side of 50.4.
Frame frame_of(const Rect& tile)
{
    const float w = tile.width();
    const float h = std::isnan(tile.height()) ? w : tile.height();
    const float inset = kInset * std::min(w, h);
    const float iw = w - 2 * inset, ih = h - 2 * inset;
    const float s = std::isnan(ih) ? iw : std::min(iw, ih);
    // A height that is not a number means the tile has only a width: it is treated as a square
    // hanging from its top edge, because no usable middle can be computed from the bottom one.
    const float cy = std::isnan(tile.height()) ? tile.min.y + w / 2 : (tile.min.y + tile.max.y) / 2;
    return Frame{{(tile.min.x + tile.max.x) / 2, cy}, s};
}

}

// Colorful steps through the accents with the shape's number: shape 1 takes index 4, shape 2 index
// 5, and numbers below 1 count as 1. The other schemes give one colour to all shapes, chosen by
// the scheme's numeric value, so reordering that enum would change the colours. An index past the
// end of the theme gives the fallback colour.
doc::Rgb smart_art_shape_colour(doc::SmartArtColors scheme, std::span<const doc::Rgb> theme, int k)
{
    const std::size_t index = scheme == doc::SmartArtColors::Colorful
                                  ? kFirstAccent - 1 + static_cast<std::size_t>(std::max(k, 1))
                                  : kFirstAccent + static_cast<std::size_t>(scheme);
    return index < theme.size() ? theme[index] : kSmartArtFallbackColour;
}

// Operations are painted in list order, later ones on top. A layout value without a case below
// gives an empty list.
std::vector<PaintOp> smart_art_thumbnail_ops(const Rect& tile, doc::SmartArtLayout layout, doc::SmartArtColors scheme,
                                             std::span<const doc::Rgb> theme, std::uint32_t line)
{
    const Frame f = frame_of(tile);
    const auto colour = [&](int k) { return smart_art_shape_colour(scheme, theme, k); };
    std::vector<PaintOp> ops;
    const auto disc = [&](float x, float y, float r, doc::Rgb c) {
        ops.push_back(PaintCircle{f.at(x, y), r * f.s, opaque(c), 0, 0});
    };
    const auto segment = [&](float x0, float y0, float x1, float y1) {
        ops.push_back(PaintPolyline{{f.at(x0, y0), f.at(x1, y1)}, line, kLineWidth});
    };
    switch (layout) {
    case doc::SmartArtLayout::BasicList: {
        // Three boxes above two, all 0.3 wide with gaps of 0.05; the lower pair spans -0.325 to
        // 0.325 and so sits centred under the upper row.
        const Rect boxes[] = {f.box(-0.5f, -0.32f, -0.2f, -0.05f), f.box(-0.15f, -0.32f, 0.15f, -0.05f),
                              f.box(0.2f, -0.32f, 0.5f, -0.05f), f.box(-0.325f, 0.05f, -0.025f, 0.32f),
                              f.box(0.025f, 0.05f, 0.325f, 0.32f)};
        int k = 1;
        for (const Rect& r : boxes)
            ops.push_back(PaintRect{r, 0, opaque(colour(k++))});
        break;
    }
    case doc::SmartArtLayout::Process:
        for (int i = 0; i < 3; ++i) {
            // Boxes are 0.26 wide and start 0.37 apart, which leaves gaps of 0.11 and makes the
            // row run from -0.5 to 0.5. Each arrow is 0.06 long and stands in the middle of its
            // gap, in a darker, half-transparent shade of the box before it; the last box has
            // none.
            const float x = 0.37f * static_cast<float>(i);
            const doc::Rgb c = colour(i + 1);
            ops.push_back(PaintRect{f.box(x - 0.5f, -0.14f, x - 0.24f, 0.14f), kBoxRounding, opaque(c)});
            if (i < 2)
                ops.push_back(PaintPolygon{{f.at(x - 0.215f, -0.05f), f.at(x - 0.155f, 0), f.at(x - 0.215f, 0.05f)},
                                           scaled(c, 0.6f, 153), 0, 0});
        }
        break;
    case doc::SmartArtLayout::Cycle: {
        // The ring has no fill and goes in first, so the discs centred on it hide the line where
        // they sit.
        ops.push_back(PaintCircle{f.c, 0.34f * f.s, 0, line, kLineWidth});
        // The corners of a regular pentagon, the first at the top, then clockwise.
        const Point2 corners[] = {{0, -0.34f}, {0.3233f, -0.1051f}, {0.1998f, 0.2751f}, {-0.1998f, 0.2751f},
                                  {-0.3233f, -0.1051f}};
        int k = 1;
        for (const Point2& p : corners)
            disc(p.x, p.y, 0.12f, colour(k++));
        break;
    }
    case doc::SmartArtLayout::Hierarchy: {
        // The trunk leaves the top box at its lower edge, -0.2, and meets the bar at -0.05; three
        // drops run from there to 0.1, the upper edge of the lower boxes. Moving a box means
        // moving these ends too.
        segment(0, -0.2f, 0, -0.05f);
        segment(-0.33f, -0.05f, 0.33f, -0.05f);
        for (float x : {-0.33f, 0.0f, 0.33f})
            segment(x, -0.05f, x, 0.1f);
        const Rect boxes[] = {f.box(-0.17f, -0.42f, 0.17f, -0.2f), f.box(-0.48f, 0.1f, -0.18f, 0.32f),
                              f.box(-0.15f, 0.1f, 0.15f, 0.32f), f.box(0.18f, 0.1f, 0.48f, 0.32f)};
        int k = 1;
        for (const Rect& r : boxes)
            ops.push_back(PaintRect{r, kBoxRounding, opaque(colour(k++))});
        break;
    }
    case doc::SmartArtLayout::Pyramid: {
        const std::uint32_t white = packed_rgba(255, 255, 255);
        // Neighbouring bands share their corners, and half the width is half the distance from the
        // tip: 0.16 at -0.13, 0.305 at 0.16 and 0.45 at the base. Keeping that ratio keeps the
        // sides straight.
        const std::vector<Point2> bands[] = {
            {f.at(0, -0.45f), f.at(0.16f, -0.13f), f.at(-0.16f, -0.13f)},
            {f.at(-0.16f, -0.13f), f.at(0.16f, -0.13f), f.at(0.305f, 0.16f), f.at(-0.305f, 0.16f)},
            {f.at(-0.305f, 0.16f), f.at(0.305f, 0.16f), f.at(0.45f, 0.45f), f.at(-0.45f, 0.45f)},
        };
        int k = 1;
        for (const std::vector<Point2>& band : bands)
            ops.push_back(PaintPolygon{band, opaque(colour(k++)), white, kLineWidth});
        break;
    }
    case doc::SmartArtLayout::Radial: {
        const Point2 ends[] = {{0, -0.36f}, {0.36f, 0}, {0, 0.36f}, {-0.36f, 0}};
        // The spokes start at the very centre and are drawn before the discs, which cover both
        // ends. The middle disc is shape 1, the outer ones 2 to 5, clockwise from the top.
        for (const Point2& p : ends)
            segment(0, 0, p.x, p.y);
        disc(0, 0, 0.17f, colour(1));
        int k = 2;
        for (const Point2& p : ends)
            disc(p.x, p.y, 0.12f, colour(k++));
        break;
    }
    case doc::SmartArtLayout::Matrix: {
        const Rect boxes[] = {f.box(-0.47f, -0.47f, -0.03f, -0.03f), f.box(0.03f, -0.47f, 0.47f, -0.03f),
                              f.box(-0.47f, 0.03f, -0.03f, 0.47f), f.box(0.03f, 0.03f, 0.47f, 0.47f)};
        int k = 1;
        for (const Rect& r : boxes)
            ops.push_back(PaintRect{r, kBoxRounding, opaque(colour(k++))});
        break;
    }
    case doc::SmartArtLayout::Venn: {
        // The centres lie 0.15 from the middle and the radius is 0.3, so all three discs overlap
        // there. The half-transparent fill lets the overlaps show, and the opaque outline keeps
        // each disc readable.
        const Point2 centres[] = {{0, -0.15f}, {0.13f, 0.075f}, {-0.13f, 0.075f}};
        int k = 1;
        for (const Point2& p : centres) {
            const doc::Rgb c = colour(k++);
            ops.push_back(PaintCircle{f.at(p.x, p.y), 0.3f * f.s, scaled(c, 0.5f, 128), opaque(c), kLineWidth});
        }
        break;
    }
    }
    return ops;
}

void paint_smart_art_thumbnail(ImDrawList* list, const Rect& tile, doc::SmartArtLayout layout,
                               doc::SmartArtColors scheme, std::span<const doc::Rgb> theme, std::uint32_t line)
{
    const std::vector<PaintOp> ops = smart_art_thumbnail_ops(tile, layout, scheme, theme, line);
    paint_ops(list, ops);
}

}
