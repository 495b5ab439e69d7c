/*
 * Finds a convex outline around the opaque part of a cropped picture, in fractions of the crop,
 * and caches it. On a cache miss picture_contour has the alpha decoded and hands the mask to
 * alpha_outline, which samples it on a coarse grid, collects the outer corners of each row, takes
 * their hull and thins it. A failed decode or a picture without a useful outline is cached as
 * null, so it is not decoded again for the same key.
 */
#include "layout/floats/picture_contour.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace calvera::layout {

namespace {

constexpr std::uint32_t kGridCells = 48;
constexpr std::uint32_t kSamplesPerCell = 8;
constexpr std::uint8_t kOpaque = 128;

// The defaulted ordering compares x first, then y, which is the order convex_hull needs; swapping
// the fields would change it.
struct GridPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
    friend auto operator<=>(const GridPoint&, const GridPoint&) = default;
};

// Twice the signed area of the triangle o, a, b: zero when the three are in line, with the sign
// giving the direction of the turn. Integers keep that zero test exact.
std::int64_t cross(const GridPoint& o, const GridPoint& a, const GridPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; the hull without collinear points, counter-clockwise.
std::vector<GridPoint> convex_hull(std::vector<GridPoint> points)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<GridPoint> hull(points.size() * 2);
    std::size_t k = 0;
    for (const auto& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Walks back for the other half of the hull, starting at the last point but one since the last
    // is already in. The bound `lower` keeps this half from removing points of the first.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The walk back ends on the starting point, which would otherwise appear twice.
    hull.resize(k - 1);
    return hull;
}

float clamp_fraction(float v) { return std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F); }

std::uint32_t scaled(float fraction, std::uint32_t side)
{
    // Rounds down, so 0.25 of a side of 10 gives 2. The clamp comes before the cast to keep the
    // value in range.
    const double v = std::floor(static_cast<double>(fraction) * side);
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(side)));
}

}

