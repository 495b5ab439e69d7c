#pragma once

// What the PDF parts tests share: a long document and what a reader of a file sees of it.

#include "pdf_export_fixtures.h"

#include "json/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pdf_parts_fixtures {

using namespace calvera;

doc::Paragraph paragraph(const std::vector<std::pair<std::string, std::string>>& pieces,
                         std::optional<std::uint8_t> level = std::nullopt);

// Headings at three levels over several pages, long paragraphs between them, web links and an
// Arabic paragraph; with `bookmark`, a link in the first chapter to a bookmark in the last.
doc::Document long_document(bool bookmark = false);

struct OutlineItem {
    std::size_t depth = 0;
    std::string title;
    double page = 0;
    std::string position;  // the destination after its page, as text
    friend bool operator==(const OutlineItem&, const OutlineItem&) = default;
};

void outline_items(const json::Value& items, std::size_t depth, std::vector<OutlineItem>& out);

// What a reader of the file sees, to compare files that differ in their object numbers.
struct Seen {
    std::size_t fonts = 0;  // lines pdffonts lists
    std::string pages;
    std::string text;
    std::vector<std::string> page_texts;
    std::vector<OutlineItem> outline;
    std::string structure;
    std::vector<std::string> links;  // "page uri", sorted
};

Seen seen(const std::string& path);

}
