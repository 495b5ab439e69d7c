/*
 * Turns a template's preview image into a small OpenGL texture and draws it centred in a box.
 * template_preview picks a variant and looks its file up in the cache; on a miss the file is read,
 * decoded, shrunk and uploaded, and the entry is stored whatever the result. Textures are created
 * and deleted from here, so a GL context must be current, and drawing needs an ImGui window in
 * progress.
 */
#include "ui/filetab/template_previews.h"

#include "render/picture.h"
#include "templates/storage.h"
#include "ui/i18n/i18n.h"
#include "ui/filetab/recent_work_model.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui::filetab {

namespace {

// Each thumbnail pixel averages the source pixels its area covers.
Thumbnail shrink(const render::DecodedPicture& picture)
{
    // The 1.0 keeps small pictures at their own size. A 1000 × 1000 picture gives min(1, 0.224,
    // 0.3) = 0.224, so the width decides and the result is 224 × 224.
    const double scale = std::min({1.0, static_cast<double>(kThumbnailWidth) / picture.width,
                                   static_cast<double>(kThumbnailHeight) / picture.height});
    Thumbnail out;
    // A very long picture could round to nothing: 4000 × 5 scales by 0.056, which takes the height
    // to 0.28 and so to 0. Each side is therefore held at 1 or more.
    out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(picture.width * scale)));
    out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(picture.height * scale)));
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Source rows y0 up to, but not including, y1 feed this output row; the product is taken
        // in 64 bits so it cannot overflow. With 1000 rows shrunk to 224, row 0 averages rows 0 to
        // 3 and row 1 averages rows 4 to 7.
        const std::uint32_t y0 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * picture.height / out.height);
        const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(y + 1) * picture.height / out.height));
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * picture.width / out.width);
            const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(x + 1) * picture.width / out.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sy = y0; sy < y1; ++sy)
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4 + c];
            // Both spans hold at least one pixel, so n is never 0. Adding n / 2 rounds to the
            // nearest value: a sum of 10 over 4 pixels gives 3, not 2.
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

PreviewTexture upload(const Thumbnail& picture)
{
    return {upload_rgba_texture(picture.width, picture.height, picture.rgba.data()), picture.width, picture.height};
}

}

// The pointer returned aims into t.variants, so it holds only while the template and its variant
// list stay as they are.
const templates::Variant* preview_variant(const templates::Template& t, std::optional<templates::Language> filter,
                                          bool arabic_interface)
{
    auto of = [&](templates::Language language) -> const templates::Variant* {
        const auto v = std::find_if(t.variants.begin(), t.variants.end(),
                                    [&](const templates::Variant& v) { return v.language == language; });
        return v == t.variants.end() ? nullptr : &*v;
    };
    if (filter)
        if (const auto* v = of(*filter))
            return v;
    if (const auto* v = of(arabic_interface ? templates::Language::Ar : templates::Language::En))
        return v;
    return t.variants.empty() ? nullptr : &t.variants.front();
}

std::optional<Thumbnail> load_template_thumbnail(const std::string& path)
{
    const auto bytes = templates::read_capped(path, kPreviewFileCapBytes);
    if (!bytes)
        return std::nullopt;
    // A thumbnail source has no business being larger than a page at print resolution.
    const render::DecodeLimits limits{4096, 4096ull * 4096 * 4};
    const auto picture = render::decode_picture(*bytes, limits);
    // shrink divides by both sides, so a picture with an empty side counts as unreadable.
    if (!picture || picture->width == 0 || picture->height == 0)
        return std::nullopt;
    return shrink(*picture);
}

void clear_template_previews(TemplatePreviewCache& cache)
{
    for (auto& [key, entry] : cache.entries) {
        // An entry whose picture failed to load holds texture 0 and has nothing to delete.
        if (entry.texture) {
            const GLuint texture = entry.texture;
            glDeleteTextures(1, &texture);
        }
    }
    cache.entries.clear();
}

std::optional<Rect> template_preview(PageArea& area, TemplatePreviewCache& cache, const templates::TemplateEntry& entry,
                                     std::optional<templates::Language> filter, Rect box)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    auto unavailable = [&]() -> std::optional<Rect> {
        const std::string_view text = tr_for_direction("Preview unavailable");
        const TextSize size = shaped_text_size(pt(10), text, area.rtl);
        shaped_text(pt(10), Point2{box.min.x + (box.width() - size.width) / 2, box.min.y + (box.height() - size.height) / 2},
                    area.palette.text_muted, text, area.rtl);
        return std::nullopt;
    };
    const templates::Variant* variant = preview_variant(entry.record, filter, area.state.interface_language == "ar");
    // Without a variant nothing is drawn at all, not even the text; the caller gets none in both
    // cases.
    if (!variant)
        return std::nullopt;
    if (!variant->preview)
        return unavailable();
    // The root is part of the key because two template folders may each hold a preview of the same
    // name.
    const std::string key = entry.root + ":" + *variant->preview;
    auto found = cache.entries.find(key);
    if (found == cache.entries.end()) {
        if (cache.entries.size() >= kPreviewCacheEntries)
            clear_template_previews(cache);
        PreviewTexture loaded;
        if (const auto path = templates::resolve_asset(entry.root, *variant->preview))
            if (const auto picture = load_template_thumbnail(*path))
                loaded = upload(*picture);
        found = cache.entries.emplace(key, loaded).first;
    }
    const PreviewTexture& texture = found->second;
    if (!texture.texture)
        return unavailable();
    const FittedImage fit = fit_preview(box.min.x, box.min.y, box.width(), box.height(), static_cast<float>(texture.width),
                                        static_cast<float>(texture.height));
    // Corner and size are rounded so that the edges fall on whole pixels. The rectangle returned
    // is this rounded one, matching what was drawn.
    const ImVec2 a(std::round(fit.left), std::round(fit.top));
    const ImVec2 b(a.x + std::round(fit.width), a.y + std::round(fit.height));
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture.texture)), a, b);
    dl->AddRect(a, b, area.palette.border);
    return Rect{{a.x, a.y}, {b.x, b.y}};
}

}
