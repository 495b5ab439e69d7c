/*
 * Decodes HTML bytes into UTF-8 text and runs the parser over text to give a flow or a finished
 * document. Decoding is a separate step, because the reading functions take text. For a document
 * the body is converted first; the header and footer found on the way are then added to that same
 * document and linked from its last section.
 */
#include "formats/html/html_reader.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "formats/flow/builder.h"
#include "formats/html/html_parser.h"
#include "formats/text_decode.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::formats::html {

namespace {

using detail::HtmlParser;
using detail::PageParts;
using flow::FlowBlock;

// Searches the start of the file as plain text. Lossy decoding makes that possible before the
// encoding is known.
bool declares_legacy_charset(std::span<const std::uint8_t> bytes)
{
    const std::size_t length = std::min(bytes.size(), kCharsetSniffBytes);
    const std::string_view prefix(reinterpret_cast<const char*>(bytes.data()), length);
    const std::string lower = base::to_ascii_lower(base::utf8::decode_lossy(prefix));
    return lower.find("charset=windows-1252") != std::string::npos ||
           lower.find("charset=iso-8859-1") != std::string::npos ||
           lower.find("charset=\"windows-1252\"") != std::string::npos;
}

}

std::string decode_html_bytes(std::span<const std::uint8_t> bytes)
{
    const bool utf16_mark = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                                  (bytes[0] == 0xFE && bytes[1] == 0xFF));
    const bool utf8_mark = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    // A mark or a declared legacy charset is honoured before the UTF-8 check, so such a page goes
    // to decode_text_bytes even if its bytes happen to be valid UTF-8.
    if (utf16_mark || utf8_mark || declares_legacy_charset(bytes))
        return decode_text_bytes(bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (base::utf8::is_valid(text))
        return std::string(text);
    return decode_text_bytes(bytes);
}

std::optional<std::string> decode_html_bytes_within(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes)
{
    if (bytes.size() > max_bytes)
        return std::nullopt;
    std::string text = decode_html_bytes(bytes);
    // Checked again because decoding can lengthen the text: 0xE9 is one byte in windows-1252 and
    // two in UTF-8.
    if (text.size() > max_bytes)
        return std::nullopt;
    return text;
}

flow::FlowDoc parse_html(std::string_view html, const ResourceLoader& loader, std::size_t max_tokens)
{
    return HtmlParser(html, loader).run(max_tokens);
}

doc::Document read_html(std::string_view html)
{
    // An empty loader makes the parser pass over pictures that are not data URLs.
    static const ResourceLoader kNoResources;
    return read_html_fragment(html, kNoResources, doc::SectionProps{});
}

doc::Document read_html_fragment(std::string_view html, const ResourceLoader& loader, const doc::SectionProps& section)
{
    HtmlParser parser(html, loader);
    const flow::FlowDoc flow = parser.run(kMaxHtmlTokens);
    doc::Document document = flow::blocks_to_document(flow, section);
    // Must follow run, which is what fills the parts.
    const PageParts parts = parser.take_page_parts();
    const auto add = [&document](const std::optional<std::vector<FlowBlock>>& blocks,
                                 doc::PartKind kind) -> std::optional<std::uint32_t> {
        if (!blocks)
            return std::nullopt;
        doc::BlockList converted = flow::rtf_blocks_to_document(document, *blocks);
        const std::uint32_t id = doc::add_part_or_zero(document, kind, std::move(converted));
        // Zero means that no part was added, and the section then gets no link.
        return id == 0 ? std::nullopt : std::optional<std::uint32_t>(id);
    };
    if (const auto id = add(parts.header, doc::PartKind::Header))
        document.lastSection.headers.primary = id;
    if (const auto id = add(parts.footer, doc::PartKind::Footer))
        document.lastSection.footers.primary = id;
    return document;
}

}
