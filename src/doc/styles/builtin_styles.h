#pragma once

// The style sheet every new document starts with: document defaults and 54 styles with fixed ids,
// names, inheritance, gallery flags and formatting. It is also the reference from which documents read
// from DOCX get the quick styles they lack.

#include "doc/props/props.h"
#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace calvera::doc {

[[nodiscard]] StyleSheet builtin_style_sheet();

// A quick, built-in character style based on "DefaultParagraphFont".
[[nodiscard]] Style builtin_char_style(std::string_view id, std::string_view name, std::uint32_t priority,
                                       CharProps chr);

// A built-in table style based on "TableNormal" with priority 60, whose paragraphs have no space after
// and single line spacing.
[[nodiscard]] Style builtin_table_style(std::string_view id, std::string_view name, TableStyleParts parts);

// Completes the style list of a document just read from DOCX with the quick styles of the built-in
// sheet (tables aside). A style found by id, or else by display name with ASCII letters folded, is
// marked quick when it is itself built-in and of the same kind; a missing one is appended, with its
// linked style, unless the document has a style of that id or name under another spelling.
void add_missing_quick_styles(std::vector<Style>& styles);

}
