#pragma once

// Drawing the page's draw items into a 2D library context: shared by the rasteriser and the PDF
// writer's fallback paths. Internal to the drawing output.

#include "doc/document.h"
#include "layout/paint/draw_item.h"
#include "render/picture.h"
#include "render/render_options.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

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

// The pictures a PDF writer draws, by the identity of their bytes, for PDF targets only: the
// surface of a plain JPEG holds no pixels, as a PDF takes the JPEG's own bytes. Nor does that of a
// plain PNG (see PlainPng): the PDF surface has no way to take a PNG's compressed rows, so it is
// handed a marker in the guise of a JPEG's bytes, which it writes as they are, and the writer's
// file has each marker's stream written again as the PNG's rows (see marked_png). Each surface is
// marked with an id of its picture, by which the PDF surface writes a picture once for every surface made of it;
// so a surface need not live as long as the file. The writer lets go of the least recently drawn
// ones beyond a small budget after each page, and a picture drawn again is decoded again.
class PictureSurfaces {
public:
    PictureSurfaces() = default;
    PictureSurfaces(const PictureSurfaces&) = delete;
    PictureSurfaces& operator=(const PictureSurfaces&) = delete;
    ~PictureSurfaces();

    // Releases surfaces, least recently drawn first, until the pixels of those kept take at most
    // `budget` bytes. Call it between pages: a surface released while the page that shows it is
    // still being recorded is copied by the 2D library instead of freed.
    void trim(std::size_t budget);
    [[nodiscard]] std::size_t held_bytes() const { return m_held; }
    // Pictures decoded since this set was made, each decode of one drawn again counted; a plain
    // JPEG or PNG is never decoded.
    [[nodiscard]] std::uint64_t decodes() const { return m_decodes; }

    // The surface of the picture, decoded when none is kept; null when the bytes do not decode,
    // which is remembered. The caller owns the returned reference.
    [[nodiscard]] cairo_surface_t* surface(const base::Bytes& bytes);

    // The PNG a stream that the PDF surface wrote stands for, when the stream's data is exactly a
    // marker of this set; `bytes` are the PNG's, in which its image data chunks lie. Both live as
    // long as the set.
    struct MarkedPng {
        const PlainPng* png = nullptr;
        std::span<const std::uint8_t> bytes;
    };
    [[nodiscard]] std::optional<MarkedPng> marked_png(std::span<const std::uint8_t> stream) const;
    // What every marker of this set holds, and no other bytes by any likelihood: a file in which it
    // is left has a PNG whose rows were never written. Empty while no marker has been made.
    [[nodiscard]] std::span<const std::uint8_t> marker_token() const;

private:
    struct Entry {
        base::Bytes bytes;  // held, so that its address cannot be reused by other bytes
        cairo_surface_t* surface = nullptr;
        std::uint64_t id = 0;  // the picture's among this set's, from 1
        std::uint64_t last_use = 0;
        std::size_t size = 0;  // of the surface's pixels
        bool failed = false;
        bool png_checked = false;     // whether the bytes were looked at as a plain PNG, once
        std::optional<PlainPng> png;  // ...and what they are as one
    };
    [[nodiscard]] std::vector<std::uint8_t> marker(std::uint64_t id, const PlainPng& png) const;

    std::unordered_map<const void*, Entry> m_entries;
    std::unordered_map<std::uint64_t, const void*> m_marked;  // by id, the entries of plain PNGs
    // A fixed text and random bytes drawn when the first marker is made, so that no picture of a
    // document can pass for a marker.
    static constexpr std::size_t kTokenSize = 27;
    std::array<std::uint8_t, kTokenSize> m_token{};
    bool m_marking = false;
    std::vector<const void*> m_live;  // the entries that keep a surface
    std::uint64_t m_uses = 0;
    std::uint64_t m_decodes = 0;
    std::size_t m_held = 0;
};

// What a back end other than the rasteriser draws its own way.
struct PaintHooks {
    // Draws glyph runs in place of the painter (the PDF writer keeps their text). `next` is the run
    // drawn right after this one, with nothing between them and under the same transform, when the
    // item after it is such a run and no clip item holds them; null otherwise. (The PDF surface
    // keeps each drawing call's clip cut down to what the call covers, so calls under a clip are
    // not to be merged without changing the file's clipping.)
    std::function<void(cairo_t*, const layout::paint::Glyphs& run, const layout::paint::Glyphs* next,
                       const PathMatrix&)>
        glyphs;
    // The glyph hook sets the transform, source and font it draws with before every call and leaves
    // the rest of the state as it found it, so the painter draws the runs it hands the hook without
    // saving and restoring the state around each: the font set for one run is still set for the
    // next. A restored state drops the 2D library's scaled font, which the next call that shows
    // text looks up again under a lock that every thread of the process shares.
    bool glyphs_keep_state = false;
    bool draw_marks = true;  // formatting marks and labels, which belong to the screen only
    // The PDF writer's pictures, which are then decoded outside the process's decoded-picture
    // cache: a long file would otherwise fill that cache with pictures drawn once.
    PictureSurfaces* picture_surfaces = nullptr;
    // Told the media name of each picture drawn as the placeholder because its bytes do not decode.
    std::function<void(std::string_view media)> picture_failed;
};

// Every kind the rasteriser draws, under the page transform, culled against the visible
// rectangle. The context's state is saved and restored around each item (but for the glyph runs
// of a hook that keeps the state, see PaintHooks).
void paint_display_items(cairo_t* cr, const doc::Document& doc, std::span<const layout::paint::DrawItem> items,
                         const PathMatrix& page, const VisibleRect& visible, const RenderOptions& options,
                         const PaintHooks* hooks = nullptr);

// Fills the picture's bytes over the frame with the crop; false when the bytes do not decode or
// the 2D library cannot hold the picture.
bool paint_raster_picture(cairo_t* cr, const base::Bytes& bytes, std::string_view key, const layout::Rect& frame,
                          const std::array<float, 4>& crop, const PathMatrix& page,
                          PictureSurfaces* surfaces = nullptr);

}
