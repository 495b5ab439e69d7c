#pragma once

#include "base/bytes.h"
#include "xml/xml_error.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::xml {

struct XmlNamespace {
    std::string_view prefix;
    std::string_view uri;
};

// How a parse names namespaces: an element or attribute in a namespace is named with the prefix
// its URI has in these tables, whatever prefix the file bound, and "?" when no table knows it.
// Each list of tables is searched in order and the first match wins. `requirements` names the
// tokens of a markup-compatibility "mc:Choice Requires" value (ECMA-376 Part 3), so that readers
// choosing a branch compare canonical prefixes; the format's own namespace tables give "mc".
struct NamespaceTables {
    std::span<const std::span<const XmlNamespace>> names;
    std::span<const std::span<const XmlNamespace>> requirements;
};

// The parser's guards: its explicit stack and the tree's size.
inline constexpr std::size_t kMaxXmlNesting = 256;
inline constexpr std::size_t kMaxXmlElements = 8'000'000;

// The threads a long parse may use by default: one a core, eight at most.
[[nodiscard]] std::size_t default_parse_threads();

struct ParseOptions {
    // Lower than kMaxXmlElements when the caller's own budget has less left.
    std::size_t max_elements = kMaxXmlElements;
    // Long input is read by up to `threads` threads at once, each taking a stretch of at least
    // `stretch_bytes` of the root's content, and the stretches are joined into the tree that one
    // reading would make. One thread reads alone.
    std::size_t threads = default_parse_threads();
    std::size_t stretch_bytes = std::size_t{256} << 10;
};

// What a parse met besides the tree.
struct ParseReport {
    std::size_t elements = 0;
    // Attributes that repeat a name already met on their element ("a" twice, or "w:val" beside a
    // "val" whose undeclared prefix was dropped): the first is kept, the repeat left out, so that
    // no tree holds an element that could not be written back as well-formed XML.
    std::size_t repeated_attributes = 0;
    std::string first_repeated;  // "element attribute" of the first repeat
    // Stretches of a long input that other threads read and that were joined into the tree.
    std::size_t joined_stretches = 0;
};

// Parses a whole XML document into its root element. UTF-16 with a byte-order mark and UTF-8 (with
// or without one) are read. Errors: ErrorKind::Malformed for input that is not well-formed or not
// UTF-8, or has no root element; ErrorKind::LimitExceeded for "XML nesting too deep" and "too many
// XML elements". Nothing after the root element is read.
[[nodiscard]] Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables);
[[nodiscard]] Result<XmlNode> parse_xml(std::string_view text, const NamespaceTables& tables);
// The same with the caller's bound, reporting what the tree alone does not show; the report is
// filled also when the parse fails.
[[nodiscard]] Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables,
                                        const ParseOptions& options, ParseReport& report);
// The same for input the caller hands over. The tree is read from the input where it lies, so the
// handle is held to the end of the parse; only input the parser must repair is copied, and the
// handle is then let go at once, so that the input, when this was its last holder, is freed before
// the tree grows beside the copy.
[[nodiscard]] Result<XmlNode> parse_xml(base::Bytes bytes, const NamespaceTables& tables, const ParseOptions& options,
                                        ParseReport& report);

// Frees the tree on a thread of its own, or here when no thread starts: the tree of a part of a few
// megabytes takes milliseconds to free, which a reader done with it need not wait for.
void release_aside(XmlNode tree);

}
