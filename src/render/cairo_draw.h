#pragma once

// Drawing the page's draw items into a 2D library context: shared by the rasteriser and the PDF
// writer's fallback paths. Internal to the drawing output.

#include "doc/document.h"
#include "layout/paint/draw_item.h"
#include "render/render_options.h"

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace calvera::render {

using layout::paint::DrawPath;
using layout::paint::PathMatrix;

struct VisibleRect {
    double x0 = -1e300;
    double y0 = -1e300;
    double x1 = 1e300;
    double y1 = 1e300;
};

// The library keeps premultiplied B, G, R, A in native 32-bit words; a pixmap holds R, G, B, A
// bytes. Rewrites `count` rows of `width` pixels, `stride` bytes apart, in place.
void cairo_to_rgba(unsigned char* rows, std::uint32_t width, std::uint32_t count, int stride);

// Replaces the context's path with this one, mapped through `m`.
void set_cairo_path(cairo_t* cr, const DrawPath& path, const PathMatrix& m);
void set_cairo_matrix(cairo_t* cr, const PathMatrix& m);

// What a back end other than the rasteriser draws its own way.
struct PaintHooks {
    // Draws glyph runs in place of the painter (the PDF writer keeps their text).
    std::function<void(cairo_t*, const layout::paint::Glyphs&, const PathMatrix&)> glyphs;
    bool draw_marks = true;  // formatting marks and labels, which belong to the screen only
    // Picture surfaces kept for the whole document by the identity of the picture's bytes, so that
    // a picture shown on many pages is decoded and written once; a null surface remembers bytes
    // that do not decode. Owned by the caller, who destroys the surfaces.
    std::unordered_map<const void*, cairo_surface_t*>* picture_surfaces = nullptr;
    // Told the media name of each picture drawn as the placeholder because its bytes do not decode.
    std::function<void(std::string_view media)> picture_failed;
};

// Every kind the rasteriser draws, under the page transform, culled against the visible
// rectangle. The context's state is saved and restored around each item.
void paint_display_items(cairo_t* cr, const doc::Document& doc, std::span<const layout::paint::DrawItem> items,
                         const PathMatrix& page, const VisibleRect& visible, const RenderOptions& options,
                         const PaintHooks* hooks = nullptr);

// Fills the picture's bytes over the frame with the crop; false when the bytes do not decode or
// the 2D library cannot hold the picture.
bool paint_raster_picture(cairo_t* cr, const base::Bytes& bytes, std::string_view key, const layout::Rect& frame,
                          const std::array<float, 4>& crop, const PathMatrix& page,
                          std::unordered_map<const void*, cairo_surface_t*>* surfaces = nullptr);

}
