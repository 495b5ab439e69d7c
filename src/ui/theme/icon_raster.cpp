/*
 * Turns a named vector icon into a tinted bitmap, uploads it as a texture and draws it centred in
 * a rectangle. paint_icon_texture looks up the name, picks the drawing for the direction, works
 * out the size in physical pixels and asks the shared cache for the texture. On a hit the cache
 * only refreshes the entry's age; on a miss it calls rasterise_icon, uploads the bitmap and evicts
 * older entries before storing the new one. The shared cache must be set before painting, since
 * without it paint_icon_texture returns false.
 */
#include "ui/theme/icon_raster.h"

#include "ui/theme/icon_outline.h"
#include "ui/theme/icon_table.h"

#include <cairo.h>
#include <imgui.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace calvera::ui {

namespace {

// Borrowed, not owned: destroying the cache does not reset this pointer, so its owner has to set
// it to null first.
IconTextureCache* g_cache = nullptr;
std::optional<bool> g_caret_paragraph_rtl;

// Floats are kept as bit patterns, so equality is exact and agrees with the hash. Sides that round
// to the same pixel count, such as 20.0 and 20.2 at scale 1, therefore get separate entries.
// Direction needs no field because asset is already the drawing chosen for it.
struct Key {
    std::size_t icon = 0;
    std::size_t asset = 0;
    std::uint32_t side_bits = 0;
    std::uint32_t scale_bits = 0;
    std::uint16_t pixels = 0;
    std::uint32_t tint = 0;

