#pragma once

// Small document builders the model's tests share, so each test spells only what it is about.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"
#include "json/field_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc_test {

using namespace calvera::doc;

inline constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

// A paragraph spelled out: '[' a ControlStart, ']' a ControlEnd, '#' an image, '*' a bookmark
// start named "b", anything else itself.
Paragraph marked(std::string_view pattern);

// A table of one paragraph a cell, each spelled as `marked` reads it; columns 72 pt wide.
Table grid_of(const std::vector<std::vector<std::string>>& rows);

// A table of one row and one cell holding `blocks`.
SharedBlock one_cell_table(BlockList blocks);

// A bare document whose body is `blocks`, with nothing else set.
Document doc_of(std::vector<Block> blocks);

// A new document (with its defaults) whose body is `body`.
Document doc_with(BlockList body);

// The text of each body block, "<table>" for a table.
std::vector<std::string> body_texts(const Document& doc);

// The text of the body paragraph at `path`, "<none>" when there is none.
std::string text_at(const Document& doc, const BlockPath& path);

// The JSON keys of a record's field table, in order, separated by spaces.
template <typename R>
std::string field_keys()
{
    std::string out;
    json::for_each_field<R>([&](const auto& f) {
        if (!out.empty())
            out += ' ';
        out += f.key;
    });
    return out;
}

}
