#pragma once

// Documents as Markdown in the dialect the Markdown reader reads (CommonMark with pipe tables and
// double-tilde strikethrough): headings, quotes, fenced code, nested lists, pipe tables, emphasis,
// code spans, links, picture references and bookmark anchors. Formatting Markdown has no syntax for
// is written as plain text. Nothing fails.

#include "doc/document.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::markdown {

// Ends with exactly one line feed.
[[nodiscard]] std::string write_markdown(const doc::Document& document);

// One paragraph's inlines; line feeds become hard break marks (backslash, line feed). In a table,
// pipes inside code spans are escaped too.
[[nodiscard]] std::string write_markdown_inlines(const std::vector<flow::FlowInline>& inlines, bool in_table);

// A backslash before each of & * < > [ \ ] _ ` | ~; form feed and shift out dropped.
[[nodiscard]] std::string escape_markdown_text(std::string_view text);
// The text between backtick fences one longer than its longest backtick run.
[[nodiscard]] std::string markdown_code_span(std::string_view text);
// The target itself, or in angle brackets when it holds a space, a parenthesis or an angle bracket.
[[nodiscard]] std::string markdown_link_destination(std::string_view target);

// Exactly `columns` cell texts for one table row.
[[nodiscard]] std::vector<std::string> markdown_table_row_cells(std::size_t columns,
                                                                const std::vector<flow::FlowCell>& cells);
// The line with a backslash where its start would otherwise read as block syntax.
[[nodiscard]] std::string escape_markdown_line_start(std::string_view line);

}
