#pragma once

// MathML met in HTML pages back into equations. A page written by our own writer carries the
// linear text in an annotation and gives it back exactly; any other presentation MathML is read by
// structure into math nodes and then into linear text. Reading never fails: the nesting stops at
// 65 levels and the work at a budget of 20000 elements per equation.

#include "doc/math.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::formats::mathml {

// Elements read at this depth or deeper give nothing.
inline constexpr std::size_t kMaxMathmlDepth = 65;
// Elements read, and function names recognised, for one math element.
inline constexpr std::uint32_t kMathmlBudget = 20000;
// Table rows, and cells of a row, beyond these are dropped.
inline constexpr std::size_t kMaxMathmlTableRows = 256;
inline constexpr std::size_t kMaxMathmlTableCells = 256;

inline constexpr std::string_view kLinearMathEncoding = "application/x-unicodemath";

struct HtmlMath {
    std::string linear;
    bool display = false;
    bool operator==(const HtmlMath&) const = default;
};

// The equation of a math element; none when it gives no text.
[[nodiscard]] std::optional<HtmlMath> read_html_math(const xml::XmlNode& math);

// The units of work left for one math element.
struct MathmlBudget {
    std::uint32_t left = kMathmlBudget;
};

[[nodiscard]] doc::MList read_mathml_element(const xml::XmlNode& element, std::size_t depth, MathmlBudget& budget);
[[nodiscard]] doc::MList read_mathml_row(std::span<const xml::XmlNode* const> elements, std::size_t depth,
                                         MathmlBudget& budget);

// The texts below the element joined, down to 64 levels below it.
[[nodiscard]] std::string mathml_text_content(const xml::XmlNode& element);

}
