#pragma once

// Equations as MathML math elements: presentation MathML built from the equation's nodes, with the
// linear text beside it as an annotation, from which our reader restores the equation exactly. One
// line of UTF-8, no white space between elements. Nothing fails; node lists nested deeper than 64
// are left out.

#include "doc/math.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace calvera::formats::mathml {

inline constexpr std::string_view kMathmlNamespace = "http://www.w3.org/1998/Math/MathML";
// Node lists at this depth or deeper are written as nothing.
inline constexpr std::size_t kMaxMathmlWriteDepth = 64;

// The linear text parsed into nodes and written with itself as the annotation.
[[nodiscard]] std::string equation_to_mathml(std::string_view linear, bool display);
// The whole math element; the annotation is the linear text, or the nodes' own when it is empty.
[[nodiscard]] std::string math_to_mathml(const doc::MList& nodes, bool display, std::string_view linear);

void write_math_nodes(const doc::MList& nodes, std::string& out, std::size_t depth, bool equation_row);
void write_math_name(const doc::MList& nodes, std::string& out, std::size_t depth);
void write_mo(char32_t c, std::string_view attributes, std::string& out);

// Every character in its mathematical bold upright form ("A" U+1D400, "0" U+1D7CE).
[[nodiscard]] std::string math_bold_text(std::string_view text);

}
