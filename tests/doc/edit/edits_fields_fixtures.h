#pragma once

// What the edits fields tests share, for the files that hold them by subject.

#include "doc/edit/story_walks.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace edits_fields_fixtures {

using namespace calvera::doc_test;

// '(' a FieldStart whose instruction is the next letter of `instrs`, ')' a FieldEnd, 'f' and 'e'
// references to notes 1 and 2, anything else itself.
Paragraph marked(std::string_view pattern, std::string_view instrs = "ABCD");

Paragraph with_style(Paragraph paragraph, const char* style);
Table two_cells(Paragraph a, Paragraph b);

inline const Paragraph& para(const Document& doc, StoryRef story, BlockPath path)
{
    return *paragraph_at(doc, story, path);
}

}
}
