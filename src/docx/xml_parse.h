#pragma once

#include "docx/docx_error.h"
#include "docx/xml_node.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace calvera::docx {

struct XmlNamespace {
    std::string_view prefix;
    std::string_view uri;
};

// The namespaces the writers declare on every story root, in declaration order.
extern const std::array<XmlNamespace, 29> kNamespaces;
// Known for canonical names only; never declared by the writers.
extern const std::array<XmlNamespace, 11> kExtraNamespaces;
// Strict OOXML read under the transitional prefixes.
extern const std::array<XmlNamespace, 6> kStrictNamespaces;

// The parser's guards: its explicit stack and the tree's size.
inline constexpr std::size_t kMaxXmlNesting = 256;
inline constexpr std::size_t kMaxXmlElements = 8'000'000;

// The canonical prefix of a namespace URI, "?" for one no table knows. Besides the three tables it
// knows a few Office extension namespaces that only mc:Choice requirements name.
[[nodiscard]] std::string_view prefix_for_namespace(std::string_view uri);

// Parses a whole XML document into its root element. UTF-16 with a byte-order mark and UTF-8 (with or
// without one) are read; `extra` is searched before the built-in tables. Errors: DocxErrorKind::Xml for
// input that is not well-formed or not UTF-8, or has no root element; DocxErrorKind::LimitExceeded for
// "XML nesting too deep" and "too many XML elements". Nothing after the root element is read.
[[nodiscard]] Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, std::span<const XmlNamespace> extra = {});
[[nodiscard]] Result<XmlNode> parse_xml(std::string_view text, std::span<const XmlNamespace> extra = {});

}
