#pragma once

// A laid-out page into pixels: page colour, page picture, watermark and every draw item.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/paint/draw_item.h"
#include "render/pixmap.h"
#include "render/render_options.h"

#include <cstdint>
#include <span>

namespace calvera::render {

// Maps page points (y down) to pixmap pixels: (a·x + c·y + e, b·x + d·y + f).
using PageTransform = layout::paint::PathMatrix;

// Never fails: what cannot be drawn is left out. The size is clamped to 1..16000 on each side.
[[nodiscard]] Pixmap render_page(const doc::Document& doc, const layout::LayoutPage& page, std::uint32_t width,
                                 std::uint32_t height, const PageTransform& transform, const RenderOptions& options);

// As render_page, from the page's draw list made beforehand (page_overlay_items with options.draw):
// a page drawn in pieces converts its items once.
[[nodiscard]] Pixmap render_page_items(const doc::Document& doc, const layout::LayoutPage& page,
                                       std::span<const layout::paint::DrawItem> items, std::uint32_t width,
                                       std::uint32_t height, const PageTransform& transform,
                                       const RenderOptions& options);

// The items alone over a transparent pixmap, with the same drawing as pages.
[[nodiscard]] Pixmap render_items_to_pixmap(const doc::Document& doc, std::span<const layout::paint::DrawItem> items,
                                            std::uint32_t width, std::uint32_t height, const PageTransform& transform,
                                            const RenderOptions& options);

}
