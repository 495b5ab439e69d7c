// The outline of a picture's opaque part, and the store that keeps it per picture and crop.

#include "layout/floats/picture_contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

AlphaMask mask_of(std::uint32_t w, std::uint32_t h, const std::function<bool(std::uint32_t, std::uint32_t)>& opaque)
{
    AlphaMask mask;
    mask.width = w;
    mask.height = h;
    mask.alpha.resize(static_cast<std::size_t>(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            mask.alpha[static_cast<std::size_t>(y) * w + x] = opaque(x, y) ? 255 : 0;
    return mask;
}

struct Box {
    float min_x = 1, min_y = 1, max_x = 0, max_y = 0;
};

Box box_of(const std::vector<ContourPoint>& points)
{
    Box b;
    for (const auto& p : points) {
        b.min_x = std::min(b.min_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_x = std::max(b.max_x, p.x);
        b.max_y = std::max(b.max_y, p.y);
    }
    return b;
}

TEST(PictureContour, OutlinesTheOpaquePartWithinTheCrop)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto circle = [](std::uint32_t x, std::uint32_t y) {
        const double dx = x + 0.5 - 100;
        const double dy = y + 0.5 - 100;
        return dx * dx + dy * dy <= 60.0 * 60.0;
    };
    struct Case {
        std::string name;
        AlphaMask mask;
        std::array<float, 4> crop;
        std::optional<Box> box;  // none: no outline
    };
    const Case cases[] = {
        {"a centred circle", mask_of(200, 200, circle), {0, 0, 0, 0}, Box{0.2F, 0.2F, 0.8F, 0.8F}},
        {"opaque everywhere", mask_of(64, 64, [](auto, auto) { return true; }), {0, 0, 0, 0}, std::nullopt},
        {"clear everywhere", mask_of(64, 64, [](auto, auto) { return false; }), {0, 0, 0, 0}, std::nullopt},
        // Alpha under 128 counts as clear.
        {"half transparent", [] {
             AlphaMask m = mask_of(64, 64, [](auto, auto) { return true; });
             std::fill(m.alpha.begin(), m.alpha.end(), 127);
             return m;
         }(), {0, 0, 0, 0}, std::nullopt},
        // Opaque in columns 100 to 199 of 400: a crop of a quarter from the left leaves the third
        // of what remains on the left side.
        {"cropped from the left", mask_of(400, 100, [](std::uint32_t x, auto) { return x >= 100 && x < 200; }),
         {0.25F, 0, 0, 0}, Box{0, 0, 1.0F / 3, 1}},
        {"the opaque part cropped away", mask_of(400, 100, [](std::uint32_t x, auto) { return x < 100; }),
         {0.25F, 0, 0, 0}, std::nullopt},
        {"a crop that leaves nothing", mask_of(64, 64, circle), {0.6F, 0, 0.6F, 0}, std::nullopt},
        {"crop values that are not numbers count as 0", mask_of(200, 200, circle), {kNaN, kNaN, kNaN, kNaN},
         Box{0.2F, 0.2F, 0.8F, 0.8F}},
        {"a mask shorter than its size", AlphaMask{10, 10, std::vector<std::uint8_t>(50, 255)}, {0, 0, 0, 0},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outline = alpha_outline(c.mask, c.crop);
        ASSERT_EQ(outline.has_value(), c.box.has_value());
        if (!outline)
            continue;
        EXPECT_GE(outline->size(), 3U);
        EXPECT_LE(outline->size(), kMaxPictureContourPoints);
        const Box b = box_of(*outline);
        // The grid is coarse: within a cell (1/48) of the opaque part, never outside 0..1.
        const float cell = 1.0F / 40;
        EXPECT_NEAR(b.min_x, c.box->min_x, cell);
        EXPECT_NEAR(b.min_y, c.box->min_y, cell);
        EXPECT_NEAR(b.max_x, c.box->max_x, cell);
        EXPECT_NEAR(b.max_y, c.box->max_y, cell);
        EXPECT_GE(b.min_x, 0);
        EXPECT_LE(b.max_x, 1);
        EXPECT_GE(b.min_y, 0);
        EXPECT_LE(b.max_y, 1);
    }
}

TEST(PictureContour, TheStoreDecodesEachPictureAndCropOnce)
{
    int decodes = 0;
    PictureContours contours;
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    // No decoder: the picture wraps along its rectangle.
    EXPECT_EQ(picture_contour(contours, "a.png", bytes, {0, 0, 0, 0}), nullptr);
    contours.alpha = [&](std::span<const std::uint8_t> data) -> std::optional<AlphaMask> {
        ++decodes;
        if (data.size() != 3)
            return std::nullopt;  // as a JPEG without alpha would be
        return mask_of(20, 20, [](std::uint32_t x, auto) { return x < 10; });
    };
    const auto first = picture_contour(contours, "a.png", bytes, {0, 0, 0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(picture_contour(contours, "a.png", bytes, {0, 0, 0, 0}), first);
    EXPECT_EQ(decodes, 1);
    // Another crop is another outline.
    EXPECT_NE(picture_contour(contours, "a.png", bytes, {0.1F, 0, 0, 0}), nullptr);
    EXPECT_EQ(decodes, 2);
    // A picture without an outline is remembered as one.
    const auto plain = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9});
    EXPECT_EQ(picture_contour(contours, "b.jpg", plain, {0, 0, 0, 0}), nullptr);
    EXPECT_EQ(picture_contour(contours, "b.jpg", plain, {0, 0, 0, 0}), nullptr);
    EXPECT_EQ(decodes, 3);
    EXPECT_EQ(picture_contour(contours, "c.png", nullptr, {0, 0, 0, 0}), nullptr);
    EXPECT_EQ(decodes, 3);

    // The store stays bounded: a miss that finds it over its size empties it first.
    for (std::size_t i = 0; contours.kept.size() <= kMaxPictureContours; ++i)
        (void)picture_contour(contours, "p" + std::to_string(i), bytes, {0, 0, 0, 0});
    EXPECT_EQ(contours.kept.size(), kMaxPictureContours + 1);
    (void)picture_contour(contours, "one more", bytes, {0, 0, 0, 0});
    EXPECT_EQ(contours.kept.size(), 1U);
    const int before = decodes;
    (void)picture_contour(contours, "a.png", bytes, {0, 0, 0, 0});
    EXPECT_EQ(decodes, before + 1);
}

}
}
