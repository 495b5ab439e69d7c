#pragma once

#include "fonts/font_face.h"

struct hb_face_t;
struct hb_font_t;

// The shaping library's prepared form of a face, made once when the face is made, for the shaper.
// Both are owned by the face and live as long as it; never null for a face of the table.
namespace calvera::fonts {

// The face's layout tables (GSUB, GPOS, GDEF ...).
[[nodiscard]] hb_face_t* face_hb_face(const FontFace& face);
// A font over it at the face's variation coordinates, with its scale at units_per_em (positions
// come back in font units). Thread-safe for queries and shaping; do not change its settings.
[[nodiscard]] hb_font_t* face_hb_font(const FontFace& face);

}
