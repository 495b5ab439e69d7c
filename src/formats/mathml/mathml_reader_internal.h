#pragma once

// What the units of the MathML reader share: the look-ups over elements, and the readers of the
// elements whose children stand in fixed places (scripts, under and over, prescripts, tables),
// which mathml_reader_scripts.cpp holds apart from the element dispatch in mathml_reader.cpp.

#include "doc/math.h"
#include "formats/mathml/mathml_reader.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::formats::mathml::detail {

using doc::MList;
using doc::MNode;
using doc::MRun;
using xml::XmlNode;

[[nodiscard]] bool is_letter(char32_t c);

[[nodiscard]] std::optional<std::string_view> mathml_attribute(const XmlNode& element, std::string_view name);

// The one character of a text, or none when it has none or more.
[[nodiscard]] std::optional<char32_t> single_char(std::string_view text);

[[nodiscard]] std::vector<const XmlNode*> element_children(const XmlNode& element);

// The child at `which` read as one element; nothing when there are fewer children.
[[nodiscard]] MList read_nth(const std::vector<const XmlNode*>& children, std::size_t which, std::size_t depth,
                             MathmlBudget& budget);

// The element's children read as a row.
[[nodiscard]] MList read_children(const XmlNode& element, std::size_t depth, MathmlBudget& budget);

// msub, msup and msubsup; a lone n-ary operator as base becomes an n-ary node.
[[nodiscard]] MList read_scripts(std::string_view name, const std::vector<const XmlNode*>& children,
                                 std::size_t depth, MathmlBudget& budget);

// munder, mover and munderover: n-ary operators, limits, group characters, bars and accents.
[[nodiscard]] MList read_under_over(std::string_view name, const std::vector<const XmlNode*>& children,
                                    std::size_t depth, MathmlBudget& budget);

[[nodiscard]] MList read_multiscripts(const std::vector<const XmlNode*>& children, std::size_t depth,
                                      MathmlBudget& budget);

// `depth` is that of the table's children; rows and cells add none.
[[nodiscard]] MList read_table(const XmlNode& element, std::size_t depth, MathmlBudget& budget);

}
