#pragma once

// Markdown text into documents: a CommonMark subset with pipe tables and double-tilde strikethrough.
// There are no link reference definitions, no HTML blocks, no front matter and no footnotes;
// whatever the grammar does not recognise is paragraph text, so no text fails to read. Nesting of
// quotes, list items and links stops at depth 32, beyond which the text is taken literally.

#include "doc/document.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::markdown {

// Quotes, list items and link texts nested this deep are no longer parsed.
inline constexpr std::size_t kMaxMarkdownDepth = 32;
// How far "<" looks for its ">".
inline constexpr std::size_t kMaxTagSearch = 4096;
// How far "&" looks for its ";", counted from the "&": names of at most 31 bytes.
inline constexpr std::size_t kMaxCharRefSearch = 33;

// The whole text on the reader's own page (612 x 792 points, 72-point margins).
[[nodiscard]] doc::Document read_markdown(std::string_view text);
[[nodiscard]] doc::Document read_markdown_with_section(std::string_view text, const doc::SectionProps& section);

// The flow form the two readers build their documents from; at least one paragraph.
[[nodiscard]] flow::FlowDoc parse_markdown(std::string_view text);
// The blocks of prepared lines (split, carriage returns gone, leading tabs expanded).
[[nodiscard]] std::vector<flow::FlowBlock> parse_markdown_blocks(std::span<const std::string_view> lines,
                                                                 std::size_t depth, std::uint8_t list_level);

// The inline syntax of one paragraph, heading or cell text, under a base style, at a nesting depth.
[[nodiscard]] std::vector<flow::FlowInline> parse_markdown_inline(std::string_view text,
                                                                  const flow::SpanStyle& base, std::size_t depth);

// Whether a line would interrupt a paragraph: an ATX heading, a thematic break, a code fence, a
// quote, or a list marker that may interrupt.
[[nodiscard]] bool starts_markdown_block(std::string_view line);

struct ListMarker {
    std::size_t width = 0;  // bytes of the marker itself
    char marker = 0;        // the bullet, or the delimiter after the digits
    std::uint32_t start = 1;
    bool ordered = false;

    friend bool operator==(const ListMarker&, const ListMarker&) = default;
};
// The marker at the start of a line already trimmed at its start.
[[nodiscard]] std::optional<ListMarker> parse_list_marker(std::string_view line);

// The cells of a pipe-table row, trimmed, with escaped pipes resolved.
[[nodiscard]] std::vector<std::string> split_table_row(std::string_view line);
// The column alignments of a delimiter row; none when the line is not one.
[[nodiscard]] std::optional<std::vector<std::optional<doc::ParaAlign>>>
parse_table_delimiter_row(std::string_view line);
// One table cell: a single paragraph of the inline-parsed text, aligned as its column.
[[nodiscard]] flow::FlowCell markdown_table_cell(std::size_t depth, std::string_view text, bool header,
                                                 std::optional<doc::ParaAlign> align);

}
