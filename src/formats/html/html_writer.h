#pragma once

// Documents as one self-contained HTML file, and the fragment the copy path keeps as the
// clipboard's "html" format. Both are written from the flow form of the body: tracked changes as
// ins and del elements, notes as references with their texts after the body (in the form
// LibreOffice reads back as notes), list labels by the list's type and start or, for numbered
// headings, spelled out. Pictures travel inside as data URLs. Writing never fails.

#include "doc/document.h"
#include "doc/props/prop_types.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::formats::html {

// The language written when the document's default character properties give none.
inline constexpr std::string_view kDefaultLanguage = "en";

[[nodiscard]] std::string write_html(const doc::Document& document);
// A charset declaration followed by the body content: no head, no style sheet, no closing tags.
[[nodiscard]] std::string write_html_fragment(const doc::Document& document);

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
