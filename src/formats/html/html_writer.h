#pragma once

// Documents as one self-contained HTML file, and the fragment the copy path keeps as the
// clipboard's "html" format. Both are written from the flow form of the body: tracked changes as
// ins and del elements, notes as references with their texts after the body (in the form
// LibreOffice reads back as notes), list labels by the list's type and start or, for numbered
// headings, spelled out. Pictures travel inside as data URLs. Writing never fails.

#include "doc/document.h"
#include "formats/html/html_flow_writer.h"

#include <string>
#include <string_view>

namespace calvera::formats::html {

// The language written when the document's default character properties give none.
inline constexpr std::string_view kDefaultLanguage = "en";

[[nodiscard]] std::string write_html(const doc::Document& document);
// A charset declaration followed by the body content: no head, no style sheet, no closing tags.
[[nodiscard]] std::string write_html_fragment(const doc::Document& document);

}
