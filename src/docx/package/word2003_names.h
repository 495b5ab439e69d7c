#pragma once

// How single names, attributes and a few small property elements are spelled in WordprocessingML
// 2003 when DOCX markup is written in that vocabulary. Pure functions; none fails.

#include "docx/xml.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// "w:" names keep the prefix and respell a few local names ("w:eastAsia" is "w:fareast", "w:hAnsi"
// "w:h-ansi"); every other name comes back unchanged.
[[nodiscard]] std::string wordml_element_name(std::string_view name);

// The element's attributes as Word 2003 carries them, in their order: revision ids, theme
// references and prefixes Word 2003 has no place for are dropped, on/off values made "on"/"off".
[[nodiscard]] std::vector<XmlAttr> wordml_attributes(const XmlNode& element);

// A paragraph's w:numPr children as the w:listPr naming its level (w:ilvl) and list (w:ilfo).
[[nodiscard]] XmlNode wordml_list_reference(std::span<const XmlChild> num_pr_children);

// A list level's w:numFmt as the numeric w:nfc code.
[[nodiscard]] XmlNode wordml_number_format(const XmlNode& num_fmt);

// A w:tblLook carrying the DOCX w:val as it stands (both vocabularies spell it as hex flags).
[[nodiscard]] XmlNode wordml_table_look(std::string_view value);

// Two decimals at most, trailing zeros and a trailing point removed: 72.256 is "72.26", 3 is "3".
[[nodiscard]] std::string format_points_trimmed(double value);

}