    friend bool operator==(const Key&, const Key&) = default;
};

// Takes in the same fields that equality compares: one left out would only cost collisions, but
// one hashed and not compared would break lookups.
struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::uint64_t v : {static_cast<std::uint64_t>(k.icon), static_cast<std::uint64_t>(k.asset),
                                      static_cast<std::uint64_t>(k.side_bits), static_cast<std::uint64_t>(k.scale_bits),
                                      static_cast<std::uint64_t>(k.pixels), static_cast<std::uint64_t>(k.tint)}) {
            h ^= v;
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct Entry {
    std::uint64_t texture = 0;
    std::uint64_t last_used = 0;
    std::uint64_t bytes = 0;
};

// c × a / 255 rounded to nearest, for every 8-bit c and a.
constexpr std::uint8_t scale_byte(std::uint32_t c, std::uint32_t a)
{
    // Adding 127 rounds to nearest; multiplying by 32897 and shifting by 23 divides by 255. The
    // largest sum, 255 × 255 + 127 = 65152, gives a product that still fits 32 bits. For c = 200
    // and a = 128 the sum is 25727 and the result 100.
    return static_cast<std::uint8_t>(((c * a + 127) * 32897) >> 23);
}

// Points stay in grid units, so the scale must be set on cr first: cairo transforms points as they
// are added.
void add_outline(cairo_t* cr, const IconPath& path)
{
    for (const IconPathElement& e : path.elements) {
        switch (e.kind) {
        case IconPathElement::Kind::Move:
            cairo_move_to(cr, e.p[0][0], e.p[0][1]);
            break;
        case IconPathElement::Kind::Line:
            cairo_line_to(cr, e.p[0][0], e.p[0][1]);
            break;
        case IconPathElement::Kind::Quad: {
            // Cairo draws cubics only: a quadratic is the cubic with controls two thirds of the way.
            double x0 = 0, y0 = 0;
            // Cairo answers in user space, so the start is in grid units too. From (0, 0) with
            // control (3, 6) and end (6, 0), the cubic's controls become (2, 4) and (4, 4).
            if (cairo_has_current_point(cr))
                cairo_get_current_point(cr, &x0, &y0);
            const double qx = e.p[0][0], qy = e.p[0][1], x = e.p[1][0], y = e.p[1][1];
            cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x),
                           y + 2.0 / 3 * (qy - y), x, y);
            break;
        }
        case IconPathElement::Kind::Cubic:
            cairo_curve_to(cr, e.p[0][0], e.p[0][1], e.p[1][0], e.p[1][1], e.p[2][0], e.p[2][1]);
            break;
        case IconPathElement::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

}

std::optional<std::vector<std::uint8_t>> rasterise_icon(std::string_view name, std::uint16_t pixels,
                                                        std::uint32_t tint, bool rtl)
{
    if (pixels == 0 || pixels > kMaxIconPixels)
        return std::nullopt;
    const auto found = icon_by_name(name);
    if (!found)
        return std::nullopt;
    const auto drawing = icon_drawing(*found->second, rtl);
    const std::span<const std::optional<IconPath>> paths = icon_paths();
    // icon_drawing does not bound the position, so it is tested before it indexes the paths.
    if (!drawing || *drawing >= paths.size() || !paths[*drawing])
        return std::nullopt;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, pixels / 20.0, pixels / 20.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    // Opaque white makes each pixel's alpha the share of it the outline covers; the tint is
    // applied later from that alpha alone.
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    add_outline(cr, *paths[*drawing]);
    cairo_fill(cr);
    // A cairo context keeps its first error, so one test covers the path and fill calls above.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    std::optional<std::vector<std::uint8_t>> out;
    if (drawn) {
        out.emplace(static_cast<std::size_t>(pixels) * pixels * 4);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Cairo may pad its rows, so reading steps by the stride while the output is packed at
        // pixels × 4 bytes a row.
        const int stride = cairo_image_surface_get_stride(surface);
        const std::uint8_t tr = tint & 0xFF, tg = (tint >> 8) & 0xFF, tb = (tint >> 16) & 0xFF, ta = tint >> 24;
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                std::uint32_t argb = 0;
                std::memcpy(&argb, data + y * stride + x * 4, 4);  // native-endian ARGB
                const std::uint32_t a = argb >> 24;
                std::uint8_t* px = out->data() + (static_cast<std::size_t>(y) * pixels + x) * 4;
                // The tint is premultiplied already, so scaling all four channels by the same
                // coverage keeps the result premultiplied.
                px[0] = scale_byte(tr, a);
                px[1] = scale_byte(tg, a);
                px[2] = scale_byte(tb, a);
                px[3] = scale_byte(ta, a);
            }
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

struct IconTextureCache::Impl {
    IconTextureBackend backend;
    std::unordered_map<Key, Entry, KeyHash> entries;
    std::uint64_t use_counter = 0;
    std::uint64_t total_bytes = 0;
    std::uint64_t misses = 0;

    // Least recently drawn first, until the new bitmap fits both limits.
    void make_room(std::uint64_t bytes)
    {
        // An empty cache can take any bitmap, as the largest is 512 × 512 × 4 bytes, 1 MiB against
        // a limit of 8. The count is tested with >= because the caller adds one entry afterwards.
        while (!entries.empty() &&
               (entries.size() >= kMaxIconTextures || total_bytes + bytes > kMaxIconTextureBytes)) {
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->second.last_used < oldest->second.last_used)
                    oldest = it;
            }
            total_bytes -= oldest->second.bytes;
            if (backend.release)
                backend.release(oldest->second.texture);
            entries.erase(oldest);
        }
    }
};

IconTextureCache::IconTextureCache(IconTextureBackend backend)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->backend = std::move(backend);
}

IconTextureCache::~IconTextureCache()
{
    if (m_impl->backend.release) {
        for (const auto& [key, entry] : m_impl->entries)
            m_impl->backend.release(entry.texture);
    }
}

