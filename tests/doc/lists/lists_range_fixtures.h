#pragma once

// What the lists range tests share, for the files that hold them by subject.

#include "doc/range.h"

#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace lists_range_fixtures {

Paragraph text_paragraph(std::string_view text);

// A one-cell table holding `inner` blocks.
Table table_around(BlockList inner);

// `levels` tables, one inside the other, with a paragraph of `innermost` in the deepest cell.
Block nested_tables(std::size_t levels, Paragraph innermost);

Paragraph styled_paragraph(const char* para_style, const char* mark_style, std::vector<const char*> run_styles);

}
}
