/*
 * Builds small EMF and WMF byte streams, plays them through play_metafile and checks the error
 * kind, the size in points and the items drawn. A second group skips the players: it hands
 * hand-made drawings to crop_picture, which maps picture coordinates onto a target box, and path
 * segments to subpath_from_segments. No state passes between tests, and tables of cases carry a
 * name that SCOPED_TRACE prints on failure.
 */
#include "metafile/metafile.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::metafile {
namespace {

using test::Bytes;
using test::Emf;
using test::Wmf;

Bytes ints(std::initializer_list<std::int32_t> vs) { return Bytes{}.i32s(vs); }

TEST(PlayMetafile, DetectsTheFormat)
{
    // An empty error means the bytes must play; otherwise playback must fail with exactly that
    // kind.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<ErrorKind> error;
    };
    // Starts like an EMF, with record type 1 and a size of 0x0300, and is just long enough to
    // reach the signature at offset 40, which is left zero.
    std::vector<std::uint8_t> not_emf(44, 0);
    not_emf[0] = 1;
    not_emf[4] = 0, not_emf[5] = 3;
    // The two 8-byte WMF headers each differ in one word from what Wmf writes: version 0x0200 for
    // 0x0300, and header size 8 for 9.
    const Case cases[] = {
        {"three bytes", {1, 0, 9}, ErrorKind::NotMetafile},
        {"u32 1 without the signature", not_emf, ErrorKind::NotMetafile},
        {"WMF version 0x0200", {1, 0, 9, 0, 0, 2, 0, 0}, ErrorKind::NotMetafile},
        {"WMF header size 8", {1, 0, 8, 0, 0, 3, 0, 0}, ErrorKind::NotMetafile},
        {"EMF with only EOF", Emf().finish(), ErrorKind::NoRecords},
        {"EMF", Emf().record(43, ints({0, 0, 1, 1})).finish(), std::nullopt},
        {"plain WMF", Wmf().record(0x041B, Bytes{}.i16s({1, 1, 0, 0})).finish(), std::nullopt},
        {"placeable WMF", Wmf(0, 0, 10, 10, 1440).record(0x041B, Bytes{}.i16s({1, 1, 0, 0})).finish(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = play_metafile(c.bytes);
        if (c.error) {
            // ASSERT leaves the test here, so error() is not read from a result that holds a
            // drawing.
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind(), *c.error);
        } else {
            EXPECT_TRUE(r);
        }
    }
}

TEST(PlayMetafile, SizeFromTheFrameInPoints)
{
    auto r = play_metafile(Emf().record(43, ints({0, 0, 50, 50})).finish());  // frame 2540 x 2540
    ASSERT_TRUE(r);
    // 2540 units of 0.01 mm are 25.4 mm, one inch, hence 72 points.
    EXPECT_NEAR(r->size[0], 72, 1e-4);
    EXPECT_NEAR(r->size[1], 72, 1e-4);
    // 100 pixels to the inch on the reference device: 50 pixels are 36 points.
    const auto& path = std::get<ItemPath>(r->items.at(0).value);
    // Segment 2 is the corner opposite the starting one, so it shows the scale on both axes.
    const auto& far = std::get<doc::PathSeg::Line>(path.segments.at(2).value);
    EXPECT_NEAR(far.x, 36, 1e-4);
    EXPECT_NEAR(far.y, 36, 1e-4);
}

TEST(PlayMetafile, FramesByContentWhenTheFileGivesNone)
{
    // With frame and bounds both zero the header gives no extent, so the size must come from what
    // is drawn.
    test::EmfHeader h;
    for (int& v : h.frame)
        v = 0;
    for (int& v : h.bounds)
        v = 0;
    auto r = play_metafile(Emf(h).record(43, ints({10, 20, 30, 60})).finish());
    ASSERT_TRUE(r);
    // 30 - 10 by 60 - 20, with no conversion from device pixels to points.
    EXPECT_EQ(r->size, (std::array<float, 2>{20, 40}));

    // Only a move-to: nothing drawn, no frame, and still no error.
    auto empty = play_metafile(Emf(h).record(27, ints({1, 1})).finish());
    // The move-to counts as a record although it draws nothing; an EMF holding only EOF gives
    // NoRecords instead.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.empty());
    EXPECT_EQ(empty->size, (std::array<float, 2>{0, 0}));
}

TEST(PlayMetafile, CapsAStrokeAtTheDiagonal)
{
    test::EmfHeader h;
    // About 300 by 400 points, so the diagonal is near 500. Integer division loses a fraction,
    // which is why the width is compared with the size actually returned.
    h.frame[2] = 300 * 2540 / 72, h.frame[3] = 400 * 2540 / 72;
    Emf e(h);
    // Creates a pen a billion units wide in slot 1, then selects it; without the select the
    // polyline would not use it.
    e.record(95, ints({1, 0, 0, 0, 0, 0x10000, 1'000'000'000, 0, 0})).record(37, ints({1}));
    e.record(4, Bytes{}.zeros(16).u32(2).i32s({0, 0, 10, 10}));
    auto r = play_metafile(e.finish());
    ASSERT_TRUE(r);
    const auto& path = std::get<ItemPath>(r->items.at(0).value);
    ASSERT_TRUE(path.stroke);
    EXPECT_NEAR(path.stroke->width, std::hypot(r->size[0], r->size[1]), 1e-2);
}

// The path is a triangle, but its bounds fill the whole 100 by 50 picture, so a test can read from
// them where the picture's edges land.
MetafileDrawing square()
{
    MetafileDrawing d;
    d.size = {100, 50};
    ItemPath p;
    p.fill = Colour{255, 0, 0, 255};
    p.segments = {doc::PathSeg{doc::PathSeg::Move{0, 0}}, doc::PathSeg{doc::PathSeg::Line{100, 0}},
                  doc::PathSeg{doc::PathSeg::Line{100, 50}}, doc::PathSeg{doc::PathSeg::Close{}}};
    d.items.push_back({p});
    // The width is tiny but not zero, so a check for exactly zero would not skip it.
    d.items.push_back({ItemImage{1, 1, 50, 0, 1e-9F, 10, {0, 0, 0, 255}}});
    return d;
}

TEST(CropPicture, MapsTheVisiblePartOntoTheTarget)
{
    struct Case {
        const char* name;
        std::array<float, 4> crop;
        // The path is scaled, not cut, so its box may reach past the target. Cropping half from
        // the left spreads 50 units over 200, a scale of 4: the left edge lands at 10 - 50 * 4 =
        // -190 and the right at 210.
        std::array<double, 4> box;  // of the path
    };
    const Case cases[] = {
        {"no crop", {0, 0, 0, 0}, {10, 20, 210, 120}},
        {"half from the left", {0.5F, 0, 0, 0}, {-190, 20, 210, 120}},
        {"0.96 is clamped to 0.95", {0.96F, 0, 0, 0}, {-3790, 20, 210, 120}},
        {"left and right half: a 5 % strip", {0.5F, 0, 0.5F, 0}, {-1990, 20, 2010, 120}},
        {"NaN counts as 0", {NAN, 0, 0, 0}, {10, 20, 210, 120}},
    };
    const auto d = square();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ops = crop_picture(d, 10, 20, 210, 120, c.crop);
        ASSERT_EQ(ops.size(), 1U);  // the image 1e-9 wide is skipped
        const auto b = layout::paint::path_bounds(std::get<PictureOp::Path>(ops[0].value).path);
        ASSERT_TRUE(b);
        // The fractions are f32, as the model holds them.
        EXPECT_NEAR(b->x0, c.box[0], 1e-2);
        EXPECT_NEAR(b->y0, c.box[1], 1e-2);
        EXPECT_NEAR(b->x1, c.box[2], 1e-2);
        EXPECT_NEAR(b->y1, c.box[3], 1e-2);
    }
    EXPECT_TRUE(crop_picture(d, 210, 20, 10, 120, {}).empty());  // x1 < x0
    EXPECT_TRUE(crop_picture(MetafileDrawing{}, 0, 0, 10, 10, {}).empty());
}

TEST(CropPicture, SkipsImagesFarOutside)
{
    MetafileDrawing d;
    d.size = {10, 10};
    d.items.push_back({ItemImage{1, 1, 0, 0, 5, 5, {0, 0, 0, 255}}});
    // Picture and target are both 10 by 10, so the scale is 1 and this image stays two million
    // units to the right.
    d.items.push_back({ItemImage{1, 1, 2e6F, 0, 5, 5, {0, 0, 0, 255}}});
    const auto ops = crop_picture(d, 0, 0, 10, 10, {});
    ASSERT_EQ(ops.size(), 1U);
    EXPECT_EQ(std::get<PictureOp::Image>(ops[0].value).item, 0U);
}

TEST(SubpathFromSegments, ALineAfterCloseStartsAtTheLastMove)
{
    const std::vector<doc::PathSeg> segs = {
        doc::PathSeg{doc::PathSeg::Move{1, 2}}, doc::PathSeg{doc::PathSeg::Line{3, 4}}, doc::PathSeg{doc::PathSeg::Close{}},
        doc::PathSeg{doc::PathSeg::Close{}}, doc::PathSeg{doc::PathSeg::Line{5, 6}}};
    const auto p = subpath_from_segments(segs);
    // Move, Line, Close, then a MoveTo added before the last Line, which takes it back to (1, 2)
    // rather than (3, 4).
    ASSERT_EQ(p.elements.size(), 5U);  // the second Close adds nothing
    EXPECT_EQ(p.elements[3].verb, fonts::PathVerb::MoveTo);
    EXPECT_EQ(p.elements[3].points[0].x, 1);
    EXPECT_EQ(p.elements[3].points[0].y, 2);
}

}
}
