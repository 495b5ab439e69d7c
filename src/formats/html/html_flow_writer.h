#pragma once

// Flow documents as HTML: the HTML writer without the flattening of the document model, for
// callers that hold flow blocks already.

#include "doc/props/prop_types.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::formats::html {

// The frame around the body: doctype, head with the properties and the built-in style sheet.
[[nodiscard]] std::string write_html_document(const flow::FlowDoc& flow, std::string_view language);

// Blocks as body or cell content; `depth` counts the tables around them (0 for the body).
void write_html_blocks(std::span<const flow::FlowBlock> blocks, std::string& out, std::size_t depth);
[[nodiscard]] std::string write_html_paragraph(const flow::FlowPara& para);
// ` style="..."` with the alignment and the page break before, or empty when there is neither.
[[nodiscard]] std::string html_paragraph_style(bool page_break_before, std::optional<doc::ParaAlign> align);
// Phrasing content only: never a block element, never a line feed of its own.
[[nodiscard]] std::string write_html_inlines(std::span<const flow::FlowInline> inlines);

}
