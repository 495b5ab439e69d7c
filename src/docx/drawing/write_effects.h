#pragma once

// The Word 2010 text effects of a run (glow, shadow, reflection, outline and fill) as w14 elements
// at the end of its w:rPr.

#include "doc/props/props.h"

#include <string>

namespace calvera::docx {

// The record with its numbers brought into the ranges the elements carry; a glow without size goes.
[[nodiscard]] doc::TextEffects normalize_text_effects(const doc::TextEffects& effects);
// Appends the elements of the normalised record, each only when its part is present.
void write_text_effects(std::string& out, const doc::TextEffects& effects);
// One w14:srgbClr, with a w14:alpha child when the colour is partly transparent.
void write_w14_color(std::string& out, doc::Rgb color, float transparency);

}
