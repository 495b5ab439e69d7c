#pragma once

// Fragments: whole blocks cut out of a story and held outside any document, as copying, pasting,
// moving text and handing text to other tools pass them around. Unlike a document, whose stories
// hold shared handles, a fragment owns its blocks by value, so nothing done to a document ever
// shows in a fragment taken from it, nor the other way round.

#include "doc/block.h"
#include "doc/document.h"
#include "json/field_table.h"

#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::doc {

struct Fragment {
    std::vector<Block> blocks;  // in reading order
    // Copies of the text-box stories that shapes in `blocks` show, under the ids those shapes name;
    // their blocks stay shared with the document they came from.
    PartMap text_boxes;

    friend bool operator==(const Fragment&, const Fragment&) = default;
};

// A new blank document whose body is a copy of the blocks, in order (paragraphs keep their stamps).
// Styles, numbering and settings are those of a new document, whatever the blocks refer to.
[[nodiscard]] Document document_from_blocks(std::span<const Block> blocks);
// Paragraphs as their visible text joined by line feeds, the cells of a table row by tabs, with
// no line feed after the last line.
[[nodiscard]] std::string fragment_plain_text(std::span<const Block> blocks);
// One paragraph per line, unformatted. Lines end at line feeds, which drop the carriage returns
// before them; an empty text, like a text ending in a line feed, gives an empty last paragraph.
[[nodiscard]] Fragment blocks_from_plain_text(std::string_view text);

}
