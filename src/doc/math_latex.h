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

namespace calvera::doc {

// Only this many characters of a source are read.
inline constexpr std::size_t kMaxLatexMathChars = 20000;
// Sequences and atoms nest at most this deep; the rest of a deeper source is abandoned.
inline constexpr std::size_t kMaxLatexMathNesting = 64;

// The body of a LaTeX formula as math nodes. Never fails: unknown commands stay as text ("\foo"),
// stray tokens are dropped, and input beyond the bounds is cut off.
[[nodiscard]] MList parse_latex_math(std::string_view source);

}
