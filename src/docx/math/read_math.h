#pragma once

// Office Math ("m:oMath") into the model's math nodes, and the linear text an equation shows where
// plain text is wanted.

#include "doc/inline_object.h"
#include "doc/math.h"
#include "doc/math_linear.h"
#include "docx/xml.h"

#include <cstddef>
#include <optional>
#include <string>

namespace calvera::docx {

// Arguments nested deeper than this are read as empty.
inline constexpr std::size_t kMaxMathDepth = 64;
inline constexpr std::size_t kMaxMatrixRows = 1000;
inline constexpr std::size_t kMaxMatrixColumns = 64;

// The equation of an "m:oMath", with the given justification (display equations) and the source
// markup kept for the writer.
[[nodiscard]] doc::Math read_math(const XmlNode& omath, std::optional<doc::MathJc> jc);
// Appends the nodes one math element stands for; unknown elements add nothing.
void read_math_element(const XmlNode& element, std::size_t depth, doc::MList& out);
// The justification of an "m:oMathPara": from "m:oMathParaPr"/"m:jc", centre-group otherwise.
[[nodiscard]] doc::MathJc omath_para_jc(const XmlNode& omath_para);
// When every run of the equation has the same colour, takes it off the runs and returns it, so
// that the colour belongs to the run that holds the equation.
[[nodiscard]] std::optional<doc::Rgb> hoist_math_color(doc::MList& nodes);

}
