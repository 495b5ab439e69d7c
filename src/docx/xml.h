#pragma once

// The XML module as the OOXML readers and writers use it: its tree, parser and writer under the
// names the package code has always used, and the OOXML namespace tables that give the parser its
// canonical prefixes ("w:p" whatever prefix the file bound).

#include "base/bytes.h"
#include "docx/docx_error.h"
#include "xml/xml_node.h"
#include "xml/xml_parse.h"
#include "xml/xml_write.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

using xml::append_text;
using xml::collect_xml_text;
using xml::kMaxXmlElements;
using xml::kMaxXmlNesting;
using xml::kMaxXmlWalkDepth;
using xml::write_xml_tree;
using xml::xml_empty_tag;
using xml::xml_end_tag;
using xml::xml_escape;
using xml::xml_escape_into;
using xml::xml_start_tag;
using xml::xml_text_element;
using xml::xml_val_element;
using xml::xml_write_attrs;
using xml::XmlAttr;
using xml::XmlAttrList;
using xml::XmlAttrView;
using xml::XmlChild;
using xml::XmlName;
using xml::XmlNamespace;
using xml::XmlNode;

// The namespaces the writers declare on every story root, in declaration order.
extern const std::array<XmlNamespace, 29> kNamespaces;
// Known for canonical names only; never declared by the writers.
extern const std::array<XmlNamespace, 11> kExtraNamespaces;
// Strict OOXML read under the transitional prefixes.
extern const std::array<XmlNamespace, 6> kStrictNamespaces;

// The canonical prefix of a namespace URI, "?" for one no table knows. Besides the three tables it
// knows a few Office extension namespaces that only mc:Choice requirements name.
[[nodiscard]] std::string_view prefix_for_namespace(std::string_view uri);

// Parses a whole XML part under the OOXML tables; `extra` is searched before them. Errors:
// DocxErrorKind::Xml for input that is not well-formed or not UTF-8, or has no root element;
// DocxErrorKind::LimitExceeded for "XML nesting too deep" and "too many XML elements"; either
// keeps the parser's error as its cause.
[[nodiscard]] Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, std::span<const XmlNamespace> extra = {});
[[nodiscard]] Result<XmlNode> parse_xml(std::string_view text, std::span<const XmlNamespace> extra = {});
// parse_xml for bytes handed over, let go of as parse_part_xml lets go of them.
[[nodiscard]] Result<XmlNode> parse_xml(base::Bytes bytes);
// parse_xml for a part of a package: its errors and warnings name the part ("malformed XML:
// word/numbering.xml: …"). Both count the elements against the running read's budget.
[[nodiscard]] Result<XmlNode> parse_part_xml(std::string_view part, std::span<const std::uint8_t> bytes);
// The same for bytes handed over: the handle is let go when the parse is done (or once a repaired
// copy is made), so a part passed by its last holder is not kept beside the finished tree.
[[nodiscard]] Result<XmlNode> parse_part_xml(std::string_view part, base::Bytes bytes);

// The element bound a part's parse has: what the running read's budget has left, at most
// kMaxXmlElements.
[[nodiscard]] std::size_t part_element_allowance();
// For a part parsed a piece at a time: one piece under the OOXML tables, on this thread, with
// nothing charged to the budget and no warning; the caller sums the pieces' reports and passes
// them to settle_part_pieces, which charges and warns once, as parse_part_xml does for a whole part.
[[nodiscard]] xml::Result<XmlNode> parse_piece_xml(std::string_view text, std::size_t max_elements,
                                                   xml::ParseReport& report);
void settle_part_pieces(std::string_view part, const xml::ParseReport& report);

// The namespace declarations of every written story root: one "xmlns:" pair per entry of the main
// namespace table, in table order, then "mc:Ignorable" = "w14 w15 wp14".
[[nodiscard]] std::vector<std::pair<std::string, std::string>> root_namespace_attrs();

struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last byte
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The whole tag that carries w:name="compatibilityMode" in raw settings XML, found without parsing.
[[nodiscard]] std::optional<ByteRange> find_compat_mode_tag(std::string_view xml);

}
