#pragma once

// Whether text may be shaped word by word, each word with the spaces after it, and give exactly
// the glyphs and positions that shaping it whole gives. That holds when no substitution or
// positioning the shaper applies under a plan can see the space glyph: then no ligature, kerning
// pair or context reaches over a space, and every word shapes alone as it shapes among the others.
// Words then recur within a paragraph and across a document, and a cache of their results serves
// most of the text.

#include "fonts/font_face.h"

#include <cstdint>

struct hb_feature_t;

namespace calvera::layout {

// `script` is the shaper's script tag for the text, `features` those of the shaper call. False
// whenever the face's tables leave any doubt: AAT tables, a space that is not a base glyph, a
// legacy kerning table with kerning on, a lookup that skips base glyphs or that matches a class
// the space falls into by being left out of it.
[[nodiscard]] bool shapes_apart_at_spaces(const fonts::FontFace& face, bool rtl, std::uint32_t script,
                                          const hb_feature_t* features, unsigned feature_count);

}
