#pragma once

// Paints the icon set's drawings: an outline rasterised into a square bitmap of whole physical
// pixels in the requested colour, kept as a texture in a bounded cache so the same icon at the
// same size and colour is rasterised once, and painted centred in its rectangle.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

inline constexpr std::uint16_t kMaxIconPixels = 512;
inline constexpr std::size_t kMaxIconTextures = 512;
inline constexpr std::uint64_t kMaxIconTextureBytes = 8ull << 20;

// `pixels` × `pixels` premultiplied RGBA (red first), rows from the top, tinted with `tint` (the
// toolkit's packed premultiplied RGBA). None for an unknown name, a name without a drawing for
// the direction, a drawing the outline reader refused, or a size of 0 or above 512.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> rasterise_icon(std::string_view name, std::uint16_t pixels,
                                                                     std::uint32_t tint, bool rtl);

// How the cache makes and frees textures: the frame host gives the GL calls, tests their own.
struct IconTextureBackend {
    // name, side in pixels, premultiplied RGBA bytes → the toolkit's texture id (0: failed).
    std::function<std::uint64_t(const std::string&, int, const std::vector<std::uint8_t>&)> upload;
    std::function<void(std::uint64_t)> release;
};

class IconTextureCache {
public:
    explicit IconTextureCache(IconTextureBackend backend);
    ~IconTextureCache();
    IconTextureCache(const IconTextureCache&) = delete;
    IconTextureCache& operator=(const IconTextureCache&) = delete;

    // The texture of the icon at that size, scale and colour, made on a miss; none when the icon
    // cannot be drawn (see rasterise_icon) or the upload failed.
    [[nodiscard]] std::optional<std::uint64_t> texture(std::size_t entry, std::size_t asset, float side,
                                                       float pixels_per_point, std::uint16_t pixels,
                                                       std::uint32_t tint, std::string_view name, bool rtl);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] std::uint64_t total_bytes() const;
    [[nodiscard]] std::uint64_t misses() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The frame's cache, set by the frame host once its GL context is up and cleared before it goes.
void set_icon_texture_cache(IconTextureCache* cache);
[[nodiscard]] IconTextureCache* icon_texture_cache();

// The side in physical pixels the icon gets in the rectangle at the scale: the shorter side (a NaN
// one ignored) times the scale, halves away from zero; none outside 1..512 or when not finite.
[[nodiscard]] std::optional<std::uint16_t> icon_pixel_size(const Rect& rect, float pixels_per_point);

// Paints the named icon of the set through the cache; false, painting nothing, when there is no
// cache or the icon cannot be drawn, so the caller draws it its own way.
bool paint_icon_texture(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t tint, bool rtl);

// Whether the paragraph at the caret runs right to left, stored by the frame for the icons that
// follow it; none before the first store.
void set_caret_paragraph_rtl(bool rtl);
[[nodiscard]] std::optional<bool> caret_paragraph_rtl();

}