std::optional<std::uint64_t> IconTextureCache::texture(std::size_t entry, std::size_t asset, float side,
                                                       float pixels_per_point, std::uint16_t pixels,
                                                       std::uint32_t tint, std::string_view name, bool rtl)
{
    Impl& m = *m_impl;
    // Stops at the maximum instead of wrapping to zero, which would make fresh entries look the
    // oldest.
    if (m.use_counter < std::numeric_limits<std::uint64_t>::max())
        ++m.use_counter;
    const Key key{entry, asset, std::bit_cast<std::uint32_t>(side), std::bit_cast<std::uint32_t>(pixels_per_point),
                  pixels, tint};
    if (auto hit = m.entries.find(key); hit != m.entries.end()) {
        hit->second.last_used = m.use_counter;
        return hit->second.texture;
    }
    auto bitmap = rasterise_icon(name, pixels, tint, rtl);
    // Failures are not stored, so an icon that cannot be drawn is tried again on each call,
    // without counting as a miss.
    if (!bitmap || !m.backend.upload)
        return std::nullopt;
    ++m.misses;
    const std::string texture_name =
        "norvel-icons/" + std::string(name) + "/" + std::to_string(asset) + "/" + std::to_string(pixels);
    const std::uint64_t texture = m.backend.upload(texture_name, pixels, *bitmap);
    if (texture == 0)
        return std::nullopt;
    const std::uint64_t bytes = bitmap->size();
    // Runs after the upload, so a failed upload evicts nothing.
    m.make_room(bytes);
    m.total_bytes += bytes;
    m.entries.emplace(key, Entry{texture, m.use_counter, bytes});
    return texture;
}

std::size_t IconTextureCache::size() const { return m_impl->entries.size(); }
std::uint64_t IconTextureCache::total_bytes() const { return m_impl->total_bytes; }
std::uint64_t IconTextureCache::misses() const { return m_impl->misses; }

void set_icon_texture_cache(IconTextureCache* cache) { g_cache = cache; }
IconTextureCache* icon_texture_cache() { return g_cache; }

std::optional<std::uint16_t> icon_pixel_size(const Rect& rect, float pixels_per_point)
{
    const float w = rect.width(), h = rect.height();
    // If both sides are NaN the result is NaN too, and the finite test rejects it.
    const float side = std::isnan(h) ? w : std::isnan(w) ? h : std::min(w, h);
    if (!std::isfinite(side) || !std::isfinite(pixels_per_point))
        return std::nullopt;
    const float pixels = std::round(side * pixels_per_point);
    // Tested before the cast, because converting a float outside the integer's range is undefined.
    if (!(pixels >= 1) || pixels > kMaxIconPixels)
        return std::nullopt;
    return static_cast<std::uint16_t>(pixels);
}

bool paint_icon_texture(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t tint, bool rtl)
{
    if (!g_cache || !list)
        return false;
    const auto found = icon_by_name(name);
    if (!found)
        return false;
    const auto drawing = icon_drawing(*found->second, rtl);
    if (!drawing)
        return false;
    const float scale = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const float pixels_per_point = scale > 0 ? scale : 1.0f;
    const auto pixels = icon_pixel_size(rect, pixels_per_point);
    if (!pixels)
        return false;
    const float w = rect.width(), h = rect.height();
    const float side = std::isnan(h) ? w : std::isnan(w) ? h : std::min(w, h);
    const auto texture = g_cache->texture(found->first, *drawing, side, pixels_per_point, *pixels, tint, name, rtl);
    if (!texture)
        return false;
    // Shown at the rounded size so that one texel covers one physical pixel: 13 points at scale
    // 1.5 round from 19.5 to 20 pixels, shown 13.33 points wide.
    const float shown = static_cast<float>(*pixels) / pixels_per_point;
    // A NaN height has no middle, so the icon is placed downwards from the top edge.
    const float cx = (rect.min.x + rect.max.x) / 2, cy = std::isnan(h) ? rect.min.y + shown / 2 : (rect.min.y + rect.max.y) / 2;
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*texture)),
                   ImVec2(cx - shown / 2, cy - shown / 2), ImVec2(cx + shown / 2, cy + shown / 2));
    return true;
}

void set_caret_paragraph_rtl(bool rtl) { g_caret_paragraph_rtl = rtl; }
std::optional<bool> caret_paragraph_rtl() { return g_caret_paragraph_rtl; }

}
