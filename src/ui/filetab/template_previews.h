#pragma once

// The first-page pictures of the template gallery's cards and details: the preview image a
// template variant names, read from the template's folder under fixed limits, shrunk to a
// thumbnail and kept as a texture. A picture that cannot be read is remembered as such, so a
// broken file is not read again every frame; "Preview unavailable" stands in for it.

#include "templates/catalog.h"
#include "ui/filetab/file_tab_widgets.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

// Thumbnails are at most this many pixels wide and high.
inline constexpr std::uint32_t kThumbnailWidth = 224;
inline constexpr std::uint32_t kThumbnailHeight = 300;
// The cache is emptied before it would hold more than this many pictures.
inline constexpr std::size_t kPreviewCacheEntries = 64;
// Preview files larger than this are not read.
inline constexpr std::uint64_t kPreviewFileCapBytes = 8u << 20;

struct Thumbnail {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

// The variant whose picture stands for the template: the language filter's, else the interface
// language's, else the first; none for a template without variants.
[[nodiscard]] const templates::Variant* preview_variant(const templates::Template& t,
                                                        std::optional<templates::Language> filter, bool arabic_interface);
// The picture at `path` shrunk (never enlarged) to fit kThumbnailWidth × kThumbnailHeight with its
// proportions; none for a file that is missing, too large or does not decode.
[[nodiscard]] std::optional<Thumbnail> load_template_thumbnail(const std::string& path);

struct PreviewTexture {
    std::uint32_t texture = 0;  // 0: the picture could not be loaded
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct TemplatePreviewCache {
    std::map<std::string, PreviewTexture, std::less<>> entries;  // by folder and preview file
};

// Releases every texture of the cache and empties it.
void clear_template_previews(TemplatePreviewCache& cache);

// Draws the template's picture fitted into `box`, centred; the rectangle it took, or none when
// "Preview unavailable" stands in its place.
std::optional<Rect> template_preview(PageArea& area, TemplatePreviewCache& cache, const templates::TemplateEntry& entry,
                                     std::optional<templates::Language> filter, Rect box);

}
