#pragma once

// Equations as MathML for the HTML writer. Until equations are laid out as MathML elements, the
// math element carries an empty row and the linear text as an annotation, which our reader takes
// back, so an equation survives the way out and in.

#include <string>
#include <string_view>

namespace calvera::formats::html {

inline constexpr std::string_view kLinearMathEncoding = "application/x-unicodemath";

// A math element, display="block" when `display` is set. Never fails.
[[nodiscard]] std::string equation_to_mathml(std::string_view linear, bool display);

}
