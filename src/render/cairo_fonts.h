#pragma once

// Faces as the 2D library's font faces, for the rasteriser and the PDF writer. Internal to the
// drawing output: only render and pdf sources include it.

#include "base/bytes.h"
#include "fonts/font_face.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace calvera::render {

struct CairoFont {
    cairo_font_face_t* face = nullptr;  // owned by the process-wide table, never released
    base::Bytes bytes;                  // the font file the face reads (a pinned instance for variable faces)
    std::uint32_t index = 0;
};

// Null when the font file does not load. Made once per face id; thread-safe.
[[nodiscard]] const CairoFont* cairo_font_for(const fonts::FontFace& face);

// The 2D library keeps one glyph cache for the whole process, shared by the scaled fonts of every
// surface. The version we build on makes room in it by taking the lock of the font whose glyphs
// it drops while it holds the cache, and a thread drawing with that font holds the font's lock
// while it waits for the cache: two files drawn at once then wait on each other for good, all the
// sooner the more distinct glyphs they draw. Separate faces do not help, the cache is one. So a
// writer holds this lock across everything that looks up, adds or drops glyphs (drawing a page
// and sending it out, finishing and destroying its file); never while it waits for anything else.
[[nodiscard]] std::unique_lock<std::mutex> lock_glyph_cache();

// A static instance of a variable face with every axis pinned at the face's settings (the other
// axes at their defaults), glyph ids kept; none for a face without variations or when
// instancing fails.
[[nodiscard]] std::optional<base::Bytes> pinned_instance(const fonts::FontFace& face);

// Why the face may not be embedded in a document ("its licence forbids embedding"), from the
// font's embedding permissions; none when it may.
[[nodiscard]] std::optional<std::string> embedding_refusal(const fonts::FontFace& face);

}