std::optional<std::vector<ContourPoint>> alpha_outline(const AlphaMask& mask, const std::array<float, 4>& crop)
{
    const std::uint32_t w = mask.width;
    const std::uint32_t h = mask.height;
    if (w == 0 || h == 0 || mask.alpha.size() < static_cast<std::uint64_t>(w) * h)
        return std::nullopt;
    const std::uint32_t x0 = scaled(clamp_fraction(crop[0]), w);
    // The crop holds the shares cut from left, top, right and bottom. Cuts that cross are held at
    // x0, or the unsigned width would wrap: 0.75 from the left and 0.5 from the right of 100
    // pixels give 75 to 75, an empty crop.
    const std::uint32_t x1 = std::max(scaled(1.0F - clamp_fraction(crop[2]), w), x0);
    const std::uint32_t y0 = scaled(clamp_fraction(crop[1]), h);
    const std::uint32_t y1 = std::max(scaled(1.0F - clamp_fraction(crop[3]), h), y0);
    const std::uint32_t cw = x1 - x0;
    const std::uint32_t ch = y1 - y0;
    if (cw == 0 || ch == 0)
        return std::nullopt;
    // Rounding up keeps the longer side within kGridCells cells. A 1000 x 500 crop gets cells of
    // 21 pixels, 48 columns, 24 rows, and a sample every 2 pixels.
    const std::uint32_t cell = std::max<std::uint32_t>((std::max(cw, ch) + kGridCells - 1) / kGridCells, 1);
    const std::uint32_t cols = (cw + cell - 1) / cell;
    const std::uint32_t rows = (ch + cell - 1) / cell;
    const std::uint32_t step = std::max<std::uint32_t>(cell / kSamplesPerCell, 1);

    // One opaque sample is enough to fill a cell. The limits stop at the crop's edge, as the last
    // column and row may reach past it.
    auto opaque = [&](std::uint32_t col, std::uint32_t row) {
        const std::uint32_t px_end = std::min(x0 + (col + 1) * cell, x1);
        const std::uint32_t py_end = std::min(y0 + (row + 1) * cell, y1);
        for (std::uint32_t py = y0 + row * cell; py < py_end; py += step) {
            const std::uint8_t* line = mask.alpha.data() + static_cast<std::size_t>(py) * w;
            for (std::uint32_t px = x0 + col * cell; px < px_end; px += step) {
                if (line[px] >= kOpaque)
                    return true;
            }
        }
        return false;
    };

    std::vector<GridPoint> corners;
    bool every_row_full = true;
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Only the outermost opaque cells of a row matter, because a convex hull covers any gap
        // between them.
        std::optional<std::uint32_t> first;
        std::uint32_t last = 0;
        for (std::uint32_t col = 0; col < cols; ++col) {
            if (opaque(col, row)) {
                if (!first)
                    first = col;
                last = col;
            }
        }
        if (!first) {
            every_row_full = false;
            continue;
        }
        if (*first != 0 || last + 1 != cols)
            every_row_full = false;
        corners.push_back({*first, row});
        corners.push_back({*first, row + 1});
        corners.push_back({last + 1, row});
        corners.push_back({last + 1, row + 1});
    }
    // A picture opaque from edge to edge in every row would only give back its own box, so it gets
    // no outline, like one with nothing opaque.
    if (corners.empty() || every_row_full)
        return std::nullopt;

    std::vector<GridPoint> hull = convex_hull(std::move(corners));
    // Each round drops the corner whose triangle with its neighbours is smallest, the one that
    // changes the outline least.
    while (hull.size() > kMaxPictureContourPoints) {
        std::size_t smallest = 0;
        std::int64_t least = -1;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const auto& prev = hull[(i + hull.size() - 1) % hull.size()];
            const auto& next = hull[(i + 1) % hull.size()];
            const std::int64_t area = std::llabs(cross(prev, hull[i], next));
            if (least < 0 || area < least) {
                least = area;
                smallest = i;
            }
        }
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
    if (hull.size() < 3)
        return std::nullopt;
    // The grid may reach past the crop's edge; the outline is scaled back onto the crop.
    const double sx = static_cast<double>(cols) * cell / cw;
    const double sy = static_cast<double>(rows) * cell / ch;
    std::vector<ContourPoint> out;
    out.reserve(hull.size());
    for (const auto& p : hull) {
        // In the 1000 pixel example the grid spans 1008, so column 24 maps to 0.504, and column 48
        // to 1.008, cut to 1 below.
        const double x = static_cast<double>(p.x) / cols * sx;
        const double y = static_cast<double>(p.y) / rows * sy;
        out.push_back({static_cast<float>(std::min(x, 1.0)), static_cast<float>(std::min(y, 1.0))});
    }
    return out;
}

SharedContour picture_contour(PictureContours& contours, const std::string& name, const base::Bytes& bytes,
                              const std::array<float, 4>& crop)
{
    if (!contours.alpha || !bytes)
        return nullptr;
    // The crop is compared by its bits, so even a NaN matches itself and the key can be found
    // again.
    PictureContours::Key key{name, bytes.get(), bytes->size(),
                             {std::bit_cast<std::uint32_t>(crop[0]), std::bit_cast<std::uint32_t>(crop[1]),
                              std::bit_cast<std::uint32_t>(crop[2]), std::bit_cast<std::uint32_t>(crop[3])}};
    if (const auto found = contours.kept.find(key); found != contours.kept.end())
        return found->second.second;
    // The whole cache is dropped at once; outlines already handed out survive through their shared
    // pointers.
    if (contours.kept.size() > kMaxPictureContours)
        contours.kept.clear();
    SharedContour outline;
    if (auto mask = contours.alpha(std::span<const std::uint8_t>(*bytes))) {
        if (auto points = alpha_outline(*mask, crop))
            outline = std::make_shared<const std::vector<ContourPoint>>(std::move(*points));
    }
    // The key has only the raw address of the data, so the bytes handle is stored with the
    // outline. Without it, an old entry could match other data later placed at that address.
    contours.kept.emplace(std::move(key), std::pair(bytes, outline));
    return outline;
}

}
