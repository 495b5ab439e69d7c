#pragma once

// HTML files and clipboard HTML into the document model. The tokenizer's tokens drive a stack of
// open elements that repairs bad nesting the forgiving way browsers do; text becomes flow spans,
// block elements paragraphs, list items and table cells, and the flow builder makes the document.
// Reading never fails and never touches files or the network by itself: pictures other than data
// URLs come only through the caller's loader. Fixed bounds cap the work hostile input can cause.

#include "doc/document.h"
#include "doc/section.h"
#include "formats/html/html_flow_reader.h"

#include <string_view>

namespace calvera::formats::html {

// A US Letter page with one-inch margins; pictures only from data URLs.
[[nodiscard]] doc::Document read_html(std::string_view html);
[[nodiscard]] doc::Document read_html_fragment(std::string_view html, const ResourceLoader& loader,
                                               const doc::SectionProps& section);

}
