#pragma once

// Typed linear equation text ("a/b", "x^2", "√(x+1)", "∑_(i=1)^n▒i", "sin x") into the node tree of
// an equation. Every text gives a list: what has no structure stays as runs, and the work is
// bounded by the first 20000 characters, 400000 steps and a nesting depth of 64.

#include "doc/math.h"

#include <cstddef>
#include <string_view>

namespace calvera::doc {

inline constexpr std::size_t kMaxLinearMathChars = 20000;
inline constexpr std::size_t kMaxLinearMathSteps = 400000;
inline constexpr std::size_t kMaxLinearMathNesting = 64;

[[nodiscard]] MList parse_linear_math(std::string_view text);

// The operator characters of the linear notation (the space among them; "(", "." and "|" not).
[[nodiscard]] bool is_math_operator_char(char32_t c);

}
