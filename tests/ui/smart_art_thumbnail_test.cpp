/*
 * Checks the small drawings of the SmartArt layouts as lists of paint operations, without painting
 * a pixel. The expected colours are looked up in the default theme, and the expected positions are
 * fractions of the drawing's side measured from the tile's centre. The tests go from the colour of
 * a single shape, through the exact boxes of one layout, to the shapes of each layout. The last
 * one ties the picker's table to the order of the layout enum.
 */
#include "ui/dialogs/objects/smart_art_thumbnail.h"

#include "doc/document.h"
#include "doc/inline_object.h"
#include "ui/dialogs/objects/smartart_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace calvera::ui {
namespace {

// Indexes 4 to 9 hold accents 1 to 6, which is where the theme indexes in the tests come from.
const std::vector<doc::Rgb> kTheme(doc::kDefaultThemeColors.begin(), doc::kDefaultThemeColors.end());
constexpr std::uint32_t kLine = packed_rgba(10, 20, 30);

std::uint32_t opaque(doc::Rgb c) { return packed_rgba(c.r, c.g, c.b); }

// Keeps the order of painting, so a list of fills also proves which shape has which colour. A
// circle with fill 0, such as the ring of the cycle, is left out, and so are lines, which have no
// fill.
std::vector<std::uint32_t> fills(const std::vector<PaintOp>& ops)
{
    std::vector<std::uint32_t> out;
    for (const PaintOp& op : ops) {
        if (const auto* r = std::get_if<PaintRect>(&op))
            out.push_back(r->fill);
        else if (const auto* p = std::get_if<PaintPolygon>(&op))
            out.push_back(p->fill);
        else if (const auto* c = std::get_if<PaintCircle>(&op); c && c->fill)
            out.push_back(c->fill);
    }
    return out;
}

void expect_near(Point2 got, Point2 want)
{
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
}

TEST(SmartArtThumbnail, ShapeColoursFollowTheScheme)
{
    struct Case {
        doc::SmartArtColors scheme;
        int k;
        std::size_t theme_index;
    };
    // k numbers the shapes from 1. A single accent ignores it, while Colorful takes theme index 3
    // + k, so shape 1 has index 4 and shape 5 has index 8.
    const Case cases[] = {
        {doc::SmartArtColors::Accent1, 1, 4}, {doc::SmartArtColors::Accent1, 5, 4},
        {doc::SmartArtColors::Accent3, 2, 6}, {doc::SmartArtColors::Accent6, 1, 9},
        {doc::SmartArtColors::Colorful, 1, 4}, {doc::SmartArtColors::Colorful, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(smart_art_shape_colour(c.scheme, kTheme, c.k), kTheme[c.theme_index]);
    }
    // A theme without accents, and Colorful beyond the list, fall back to one blue.
    const std::vector<doc::Rgb> short_theme(kTheme.begin(), kTheme.begin() + 4);
    EXPECT_EQ(smart_art_shape_colour(doc::SmartArtColors::Accent1, short_theme, 1), kSmartArtFallbackColour);
    // Six colours end at index 5, the second accent. Shape 2 still finds its colour there; shape 3
    // would need index 6 and gets the fallback.
    const std::vector<doc::Rgb> six(kTheme.begin(), kTheme.begin() + 6);
    EXPECT_EQ(smart_art_shape_colour(doc::SmartArtColors::Colorful, six, 2), kTheme[5]);
    EXPECT_EQ(smart_art_shape_colour(doc::SmartArtColors::Colorful, six, 3), kSmartArtFallbackColour);
}

// A 100 × 60 tile: inset 4.8 on every side, so the drawing is a square of 50.4 centred in it.
TEST(SmartArtThumbnail, BasicListIsSquareAndCentredInAWideTile)
{
    const Rect tile{{0, 0}, {100, 60}};
    const std::vector<PaintOp> ops =
        smart_art_thumbnail_ops(tile, doc::SmartArtLayout::BasicList, doc::SmartArtColors::Colorful, kTheme, kLine);
    ASSERT_EQ(ops.size(), 5u);
    // The inset is 8 percent of the shorter side: 60 × 0.08 = 4.8, and 60 − 2 × 4.8 = 50.4. The
    // centre of the tile is at 50, 30.
    const float s = 50.4f;
    const auto& first = std::get<PaintRect>(ops[0]);
    // In numbers, the first box runs from 24.8, 13.872 to 39.92, 27.48, so its left edge is that
    // of the drawing square.
    expect_near(first.rect.min, {50 - 0.5f * s, 30 - 0.32f * s});
    expect_near(first.rect.max, {50 - 0.2f * s, 30 - 0.05f * s});
    EXPECT_EQ(first.rounding, 0);
    const auto& last = std::get<PaintRect>(ops[4]);
    // The last box is 0.3 of the side wide, like the first, but starts 0.025 right of the centre:
    // from 51.26 to 66.38.
    expect_near(last.rect.min, {50 + 0.025f * s, 30 + 0.05f * s});
    expect_near(last.rect.max, {50 + 0.325f * s, 30 + 0.32f * s});
    // Colorful: accents 1 to 5 from the top left to the bottom right; Accent 3: all the third.
    EXPECT_EQ(fills(ops), (std::vector<std::uint32_t>{opaque(kTheme[4]), opaque(kTheme[5]), opaque(kTheme[6]),
                                                       opaque(kTheme[7]), opaque(kTheme[8])}));
    const std::vector<PaintOp> accent3 =
        smart_art_thumbnail_ops(tile, doc::SmartArtLayout::BasicList, doc::SmartArtColors::Accent3, kTheme, kLine);
    EXPECT_EQ(fills(accent3), std::vector<std::uint32_t>(5, opaque(kTheme[6])));
    // No accents in the theme: every box in the fallback blue.
    const std::vector<doc::Rgb> short_theme(kTheme.begin(), kTheme.begin() + 4);
    EXPECT_EQ(fills(smart_art_thumbnail_ops(tile, doc::SmartArtLayout::BasicList, doc::SmartArtColors::Colorful,
                                            short_theme, kLine)),
              std::vector<std::uint32_t>(5, opaque(kSmartArtFallbackColour)));
}

// What each layout paints, by kind of shape and count, with the details that tell a wrong
// drawing: the arrows' dimmed colour, the ring and spokes in the line colour, the pyramid's white
// outlines and the Venn discs at half strength.
TEST(SmartArtThumbnail, EachLayoutPaintsItsShapes)
{
    const Rect tile{{0, 0}, {100, 100}};
    const doc::Rgb a1 = kTheme[4];
    struct Case {
        doc::SmartArtLayout layout;
        std::size_t rects, polygons, circles, lines;
    };
    // The cycle's six circles are one ring and five discs. A row whose count is 0 matters as much
    // as the others, since it catches a shape of the wrong kind.
    const Case cases[] = {
        {doc::SmartArtLayout::BasicList, 5, 0, 0, 0}, {doc::SmartArtLayout::Process, 3, 2, 0, 0},
        {doc::SmartArtLayout::Cycle, 0, 0, 6, 0},     {doc::SmartArtLayout::Hierarchy, 4, 0, 0, 5},
        {doc::SmartArtLayout::Pyramid, 0, 3, 0, 0},   {doc::SmartArtLayout::Radial, 0, 0, 5, 4},
        {doc::SmartArtLayout::Matrix, 4, 0, 0, 0},    {doc::SmartArtLayout::Venn, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        const std::vector<PaintOp> ops = smart_art_thumbnail_ops(tile, c.layout, doc::SmartArtColors::Accent1, kTheme, kLine);
        std::size_t rects = 0, polygons = 0, circles = 0, lines = 0;
        for (const PaintOp& op : ops) {
            // holds_alternative gives a bool, which adds 1 for the kind that matches and 0 for the
            // others.
            rects += std::holds_alternative<PaintRect>(op);
            polygons += std::holds_alternative<PaintPolygon>(op);
            circles += std::holds_alternative<PaintCircle>(op);
            lines += std::holds_alternative<PaintPolyline>(op);
            if (const auto* l = std::get_if<PaintPolyline>(&op)) {
                EXPECT_EQ(l->stroke, kLine);
                EXPECT_EQ(l->width, 1);
            }
        }
        EXPECT_EQ(rects, c.rects);
        EXPECT_EQ(polygons, c.polygons);
        EXPECT_EQ(circles, c.circles);
        EXPECT_EQ(lines, c.lines);
    }
    const auto process = smart_art_thumbnail_ops(tile, doc::SmartArtLayout::Process, doc::SmartArtColors::Accent1, kTheme, kLine);
    // Boxes and arrows are painted in turn, so index 0 is a box and index 1 the first arrow.
    // std::get throws if that order changes.
    const auto& arrow = std::get<PaintPolygon>(process[1]);
    // The colour channels are multiplied by the opacity together with alpha: each accent channel
    // times 0.6, and 255 × 0.6 = 153.
    EXPECT_EQ(arrow.fill, packed_rgba(static_cast<std::uint8_t>(std::lround(a1.r * 0.6)),
                                      static_cast<std::uint8_t>(std::lround(a1.g * 0.6)),
                                      static_cast<std::uint8_t>(std::lround(a1.b * 0.6)), 153));
    const float s = 84;  // 100 less 8 on each side
    // The point lies at 50 − 0.155 × 84 = 36.98, at mid-height.
    expect_near(arrow.points[1], {50 + (0 - 0.155f) * s, 50});  // the point of the first arrow
    EXPECT_EQ(std::get<PaintRect>(process[0]).rounding, 3);

    const auto cycle = smart_art_thumbnail_ops(tile, doc::SmartArtLayout::Cycle, doc::SmartArtColors::Accent1, kTheme, kLine);
    const auto& ring = std::get<PaintCircle>(cycle[0]);
    EXPECT_EQ(ring.fill, 0u) << "the ring is only stroked";
    EXPECT_EQ(ring.stroke, kLine);
    EXPECT_NEAR(ring.radius, 0.34f * s, 0.01f);
    // The disc's centre lies on the ring, whose radius is 0.34 × 84 = 28.56, so it is at height 50
    // − 28.56 = 21.44.
    expect_near(std::get<PaintCircle>(cycle[1]).centre, {50, 50 - 0.34f * s});  // the first disc at the top

    const auto pyramid = smart_art_thumbnail_ops(tile, doc::SmartArtLayout::Pyramid, doc::SmartArtColors::Accent1, kTheme, kLine);
    for (const PaintOp& op : pyramid)
        EXPECT_EQ(std::get<PaintPolygon>(op).stroke, packed_rgba(255, 255, 255));
    // The first point of the first polygon is the tip, at 50 − 37.8 = 12.2.
    expect_near(std::get<PaintPolygon>(pyramid[0]).points[0], {50, 50 - 0.45f * s});

    const auto venn = smart_art_thumbnail_ops(tile, doc::SmartArtLayout::Venn, doc::SmartArtColors::Colorful, kTheme, kLine);
    const auto& second = std::get<PaintCircle>(venn[1]);
    const doc::Rgb a2 = kTheme[5];
    EXPECT_EQ(second.stroke, opaque(a2));
    // Alpha is the top byte of a packed colour and red the lowest. Half of 255 is 127.5, rounded
    // up to 128, and the red is halved with it.
    EXPECT_EQ(second.fill >> 24, 128u);
    EXPECT_EQ(second.fill & 0xFF, static_cast<std::uint32_t>(std::lround(a2.r * 0.5)));
    expect_near(second.centre, {50 + 0.13f * s, 50 + 0.075f * s});
}

// The picker hands its table's index over as the layout: the two orders must agree.
TEST(SmartArtThumbnail, PickerLayoutsFollowTheLayoutOrder)
{
    const auto& names = json::Enum<doc::SmartArtLayout>::names;
    // Has to come first, because the loop uses the count of names to index both tables. A layout
    // added to only one of them fails here.
    ASSERT_EQ(smartart_layouts().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(smartart_layouts()[i].key, names[i]);
}

}
}
