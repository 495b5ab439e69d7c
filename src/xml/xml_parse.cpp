#include "xml/xml_parse.h"

#include "base/try.h"
#include "xml/xml_parse_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::xml {

namespace parse_detail {

// Out of line here, so that the reading loop it runs is compiled with the others, in this unit
// alone, though the stretch threads call it from theirs.
bool TreeParser::parse_stretch()
{
    std::size_t s = m_begin;
    while (s < m_n) {
        if (m_cancel->load(std::memory_order_relaxed))
            return false;
        if (m_s[s] == '<') {
            ++s;
            if (!tag(s))
                return false;
            continue;
        }
        const std::size_t end = text_end(s);
        on_text(std::string_view(m_s + s, end - s));
        // A NUL ends the input for a single reading.
        if (m_tree_fault || (end < m_n && m_s[end] != '<'))
            return false;
        s = end;
    }
    return !m_tree_fault && m_builder.scope_mark() == m_root_scope && m_report.repeated_attributes == 0;
}

}

Result<XmlNode> parse_xml(std::string_view text, const NamespaceTables& tables)
{
    return parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), tables);
}

Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables)
{
    ParseReport report;
    return parse_xml(bytes, tables, ParseOptions{}, report);
}

namespace {

using parse_detail::TreeParser;

// `input`, when given, holds `bytes` and is let go once the parse no longer reads it.
[[nodiscard]] Result<XmlNode> parse_bytes(std::span<const std::uint8_t> bytes, base::Bytes* input,
                                          const NamespaceTables& tables, const ParseOptions& options,
                                          ParseReport& report)
{
    const std::size_t max_elements = std::min(options.max_elements, kMaxXmlElements);
    // UTF-16 is read in its UTF-8 form; UTF-8 is read where it lies.
    std::string converted;
    std::string_view text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        converted = parse_detail::utf16_to_utf8(bytes.subspan(2), true);
        text = converted;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        converted = parse_detail::utf16_to_utf8(bytes.subspan(2), false);
        text = converted;
    } else {
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes = bytes.subspan(3);
        text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Clean markup is read in one pass; the rest goes through the scan. That pass makes nodes as it
    // reads, so it is tried only on input too short to cross the element bound (a start tag takes
    // three bytes at least): longer input meets the bound in the scan, before any node is made.
    if (text.size() / 3 <= max_elements) {
        TreeParser direct(text, tables, report, max_elements);
        direct.read_in_stretches(options.threads, options.stretch_bytes);
        if (auto tree = direct.parse_direct())
            return std::move(*tree);
    }

    auto markup = TRY(parse_detail::scan_markup(text, max_elements));
    // Repairs are rare: only then is the markup copied, up to the end of the root, and the input
    // let go before the tree grows beside the copy.
    std::string repaired;
    if (!markup.repairs.empty()) {
        repaired = parse_detail::apply_repairs(text, markup.length, markup.repairs);
        text = repaired;
        if (input)
            input->reset();
        converted = std::string();
    } else {
        text = text.substr(0, markup.length);
    }

    return TreeParser(text, markup.child_counts, tables, report, max_elements).parse();
}

}

Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables,
                          const ParseOptions& options, ParseReport& report)
{
    return parse_bytes(bytes, nullptr, tables, options, report);
}

Result<XmlNode> parse_xml(base::Bytes bytes, const NamespaceTables& tables, const ParseOptions& options,
                          ParseReport& report)
{
    if (!bytes)
        return parse_bytes({}, nullptr, tables, options, report);
    const std::span<const std::uint8_t> view(bytes->data(), bytes->size());
    return parse_bytes(view, &bytes, tables, options, report);
}

}
