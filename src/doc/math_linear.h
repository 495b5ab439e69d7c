#pragma once

// The linear notation of equations ("a/b", "x^2", "√(3&x)"), the text an equation shows wherever
// plain text is wanted, and the joining of neighbouring math runs that readers do once they have
// built an equation.

#include "doc/math.h"

#include <cstddef>
#include <string>

namespace calvera::doc {

// Arguments nested deeper than this give no text.
inline constexpr std::size_t kMaxMathLinearDepth = 64;

// Appends the linear text of the nodes; an empty list appends nothing.
void math_to_linear_text(const MList& nodes, std::string& out);
[[nodiscard]] std::string math_to_linear_string(const MList& nodes);

// The Mathematical Alphanumeric Symbols form of an ASCII letter, a digit or a Greek letter in a run
// style; every other character unchanged.
[[nodiscard]] char32_t math_alphanumeric(char32_t ch, bool bold, bool italic, MathScr scr);

// Whether the tree under the node has more than 31 levels (the node itself is the first).
[[nodiscard]] bool math_too_deep(const MNode& node);

// Neighbouring runs of equal formatting joined, in the list and in every list inside its nodes; a
// run that starts a manual break stays apart.
[[nodiscard]] MList merge_math_runs(MList nodes);

}
