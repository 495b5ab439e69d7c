#pragma once

// What the stories tests share, for the files that hold them by subject.

#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "docbin/story.h"
#include "docbin/table_assembly.h"
#include "doc/construct.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace stories_fixtures {

using test::DocBuilder;
using test::u16;
DocBuilder main_text(std::u16string text);
doc::Document read_ok(const DocBuilder& b);
inline const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i) { return *blocks.at(i)->paragraph(); }

}
}
