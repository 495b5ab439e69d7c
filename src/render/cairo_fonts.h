#pragma once

// Faces as the 2D library's font faces, for the rasteriser and the PDF writer. Internal to the
// drawing output: only render and pdf sources include it.

#include "base/bytes.h"
#include "fonts/font_face.h"

#include <cstdint>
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

// A static instance of a variable face with every axis pinned at the face's settings (the other
// axes at their defaults), glyph ids kept; none for a face without variations or when
// instancing fails.
[[nodiscard]] std::optional<base::Bytes> pinned_instance(const fonts::FontFace& face);

// Why the face may not be embedded in a document ("its licence forbids embedding"), from the
// font's embedding permissions; none when it may.
[[nodiscard]] std::optional<std::string> embedding_refusal(const fonts::FontFace& face);

}
