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

// Drawers side by side each draw with faces of their own: the library locks a scaled font while it
// looks up its glyphs, and writers sharing one would take turns at every run of text. A slot is a
// set of faces; a drawer leases one for as long as it draws. Past kFontSlots drawers at once,
// leases share the slots.
inline constexpr std::uint32_t kFontSlots = 8;

class FontSlot {
public:
    FontSlot();
    FontSlot(const FontSlot&) = delete;
    FontSlot& operator=(const FontSlot&) = delete;
    ~FontSlot();
    [[nodiscard]] std::uint32_t index() const { return m_index; }

private:
    std::uint32_t m_index = 0;
    bool m_leased = false;
};

// Null when the font file does not load. Made once per face id and slot; thread-safe.
[[nodiscard]] const CairoFont* cairo_font_for(const fonts::FontFace& face, std::uint32_t slot = 0);

// A static instance of a variable face with every axis pinned at the face's settings (the other
// axes at their defaults), glyph ids kept; none for a face without variations or when
// instancing fails.
[[nodiscard]] std::optional<base::Bytes> pinned_instance(const fonts::FontFace& face);

// Why the face may not be embedded in a document ("its licence forbids embedding"), from the
// font's embedding permissions; none when it may.
[[nodiscard]] std::optional<std::string> embedding_refusal(const fonts::FontFace& face);

}
