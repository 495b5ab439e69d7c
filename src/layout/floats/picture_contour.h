#pragma once

// The outline a picture with transparent parts wraps text along, from its alpha channel. Layout
// does not decode pictures: the program that owns the codecs hands the layout context a function
// that gives a picture's alpha, and the outlines it yields are kept per picture and crop.

#include "base/bytes.h"
#include "layout/para/contour.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::layout {

// One byte of alpha a pixel, rows top to bottom: width x height bytes.
struct AlphaMask {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> alpha;
};

// The largest side a picture is decoded at for its outline, and its decoded size.
inline constexpr std::uint32_t kContourMaxSide = 8192;
inline constexpr std::uint64_t kContourMaxBytes = 536'870'912;

// Gives the alpha of the picture in `bytes`, decoded within kContourMaxSide per side and
// kContourMaxBytes; none when it does not decode, is over the limits or has no alpha channel.
using PictureAlphaFn = std::function<std::optional<AlphaMask>(std::span<const std::uint8_t> bytes)>;

// At most this many outlines are kept; a miss that finds more empties the store first.
inline constexpr std::size_t kMaxPictureContours = 255;
// Picture outlines are cut down to this many points.
inline constexpr std::size_t kMaxPictureContourPoints = 64;

using SharedContour = std::shared_ptr<const std::vector<ContourPoint>>;

struct PictureContours {
    PictureAlphaFn alpha;  // none: pictures wrap along their rectangles
    // Keyed by name, the identity and length of the bytes, and the crop's bits; a picture without
    // an outline is kept too, as a null handle. Each entry holds its bytes, so that no other
    // picture can come to live at the same address while it is kept.
    using Key = std::tuple<std::string, const void*, std::size_t, std::array<std::uint32_t, 4>>;
    std::map<Key, std::pair<base::Bytes, SharedContour>> kept;
};

// The outline of the opaque part of a mask within a crop (fractions left, top, right, bottom), in
// fractions of the cropped picture: the convex hull of the opaque spans of a grid of at most 48
// cells on the longer side, cut to 64 points. None when nothing or everything is opaque, or the
// crop leaves nothing.
[[nodiscard]] std::optional<std::vector<ContourPoint>> alpha_outline(const AlphaMask& mask,
                                                                     const std::array<float, 4>& crop);

// The outline of the picture `name` with these bytes and crop, from the store or made now; null
// without a decoder, without bytes, or when the picture has none.
[[nodiscard]] SharedContour picture_contour(PictureContours& contours, const std::string& name,
                                            const base::Bytes& bytes, const std::array<float, 4>& crop);

}
