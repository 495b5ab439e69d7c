#pragma once

// Equations as LaTeX math: the body of a formula, without its "$" signs, written with the commands
// of standard LaTeX and amsmath and the control words for symbols.

#include "doc/math.h"

#include <optional>
#include <string>

namespace calvera::doc {

// Child lists are written down to level 65; deeper content does not reach the output.
inline constexpr std::size_t kMaxMathLatexLevel = 64;

[[nodiscard]] std::string math_to_latex(const MList& nodes);

// "." for no delimiter, escaped braces, control words for the characters that have one.
[[nodiscard]] std::string latex_delimiter_text(std::optional<char32_t> c);

// An ASCII letter, or a letter from U+00AA up.
[[nodiscard]] bool contains_letter(std::string_view text);

}
